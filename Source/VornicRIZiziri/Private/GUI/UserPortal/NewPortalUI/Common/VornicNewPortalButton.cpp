/*
 * Adjusts the outline, hover fill and click handling of portal buttons.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalButton.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Styling/SlateTypes.h"

void FVornicNewPortalButtonLook::OverrideOutline(FButtonStyle& Style, const FLinearColor& Color)
{
	// The Disabled brush keeps its own outline.
	for (FSlateBrush* Brush : {&Style.Normal, &Style.Hovered, &Style.Pressed})
	{
		Brush->OutlineSettings.Color = FSlateColor(Color);
	}
}

void FVornicNewPortalButtonLook::OverrideHoverFill(FButtonStyle& Style, const FLinearColor& Fill, float Radius)
{
	FLinearColor Pressed = Fill;
	// Pressed is 1.6 times as opaque as hovered, up to full: 0.5 gives 0.8, 0.7 gives 1.
	Pressed.A = FMath::Min(1.f, Fill.A * 1.6f);
	Style.SetHovered(FVornicNewPortalStyle::RoundedBox(Fill, Radius, FLinearColor::Transparent, 0.f));
	Style.SetPressed(FVornicNewPortalStyle::RoundedBox(Pressed, Radius, FLinearColor::Transparent, 0.f));
}

void FVornicNewPortalButtonLook::MakePrecise(UButton* Button)
{
	if (Button && FVornicNewPortalStyle::IsCompactShell())
	{
		// The precise methods let a drag that starts on the button scroll the list around it
		// instead of clicking.
		Button->SetClickMethod(EButtonClickMethod::PreciseClick);
		Button->SetTouchMethod(EButtonTouchMethod::PreciseTap);
	}
}

/*
 * Draws a square icon button whose look follows from a variant, an active flag and optional colour
 * overrides. The setters store their values and then refresh the widgets if these exist, so they
 * work both before and after BuildLayout. Glyph colours come from RestColor and HoverColor, which
 * the hover handlers push to the icon, while the button's own fill and outline come from
 * ApplyButtonStyle. Clicks on the inner button are passed on through the widget's own OnClicked.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"

#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Styling/SlateTypes.h"

using FIconButtonStyle = FVornicNewPortalStyle;

void UVornicNewPortalIconButton::BuildLayout()
{
	USizeBox* Box = NewWidget<USizeBox>();
	// The inner button's name is the widget's name plus "Button", so a widget named Close1 holds
	// Close1Button.
	Button = NewWidget<UButton>(*(GetName() + TEXT("Button")));
	if (!Box || !Button)
	{
		return;
	}
	Box->SetWidthOverride(ButtonSize);
	Box->SetHeightOverride(ButtonSize);
	WidgetTree->RootWidget = Box;
	FVornicNewPortalButtonLook::MakePrecise(Button);
	ApplyButtonStyle();
	Button->OnClicked.AddDynamic(this, &UVornicNewPortalIconButton::HandleClicked);
	Button->OnHovered.AddDynamic(this, &UVornicNewPortalIconButton::HandleHovered);
	Button->OnUnhovered.AddDynamic(this, &UVornicNewPortalIconButton::HandleUnhovered);
	SetPortalTooltip(Button, TooltipText);
	Box->AddChild(Button);
	IconWidget = NewIcon(Icon, IconSize, RestColor());
	if (IconWidget)
	{
		// An angle given to SetIconAngle before the build was only stored, so it is applied here.
		if (IconAngle != 0.f)
		{
			IconWidget->SetRenderTransformAngle(IconAngle);
		}
		AddTo(Button, IconWidget, HAlign_Center, VAlign_Center);
	}
}

// The sizes are read by BuildLayout, so they have to be set before it runs. On a built button this
// call refreshes the glyph, its tint and the tooltip.
void UVornicNewPortalIconButton::Configure(const FName& InIcon, EVornicNewPortalIconButtonVariant InVariant, float InButtonSize, float InIconSize,
	const FString& InTooltip)
{
	Icon = InIcon;
	Variant = InVariant;
	ButtonSize = InButtonSize;
	IconSize = InIconSize;
	TooltipText = InTooltip;
	if (IconWidget)
	{
		IconWidget->SetIcon(Icon);
		IconWidget->SetTint(RestColor());
	}
	// An empty tooltip leaves the one already on the built button in place.
	if (Button && !InTooltip.IsEmpty())
	{
		SetPortalTooltip(Button, InTooltip);
	}
}

// Both fill and glyph depend on the flag, so both are refreshed: an active button takes the
// primary style and the on-accent glyph.
void UVornicNewPortalIconButton::SetActive(bool bInActive)
{
	bActive = bInActive;
	ApplyButtonStyle();
	if (IconWidget)
	{
		IconWidget->SetTint(RestColor());
	}
}

// With bUse false the override is cleared and Tint is ignored, so the glyph returns to its
// variant's colour.
void UVornicNewPortalIconButton::SetGlyphTint(const FLinearColor& Tint, bool bUse)
{
	IconColorOverride = bUse ? TOptional<FLinearColor>(Tint) : TOptional<FLinearColor>();
	if (IconWidget)
	{
		IconWidget->SetTint(RestColor());
	}
}

void UVornicNewPortalIconButton::SetIconAngle(float Degrees)
{
	IconAngle = Degrees;
	if (IconWidget)
	{
		IconWidget->SetRenderTransformAngle(Degrees);
	}
}

// An active button skips MakeVariantStyle, so the fill and outline overrides have no effect until
// it is inactive again.
void UVornicNewPortalIconButton::ApplyButtonStyle()
{
	if (!Button)
	{
		return;
	}
	Button->SetStyle(bActive ? FIconButtonStyle::PrimaryButtonStyle(Variant == EVornicNewPortalIconButtonVariant::Ghost ? 9.f : 11.f)
							 : MakeVariantStyle());
}

// Starts from the variant's base style and lays the overrides on top, so an override that is set
// wins over the variant.
FButtonStyle UVornicNewPortalIconButton::MakeVariantStyle() const
{
	const float Radius = Variant == EVornicNewPortalIconButtonVariant::Ghost ? 9.f : 11.f;
	FButtonStyle Style;
	switch (Variant)
	{
	case EVornicNewPortalIconButtonVariant::Ghost:
		Style = FIconButtonStyle::GhostButtonStyle(Radius);
		break;
	case EVornicNewPortalIconButtonVariant::Outlined:
		Style = FIconButtonStyle::OutlinedButtonStyle(Radius);
		break;
	case EVornicNewPortalIconButtonVariant::Primary:
		Style = FIconButtonStyle::PrimaryButtonStyle(Radius);
		break;
	case EVornicNewPortalIconButtonVariant::VRBlue:
		Style = FIconButtonStyle::VRButtonStyle(Radius);
		break;
	case EVornicNewPortalIconButtonVariant::Danger:
		Style = FIconButtonStyle::OutlinedButtonStyle(Radius);
		// Danger looks like Outlined at rest; its hover outline turns red.
		Style.Hovered.OutlineSettings.Color = FSlateColor(FIconButtonStyle::RedA(0.4f));
		break;
	}
	if (HoverFillOverride.IsSet())
	{
		FVornicNewPortalButtonLook::OverrideHoverFill(Style, HoverFillOverride.GetValue(), Radius);
	}
	if (RestFillOverride.IsSet())
	{
		// This replaces the whole normal brush, outline included, so the outline override has to
		// come after it.
		Style.SetNormal(FVornicNewPortalStyle::RoundedBox(RestFillOverride.GetValue(), Radius, FLinearColor::Transparent, 0.f));
	}
	if (OutlineColorOverride.IsSet())
	{
		FVornicNewPortalButtonLook::OverrideOutline(Style, OutlineColorOverride.GetValue());
	}
	return Style;
}

// The first match wins: active, then the colour override, then the variant. An active button with
// a red override therefore still shows OnAccent.
FLinearColor UVornicNewPortalIconButton::RestColor() const
{
	if (bActive)
	{
		return FIconButtonStyle::OnAccent();
	}
	if (IconColorOverride.IsSet())
	{
		return IconColorOverride.GetValue();
	}
	switch (Variant)
	{
	case EVornicNewPortalIconButtonVariant::Primary:
		return FIconButtonStyle::OnAccent();
	case EVornicNewPortalIconButtonVariant::VRBlue:
		return FIconButtonStyle::BlueText();
	default:
		return FIconButtonStyle::Text5();
	}
}

// Uses the same precedence as RestColor. With an override set both return the same colour, so
// hovering does not change the glyph.
FLinearColor UVornicNewPortalIconButton::HoverColor() const
{
	if (bActive)
	{
		return FIconButtonStyle::OnAccent();
	}
	if (IconColorOverride.IsSet())
	{
		return IconColorOverride.GetValue();
	}
	switch (Variant)
	{
	case EVornicNewPortalIconButtonVariant::Ghost:
		return FIconButtonStyle::Text1();
	case EVornicNewPortalIconButtonVariant::Outlined:
		return FIconButtonStyle::Accent();
	case EVornicNewPortalIconButtonVariant::Primary:
		return FIconButtonStyle::OnAccent();
	case EVornicNewPortalIconButtonVariant::VRBlue:
		return FIconButtonStyle::BlueText();
	case EVornicNewPortalIconButtonVariant::Danger:
		return FIconButtonStyle::Red();
	}
	return FIconButtonStyle::Text5();
}

void UVornicNewPortalIconButton::HandleClicked()
{
	OnClicked.Broadcast();
}

void UVornicNewPortalIconButton::HandleHovered()
{
	if (IconWidget)
	{
		IconWidget->SetTint(HoverColor());
	}
}

void UVornicNewPortalIconButton::HandleUnhovered()
{
	// The colour is worked out afresh, so a change of state made during the hover shows once the
	// pointer leaves.
	if (IconWidget)
	{
		IconWidget->SetTint(RestColor());
	}
}

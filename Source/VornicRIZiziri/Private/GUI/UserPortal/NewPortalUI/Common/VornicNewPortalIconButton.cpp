#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"

#include "Components/Button.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicNewPortalIconButton::BuildLayout()
{
	Box = MakeWidget<USizeBox>(nullptr);
	Button = MakeWidget<UButton>(*(GetName() + TEXT("Button")));
	Icon = MakeWidget<UVornicNewPortalGlyphIcon>(nullptr);
	if (!Box || !Button || !Icon)
	{
		return;
	}
	Box->AddChild(Button);
	Button->AddChild(Icon);
	Button->OnClicked.AddDynamic(this, &UVornicNewPortalIconButton::HandleClicked);
	WidgetTree->RootWidget = Box;
	Restyle();
}

void UVornicNewPortalIconButton::Configure(const FName& InGlyph, EVornicNewPortalIconButtonVariant InVariant, float InButtonSize, float InGlyphSize,
	const FString& InTooltip)
{
	Glyph = InGlyph;
	Variant = InVariant;
	ButtonSize = InButtonSize;
	GlyphSize = InGlyphSize;
	Tooltip = InTooltip;
	Restyle();
}

void UVornicNewPortalIconButton::SetActive(bool bInActive)
{
	bActive = bInActive;
	Restyle();
}

void UVornicNewPortalIconButton::SetGlyphTint(const FLinearColor& Tint, bool bUse)
{
	TintOverride = Tint;
	bUseTint = bUse;
	Restyle();
}

FLinearColor UVornicNewPortalIconButton::GlyphColor() const
{
	if (bUseTint)
	{
		return TintOverride;
	}
	switch (Variant)
	{
	case EVornicNewPortalIconButtonVariant::Primary:
		return FVornicNewPortalStyle::OnAccent();
	case EVornicNewPortalIconButtonVariant::VRBlue:
		return FVornicNewPortalStyle::BlueText();
	default:
		return bActive ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5();
	}
}

void UVornicNewPortalIconButton::Restyle()
{
	if (!Button || !Box || !Icon)
	{
		return;
	}
	Box->SetWidthOverride(ButtonSize);
	Box->SetHeightOverride(ButtonSize);
	Icon->SetGlyph(Glyph, GlyphSize);
	Icon->SetColorAndOpacity(FSlateColor(GlyphColor()));
	FLinearColor Fill = FLinearColor::Transparent;
	FLinearColor Outline = FLinearColor::Transparent;
	switch (Variant)
	{
	case EVornicNewPortalIconButtonVariant::Primary:
		Fill = FVornicNewPortalStyle::Accent();
		break;
	case EVornicNewPortalIconButtonVariant::Outlined:
		Outline = FVornicNewPortalStyle::Border(0.14f);
		break;
	case EVornicNewPortalIconButtonVariant::VRBlue:
		Fill = FVornicNewPortalStyle::Blue();
		break;
	case EVornicNewPortalIconButtonVariant::Danger:
		Fill = FVornicNewPortalStyle::RedA(0.12f);
		break;
	default:
		break;
	}
	if (bActive && Variant != EVornicNewPortalIconButtonVariant::Primary)
	{
		Fill = FVornicNewPortalStyle::AccentA(0.14f);
	}
	StyleButton(Button, Fill, FVornicNewPortalStyle::ControlRadius, Outline, Outline.A > 0.f ? 1.f : 0.f);
	Button->SetToolTipText(FText::FromString(Tooltip));
}

void UVornicNewPortalIconButton::HandleClicked()
{
	OnClicked.Broadcast();
}

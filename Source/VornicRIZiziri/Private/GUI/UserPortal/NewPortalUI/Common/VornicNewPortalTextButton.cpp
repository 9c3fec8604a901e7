/*
 * Builds a push button from an optional icon, a label and an optional trailing icon, styled by
 * variant and by optional overrides. Configure and the override fields have to be filled before
 * BuildLayout, which reads them once to create the widgets; afterwards the label's text, colour
 * and minimum width can still be changed through their setters. Those setters also store their
 * values, so they work before the build as well. Events from the inner button are passed on
 * through this widget's own delegates.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/SizeBoxSlot.h"
#include "Components/TextBlock.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Rendering/SlateRenderer.h"
#include "Styling/SlateTypes.h"

namespace VornicNewPortalTextButtonLook
{
	using FStyleTokens = FVornicNewPortalStyle;

	FLinearColor ColorAtAlpha(const FLinearColor& Color, float Alpha)
	{
		return FLinearColor(Color.R, Color.G, Color.B, Alpha);
	}
}

void UVornicNewPortalTextButton::Configure(const FString& InLabel, EVornicNewPortalTextButtonVariant InVariant, const FName& InIcon, float InIconSize,
	int32 InFontSize, const FMargin& InPadding, float InHeight, EHorizontalAlignment InHAlign, const FName& InTrailingIcon)
{
	LabelText = InLabel;
	Variant = InVariant;
	Icon = InIcon;
	IconSize = InIconSize;
	FontSize = InFontSize;
	Padding = InPadding;
	Height = InHeight;
	HAlign = InHAlign;
	TrailingIcon = InTrailingIcon;
	// Before the build there is no label and the text is just stored. On a built button the text
	// is the one thing that changes here; variant, icon, sizes and padding wait for the next
	// BuildLayout.
	if (Label)
	{
		Label->SetText(FText::FromString(LabelText));
	}
}

void UVornicNewPortalTextButton::BuildLayout()
{
	using namespace VornicNewPortalTextButtonLook;
	UVornicNewPortalButton* Body = NewWidget<UVornicNewPortalButton>(*(GetName() + TEXT("Button")));
	if (!Body)
	{
		return;
	}
	Button = Body;
	// Must be set before the Slate button is created, since UButton reads it at that point.
	Button->IsFocusable = bFocusable;
	FVornicNewPortalButtonLook::MakePrecise(Button);
	// Outer follows the outermost wrapper: the button, then the height box, then the glow overlay.
	// Whatever it ends as becomes the root.
	UWidget* Outer = Button;
	// A height of zero or less leaves the button at its natural height.
	if (Height > 0.f)
	{
		if (USizeBox* HeightBox = NewWidget<USizeBox>())
		{
			HeightBox->SetHeightOverride(Height);
			HeightBox->AddChild(Button);
			Outer = HeightBox;
		}
	}
	UOverlay* GlowLayer = nullptr;
	if (Variant == EVornicNewPortalTextButtonVariant::Primary && bGlow)
	{
		GlowLayer = NewWidget<UOverlay>();
		UImage* Glow = NewWidget<UImage>();
		if (GlowLayer && Glow)
		{
			Glow->SetBrush(FStyleTokens::Glow(FStyleTokens::AccentA(0.5f)));
			// Otherwise the glow's 64 by 64 image size would count towards the overlay's size and
			// enlarge small buttons.
			Glow->SetDesiredSizeOverride(FVector2D(0.0, 0.0));
			// The glow reaches beyond the button and must not take pointer events there.
			Glow->SetVisibility(ESlateVisibility::HitTestInvisible);
			// Added before the button so that it is drawn beneath. Negative margins let it spill
			// out 8 at the sides, 2 above and 16 below, like a light cast downwards.
			AddTo(GlowLayer, Glow, HAlign_Fill, VAlign_Fill, FMargin(-8.f, -2.f, -8.f, -16.f));
			AddTo(GlowLayer, Outer, HAlign_Fill, VAlign_Fill);
			Outer = GlowLayer;
		}
	}
	WidgetTree->RootWidget = Outer;

	// The look.
	FLinearColor LabelColor = FStyleTokens::Text3();
	// These starting colours and the Bold typeface are what the Outlined variant uses, since its
	// case sets none.
	FLinearColor GlyphColor = FStyleTokens::Text6();
	FName Typeface = TEXT("Bold");
	// An explicit corner radius wins over the variant's default.
	auto RadiusOr = [this](float Default) { return CornerRadiusOverride.IsSet() ? CornerRadiusOverride.GetValue() : Default; };
	FButtonStyle Style;
	switch (Variant)
	{
	case EVornicNewPortalTextButtonVariant::Primary:
		Style = FStyleTokens::PrimaryButtonStyle(RadiusOr(FStyleTokens::ControlRadius));
		LabelColor = GlyphColor = FStyleTokens::OnAccent();
		Typeface = TEXT("Black");
		break;
	case EVornicNewPortalTextButtonVariant::Outlined:
		Style = FStyleTokens::OutlinedButtonStyle(RadiusOr(FStyleTokens::ControlRadius));
		break;
	case EVornicNewPortalTextButtonVariant::VRBlue:
		Style = FStyleTokens::VRButtonStyle(RadiusOr(12.f));
		LabelColor = GlyphColor = FStyleTokens::BlueText();
		break;
	case EVornicNewPortalTextButtonVariant::AccentOutline:
	{
		const FLinearColor C = AccentColorOverride.IsSet() ? AccentColorOverride.GetValue() : FStyleTokens::Accent();
		Style = FStyleTokens::ButtonStyle(FStyleTokens::SurfaceHover(), ColorAtAlpha(C, 0.08f), ColorAtAlpha(C, 0.12f), RadiusOr(FStyleTokens::ControlRadius),
			ColorAtAlpha(C, 0.35f), ColorAtAlpha(C, 0.6f), 1.f);
		LabelColor = GlyphColor = C;
		break;
	}
	case EVornicNewPortalTextButtonVariant::Danger:
		Style = FStyleTokens::ButtonStyle(FStyleTokens::RedA(0.16f), FStyleTokens::RedA(0.24f), FStyleTokens::RedA(0.3f), RadiusOr(FStyleTokens::ControlRadius),
			FStyleTokens::RedA(0.45f), FStyleTokens::RedA(0.6f), 1.f);
		LabelColor = GlyphColor = FStyleTokens::Red();
		break;
	case EVornicNewPortalTextButtonVariant::Ghost:
		Style = FStyleTokens::GhostButtonStyle(RadiusOr(7.f));
		LabelColor = GlyphColor = FStyleTokens::Text6();
		break;
	}
	const float OverrideRadius = RadiusOr(7.f);
	if (OutlineColorOverride.IsSet())
	{
		FVornicNewPortalButtonLook::OverrideOutline(Style, OutlineColorOverride.GetValue());
	}
	if (HoverFillOverride.IsSet())
	{
		FVornicNewPortalButtonLook::OverrideHoverFill(Style, HoverFillOverride.GetValue(), OverrideRadius);
	}
	// Comes last because it replaces the whole style, including the outline and hover overrides
	// just applied. The label and icon keep their colours.
	if (bTransparent)
	{
		Style = FStyleTokens::ButtonStyle(FLinearColor(0.f, 0.f, 0.f, 0.f), FLinearColor(0.f, 0.f, 0.f, 0.f), FLinearColor(0.f, 0.f, 0.f, 0.f),
			OverrideRadius, FLinearColor::Transparent, FLinearColor::Transparent, 0.f);
	}
	Button->SetStyle(Style);

	// Click methods: press on down, or down and up (which wins).
	if (bPressOnDown)
	{
		Button->SetClickMethod(EButtonClickMethod::MouseDown);
		Button->SetTouchMethod(EButtonTouchMethod::Down);
	}
	if (bDownAndUpClick)
	{
		Button->SetClickMethod(EButtonClickMethod::DownAndUp);
		Button->SetTouchMethod(EButtonTouchMethod::DownAndUp);
	}
	// Dynamic delegates find their target by name through reflection, so the handlers must stay
	// declared as UFUNCTIONs.
	Button->OnClicked.AddDynamic(this, &UVornicNewPortalTextButton::HandleClicked);
	Button->OnPressed.AddDynamic(this, &UVornicNewPortalTextButton::HandlePressed);
	Button->OnReleased.AddDynamic(this, &UVornicNewPortalTextButton::HandleReleased);
	Button->OnHovered.AddDynamic(this, &UVornicNewPortalTextButton::HandleHovered);
	Button->OnUnhovered.AddDynamic(this, &UVornicNewPortalTextButton::HandleUnhovered);

	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	if (!Row)
	{
		return;
	}
	// A wrapping label needs a row as wide as the button; aligned to its content, it would have no
	// width to wrap to.
	AddTo(Button, Row, bWrapLabel ? HAlign_Fill : HAlign.GetValue(), VAlign_Center, Padding);

	// Explicit colours are applied after the variant has chosen its own. The icon colour also
	// serves the trailing icon.
	if (IconColorOverride.IsSet())
	{
		GlyphColor = IconColorOverride.GetValue();
	}
	if (LabelColorOverride.IsSet())
	{
		LabelColor = LabelColorOverride.GetValue();
	}
	if (!Icon.IsNone())
	{
		IconWidget = NewIcon(Icon, IconSize, GlyphColor);
		// The gap of 9 belongs to the label, so a button with just an icon stays centred. SetLabel
		// repeats this rule.
		AddTo(Row, IconWidget, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, LabelText.IsEmpty() ? 0.f : 9.f, 0.f));
	}
	Label = NewText(LabelText, static_cast<float>(FontSize), LabelColor, Typeface);
	LabelBox = NewWidget<USizeBox>();
	if (!Label || !LabelBox)
	{
		return;
	}
	FSlateFontInfo Font = Label->GetFont();
	if (FStyleTokens::AdjustFontForText(Font, LabelText))
	{
		Label->SetFont(Font);
	}
	// Labels start with a plain line height and no offset; for tall scripts the correction is the
	// negative slot padding further down.
	Label->SetLineHeightPercentage(1.f);
	Label->SetRenderTranslation(FVector2D(0.0, 0.0));
	if (bWrapLabel)
	{
		Label->SetAutoWrapText(true);
	}
	AddTo(LabelBox, Label, HAlign_Fill, VAlign_Center);
	UHorizontalBoxSlot* LabelSlot = Cast<UHorizontalBoxSlot>(AddTo(Row, LabelBox, HAlign_Fill, VAlign_Center));
	// Needs the label's final font and the box, and picks up widths requested before the build.
	ApplyLabelMinWidth();
	if (LabelSlot)
	{
		// The label takes the width the icons leave, so in a narrow button the text is shortened,
		// not the icons.
		FSlateChildSize Fill(ESlateSizeRule::Fill);
		Fill.Value = 1.f;
		LabelSlot->SetSize(Fill);
	}
	if (!bWrapLabel)
	{
		// A label that does not fit ends in an ellipsis (after the fitting pass has shrunk it).
		ClipWithEllipsis(Label);
		const float Inset = FStyleTokens::ButtonLabelVerticalInset(static_cast<float>(FontSize));
		if (Inset > 0.f && LabelSlot)
		{
			// Negative padding takes the extra line height of tall scripts back out of the row, so
			// it does not make the button taller. For Arabic at size 14 and scale 1 that is about
			// 4.7 at the top and at the bottom.
			LabelSlot->SetPadding(FMargin(0.f, -Inset, 0.f, -Inset));
		}
	}
	if (!TrailingIcon.IsNone())
	{
		AddTo(Row, NewIcon(TrailingIcon, 13.f, GlyphColor), HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
}

void UVornicNewPortalTextButton::SetLabel(const FString& Text)
{
	// Stored first, so a call before the build is not lost.
	LabelText = Text;
	if (!Label)
	{
		return;
	}
	Label->SetText(FText::FromString(Text));
	FSlateFontInfo Font = Label->GetFont();
	if (FVornicNewPortalStyle::AdjustFontForText(Font, Text))
	{
		Label->SetFont(Font);
	}
	if (IconWidget)
	{
		// The gap after the icon depends on whether there is text, so it has to follow each
		// change.
		if (UHorizontalBoxSlot* Slot = Cast<UHorizontalBoxSlot>(IconWidget->Slot))
		{
			Slot->SetPadding(FMargin(0.f, 0.f, Text.IsEmpty() ? 0.f : 9.f, 0.f));
		}
	}
}

void UVornicNewPortalTextButton::SetLabelColor(const FLinearColor& Color)
{
	// Also remembered as the override, so that a later build uses it instead of the variant's
	// colour.
	LabelColorOverride = Color;
	if (Label)
	{
		Label->SetColorAndOpacity(FSlateColor(Color));
	}
}

void UVornicNewPortalTextButton::SetLabelMinWidthFor(const TArray<FString>& Labels)
{
	// Meant for a label that switches between known texts: with all of them listed, the button
	// does not change width as they alternate. An empty list removes the minimum.
	MinWidthLabels = Labels;
	ApplyLabelMinWidth();
}

void UVornicNewPortalTextButton::ApplyLabelMinWidth()
{
	if (!LabelBox || !Label)
	{
		return;
	}
	float Width = 0.f;
	// Measuring needs a running Slate application with a renderer; without one the minimum stays
	// 0.
	if (!MinWidthLabels.IsEmpty() && FSlateApplication::IsInitialized() && FSlateApplication::Get().GetRenderer())
	{
		const TSharedRef<FSlateFontMeasure> Measure = FSlateApplication::Get().GetRenderer()->GetFontMeasureService();
		float Widest = 0.f;
		for (const FString& Text : MinWidthLabels)
		{
			// A fresh copy for each text, so that a script font chosen for one does not carry over
			// to the next.
			FSlateFontInfo Font = Label->GetFont();
			FVornicNewPortalStyle::AdjustFontForText(Font, Text);
			Widest = FMath::Max(Widest, static_cast<float>(Measure->Measure(Text, Font).X));
		}
		// Rounds up and leaves 2 spare: a widest text of 40.2 gives 43.
		Width = FMath::CeilToFloat(Widest) + 2.f;
	}
	LabelMinWidth = Width;
	LabelBox->SetMinDesiredWidth(Width);
	// With a minimum width the shorter texts sit in the middle of the reserved space; without one
	// the box fits the text and left is enough.
	Label->SetJustification(Width > 0.f ? ETextJustify::Center : ETextJustify::Left);
}

void UVornicNewPortalTextButton::HandleClicked()
{
	OnClicked.Broadcast();
}

void UVornicNewPortalTextButton::HandlePressed()
{
	OnPressed.Broadcast();
}

void UVornicNewPortalTextButton::HandleReleased()
{
	OnReleased.Broadcast();
}

void UVornicNewPortalTextButton::HandleHovered()
{
	// Both hover events go out through one delegate, true on entering and false on leaving.
	OnHoverChanged.Broadcast(true);
}

void UVornicNewPortalTextButton::HandleUnhovered()
{
	OnHoverChanged.Broadcast(false);
}

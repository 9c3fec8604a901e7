/*
 * Shows the current mode as one clickable card with a glyph tile, a name over a fixed caption, and
 * a number. BuildLayout fills these from Mode, and SetMode stores a new Mode and refreshes
 * whichever parts exist, so the two can run in either order. Glyph and name come from the mode
 * dock's lookups, which keeps both widgets in agreement. The card changes no mode itself: a click
 * is only passed on through OnClicked.
 */
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicSceneUIModeIndicator::BuildLayout()
{
	UButton* Button = NewWidget<UButton>(TEXT("SceneUIModeIndicator"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Button || !Row)
	{
		return;
	}
	// Has to come before the style is copied below, since the hover and pressed brushes are laid
	// over what this call sets.
	StyleButton(Button, FVornicSceneUIStyle::RailFill(), 16.f, FVornicNewPortalStyle::Border(0.08f), 1.f);
	// Under the pointer and pressed the card lightens to the hover surface with a firmer outline.
	FButtonStyle Look = Button->WidgetStyle;
	const FSlateBrush Lit = FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::SurfaceHover(), 16.f, FVornicNewPortalStyle::Border(0.12f), 1.f);
	Look.SetHovered(Lit);
	Look.SetPressed(Lit);
	// Look is a copy, so the changed brushes take effect only once it is handed back to the
	// button.
	Button->SetStyle(Look);
	// AddDynamic binds by reflection, so HandleClicked has to remain a UFUNCTION.
	Button->OnClicked.AddDynamic(this, &UVornicSceneUIModeIndicator::HandleClicked);
	WidgetTree->RootWidget = Button;
	AddTo(Button, Row, HAlign_Fill, VAlign_Center, FMargin(12.f, 10.f, 14.f, 10.f));

	USizeBox* Tile = NewWidget<USizeBox>(nullptr);
	UBorder* TileFill = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 12.f, FLinearColor::Transparent, 0.f);
	Icon = NewIcon(UVornicSceneUIModeDock::ModeIcon(Mode), 20.f, FVornicNewPortalStyle::OnAccent());
	// Each of the three groups is added only if its parts were all created, so a failure costs
	// that group and not the whole card.
	if (Tile && TileFill && Icon)
	{
		Tile->SetWidthOverride(40.f);
		Tile->SetHeightOverride(40.f);
		AddTo(TileFill, Icon, HAlign_Center, VAlign_Center);
		Tile->AddChild(TileFill);
		AddTo(Row, Tile, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	}
	UVerticalBox* Names = NewWidget<UVerticalBox>(nullptr);
	Label = NewText(UVornicSceneUIModeDock::ModeLabel(Mode), 14.f, FVornicNewPortalStyle::Text(), TEXT("Bold"), TEXT("SceneUIModeIndicatorLabel"));
	if (Names && Label)
	{
		Names->AddChild(Label);
		Names->AddChild(NewText(VornicNewPortalLoc(TEXT("ActiveMode"), TEXT("Active Mode")).ToUpper(), 10.f, FVornicNewPortalStyle::Text6(), TEXT("Bold")));
		AddTo(Row, Names, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	}
	USizeBox* BadgeBox = NewWidget<USizeBox>(nullptr);
	UBorder* Badge = NewRoundedBorder(FVornicNewPortalStyle::Surface2(), 7.f, FVornicNewPortalStyle::Border(0.08f), 1.f);
	// The mode's enum value plus one, the same number the dock puts on that mode's badge: value 4
	// reads "5" in both.
	NumberText = NewText(FString::FromInt(int32(Mode) + 1), 11.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"));
	if (BadgeBox && Badge && NumberText)
	{
		BadgeBox->SetWidthOverride(22.f);
		BadgeBox->SetHeightOverride(22.f);
		AddTo(Badge, NumberText, HAlign_Center, VAlign_Center);
		BadgeBox->AddChild(Badge);
		AddTo(Row, BadgeBox, HAlign_Fill, VAlign_Center);
	}
}

// Icon, Label and NumberText are null until BuildLayout has run; then only Mode is stored and the
// layout picks it up later.
void UVornicSceneUIModeIndicator::SetMode(EVornicSceneUIInteractionMode InMode)
{
	Mode = InMode;
	if (Icon)
	{
		Icon->SetGlyphName(UVornicSceneUIModeDock::ModeIcon(Mode));
	}
	if (Label)
	{
		Label->SetText(FText::FromString(UVornicSceneUIModeDock::ModeLabel(Mode)));
	}
	if (NumberText)
	{
		NumberText->SetText(FText::FromString(FString::FromInt(int32(Mode) + 1)));
	}
}

void UVornicSceneUIModeIndicator::HandleClicked()
{
	OnClicked.Broadcast();
}

/*
 * Builds a rounded input card: a glyph tile, a text field and, for passwords, an eye button that
 * shows or masks the text. Configure only stores values and BuildLayout reads them, so Configure
 * has to come first. After that ToggleShown is the one step that changes the card, driven by the
 * eye button's click.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicNewPortalInputCard::Configure(const FName& InGlyph, float InGlyphSize, const FString& InHint, float InHeight, bool bInPassword,
	const FName& InFieldName)
{
	Glyph = InGlyph;
	GlyphSize = InGlyphSize;
	Hint = InHint;
	Height = InHeight;
	bPassword = bInPassword;
	FieldName = InFieldName;
}

void UVornicNewPortalInputCard::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	USizeBox* Size = NewWidget<USizeBox>();
	UBorder* Card = NewPaddedRoundedBorder(FStyle::CardInset(), 13.f, FStyle::AccentA(0.42f), 1.5f, FMargin(15.f, 0.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	USizeBox* TileSize = NewWidget<USizeBox>();
	UBorder* Tile = NewRoundedBorder(FLinearColor::Transparent, 10.f, FStyle::AccentA(0.5f), 1.f);
	// With no field name the widget gets a null name. The temporary string lives until the end of
	// this statement, so the pointer into it is valid during the call.
	Field = NewWidget<UEditableTextBox>(FieldName.IsNone() ? nullptr : *FieldName.ToString());
	if (!WidgetTree || !Size || !Card || !Row || !TileSize || !Tile || !Field)
	{
		return;
	}
	WidgetTree->RootWidget = Size;
	Size->SetHeightOverride(Height);
	Size->SetContent(Card);
	Card->SetContent(Row);
	Card->SetVerticalAlignment(VAlign_Center);
	// The tile grows with the card: a height of 56 gives a 36 tile, a height of 55 gives 34.
	const float Side = Height >= 56.f ? 36.f : 34.f;
	TileSize->SetWidthOverride(Side);
	TileSize->SetHeightOverride(Side);
	TileSize->SetContent(Tile);
	Tile->SetContent(NewIcon(Glyph, GlyphSize, FStyle::Accent()));
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	AddTo(Row, TileSize, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 13.f, 0.f));
	Field->SetHintText(FText::FromString(Hint));
	Field->SetWidgetStyle(FStyle::FieldStyle(13.f, FStyle::Text(), FStyle::Text()));
	AddTo(Row, Field, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (!bPassword)
	{
		return;
	}
	Field->SetIsPassword(true);
	EyeButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass());
	if (EyeButton)
	{
		EyeButton->Configure(TEXT("eye"), EVornicNewPortalIconButtonVariant::Ghost, 30.f, 15.f, VornicNewPortalLoc(TEXT("ShowPassword"), TEXT("Show password")));
		// The override beats the Ghost colours at rest and on hover, so the eye keeps this accent
		// tint under the pointer.
		EyeButton->SetGlyphTint(FStyle::AccentA(0.7f), true);
		// The weak binding keeps the lambda from running once the card is gone.
		EyeButton->OnClicked.AddWeakLambda(this, [this]() { ToggleShown(); });
		AddTo(Row, EyeButton, HAlign_Right, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
	}
}

// The field's password flag is the reverse of bShown: the first click sets bShown to true and the
// password flag to false. A plain card or an unbuilt one ignores the call.
void UVornicNewPortalInputCard::ToggleShown()
{
	if (!bPassword || !Field)
	{
		return;
	}
	bShown = !bShown;
	Field->SetIsPassword(!bShown);
	// Between the two states only the glyph differs. The tint override is not touched by Configure
	// and stays.
	if (EyeButton)
	{
		// The tooltip stays "Show password" in both states.
		EyeButton->Configure(bShown ? FName(TEXT("eye-off")) : FName(TEXT("eye")), EVornicNewPortalIconButtonVariant::Ghost, 30.f, 15.f,
			VornicNewPortalLoc(TEXT("ShowPassword"), TEXT("Show password")));
	}
}

/*
 * Builds the inside of a launch card as a centred column: a tinted square with a glyph, a title,
 * and a wrapped description. All widgets are constructed in the caller's widget tree, and the
 * column is returned for the caller to place. Nothing is kept between calls and no click handling
 * is added here.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalLaunchCards.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"

namespace VornicNewPortalLaunchCards
{
	namespace
	{
		// Tree must not be null here; MakeCardContent has already returned by the time a null tree
		// could reach this call.
		UTextBlock* MakeLaunchText(UWidgetTree* Tree, const FString& Text, const FSlateFontInfo& Font, const FLinearColor& Color)
		{
			UTextBlock* Block = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), NAME_None);
			if (Block)
			{
				Block->SetText(FText::FromString(Text));
				Block->SetFont(Font);
				Block->SetColorAndOpacity(FSlateColor(Color));
			}
			return Block;
		}
	}

	UWidget* MakeCardContent(UWidgetTree* Tree, const FName& Glyph, float GlyphSize, const FLinearColor& Color, const FString& Title, float TitleSize,
		const FString& Description, float DescriptionSize)
	{
		using FStyle = FVornicNewPortalStyle;
		// With a null Tree all four pointers become null, so the single check below also covers
		// that case.
		UVerticalBox* Column = Tree ? Tree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), NAME_None) : nullptr;
		USizeBox* TileBox = Tree ? Tree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), NAME_None) : nullptr;
		UBorder* Tile = Tree ? Tree->ConstructWidget<UBorder>(UBorder::StaticClass(), NAME_None) : nullptr;
		UVornicNewPortalGlyphIcon* Icon = Tree ? Tree->ConstructWidget<UVornicNewPortalGlyphIcon>(UVornicNewPortalGlyphIcon::StaticClass(), NAME_None) : nullptr;
		if (!Column || !TileBox || !Tile || !Icon)
		{
			// The result is null if the column itself is missing, or an empty column if only
			// another part failed. Callers need to handle both.
			return Column;
		}
		TileBox->SetWidthOverride(76.f);
		TileBox->SetHeightOverride(76.f);
		// The tile reuses the glyph's colour at 14 percent opacity, so one Color argument themes
		// both.
		Tile->SetBrush(FStyle::RoundedBox(Color.CopyWithNewOpacity(0.14f), 20.f));
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		Icon->SetGlyph(Glyph, GlyphSize);
		Icon->SetColorAndOpacity(FSlateColor(Color));
		Tile->AddChild(Icon);
		TileBox->AddChild(Tile);
		UVornicNewPortalWidget::AddTo(Column, TileBox, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 18.f));
		UVornicNewPortalWidget::AddTo(Column, MakeLaunchText(Tree, Title, FStyle::HeadingFont(TitleSize), FStyle::Text1()), HAlign_Center);
		if (UTextBlock* Body = MakeLaunchText(Tree, Description, FStyle::Font(DescriptionSize, TEXT("Regular")), FStyle::Text6()))
		{
			// Wrapping and centring go together: each wrapped line is centred under the title.
			Body->SetAutoWrapText(true);
			Body->SetJustification(ETextJustify::Center);
			UVornicNewPortalWidget::AddTo(Column, Body, HAlign_Center, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 0.f));
		}
		return Column;
	}
}

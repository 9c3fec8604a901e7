/*
 * Draws the catalog as a searchable grid of cards with a back button, a loading row and a text for
 * an empty result. Its owner supplies the cards through SetItems, and the panel reports clicks,
 * Back and search text through delegates without changing catalogs itself. RebuildGrid creates the
 * cards from Items, the search text and bLoading, whereas SetItems only swaps thumbnails when the
 * cards are otherwise unchanged. CardImages and CardPlaceholders run parallel to Items, which lets
 * a thumbnail be changed in place.
 */
#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CircularThrobber.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/UniformGridPanel.h"
#include "Components/UniformGridSlot.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "Rendering/SlateRenderer.h"

namespace VornicSceneUICatalogPanelParts
{
	constexpr int32 Columns = 4;
	constexpr float CardRadius = 14.f;

	// 2.5 lines of the text's font, rounded up; without a text renderer a 12-point line of 1.4.
	float NameBoxHeight(const UTextBlock& Text)
	{
		// The estimate stays in use if the renderer reports a height of 0. With a measured height
		// of 17 and a line height of 1, the box is 42.5 rounded up to 43.
		float Line = Text.GetFont().Size * 1.4f;
		if (FSlateApplication::IsInitialized() && FSlateApplication::Get().GetRenderer())
		{
			const uint16 Tallest = FSlateApplication::Get().GetRenderer()->GetFontMeasureService()->GetMaxCharacterHeight(Text.GetFont(), 1.f);
			if (Tallest > 0)
			{
				Line = float(Tallest) * Text.LineHeightPercentage;
			}
		}
		return FMath::CeilToFloat(Line * 2.5f);
	}
}

FString UVornicSceneUICatalogPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("Catalog"), TEXT("Catalog"));
}

// Creates the widgets once the scroll body exists; without it Grid stays unset and RebuildGrid
// does nothing. The back button, loading row and empty text start collapsed and are shown by
// SetBackLabel and RebuildGrid.
void UVornicSceneUICatalogPanel::BuildPanelContent(UVerticalBox* Box)
{
	UVerticalBox* Body = NewPanelScrollBody(Box);
	if (!Body)
	{
		return;
	}
	SearchField = NewPanelField(VornicNewPortalLoc(TEXT("SearchModels"), TEXT("Search models")));
	if (SearchField)
	{
		SearchField->OnTextChanged.AddDynamic(this, &UVornicSceneUICatalogPanel::HandleSearchTextChanged);
		AddRow(Body, SearchField, 0.f);
		FVornicTourAnchors::Register(VornicTourAnchor::CatalogSearch, SearchField);
	}

	// A ghost button with the open catalog's name after a chevron, labelled by the controller.
	BackButton = NewWidget<UVornicNewPortalTextButton>();
	BackButton->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, TEXT("chevron-left"), 15.f, 13, FMargin(4.f), 0.f, HAlign_Left, NAME_None);
	BackButton->OnClicked.AddWeakLambda(this, [this]() { OnCatalogBack.Broadcast(); });
	BackButton->SetVisibility(ESlateVisibility::Collapsed);
	AddRow(Body, BackButton, 8.f);

	Grid = NewWidget<UUniformGridPanel>();
	Grid->SetSlotPadding(FMargin(4.f, 6.f, 4.f, 6.f));
	AddRow(Body, Grid, 13.f);
	FVornicTourAnchors::Register(VornicTourAnchor::CatalogGrid, Grid);

	UHorizontalBox* Loading = NewWidget<UHorizontalBox>();
	UCircularThrobber* Throbber = NewWidget<UCircularThrobber>();
	Throbber->SetRadius(13.f);
	Throbber->SetNumberOfPieces(8);
	Throbber->Image.TintColor = FSlateColor(FVornicNewPortalStyle::Accent());
	AddTo(Loading, Throbber, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	AddTo(Loading, NewText(VornicNewPortalLoc(TEXT("Loading"), TEXT("Loading")), 13.f, FVornicNewPortalStyle::Text5(), TEXT("Regular")), HAlign_Fill,
		VAlign_Center);
	Loading->SetVisibility(ESlateVisibility::Collapsed);
	LoadingBox = Loading;
	AddTo(Body, Loading, HAlign_Center, VAlign_Fill, FMargin(0.f, 28.f, 0.f, 28.f));

	EmptyText = NewText(FString(), 13.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
	EmptyText->SetJustification(ETextJustify::Center);
	EmptyText->SetAutoWrapText(true);
	EmptyText->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Body, EmptyText, HAlign_Fill, VAlign_Fill, FMargin(0.f, 24.f, 0.f, 24.f));

	// Items set before the grid existed were stored but not drawn, so they are drawn here.
	RebuildGrid();
}

// The label also decides visibility: an empty one hides the button, which is how the controller
// removes it at the root and during a search.
void UVornicSceneUICatalogPanel::SetBackLabel(const FString& Label)
{
	if (BackButton)
	{
		BackButton->SetLabel(Label);
		BackButton->SetVisibility(Label.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

// Filters the items at hand first, then tells the listener, which may answer with a new list. The
// rebuild cannot be left to SetItems, because that skips it when the new list has the same cards,
// and the grid would still show the old filter.
void UVornicSceneUICatalogPanel::HandleSearchTextChanged(const FText& Text)
{
	SearchText = Text.ToString();
	RebuildGrid();
	OnCatalogSearch.Broadcast(SearchText);
}

// Recreates all cards from the current state. While loading it leaves only the loading row visible
// and returns before any card is made. Otherwise it places the items that match the trimmed search
// text and shows the empty text when none do.
void UVornicSceneUICatalogPanel::RebuildGrid()
{
	using namespace VornicSceneUICatalogPanelParts;
	if (!Grid)
	{
		return;
	}
	++GridBuilds;
	Grid->ClearChildren();
	CardIndexes.Reset();
	// Sized by Items and not by the cards placed, so both arrays share the item index. Entries of
	// filtered items stay null, which ApplyThumbnail accepts.
	CardImages.Init(nullptr, Items.Num());
	CardPlaceholders.Init(nullptr, Items.Num());
	if (LoadingBox)
	{
		LoadingBox->SetVisibility(bLoading ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (bLoading)
	{
		Grid->SetVisibility(ESlateVisibility::Collapsed);
		if (EmptyText)
		{
			EmptyText->SetVisibility(ESlateVisibility::Collapsed);
		}
		return;
	}
	Grid->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	const FString Filter = SearchText.TrimStartAndEnd();
	int32 Placed = 0;
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		if (!Filter.IsEmpty() && !Items[Index].Name.Contains(Filter, ESearchCase::IgnoreCase))
		{
			continue;
		}
		// The card is built with its item index but placed by the count so far. With four columns
		// the sixth card has Placed 5 and lands in row 1, column 1.
		if (UUniformGridSlot* GridSlot = Grid->AddChildToUniformGrid(BuildCard(Index), Placed / Columns, Placed % Columns))
		{
			GridSlot->SetHorizontalAlignment(HAlign_Fill);
			GridSlot->SetVerticalAlignment(VAlign_Top);
		}
		CardIndexes.Add(Index);
		++Placed;
	}
	// A short first row keeps the width of four columns.
	for (int32 Column = Placed; Placed >= 1 && Column < Columns; ++Column)
	{
		USpacer* Filler = NewWidget<USpacer>();
		Filler->SetSize(FVector2D(0.0, 0.0));
		Grid->AddChildToUniformGrid(Filler, 0, Column);
	}
	if (EmptyText)
	{
		if (Placed > 0)
		{
			EmptyText->SetVisibility(ESlateVisibility::Collapsed);
		}
		else
		{
			// The wording tells an empty catalog from a search without matches by whether a filter
			// is set.
			EmptyText->SetText(FText::FromString(Filter.IsEmpty() ? VornicNewPortalLoc(TEXT("CatalogEmpty"), TEXT("This catalog is empty."))
																  : VornicNewPortalLoc(TEXT("NoResultsFound"), TEXT("No results found."))));
			EmptyText->SetVisibility(ESlateVisibility::HitTestInvisible);
		}
	}
}

// Builds one card: a layered face with the thumbnail or a placeholder icon, and the name below. An
// index outside Items gives a card with default contents.
UWidget* UVornicSceneUICatalogPanel::BuildCard(int32 Index)
{
	using namespace VornicSceneUICatalogPanelParts;
	const FVornicSceneUICatalogItem Item = Items.IsValidIndex(Index) ? Items[Index] : FVornicSceneUICatalogItem();
	UVerticalBox* Card = NewWidget<UVerticalBox>();
	USizeBox* Face = NewWidget<USizeBox>();
	Face->SetHeightOverride(62.f);
	UOverlay* Layers = NewWidget<UOverlay>();
	Face->AddChild(Layers);

	UButton* Click = NewWidget<UButton>();
	StyleButton(Click, FLinearColor::Transparent, CardRadius);
	SetPortalTooltip(Click, Item.Name);
	TWeakObjectPtr<UVornicSceneUICatalogPanel> WeakThis(this);
	// The click reports the item index, not the grid position, so it stays right when a filter
	// hides earlier items.
	UVornicNewPortalClickProxy::Bind(this, Click, [WeakThis, Index]() {
		if (WeakThis.IsValid())
		{
			WeakThis->OnCatalogItemClicked.Broadcast(Index);
		}
	});
	// The button is the lowest layer. Everything laid over it must be invisible to hit tests, or
	// it would take the clicks and hovering meant for the button.
	AddTo(Layers, Click);
	UBorder* Plate = NewRoundedBorder(FVornicNewPortalStyle::Surface2(), CardRadius, FVornicNewPortalStyle::Border(0.08f), 1.f);
	Plate->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, Plate);
	TWeakObjectPtr<UBorder> WeakPlate(Plate);
	// The plate is held weakly because a grid rebuild may drop it while the handler still exists;
	// the handler then does nothing.
	auto Hover = [WeakPlate](bool bOn) {
		if (UBorder* P = WeakPlate.Get())
		{
			P->SetBrush(FVornicNewPortalStyle::RoundedBox(bOn ? FVornicNewPortalStyle::SurfaceHover() : FVornicNewPortalStyle::Surface2(), CardRadius,
				bOn ? FVornicNewPortalStyle::AccentA(0.4f) : FVornicNewPortalStyle::Border(0.08f), 1.f));
		}
	};
	UVornicSceneUIHoverProxy::Bind(this, Click, Hover);
	UImage* Image = NewWidget<UImage>();
	AddTo(Layers, Image);
	UVornicNewPortalGlyphIcon* Placeholder = NewIcon(TEXT("box"), 26.f, FVornicNewPortalStyle::Accent());
	Placeholder->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, Placeholder, HAlign_Center, VAlign_Center);
	if (Item.bInFolder)
	{
		UVornicNewPortalGlyphIcon* Badge = NewIcon(TEXT("folder"), 12.f, FVornicNewPortalStyle::Text5());
		Badge->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, Badge, HAlign_Right, VAlign_Bottom, FMargin(0.f, 0.f, 8.f, 8.f));
	}
	if (CardImages.IsValidIndex(Index))
	{
		CardImages[Index] = Image;
		CardPlaceholders[Index] = Placeholder;
	}
	// Must follow the storing of both widgets above, since ApplyThumbnail looks them up by index.
	ApplyThumbnail(Index);
	AddTo(Card, Face);

	UTextBlock* Name = NewText(Item.Name, 12.f, FVornicNewPortalStyle::Text2(), TEXT("Regular"));
	Name->SetJustification(ETextJustify::Center);
	Name->SetAutoWrapText(true);
	// A name wider than the card breaks inside its words and ends in an ellipsis past its lines.
	Name->SetWrappingPolicy(ETextWrappingPolicy::AllowPerCharacterWrapping);
	Name->SetTextOverflowPolicy(ETextOverflowPolicy::MultilineEllipsis);
	Name->SetClipping(EWidgetClipping::ClipToBounds);
	USizeBox* NameBox = NewWidget<USizeBox>();
	// Two and a half lines of the name's font (its tallest character at the style's line height).
	NameBox->SetHeightOverride(VornicSceneUICatalogPanelParts::NameBoxHeight(*Name));
	NameBox->AddChild(Name);
	AddTo(Card, NameBox, HAlign_Fill, VAlign_Fill, FMargin(0.f, 7.f, 0.f, 0.f));
	return Card;
}

// Shows either the rounded thumbnail or the placeholder icon, never both. A card hidden by the
// filter has no widgets here, so nothing changes on screen, and its texture is picked up from
// Items when the card is next built.
void UVornicSceneUICatalogPanel::ApplyThumbnail(int32 Index)
{
	if (Index < 0)
	{
		return;
	}
	UImage* Image = CardImages.IsValidIndex(Index) ? CardImages[Index].Get() : nullptr;
	UWidget* Placeholder = CardPlaceholders.IsValidIndex(Index) ? CardPlaceholders[Index].Get() : nullptr;
	UTexture2D* Thumbnail = Items.IsValidIndex(Index) ? Items[Index].Thumbnail : nullptr;
	const float R = VornicSceneUICatalogPanelParts::CardRadius;
	if (Thumbnail)
	{
		if (Image)
		{
			Image->SetBrush(FVornicNewPortalStyle::RoundedImage(Thumbnail, FVector4(R, R, R, R)));
			Image->SetVisibility(ESlateVisibility::HitTestInvisible);
		}
		if (Placeholder)
		{
			Placeholder->SetVisibility(ESlateVisibility::Collapsed);
		}
		return;
	}
	if (Image)
	{
		Image->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (Placeholder)
	{
		Placeholder->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

// Takes a new list but keeps the existing cards when count, names and folder marks agree. When one
// image arrives for a list of twelve, one card changes and the other eleven are left alone. A
// different list, or any list that arrives while loading, ends the loading state and rebuilds the
// grid.
void UVornicSceneUICatalogPanel::SetItems(const TArray<FVornicSceneUICatalogItem>& NewItems)
{
	// The cards can be reused only if they were built: the loading state has none, and CardImages
	// differs in size from Items until a build has run for them.
	bool bSameCards = !bLoading && Grid && NewItems.Num() == Items.Num() && NewItems.Num() == CardImages.Num();
	for (int32 Index = 0; bSameCards && Index < NewItems.Num(); ++Index)
	{
		bSameCards = NewItems[Index].Name.Equals(Items[Index].Name, ESearchCase::IgnoreCase) && NewItems[Index].bInFolder == Items[Index].bInFolder;
	}
	if (bSameCards)
	{
		for (int32 Index = 0; Index < NewItems.Num(); ++Index)
		{
			if (NewItems[Index].Thumbnail != Items[Index].Thumbnail)
			{
				// The stored item is updated first, because ApplyThumbnail reads the texture from
				// Items.
				Items[Index].Thumbnail = NewItems[Index].Thumbnail;
				ApplyThumbnail(Index);
			}
		}
		return;
	}
	Items = NewItems;
	bLoading = false;
	RebuildGrid();
}

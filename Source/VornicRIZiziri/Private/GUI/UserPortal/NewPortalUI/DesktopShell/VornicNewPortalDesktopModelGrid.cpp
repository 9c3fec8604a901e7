#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

using FStyle = FVornicNewPortalStyle;

namespace VornicNewPortalGridImpl
{
	constexpr float CardWidth = 232.f;
	constexpr float ThumbHeight = 138.f;

	FName KindGlyph(const FVornicNewPortalItemData& Item)
	{
		if (Item.IsCatalog())
		{
			return TEXT("folder");
		}
		return Item.Kind == EVornicNewPortalItemKind::Tutorial ? FName(TEXT("circle-help")) : FName(TEXT("box"));
	}

	FString SyncText(EVornicNewPortalSyncState State)
	{
		switch (State)
		{
		case EVornicNewPortalSyncState::CloudOnly:
			return VornicNewPortalLoc(TEXT("CloudOnly"), TEXT("Cloud"));
		case EVornicNewPortalSyncState::LocalOnly:
			return VornicNewPortalLoc(TEXT("LocalOnly"), TEXT("This device"));
		default:
			return VornicNewPortalLoc(TEXT("Synced"), TEXT("Synced"));
		}
	}
}

void UVornicNewPortalDesktopModelGrid::BuildLayout()
{
	UOverlay* Root = NewWidget<UOverlay>(TEXT("ModelGrid"));
	Scroll = NewWidget<UScrollBox>(TEXT("ModelGridScroll"));
	CardContainer = NewWidget<UWrapBox>(TEXT("ModelGridCards"));
	ListContainer = NewWidget<UVerticalBox>(TEXT("ModelGridList"));
	EmptyStateBox = NewWidget<UVerticalBox>(TEXT("ModelGridEmpty"));
	EmptyTitleText = NewHeading(EmptyTitle, 17.f, FStyle::Text(), TEXT("ModelGridEmptyTitle"));
	EmptyBodyText = NewText(EmptyBody, 12.f, FStyle::Text5(), TEXT("Regular"), TEXT("ModelGridEmptyBody"));
	if (!Root || !Scroll || !CardContainer || !ListContainer || !EmptyStateBox || !EmptyTitleText || !EmptyBodyText)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	AddTo(Root, Scroll);
	CardContainer->SetInnerSlotPadding(FVector2D(16.f, 16.f));
	AddTo(Scroll, CardContainer, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f, 0.f, 24.f));
	AddTo(Scroll, ListContainer, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f, 0.f, 24.f));
	AddTo(Root, EmptyStateBox, HAlign_Center, VAlign_Center);
	if (UVornicNewPortalGlyphIcon* Icon = NewIcon(TEXT("box"), 30.f, FStyle::Text6()))
	{
		AddTo(EmptyStateBox, Icon, HAlign_Center, VAlign_Center, FMargin(0.f, 0.f, 0.f, 12.f));
	}
	AddTo(EmptyStateBox, EmptyTitleText, HAlign_Center, VAlign_Center, FMargin(0.f, 0.f, 0.f, 6.f));
	AddTo(EmptyStateBox, EmptyBodyText, HAlign_Center, VAlign_Center);
	RebuildCards();
}

void UVornicNewPortalDesktopModelGrid::SetItems(const TArray<FVornicNewPortalItemData>& InItems, bool bInShowAddTile, const FString& InAddTileCaption)
{
	Items = InItems;
	bShowAddTile = bInShowAddTile;
	AddTileCaption = InAddTileCaption;
	if (!SelectedGuid.IsEmpty() && !FindItem(SelectedGuid))
	{
		SelectedGuid.Reset();
		OnSelectionCleared.Broadcast();
	}
	if (IsLayoutBuilt())
	{
		RebuildCards();
	}
}

void UVornicNewPortalDesktopModelGrid::SetEmptyState(const FString& Title, const FString& Body)
{
	EmptyTitle = Title;
	EmptyBody = Body;
	if (EmptyTitleText)
	{
		EmptyTitleText->SetText(FText::FromString(Title));
	}
	if (EmptyBodyText)
	{
		EmptyBodyText->SetText(FText::FromString(Body));
	}
}

void UVornicNewPortalDesktopModelGrid::RebuildCards()
{
	if (!CardContainer || !ListContainer)
	{
		return;
	}
	++RebuildCount;
	CardContainer->ClearChildren();
	ListContainer->ClearChildren();
	CardFrames.Reset();
	CardGuids.Reset();
	SortArrows.Reset();
	const bool bGrid = ViewMode == EVornicNewPortalViewMode::Grid;
	CardContainer->SetVisibility(bGrid ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	ListContainer->SetVisibility(bGrid ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	if (!bGrid && !Items.IsEmpty())
	{
		AddTo(ListContainer, MakeListHeader(), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 6.f));
	}
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		if (bGrid)
		{
			AddTo(CardContainer, MakeCard(Items[Index], Index), HAlign_Left, VAlign_Top);
		}
		else
		{
			AddTo(ListContainer, MakeRow(Items[Index], Index), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
		}
	}
	if (bShowAddTile && bGrid)
	{
		UButton* Add = NewWidget<UButton>(TEXT("GridAddCard"));
		USizeBox* Box = NewWidget<USizeBox>(nullptr);
		UTextBlock* Caption = NewText(AddTileCaption, 12.f, FStyle::Text3(), TEXT("Bold"));
		if (Add && Box && Caption)
		{
			StyleButton(Add, FLinearColor::Transparent, 16.f, FStyle::Border(0.16f), 1.5f);
			Box->SetWidthOverride(VornicNewPortalGridImpl::CardWidth);
			Box->SetHeightOverride(VornicNewPortalGridImpl::ThumbHeight + 64.f);
			Add->AddChild(Box);
			AddTo(Box, Caption, HAlign_Center, VAlign_Center);
			TWeakObjectPtr<UVornicNewPortalDesktopModelGrid> WeakThis(this);
			UVornicNewPortalClickProxy::Bind(this, Add, [WeakThis]()
			{
				if (UVornicNewPortalDesktopModelGrid* Self = WeakThis.Get())
				{
					Self->OnAddCardPressed.Broadcast();
				}
			});
			AddTo(CardContainer, Add, HAlign_Left, VAlign_Top);
		}
	}
	NumCards = Items.Num();
	if (EmptyStateBox)
	{
		EmptyStateBox->SetVisibility(Items.IsEmpty() && !bShowAddTile ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	RestyleSelection();
	ApplySortIndicator();
}

UWidget* UVornicNewPortalDesktopModelGrid::MakeCard(const FVornicNewPortalItemData& Item, int32 Index)
{
	using namespace VornicNewPortalGridImpl;
	UButton* Button = NewWidget<UButton>(*FString::Printf(TEXT("GridCard%d"), Index));
	UBorder* Frame = NewRoundedBorder(FStyle::Surface(), 16.f, FStyle::Border(0.08f), 1.f, FMargin(0.f), *FString::Printf(TEXT("GridCardFrame%d"), Index));
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
	USizeBox* ThumbBox = NewWidget<USizeBox>(nullptr);
	UBorder* Thumb = NewRoundedBorder(Item.IsCatalog() ? FStyle::Surface3() : FStyle::Well(), 14.f, FLinearColor::Transparent, 0.f, FMargin(0.f));
	UOverlay* ThumbLayers = NewWidget<UOverlay>(nullptr);
	UTextBlock* Name = NewText(Item.Name, 13.f, FStyle::Text(), TEXT("Bold"), *FString::Printf(TEXT("GridCardName%d"), Index));
	UTextBlock* Meta = NewText(Item.Author.IsEmpty() ? Item.MetaLine : Item.Author + TEXT(" \u00B7 ") + Item.MetaLine, 11.f, FStyle::Text5());
	if (!Button || !Frame || !Box || !Column || !ThumbBox || !Thumb || !ThumbLayers || !Name || !Meta)
	{
		return Button;
	}
	StyleButton(Button, FLinearColor::Transparent, 16.f);
	Button->AddChild(Frame);
	Box->SetWidthOverride(CardWidth);
	Frame->AddChild(Box);
	Box->AddChild(Column);
	ThumbBox->SetHeightOverride(ThumbHeight);
	ThumbBox->AddChild(Thumb);
	Thumb->AddChild(ThumbLayers);
	if (Item.Thumbnail)
	{
		if (UImage* Image = NewWidget<UImage>(nullptr))
		{
			Image->SetBrushFromTexture(Item.Thumbnail);
			AddTo(ThumbLayers, Image);
		}
	}
	else
	{
		AddTo(ThumbLayers, NewIcon(KindGlyph(Item), 30.f, Item.IsCatalog() ? FStyle::Accent() : FStyle::Text5()), HAlign_Center, VAlign_Center);
	}
	// Badges: favourite, 360, live collaboration, sync state.
	UHorizontalBox* Badges = NewWidget<UHorizontalBox>(nullptr);
	if (Badges)
	{
		auto Badge = [this, Badges](const FString& Text, const FLinearColor& Fill, const FLinearColor& Ink)
		{
			UBorder* Pill = NewRoundedBorder(Fill, 999.f, FLinearColor::Transparent, 0.f, FMargin(8.f, 3.f, 8.f, 3.f));
			UTextBlock* Label = NewText(Text, 9.f, Ink, TEXT("Bold"));
			if (Pill && Label)
			{
				Pill->AddChild(Label);
				AddTo(Badges, Pill, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 4.f, 0.f));
			}
		};
		if (Item.bIs360)
		{
			Badge(TEXT("360\u00B0"), FStyle::Surface(), FStyle::Text());
		}
		if (Item.bIsCollabLive)
		{
			Badge(VornicNewPortalLoc(TEXT("Live"), TEXT("Live")), FStyle::Green(), FStyle::OnAccent());
		}
		if (!Item.IsCatalog())
		{
			Badge(SyncText(Item.SyncState), FStyle::Surface(), FStyle::Text3());
		}
		AddTo(ThumbLayers, Badges, HAlign_Left, VAlign_Top, FMargin(10.f));
	}
	if (Item.bIsFavorite)
	{
		AddTo(ThumbLayers, NewIcon(TEXT("star"), 14.f, FStyle::Accent()), HAlign_Right, VAlign_Top, FMargin(10.f));
	}
	AddTo(Column, ThumbBox, HAlign_Fill, VAlign_Top, FMargin(6.f, 6.f, 6.f, 0.f));
	AddTo(Column, Name, HAlign_Left, VAlign_Top, FMargin(14.f, 10.f, 14.f, 2.f));
	AddTo(Column, Meta, HAlign_Left, VAlign_Top, FMargin(14.f, 0.f, 14.f, 12.f));
	CardFrames.Add(Frame);
	CardGuids.Add(Item.Guid);
	const FString Guid = Item.Guid;
	TWeakObjectPtr<UVornicNewPortalDesktopModelGrid> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Guid]()
	{
		if (UVornicNewPortalDesktopModelGrid* Self = WeakThis.Get())
		{
			Self->ClickItem(Guid);
		}
	});
	return Button;
}

UWidget* UVornicNewPortalDesktopModelGrid::MakeListHeader()
{
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("GridListHeader"));
	if (!Header)
	{
		return nullptr;
	}
	const FString Labels[] = {VornicNewPortalLoc(TEXT("Title"), TEXT("Title")), VornicNewPortalLoc(TEXT("Publisher"), TEXT("Publisher")),
		VornicNewPortalLoc(TEXT("Date"), TEXT("Date"))};
	const float Weights[] = {3.f, 2.f, 1.5f};
	for (int32 Column = 0; Column < 3; ++Column)
	{
		UButton* Button = NewWidget<UButton>(*FString::Printf(TEXT("GridListColumn%d"), Column));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
		UTextBlock* Label = NewText(Labels[Column], 11.f, FStyle::Text5(), TEXT("Bold"));
		UTextBlock* Arrow = NewText(FString(), 11.f, FStyle::Accent(), TEXT("Bold"));
		if (!Button || !Row || !Label || !Arrow)
		{
			continue;
		}
		StyleButton(Button, FLinearColor::Transparent, 6.f);
		Button->AddChild(Row);
		AddTo(Row, Label, HAlign_Left, VAlign_Center, FMargin(12.f, 6.f, 4.f, 6.f));
		AddTo(Row, Arrow, HAlign_Left, VAlign_Center);
		SortArrows.Add(Arrow);
		AddTo(Header, Button, HAlign_Fill, VAlign_Center, FMargin(0.f), Weights[Column]);
		TWeakObjectPtr<UVornicNewPortalDesktopModelGrid> WeakThis(this);
		UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Column]()
		{
			if (UVornicNewPortalDesktopModelGrid* Self = WeakThis.Get())
			{
				Self->OnListColumnClicked.Broadcast(Column);
			}
		});
	}
	return Header;
}

UWidget* UVornicNewPortalDesktopModelGrid::MakeRow(const FVornicNewPortalItemData& Item, int32 Index)
{
	UButton* Button = NewWidget<UButton>(*FString::Printf(TEXT("GridRow%d"), Index));
	UBorder* Frame = NewRoundedBorder(FStyle::Surface(), 10.f, FStyle::Border(0.06f), 1.f, FMargin(0.f, 8.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Button || !Frame || !Row)
	{
		return Button;
	}
	StyleButton(Button, FLinearColor::Transparent, 10.f);
	Button->AddChild(Frame);
	Frame->AddChild(Row);
	UHorizontalBox* TitleCell = NewWidget<UHorizontalBox>(nullptr);
	AddTo(TitleCell, NewIcon(VornicNewPortalGridImpl::KindGlyph(Item), 14.f, FStyle::Text5()), HAlign_Left, VAlign_Center, FMargin(12.f, 0.f, 8.f, 0.f));
	AddTo(TitleCell, NewText(Item.Name, 12.f, FStyle::Text(), TEXT("Bold"), *FString::Printf(TEXT("GridRowName%d"), Index)), HAlign_Left, VAlign_Center);
	AddTo(Row, TitleCell, HAlign_Fill, VAlign_Center, FMargin(0.f), 3.f);
	AddTo(Row, NewText(Item.Author, 12.f, FStyle::Text3()), HAlign_Left, VAlign_Center, FMargin(12.f, 0.f), 2.f);
	AddTo(Row, NewText(Item.Modified, 12.f, FStyle::Text5()), HAlign_Left, VAlign_Center, FMargin(12.f, 0.f), 1.5f);
	CardFrames.Add(Frame);
	CardGuids.Add(Item.Guid);
	const FString Guid = Item.Guid;
	TWeakObjectPtr<UVornicNewPortalDesktopModelGrid> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Guid]()
	{
		if (UVornicNewPortalDesktopModelGrid* Self = WeakThis.Get())
		{
			Self->ClickItem(Guid);
		}
	});
	return Button;
}

void UVornicNewPortalDesktopModelGrid::ApplySortIndicator()
{
	// Columns: title (codes 0, 1), publisher (4, 5), date (3 newest first, 2 oldest first).
	const int32 ActiveColumn = SortOrder <= 1 ? 0 : SortOrder >= 4 ? 1 : 2;
	const bool bDescending = SortOrder == 1 || SortOrder == 5 || SortOrder == 3;
	for (int32 Column = 0; Column < SortArrows.Num(); ++Column)
	{
		if (SortArrows[Column])
		{
			SortArrows[Column]->SetText(FText::FromString(Column == ActiveColumn ? (bDescending ? TEXT("\u2193") : TEXT("\u2191")) : TEXT("")));
		}
	}
}

void UVornicNewPortalDesktopModelGrid::UpdateThumbnailForImage(const FString& ImageId, UTexture2D* Texture)
{
	if (ImageId.IsEmpty() || !Texture)
	{
		return;
	}
	bool bChanged = false;
	for (FVornicNewPortalItemData& Item : Items)
	{
		if (Item.ImageID.Equals(ImageId, ESearchCase::IgnoreCase))
		{
			Item.Thumbnail = Texture;
			bChanged = true;
		}
	}
	if (bChanged && IsLayoutBuilt())
	{
		RebuildCards();
	}
}

void UVornicNewPortalDesktopModelGrid::SelectItem(const FString& Guid)
{
	SelectedGuid = Guid;
	RestyleSelection();
}

void UVornicNewPortalDesktopModelGrid::ClearSelection()
{
	SelectedGuid.Reset();
	RestyleSelection();
}

void UVornicNewPortalDesktopModelGrid::ClickItem(const FString& Guid)
{
	const FVornicNewPortalItemData* Found = FindItem(Guid);
	if (!Found)
	{
		return;
	}
	const FVornicNewPortalItemData Item = *Found;
	if (!SelectedGuid.IsEmpty() && VornicNewPortalSameGuid(SelectedGuid, Guid))
	{
		OnItemAction.Broadcast(Item, EVornicNewPortalItemAction::Open);
		return;
	}
	SelectItem(Guid);
	OnSelectionChanged.Broadcast(Item);
}

void UVornicNewPortalDesktopModelGrid::RestyleSelection()
{
	for (int32 Index = 0; Index < CardFrames.Num(); ++Index)
	{
		const bool bSelected = !SelectedGuid.IsEmpty() && CardGuids.IsValidIndex(Index) && VornicNewPortalSameGuid(CardGuids[Index], SelectedGuid);
		if (CardFrames[Index])
		{
			const float Radius = ViewMode == EVornicNewPortalViewMode::Grid ? 16.f : 10.f;
			CardFrames[Index]->SetBrush(FVornicNewPortalStyle::RoundedBox(FStyle::Surface(), Radius, bSelected ? FStyle::Accent() : FStyle::Border(0.08f),
				bSelected ? 2.f : 1.f));
		}
	}
}

const FVornicNewPortalItemData* UVornicNewPortalDesktopModelGrid::FindItem(const FString& Guid) const
{
	for (const FVornicNewPortalItemData& Item : Items)
	{
		if (VornicNewPortalSameGuid(Item.Guid, Guid))
		{
			return &Item;
		}
	}
	return nullptr;
}

/*
 * Shows the library's models as a card grid or as a list with sortable headings, keeps the
 * selection and passes clicks on as events. SetItems copies the data and RebuildCards makes the
 * item widgets, at once or in timed batches on the compact shell. Grid cards are made first and
 * placed separately: NativeTick reads the width of the rows, FitColumns picks the column count,
 * LayoutRows spreads the cards and ApplyCellWidth sizes them. Sorting is not done here: a click on
 * a heading is broadcast, and the items appear in the order given.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/SizeBoxSlot.h"
#include "Components/Spacer.h"
#include "Components/VerticalBox.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopAddTile.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelListRow.h"
#include "TimerManager.h"

namespace VornicNewPortalModelGrid
{
	using FStyle = FVornicNewPortalStyle;

	// Space between two cards in a line and also, in LayoutRows, between the lines.
	float ColumnGap(bool bCompact) { return bCompact ? 12.f : 18.f; }
	// Widest allowed cell plus one gap. FitColumns adds columns so that a cell stays within 230
	// units when compact (242 - 12) and 340 otherwise (358 - 18).
	float ColumnStep(bool bCompact) { return bCompact ? 242.f : 358.f; }
}

using namespace VornicNewPortalModelGrid;

void UVornicNewPortalDesktopModelGrid::BuildLayout()
{
	UOverlay* Root = NewWidget<UOverlay>(TEXT("ModelGrid"));
	// Registered, so that a laser drag on the headset panel scrolls the library.
	ScrollBox = NewScrollBox(Orient_Vertical, TEXT("ModelGridScroll"));
	RowsBox = NewWidget<UVerticalBox>(TEXT("ModelGridRows"));
	USizeBox* EmptyBox = NewWidget<USizeBox>(TEXT("ModelGridEmpty"));
	UBorder* EmptyCard = NewPaddedRoundedBorder(FStyle::Surface2(), 14.f, FStyle::Border(0.08f), 1.f, FMargin(28.f, 24.f, 28.f, 24.f));
	UVerticalBox* EmptyColumn = NewWidget<UVerticalBox>();
	// Made from the stored texts, since SetEmptyState may have run before the layout existed.
	EmptyTitleText = NewText(EmptyTitle, 13.f, FStyle::Text2(), TEXT("Bold"), TEXT("ModelGridEmptyTitle"));
	EmptyBodyText = NewText(EmptyBody, 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("ModelGridEmptyBody"));
	if (!Root || !ScrollBox || !RowsBox || !EmptyBox || !EmptyCard || !EmptyColumn || !EmptyTitleText || !EmptyBodyText)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// Touch scrolls the compact shell's library; elsewhere the bar takes a lane beside the cards.
	ScrollBox->SetScrollBarVisibility(FStyle::IsCompactShell() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	AddTo(Root, ScrollBox);
	AddTo(ScrollBox, RowsBox, HAlign_Fill, VAlign_Top, FMargin(0.f, 6.f, 0.f, 28.f));
	EmptyBox->SetWidthOverride(380.f);
	EmptyBox->AddChild(EmptyCard);
	EmptyCard->AddChild(EmptyColumn);
	AddTo(EmptyColumn, NewIcon(TEXT("box"), 24.f, FStyle::Text6()), HAlign_Center, VAlign_Top);
	AddTo(EmptyColumn, EmptyTitleText, HAlign_Center, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	EmptyBodyText->SetAutoWrapText(true);
	EmptyBodyText->SetJustification(ETextJustify::Center);
	AddTo(EmptyColumn, EmptyBodyText, HAlign_Center, VAlign_Top, FMargin(0.f, 6.f, 0.f, 0.f));
	AddTo(Root, EmptyBox, HAlign_Center, VAlign_Center);
	EmptyState = EmptyBox;
	// Items given before the build have no cards yet: SetItems skips its rebuild while there is no
	// layout and counts on this call.
	RebuildCards();
}

void UVornicNewPortalDesktopModelGrid::SetItems(const TArray<FVornicNewPortalItemData>& InItems, bool bInShowAddTile, const FString& InAddTileCaption)
{
	// Forgetting the measured widths makes the next FitColumns fit afresh, and a stable time of 1
	// is beyond its 0.5 s wait, so the new cards are not held back. Columns is kept, so they can
	// be placed at once with the old count.
	CellWidth = 0.f;
	LastLayoutWidth = 0.f;
	PrevLayoutWidth = 0.f;
	LastSeenWidth = 0.f;
	WidthStableTime = 1.f;
	Items = InItems;
	bShowAddTile = bInShowAddTile;
	AddTileSubtitle = InAddTileCaption;
	// A selection whose item is no longer in the list is dropped. Listeners hear of it when the
	// new Items are in place but the old cards still stand.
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

void UVornicNewPortalDesktopModelGrid::SetViewMode(EVornicNewPortalViewMode Mode)
{
	if (Mode == ViewMode)
	{
		return;
	}
	ViewMode = Mode;
	if (IsLayoutBuilt())
	{
		// CellWidth is kept here, unlike in SetItems, so cards coming back to the grid get their
		// size straight away. If the width changed while the list was showing, the next tick
		// corrects it.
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
	UpdateEmptyState();
}

bool UVornicNewPortalDesktopModelGrid::IsEmptyStateShown() const
{
	// An empty list alone is not enough: until a title is given, no hint appears.
	return Items.IsEmpty() && !EmptyTitle.IsEmpty();
}

void UVornicNewPortalDesktopModelGrid::UpdateEmptyState()
{
	if (EmptyState)
	{
		// The hint lies over the scroll box, so it lets the pointer through to what is beneath.
		EmptyState->SetVisibility(IsEmptyStateShown() ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

// Drops the item widgets and builds them again from Items for the current view. List rows go
// straight into RowsBox, while grid cards wait in Cards until LayoutRows places them.
void UVornicNewPortalDesktopModelGrid::RebuildCards()
{
	if (!RowsBox)
	{
		return;
	}
	++RebuildCount;
	Cards.Reset();
	ListRows.Reset();
	AddTile = nullptr;
	UpdateEmptyState();
	if (UWorld* World = GetWorld())
	{
		// A batch still waiting from the previous list would add its items to the new one, so it
		// is cancelled and the index goes back to 0.
		World->GetTimerManager().ClearTimer(BatchTimer);
	}
	NextBatchIndex = 0;
	RowsBox->ClearChildren();
	const bool bGrid = ViewMode == EVornicNewPortalViewMode::Grid;
	if (!bGrid)
	{
		if (Items.IsEmpty() && !bShowAddTile)
		{
			return;
		}
		BuildListHeader();
	}
	if (bGrid && bShowAddTile)
	{
		AddTile = CreateWidget<UVornicNewPortalDesktopAddTile>(this, UVornicNewPortalDesktopAddTile::StaticClass());
		if (AddTile)
		{
			AddTile->Configure(VornicNewPortalLoc(TEXT("AddModel"), TEXT("Add model")), AddTileSubtitle);
			AddTile->EnsureLayoutBuilt();
			TWeakObjectPtr<UVornicNewPortalDesktopModelGrid> WeakThis(this);
			AddTile->OnClicked.AddWeakLambda(this, [WeakThis]() {
				if (UVornicNewPortalDesktopModelGrid* Self = WeakThis.Get())
				{
					Self->OnAddClicked.Broadcast();
				}
			});
		}
	}
	// The first batch is built now and the others follow by timer, which spreads the cost of a
	// long list over several frames. BuildNextBatch does its own layout, hence the return.
	if (FStyle::IsCompactShell() && Items.Num() > BatchSize)
	{
		BuildNextBatch();
		return;
	}
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		BuildItem(Index);
	}
	// Columns is 0 until a width has been measured; in that case FitColumns makes the first
	// placement from the tick.
	if (bGrid && Columns > 0)
	{
		LayoutRows();
		ApplyCellWidth();
	}
}

void UVornicNewPortalDesktopModelGrid::BuildItem(int32 Index)
{
	const FVornicNewPortalItemData& Item = Items[Index];
	// The empty check keeps "nothing selected" from matching an item whose Guid is empty too.
	const bool bSelected = !SelectedGuid.IsEmpty() && VornicNewPortalSameGuid(SelectedGuid, Item.Guid);
	if (ViewMode == EVornicNewPortalViewMode::Grid)
	{
		UVornicNewPortalDesktopModelCard* Card = CreateWidget<UVornicNewPortalDesktopModelCard>(this, UVornicNewPortalDesktopModelCard::StaticClass(),
			FName(*FString::Printf(TEXT("GridCard%d"), Index)));
		if (!Card)
		{
			return;
		}
		// The fields are set before EnsureLayoutBuilt, so that the card's build finds them filled
		// in.
		Card->bCompact = bCompact;
		Card->bQuickActions = bQuickActions && FVornicNewPortalStyle::QuickActionsEnabled();
		Card->Item = Item;
		Card->bSelected = bSelected;
		// Built at once, so that its texts exist before the first layout places it.
		Card->EnsureLayoutBuilt();
		Card->OnItemSelected.AddUObject(this, &UVornicNewPortalDesktopModelGrid::HandleCardSelected);
		Card->OnItemAction.AddWeakLambda(this, [this](const FVornicNewPortalItemData& Target, EVornicNewPortalItemAction Action) {
			OnItemAction.Broadcast(Target, Action);
		});
		Cards.Add(Card);
		return;
	}
	UVornicNewPortalDesktopModelListRow* Row = CreateWidget<UVornicNewPortalDesktopModelListRow>(this, UVornicNewPortalDesktopModelListRow::StaticClass(),
		FName(*FString::Printf(TEXT("GridRow%d"), Index)));
	if (!Row)
	{
		return;
	}
	Row->bCompact = bCompact;
	Row->Item = Item;
	Row->bSelected = bSelected;
	Row->OnItemSelected.AddUObject(this, &UVornicNewPortalDesktopModelGrid::HandleCardSelected);
	Row->OnItemAction.AddWeakLambda(this, [this](const FVornicNewPortalItemData& Target, EVornicNewPortalItemAction Action) {
		OnItemAction.Broadcast(Target, Action);
	});
	ListRows.Add(Row);
	// A row's place does not depend on the width, so it is added right here; LayoutRows deals with
	// the cards.
	AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
}

void UVornicNewPortalDesktopModelGrid::BuildNextBatch()
{
	// If BatchSize were 20, 45 items would come as 20, 20 and 5. NextBatchIndex carries the place
	// from one call to the next.
	const int32 End = FMath::Min(NextBatchIndex + BatchSize, Items.Num());
	for (; NextBatchIndex < End; ++NextBatchIndex)
	{
		BuildItem(NextBatchIndex);
	}
	// All cards made so far are laid out again, because a new batch may first have to fill the
	// open cells of the last line.
	if (ViewMode == EVornicNewPortalViewMode::Grid && Columns > 0)
	{
		LayoutRows();
		ApplyCellWidth();
	}
	UWorld* World = GetWorld();
	if (NextBatchIndex >= Items.Num() || !World)
	{
		return;
	}
	// No collection is asked for between batches: this engine has no tracing collector to run, and
	// its loop destroys whatever is marked as garbage at the end of every frame.
	TWeakObjectPtr<UVornicNewPortalDesktopModelGrid> WeakThis(this);
	// One shot per batch: each run sets the next until the items are used up. The handle lets
	// RebuildCards cancel it, and the weak pointer covers a grid destroyed in the meantime.
	World->GetTimerManager().SetTimer(BatchTimer, FTimerDelegate::CreateLambda([WeakThis]() {
		if (UVornicNewPortalDesktopModelGrid* Self = WeakThis.Get())
		{
			Self->BuildNextBatch();
		}
	}), BatchDelaySeconds, false);
}

void UVornicNewPortalDesktopModelGrid::LayoutRows()
{
	if (!RowsBox || Columns <= 0 || ViewMode != EVornicNewPortalViewMode::Grid)
	{
		return;
	}
	// The lines are made anew while the existing cards are reused, so a new column count does not
	// rebuild any card.
	RowsBox->ClearChildren();
	TArray<UWidget*> Tiles;
	if (AddTile)
	{
		// The add tile takes the first cell, so 5 cards in 3 columns make 6 tiles and two full
		// lines.
		Tiles.Add(AddTile);
	}
	for (UVornicNewPortalDesktopModelCard* Card : Cards)
	{
		Tiles.Add(Card);
	}
	const float Gap = ColumnGap(bCompact);
	for (int32 Start = 0; Start < Tiles.Num(); Start += Columns)
	{
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		if (!Line)
		{
			return;
		}
		AddTo(RowsBox, Line, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, Gap));
		for (int32 Column = 0; Column < Columns; ++Column)
		{
			// Cells share the line's width equally, so spacers hold the open places; without them
			// a lone card in a 3-column line would stretch across all of it.
			UWidget* Tile = Tiles.IsValidIndex(Start + Column) ? Tiles[Start + Column] : NewWidget<USpacer>();
			// The gap stands to the left of every column but the first. That makes Columns - 1
			// gaps, the number FitColumns subtracts.
			AddTo(Line, Tile, HAlign_Fill, VAlign_Top, FMargin(Column == 0 ? 0.f : Gap, 0.f, 0.f, 0.f), 1.f);
		}
	}
}

void UVornicNewPortalDesktopModelGrid::ApplyCellWidth()
{
	// No width has been measured yet; FitColumns calls again once it has one.
	if (CellWidth <= 1.f)
	{
		return;
	}
	if (AddTile)
	{
		AddTile->SetCellWidth(CellWidth);
	}
	for (UVornicNewPortalDesktopModelCard* Card : Cards)
	{
		if (Card)
		{
			// Half the cell's width, so 160 for a cell of 320; it has to follow each change of the
			// width.
			Card->SetThumbnailHeight(CellWidth * 0.5f);
		}
	}
}

void UVornicNewPortalDesktopModelGrid::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (ViewMode == EVornicNewPortalViewMode::Grid && RowsBox)
	{
		// Measures the rows as last laid out, not the whole widget, so that a scroll bar's lane is
		// not counted as room for cards.
		FitColumns(float(RowsBox->GetCachedGeometry().GetLocalSize().X), InDeltaTime);
	}
}

void UVornicNewPortalDesktopModelGrid::FitColumns(float Width, float DeltaSeconds)
{
	// The rows have no width before their first layout pass, and fitting to that would place the
	// cards for nothing.
	if (Width < 10.f)
	{
		return;
	}
	const float Gap = ColumnGap(bCompact);
	const float Step = ColumnStep(bCompact);
	// Rounding up makes cells shrink rather than outgrow their limit: at 1000 units, 1018 / 358 =
	// 2.84 gives 3 columns, and a cell is (1000 - 36) / 3 = 321.3 wide.
	const int32 NewColumns = FMath::Max(1, FMath::CeilToInt((Width + Gap) / Step));
	const float NewCell = (Width - (NewColumns - 1) * Gap) / NewColumns;
	WidthStableTime += DeltaSeconds;
	// The half unit of tolerance keeps tiny width changes from causing a new fit on each tick.
	const bool bNeeded = NewColumns != Columns || FMath::Abs(NewCell - CellWidth) > 0.5f;
	if (bNeeded)
	{
		// A width flipping back and forth (a scroll bar coming and going) waits for 0.5 s of calm.
		if (FMath::Abs(Width - PrevLayoutWidth) <= 1.f && WidthStableTime < 0.5f)
		{
			// Take widths 1000, 984 and 1000 right after SetItems. The first two are laid out,
			// which leaves PrevLayoutWidth at 1000 and LastLayoutWidth at 984. The third returns
			// to PrevLayoutWidth too soon, so it is held, and since it differs from the width seen
			// last the wait starts again. If the width stays at 1000, the time adds up and the fit
			// goes through.
			if (FMath::Abs(Width - LastSeenWidth) > 0.5f)
			{
				WidthStableTime = 0.f;
			}
		}
		else
		{
			PrevLayoutWidth = LastLayoutWidth;
			LastLayoutWidth = Width;
			WidthStableTime = 0.f;
			if (NewColumns != Columns)
			{
				Columns = NewColumns;
				LayoutRows();
			}
			if (FMath::Abs(NewCell - CellWidth) > 0.5f)
			{
				CellWidth = NewCell;
				ApplyCellWidth();
			}
		}
	}
	LastSeenWidth = Width;
}

void UVornicNewPortalDesktopModelGrid::BuildListHeader()
{
	// These arrays still point at the heading that RebuildCards has just removed, and the hover
	// went with it.
	SortHeaderTexts.Reset();
	SortHeaderIcons.Reset();
	SortHeaderButtons.Reset();
	HeaderLabels.Reset();
	HoveredSortColumn = -1;
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("GridListHeader"));
	if (!Header)
	{
		return;
	}
	AddTo(RowsBox, Header, HAlign_Fill, VAlign_Top, FMargin(14.f, 0.f, 14.f, 10.f));
	struct FColumn
	{
		const TCHAR* Key;
		const TCHAR* English;
		float Width;
		// Both the number sent on a click and the position in the SortHeader arrays, which
		// ApplySortIndicator relies on, so the sortable columns have to stay in the order 0, 1, 2.
		// A value of -1 marks a heading that cannot be sorted.
		int32 SortIndex;
	};
	TArray<FColumn> Columns_ = {{TEXT("NameHeader"), TEXT("NAME"), 0.f, 0}};
	if (!bCompact)
	{
		Columns_.Add({TEXT("PublisherHeader"), TEXT("PUBLISHER"), 150.f, 1});
		Columns_.Add({TEXT("CREATED"), TEXT("CREATED"), 130.f, 2});
	}
	Columns_.Add({TEXT("StatusHeader"), TEXT("STATUS"), 112.f, -1});
	Columns_.Add({TEXT("ActionsHeader"), TEXT("ACTIONS"), 82.f, -1});
	for (const FColumn& Column : Columns_)
	{
		UTextBlock* Label = NewText(VornicNewPortalLoc(Column.Key, Column.English), 11.f, FStyle::Text8(), TEXT("Bold"));
		if (!Label)
		{
			continue;
		}
		HeaderLabels.Add(Label);
		UWidget* Cell = Label;
		if (Column.SortIndex >= 0)
		{
			// A borderless button under the label and its chevron takes the click and the hover.
			UOverlay* Layers = NewWidget<UOverlay>();
			UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(),
				*FString::Printf(TEXT("GridListColumn%d"), Column.SortIndex));
			UHorizontalBox* Line = NewWidget<UHorizontalBox>();
			UVornicNewPortalGlyphIcon* Chevron = NewIcon(TEXT("chevron-down"), 12.f, FStyle::Accent());
			if (!Layers || !Button || !Line || !Chevron)
			{
				continue;
			}
			Button->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 17.f, 11, FMargin(0.f), 40.f, HAlign_Center, NAME_None);
			Button->bGlow = false;
			Button->bTransparent = true;
			AddTo(Layers, Button, HAlign_Fill, VAlign_Fill);
			AddTo(Line, Label, HAlign_Left, VAlign_Center);
			Chevron->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(Line, Chevron, HAlign_Left, VAlign_Center, FMargin(5.f, 0.f, 0.f, 0.f));
			// The label lies over the button, so it has to let the pointer through.
			Line->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Layers, Line, HAlign_Left, VAlign_Center);
			SortHeaderTexts.Add(Label);
			SortHeaderIcons.Add(Chevron);
			SortHeaderButtons.Add(Button);
			const int32 Index = Column.SortIndex;
			Button->OnClicked.AddWeakLambda(this, [this, Index]() { OnSortColumnClicked.Broadcast(Index); });
			Button->OnHoverChanged.AddWeakLambda(this, [this, Index](bool bHovered)
			{
				if (bHovered)
				{
					HoveredSortColumn = Index;
				}
				else if (HoveredSortColumn == Index)
				{
					// Cleared only while this column still holds the hover, so a late leave does
					// not wipe out the heading entered after it.
					HoveredSortColumn = -1;
				}
				ApplySortIndicator();
			});
			Cell = Layers;
		}
		// A width of 0 marks the name column, which takes whatever the fixed columns leave.
		if (Column.Width > 0.f)
		{
			if (USizeBox* Box = NewWidget<USizeBox>())
			{
				Box->SetWidthOverride(Column.Width);
				Box->SetHeightOverride(40.f);
				Box->AddChild(Cell);
				// Every label sits on the header's centre line.
				if (USizeBoxSlot* Slot = Cast<USizeBoxSlot>(Cell->Slot))
				{
					Slot->SetHorizontalAlignment(HAlign_Fill);
					Slot->SetVerticalAlignment(Column.SortIndex >= 0 ? VAlign_Fill : VAlign_Center);
				}
				AddTo(Header, Box, HAlign_Left, VAlign_Center);
			}
		}
		else
		{
			AddTo(Header, Cell, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		}
	}
	ApplySortIndicator();
}

void UVornicNewPortalDesktopModelGrid::ApplySortIndicator()
{
	// Name for orders 0 and 1, created for 2 and 3, publisher for 4 and 5.
	const int32 Active = SortOrder <= 1 ? 0 : (SortOrder <= 3 ? 2 : 1);
	// The even orders ascend. Order 4, for example, marks the publisher heading and turns its down
	// chevron by 180 degrees to point up. If the compact heading lacks the active column, no
	// chevron shows.
	const bool bAscending = SortOrder == 0 || SortOrder == 2 || SortOrder == 4;
	for (int32 Index = 0; Index < SortHeaderTexts.Num(); ++Index)
	{
		const bool bActive = Index == Active;
		const bool bHovered = Index == HoveredSortColumn;
		if (SortHeaderTexts[Index])
		{
			const FLinearColor Ink = bActive ? (bHovered ? FStyle::AccentHi() : FStyle::Accent()) : (bHovered ? FStyle::Text2() : FStyle::Text8());
			SortHeaderTexts[Index]->SetColorAndOpacity(FSlateColor(Ink));
		}
		if (SortHeaderIcons.IsValidIndex(Index) && SortHeaderIcons[Index])
		{
			SortHeaderIcons[Index]->SetVisibility(bActive ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
			SortHeaderIcons[Index]->SetRenderTransformAngle(bActive && bAscending ? 180.f : 0.f);
		}
	}
}

void UVornicNewPortalDesktopModelGrid::UpdateThumbnailForImage(const FString& ImageId, UTexture2D* Texture)
{
	// An empty id would match every item that has no image id, so it is refused.
	if (ImageId.IsEmpty() || !Texture)
	{
		return;
	}
	// Items is updated too, because a card made later by a batch or a rebuild is filled from
	// there. Several items may share one image, so the loops do not stop at the first match.
	for (FVornicNewPortalItemData& Item : Items)
	{
		if (Item.ImageID.Equals(ImageId, ESearchCase::IgnoreCase))
		{
			Item.Thumbnail = Texture;
		}
	}
	for (UVornicNewPortalDesktopModelCard* Card : Cards)
	{
		if (Card && Card->Item.ImageID.Equals(ImageId, ESearchCase::IgnoreCase))
		{
			Card->SetThumbnailTexture(Texture);
		}
	}
	for (UVornicNewPortalDesktopModelListRow* Row : ListRows)
	{
		if (Row && Row->Item.ImageID.Equals(ImageId, ESearchCase::IgnoreCase))
		{
			Row->SetThumbnailTexture(Texture);
		}
	}
}

// Selects from code: the frames change but OnItemSelected is not sent, unlike with a click. The
// Guid is not looked up, so it may name an item that is not in the list.
void UVornicNewPortalDesktopModelGrid::SelectItem(const FString& Guid)
{
	SelectedGuid = Guid;
	RestyleSelection();
}

void UVornicNewPortalDesktopModelGrid::ClearSelection()
{
	// With nothing selected there is nothing to announce, so repeated calls send a single event.
	if (SelectedGuid.IsEmpty())
	{
		return;
	}
	SelectedGuid.Reset();
	RestyleSelection();
	OnSelectionCleared.Broadcast();
}

void UVornicNewPortalDesktopModelGrid::ClickItem(const FString& Guid)
{
	if (const FVornicNewPortalItemData* Found = FindItem(Guid))
	{
		// Copied, because a listener of OnItemSelected may call SetItems, which replaces the array
		// this pointer leads into.
		const FVornicNewPortalItemData Item = *Found;
		HandleCardSelected(Item);
	}
}

void UVornicNewPortalDesktopModelGrid::HandleCardSelected(const FVornicNewPortalItemData& Item)
{
	// Clicking the selected item again neither deselects it nor sends a second event.
	if (!SelectedGuid.IsEmpty() && VornicNewPortalSameGuid(SelectedGuid, Item.Guid))
	{
		return;
	}
	// The state and the frames change before the broadcast, so a listener already finds the new
	// selection in place.
	SelectedGuid = Item.Guid;
	RestyleSelection();
	OnItemSelected.Broadcast(Item);
}

void UVornicNewPortalDesktopModelGrid::RestyleSelection()
{
	auto IsSelected = [this](const FVornicNewPortalItemData& Item) { return !SelectedGuid.IsEmpty() && VornicNewPortalSameGuid(SelectedGuid, Item.Guid); };
	for (UVornicNewPortalDesktopModelCard* Card : Cards)
	{
		// Touches just the widgets whose state differs, normally the old and the new selection;
		// since the flag is known to be wrong, flipping it is enough.
		if (Card && Card->bSelected != IsSelected(Card->Item))
		{
			Card->bSelected = !Card->bSelected;
			Card->ApplyFrameStyle();
			Card->ApplyItem();
		}
	}
	for (UVornicNewPortalDesktopModelListRow* Row : ListRows)
	{
		if (Row && Row->bSelected != IsSelected(Row->Item))
		{
			Row->bSelected = !Row->bSelected;
			Row->ApplyFrameStyle();
		}
	}
}

const FVornicNewPortalItemData* UVornicNewPortalDesktopModelGrid::FindItem(const FString& Guid) const
{
	// The result points into Items and holds until that array next changes; it is null when no
	// item matches.
	return Items.FindByPredicate([&Guid](const FVornicNewPortalItemData& Item) { return VornicNewPortalSameGuid(Item.Guid, Guid); });
}

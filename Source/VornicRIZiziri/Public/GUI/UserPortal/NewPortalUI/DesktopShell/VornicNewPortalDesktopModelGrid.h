// The library grid: the items of the open tab, organisation or catalog as cards in columns fitted to
// the width (grid view, optionally led by an add tile) or as rows under sortable column headers
// (list view), one selected item, and the empty state. Large lists on the compact shell are built
// 50 items at a time.
#pragma once

#include "CoreMinimal.h"
#include "Components/TextBlock.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelListRow.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopModelGrid.generated.h"

class UScrollBox;
class UTexture2D;
class UVerticalBox;
class UVornicNewPortalDesktopAddTile;

DECLARE_MULTICAST_DELEGATE(FVornicGridEvent);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicGridColumnEvent, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopModelGrid : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Items built per batch on the compact shell, and the pause between batches.
	static constexpr int32 BatchSize = 50;
	static constexpr float BatchDelaySeconds = 0.1f;

	// A card or row was clicked and became the selection.
	FOnVornicNewPortalItemSelected OnItemSelected;
	FVornicGridEvent OnSelectionCleared;
	FOnVornicNewPortalItemAction OnItemAction;
	FVornicGridEvent OnAddClicked;
	// 0 name, 1 publisher, 2 created.
	FVornicGridColumnEvent OnSortColumnClicked;

	// Stores the list; a selection no longer in it is forgotten (one selection-cleared event);
	// rebuilds when built.
	void SetItems(const TArray<FVornicNewPortalItemData>& InItems, bool bInShowAddTile, const FString& InAddTileCaption);
	void SetViewMode(EVornicNewPortalViewMode Mode);
	void SetEmptyState(const FString& Title, const FString& Body);
	void RebuildCards();
	void ApplySortIndicator();
	void UpdateThumbnailForImage(const FString& ImageId, UTexture2D* Texture);
	// Marks the item as selected without raising events.
	void SelectItem(const FString& Guid);
	void ClearSelection();
	// A click on an item's card or row: it becomes the selection (nothing when it already is).
	void ClickItem(const FString& Guid);
	// Column fitting at a width of the rows box (what each frame does with the measured width).
	void FitColumns(float Width, float DeltaSeconds);

	const TArray<FVornicNewPortalItemData>& GetItems() const { return Items; }
	const FString& GetSelectedGuid() const { return SelectedGuid; }
	const FString& GetEmptyTitle() const { return EmptyTitle; }
	const FString& GetEmptyBody() const { return EmptyBody; }
	bool HasCards() const { return Cards.Num() + ListRows.Num() > 0; }
	int32 GetRebuildCount() const { return RebuildCount; }
	bool IsEmptyStateShown() const;

	EVornicNewPortalViewMode ViewMode = EVornicNewPortalViewMode::Grid;
	int32 SortOrder = 0;
	bool bCompact = false;
	// Cards offer their hover strip when this and the user's quick-actions preference allow it.
	bool bQuickActions = true;
	int32 Columns = 0;
	float CellWidth = 0.f;
	float LastLayoutWidth = 0.f;
	float PrevLayoutWidth = 0.f;
	float LastSeenWidth = 0.f;
	float WidthStableTime = 0.f;
	int32 NextBatchIndex = 0;
	FTimerHandle BatchTimer;

	UPROPERTY(Transient)
	UScrollBox* ScrollBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* RowsBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopAddTile* AddTile = nullptr;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalDesktopModelCard*> Cards;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalDesktopModelListRow*> ListRows;
	UPROPERTY(Transient)
	TArray<UTextBlock*> SortHeaderTexts;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalGlyphIcon*> SortHeaderIcons;
	// The click targets of the sortable columns, and every column's label, in column order.
	UPROPERTY(Transient)
	TArray<class UVornicNewPortalTextButton*> SortHeaderButtons;
	UPROPERTY(Transient)
	TArray<UTextBlock*> HeaderLabels;
	// The sortable column under the pointer (-1 for none).
	int32 HoveredSortColumn = -1;
	UPROPERTY(Transient)
	UWidget* EmptyState = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void HandleCardSelected(const FVornicNewPortalItemData& Item);
	void BuildItem(int32 Index);
	void BuildNextBatch();
	void BuildListHeader();
	void LayoutRows();
	void ApplyCellWidth();
	void UpdateEmptyState();
	void RestyleSelection();
	const FVornicNewPortalItemData* FindItem(const FString& Guid) const;

	TArray<FVornicNewPortalItemData> Items;
	bool bShowAddTile = true;
	FString AddTileSubtitle = TEXT("Upload to your library");
	FString EmptyTitle;
	FString EmptyBody;
	FString SelectedGuid;
	int32 RebuildCount = 0;
	UPROPERTY(Transient)
	UTextBlock* EmptyTitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* EmptyBodyText = nullptr;
};

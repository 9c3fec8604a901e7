// The library grid: the items of the open tab, organisation or catalog as cards (grid view) or rows
// (list view, with sortable column headers), the selected item highlighted, and the empty state.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopModelGrid.generated.h"

class UBorder;
class UButton;
class UScrollBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWrapBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicGridItemEvent, const FVornicNewPortalItemData&);
DECLARE_MULTICAST_DELEGATE(FVornicGridEvent);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicGridItemActionEvent, const FVornicNewPortalItemData&, EVornicNewPortalItemAction);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicGridColumnEvent, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopModelGrid : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FVornicGridItemEvent OnSelectionChanged;
	FVornicGridEvent OnSelectionCleared;
	FVornicGridItemActionEvent OnItemAction;
	FVornicGridEvent OnAddCardPressed;
	// 0 title, 1 publisher, 2 date.
	FVornicGridColumnEvent OnListColumnClicked;

	// Stores the list; a selected guid no longer in it is forgotten (raising the selection-cleared
	// event); rebuilds the cards when built.
	void SetItems(const TArray<FVornicNewPortalItemData>& InItems, bool bInShowAddTile, const FString& InAddTileCaption);
	void SetEmptyState(const FString& Title, const FString& Body);
	// Rebuilds the cards or rows when the card container exists.
	void RebuildCards();
	void ApplySortIndicator();
	void UpdateThumbnailForImage(const FString& ImageId, UTexture2D* Texture);
	// Marks the item as selected (or none) without raising events.
	void SelectItem(const FString& Guid);
	void ClearSelection();
	// The user's click on an item's card or row: selects it, or opens it when it was selected.
	void ClickItem(const FString& Guid);

	const TArray<FVornicNewPortalItemData>& GetItems() const { return Items; }
	const FString& GetSelectedGuid() const { return SelectedGuid; }
	const FString& GetEmptyTitle() const { return EmptyTitle; }
	const FString& GetEmptyBody() const { return EmptyBody; }
	bool HasCards() const { return NumCards > 0; }
	int32 GetRebuildCount() const { return RebuildCount; }

	EVornicNewPortalViewMode ViewMode = EVornicNewPortalViewMode::Grid;
	int32 SortOrder = 0;

	UPROPERTY(Transient)
	UScrollBox* Scroll = nullptr;
	UPROPERTY(Transient)
	UWrapBox* CardContainer = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ListContainer = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* EmptyStateBox = nullptr;

protected:
	void BuildLayout() override;

private:
	UWidget* MakeCard(const FVornicNewPortalItemData& Item, int32 Index);
	UWidget* MakeRow(const FVornicNewPortalItemData& Item, int32 Index);
	UWidget* MakeListHeader();
	void RestyleSelection();
	const FVornicNewPortalItemData* FindItem(const FString& Guid) const;

	TArray<FVornicNewPortalItemData> Items;
	bool bShowAddTile = false;
	FString AddTileCaption;
	FString EmptyTitle;
	FString EmptyBody;
	FString SelectedGuid;
	int32 NumCards = 0;
	int32 RebuildCount = 0;
	UPROPERTY(Transient)
	UTextBlock* EmptyTitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* EmptyBodyText = nullptr;
	TArray<UBorder*> CardFrames;
	TArray<FString> CardGuids;
	TArray<UTextBlock*> SortArrows;
};

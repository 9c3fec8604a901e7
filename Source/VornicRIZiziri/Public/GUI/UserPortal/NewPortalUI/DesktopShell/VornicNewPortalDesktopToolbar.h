// The library column's toolbar: title, breadcrumb and item count, search, the sort and grouping
// menu, the grid/list toggle, and the add-model, new-catalog, launch-from-link and
// connect-to-computer actions.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopToolbar.generated.h"

class UButton;
class UEditableTextBox;
class UHorizontalBox;
class UMenuAnchor;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalGlyphIcon;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicToolbarIndexEvent, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicToolbarTextEvent, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicToolbarViewModeEvent, EVornicNewPortalViewMode);
DECLARE_MULTICAST_DELEGATE(FVornicToolbarAction);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopToolbar : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FVornicToolbarIndexEvent OnBreadcrumbClicked;
	FVornicToolbarTextEvent OnSearchChanged;
	FVornicToolbarIndexEvent OnSortOrderChanged;
	FVornicToolbarIndexEvent OnGroupingChanged;
	FVornicToolbarViewModeEvent OnViewModeChanged;
	FVornicToolbarAction OnLaunchLinkClicked;
	FVornicToolbarAction OnConnectClicked;
	FVornicToolbarAction OnNewCatalogClicked;
	FVornicToolbarAction OnAddModelClicked;

	void SetViewMode(EVornicNewPortalViewMode Mode);
	void SetSortOrder(int32 Code);
	void SetGrouping(int32 Code);
	// Empties the search text and box without raising a search change.
	void ClearSearch();
	void SetAddEnabled(bool bModel, bool bCatalog);
	void SetTitle(const FString& Text);
	void SetBreadcrumb(const TArray<FString>& Entries, const FString& RootText);
	void SetCountLabel(const FString& Text);
	void SetTitleStacked(bool bStacked);

	// The search box's text as typed (raises OnSearchChanged).
	void TypeSearch(const FString& Text);
	// Cycles the sort order one step (the sort menu's choice).
	void ChooseSortOrder(int32 Code);
	void ChooseGrouping(int32 Code);

	EVornicNewPortalViewMode GetViewMode() const { return ViewMode; }
	int32 GetSortOrder() const { return SortOrder; }
	int32 GetGrouping() const { return Grouping; }
	const FString& GetTitle() const { return Title; }
	const FString& GetCountLabel() const { return CountLabel; }
	const FString& GetSearchText() const { return SearchText; }
	const TArray<FString>& GetBreadcrumb() const { return Breadcrumb; }

	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* BreadcrumbBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CountText = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SearchBox = nullptr;
	UPROPERTY(Transient)
	USizeBox* SearchFrameSize = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* TitleBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* TitleHostTop = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* TitleHostInline = nullptr;
	UPROPERTY(Transient)
	UButton* AddModelButton = nullptr;
	UPROPERTY(Transient)
	UButton* NewCatalogButton = nullptr;
	UPROPERTY(Transient)
	UButton* GridButton = nullptr;
	UPROPERTY(Transient)
	UButton* ListButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* GridButtonIcon = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* ListButtonIcon = nullptr;
	UPROPERTY(Transient)
	UMenuAnchor* SortMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UButton* SortButton = nullptr;
	UPROPERTY(Transient)
	UMenuAnchor* SearchMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UButton* SearchToggleButton = nullptr;

	int32 DensityStage = 0;
	bool bTitleStacked = false;
	bool bCompactLayout = false;

	// The sort menu's text of a sort code and of a grouping code.
	static FString SortOrderLabel(int32 Code);
	static FString GroupingLabel(int32 Code);

protected:
	void BuildLayout() override;

private:
	void RestyleViewButtons();
	void ApplyBreadcrumb();
	void ApplySortLabel();
	UFUNCTION()
	void HandleSearchTextChanged(const FText& Text);
	UFUNCTION()
	void HandleGridClicked();
	UFUNCTION()
	void HandleListClicked();
	UFUNCTION()
	void HandleSortClicked();
	UFUNCTION()
	void HandleAddModelClicked();
	UFUNCTION()
	void HandleNewCatalogClicked();
	UFUNCTION()
	void HandleLaunchLinkClicked();
	UFUNCTION()
	void HandleConnectClicked();

	UPROPERTY(Transient)
	UTextBlock* SortLabelText = nullptr;
	int32 Grouping = 0;
	FString SearchText;
	EVornicNewPortalViewMode ViewMode = EVornicNewPortalViewMode::Grid;
	int32 SortOrder = 0;
	FString Title = TEXT("My Models");
	FString CountLabel;
	TArray<FString> Breadcrumb;
	FString BreadcrumbRoot;
	bool bAddModelEnabled = true;
	bool bNewCatalogEnabled = true;
	// Set while the toolbar itself writes the search box.
	bool bWritingSearch = false;
};

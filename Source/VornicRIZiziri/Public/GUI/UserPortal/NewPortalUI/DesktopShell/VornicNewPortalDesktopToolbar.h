// The library column's toolbar: title, breadcrumb and item count, search, the sort and grouping
// dropdown, the grid/list toggle, and the launch-from-link, connect-to-computer, new-catalog and
// add-model actions. It holds no library data: the owner pushes title, count, path and choices in
// through the setters, and every user choice comes out as one of the events. The compact shell's
// variant (bCompactLayout set before the first build) is a short row whose search lives in a popup.
// The toolbar narrows in three density stages as its width shrinks, and stacks its title above
// the row when the title no longer fits beside the controls.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopToolbar.generated.h"

class UButton;
class UEditableTextBox;
class UHorizontalBox;
class UVornicNewPortalMenuAnchor;
class UVornicNewPortalTextButton;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalIconButton;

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

	// Setters of the owner; none raises an event.
	void SetTitle(const FString& InTitle);
	void SetCountLabel(const FString& Label);
	// Path elements outermost first; an empty path shows the title instead of the crumbs.
	void SetBreadcrumb(const TArray<FString>& Path, const FString& RootLabel);
	void SetViewMode(EVornicNewPortalViewMode Mode);
	void SetAddEnabled(bool bAddEnabled, bool bNewCatalogEnabled);
	// Clamped to 0..5.
	void SetSortOrder(int32 Order);
	// Clamped to 0..2.
	void SetGrouping(int32 InGrouping);
	// Empties the query and the field, then raises OnSearchChanged with an empty text (always).
	void ClearSearch();
	void SetTitleStacked(bool bStacked);

	// The density stage for a toolbar width X, coming from stage S (hysteresis at 960/1000, 840/880).
	static int32 DensityStageFor(float Width, int32 CurrentStage);
	// Re-evaluates the density stage for a new width (a change of 0.5 or less is ignored).
	void UpdateDensityForWidth(float Width);
	void ApplyDensityStage(int32 Stage);
	// Title stacking for the title holder's width and the title block's desired width.
	void UpdateTitleStacking(float InlineWidth, float TitleDesiredWidth);

	// A menu pick: stores the choice, relabels the sort button and raises the event, unless the
	// choice is already the current one.
	void ApplySortChoice(int32 Order);
	void ApplyGroupingChoice(int32 InGrouping);

	// The texts of the sort orders (unknown indices give the first) and of the groupings.
	static FString SortLabel(int32 Order);
	static TArray<FString> AllSortLabels();
	static FString GroupingLabel(int32 InGrouping);

	// Menu-content providers of the two anchors: a fresh menu from the current choices.
	UFUNCTION()
	UWidget* HandleGetSortMenu();
	UFUNCTION()
	UWidget* HandleGetSearchMenu();
	// Fills the compact popup's row list and remembers the section a pick collapses.
	void RebuildPopupSortRows(UVerticalBox* Rows, UWidget* Section);

	EVornicNewPortalViewMode GetViewMode() const { return ViewMode; }
	int32 GetSortOrder() const { return SortOrder; }
	int32 GetGrouping() const { return Grouping; }
	const FString& GetTitle() const { return Title; }
	const FString& GetCountLabel() const { return CountLabel; }
	const FString& GetSearchText() const { return SearchText; }
	const TArray<FString>& GetBreadcrumb() const { return Breadcrumb; }
	// The sort button's current label (empty at density stage 2).
	FString GetSortButtonLabel() const;
	FString GetAddModelLabel() const;

	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* BreadcrumbBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CountText = nullptr;
	// The search field currently shown: the inline one, or the one of the compact popup built last.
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
	UVornicNewPortalTextButton* AddModelButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* NewCatalogButton = nullptr;
	UPROPERTY(Transient)
	UButton* GridButton = nullptr;
	UPROPERTY(Transient)
	UButton* ListButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* GridButtonIcon = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* ListButtonIcon = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* SortMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* SortButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* SearchMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* SearchToggleButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* LaunchUrlButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* ConnectButton = nullptr;

	int32 DensityStage = 0;
	float LastLayoutWidth = 0.f;
	bool bTitleStacked = false;
	// Build the compact shell's variant; set by the owner before the first build.
	bool bCompactLayout = false;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void BuildNormal();
	// The menu's root inside the toolkit's menu host (drawn at the popup scale).
	UWidget* WrapInMenuHost(UWidget* Content);
	void BuildCompact();
	UWidget* BuildViewToggle();
	UEditableTextBox* MakeSearchField(float FontSize, const TCHAR* Name = nullptr);
	void ApplyViewToggleStyles();
	void RelabelSortButton();
	// One choice row of either menu; the click runs Action.
	UWidget* MakeChoiceRow(const FString& Label, bool bSelected, bool bPopup, TFunction<void()> Action);
	void FillChoiceRows(UVerticalBox* Rows, bool bPopup, TFunction<void()> BeforePick);

	UFUNCTION()
	void HandleSearchTextChanged(const FText& Text);
	UFUNCTION()
	void HandleGridClicked();
	UFUNCTION()
	void HandleListClicked();
	UFUNCTION()
	void HandleSearchMenuOpenChanged(bool bOpen);


	int32 Grouping = 0;
	FString SearchText;
	EVornicNewPortalViewMode ViewMode = EVornicNewPortalViewMode::Grid;
	int32 SortOrder = 0;
	FString Title = TEXT("My Models");
	FString CountLabel;
	TArray<FString> Breadcrumb;
	// Set while the toolbar itself writes a search field.
	bool bWritingSearch = false;
};

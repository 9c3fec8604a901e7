// The search tool's panel: a query field with clear and search buttons, a filterable tree of the
// scene's searchable nodes with folding branches and a selection, a footer with the selection's
// count and Show / Clear, and the five object actions. It draws what the search controller gives
// it and reports selections, Show and actions.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "Types/SlateEnums.h"
#include "VornicSceneUISearchPanel.generated.h"

class UEditableTextBox;
class UTextBlock;
class UVerticalBox;
class UWidget;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUISearchQueryEvent, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUISearchSelectionEvent, const TArray<FString>&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUISearchActionEvent, FName);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUISearchPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const override;

	FVornicSceneUISearchQueryEvent OnSearchCommitted;
	FVornicSceneUISearchSelectionEvent OnSelectionChanged;
	FSimpleMulticastDelegate OnShowSelected;
	FVornicSceneUISearchActionEvent OnObjectAction;

	UPROPERTY(Transient)
	TMap<FName, UVornicNewPortalIconButton*> ActionButtons;
	UPROPERTY(Transient)
	TArray<FVornicSceneUITreeNode> Nodes;
	// Ids are kept lower case: both sets compare them without regard to case.
	TSet<FString> ExpandedIds;
	TSet<FString> SelectedIds;
	FString Query;
	UPROPERTY(Transient)
	UEditableTextBox* SearchField = nullptr;
	UPROPERTY(Transient)
	UWidget* ClearButton = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* TreeHost = nullptr;
	UPROPERTY(Transient)
	UTextBlock* EmptyText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SelectedCountText = nullptr;

	void SetTree(const TArray<FVornicSceneUITreeNode>& InNodes, const TArray<FString>& InExpandedIds, const TArray<FString>& InSelectedIds);
	void RebuildTree();
	void UpdateFooter();
	void SetActionActive(const FName& Action, bool bActive);
	static void ActionFace(const FName& Action, bool bActive, FName& OutGlyph, FString& OutTooltip);
	bool NodeMatchesQuery(int32 Index) const;

	UFUNCTION()
	void HandleSearchChanged(const FText& Text);
	UFUNCTION()
	void HandleSearchCommitted(const FText& Text, ETextCommit::Type CommitType);

	// What the row, expander, search, clear and footer buttons do when clicked.
	void ClickRow(const FString& Id);
	void ClickExpander(const FString& Id);
	void ApplyFieldQuery();
	void ClearQuery();
	void ClearSelection();
	// The selected ids in a stable order.
	TArray<FString> SelectedList() const;
	// The ids of the rows drawn now, in order.
	TArray<FString> DrawnIds;

protected:
	void BuildPanelContent(UVerticalBox* Body) override;

private:
	UWidget* NewRow(const FVornicSceneUITreeNode& Node, bool bOpen, bool bSelected);
	UWidget* NewFooterButton(const FString& Label, TFunction<void()> OnClick);
};

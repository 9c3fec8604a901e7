// The search tool of the scene UI shell: builds the tree of the scene's searchable nodes (at most
// 2,000 rows, 9 levels), keeps the panel's selection, resolves it to live nodes and runs the five
// object actions through the player's RPC relay; an isolation it makes hides the rest of the
// searchable scene and is taken back by restoring exactly what it hid.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUISearchController.generated.h"

class AVornicTransformNode;
class UVornicData;
class UVornicSceneUIRootBase;
class UVornicSceneUISearchPanel;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUISearchController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	void RefreshOpenedPanel() override { RefreshSearchTree(); }

	void RefreshSearchTree();
	void RefreshSearchActionStates();
	void HandleSearchSelection(const TArray<FString>& Ids);
	void HandleObjectAction(FName Action);
	void HandleSearchShow();
	TArray<AVornicTransformNode*> GetSelectedSearchNodes() const;
	// The searchable nodes with no searchable ancestor, in list order (appended to OutRoots).
	static void GetSearchRoots(const UVornicData* Data, TArray<AVornicTransformNode*>& OutRoots);

	static constexpr int32 MaxRows = 2000;
	static constexpr int32 MaxDepth = 8;

	// Tree id (lower case) to node, for every row of the last full tree.
	TMap<FString, TWeakObjectPtr<AVornicTransformNode>> NodeById;
	TArray<FString> SelectedIds;
	bool bIsolated = false;
	TArray<TWeakObjectPtr<AVornicTransformNode>> IsolatedNodes;

private:
	UVornicSceneUISearchPanel* GetPanel() const;
};

/*
 * Connects the search panel to the scene: it turns the searchable nodes into tree rows and sends
 * the user's actions on selected rows to the server caller. RefreshSearchTree gives each listed
 * node a string id and records it in NodeById; the panel hands those ids back as the selection,
 * and the actions resolve them to nodes through that same map. The map holds weak pointers, so a
 * node destroyed since the last refresh simply drops out of the selection. BindRoot must run
 * before any panel event arrives, and UnbindRoot undoes it. Isolation is a mode kept between
 * calls, together with the list of nodes it hid.
 */
#include "GUI/SceneUI/Tools/VornicSceneUISearchController.h"

#include "Actions/VornicActionComponent.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "Managers/VornicUIManager.h"
#include "Misc/LimitSetting.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicRIZiziriGlobals.h"

namespace VornicSceneUISearchParts
{
	// The second test also rejects an actor whose destruction has begun but which still counts as
	// valid. Null is accepted and gives false, so callers can pass unchecked pointers.
	bool Live(const AVornicTransformNode* Node)
	{
		return IsValid(Node) && !Node->IsActorBeingDestroyed();
	}

	bool IsGrabbable(const AVornicTransformNode* Node)
	{
		// Channel0 is the grab channel.
		return Node->GetInteractionComponent(TriggerChannel::Channel0) != nullptr;
	}

	TArray<AVornicTransformNode*> LiveChildren(const AVornicTransformNode* Node)
	{
		TArray<AVornicTransformNode*> Out;
		for (AVornicTransformNode* Child : Node->GetChildrenNodes())
		{
			if (Live(Child))
			{
				Out.Add(Child);
			}
		}
		return Out;
	}

	// The node and everything below it, pre-order, through live children; iterative so that a
	// deep scene cannot exhaust the stack.
	template <typename FVisit>
	void WalkSubtree(AVornicTransformNode* Root, FVisit&& Visit)
	{
		TArray<AVornicTransformNode*> Stack{Root};
		// Visits each node once, even if it is reachable by two paths, and ends the walk if the
		// hierarchy loops back on itself.
		TSet<const AVornicTransformNode*> Seen;
		while (!Stack.IsEmpty())
		{
			AVornicTransformNode* Node = Stack.Pop();
			if (!Live(Node) || Seen.Contains(Node))
			{
				continue;
			}
			Seen.Add(Node);
			Visit(Node);
			TArray<AVornicTransformNode*> Children = LiveChildren(Node);
			for (int32 Index = Children.Num() - 1; Index >= 0; --Index)
			{
				Stack.Push(Children[Index]);
			}
		}
	}

	// With the fallback an unnamed node is listed by its lowercase guid, so its row is still
	// identifiable. Without it the empty name is returned as it is.
	FString DisplayName(const AVornicTransformNode* Node, bool bGuidFallback)
	{
		const FString Name = Node->GetNodeName();
		if (!Name.IsEmpty() || !bGuidFallback)
		{
			return Name;
		}
		return Node->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	}
}

UVornicSceneUISearchPanel* UVornicSceneUISearchController::GetPanel() const
{
	return Owner && Owner->Root ? Cast<UVornicSceneUISearchPanel>(Owner->Root->SearchPanel) : nullptr;
}

void UVornicSceneUISearchController::BindRoot(UVornicSceneUIRootBase* Root)
{
	UVornicSceneUISearchPanel* Panel = Root ? Cast<UVornicSceneUISearchPanel>(Root->SearchPanel) : nullptr;
	if (!Panel)
	{
		return;
	}
	Panel->OnSelectionChanged.AddUObject(this, &UVornicSceneUISearchController::HandleSearchSelection);
	TWeakObjectPtr<UVornicSceneUISearchController> WeakThis(this);
	// Bound with this as the owning object, which is what lets RemoveAll(this) in UnbindRoot find
	// and remove the lambda along with the two method bindings.
	Panel->OnShowSelected.AddWeakLambda(this, [WeakThis]() {
		if (UVornicSceneUISearchController* Self = WeakThis.Get())
		{
			Self->HandleSearchShow();
		}
	});
	Panel->OnObjectAction.AddUObject(this, &UVornicSceneUISearchController::HandleObjectAction);
}

void UVornicSceneUISearchController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUISearchPanel* Panel = Root ? Cast<UVornicSceneUISearchPanel>(Root->SearchPanel) : nullptr)
	{
		Panel->OnSelectionChanged.RemoveAll(this);
		Panel->OnShowSelected.RemoveAll(this);
		Panel->OnObjectAction.RemoveAll(this);
	}
}

// Keeps only the topmost searchable nodes, so that none is listed both as a root and inside
// another root's subtree. With A above B above C, where only A and C are searchable, the walk up
// from C passes B, meets A and drops C; only A is added.
void UVornicSceneUISearchController::GetSearchRoots(const UVornicData* Data, TArray<AVornicTransformNode*>& OutRoots)
{
	using VornicSceneUISearchParts::Live;
	if (!Data)
	{
		return;
	}
	TSet<const AVornicTransformNode*> Searchable;
	for (const AVornicTransformNode* Node : Data->SearchableNodes)
	{
		if (Live(Node))
		{
			Searchable.Add(Node);
		}
	}
	for (AVornicTransformNode* Node : Data->SearchableNodes)
	{
		if (!Live(Node) || OutRoots.Contains(Node))
		{
			continue;
		}
		bool bRoot = true;
		TSet<const AVornicTransformNode*> Walked;
		for (AVornicTransformNode* Up = Node->GetParentNode(); ; Up = Up->GetParentNode())
		{
			// Running out of live parents ends the walk with bRoot still true, so a node under a
			// dying parent counts as a root. The Walked test stops a looping parent chain.
			if (!Live(Up) || Walked.Contains(Up))
			{
				break;
			}
			if (Searchable.Contains(Up))
			{
				bRoot = false;
				break;
			}
			Walked.Add(Up);
		}
		if (bRoot)
		{
			OutRoots.Add(Node);
		}
	}
}

void UVornicSceneUISearchController::RefreshSearchTree()
{
	using namespace VornicSceneUISearchParts;
	UVornicData* Data = Owner ? Owner->GetSimData() : nullptr;
	UVornicSceneUISearchPanel* Panel = GetPanel();
	if (!Data || !Panel)
	{
		return;
	}
	// Emptied together with the rows because ids are valid only for the current map. SelectedIds
	// is kept, and ids that no longer resolve are skipped when the selection is read.
	NodeById.Reset();
	TArray<FVornicSceneUITreeNode> Rows;
	TArray<AVornicTransformNode*> Roots;
	GetSearchRoots(Data, Roots);
	struct FVisit
	{
		AVornicTransformNode* Node;
		FString ParentId;
		int32 Depth;
	};
	TSet<const AVornicTransformNode*> Seen;
	static const TLimitSetting<int32> MaxRowsSetting(TEXT("VornicSceneLogic"), TEXT("MaxSearchRows"), MaxRows, 1);
	static const TLimitSetting<int32> MaxDepthSetting(TEXT("VornicSceneLogic"), TEXT("MaxSearchDepth"), MaxDepth, 0, 64);
	const int32 RowLimit = MaxRowsSetting.Get();
	const int32 DepthLimit = MaxDepthSetting.Get();
	for (AVornicTransformNode* Root : Roots)
	{
		TArray<FVisit> Stack{{Root, FString(), 0}};
		while (!Stack.IsEmpty())
		{
			const FVisit Visit = Stack.Pop();
			// Roots have depth 0, so a depth limit of 0 lists roots only. Once the row limit is
			// reached, the remaining entries are popped and dropped without adding rows.
			if (!Live(Visit.Node) || Visit.Depth > DepthLimit || Rows.Num() >= RowLimit || Seen.Contains(Visit.Node))
			{
				continue;
			}
			Seen.Add(Visit.Node);
			const TArray<AVornicTransformNode*> Children = LiveChildren(Visit.Node);
			FVornicSceneUITreeNode& Row = Rows.AddDefaulted_GetRef();
			Row.Id = FString::FromInt(Visit.Node->GetUniqueID());
			Row.Name = DisplayName(Visit.Node, true);
			Row.ParentId = Visit.ParentId;
			Row.Depth = Visit.Depth;
			Row.bHasChildren = !Children.IsEmpty();
			NodeById.Add(Row.Id.ToLower(), Visit.Node);
			const FString Id = Row.Id;
			// Pushed in reverse because the stack returns the last entry first: children A and B
			// are pushed as B, A, so A and everything below it is listed before B. Each parent row
			// therefore comes before its children.
			for (int32 Index = Children.Num() - 1; Index >= 0; --Index)
			{
				Stack.Push({Children[Index], Id, Visit.Depth + 1});
			}
		}
	}
	Panel->SetTree(Rows, TArray<FString>(), SelectedIds);
	RefreshSearchActionStates();
}

TArray<AVornicTransformNode*> UVornicSceneUISearchController::GetSelectedSearchNodes() const
{
	TArray<AVornicTransformNode*> Out;
	for (const FString& Id : SelectedIds)
	{
		const TWeakObjectPtr<AVornicTransformNode>* Found = NodeById.Find(Id.ToLower());
		AVornicTransformNode* Node = Found ? Found->Get() : nullptr;
		if (VornicSceneUISearchParts::Live(Node))
		{
			Out.Add(Node);
		}
	}
	return Out;
}

void UVornicSceneUISearchController::HandleSearchSelection(const TArray<FString>& Ids)
{
	SelectedIds = Ids;
	RefreshSearchActionStates();
}

void UVornicSceneUISearchController::RefreshSearchActionStates()
{
	UVornicSceneUISearchPanel* Panel = GetPanel();
	if (!Panel)
	{
		return;
	}
	const TArray<AVornicTransformNode*> Nodes = GetSelectedSearchNodes();
	const bool bAny = !Nodes.IsEmpty();
	// Starting from bAny keeps the buttons unlit when nothing is selected; starting from true
	// would light all three for an empty selection.
	bool bAllGlow = bAny;
	bool bAllGrab = bAny;
	bool bNoneVisible = bAny;
	for (const AVornicTransformNode* Node : Nodes)
	{
		bAllGlow &= Node->GetGlowing();
		bAllGrab &= VornicSceneUISearchParts::IsGrabbable(Node);
		bNoneVisible &= !Node->IsViewerVisible();
	}
	Panel->SetActionActive(TEXT("Glow"), bAllGlow);
	Panel->SetActionActive(TEXT("Grab"), bAllGrab);
	Panel->SetActionActive(TEXT("Hide"), bNoneVisible);
	Panel->SetActionActive(TEXT("Isolate"), bIsolated);
}

void UVornicSceneUISearchController::HandleObjectAction(FName Action)
{
	using namespace VornicSceneUISearchParts;
	UVornicGlobalRpcCaller* Rpc = Owner ? Owner->GetRpcCaller() : nullptr;
	const TArray<AVornicTransformNode*> Nodes = GetSelectedSearchNodes();
	if (!Rpc || Nodes.IsEmpty())
	{
		return;
	}
	UVornicSceneUISearchPanel* Panel = GetPanel();
	auto SetActive = [Panel](const TCHAR* Name, bool bOn) {
		if (Panel)
		{
			Panel->SetActionActive(Name, bOn);
		}
	};
	if (Action == FName(TEXT("Glow")))
	{
		// A mixed selection is switched on first: with two of three nodes glowing, true is sent
		// and all three should glow, and the next click sends false. The button is set from the
		// requested state, without waiting for the nodes to change. Grab follows the same pattern.
		const bool bAllGlow = !Nodes.ContainsByPredicate([](const AVornicTransformNode* N) { return !N->GetGlowing(); });
		Rpc->Server_SearchGlow(Nodes, !bAllGlow);
		SetActive(TEXT("Glow"), !bAllGlow);
	}
	else if (Action == FName(TEXT("Grab")))
	{
		const bool bAll = !Nodes.ContainsByPredicate([](const AVornicTransformNode* N) { return !IsGrabbable(N); });
		Rpc->Server_SearchGrab(Nodes, !bAll);
		SetActive(TEXT("Grab"), !bAll);
	}
	else if (Action == FName(TEXT("Hide")))
	{
		const bool bAllHidden = !Nodes.ContainsByPredicate([](const AVornicTransformNode* N) { return N->IsViewerVisible(); });
		// The flag sent is the visibility wanted, so it is the opposite of the button state: if
		// any selected node is visible, false is sent and Hide lights up.
		Rpc->Server_SearchVisiblity(Nodes, bAllHidden);
		SetActive(TEXT("Hide"), !bAllHidden);
	}
	else if (Action == FName(TEXT("Transform")))
	{
		if (Nodes.Num() == 1)
		{
			Rpc->Server_SearchScale(Nodes[0], Owner->GetSimController(), true);
		}
		else if (UVornicUIManager* UI = Owner->GetUIManager())
		{
			UI->ShowScreenMessage(VornicNewPortalLoc(TEXT("TransformSingleObject"), TEXT("Transform works on a single object")), BACKGROUND_MAIN_COLOR);
		}
	}
	else if (Action == FName(TEXT("Isolate")))
	{
		// Leaving isolation restores the recorded nodes and does not look at which nodes are
		// selected now, so the selection may have changed in between.
		if (bIsolated)
		{
			TArray<AVornicTransformNode*> Restore;
			for (const TWeakObjectPtr<AVornicTransformNode>& Weak : IsolatedNodes)
			{
				if (AVornicTransformNode* Node = Weak.Get(); Live(Node))
				{
					Restore.Add(Node);
				}
			}
			IsolatedNodes.Reset();
			bIsolated = false;
			if (!Restore.IsEmpty())
			{
				Rpc->Server_SearchIsloate(Restore, true);
			}
		}
		else if (UVornicData* Data = Owner->GetSimData())
		{
			// Collects what must stay: each selected node, everything below it and its live
			// ancestors. If root R has children A and B and A is selected, R and A are kept, and B
			// goes on the hide list with its visible descendants.
			TSet<const AVornicTransformNode*> Keep;
			for (AVornicTransformNode* Node : Nodes)
			{
				WalkSubtree(Node, [&Keep](AVornicTransformNode* Below) { Keep.Add(Below); });
				TSet<const AVornicTransformNode*> Walked;
				for (AVornicTransformNode* Up = Node->GetParentNode(); Live(Up) && !Walked.Contains(Up); Up = Up->GetParentNode())
				{
					Walked.Add(Up);
					Keep.Add(Up);
				}
			}
			TArray<AVornicTransformNode*> Roots;
			GetSearchRoots(Data, Roots);
			TArray<AVornicTransformNode*> Hide;
			TSet<const AVornicTransformNode*> Hidden;
			for (AVornicTransformNode* Root : Roots)
			{
				WalkSubtree(Root, [&Keep, &Hide, &Hidden](AVornicTransformNode* Node) {
					// Nodes that are already invisible are not recorded, so ending isolation does
					// not reveal something that was hidden before it began.
					if (!Keep.Contains(Node) && Node->IsVisible(true) && !Hidden.Contains(Node))
					{
						Hidden.Add(Node);
						Hide.Add(Node);
					}
				});
			}
			IsolatedNodes.Reset();
			for (AVornicTransformNode* Node : Hide)
			{
				IsolatedNodes.Add(Node);
			}
			bIsolated = true;
			Rpc->Server_SearchIsloate(Hide, false);
		}
		SetActive(TEXT("Isolate"), bIsolated);
	}
}

// Replaces the tree with a flat list of the selected nodes, in selection order and with no parent
// set. NodeById is left alone, so the ids keep resolving; RefreshSearchTree brings the full tree
// back.
void UVornicSceneUISearchController::HandleSearchShow()
{
	UVornicSceneUISearchPanel* Panel = GetPanel();
	if (!Panel)
	{
		return;
	}
	TArray<FVornicSceneUITreeNode> Rows;
	for (const FString& Id : SelectedIds)
	{
		const TWeakObjectPtr<AVornicTransformNode>* Found = NodeById.Find(Id.ToLower());
		AVornicTransformNode* Node = Found ? Found->Get() : nullptr;
		if (VornicSceneUISearchParts::Live(Node))
		{
			FVornicSceneUITreeNode& Row = Rows.AddDefaulted_GetRef();
			Row.Id = Id;
			Row.Name = VornicSceneUISearchParts::DisplayName(Node, false);
		}
	}
	Panel->SetTree(Rows, TArray<FString>(), SelectedIds);
}

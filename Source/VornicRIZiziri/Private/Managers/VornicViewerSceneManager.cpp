/*
 * Holds the viewer scene's shared bookkeeping: clip plane slots, hidden and viewer-invisible
 * nodes, GUI panels with a count of the active ones, the last scene bounds and the scene-capture
 * actor. Clip nodes, panels and building-hidden nodes are held weakly, so a destroyed one leaves a
 * stale entry that the methods here skip, reuse or prune. Work on whole subtrees goes through
 * explicit lists instead of recursion. The constructor loads the capture class, and
 * SetupSceneManager must run in a world before there is an actor to capture with.
 */
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicClippingNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Engine/World.h"
#include "GUI/VornicGUIActor.h"
#include "Tools/VornicSceneCapture2D.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneManager, Log, All);

namespace
{
	const TCHAR* const SceneCaptureClassPath = TEXT("/Game/Blueprint/BP_VornicSceneCapture.BP_VornicSceneCapture_C");
	const TCHAR* const VRCam360MaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_VRCam360.M_VRCam360");
	const TCHAR* const VRCam360NoCullMaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_VRCam361_NoCull.M_VRCam361_NoCull");
}

UVornicViewerSceneManager::UVornicViewerSceneManager()
{
	VRCam360BaseMaterial = LoadObject<UMaterial>(nullptr, VRCam360MaterialPath, nullptr, LOAD_NoWarn);
	VRCam360NoCullBaseMaterial = LoadObject<UMaterial>(nullptr, VRCam360NoCullMaterialPath, nullptr, LOAD_NoWarn);
	SceneCaptureClass = LoadClass<AVornicSceneCapture2D>(nullptr, SceneCaptureClassPath);
}

void UVornicViewerSceneManager::SetupSceneManager()
{
	// Set ahead of the early returns, so it records that setup was called and not that a capture
	// actor exists. A later call spawns the actor if there is still none.
	bSetUp = true;
	UWorld* World = GetWorld();
	if (!World || SceneCapture.IsValid())
	{
		return;
	}
	// Without the capture class found at its path nothing is spawned, and the captures do nothing.
	if (!SceneCaptureClass || !SceneCaptureClass->IsChildOf(AVornicSceneCapture2D::StaticClass()))
	{
		UE_LOG(LogVornicSceneManager, Warning, TEXT("No scene capture class at %s: scene captures are off"), SceneCaptureClassPath);
		return;
	}
	SceneCapture = Cast<AVornicSceneCapture2D>(World->SpawnActor(SceneCaptureClass));
}

// Returns the node's slot number, or INDEX_NONE for null or when no slot is free, as the array is
// not grown here. With slots A, empty, C, registering C again gives 2 and registering D gives 1.
int32 UVornicViewerSceneManager::RegisterClipNode(AVornicClippingNode* Node)
{
	if (!Node)
	{
		return INDEX_NONE;
	}
	// The whole array is searched for the node before a free slot is taken. Otherwise a node in
	// slot 2 would get a second slot as soon as slot 1 became empty.
	for (int32 i = 0; i < ClipNodes.Num(); ++i)
	{
		if (ClipNodes[i].Get() == Node)
		{
			return i;
		}
	}
	for (int32 i = 0; i < ClipNodes.Num(); ++i)
	{
		if (!ClipNodes[i].IsValid())
		{
			ClipNodes[i] = Node;
			return i;
		}
	}
	return INDEX_NONE;
}

void UVornicViewerSceneManager::UnregisterClipNode(AVornicClippingNode* Node)
{
	// The slot is emptied, not removed: the other planes keep their slot numbers.
	for (TWeakObjectPtr<AVornicClippingNode>& Slot : ClipNodes)
	{
		if (Slot.Get() == Node)
		{
			Slot.Reset();
		}
	}
}

void UVornicViewerSceneManager::ApplyClipShaderToScene()
{
	if (AVornicTransformNode* Root = Cast<AVornicTransformNode>(GetTheScene()))
	{
		ApplyShaderToScene_Internal(Root, EVornicShaderType::eClipping, TEXT("clip"), false);
	}
}

void UVornicViewerSceneManager::ApplyShaderToScene_Internal(AVornicTransformNode* Node, EVornicShaderType ShaderType, const FString& Attribute,
	bool bAncestorMatched)
{
	// Walked with an explicit stack: a deep scene must not exhaust the call stack.
	struct FVisit
	{
		AVornicTransformNode* Node;
		bool bAncestorMatched;
	};
	TArray<FVisit> Stack;
	Stack.Add({Node, bAncestorMatched});
	while (Stack.Num() > 0)
	{
		// Copied out before the children are pushed, because growing the array may move its
		// elements.
		const FVisit Visit = Stack.Pop(false);
		if (!IsValid(Visit.Node))
		{
			continue;
		}
		// A match passes down to everything below it: with "clip" on a group, its children get the
		// shader without carrying the attribute themselves. An empty attribute matches each node.
		const bool bMatch = Attribute.IsEmpty() || Visit.bAncestorMatched || Visit.Node->NodeHasAttribute(Attribute);
		if (bMatch)
		{
			if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Visit.Node))
			{
				Object->SetShaderType(ShaderType);
			}
		}
		// Pushed last to first, so that child 0 is popped first and nodes are visited in tree
		// order.
		for (int32 Index = Visit.Node->GetNumOfChildren() - 1; Index >= 0; --Index)
		{
			Stack.Add({Visit.Node->GetChildAt(Index), bMatch});
		}
	}
}

void UVornicViewerSceneManager::AddViewerInvisibleNodes(AVornic3DObjectNode* Node)
{
	if (Node)
	{
		ViewerInvisibleNodes.Add(Node);
	}
}

void UVornicViewerSceneManager::RemoveViewerInvisibleNodes(AVornic3DObjectNode* Node)
{
	ViewerInvisibleNodes.Remove(Node);
}

// Climbs to the ancestor directly below the scene root. A node without a parent, and the scene
// root itself, come back unchanged. With no live scene the climb ends at the topmost parent.
AVornicTransformNode* UVornicViewerSceneManager::GetNodeRoot(AVornicTransformNode* Node) const
{
	const AActor* Root = GetTheScene();
	AVornicTransformNode* Walk = Node;
	while (IsValid(Walk))
	{
		AVornicTransformNode* Parent = Walk->GetParentNode();
		if (!Parent || Parent == Root)
		{
			break;
		}
		Walk = Parent;
	}
	return Walk;
}

FBox UVornicViewerSceneManager::GetSceneBound()
{
	if (AVornicTransformNode* Root = Cast<AVornicTransformNode>(GetTheScene()))
	{
		SceneBound = Root->GetOverallBoundingBox();
	}
	// Without a live scene root this is the box of the last successful call.
	return SceneBound;
}

void UVornicViewerSceneManager::RegisterGUIActor(AVornicGUIActor* Actor)
{
	if (IsValid(Actor) && !GUIActors.Contains(Actor))
	{
		GUIActors.Add(Actor);
	}
}

void UVornicViewerSceneManager::UnregisterGUIActor(AVornicGUIActor* Actor)
{
	// Entries whose panel is already gone are dropped in the same pass.
	GUIActors.RemoveAll([Actor](const TWeakObjectPtr<AVornicGUIActor>& Entry) { return !Entry.IsValid() || Entry.Get() == Actor; });
}

void UVornicViewerSceneManager::OnActivateGUIActor(AVornicGUIActor* Actor)
{
	(void)Actor;
	++ActiveGUIActorCount;
}

void UVornicViewerSceneManager::OnDeactivateGUIActor(AVornicGUIActor* Actor)
{
	(void)Actor;
	// Never below zero: a stray deactivation would otherwise leave pointer input routed to panels
	// that are all closed.
	ActiveGUIActorCount = FMath::Max(0, ActiveGUIActorCount - 1);
}

void UVornicViewerSceneManager::SetSceneBuildingHidden(AVornicTransformNode* Node, bool bHidden)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	// Entries of destroyed nodes are pruned on each call, so the set does not keep growing as
	// nodes come and go.
	for (auto It = SceneBuildingHiddenNodes.CreateIterator(); It; ++It)
	{
		if (!It->IsValid())
		{
			It.RemoveCurrent();
		}
	}
	if (bHidden)
	{
		SceneBuildingHiddenNodes.Add(Node);
	}
	else
	{
		SceneBuildingHiddenNodes.Remove(Node);
	}
}

// The nearest listed node on the way up decides, starting with the node itself. If that one has
// been made visible again the answer is false, and listed ancestors further up are not consulted.
bool UVornicViewerSceneManager::IsSceneBuildingHidden(const AVornicTransformNode* Node) const
{
	for (const AVornicTransformNode* Walk = Node; IsValid(Walk); Walk = Walk->GetParentNode())
	{
		if (SceneBuildingHiddenNodes.Contains(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Walk))))
		{
			return !Walk->IsViewerVisible();
		}
	}
	return false;
}

void UVornicViewerSceneManager::ShowInvisibleNodes(AVornicTransformNode* Root, bool bShow)
{
	TArray<AVornicTransformNode*> Queue;
	if (IsValid(Root))
	{
		Queue.Add(Root);
	}
	// Walked by index, since adding children may move the array. Nodes are checked before they are
	// queued, so they are used here without another test.
	for (int32 Next = 0; Next < Queue.Num(); ++Next)
	{
		AVornicTransformNode* Node = Queue[Next];
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node))
		{
			Object->ShowViewerInvisible(bShow);
		}
		for (int32 Index = 0; Index < Node->GetNumOfChildren(); ++Index)
		{
			AVornicTransformNode* Child = Node->GetChildAt(Index);
			if (IsValid(Child))
			{
				Queue.Add(Child);
			}
		}
	}
}

#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Engine/World.h"
#include "GUI/VornicGUIActor.h"
#include "Tools/VornicSceneCapture2D.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const SceneCaptureClassPath = TEXT("/Game/Blueprint/BP_VornicSceneCapture.BP_VornicSceneCapture_C");
}

void UVornicViewerSceneManager::SetupSceneManager()
{
	bSetUp = true;
	UWorld* World = GetWorld();
	if (!World || SceneCapture.IsValid())
	{
		return;
	}
	UClass* CaptureClass = LoadClass<AVornicSceneCapture2D>(nullptr, SceneCaptureClassPath);
	SceneCapture = Cast<AVornicSceneCapture2D>(World->SpawnActor(CaptureClass ? CaptureClass : AVornicSceneCapture2D::StaticClass()));
}

int32 UVornicViewerSceneManager::RegisterClipNode(AVornicTransformNode* Node)
{
	if (!Node)
	{
		return INDEX_NONE;
	}
	for (int32 i = 0; i < ClipNodeSlots.Num(); ++i)
	{
		if (ClipNodeSlots[i].Get() == Node)
		{
			return i;
		}
	}
	for (int32 i = 0; i < ClipNodeSlots.Num(); ++i)
	{
		if (!ClipNodeSlots[i].IsValid())
		{
			ClipNodeSlots[i] = Node;
			return i;
		}
	}
	return INDEX_NONE;
}

void UVornicViewerSceneManager::UnregisterClipNode(AVornicTransformNode* Node)
{
	// The slot is emptied, not removed: the other planes keep their slot numbers.
	for (TWeakObjectPtr<AVornicTransformNode>& Slot : ClipNodeSlots)
	{
		if (Slot.Get() == Node)
		{
			Slot.Reset();
		}
	}
}

void UVornicViewerSceneManager::AddViewerInvisibleNodes(AVornicTransformNode* Node)
{
	if (Node)
	{
		ViewerInvisibleNodes.Add(Node);
	}
}

void UVornicViewerSceneManager::RemoveViewerInvisibleNodes(AVornicTransformNode* Node)
{
	ViewerInvisibleNodes.Remove(Node);
}

FBox UVornicViewerSceneManager::GetSceneBound()
{
	if (AVornicTransformNode* Root = Cast<AVornicTransformNode>(GetTheScene()))
	{
		SceneBound = Root->GetOverallBoundingBox();
	}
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
	GUIActors.RemoveAll([Actor](const TWeakObjectPtr<AVornicGUIActor>& Entry) { return !Entry.IsValid() || Entry.Get() == Actor; });
}

bool UVornicViewerSceneManager::HasActiveGUIActor() const
{
	for (const TWeakObjectPtr<AVornicGUIActor>& Entry : GUIActors)
	{
		const AVornicGUIActor* Actor = Entry.Get();
		if (IsValid(Actor) && Actor->bGUIActive)
		{
			return true;
		}
	}
	return false;
}

void UVornicViewerSceneManager::SetSceneBuildingHidden(AVornicTransformNode* Node, bool bHidden)
{
	if (!IsValid(Node))
	{
		return;
	}
	if (bHidden)
	{
		SceneBuildingHidden.Add(Node);
	}
	else
	{
		SceneBuildingHidden.Remove(Node);
	}
}

bool UVornicViewerSceneManager::IsSceneBuildingHidden(const AVornicTransformNode* Node) const
{
	return Node && SceneBuildingHidden.Contains(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Node)));
}

void UVornicViewerSceneManager::ShowInvisibleNodes(AVornicTransformNode* Node, bool bShow)
{
	if (!IsValid(Node))
	{
		return;
	}
	if (bShow)
	{
		GhostShown.Add(Node);
	}
	else
	{
		GhostShown.Remove(Node);
	}
}

bool UVornicViewerSceneManager::AreInvisibleNodesShown(const AVornicTransformNode* Node) const
{
	return Node && GhostShown.Contains(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Node)));
}

#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Engine/World.h"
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

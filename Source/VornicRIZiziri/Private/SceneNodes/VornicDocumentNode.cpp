#include "SceneNodes/VornicDocumentNode.h"

#include "Engine/World.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

AVornicDocumentNode* AVornicDocumentNode::SpawnNode(UWorld* World, bool bMain)
{
	if (!World)
	{
		return nullptr;
	}
	AVornicDocumentNode* Node = World->SpawnActor<AVornicDocumentNode>();
	if (Node)
	{
		Node->bIsMainDocument = bMain;
		// The main document node is the root of the scene graph.
		const AVornicViewerGameState* GameState = bMain ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		if (UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr)
		{
			Manager->SetTheScene(Node);
		}
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnMainDocumentNode(UWorld* World, const FString& Path)
{
	AVornicDocumentNode* Node = SpawnNode(World, true);
	if (Node)
	{
		Node->DocumentPath = Path;
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnMainDocumentNodeFromGUID(UWorld* World, FString Guid)
{
	AVornicDocumentNode* Node = SpawnNode(World, true);
	if (Node)
	{
		Node->PackageGuid = MoveTemp(Guid);
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnNewDocumentNode(UWorld* World, FString Path, bool bInIsAvatar)
{
	AVornicDocumentNode* Node = SpawnNode(World, false);
	if (Node)
	{
		Node->DocumentPath = MoveTemp(Path);
		Node->bIsAvatar = bInIsAvatar;
	}
	return Node;
}

void AVornicDocumentNode::LoadDocument()
{
	bReadStarted = true;
	ServerDocState = EVornicDocumentNodeState::eReading;
	UpdateServerDocState();
}

void AVornicDocumentNode::LoadDocumentFromGUID()
{
	bReadStarted = true;
	ServerDocState = EVornicDocumentNodeState::eAcquiring;
	UpdateServerDocState();
}

void AVornicDocumentNode::OnReadSuccess(const FVornicReaderEventData& Data)
{
	ServerDocState = EVornicDocumentNodeState::eLoaded;
	UpdateServerDocState();
	// The game state opens the scene from the reader's record; then whoever bound the delegate hears.
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->OnSceneOpen(Data);
	}
	ReadSuccessDelegate.ExecuteIfBound(Data);
}

EVornicDocumentNodeState AVornicDocumentNode::GetPlayerDocState(int32 PlayerId) const
{
	const EVornicDocumentNodeState* State = PlayerStates.Find(PlayerId);
	return State ? *State : EVornicDocumentNodeState::ePending;
}

void AVornicDocumentNode::SetPlayerDocState(int32 PlayerId, EVornicDocumentNodeState State)
{
	PlayerStates.Add(PlayerId, State);
	OnPlayerDocStateChanged.Broadcast(PlayerId, State);
}

void AVornicDocumentNode::RemovePlayerState(int32 PlayerId)
{
	if (PlayerStates.Remove(PlayerId) > 0)
	{
		OnPlayerDocStateChanged.Broadcast(PlayerId, EVornicDocumentNodeState::ePending);
	}
}

bool AVornicDocumentNode::IsAllPlayersFinishedReading() const
{
	for (const TPair<int32, EVornicDocumentNodeState>& Entry : PlayerStates)
	{
		if (Entry.Value != EVornicDocumentNodeState::eLoaded)
		{
			return false;
		}
	}
	return true;
}

void AVornicDocumentNode::UpdateServerDocState()
{
	UWorld* World = GetWorld();
	if (AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
	{
		GameMode->NotifyServerDocumentState(this, ServerDocState);
	}
}

#include "SceneNodes/VornicDocumentNode.h"

#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VRPackageTypes.h"
#include "Readers/VornicReadDocumentTask.h"
#include "Readers/VornicReaderActor.h"
#include "System/VornicGameInstance.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

AVornicDocumentNode* AVornicDocumentNode::SpawnNode(UWorld* World, bool bMain, bool bInIsAvatar)
{
	if (!World)
	{
		return nullptr;
	}
	AVornicViewerGameState* GameState = World->GetGameState<AVornicViewerGameState>();
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// The main document holds the main package id; every other document a fresh one after it.
	int32 PackageID = UVornicData::MainPackageID;
	if (!bMain)
	{
		PackageID = Data ? FMath::Max(Data->GetNewPackageID(), UVornicData::MainPackageID + 1) : UVornicData::MainPackageID + 1;
	}
	FActorSpawnParameters Params;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	Params.bDeferConstruction = true;
	AVornicDocumentNode* Node = World->SpawnActor<AVornicDocumentNode>(Params);
	if (!Node)
	{
		return nullptr;
	}
	Node->SetEntityGuid(FVornicGUID(PackageID, FGuid::NewGuid()));
	Node->bIsMainDocument = bMain;
	Node->bIsImportOperation = !bMain;
	Node->bIsAvatar = bInIsAvatar;
	Node->FinishSpawning(FTransform::Identity);
	const ENetMode Mode = World->GetNetMode();
	if (Mode == NM_DedicatedServer || Mode == NM_ListenServer)
	{
		Node->SetReplicates(true);
	}
	if (UVornicPackage* Package = Data ? Data->CreateNewPackage(PackageID) : nullptr)
	{
		Package->SetDocumentNode(Node);
		Node->Package = Package;
	}
	// The main document node is the root of the scene graph.
	if (UVornicViewerSceneManager* Manager = bMain && GameState ? GameState->GetSceneManager() : nullptr)
	{
		Manager->SetTheScene(Node);
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnMainDocumentNode(UWorld* World, const FString& Path)
{
	AVornicDocumentNode* Node = SpawnNode(World, true, false);
	if (Node)
	{
		Node->DocumentPath = Path;
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnMainDocumentNodeFromGUID(UWorld* World, FString Guid)
{
	AVornicDocumentNode* Node = SpawnNode(World, true, false);
	if (Node)
	{
		Node->PackageGuid = MoveTemp(Guid);
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnNewDocumentNode(UWorld* World, FString Path, bool bInIsAvatar)
{
	AVornicDocumentNode* Node = SpawnNode(World, false, bInIsAvatar);
	if (Node)
	{
		Node->DocumentPath = MoveTemp(Path);
	}
	return Node;
}

UVornicPackage* AVornicDocumentNode::GetPackage() const
{
	return Package.Get();
}

bool AVornicDocumentNode::IsMainDocument() const
{
	return bIsMainDocument || GetPackageID() == UVornicData::MainPackageID;
}

AVornicReaderActor* AVornicDocumentNode::GetReaderActor()
{
	AVornicReaderActor* Reader = ReaderActor.Get();
	if (!IsValid(Reader) || Reader->IsActorBeingDestroyed())
	{
		UWorld* World = GetWorld();
		Reader = World ? World->SpawnActor<AVornicReaderActor>(FVector::ZeroVector, FRotator::ZeroRotator) : nullptr;
		ReaderActor = Reader;
	}
	return Reader;
}

void AVornicDocumentNode::LoadDocument()
{
	if (DocumentPath.IsEmpty() || !GetEntityGuid().IsValid())
	{
		return;
	}
	bReadStarted = true;
	ServerDocState = EVornicDocumentNodeState::eAcquiring;
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	const FString Base = Packages.GetSceneUrl();
	bool bNetwork = true;
	const FString Resolved = FOnlineSubsystemVornicUtils::ResolveUrl(DocumentPath, bNetwork, Base.IsEmpty() ? nullptr : &Base);
	if (IsMainDocument())
	{
		Packages.SetSceneUrl(Resolved);
	}
	const FOnVRPackageRequestUpdate Update = FOnVRPackageRequestUpdate::CreateUObject(this, &AVornicDocumentNode::OnVRPackageRequestUpdate);
	if (bNetwork)
	{
		Packages.RequestFromUrl(Resolved, Update, FVRPackageKeepNewest(), TMap<FString, FString>());
	}
	else if (FVornicVRPackageManager::IsVRPackage(Resolved))
	{
		Packages.RequestFromFile(Resolved, Update);
	}
	else
	{
		ReadDocumentFromFile(Resolved);
	}
}

void AVornicDocumentNode::LoadDocumentFromGUID()
{
	bReadStarted = true;
	ServerDocState = EVornicDocumentNodeState::eAcquiring;
	UpdateServerDocState();
}

void AVornicDocumentNode::OnVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress)
{
	if (Progress == -1)
	{
		const bool bUsable = Cache && Cache->MetaData && Cache->MetaData->Resources.Num() > 0;
		if (!bUsable)
		{
			ServerDocState = EVornicDocumentNodeState::eInvalid;
			UpdateServerDocState();
		}
		else
		{
			// The resource of the package's kind names the document; a package without one falls back to
			// its own scene file.
			const FString Kind = Cache->MetaData->GetMetaType();
			FString Name = Cache->SceneName;
			for (const TPair<FString, FVRPackageResourcesData>& Resource : Cache->MetaData->Resources)
			{
				if (Resource.Key.Equals(Kind, ESearchCase::IgnoreCase))
				{
					Name = Resource.Value.Id;
					break;
				}
			}
			ReadDocumentFromFile(FPaths::Combine(Cache->PackageDir, Name) + TEXT(".") + Cache->SceneExtension);
		}
	}
	OnPackageRequestUpdate.ExecuteIfBound(Cache, Progress);
}

void AVornicDocumentNode::ReadDocumentFromFile(const FString& Path)
{
	bReadStarted = true;
	ServerDocState = EVornicDocumentNodeState::eReading;
	FVornicReadEventDelegates Delegates;
	Delegates.Finished.BindUObject(this, &AVornicDocumentNode::OnReadSuccess);
	Delegates.Failed.BindUObject(this, &AVornicDocumentNode::OnReadProgress, true);
	Delegates.Progress.BindUObject(this, &AVornicDocumentNode::OnReadProgress, false);
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	UVornicAsyncTaskManager* Tasks = GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
	if (!Tasks)
	{
		UE_LOG(LogTemp, Warning, TEXT("No portal task queue to read %s with"), *Path);
		return;
	}
	Tasks->QueueAsyncTask(new FVornicReadDocumentTask(this, Path, bIsImportOperation, MoveTemp(Delegates)));
}

void AVornicDocumentNode::OnReadSuccess(const FVornicReaderEventData& Data)
{
	ServerDocState = EVornicDocumentNodeState::eLoaded;
	// The game state opens the scene from the reader's record; then whoever bound the delegate hears.
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		if (IsMainDocument())
		{
			GameState->OnSceneOpen(Data);
		}
	}
	ReadSuccessDelegate.ExecuteIfBound(Data);
	OnReadingProgressChanged.Broadcast(100);
	UpdateServerDocState();
}

void AVornicDocumentNode::OnReadProgress(const FVornicReadOperation* Operation, bool bFailed)
{
	if (!bFailed)
	{
		OnDocumentReadProgress.ExecuteIfBound(Operation);
		OnReadingProgressChanged.Broadcast(Operation ? Operation->ProgressPercent : 0);
		return;
	}
	// One failure of a file that is still there is answered by acquiring the package anew. Only a file
	// the package manager unpacked into its own folders is deleted.
	if (!DocumentPath.IsEmpty() && Operation && !bRetriedAfterReadFailure && !Operation->FilePath.IsEmpty()
		&& FPaths::FileExists(Operation->FilePath) && FVornicVRPackageManager::IsInsideTempPackages(Operation->FilePath))
	{
		bRetriedAfterReadFailure = true;
		IFileManager::Get().Delete(*Operation->FilePath, false, true, true);
		LoadDocument();
		return;
	}
	ServerDocState = EVornicDocumentNodeState::eInvalid;
	OnDocumentReadFailed.ExecuteIfBound(Operation);
	OnReadingProgressChanged.Broadcast(-1);
	UpdateServerDocState();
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

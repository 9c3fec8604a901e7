/*
 * Brings a document into the scene: it turns an address or a GUID into a file, queues the read and
 * reports the outcome to the game mode and the player's controller. On a server a successful read
 * sets bLoadedOnServer and a count of net entities, which replicate. A client polls in
 * WaitForNetRep until that many entities have arrived and only then reads the document itself.
 * DocumentState tracks this machine, PlayerDocStates the individual players. Reads end in
 * OnReadSuccess or in OnReadProgress with bFailed set, and both finish by calling
 * UpdateServerDocState.
 */
#include "SceneNodes/VornicDocumentNode.h"
#include "Collab/VornicPackageLanguages.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerController.h"
#include "Networking/VornicPeerModels.h"
#include "HAL/FileManager.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Net/UnrealNetwork.h"
#include "Package/VRPackageMetaData.h"
#include "Managers/VornicPathsManager.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VRPackageTypes.h"
#include "Readers/VornicReadDocumentTask.h"
#include "Readers/VornicReaderActor.h"
#include "System/VornicGameInstance.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "Misc/Redaction.h"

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
		// If the data handed out the main id itself, FMath::Max would move this document to the id
		// after it, so an import cannot take the main document's package.
		PackageID = Data ? FMath::Max(Data->GetNewPackageID(), UVornicData::MainPackageID + 1) : UVornicData::MainPackageID + 1;
	}
	FActorSpawnParameters Params;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	// Construction waits for FinishSpawning, so the entity guid and the main, import and avatar
	// flags are in place before the node begins play.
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
		// The link runs both ways. EndPlay later compares the package's node with itself before it
		// destroys the package.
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
		// Spawning reads nothing; LoadDocument has to be called afterwards and does nothing while
		// the address is empty.
		Node->Url = Path;
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnMainDocumentNodeFromGUID(UWorld* World, FString Guid)
{
	AVornicDocumentNode* Node = SpawnNode(World, true, false);
	if (Node)
	{
		// A node with a GUID and no address is read through LoadDocumentFromGUID.
		Node->GUID = MoveTemp(Guid);
	}
	return Node;
}

AVornicDocumentNode* AVornicDocumentNode::SpawnNewDocumentNode(UWorld* World, FString Path, bool bInIsAvatar)
{
	AVornicDocumentNode* Node = SpawnNode(World, false, bInIsAvatar);
	if (Node)
	{
		Node->Url = MoveTemp(Path);
	}
	return Node;
}

UVornicPackage* AVornicDocumentNode::GetPackage() const
{
	return Package.Get();
}

// bIsMainDocument is not among the replicated properties, so on a client it is the package id that
// identifies the main document.
bool AVornicDocumentNode::IsMainDocument() const
{
	return bIsMainDocument || GetPackageID() == UVornicData::MainPackageID;
}

// The reader is spawned on first use and again once the old one is invalid or being destroyed. The
// result is null when there is no world or the spawn fails.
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

// Picks one of four routes: another user's avatar model, a network package, a local package file,
// or a plain file that is read directly. The first three answer through OnVRPackageRequestUpdate.
// Without an address or a valid entity guid nothing starts and DocumentState stays as it was.
void AVornicDocumentNode::LoadDocument()
{
	if (Url.IsEmpty() || !GetEntityGuid().IsValid())
	{
		return;
	}
	bReadStarted = true;
	DocumentState = EVornicDocumentNodeState::eAcquiring;
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	// The scene's address, once known, is handed to ResolveUrl as the base for this document's own
	// address.
	const FString Base = Packages.GetSceneUrl();
	bool bNetwork = true;
	const FString Resolved = FOnlineSubsystemVornicUtils::ResolveUrl(Url, bNetwork, Base.IsEmpty() ? nullptr : &Base);
	// On a client the address came from the server: it may name a network package, never a file of
	// this machine.
	if (!bNetwork && GetNetMode() == NM_Client)
	{
		UE_LOG(LogTemp, Warning, TEXT("A document address from the server that names a local file is not read: %s"), *FRedaction::Address(Url));
		// A null operation stands for a failure without a file: OnReadProgress then skips its
		// retry and goes straight to the invalid state.
		OnReadProgress(nullptr, true);
		return;
	}
	if (IsMainDocument())
	{
		// Stored before the request goes out, as later documents are resolved against it.
		Packages.SetSceneUrl(Resolved);
	}
	const FOnVRPackageRequestUpdate Update = FOnVRPackageRequestUpdate::CreateUObject(this, &AVornicDocumentNode::OnVRPackageRequestUpdate);
	if (bNetwork && bIsAvatar)
	{
		// A user's avatar or hand model comes from an address another user chose (over the game's
		// replication or a room's relay alike): the bounded download of other users' models.
		if (!VornicPeerModels::Request(Resolved, Update))
		{
			OnReadProgress(nullptr, true);
		}
	}
	else if (bNetwork)
	{
		// The scene's address: fetched on connections apart from the user's.
		FVRPackageBounds Bounds;
		Bounds.Pool = EHttpConnectionPool::Composed;
		Packages.RequestFromUrl(Resolved, Update, FVRPackageKeepNewest(), TMap<FString, FString>(), Bounds);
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

// Reads a package that already lies unpacked in the Packages folder. The folder and its json file
// both carry the GUID as name, and the vrsim resource in that json names the scene: an Id of Hall
// leads to Hall.vrsim in the same folder.
void AVornicDocumentNode::LoadDocumentFromGUID()
{
	if (GUID.IsEmpty() || !GetEntityGuid().IsValid())
	{
		return;
	}
	bReadStarted = true;
	// The GUID names a folder of the package folder: nothing that could leave it.
	if (!FConfinedPath::IsGuidText(GUID))
	{
		UE_LOG(LogTemp, Warning, TEXT("A package GUID that is not GUID text is not read: %s"), *GUID);
		return;
	}
	const FString Folder = FPaths::Combine(FVornicPathsManager::Get()->GetDataDirectory(), TEXT("Packages"), GUID);
	FString JsonText;
	if (!FFileHelper::LoadFileToString(JsonText, *FPaths::Combine(Folder, GUID + TEXT(".json"))))
	{
		return;
	}
	FString LanguagesText;
	VornicPackageLanguages::LoadFileText(Folder, LanguagesText);
	FVRPackageMetaData MetaData;
	if (!MetaData.Deserialize(JsonText, LanguagesText))
	{
		return;
	}
	const FVRPackageResourcesData* Scene = nullptr;
	for (const TPair<FString, FVRPackageResourcesData>& Resource : MetaData.Resources)
	{
		// Keys are compared without regard to case, and the first match wins.
		if (Resource.Key.Equals(TEXT("vrsim"), ESearchCase::IgnoreCase))
		{
			Scene = &Resource.Value;
			break;
		}
	}
	// The Id comes from the metadata and becomes part of a path, so it has to be a plain name
	// before it is joined to the folder.
	if (!Scene || !FConfinedPath::IsPlainName(Scene->Id))
	{
		return;
	}
	const FString Path = FPaths::Combine(Folder, Scene->Id + TEXT(".vrsim"));
	if (!FPaths::FileExists(Path))
	{
		return;
	}
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SetSupportedVoiceCommandsLanguages(MetaData.Languages);
		GameState->SetSupportedWrittenLanguages(MetaData.TranslationLanguages);
	}
	ReadDocumentFromFile(Path);
}

// Returns an empty string when the name is refused, which ReadDocumentFromFile treats as a failed
// read. The extension is added here, so the name must come without one: PackageDir P, Id Hall and
// SceneExtension vrsim give P/Hall.vrsim.
FString AVornicDocumentNode::DocumentFileOf(const FVRPackageCache& Cache)
{
	// The resource of the package's kind names the document; a package without one falls back to
	// its own scene file. A name that is not a plain file name of the package folder names nothing.
	const FString Kind = Cache.MetaData ? Cache.MetaData->GetMetaType() : FString();
	FString Name = Cache.SceneName;
	if (Cache.MetaData)
	{
		for (const TPair<FString, FVRPackageResourcesData>& Resource : Cache.MetaData->Resources)
		{
			if (Resource.Key.Equals(Kind, ESearchCase::IgnoreCase))
			{
				Name = Resource.Value.Id;
				break;
			}
		}
	}
	if (!FConfinedPath::IsPlainName(Name))
	{
		return FString();
	}
	return FPaths::Combine(Cache.PackageDir, Name) + TEXT(".") + Cache.SceneExtension;
}

void AVornicDocumentNode::OnVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress)
{
	// A progress of -1 marks the end of the request, good or bad, and the cache tells which; other
	// values are only passed on to the listener.
	if (Progress == -1)
	{
		const bool bUsable = Cache && Cache->MetaData && Cache->MetaData->Resources.Num() > 0;
		if (!bUsable)
		{
			DocumentState = EVornicDocumentNodeState::eInvalid;
			UpdateServerDocState();
		}
		else if (GetNetMode() == NM_Client && !IsMainDocument())
		{
			// A client reads an import once the server has read it and its entities have arrived.
			PackageCache = Cache;
		}
		else
		{
			ReadDocumentFromFile(DocumentFileOf(*Cache));
		}
	}
	// Called after the handling above, so on the final update a listener finds DocumentState
	// already changed.
	OnPackageRequestUpdate.ExecuteIfBound(Cache, Progress);
}

// The local, downloaded and GUID routes all meet here. The method only queues the work; the
// outcome comes back through the three delegates.
void AVornicDocumentNode::ReadDocumentFromFile(const FString& Path)
{
	bReadStarted = true;
	// A package whose metadata names its document outside its folder names no file to read.
	if (Path.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("A package whose document name is not a plain file name is not read (%s)"), *FRedaction::Address(Url));
		OnReadProgress(nullptr, true);
		return;
	}
	DocumentState = EVornicDocumentNodeState::eReading;
	FVornicReadEventDelegates Delegates;
	Delegates.Finished.BindUObject(this, &AVornicDocumentNode::OnReadSuccess);
	// Failure and progress share one method: the task supplies the operation, and the value bound
	// here fills bFailed.
	Delegates.Failed.BindUObject(this, &AVornicDocumentNode::OnReadProgress, true);
	Delegates.Progress.BindUObject(this, &AVornicDocumentNode::OnReadProgress, false);
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	UVornicAsyncTaskManager* Tasks = GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
	if (!Tasks)
	{
		// A read that cannot be queued fails at once rather than leave the node reading for ever.
		UE_LOG(LogTemp, Warning, TEXT("No portal task queue to read %s with"), *FPaths::GetCleanFilename(Path));
		OnReadProgress(nullptr, true);
		return;
	}
	// No pointer to the task is kept, so the delegates are the node's only link to the running
	// read.
	Tasks->QueueAsyncTask(new FVornicReadDocumentTask(this, Path, bIsImportOperation, MoveTemp(Delegates)));
}

void AVornicDocumentNode::OnReadSuccess(const FVornicReaderEventData& Data)
{
	UWorld* World = GetWorld();
	const ENetMode Mode = GetNetMode();
	if (Mode == NM_DedicatedServer || Mode == NM_ListenServer)
	{
		// Clients wait for every net entity of the package (the node itself aside).
		const UVornicPackage* Read = GetPackage();
		// The node is left out of the count, as it is in CanClientStartLoad. Twelve net entities
		// with the node among them give 11; if the package holds no entry for the node, the count
		// stays 12.
		ServerNetEntities = Read ? Read->GetNumNetEntities() - (Read->GetEntityRef(GetEntityGuid()) ? 1 : 0) : 0;
		bLoadedOnServer = true;
	}
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (IsMainDocument() && GameState)
	{
		if (Mode == NM_Client)
		{
			if (UVornicViewerSceneManager* Manager = GameState->GetSceneManager())
			{
				Manager->SetTheScene(this);
			}
		}
		// The navigation this machine's user joined with is the one the scene starts in.
		UGameInstance* GameInstance = GetGameInstance();
		const AVornicController* Local = GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController(World)) : nullptr;
		if (IsValid(Local) && !Local->IsActorBeingDestroyed())
		{
			// Set ahead of OnSceneOpen, so the code that opens the scene finds this mode in
			// StartData.
			GameState->StartData.NavigationType = Local->GetMultiPlayerNavigationModeOption();
		}
		GameState->OnSceneOpen(Data);
	}
	// Changed before the delegates fire and before UpdateServerDocState, which sends the value
	// DocumentState has at that moment.
	DocumentState = EVornicDocumentNodeState::eLoaded;
	OnDocumentReadFinished.ExecuteIfBound(Data);
	OnReadingProgressChanged.Broadcast(100);
	UpdateServerDocState();
}

// Serves both running progress and failure. A failure either starts one more load or makes the
// node invalid for good measure of all listeners.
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
	if (!Url.IsEmpty() && Operation && !bRetriedAfterReadFailure && !Operation->FilePath.IsEmpty()
		&& FPaths::FileExists(Operation->FilePath) && FVornicVRPackageManager::IsInsideTempPackages(Operation->FilePath))
	{
		// Raised before LoadDocument because that call can fail and come back here at once; with
		// the flag up, a second failure falls through to the invalid state instead of looping.
		bRetriedAfterReadFailure = true;
		// Removed before loading again, so that the second attempt does not pick up the same file.
		IFileManager::Get().Delete(*Operation->FilePath, false, true, true);
		LoadDocument();
		return;
	}
	DocumentState = EVornicDocumentNodeState::eInvalid;
	OnDocumentReadFailed.ExecuteIfBound(Operation);
	// Listeners of this one event tell the cases apart by value: -1 for failure, 100 for the
	// finished read, and the operation's percentage in between.
	OnReadingProgressChanged.Broadcast(-1);
	UpdateServerDocState();
}

// A player without an entry counts as pending.
EVornicDocumentNodeState AVornicDocumentNode::GetPlayerDocState(int32 PlayerId) const
{
	const EVornicDocumentNodeState* State = PlayerDocStates.Find(PlayerId);
	return State ? *State : EVornicDocumentNodeState::ePending;
}

void AVornicDocumentNode::SetPlayerDocState(int32 PlayerId, EVornicDocumentNodeState State)
{
	PlayerDocStates.Add(PlayerId, State);
	OnPlayerDocStateChanged.Broadcast(PlayerId, State);
}

void AVornicDocumentNode::RemovePlayerState(int32 PlayerId)
{
	PlayerDocStates.Remove(PlayerId);
	// Pending is what GetPlayerDocState returns once the entry is gone, so listeners are told the
	// same value they would read.
	OnPlayerDocStateChanged.Broadcast(PlayerId, EVornicDocumentNodeState::ePending);
}

// Looks only at players that have an entry: with none the answer is true, and a player who has not
// reported yet does not hold it back. IsLoadedOnAllClients starts from the controllers instead and
// counts such a player as not loaded.
bool AVornicDocumentNode::IsAllPlayersFinishedReading() const
{
	for (const TPair<int32, EVornicDocumentNodeState>& Entry : PlayerDocStates)
	{
		if (Entry.Value != EVornicDocumentNodeState::eLoaded)
		{
			return false;
		}
	}
	return true;
}

// The two results are independent. One player loaded and one invalid give bAllLoaded false and
// bAnyFailed true; one loaded and one pending give false for both. Without a world or any
// controller the answer is all loaded and none failed.
void AVornicDocumentNode::IsLoadedOnAllClients(bool& bAllLoaded, bool& bAnyFailed) const
{
	bAllLoaded = true;
	bAnyFailed = false;
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	for (TActorIterator<AVornicController> It(World); It; ++It)
	{
		const AVornicController* Controller = *It;
		if (!IsValid(Controller) || Controller->IsActorBeingDestroyed())
		{
			continue;
		}
		const EVornicDocumentNodeState State = GetPlayerDocState(Controller->GetPlayerID());
		bAllLoaded = bAllLoaded && State == EVornicDocumentNodeState::eLoaded;
		bAnyFailed = bAnyFailed || State == EVornicDocumentNodeState::eInvalid;
	}
}

// A dedicated server tells only its game mode and a client only reports through its controller. A
// listen server does both, since it is the server and also has a local player. In a standalone
// game nothing is sent.
void AVornicDocumentNode::UpdateServerDocState()
{
	UWorld* World = GetWorld();
	const ENetMode Mode = GetNetMode();
	if (!World || Mode == NM_Standalone)
	{
		return;
	}
	if (Mode == NM_DedicatedServer || Mode == NM_ListenServer)
	{
		if (AVornicViewerGameMode* GameMode = World->GetAuthGameMode<AVornicViewerGameMode>())
		{
			GameMode->NotifyServerDocumentState(this, DocumentState);
		}
	}
	if (Mode == NM_ListenServer || Mode == NM_Client)
	{
		UGameInstance* GameInstance = World->GetGameInstance();
		if (AVornicController* Local = GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController(World)) : nullptr)
		{
			Local->Server_NotifyDocumentState(this, DocumentState);
		}
	}
}

// Replication and loading on a client ------------------------------------------------------------

void AVornicDocumentNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicDocumentNode, Url);
	DOREPLIFETIME(AVornicDocumentNode, GUID);
	DOREPLIFETIME(AVornicDocumentNode, bIsAvatar);
	DOREPLIFETIME(AVornicDocumentNode, bLoadedOnServer);
	DOREPLIFETIME(AVornicDocumentNode, ServerNetEntities);
	DOREPLIFETIME(AVornicDocumentNode, bIsImportOperation);
}

void AVornicDocumentNode::BeginPlay()
{
	Super::BeginPlay();
	// A node that arrives with the flag already set starts waiting here; when the flag changes
	// later, OnRep_LoadedOnServer does it. If both run, bClientLoadStarted keeps the load from
	// starting twice.
	if (GetNetMode() == NM_Client && bLoadedOnServer)
	{
		WaitForNetRep();
	}
}

void AVornicDocumentNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld())
	{
		// Stops the poll, so WaitForNetRep is not called on a node that has ended play.
		World->GetTimerManager().ClearTimer(NetRepTimer);
	}
	Super::EndPlay(EndPlayReason);
	// Only the destruction of the actor itself on the authority ends the package. A level change
	// or quitting gives another reason, and a client leaves the package alone.
	if (EndPlayReason == EEndPlayReason::Destroyed && HasAuthority())
	{
		UWorld* World = GetWorld();
		AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		UVornicPackage* Own = Data ? Data->GetPackage(GetPackageID()) : nullptr;
		// Only the package this node owns: a package that names another document node under the
		// same id is that node's to end.
		if (Own && Own->GetDocumentNode() == this)
		{
			Data->DestroyPackage(GetPackageID());
		}
	}
}

// Runs on a client after the node's first replicated values have been applied, so the package id
// taken from them can be used here.
void AVornicDocumentNode::PostNetInit()
{
	Super::PostNetInit();
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GetNetMode() != NM_Client || !GameState)
	{
		return;
	}
	// The client's copy of the document owns its package as the server's node does; the entities
	// that replication brought before it join the package now.
	if (UVornicData* Data = GameState->GetVornicData())
	{
		if (UVornicPackage* Own = Data->CreateNewPackage(GetPackageID()))
		{
			Own->SetDocumentNode(this);
			Package = Own;
		}
	}
	if (IsMainDocument())
	{
		if (UVornicViewerSceneManager* Manager = GameState->GetSceneManager())
		{
			Manager->SetTheScene(this);
		}
	}
}

void AVornicDocumentNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	if (!HasAuthority() && GetBaseComponent() && GetVornicTransform())
	{
		// On a client the component already holds the pose, so the record is brought into line
		// with it and not the reverse.
		GetVornicTransform()->SetTransformWithoutUpdate(GetBaseComponent()->GetRelativeTransform());
	}
}

void AVornicDocumentNode::OnRep_LoadedOnServer()
{
	// A node that is already reading, loaded or invalid does not go back to waiting.
	if (bLoadedOnServer && (DocumentState == EVornicDocumentNodeState::ePending || DocumentState == EVornicDocumentNodeState::eAcquiring))
	{
		WaitForNetRep();
	}
}

// Tests whether this client has what it needs to read: an address or GUID, the server's finished
// read, a loaded game state, the package and its entities. WaitForNetRep asks again on each pass,
// so a false answer only means not yet.
bool AVornicDocumentNode::CanClientStartLoad() const
{
	if ((Url.IsEmpty() && GUID.IsEmpty()) || !GetEntityGuid().IsValid() || !bLoadedOnServer)
	{
		return false;
	}
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState || !GameState->IsGameStateLoaded())
	{
		return false;
	}
	UVornicData* Data = GameState->GetVornicData();
	// An import also waits for the main package, while the main document cannot wait for itself.
	if (!Data || (!IsMainDocument() && !Data->IsMainPackageLoaded()))
	{
		return false;
	}
	UVornicPackage* Target = Data->GetPackage(GetPackageID());
	if (!Target)
	{
		return false;
	}
	// The server's count (the node itself aside) arrives with the node; a package without net
	// entities has nothing to wait for.
	const int32 Own = Target->GetEntityRef(GetEntityGuid()) ? 1 : 0;
	// The package's own total includes the node if it is registered there, so the one left out on
	// the server is added back.
	Target->ServerNumNetEntites = ServerNetEntities + Own;
	// With ServerNetEntities at 11, a package holding 12 with the node passes, as 12 - 1 reaches
	// 11; one holding 10 gives 9 and the wait goes on.
	return ServerNetEntities == 0 || Target->GetNumNetEntities() - Own >= ServerNetEntities;
}

// Polls until the load can start. Each pass either starts it once or arms the timer for another
// try.
void AVornicDocumentNode::WaitForNetRep()
{
	// A read that has started is not started again.
	if (bClientLoadStarted)
	{
		return;
	}
	if (CanClientStartLoad())
	{
		if (IsMainDocument())
		{
			// Raised before the call, so a further trigger from BeginPlay, the replicated flag or
			// the timer finds the load already started.
			bClientLoadStarted = true;
			Client_LoadDocument();
			return;
		}
		// The entities of an import may be complete while its package is still on the way; the
		// code then falls through to the timer and looks again.
		if (PackageCache)
		{
			bClientLoadStarted = true;
			ClientReadDocument();
			return;
		}
	}
	if (UWorld* World = GetWorld())
	{
		// Two frames, but at least 0.05 seconds: a frame of 0.016 gives 0.032 and is raised to
		// 0.05, while a slow frame of 0.1 waits 0.2.
		const float Delay = FMath::Max(0.05f, 2.0f * World->GetDeltaSeconds());
		// A one-shot timer on a single handle: setting it again replaces a pending one, so several
		// triggers still share one poll.
		World->GetTimerManager().SetTimer(NetRepTimer, this, &AVornicDocumentNode::WaitForNetRep, Delay, false);
	}
}

void AVornicDocumentNode::Client_LoadDocument()
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (IsMainDocument() && GameState)
	{
		if (UVornicViewerSceneManager* Manager = GameState->GetSceneManager())
		{
			Manager->SetTheScene(this);
		}
		UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
		if (UVornicPartyManager* Party = GameInstance ? GameInstance->GetSubsystem<UVornicPartyManager>() : nullptr; Party && Party->AmIInLobby())
		{
			// Called before the load below, so the party's watcher is in place when the first
			// progress is broadcast.
			Party->WatchDocumentReadingProgress(this);
		}
	}
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		Package = Data->GetPackage(GetPackageID());
	}
	// The GUID is used only when there is no address. A package that has already arrived is read
	// directly, without a second request.
	if (Url.IsEmpty())
	{
		LoadDocumentFromGUID();
	}
	else if (PackageCache)
	{
		ClientReadDocument();
	}
	else
	{
		LoadDocument();
	}
}

void AVornicDocumentNode::ClientReadDocument()
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		// PostNetInit leaves Package unset if the game state had not arrived by then, so it is
		// looked up again before the read.
		Package = Data->GetPackage(GetPackageID());
	}
	if (PackageCache && PackageCache->MetaData)
	{
		// The file is chosen by the same DocumentFileOf that the server uses, so the same package
		// leads to the same document on both sides.
		ReadDocumentFromFile(DocumentFileOf(*PackageCache));
	}
}

// The node of one scene document: what is read into the scene from a file or a package, and every
// player's progress in reading it (kept on the server).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicReaderTypes.h"
#include "Readers/VornicReadOperation.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicDocumentNode.generated.h"

class AVornicReaderActor;
class UVornicPackage;
struct FVRPackageCache;

DECLARE_DELEGATE_OneParam(FVornicDocumentReadSuccess, const FVornicReaderEventData&);
DECLARE_DELEGATE_TwoParams(FVornicDocumentPackageUpdate, TSharedPtr<FVRPackageCache>, int32);
// Reading progress for any listener: the read's percentage, 100 when read, -1 when it failed.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicDocumentReadingProgress, int32);
// Player id and new state; the state is ePending when the player's entry was removed.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicDocumentPlayerStateChanged, int32, EVornicDocumentNodeState);

UCLASS()
class VORNICRIZIZIRI_API AVornicDocumentNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// The scene's main document node for a scene file path.
	static AVornicDocumentNode* SpawnMainDocumentNode(UWorld* World, const FString& Path);
	// The scene's main document node for a package of the local package folder.
	static AVornicDocumentNode* SpawnMainDocumentNodeFromGUID(UWorld* World, FString PackageGuid);
	// A further document node for a path (imports, avatars, hands).
	static AVornicDocumentNode* SpawnNewDocumentNode(UWorld* World, FString Path, bool bIsAvatar);

	// Acquires the package the node's address names (downloaded, unpacked or opened) and reads its
	// document; the read-success delegate runs when it was read.
	void LoadDocument();
	// Reads the document of a package already in the local package folder (by the node's GUID).
	void LoadDocumentFromGUID();
	// Queues the read of one document file on the portal task queue.
	void ReadDocumentFromFile(const FString& Path);
	// The package manager's reports of this node's request.
	void OnVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress);
	// The reader's report of a successful read.
	void OnReadSuccess(const FVornicReaderEventData& Data);
	// Read progress (bFailed false) and the read's failure (true); one failure of a read file is
	// answered by deleting the file and acquiring the package again.
	void OnReadProgress(const FVornicReadOperation* Operation, bool bFailed);

	// Engine overrides.
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void PostNetInit() override;
	// On a machine without authority the node's document transform takes the node's pose.
	void FinalizeLoad() override;

	// Loading on a client ---------------------------------------------------------------------------
	UFUNCTION()
	void OnRep_LoadedOnServer();
	// True once the server has read the document, the game state is loaded, the main package is
	// loaded (for other documents) and every net entity of this node's package has arrived.
	bool CanClientStartLoad() const;
	// Starts the client's read when it may start; otherwise looks again after a short while.
	void WaitForNetRep();
	void Client_LoadDocument();
	// Reads the document of the package the client's request brought.
	void ClientReadDocument();

	// The actor that reads and builds this node's documents (spawned at the origin on first use).
	AVornicReaderActor* GetReaderActor();
	UVornicPackage* GetPackage() const;
	int32 GetPackageID() const { return GetEntityGuid().PackageID; }
	int32 GetEntityType() const override { return 16; }

	// Per-player reading states (kept on the server) ----------------------------------------------
	EVornicDocumentNodeState GetPlayerDocState(int32 PlayerId) const;
	void SetPlayerDocState(int32 PlayerId, EVornicDocumentNodeState State);
	// Removes the entry (if any); the change delegate runs in either case.
	void RemovePlayerState(int32 PlayerId);
	// True when every recorded player state is eLoaded (also when none is recorded).
	bool IsAllPlayersFinishedReading() const;
	// Over the world's live viewer controllers: all loaded, and any failed.
	void IsLoadedOnAllClients(bool& bAllLoaded, bool& bAnyFailed) const;
	bool IsMainDocument() const;
	// Reports this machine's state: a server to its game mode, a listen server's or a client's
	// local player to the server.
	void UpdateServerDocState();

	const FString& GetDocumentPath() const { return Url; }
	const FString& GetPackageGuid() const { return GUID; }
	bool IsReadStarted() const { return bReadStarted; }
	bool IsLoadedOnServer() const { return bLoadedOnServer; }
	EVornicDocumentNodeState GetServerDocState() const { return DocumentState; }
	// The document's loading state on this machine: 0 pending, 1 acquiring, 2 reading, 3 loaded,
	// 4 invalid.
	uint8 GetDocumentState() const { return uint8(DocumentState); }

	FVornicDocumentReadSuccess OnDocumentReadFinished;
	FVornicDocumentPackageUpdate OnPackageRequestUpdate;
	FVornicReadOperationDelegate OnDocumentReadFailed;
	FVornicReadOperationDelegate OnDocumentReadProgress;
	FVornicDocumentReadingProgress OnReadingProgressChanged;
	// Set for a document added to a scene (import, avatar, hand); cleared for the main document.
	UPROPERTY(Replicated)
	bool bIsImportOperation = false;
	FVornicDocumentPlayerStateChanged OnPlayerDocStateChanged;
	// The game server that reads this node (set before a read by package GUID).
	FString GameServerName;
	// Avatar and hand documents stay hidden at the end of loading, on every machine.
	UPROPERTY(Replicated)
	bool bIsAvatar = false;

private:
	static AVornicDocumentNode* SpawnNode(UWorld* World, bool bMain, bool bIsAvatar);
	// The document file of a finished package request: the package kind's resource entry.
	static FString DocumentFileOf(const FVRPackageCache& Cache);

	// Path or address of the package or document; empty for a node loaded by GUID.
	UPROPERTY(Replicated)
	FString Url;
	// A package of the local package folder, used when Url is empty.
	UPROPERTY(Replicated)
	FString GUID;
	// The server has read the document (releases the clients).
	UPROPERTY(ReplicatedUsing = OnRep_LoadedOnServer)
	bool bLoadedOnServer = false;
	// The number of net entities of the package on the server once it has read it; a client reads
	// when its own count has reached it.
	UPROPERTY(Replicated)
	int32 ServerNetEntities = 0;
	TSharedPtr<FVRPackageCache> PackageCache;
	FTimerHandle NetRepTimer;
	bool bIsMainDocument = false;
	bool bReadStarted = false;
	// A client read was started by WaitForNetRep (it starts once).
	bool bClientLoadStarted = false;
	bool bRetriedAfterReadFailure = false;
	TWeakObjectPtr<UVornicPackage> Package;
	TWeakObjectPtr<AVornicReaderActor> ReaderActor;
	EVornicDocumentNodeState DocumentState = EVornicDocumentNodeState::ePending;
	TMap<int32, EVornicDocumentNodeState> PlayerDocStates;
};

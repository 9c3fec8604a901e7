// The node of one scene document: what is read into the scene from a file or a package, and every
// player's progress in reading it (kept on the server).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicReaderTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicDocumentNode.generated.h"

DECLARE_DELEGATE_OneParam(FVornicDocumentReadSuccess, const FVornicReaderEventData&);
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

	// Starts reading the node's document; the read-success delegate runs when it was read.
	void LoadDocument();
	void LoadDocumentFromGUID();
	// The reader's report of a successful read.
	void OnReadSuccess(const FVornicReaderEventData& Data);

	EVornicDocumentNodeState GetPlayerDocState(int32 PlayerId) const;
	void SetPlayerDocState(int32 PlayerId, EVornicDocumentNodeState State);
	void RemovePlayerState(int32 PlayerId);
	// True when every recorded player state is eLoaded (also when none is recorded).
	bool IsAllPlayersFinishedReading() const;
	bool IsMainDocument() const { return bIsMainDocument; }
	// Tells the world's game mode about the server's own reading of this node.
	void UpdateServerDocState();

	const FString& GetDocumentPath() const { return DocumentPath; }
	const FString& GetPackageGuid() const { return PackageGuid; }
	bool IsReadStarted() const { return bReadStarted; }
	EVornicDocumentNodeState GetServerDocState() const { return ServerDocState; }
	// The document's loading state on this machine: 0 pending, 1 acquiring, 2 reading, 3 loaded,
	// 4 invalid.
	uint8 GetDocumentState() const { return uint8(ServerDocState); }

	FVornicDocumentReadSuccess ReadSuccessDelegate;
	FVornicDocumentPlayerStateChanged OnPlayerDocStateChanged;
	// The game server that reads this node (set before a read by package GUID).
	FString GameServerName;
	// Avatar and hand documents stay hidden at the end of loading, on every machine.
	UPROPERTY(Replicated)
	bool bIsAvatar = false;

private:
	static AVornicDocumentNode* SpawnNode(UWorld* World, bool bMain);

	FString DocumentPath;
	FString PackageGuid;
	bool bIsMainDocument = false;
	bool bReadStarted = false;
	EVornicDocumentNodeState ServerDocState = EVornicDocumentNodeState::ePending;
	TMap<int32, EVornicDocumentNodeState> PlayerStates;
};

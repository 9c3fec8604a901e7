// The party and game-session driver of the game instance: the lobby this machine is in and, on a
// dedicated server, the lobby, server and package it serves.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/WeakObjectPtr.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicPartyManager.generated.h"

class AVornicDocumentNode;
class FOnlinePartyId;
class FOnlinePartyVornic;
class UVornicAsyncTaskManager;
struct FVRPackageMetaData;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnPartyEvent, bool, Successful);

UCLASS()
class VORNICRIZIZIRI_API UVornicPartyManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	bool AmIInLobby() const { return bInLobby; }
	void SetInLobby(bool bIn) { bInLobby = bIn; }
	// Ends the lobby's game session from the dedicated server.
	void EndGameSessionFromDedicatedServer();
	bool IsGameSessionEndRequested() const { return bGameSessionEndRequested; }
	// Follows the reading progress of the server's main document.
	void WatchDocumentReadingProgress(AVornicDocumentNode* Document);
	AVornicDocumentNode* GetWatchedDocument() const;
	// Reads an invitation link (base64 JSON with "invite_guid" and "host_name"); false when it
	// does not hold both.
	bool OnInviteLinkData(FString Link);

	// Dedicated-server fields set by the game mode.
	FString DedicatedLobbyGuid;
	FString DedicatedGameServerName;
	FString DedicatedPackageGuid;
	FDateTime DedicatedStartTime;
	// Bound by the game mode: the first to its scene start, the second to nothing.
	FSimpleDelegate DedicatedServerStartSceneCallback;
	FSimpleDelegate DedicatedServerSecondCallback;

	// The current lobby as its package tasks see it -------------------------------------------------
	// The local user's id equals the lobby host's (any case).
	bool AmIHost() const;
	UVornicAsyncTaskManager* GetAsyncTaskManager() const;
	// The local user's current lobby; null when there is none.
	TSharedPtr<FOnlinePartyVornic> GetMyPartyVornic() const;
	// Forgets the lobby: its id, host, package GUID and record.
	void Reset();
	// Null while not in a lobby; its text is the lobby GUID.
	TSharedPtr<const FOnlinePartyId> PartyId;
	FString HostId;
	FString CurrentVRPackageGUID;
	TSharedPtr<FVRPackageMetaData> CurrentVRPackage;
	// The lobby's package record is known (true) or could not be had (false).
	UPROPERTY()
	FOnPartyEvent OnNewVRPackage;

	FString InviteGuid;
	FString InviteHostName;
	// The launch description's "invite" and "schedule" values.
	FString LaunchInvite;
	FString LaunchSchedule;

private:
	void OnPostParsingLaunchData();
	void OnAppEnterBackground() {}
	void OnAppEnteredForeground() {}

	bool bInLobby = false;
	bool bGameSessionEndRequested = false;
	TWeakObjectPtr<AVornicDocumentNode> WatchedDocument;
};

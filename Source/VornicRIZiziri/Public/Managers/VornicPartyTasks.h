// The party's tasks on the portal task queue: travel into a game server and back to the portal,
// joining a lobby's party, the game-server allocation, the end of a lobby game session, the forced
// leave of old lobbies, the party package and its metadata and download.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicServerTasks.h"
#include "UObject/WeakObjectPtr.h"

class FUniqueNetId;
class FOnlinePartyId;
class IOnlinePartySystem;
class UVornicPartyManager;
class UWorld;

// How long a join waits for the party interface, and an allocation for the web service: by default,
// unless the game ini's [VornicOnlineTasks] JoinPartyTimeoutSeconds and AllocateServerTimeoutSeconds
// say otherwise (read as the task is made).
inline constexpr double VornicJoinPartyTimeoutSeconds = 30.0;
inline constexpr double VornicAllocateServerTimeoutSeconds = 60.0;
VORNICRIZIZIRI_API double VornicJoinPartySeconds();
VORNICRIZIZIRI_API double VornicAllocateServerSeconds();

// Binds to the next map load; the task is done once any map has loaded.
class VORNICRIZIZIRI_API FVornicMapLoadTask : public FVornicAsyncTask
{
public:
	~FVornicMapLoadTask() override;

protected:
	explicit FVornicMapLoadTask(UWorld* InWorld);
	void BindMapLoad();
	void OnPostLoadMapWithWorld(UWorld* Loaded);

	TWeakObjectPtr<UWorld> World;
	FDelegateHandle MapLoadHandle;
};

// Makes the world's first player controller travel to the URL; done with the next map load.
class VORNICRIZIZIRI_API FVornicClientTravelTask : public FVornicMapLoadTask
{
public:
	FVornicClientTravelTask(UWorld* InWorld, FString InUrl) : FVornicMapLoadTask(InWorld), Url(MoveTemp(InUrl)) {}
	void Initialize() override;
	FString ToString() const override { return FString(); }
	const FString& GetUrl() const { return Url; }

private:
	FString Url;
};

// Returns the game instance to the portal level; done with the next map load.
class VORNICRIZIZIRI_API FVornicBackToPortalTask : public FVornicMapLoadTask
{
public:
	FVornicBackToPortalTask(UWorld* InWorld, FString InText) : FVornicMapLoadTask(InWorld), Text(MoveTemp(InText)) {}
	void Initialize() override;
	FString ToString() const override { return TEXT("FVornicBackToPortalTask"); }

private:
	FString Text;
};

// Joins the party of a lobby through the party interface; records the party in the manager and
// tells the manager's join event.
class VORNICRIZIZIRI_API FVornicJoinPartyTask : public FVornicAnchoredTask
{
public:
	FVornicJoinPartyTask(UVornicPartyManager* InManager, TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> InParties,
		TSharedPtr<const FUniqueNetId> InLocalUserId, FString InLobbyGuid);
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;
	FString ToString() const override { return TEXT("FVornicJoinPartyTask"); }

	int8 GetResult() const { return Result; }

private:
	TWeakObjectPtr<UVornicPartyManager> Manager;
	TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> Parties;
	TSharedPtr<const FUniqueNetId> LocalUserId;
	FString LobbyGuid;
	TSharedPtr<const FOnlinePartyId> JoinedPartyId;
	int8 Result = 0;
};

// Asks the web service for a game server for the manager's party; a failure clears the party's
// package, tells the game-session event and shows "AllocationError".
class VORNICRIZIZIRI_API FVornicAllocateDedicatedServerTask : public FVornicAnchoredTask
{
public:
	explicit FVornicAllocateDedicatedServerTask(UVornicPartyManager* InManager);
	void Initialize() override;
	void Finalize() override;
	FString ToString() const override { return TEXT("FVornicAllocateDedicatedServerTask"); }

private:
	TWeakObjectPtr<UVornicPartyManager> Manager;
};

// Tells the web service that the lobby's game session ended.
class VORNICRIZIZIRI_API FVornicEndPartyGameSessionTask : public FVornicAnchoredTask
{
public:
	FVornicEndPartyGameSessionTask(FString InLobbyGuid, FString InGameSessionGuid)
		: LobbyGuid(MoveTemp(InLobbyGuid)), GameSessionGuid(MoveTemp(InGameSessionGuid))
	{
	}
	void Tick() override;
	FString ToString() const override { return FString::Printf(TEXT("FVornicEndPartyGameSessionTask: %s "), *ErrorMessage); }

private:
	FString LobbyGuid;
	FString GameSessionGuid;
};

// Makes the web service take the user out of every lobby left open.
class VORNICRIZIZIRI_API FVornicForceLeaveOldLobbiesTask : public FVornicAnchoredTask
{
public:
	void Tick() override;
	FString ToString() const override;
};

// On the host: publishes the lobby's package GUID in the party data, waits until the party reports
// data of the "vrpackage_guid" namespace for this party, then (when the GUID changed) adopts it and
// queues the package's metadata and download tasks. Without a party, or when not the host, the
// manager is reset and the task fails; so does a report that never comes within the time-out.
class VORNICRIZIZIRI_API FVornicSetVRPackageGUIDTask : public FVornicAnchoredTask
{
public:
	FVornicSetVRPackageGUIDTask(UVornicPartyManager* InPartyManager, TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> InPartySystem,
		TSharedPtr<const FUniqueNetId> InLocalUserId, FString InVRPackageGUID);
	~FVornicSetVRPackageGUIDTask() override;
	void Initialize() override;
	void Finalize() override;
	FString ToString() const override { return TEXT("FVornicSetVRPackageGUIDTask"); }

	// How long the party has to report the package back ([VornicOnlineTasks] PartyReportTimeoutSeconds).
	static constexpr double ReportTimeoutSeconds = 30.0;
	static double GetReportSeconds();

	// What the party reported (set by the party-data handler).
	FString ReceivedPartyId;
	FName ReceivedNamespace;
	FString ReceivedVRPackageGUID;

private:
	void Unbind();

	TWeakObjectPtr<UVornicPartyManager> PartyManager;
	TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> PartySystem;
	TSharedPtr<const FUniqueNetId> LocalUserId;
	FString VRPackageGUID;
	FDelegateHandle PartyDataReceivedHandle;
};

// Makes the manager's current package record known (settings database first, else the web service,
// whose record is stored there too), then tells the manager's package-ready event. An empty package
// GUID succeeds at once; a record the web service does not give clears the manager's record.
class VORNICRIZIZIRI_API FOnlineAsyncTaskVornicOnNewVRPackage : public FVornicAnchoredTask
{
public:
	explicit FOnlineAsyncTaskVornicOnNewVRPackage(UVornicPartyManager* InPartyManager);
	void Initialize() override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;
	FString ToString() const override;

private:
	TWeakObjectPtr<UVornicPartyManager> PartyManager;
	bool bFoundLocally = false;
	// The GUID and record the task was started for.
	FString VRPackageGUID;
	TSharedPtr<struct FVRPackageMetaData> Found;
};

// A lobby member's download of the manager's current package into the packages folder: the room
// hears 0 at the start, each 10 per cent step, then 100 or -1 when the task is delivered. Without a
// party or a game session it fails at once and tells the room nothing.
class VORNICRIZIZIRI_API FOnlineAsyncTaskVornicDownloadVRPackage : public FVornicServerDownloadVRPackgeTask
{
public:
	explicit FOnlineAsyncTaskVornicDownloadVRPackage(UVornicPartyManager* InPartyManager);
	void Initialize() override;
	void Finalize() override;
	FString ToString() const override;

private:
	TWeakObjectPtr<UVornicPartyManager> PartyManager;
	// The lobby's ids were taken: the room is told how the download ended.
	bool bInLobby = false;
};

// Fetches a scheduled session; the manager keeps it, or forgets the one it had when the fetch fails.
class VORNICRIZIZIRI_API FVornicGetScheduledSessionTask : public FVornicAnchoredTask
{
public:
	FVornicGetScheduledSessionTask(UVornicPartyManager* InManager, FString InSessionGuid);
	void Initialize() override;
	void Finalize() override;
	FString ToString() const override { return TEXT("FVornicGetScheduledSessionStatusTask"); }

private:
	TWeakObjectPtr<UVornicPartyManager> Manager;
	FString SessionGuid;
	TSharedPtr<struct FScheduledSessionData> Fetched;
};

// The portal tasks that move a collaboration lobby's package between the lobby and its members: the
// host publishes the package GUID in the lobby's party data; every member makes sure the package
// record is known and downloads the package, telling the lobby's room how far it got. They keep
// their outcome in a shared state, so answers that come after a task was deleted change nothing.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicServerTasks.h"
#include "UObject/WeakObjectPtr.h"

class FOnlinePartyData;
class FOnlinePartyId;
class FUniqueNetId;
class IOnlinePartySystem;
class UVornicPartyManager;

// Publishes the lobby's package GUID (host only) and waits until the lobby reports it back; then the
// host adopts it and queues the two member tasks for itself. Without a lobby, or not as its host,
// the lobby state is reset and the task fails, so the queue goes on.
class VORNICRIZIZIRI_API FVornicSetVRPackageGUIDTask : public FVornicServerAsyncTask
{
public:
	FVornicSetVRPackageGUIDTask(UVornicPartyManager* InPartyManager, TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> InPartySystem,
		const FUniqueNetId& InLocalUserId, FString InVRPackageGUID);
	~FVornicSetVRPackageGUIDTask() override;

	void Initialize() override;
	void Finalize() override;
	FString ToString() const override { return TEXT("FVornicSetVRPackageGUIDTask"); }

	// The party-data namespace and attribute name of the package GUID.
	static const TCHAR* const PackageKey;

	// What the lobby reported back, shared with the party-data handler.
	struct FReceived
	{
		FCriticalSection Lock;
		FString PartyId;
		FName Namespace;
		FString VRPackageGUID;
	};
	// The handler's work: data of the awaited lobby in the package namespace completes the task
	// with the GUID of the published data; any other report is only recorded.
	static void OnPartyDataReceived(FReceived& Received, FVornicServerTaskState& TaskState, const FString& AwaitedPartyId,
		const FOnlinePartyId& ReportedPartyId, const FName& Namespace, const FOnlinePartyData& Published);

private:
	void Unbind();

	TWeakObjectPtr<UVornicPartyManager> PartyManager;
	TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> PartySystem;
	TSharedPtr<const FUniqueNetId> LocalUserId;
	FString VRPackageGUID;
	FDelegateHandle PartyDataReceivedHandle;
	TSharedRef<FReceived> Received = MakeShared<FReceived>();
};

// Makes sure the lobby's package record is known (the settings database first, else the web service
// once) and tells the party manager's new-package event.
class VORNICRIZIZIRI_API FOnlineAsyncTaskVornicOnNewVRPackage : public FVornicServerAsyncTask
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
	// Read on the game thread, so the worker never touches the party manager.
	FString VRPackageGUID;
	bool bFoundLocally = false;
	// The web service's record, handed to the party manager on the game thread.
	struct FFetched
	{
		FCriticalSection Lock;
		TSharedPtr<FVRPackageMetaData> Record;
	};
	TSharedRef<FFetched> Fetched = MakeShared<FFetched>();
};

// Downloads the lobby's package into the packages folder and reports the progress to the lobby's
// room: 0 at the start, each 10 per cent step, then 100 on success or -1 on failure.
class VORNICRIZIZIRI_API FOnlineAsyncTaskVornicDownloadVRPackage : public FVornicServerAsyncTask
{
public:
	explicit FOnlineAsyncTaskVornicDownloadVRPackage(UVornicPartyManager* InPartyManager);

	void Initialize() override;
	void Tick() override;
	void Finalize() override;
	FString ToString() const override;

	// The report of a progress value after LastReported: its 10 per cent step, or -1 when that
	// step was reported last.
	static int32 ReportFor(int32 Percent, int32 LastReported);

private:
	TWeakObjectPtr<UVornicPartyManager> PartyManager;
	FString GameSessionGUID;
	bool bAlreadyDownloaded = false;
	FString LobbyGUID;
	FString VRPackageGUID;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	TSharedRef<std::atomic<int32>> LastProgress = MakeShared<std::atomic<int32>>(0);
	// Initialize found nothing to download: no progress is reported at the end.
	bool bNoLobby = false;
};

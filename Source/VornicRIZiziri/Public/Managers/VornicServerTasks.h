// The dedicated server's tasks on the portal task queue: chat login and room join, the memory
// watch beside the queue, and the registration and download of the session's package.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"

#include <atomic>
#include <mutex>

class FVornicXMPPManager;
struct FVRPackageMetaData;

// Completion state shared with the callbacks a task hands to services, so that a late answer
// never reaches a deleted task.
struct VORNICRIZIZIRI_API FVornicServerTaskState
{
	std::atomic<bool> bIsComplete{false};
	std::atomic<bool> bWasSuccessful{false};
	std::atomic<bool> bIsStarted{false};

	// Success is set before completion.
	void Complete(bool bSuccess, const FString& Error = FString());
	FString GetErrorMessage() const;

private:
	mutable std::mutex Mutex;
	FString ErrorMessage;
};

class VORNICRIZIZIRI_API FVornicServerAsyncTask : public FVornicAsyncTask
{
public:
	bool IsDone() const override { return State->bIsComplete.load(); }
	bool WasSuccessful() const override { return State->bWasSuccessful.load(); }

protected:
	TSharedRef<FVornicServerTaskState> State = MakeShared<FVornicServerTaskState>();
};

// Logs the chat manager in as the dedicated server: "name@domain" is split at its first "@"; done
// when the manager reports the login.
class VORNICRIZIZIRI_API FVornicXMPPLoginTask : public FVornicServerAsyncTask
{
public:
	FVornicXMPPLoginTask(FVornicXMPPManager* InManager, FString InUser, FString InPassword, FString InGameSessionGuid);
	~FVornicXMPPLoginTask() override;
	void Initialize() override;
	FString ToString() const override;

private:
	void Unbind();
	FVornicXMPPManager* Manager;
	FString User;
	FString Password;
	FString GameSessionGuid;
	FDelegateHandle LoginBinding;
	std::mutex BindingMutex;
};

// Joins the lobby's chat room as "DedicatedServer"; done when the manager reports the join.
class VORNICRIZIZIRI_API FVornicXMPPJoinMUCTask : public FVornicServerAsyncTask
{
public:
	FVornicXMPPJoinMUCTask(FVornicXMPPManager* InManager, FString InRoom);
	~FVornicXMPPJoinMUCTask() override;
	void Initialize() override;
	FString ToString() const override { return TEXT("FVornicXMPPJoinMUCTask"); }

	static constexpr const TCHAR* Nickname = TEXT("DedicatedServer");

private:
	void Unbind();
	FVornicXMPPManager* Manager;
	FString Room;
	FDelegateHandle JoinBinding;
	std::mutex BindingMutex;
};

// Reports the process's memory use, in per cent of the limit, to the lobby room whenever it has
// moved enough since the last report. Never completes; a limit of 0 reports nothing.
class VORNICRIZIZIRI_API FVornicDedicatedServerWatchMemoryLimitTask : public FVornicServerAsyncTask
{
public:
	FVornicDedicatedServerWatchMemoryLimitTask(FVornicXMPPManager* InManager, FString InLobbyGuid, FString InGameSessionGuid, uint64 InMemoryLimit);
	void Tick() override;
	FString ToString() const override { return TEXT("FVornicDedicatedServerWatchMemoryLimitTask"); }

	// Whether a use of Percent is reported after a last report of LastReported: above 90 every
	// change, from 81 to 90 a change of 2 or more, at 80 or less a change of 5 or more.
	static bool ShouldReport(int32 LastReported, int32 Percent);
	// Resident bytes in whole per cent of the limit, truncated; 0 for a limit of 0.
	static int32 PercentOf(uint64 UsedBytes, uint64 Limit);
	// One measurement: reports and returns true when ShouldReport says so.
	bool Measure(uint64 UsedBytes);
	int32 GetLastReported() const { return LastReported.load(); }

private:
	FVornicXMPPManager* Manager;
	FString LobbyGuid;
	FString GameSessionGuid;
	uint64 MemoryLimit;
	std::atomic<int32> LastReported{0};
};

// Makes sure the settings database holds the record of the session's package: found locally or an
// empty identifier succeed at once, otherwise the web service is asked once.
class VORNICRIZIZIRI_API FVornicAddNewVRPackgeTask : public FVornicServerAsyncTask
{
public:
	explicit FVornicAddNewVRPackgeTask(FString InVRPackageGUID);
	void Initialize() override;
	void Tick() override;
	FString ToString() const override;

private:
	FString VRPackageGUID;
	bool bFoundLocally = false;
};

// Downloads the session's package into the data directory's "Packages" folder and reports the
// progress to the lobby room (0 at the start, then each 10 per cent step, 100 when it was already
// here, -1 on failure).
class VORNICRIZIZIRI_API FVornicServerDownloadVRPackgeTask : public FVornicServerAsyncTask
{
public:
	FVornicServerDownloadVRPackgeTask(FString InVRPackageGUID, FString InLobbyGUID, FString InGameSessionGUID);
	void Initialize() override;
	void Tick() override;
	FString ToString() const override;

	// The 10 per cent step of a progress value (truncated).
	static int32 ProgressStep(int32 Percent) { return (Percent / 10) * 10; }
	// The file the package is downloaded to; empty for an identifier that is not a plain name.
	static FString GetTargetPath(const FString& PackageGuid);

private:
	FString VRPackageGUID;
	FString LobbyGUID;
	FString GameSessionGUID;
	bool bAlreadyDownloaded = false;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	TSharedRef<std::atomic<int32>> LastProgress = MakeShared<std::atomic<int32>>(0);
};

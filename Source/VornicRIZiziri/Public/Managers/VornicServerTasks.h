// The dedicated server's tasks on the portal task queue: chat login and room join, the memory
// watch beside the queue, and the registration and download of the session's package.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"

#include <atomic>
#include <mutex>

class FVornicXMPPManager;
struct FVRPackageMetaData;

// The link between a task and the callbacks it hands to services. A callback reaches its task only
// through the anchor, under the anchor's lock, and only while the task lives and has no outcome yet:
// a late answer, or one that races the time-out, never reaches a deleted or finished task.
class VORNICRIZIZIRI_API FVornicTaskAnchor
{
public:
	explicit FVornicTaskAnchor(FVornicAsyncTask* InTask) : Task(InTask) {}

	// Records the outcome on the task; false (nothing changed) when it is gone or has one already.
	bool Complete(bool bSuccess, const FString& Error = FString());
	// Runs Step under the lock while the task lives and has no outcome; false otherwise. Step may
	// complete the task (through FVornicAsyncTask::Complete).
	bool Run(TFunctionRef<void(FVornicAsyncTask&)> Step);
	// The task's destructor cuts the link.
	void Detach();

private:
	std::mutex Mutex;
	FVornicAsyncTask* Task;
};

// A queue task whose service callbacks go through an anchor, with an optional time-out: once its
// clock runs out while it waits, it fails with "Timed out" (checked at each Tick).
class VORNICRIZIZIRI_API FVornicAnchoredTask : public FVornicAsyncTask
{
public:
	~FVornicAnchoredTask() override { Anchor->Detach(); }
	void Tick() override { CheckTimeout(); }

	// Seconds until the task fails unanswered; 0 for none.
	double GetTimeoutSeconds() const { return TimeoutSeconds; }

protected:
	explicit FVornicAnchoredTask(double InTimeoutSeconds = 0.0) : TimeoutSeconds(InTimeoutSeconds) {}
	// Starts the time-out clock (the task's work begins).
	void StartClock();
	// Fails the task when its time is up; true when it did.
	bool CheckTimeout();

	TSharedRef<FVornicTaskAnchor> Anchor = MakeShared<FVornicTaskAnchor>(this);

private:
	double TimeoutSeconds;
	std::atomic<double> Deadline{0.0};
};

// How long the chat login and the room join wait for the chat manager's report: by default, unless
// the game ini's [VornicOnlineTasks] ChatTaskTimeoutSeconds says otherwise (VornicChatTaskSeconds).
inline constexpr double VornicChatTaskTimeoutSeconds = 30.0;
VORNICRIZIZIRI_API double VornicChatTaskSeconds();

// Logs the chat manager in as the dedicated server: "name@domain" is split at its first "@"; done
// when the manager reports the login, failed when no report came within the chat time-out.
class VORNICRIZIZIRI_API FVornicXMPPLoginTask : public FVornicAnchoredTask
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

// Joins the lobby's chat room as "DedicatedServer"; done when the manager reports the join, failed
// when no report came within the chat time-out.
class VORNICRIZIZIRI_API FVornicXMPPJoinMUCTask : public FVornicAnchoredTask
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
class VORNICRIZIZIRI_API FVornicDedicatedServerWatchMemoryLimitTask : public FVornicAsyncTask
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
class VORNICRIZIZIRI_API FVornicAddNewVRPackgeTask : public FVornicAnchoredTask
{
public:
	explicit FVornicAddNewVRPackgeTask(FString InVRPackageGUID);
	// The settings database's record of a package; null when it has none.
	static TSharedPtr<FVRPackageMetaData> FindLocalPackage(const FString& Guid);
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
class VORNICRIZIZIRI_API FVornicServerDownloadVRPackgeTask : public FVornicAnchoredTask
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

protected:
	// A download whose end (100 or -1) its owner reports when the task is delivered; the lobby's
	// ids and record are filled in by the owner's Initialize.
	FVornicServerDownloadVRPackgeTask() : bReportsEndAtOnce(false) {}
	void ReportProgress(int32 Progress) const;

	FString VRPackageGUID;
	FString LobbyGUID;
	FString GameSessionGUID;
	bool bAlreadyDownloaded = false;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	TSharedRef<std::atomic<int32>> LastProgress = MakeShared<std::atomic<int32>>(0);

private:
	// The server reports the end of its download as it happens.
	bool bReportsEndAtOnce = true;
};

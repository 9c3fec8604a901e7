/*
 * Holds the shared base of the online tasks and the tasks that a game server runs: chat login,
 * joining a chat room, watching memory, registering a package and downloading it. Callbacks reach
 * a task through its FVornicTaskAnchor, whose mutex lets the first result win and drops those that
 * come after completion or detachment. Tasks with a time limit call StartClock before their
 * request, and CheckTimeout completes them through the same anchor. The package record has to be
 * in the local database before the server's download task starts, since that task only looks it up
 * there.
 */
#include "Managers/VornicServerTasks.h"

#include "HAL/PlatformMemory.h"
#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicServerTasks, Log, All);

namespace VornicServerTasksLimits
{
	const TLimitSetting<double> ChatTaskSeconds(TEXT("VornicOnlineTasks"), TEXT("ChatTaskTimeoutSeconds"), VornicChatTaskTimeoutSeconds, 0.1, 3600.0,
		ELimitIni::Game);
}

double VornicChatTaskSeconds()
{
	return VornicServerTasksLimits::ChatTaskSeconds.Get();
}

// Returns false if the task had already ended or was detached, in which case the given result is
// dropped.
bool FVornicTaskAnchor::Complete(bool bSuccess, const FString& Error)
{
	return Run([&](FVornicAsyncTask& Task) { Task.Complete(bSuccess, Error); });
}

// Step runs with the mutex held, so the task cannot be detached in the middle of it. Step must not
// call Run or Complete on the anchor: std::mutex is not recursive, and that would deadlock. It
// calls the task's own Complete instead.
bool FVornicTaskAnchor::Run(TFunctionRef<void(FVornicAsyncTask&)> Step)
{
	std::lock_guard<std::mutex> Guard(Mutex);
	if (Task == nullptr || Task->bIsComplete)
	{
		return false;
	}
	Step(*Task);
	return true;
}

// Waits for a Step that is running and then cuts the link. Callbacks may hold the anchor for
// longer than the task lives; from here on their calls return false.
void FVornicTaskAnchor::Detach()
{
	std::lock_guard<std::mutex> Guard(Mutex);
	Task = nullptr;
}

void FVornicAnchoredTask::StartClock()
{
	// A deadline of 0 stands for no limit. With a timeout of 30 seconds started at 100, the
	// deadline is 130.
	Deadline.store(TimeoutSeconds > 0.0 ? FPlatformTime::Seconds() + TimeoutSeconds : 0.0);
}

bool FVornicAnchoredTask::CheckTimeout()
{
	const double End = Deadline.load();
	if (End <= 0.0 || FPlatformTime::Seconds() < End)
	{
		return false;
	}
	// An answer may arrive between the time check and this call. It then wins, Complete returns
	// false, and no timeout is logged.
	if (Anchor->Complete(false, TEXT("Timed out")))
	{
		UE_LOG(LogVornicServerTasks, Warning, TEXT("%s: no answer within %.0f s"), *ToString(), TimeoutSeconds);
		return true;
	}
	return false;
}

// ---- Chat login ----

FVornicXMPPLoginTask::FVornicXMPPLoginTask(FVornicXMPPManager* InManager, FString InUser, FString InPassword, FString InGameSessionGuid)
	: FVornicAnchoredTask(VornicChatTaskSeconds()), Manager(InManager), User(MoveTemp(InUser)), Password(MoveTemp(InPassword)), GameSessionGuid(MoveTemp(InGameSessionGuid))
{
}

FVornicXMPPLoginTask::~FVornicXMPPLoginTask()
{
	Unbind();
}

// The validity check and the reset let this run more than once. The mutex guards the binding
// against Initialize, which sets it under the same lock.
void FVornicXMPPLoginTask::Unbind()
{
	std::lock_guard<std::mutex> Guard(BindingMutex);
	if (Manager != nullptr && LoginBinding.IsValid())
	{
		Manager->LoginCompleteEvent.Remove(LoginBinding);
		LoginBinding.Reset();
	}
}

void FVornicXMPPLoginTask::Initialize()
{
	if (Manager == nullptr)
	{
		Anchor->Complete(false, TEXT("No chat manager"));
		return;
	}
	FString UserName;
	FString Domain;
	// Splits name@domain at the first @. Without one, both parts are passed on empty.
	if (!User.Split(TEXT("@"), &UserName, &Domain))
	{
		UserName.Empty();
		Domain.Empty();
	}
	// A connection that already exists is not logged in again: take its state as the result, so
	// that the queue does not wait for a report that never comes.
	const FString Status = Manager->GetLoginStatus();
	if (!Status.IsEmpty())
	{
		// LoggedIn is the only status that counts as success. Any other text means the connection
		// is in use, and the task fails with that status in its message.
		const bool bLoggedIn = Status == TEXT("LoggedIn");
		Anchor->Complete(bLoggedIn, bLoggedIn ? FString() : FString(TEXT("The chat connection is busy: ")) + Status);
		return;
	}
	{
		// The inner block releases the mutex before the login begins, so it is not held while the
		// manager works.
		std::lock_guard<std::mutex> Guard(BindingMutex);
		// Bound before the login is started, so a report that comes at once still finds its
		// handler.
		LoginBinding = Manager->LoginCompleteEvent.AddLambda([TaskAnchor = Anchor](bool bSuccess, const FString& Error)
		{
			TaskAnchor->Complete(bSuccess, Error);
		});
	}
	StartClock();
	Manager->DedicatedServerLogin(UserName, Password, Domain, GameSessionGuid);
	bIsStarted.AtomicSet(true);
}

FString FVornicXMPPLoginTask::ToString() const
{
	return FString(TEXT("FVornicXMPPLoginTask ")) + (IsDone() && WasSuccessful() ? FString(TEXT("Success")) : ErrorMessage);
}

// ---- Chat room join ----

FVornicXMPPJoinMUCTask::FVornicXMPPJoinMUCTask(FVornicXMPPManager* InManager, FString InRoom)
	: FVornicAnchoredTask(VornicChatTaskSeconds()), Manager(InManager), Room(MoveTemp(InRoom))
{
}

FVornicXMPPJoinMUCTask::~FVornicXMPPJoinMUCTask()
{
	Unbind();
}

void FVornicXMPPJoinMUCTask::Unbind()
{
	std::lock_guard<std::mutex> Guard(BindingMutex);
	if (Manager != nullptr && JoinBinding.IsValid())
	{
		Manager->RoomJoinedEvent.Remove(JoinBinding);
		JoinBinding.Reset();
	}
}

void FVornicXMPPJoinMUCTask::Initialize()
{
	if (Manager == nullptr)
	{
		Anchor->Complete(false, TEXT("No chat manager"));
		return;
	}
	{
		std::lock_guard<std::mutex> Guard(BindingMutex);
		// The handler must be in place before JoinMUCRoom is called, for the same reason as in the
		// login task.
		JoinBinding = Manager->RoomJoinedEvent.AddLambda([TaskAnchor = Anchor](bool bSuccess, const FString& /*RoomId*/, const FString& Error)
		{
			TaskAnchor->Complete(bSuccess, Error);
		});
	}
	StartClock();
	// Only a true return promises a later report, so a refusal has to complete the task here
	// instead of leaving it to the timeout.
	if (!Manager->JoinMUCRoom(Room, Nickname))
	{
		// Not connected, or a room name the chat client refuses: no report will come.
		Anchor->Complete(false, TEXT("The chat room cannot be joined"));
		return;
	}
	bIsStarted.AtomicSet(true);
}

// ---- Memory watch ----

FVornicDedicatedServerWatchMemoryLimitTask::FVornicDedicatedServerWatchMemoryLimitTask(FVornicXMPPManager* InManager, FString InLobbyGuid,
	FString InGameSessionGuid, uint64 InMemoryLimit)
	: Manager(InManager), LobbyGuid(MoveTemp(InLobbyGuid)), GameSessionGuid(MoveTemp(InGameSessionGuid)), MemoryLimit(InMemoryLimit)
{
}

// Reports more finely as memory fills up: steps of 5 up to 80 percent, steps of 2 from 81, and
// every change above 90. The new value picks the step: 50 to 54 is silent, 50 to 55 reports, 80 to
// 82 reports, but 82 to 80 does not.
bool FVornicDedicatedServerWatchMemoryLimitTask::ShouldReport(int32 Last, int32 Percent)
{
	if (Percent == Last)
	{
		return false;
	}
	if (Percent > 90)
	{
		return true;
	}
	const int32 Change = Percent > Last ? Percent - Last : Last - Percent;
	return Percent >= 81 ? Change >= 2 : Change >= 5;
}

int32 FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(uint64 UsedBytes, uint64 Limit)
{
	// Guards the division below; a limit of zero means that none is set.
	if (Limit == 0)
	{
		return 0;
	}
	// Without overflow for any byte count: whole units of the limit, then the remainder.
	const uint64 Whole = UsedBytes / Limit;
	const uint64 Rest = UsedBytes % Limit;
	// 7 bytes of 8 give 0 + 700 / 8 = 87, and 3 of 2 give 100 + 50 = 150. The 128-bit type is
	// needed because a large remainder times 100 does not fit in 64 bits.
	const unsigned __int128 Percent = static_cast<unsigned __int128>(Whole) * 100 + static_cast<unsigned __int128>(Rest) * 100 / Limit;
	return Percent > static_cast<unsigned __int128>(MAX_int32) ? MAX_int32 : static_cast<int32>(Percent);
}

// Returns whether a report was due, even if there is no manager to send it.
bool FVornicDedicatedServerWatchMemoryLimitTask::Measure(uint64 UsedBytes)
{
	if (MemoryLimit == 0)
	{
		return false;
	}
	const int32 Percent = PercentOf(UsedBytes, MemoryLimit);
	if (!ShouldReport(LastReported.load(), Percent))
	{
		return false;
	}
	// Stored only when a report is due, so slow growth adds up: after a report at 50, the values
	// 52 and 54 are silent and 55 reports.
	LastReported.store(Percent);
	if (Manager != nullptr)
	{
		Manager->SendMUCMemoryState(LobbyGuid, GameSessionGuid, Percent);
	}
	return true;
}

void FVornicDedicatedServerWatchMemoryLimitTask::Tick()
{
	// Without a limit the memory statistics are not even read.
	if (MemoryLimit != 0)
	{
		Measure(FPlatformMemory::GetStats().UsedPhysical);
	}
}

// ---- Package registration ----

TSharedPtr<FVRPackageMetaData> FVornicAddNewVRPackgeTask::FindLocalPackage(const FString& Guid)
{
	TSharedPtr<FVRPackageMetaData> Record;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// An empty GUID, a database that is absent or not yet open, and an unknown package all give
	// null, so callers need just one check.
	if (Guid.IsEmpty() || Database == nullptr || !Database->IsDBInitialized() ||
		!Database->GetVRPackage(Guid, Record, EModelCategory::eNONE, FString()))
	{
		return nullptr;
	}
	return Record;
}

FVornicAddNewVRPackgeTask::FVornicAddNewVRPackgeTask(FString InVRPackageGUID) : VRPackageGUID(MoveTemp(InVRPackageGUID))
{
}

void FVornicAddNewVRPackgeTask::Initialize()
{
	bFoundLocally = FindLocalPackage(VRPackageGUID).IsValid();
}

void FVornicAddNewVRPackgeTask::Tick()
{
	// A known package or an empty GUID completes as a success without a request.
	if (bFoundLocally || VRPackageGUID.IsEmpty())
	{
		Anchor->Complete(true);
		return;
	}
	if (bIsStarted.AtomicSet(true))
	{
		return;
	}
	TSharedPtr<FGetContentCommand> Command = MakeShared<FGetContentCommand>();
	Command->ContentGuid = VRPackageGUID;
	// Uses no field of the task, only the anchor, so the record is stored even if the task has
	// ended meanwhile. Unlike the party's package task, this one succeeds only if the record was
	// really stored.
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor](TSharedPtr<FVRPackageMetaData> Record)
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		const bool bStored = Record.IsValid() && Database != nullptr && Database->IsDBInitialized() && Database->AddVRItem(Record, false);
		TaskAnchor->Complete(bStored, bStored ? FString() : FString(TEXT("The package record cannot be stored")));
	});
	Command->OnFailure.BindLambda([TaskAnchor = Anchor](const FString& Error) { TaskAnchor->Complete(false, Error); });
	FVornicRestManager::Get().GetContent(Command);
}

FString FVornicAddNewVRPackgeTask::ToString() const
{
	return FString::Printf(TEXT("FVornicAddNewVRPackgeTask: %s "), *ErrorMessage);
}

// ---- Package download ----

FVornicServerDownloadVRPackgeTask::FVornicServerDownloadVRPackgeTask(FString InVRPackageGUID, FString InLobbyGUID, FString InGameSessionGUID)
	: VRPackageGUID(MoveTemp(InVRPackageGUID)), LobbyGUID(MoveTemp(InLobbyGUID)), GameSessionGUID(MoveTemp(InGameSessionGUID))
{
}

// Returns an empty string for an identifier it refuses, and Tick turns that into the error
// InvalidData.
FString FVornicServerDownloadVRPackgeTask::GetTargetPath(const FString& PackageGuid)
{
	// The identifier comes from outside (the game-server description): it must stay one plain
	// file name inside the packages folder.
	if (PackageGuid.IsEmpty() || PackageGuid.Len() > 128)
	{
		return FString();
	}
	for (TCHAR C : PackageGuid)
	{
		// Dots and slashes are not in the list, so the name can neither climb out of the folder
		// nor bring its own extension.
		const bool bPlain = (C >= TEXT('0') && C <= TEXT('9')) || (C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('A') && C <= TEXT('Z')) ||
			C == TEXT('-') || C == TEXT('_');
		if (!bPlain)
		{
			return FString();
		}
	}
	FString DataDirectory = FVornicPathsManager::Get()->GetDataDirectory();
	// Removes every trailing slash, so that /data// and /data both lead to /data/Packages/.
	while (DataDirectory.EndsWith(TEXT("/")))
	{
		DataDirectory.LeftChopInline(1);
	}
	return DataDirectory + TEXT("/Packages/") + PackageGuid + TEXT(".vrpackage");
}

// Values from 0 to 100 are progress, and -1 stands for a failed download.
void FVornicServerDownloadVRPackgeTask::ReportProgress(int32 Progress) const
{
	FVornicXMPPManager::Get()->SendMUCDownlaodProgress(LobbyGUID, VRPackageGUID, GameSessionGUID, Progress);
}

void FVornicServerDownloadVRPackgeTask::Initialize()
{
	// Sent before the lookup, so the lobby hears of the start even if the package turns out not to
	// be registered.
	ReportProgress(0);
	PackageMetaData = FVornicAddNewVRPackgeTask::FindLocalPackage(VRPackageGUID);
	if (!PackageMetaData.IsValid())
	{
		Anchor->Complete(false, TEXT("The package is not registered"));
		return;
	}
	bAlreadyDownloaded = (PackageMetaData->Status & static_cast<int32>(EModelStatus::eSAVED)) != 0;
}

void FVornicServerDownloadVRPackgeTask::Tick()
{
	// Initialize has normally failed the task already, and the anchor then ignores this call; the
	// return keeps the code below from using a null record.
	if (!PackageMetaData.IsValid())
	{
		Anchor->Complete(false, ErrorMessage);
		return;
	}
	if (bAlreadyDownloaded)
	{
		// The task may be ticked again after it has completed, and this check keeps the 100 from
		// being sent on each of those ticks.
		if (!bIsComplete)
		{
			if (bReportsEndAtOnce)
			{
				ReportProgress(100);
			}
			Anchor->Complete(true);
		}
		return;
	}
	if (bIsStarted.AtomicSet(true))
	{
		return;
	}
	const bool bReportEnd = bReportsEndAtOnce;
	// Checked before the command is built, so no download starts without a usable target path.
	const FString Target = GetTargetPath(VRPackageGUID);
	if (Target.IsEmpty())
	{
		Anchor->Complete(false, TEXT("InvalidData"));
		if (bReportEnd)
		{
			ReportProgress(-1);
		}
		return;
	}
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = PackageMetaData;
	Command->bIsVersion = false;
	Command->TargetPath = Target;
	Command->bDownloadOnly = false;
	// The handlers get copies of the identifiers and not the task itself, so they can still report
	// after the task is gone.
	const FString Lobby = LobbyGUID;
	const FString Package = VRPackageGUID;
	const FString Session = GameSessionGUID;
	Command->OnProgress.BindLambda([Last = LastProgress, Lobby, Package, Session](int32 Percent)
	{
		const int32 Step = ProgressStep(Percent);
		// exchange stores the new step and returns the old one in a single operation, so a step
		// that repeats is not sent again.
		if (Last->exchange(Step) != Step)
		{
			FVornicXMPPManager::Get()->SendMUCDownlaodProgress(Lobby, Package, Session, Step);
		}
	});
	Command->OnError.BindLambda([TaskAnchor = Anchor, Lobby, Package, Session, bReportEnd](const FString& Error)
	{
		TaskAnchor->Complete(false, Error);
		if (bReportEnd)
		{
			FVornicXMPPManager::Get()->SendMUCDownlaodProgress(Lobby, Package, Session, -1);
		}
	});
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor](TSharedPtr<FVRPackageMetaData>) { TaskAnchor->Complete(true); });
	FVornicVRPackageManager::Get().DownloadModel(Command);
}

FString FVornicServerDownloadVRPackgeTask::ToString() const
{
	return FString::Printf(TEXT("FVornicServerDownloadVRPackgeTask: %s "), *ErrorMessage);
}

#include "Managers/VornicServerTasks.h"

#include "HAL/PlatformMemory.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicServerTasks, Log, All);

void FVornicServerTaskState::Complete(bool bSuccess, const FString& Error)
{
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		ErrorMessage = Error;
	}
	bWasSuccessful.store(bSuccess);
	bIsComplete.store(true);
}

FString FVornicServerTaskState::GetErrorMessage() const
{
	std::lock_guard<std::mutex> Guard(Mutex);
	return ErrorMessage;
}

// ---- Chat login ----

FVornicXMPPLoginTask::FVornicXMPPLoginTask(FVornicXMPPManager* InManager, FString InUser, FString InPassword, FString InGameSessionGuid)
	: Manager(InManager), User(MoveTemp(InUser)), Password(MoveTemp(InPassword)), GameSessionGuid(MoveTemp(InGameSessionGuid))
{
}

FVornicXMPPLoginTask::~FVornicXMPPLoginTask()
{
	Unbind();
}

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
		State->Complete(false, TEXT("No chat manager"));
		return;
	}
	FString UserName;
	FString Domain;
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
		const bool bLoggedIn = Status == TEXT("LoggedIn");
		State->Complete(bLoggedIn, bLoggedIn ? FString() : FString(TEXT("The chat connection is busy: ")) + Status);
		return;
	}
	{
		std::lock_guard<std::mutex> Guard(BindingMutex);
		LoginBinding = Manager->LoginCompleteEvent.AddLambda([TaskState = State](bool bSuccess, const FString& Error)
		{
			TaskState->Complete(bSuccess, Error);
		});
	}
	Manager->DedicatedServerLogin(UserName, Password, Domain, GameSessionGuid);
	State->bIsStarted.store(true);
}

FString FVornicXMPPLoginTask::ToString() const
{
	return FString(TEXT("FVornicXMPPLoginTask ")) + (IsDone() && WasSuccessful() ? FString(TEXT("Success")) : State->GetErrorMessage());
}

// ---- Chat room join ----

FVornicXMPPJoinMUCTask::FVornicXMPPJoinMUCTask(FVornicXMPPManager* InManager, FString InRoom) : Manager(InManager), Room(MoveTemp(InRoom))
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
		State->Complete(false, TEXT("No chat manager"));
		return;
	}
	{
		std::lock_guard<std::mutex> Guard(BindingMutex);
		JoinBinding = Manager->RoomJoinedEvent.AddLambda([TaskState = State](bool bSuccess, const FString& /*RoomId*/, const FString& Error)
		{
			TaskState->Complete(bSuccess, Error);
		});
	}
	if (!Manager->JoinMUCRoom(Room, Nickname))
	{
		// Not connected, or a room name the chat client refuses: no report will come.
		State->Complete(false, TEXT("The chat room cannot be joined"));
		return;
	}
	State->bIsStarted.store(true);
}

// ---- Memory watch ----

FVornicDedicatedServerWatchMemoryLimitTask::FVornicDedicatedServerWatchMemoryLimitTask(FVornicXMPPManager* InManager, FString InLobbyGuid,
	FString InGameSessionGuid, uint64 InMemoryLimit)
	: Manager(InManager), LobbyGuid(MoveTemp(InLobbyGuid)), GameSessionGuid(MoveTemp(InGameSessionGuid)), MemoryLimit(InMemoryLimit)
{
}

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
	if (Limit == 0)
	{
		return 0;
	}
	// Without overflow for any byte count: whole units of the limit, then the remainder.
	const uint64 Whole = UsedBytes / Limit;
	const uint64 Rest = UsedBytes % Limit;
	const unsigned __int128 Percent = static_cast<unsigned __int128>(Whole) * 100 + static_cast<unsigned __int128>(Rest) * 100 / Limit;
	return Percent > static_cast<unsigned __int128>(MAX_int32) ? MAX_int32 : static_cast<int32>(Percent);
}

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
	LastReported.store(Percent);
	if (Manager != nullptr)
	{
		Manager->SendMUCMemoryState(LobbyGuid, GameSessionGuid, Percent);
	}
	return true;
}

void FVornicDedicatedServerWatchMemoryLimitTask::Tick()
{
	if (MemoryLimit != 0)
	{
		Measure(FPlatformMemory::GetStats().UsedPhysical);
	}
}

// ---- Package registration ----

namespace
{
	TSharedPtr<FVRPackageMetaData> FindLocalPackage(const FString& Guid)
	{
		TSharedPtr<FVRPackageMetaData> Record;
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		if (Guid.IsEmpty() || Database == nullptr || !Database->IsDBInitialized() ||
			!Database->GetVRPackage(Guid, Record, EModelCategory::eNONE, FString()))
		{
			return nullptr;
		}
		return Record;
	}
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
	if (bFoundLocally || VRPackageGUID.IsEmpty())
	{
		State->Complete(true);
		return;
	}
	if (State->bIsStarted.exchange(true))
	{
		return;
	}
	TSharedPtr<FGetContentCommand> Command = MakeShared<FGetContentCommand>();
	Command->ContentGuid = VRPackageGUID;
	Command->OnSuccess.BindLambda([TaskState = State](TSharedPtr<FVRPackageMetaData> Record)
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		const bool bStored = Record.IsValid() && Database != nullptr && Database->IsDBInitialized() && Database->AddVRItem(Record, false);
		TaskState->Complete(bStored, bStored ? FString() : FString(TEXT("The package record cannot be stored")));
	});
	Command->OnFailure.BindLambda([TaskState = State](const FString& Error) { TaskState->Complete(false, Error); });
	FVornicRestManager::Get().GetContent(Command);
}

FString FVornicAddNewVRPackgeTask::ToString() const
{
	return FString::Printf(TEXT("FVornicAddNewVRPackgeTask: %s "), *State->GetErrorMessage());
}

// ---- Package download ----

FVornicServerDownloadVRPackgeTask::FVornicServerDownloadVRPackgeTask(FString InVRPackageGUID, FString InLobbyGUID, FString InGameSessionGUID)
	: VRPackageGUID(MoveTemp(InVRPackageGUID)), LobbyGUID(MoveTemp(InLobbyGUID)), GameSessionGUID(MoveTemp(InGameSessionGUID))
{
}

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
		const bool bPlain = (C >= TEXT('0') && C <= TEXT('9')) || (C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('A') && C <= TEXT('Z')) ||
			C == TEXT('-') || C == TEXT('_');
		if (!bPlain)
		{
			return FString();
		}
	}
	FString DataDirectory = FVornicPathsManager::Get()->GetDataDirectory();
	while (DataDirectory.EndsWith(TEXT("/")))
	{
		DataDirectory.LeftChopInline(1);
	}
	return DataDirectory + TEXT("/Packages/") + PackageGuid + TEXT(".vrpackage");
}

void FVornicServerDownloadVRPackgeTask::Initialize()
{
	FVornicXMPPManager::Get()->SendMUCDownlaodProgress(LobbyGUID, VRPackageGUID, GameSessionGUID, 0);
	PackageMetaData = FindLocalPackage(VRPackageGUID);
	if (!PackageMetaData.IsValid())
	{
		State->Complete(false, TEXT("The package is not registered"));
		return;
	}
	bAlreadyDownloaded = (PackageMetaData->Status & static_cast<int32>(EModelStatus::eSAVED)) != 0;
}

void FVornicServerDownloadVRPackgeTask::Tick()
{
	if (!PackageMetaData.IsValid())
	{
		State->Complete(false, State->GetErrorMessage());
		return;
	}
	if (bAlreadyDownloaded)
	{
		if (!State->bIsComplete.load())
		{
			FVornicXMPPManager::Get()->SendMUCDownlaodProgress(LobbyGUID, VRPackageGUID, GameSessionGUID, 100);
			State->Complete(true);
		}
		return;
	}
	if (State->bIsStarted.exchange(true))
	{
		return;
	}
	const FString Target = GetTargetPath(VRPackageGUID);
	if (Target.IsEmpty())
	{
		State->Complete(false, TEXT("InvalidData"));
		FVornicXMPPManager::Get()->SendMUCDownlaodProgress(LobbyGUID, VRPackageGUID, GameSessionGUID, -1);
		return;
	}
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = PackageMetaData;
	Command->bIsVersion = false;
	Command->TargetPath = Target;
	Command->bDownloadOnly = false;
	const FString Lobby = LobbyGUID;
	const FString Package = VRPackageGUID;
	const FString Session = GameSessionGUID;
	Command->OnProgress.BindLambda([Last = LastProgress, Lobby, Package, Session](int32 Percent)
	{
		const int32 Step = ProgressStep(Percent);
		if (Last->exchange(Step) != Step)
		{
			FVornicXMPPManager::Get()->SendMUCDownlaodProgress(Lobby, Package, Session, Step);
		}
	});
	Command->OnError.BindLambda([TaskState = State, Lobby, Package, Session](const FString& Error)
	{
		TaskState->Complete(false, Error);
		FVornicXMPPManager::Get()->SendMUCDownlaodProgress(Lobby, Package, Session, -1);
	});
	Command->OnSuccess.BindLambda([TaskState = State](TSharedPtr<FVRPackageMetaData>) { TaskState->Complete(true); });
	FVornicVRPackageManager::Get().DownloadModel(Command);
}

FString FVornicServerDownloadVRPackgeTask::ToString() const
{
	return FString::Printf(TEXT("FVornicServerDownloadVRPackgeTask: %s "), *State->GetErrorMessage());
}

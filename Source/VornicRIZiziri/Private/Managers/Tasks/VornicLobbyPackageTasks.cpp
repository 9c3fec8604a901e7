/*
 * Carries the lobby's current package from the host to a local copy. The set-GUID task publishes
 * the GUID as party data, waits for the matching event, then stores the GUID in the party manager
 * and queues the other two tasks. The new-package task turns that GUID into a metadata record,
 * from the database or over REST, and leaves it in CurrentVRPackage. The download task reads the
 * record from there, so it has to run after it. Callbacks capture shared state and copied values
 * instead of the task, so a late answer does not need the task to exist.
 */
#include "Managers/Tasks/VornicLobbyPackageTasks.h"

#include "Interfaces/OnlinePartyInterface.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "OnlineIdentityVornic.h"
#include "OnlinePartyVornicTypes.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLobbyPackage, Log, All);

namespace VornicLobbyPackageTasks
{
	// An empty GUID, a database that is not ready and a failed lookup all give null, so callers
	// need one check.
	TSharedPtr<FVRPackageMetaData> FindStoredPackage(const FString& Guid)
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

	// Lobby data comes from other machines: only a GUID that can name a file is used.
	bool IsPlainGuid(const FString& Guid)
	{
		// GetTargetPath gives an empty path for a GUID it does not accept; the download task
		// applies the same test before its transfer.
		return !FVornicServerDownloadVRPackgeTask::GetTargetPath(Guid).IsEmpty();
	}
}

// ---- set-GUID (host) ----

const TCHAR* const FVornicSetVRPackageGUIDTask::PackageKey = TEXT("vrpackage_guid");

FVornicSetVRPackageGUIDTask::FVornicSetVRPackageGUIDTask(UVornicPartyManager* InPartyManager,
	TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> InPartySystem, const FUniqueNetId& InLocalUserId, FString InVRPackageGUID)
	: PartyManager(InPartyManager), PartySystem(MoveTemp(InPartySystem)), LocalUserId(FUniqueNetIdVornic::Create(InLocalUserId)), VRPackageGUID(MoveTemp(InVRPackageGUID))
{
}

// Covers a task destroyed before Finalize. After Finalize the handle is already reset, so the
// second Unbind does nothing.
FVornicSetVRPackageGUIDTask::~FVornicSetVRPackageGUIDTask()
{
	Unbind();
}

void FVornicSetVRPackageGUIDTask::Unbind()
{
	if (PartySystem.IsValid() && PartyDataReceivedHandle.IsValid())
	{
		PartySystem->ClearOnPartyDataReceivedDelegate_Handle(PartyDataReceivedHandle);
	}
	PartyDataReceivedHandle.Reset();
}

void FVornicSetVRPackageGUIDTask::OnPartyDataReceived(FReceived& InReceived, FVornicServerTaskState& TaskState, const FString& AwaitedPartyId,
	const FOnlinePartyId& ReportedPartyId, const FName& Namespace, const FOnlinePartyData& Published)
{
	const FString Reported = ReportedPartyId.ToString();
	FScopeLock Guard(&InReceived.Lock);
	// Written before the filter, so these two describe the latest event of any kind, while the
	// GUID is set only by a match.
	InReceived.PartyId = Reported;
	InReceived.Namespace = Namespace;
	// Another lobby's data, or other data of this one, is not the answer awaited.
	if (TaskState.bIsComplete.load() || Namespace != FName(PackageKey) || !Reported.Equals(AwaitedPartyId, ESearchCase::IgnoreCase))
	{
		return;
	}
	FVariantData Value;
	// Published is the host's own copy of what it sent, not the event's payload. A missing
	// attribute reads as an empty GUID.
	InReceived.VRPackageGUID = Published.GetAttribute(PackageKey, Value) ? Value.ToString() : FString();
	TaskState.Complete(true);
}

void FVornicSetVRPackageGUIDTask::Initialize()
{
	UVornicPartyManager* Manager = PartyManager.Get();
	// If any condition fails, even a missing party system alone, a manager that still exists is
	// reset as well.
	if (!Manager || !Manager->PartyId.IsValid() || !Manager->AmIHost() || !PartySystem.IsValid())
	{
		if (Manager)
		{
			Manager->Reset();
		}
		State->Complete(false, TEXT("Not the host of a lobby"));
		return;
	}
	FOnlinePartyData Data;
	Data.SetAttribute(PackageKey, FVariantData(VRPackageGUID));
	const FString Awaited = Manager->PartyId->ToString();
	// The handler holds the shared state and its own copy of the data, never the task.
	PartyDataReceivedHandle = PartySystem->AddOnPartyDataReceivedDelegate_Handle(FOnPartyDataReceivedDelegate::CreateLambda(
		[Shared = Received, TaskState = State, Awaited, Data](const FUniqueNetId&, const FOnlinePartyId& Reported, const FName& Namespace, const FOnlinePartyData&) {
			OnPartyDataReceived(*Shared, *TaskState, Awaited, Reported, Namespace, Data);
		}));
	// The delegate is added before this call, so an event raised during the update is not missed.
	// Acceptance alone does not complete the task; the event does.
	if (!PartySystem->UpdatePartyData(*LocalUserId, *Manager->PartyId, FName(PackageKey), Data))
	{
		State->Complete(false, TEXT("The lobby refused the package"));
	}
}

// Applies the answer only while the manager still hosts the party that sent it. A GUID equal to
// the current one, ignoring case, changes nothing and queues nothing.
void FVornicSetVRPackageGUIDTask::Finalize()
{
	Unbind();
	UVornicPartyManager* Manager = PartyManager.Get();
	if (!Manager || !State->bWasSuccessful.load())
	{
		return;
	}
	FString ReceivedParty;
	FString ReceivedGuid;
	{
		FScopeLock Guard(&Received->Lock);
		ReceivedParty = Received->PartyId;
		ReceivedGuid = Received->VRPackageGUID;
	}
	if (!Manager->PartyId.IsValid() || !Manager->PartyId->ToString().Equals(ReceivedParty, ESearchCase::IgnoreCase) || !Manager->AmIHost() ||
		Manager->CurrentVRPackageGUID.Equals(ReceivedGuid, ESearchCase::IgnoreCase))
	{
		return;
	}
	UVornicAsyncTaskManager* Queue = Manager->GetAsyncTaskManager();
	// Stored before the tasks are queued, because both read CurrentVRPackageGUID in their
	// Initialize.
	Manager->CurrentVRPackageGUID = ReceivedGuid;
	if (!Queue)
	{
		return;
	}
	// Also queued for an empty GUID, where it succeeds without a lookup; only the download is left
	// out.
	Queue->QueueAsyncTask(new FOnlineAsyncTaskVornicOnNewVRPackage(Manager));
	if (!ReceivedGuid.IsEmpty())
	{
		Queue->QueueAsyncTask(new FOnlineAsyncTaskVornicDownloadVRPackage(Manager));
	}
}

// ---- new package (member) ----

FOnlineAsyncTaskVornicOnNewVRPackage::FOnlineAsyncTaskVornicOnNewVRPackage(UVornicPartyManager* InPartyManager) : PartyManager(InPartyManager)
{
}

void FOnlineAsyncTaskVornicOnNewVRPackage::Initialize()
{
	UVornicPartyManager* Manager = PartyManager.Get();
	if (!Manager)
	{
		State->Complete(false, TEXT("No lobby"));
		return;
	}
	// Copied so that the request and Finalize keep working on this GUID if the manager's value
	// changes meanwhile. A database hit is assigned right here, and Tick then completes without a
	// request.
	VRPackageGUID = Manager->CurrentVRPackageGUID;
	if (const TSharedPtr<FVRPackageMetaData> Found = VornicLobbyPackageTasks::FindStoredPackage(VRPackageGUID))
	{
		bFoundLocally = true;
		Manager->CurrentVRPackage = Found;
	}
}

void FOnlineAsyncTaskVornicOnNewVRPackage::Tick()
{
	if (bFoundLocally || VRPackageGUID.IsEmpty())
	{
		State->Complete(true);
		return;
	}
	// exchange returns the old value: the first Tick gets false and sends the request, later ones
	// get true and wait for a callback.
	if (State->bIsStarted.exchange(true))
	{
		return;
	}
	if (!VornicLobbyPackageTasks::IsPlainGuid(VRPackageGUID))
	{
		State->Complete(false, TEXT("InvalidData"));
		return;
	}
	TSharedPtr<FGetContentCommand> Command = MakeShared<FGetContentCommand>();
	Command->ContentGuid = VRPackageGUID;
	Command->OnSuccess.BindLambda([TaskState = State, Shared = Fetched](TSharedPtr<FVRPackageMetaData> Record) {
		if (!Record.IsValid())
		{
			TaskState->Complete(false, TEXT("InvalidData"));
			return;
		}
		Record->bShowMain = false;
		// A database that is not ready does not fail the task; the record is still handed on in
		// memory.
		if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get(); Database && Database->IsDBInitialized())
		{
			Database->AddVRItem(Record, false);
		}
		{
			// The record is stored and the lock released before the state completes, so Finalize
			// finds the record once it sees success.
			FScopeLock Guard(&Shared->Lock);
			Shared->Record = Record;
		}
		TaskState->Complete(true);
	});
	Command->OnFailure.BindLambda([TaskState = State](const FString& Error) { TaskState->Complete(false, Error); });
	FVornicRestManager::Get().GetContent(Command);
}

void FOnlineAsyncTaskVornicOnNewVRPackage::Finalize()
{
	UVornicPartyManager* Manager = PartyManager.Get();
	if (!Manager || bFoundLocally || VRPackageGUID.IsEmpty())
	{
		return;
	}
	// The party manager is touched on the game thread only.
	FScopeLock Guard(&Fetched->Lock);
	// A failed fetch clears the record, so a download task that runs next reports a failure
	// instead of fetching the previous package.
	Manager->CurrentVRPackage = State->bWasSuccessful.load() ? Fetched->Record : nullptr;
}

void FOnlineAsyncTaskVornicOnNewVRPackage::TriggerDelegates()
{
	if (UVornicPartyManager* Manager = PartyManager.Get())
	{
		Manager->OnNewVRPackage.Broadcast(State->bWasSuccessful.load());
	}
}

FString FOnlineAsyncTaskVornicOnNewVRPackage::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicOnNewVRPackage: %s "), *State->GetErrorMessage());
}

// ---- download (member) ----

FOnlineAsyncTaskVornicDownloadVRPackage::FOnlineAsyncTaskVornicDownloadVRPackage(UVornicPartyManager* InPartyManager) : PartyManager(InPartyManager)
{
}

// Returns the step to send, or -1 if it was the last one sent. With LastReported at 20, a
// percentage whose step is 20 gives -1, and one whose step is 30 gives 30.
int32 FOnlineAsyncTaskVornicDownloadVRPackage::ReportFor(int32 Percent, int32 LastReported)
{
	const int32 Step = FVornicServerDownloadVRPackgeTask::ProgressStep(Percent);
	return Step == LastReported ? -1 : Step;
}

void FOnlineAsyncTaskVornicDownloadVRPackage::Initialize()
{
	UVornicPartyManager* Manager = PartyManager.Get();
	const TSharedPtr<FOnlinePartyVornic> Party = Manager ? Manager->GetMyPartyVornic() : nullptr;
	if (!Party.IsValid() || !Party->CurrentGameSessionId.IsValid())
	{
		// Without a game session there is nothing to address a progress message to, so this flag
		// keeps Finalize from sending one.
		bNoLobby = true;
		State->Complete(false, TEXT("No lobby game session"));
		return;
	}
	PackageMetaData = Manager->CurrentVRPackage;
	VRPackageGUID = Manager->CurrentVRPackageGUID;
	LobbyGUID = Manager->PartyId.IsValid() ? Manager->PartyId->ToString() : FString();
	GameSessionGUID = Party->CurrentGameSessionId->ToString();
	// Sent before the record is checked, so a member without a record reports 0 here and -1 from
	// Finalize.
	FVornicXMPPManager::Get()->SendMUCDownlaodProgress(LobbyGUID, VRPackageGUID, GameSessionGUID, 0);
	if (!PackageMetaData.IsValid())
	{
		State->Complete(false, TEXT("The lobby's package is not known"));
		return;
	}
	// Status holds several bits; a record that is both saved and in the cloud still counts as
	// downloaded.
	bAlreadyDownloaded = (PackageMetaData->Status & static_cast<int32>(EModelStatus::eSAVED)) != 0;
}

void FOnlineAsyncTaskVornicDownloadVRPackage::Tick()
{
	if (!PackageMetaData.IsValid())
	{
		// Initialize has already failed the task in this case, so its message is passed on again
		// rather than replaced.
		State->Complete(false, State->GetErrorMessage());
		return;
	}
	if (bAlreadyDownloaded)
	{
		State->Complete(true);
		return;
	}
	if (State->bIsStarted.exchange(true))
	{
		return;
	}
	// The GUID comes from the lobby: it must name one plain file in the packages folder.
	const FString Target = FVornicServerDownloadVRPackgeTask::GetTargetPath(VRPackageGUID);
	if (Target.IsEmpty())
	{
		State->Complete(false, TEXT("InvalidData"));
		return;
	}
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = PackageMetaData;
	Command->bIsVersion = false;
	Command->TargetPath = Target;
	Command->bDownloadOnly = false;
	Command->OnProgress.BindLambda([Last = LastProgress, Lobby = LobbyGUID, Package = VRPackageGUID, Session = GameSessionGUID](int32 Percent) {
		const int32 Report = ReportFor(Percent, Last->load());
		if (Report >= 0)
		{
			Last->store(Report);
			FVornicXMPPManager::Get()->SendMUCDownlaodProgress(Lobby, Package, Session, Report);
		}
	});
	Command->OnError.BindLambda([TaskState = State](const FString& Error) { TaskState->Complete(false, Error); });
	Command->OnSuccess.BindLambda([TaskState = State](TSharedPtr<FVRPackageMetaData>) { TaskState->Complete(true); });
	FVornicVRPackageManager::Get().DownloadModel(Command);
}

void FOnlineAsyncTaskVornicDownloadVRPackage::Finalize()
{
	if (bNoLobby)
	{
		return;
	}
	if (!State->bWasSuccessful.load())
	{
		UE_LOG(LogVornicLobbyPackage, Warning, TEXT("The lobby's package was not downloaded: %s"), *State->GetErrorMessage());
	}
	// Closes the series begun with 0: 100 also for a package that was already saved, -1 for a
	// failure.
	FVornicXMPPManager::Get()->SendMUCDownlaodProgress(LobbyGUID, VRPackageGUID, GameSessionGUID, State->bWasSuccessful.load() ? 100 : -1);
}

FString FOnlineAsyncTaskVornicDownloadVRPackage::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicDownloadVRPackage: %s "), *State->GetErrorMessage());
}

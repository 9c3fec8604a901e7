/*
 * Runs the party steps of the client as tasks: travel, joining a party, asking for a game server,
 * ending sessions, and publishing, finding and downloading the party's package. A task sends its
 * request from Initialize or its first Tick, and the answer comes back through the task's anchor,
 * which drops it once the task is complete or detached. Finalize then writes the outcome to the
 * party manager, and some tasks announce it in TriggerDelegates. The manager's PartyId,
 * CurrentVRPackageGUID and CurrentVRPackage are the shared state, so tasks look the manager up
 * again and compare these values before they write.
 */
#include "Managers/VornicPartyTasks.h"

#include "Characters/VornicLocalPlayer.h"
#include "Dom/JsonObject.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "Misc/LimitSetting.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUIManager.h"
#include "OnlinePartyVornicTypes.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPartyTasks, Log, All);

namespace VornicPartyTasksLimits
{
	// The lower bound of 0.1 matters for all three settings: FVornicAnchoredTask::StartClock reads
	// a timeout of zero as no deadline, and a task without one waits for its answer without end.
	const TLimitSetting<double> JoinPartySeconds(TEXT("VornicOnlineTasks"), TEXT("JoinPartyTimeoutSeconds"), VornicJoinPartyTimeoutSeconds, 0.1, 3600.0,
		ELimitIni::Game);
	const TLimitSetting<double> AllocateServerSeconds(TEXT("VornicOnlineTasks"), TEXT("AllocateServerTimeoutSeconds"), VornicAllocateServerTimeoutSeconds,
		0.1, 3600.0, ELimitIni::Game);
	const TLimitSetting<double> PartyReportSeconds(TEXT("VornicOnlineTasks"), TEXT("PartyReportTimeoutSeconds"),
		FVornicSetVRPackageGUIDTask::ReportTimeoutSeconds, 0.1, 3600.0, ELimitIni::Game);
}

double VornicJoinPartySeconds()
{
	return VornicPartyTasksLimits::JoinPartySeconds.Get();
}

double VornicAllocateServerSeconds()
{
	return VornicPartyTasksLimits::AllocateServerSeconds.Get();
}

double FVornicSetVRPackageGUIDTask::GetReportSeconds()
{
	return VornicPartyTasksLimits::PartyReportSeconds.Get();
}

// ---- Travel and back to the portal ----

FVornicMapLoadTask::FVornicMapLoadTask(UWorld* InWorld) : World(InWorld)
{
}

// The map-load delegate holds a raw pointer to this task, so the binding must be gone before the
// task is. The handle is valid only if BindMapLoad ran.
FVornicMapLoadTask::~FVornicMapLoadTask()
{
	if (MapLoadHandle.IsValid())
	{
		FCoreUObjectDelegates::PostLoadMapWithWorld.Remove(MapLoadHandle);
	}
}

// Call this before the travel is started, so that the load it causes cannot finish unnoticed.
// AddRaw does not keep the task alive; the destructor takes the binding back.
void FVornicMapLoadTask::BindMapLoad()
{
	MapLoadHandle = FCoreUObjectDelegates::PostLoadMapWithWorld.AddRaw(this, &FVornicMapLoadTask::OnPostLoadMapWithWorld);
}

void FVornicMapLoadTask::OnPostLoadMapWithWorld(UWorld* /*Loaded*/)
{
	// Whichever map was loaded: the next level is there.
	Complete(true);
}

void FVornicClientTravelTask::Initialize()
{
	UWorld* Target = World.Get();
	APlayerController* Controller = VornicLocalPlayer::GetController(Target);
	// Bound whether or not a controller exists: without one no travel starts from here, and the
	// task completes on the next map load, whatever causes it.
	BindMapLoad();
	if (Controller != nullptr && !Controller->IsActorBeingDestroyed())
	{
		// An absolute travel drops the options of the previous URL, and it is not seamless, so the
		// map is loaded in full and PostLoadMapWithWorld fires.
		Controller->ClientTravel(Url, TRAVEL_Absolute, false, FGuid());
	}
}

void FVornicBackToPortalTask::Initialize()
{
	UWorld* Target = World.Get();
	UGameInstance* GameInstance = Target ? Target->GetGameInstance() : nullptr;
	if (GameInstance == nullptr)
	{
		// No level to leave: nothing will load, and the queue must go on.
		Complete(true);
		return;
	}
	// Bound only after the check above, because this path depends on a load that ReturnToMainMenu
	// brings about.
	BindMapLoad();
	GameInstance->ReturnToMainMenu();
}

// ---- Join party ----

// The join event is the manager's own JoinPartyEvent: the task raises it there (TriggerDelegates), so
// it keeps no copy of it, and a manager gone before the answer has nobody left to tell.
FVornicJoinPartyTask::FVornicJoinPartyTask(UVornicPartyManager* InManager, TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> InParties,
	TSharedPtr<const FUniqueNetId> InLocalUserId, FString InLobbyGuid)
	: FVornicAnchoredTask(VornicJoinPartySeconds()), Manager(InManager), Parties(MoveTemp(InParties)), LocalUserId(MoveTemp(InLocalUserId)),
	  LobbyGuid(MoveTemp(InLobbyGuid))
{
}

// The first tick builds and sends the join request; later ticks only watch the deadline.
void FVornicJoinPartyTask::Tick()
{
	if (bIsStarted)
	{
		// If the request could not be built, StartClock never ran, the deadline is still unset and
		// this does nothing.
		CheckTimeout();
		return;
	}
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	FString Text;
	TSharedPtr<const IOnlinePartyJoinInfo> JoinInfo;
	// JoinInfo stays null if the party system, the user id or the JSON text is missing, so one
	// check below covers every way the request can fail to be built. The text is a single object
	// with the field lobby_guid.
	if (Parties.IsValid() && LocalUserId.IsValid() && FVornicRestAPI::JSONToString(Json, Text, true))
	{
		JoinInfo = Parties->MakeJoinInfoFromJson(Text);
	}
	// Set before the outcome is known, so that neither a failed build nor a slow answer leads to a
	// second request on the next tick.
	bIsStarted.AtomicSet(true);
	if (!JoinInfo.IsValid())
	{
		Anchor->Complete(false, TEXT("The join request cannot be built"));
		return;
	}
	// The clock starts before the call, so the time spent inside JoinParty counts towards the
	// limit as well.
	StartClock();
	Parties->JoinParty(*LocalUserId, *JoinInfo, FOnJoinPartyComplete::CreateLambda(
		[TaskAnchor = Anchor, this](const FUniqueNetId&, const FOnlinePartyId& Joined, const EJoinPartyCompletionResult JoinResult, const int32)
	{
		// Only while the task lives and waits: the anchor's lock guards this task's fields.
		TaskAnchor->Run([&](FVornicAsyncTask&)
		{
			// The result code is kept for JoinPartyEvent, which passes it on beside the success
			// flag.
			Result = static_cast<int8>(JoinResult);
			// The reported id is a reference that belongs to the callback, so the task builds an
			// id of its own from its text for Finalize to use later.
			JoinedPartyId = MakeShared<const FOnlinePartyIdVornic>(Joined.ToString());
			// Calls the task's own Complete, not the anchor's: Run already holds the anchor's
			// mutex here, and taking it again would deadlock.
			Complete(JoinResult == EJoinPartyCompletionResult::Succeeded);
		});
	}));
}

// Moves the joined party into the manager. The join counts only if the answer was a success, the
// id is valid and the manager can find the party by it; otherwise the manager is reset and the
// task turns into a failure, whatever the answer said.
void FVornicJoinPartyTask::Finalize()
{
	UVornicPartyManager* Party = Manager.Get();
	if (Party == nullptr)
	{
		return;
	}
	// The earlier id goes first, so a join that brought no valid id cannot leave the manager
	// pointing at the previous party.
	Party->PartyId.Reset();
	if (JoinedPartyId.IsValid() && JoinedPartyId->IsValid())
	{
		Party->PartyId = JoinedPartyId;
	}
	if (Party->PartyId.IsValid() && WasSuccessful())
	{
		// The lookup comes after PartyId is set. The host and the package are taken from the party
		// found, so the manager starts with the lobby's current state.
		if (const TSharedPtr<FOnlinePartyVornic> Joined = Party->GetMyPartyVornic())
		{
			Party->HostId = Joined->LeaderId;
			Party->CurrentVRPackageGUID = Joined->GetCurrentVRPackageGUID();
			return;
		}
	}
	Party->Reset();
	// The flag is corrected here because TriggerDelegates passes WasSuccessful on to the
	// listeners.
	bWasSuccessful.AtomicSet(false);
}

void FVornicJoinPartyTask::TriggerDelegates()
{
	if (UVornicPartyManager* Party = Manager.Get())
	{
		Party->JoinPartyEvent.Broadcast(WasSuccessful(), Result);
	}
}

// ---- Allocate a game server ----

FVornicAllocateDedicatedServerTask::FVornicAllocateDedicatedServerTask(UVornicPartyManager* InManager)
	: FVornicAnchoredTask(VornicAllocateServerSeconds()), Manager(InManager)
{
}

// Asks for a game server for the manager's current party. Both handlers hold only the anchor, so
// an answer after the timeout finds the task complete and changes nothing.
void FVornicAllocateDedicatedServerTask::Initialize()
{
	const UVornicPartyManager* Party = Manager.Get();
	if (Party == nullptr || !Party->PartyId.IsValid())
	{
		// Ends the task before the clock starts: without a party id there is no lobby to name in
		// the command.
		Anchor->Complete(false, TEXT("No party"));
		return;
	}
	TSharedPtr<FAllocateLobbyGameServerCommand> Command = MakeShared<FAllocateLobbyGameServerCommand>();
	Command->lobby_guid = Party->PartyId->ToString();
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor](const FString&) { TaskAnchor->Complete(true); });
	Command->OnFailure.BindLambda([TaskAnchor = Anchor](const FString& Error) { TaskAnchor->Complete(false, Error); });
	StartClock();
	FVornicRestManager::Get().AllocateLobbyGameServer(Command);
}

// Only a failure needs work here; a success leaves the manager's fields as they are.
void FVornicAllocateDedicatedServerTask::Finalize()
{
	UVornicPartyManager* Party = Manager.Get();
	if (WasSuccessful() || Party == nullptr)
	{
		return;
	}
	// The error text can come from the REST answer, so it passes through the redaction before it
	// reaches the log.
	UE_LOG(LogVornicPartyTasks, Warning, TEXT("No game server was allocated: %s"), *FRedaction::Text(ErrorMessage));
	// Both package fields are emptied before the broadcast, so a listener that reads them from the
	// event sees no package.
	Party->CurrentVRPackageGUID.Empty();
	Party->CurrentVRPackage.Reset();
	Party->GameSessionEvent.Broadcast(true);
	if (UVornicUIManager* UI = Party->GetUIManager())
	{
		UI->ShowMessage(TEXT("AllocationError"), TEXT("TryAgain"), FMessageCallbacks(), false, TEXT("Close"), TEXT("Cancel"));
	}
}

// ---- End the game session, leave old lobbies ----

void FVornicEndPartyGameSessionTask::Tick()
{
	// AtomicSet returns the previous value: false on the first tick, which sends the command, and
	// true on each later one, which returns here.
	if (bIsStarted.AtomicSet(true))
	{
		return;
	}
	TSharedPtr<FLobbyGameSessionCommand> Command = MakeShared<FLobbyGameSessionCommand>();
	Command->lobby_guid = LobbyGuid;
	Command->game_session_guid = GameSessionGuid;
	// This handler and the next reach the task only through the anchor, so they may run after the
	// task is gone.
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor](const FString&) { TaskAnchor->Complete(true); });
	Command->OnFailure.BindLambda([TaskAnchor = Anchor](const FString& Error) { TaskAnchor->Complete(false, Error); });
	FVornicRestManager::Get().EndLobbyGameSession(Command);
}

void FVornicForceLeaveOldLobbiesTask::Tick()
{
	// The same one-time start as in the session task above. The command carries no lobby id.
	if (bIsStarted.AtomicSet(true))
	{
		return;
	}
	TSharedPtr<FForceLeaveOldLobbiesCommand> Command = MakeShared<FForceLeaveOldLobbiesCommand>();
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor](const FString&) { TaskAnchor->Complete(true); });
	Command->OnFailure.BindLambda([TaskAnchor = Anchor](const FString& Error) { TaskAnchor->Complete(false, Error); });
	FVornicRestManager::Get().ForceLeaveOldLobbies(Command);
}

// Says Success only for a finished, successful task; in any other state the name is followed by
// the error text.
FString FVornicForceLeaveOldLobbiesTask::ToString() const
{
	return FString(TEXT("FVornicForceLeaveOldLobbiesTask ")) + (IsDone() && WasSuccessful() ? FString(TEXT("Success")) : ErrorMessage);
}

// ---- The party's package ----

FVornicSetVRPackageGUIDTask::FVornicSetVRPackageGUIDTask(UVornicPartyManager* InPartyManager,
	TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe> InPartySystem, TSharedPtr<const FUniqueNetId> InLocalUserId, FString InVRPackageGUID)
	: FVornicAnchoredTask(GetReportSeconds()), PartyManager(InPartyManager), PartySystem(MoveTemp(InPartySystem)), LocalUserId(MoveTemp(InLocalUserId)),
	  VRPackageGUID(MoveTemp(InVRPackageGUID))
{
}

FVornicSetVRPackageGUIDTask::~FVornicSetVRPackageGUIDTask()
{
	Unbind();
}

// Can be called repeatedly: Finalize calls it and the destructor calls it again, and the handle
// reset at the end makes the second call do nothing.
void FVornicSetVRPackageGUIDTask::Unbind()
{
	if (PartyDataReceivedHandle.IsValid() && PartySystem.IsValid())
	{
		PartySystem->ClearOnPartyDataReceivedDelegate_Handle(PartyDataReceivedHandle);
	}
	PartyDataReceivedHandle.Reset();
}

// Publishes the package GUID as party data and waits until the party system reports that data
// back. Finalize takes the GUID over only after that report.
void FVornicSetVRPackageGUIDTask::Initialize()
{
	UVornicPartyManager* Party = PartyManager.Get();
	if (Party == nullptr || !Party->PartyId.IsValid() || !Party->AmIHost() || !PartySystem.IsValid() || !LocalUserId.IsValid())
	{
		// Only the host of a party publishes its package; anything else leaves the lobby state behind.
		if (Party != nullptr)
		{
			Party->Reset();
		}
		// No handler is bound and no clock runs yet, so the task can be completed directly.
		Complete(false, TEXT("Not the host of a party"));
		return;
	}
	// The id is kept as text because the handler outlives this call, and the manager's PartyId may
	// change before the report arrives.
	const FString PartyIdText = Party->PartyId->ToString();
	TSharedRef<FOnlinePartyData> Data = MakeShared<FOnlinePartyData>();
	Data->SetAttribute(TEXT("vrpackage_guid"), FVariantData(VRPackageGUID));
	// The handler holds the task's anchor and its own copy of the data: a report after the task ended
	// reaches nothing. Reports for other parties or namespaces do not count.
	PartyDataReceivedHandle = PartySystem->AddOnPartyDataReceivedDelegate_Handle(FOnPartyDataReceivedDelegate::CreateLambda(
		[TaskAnchor = Anchor, Data, PartyIdText](const FUniqueNetId&, const FOnlinePartyId& ReportedParty, const FName& Namespace, const FOnlinePartyData&)
		{
			// The namespace and the party must both match. FName and the id comparison ignore
			// case, so a party reported as ABC matches the stored abc.
			if (Namespace != FName(TEXT("vrpackage_guid")) || !ReportedParty.ToString().Equals(PartyIdText, ESearchCase::IgnoreCase))
			{
				return;
			}
			TaskAnchor->Run([&](FVornicAsyncTask& Task)
			{
				// The cast holds because the anchor captured above is this task's own, so Run
				// hands back this very task.
				FVornicSetVRPackageGUIDTask& Self = static_cast<FVornicSetVRPackageGUIDTask&>(Task);
				Self.ReceivedPartyId = ReportedParty.ToString();
				Self.ReceivedNamespace = Namespace;
				FVariantData Published;
				// The GUID is read from the data that was sent, not from the reported data; the
				// report serves as the confirmation. A missing attribute gives an empty GUID.
				Self.ReceivedVRPackageGUID = Data->GetAttribute(TEXT("vrpackage_guid"), Published) ? Published.ToString() : FString();
				Self.Complete(true);
			});
		}));
	StartClock();
	// Called after the handler is bound and the clock started, so a report that comes at once is
	// not missed.
	if (!PartySystem->UpdatePartyData(*LocalUserId, *Party->PartyId, FName(TEXT("vrpackage_guid")), *Data))
	{
		Complete(false, TEXT("The package cannot be published"));
	}
}

// Adopts the published package if the manager is still in the reported party and still its host.
// An unchanged GUID stops here too: with abc current and ABC received, no package tasks are queued
// a second time.
void FVornicSetVRPackageGUIDTask::Finalize()
{
	Unbind();
	UVornicPartyManager* Party = PartyManager.Get();
	if (Party == nullptr || !WasSuccessful() || !Party->PartyId.IsValid() || !Party->PartyId->ToString().Equals(ReceivedPartyId, ESearchCase::IgnoreCase) ||
		!Party->AmIHost() || Party->CurrentVRPackageGUID.Equals(ReceivedVRPackageGUID, ESearchCase::IgnoreCase))
	{
		return;
	}
	// The GUID must be stored before the tasks are queued, since the package task reads it from
	// the manager in Initialize.
	Party->CurrentVRPackageGUID = ReceivedVRPackageGUID;
	Party->QueuePackageTasks();
}

FOnlineAsyncTaskVornicOnNewVRPackage::FOnlineAsyncTaskVornicOnNewVRPackage(UVornicPartyManager* InPartyManager) : PartyManager(InPartyManager)
{
}

// Takes a snapshot of the manager's GUID, which Finalize later compares with the current one, and
// tries the local database before any request is made.
void FOnlineAsyncTaskVornicOnNewVRPackage::Initialize()
{
	UVornicPartyManager* Party = PartyManager.Get();
	VRPackageGUID = Party ? Party->CurrentVRPackageGUID : FString();
	Found = FVornicAddNewVRPackgeTask::FindLocalPackage(VRPackageGUID);
	bFoundLocally = Found.IsValid();
	// A found record also proves that Party is not null: without a manager the GUID is empty, and
	// FindLocalPackage finds nothing for an empty GUID.
	if (bFoundLocally)
	{
		Party->CurrentVRPackage = Found;
	}
}

void FOnlineAsyncTaskVornicOnNewVRPackage::Tick()
{
	// A package known here, or no package at all, needs no request.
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
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor, this](TSharedPtr<FVRPackageMetaData> Record)
	{
		// The record is stored and the task's fields are set under the anchor's lock, so none of
		// this happens for a task that has already ended.
		TaskAnchor->Run([&](FVornicAsyncTask&)
		{
			if (Record.IsValid())
			{
				// A lobby's package is no item of the user's main library; it is kept in the settings
				// database, where the package download looks for it.
				Record->bShowMain = false;
				FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
				// The database is optional here: the task succeeds with a valid record even if it
				// could not be stored, because the manager gets the record from Finalize.
				if (Database != nullptr && Database->IsDBInitialized())
				{
					Database->AddVRItem(Record, false);
				}
			}
			Found = Record;
			Complete(Record.IsValid(), Record.IsValid() ? FString() : FString(TEXT("No package record")));
		});
	});
	Command->OnFailure.BindLambda([TaskAnchor = Anchor](const FString& Error) { TaskAnchor->Complete(false, Error); });
	FVornicRestManager::Get().GetContent(Command);
}

// Local and empty cases need nothing more. If the GUID was A when the task began and the manager
// now has B, the record of A is dropped.
void FOnlineAsyncTaskVornicOnNewVRPackage::Finalize()
{
	UVornicPartyManager* Party = PartyManager.Get();
	// A package that changed again meanwhile keeps the record its own task finds.
	if (Party == nullptr || bFoundLocally || VRPackageGUID.IsEmpty() || !UVornicPartyManager::SameText(Party->CurrentVRPackageGUID, VRPackageGUID))
	{
		return;
	}
	if (WasSuccessful())
	{
		Party->CurrentVRPackage = Found;
	}
	else
	{
		// A failed request clears the record, so an earlier package's data cannot stand beside the
		// new GUID.
		Party->CurrentVRPackage.Reset();
	}
}

void FOnlineAsyncTaskVornicOnNewVRPackage::TriggerDelegates()
{
	if (UVornicPartyManager* Party = PartyManager.Get())
	{
		Party->VRPackageReadyEvent.Broadcast(WasSuccessful());
	}
}

FString FOnlineAsyncTaskVornicOnNewVRPackage::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicOnNewVRPackage: %s "), *ErrorMessage);
}

FOnlineAsyncTaskVornicDownloadVRPackage::FOnlineAsyncTaskVornicDownloadVRPackage(UVornicPartyManager* InPartyManager) : PartyManager(InPartyManager)
{
}

// Collects what the download and its progress reports need from the manager and its party. The
// record comes from the manager, where the package task has put it, so that task must have
// finished first.
void FOnlineAsyncTaskVornicDownloadVRPackage::Initialize()
{
	UVornicPartyManager* Party = PartyManager.Get();
	const TSharedPtr<FOnlinePartyVornic> Lobby = Party ? Party->GetMyPartyVornic() : nullptr;
	// A valid Lobby implies a manager, which is why Party can be used in the last test without a
	// check of its own.
	if (!Lobby.IsValid() || !Lobby->CurrentGameSessionId.IsValid() || !Party->PartyId.IsValid())
	{
		Complete(false, TEXT("No party or game session"));
		return;
	}
	// Set only when lobby and session are known. It lets Finalize report an end, and a task that
	// failed above sends no report at all.
	bInLobby = true;
	PackageMetaData = Party->CurrentVRPackage;
	VRPackageGUID = Party->CurrentVRPackageGUID;
	LobbyGUID = Party->PartyId->ToString();
	GameSessionGUID = Lobby->CurrentGameSessionId->ToString();
	ReportProgress(0);
	if (!PackageMetaData.IsValid())
	{
		Anchor->Complete(false, TEXT("No package record"));
		return;
	}
	// Status is a set of bits, so the saved bit is tested alone and other bits do not matter.
	bAlreadyDownloaded = (PackageMetaData->Status & static_cast<int32>(EModelStatus::eSAVED)) != 0;
}

// Sends the closing report: 100 for a success, -1 for a failure, including a missing package
// record.
void FOnlineAsyncTaskVornicDownloadVRPackage::Finalize()
{
	if (bInLobby)
	{
		ReportProgress(WasSuccessful() ? 100 : -1);
	}
}

FString FOnlineAsyncTaskVornicDownloadVRPackage::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicDownloadVRPackage: %s "), *ErrorMessage);
}

// ---- Scheduled session ----

FVornicGetScheduledSessionTask::FVornicGetScheduledSessionTask(UVornicPartyManager* InManager, FString InSessionGuid)
	: Manager(InManager), SessionGuid(MoveTemp(InSessionGuid))
{
}

// Sends the request at once. No deadline is set here; the success or failure handler ends the
// task.
void FVornicGetScheduledSessionTask::Initialize()
{
	TSharedPtr<FGetScheduledSessionCommand> Command = MakeShared<FGetScheduledSessionCommand>();
	Command->scheduled_session_guid = SessionGuid;
	Command->OnSuccess.BindLambda([TaskAnchor = Anchor, this](FScheduledSessionData Data)
	{
		TaskAnchor->Run([&](FVornicAsyncTask&)
		{
			// The data is moved into the task and reaches the manager only in Finalize, so the
			// callback does not touch the manager.
			Fetched = MakeShared<FScheduledSessionData>(MoveTemp(Data));
			Complete(true);
		});
	});
	Command->OnFailure.BindLambda([TaskAnchor = Anchor](const FString& Error) { TaskAnchor->Complete(false, Error); });
	FVornicRestManager::Get().GetScheduledSessionStatus(Command);
}

void FVornicGetScheduledSessionTask::Finalize()
{
	UVornicPartyManager* Party = Manager.Get();
	if (Party == nullptr)
	{
		return;
	}
	// A failed fetch counts as no session: the decision never runs on an earlier session's data.
	if (WasSuccessful() && Fetched.IsValid())
	{
		Party->ScheduledSession = *Fetched;
	}
	else
	{
		UE_LOG(LogVornicPartyTasks, Log, TEXT("The scheduled session was not fetched: %s"), *FRedaction::Text(ErrorMessage));
		Party->ScheduledSession.Reset();
	}
}

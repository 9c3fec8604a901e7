/*
 * Takes the local user into a lobby and its chat and voice rooms and out again, and sends the
 * requests for kicking, inviting and changing the package. A task that asks the service sends its
 * request once from Tick; the callback stores the answer and calls Complete, Finalize applies it,
 * and TriggerDelegates tells the caller. Joining is a chain of three tasks (service, chat room,
 * voice room), where each success queues the next and hands on the caller's delegate, so it is
 * called by the step that fails or by the last one. Creating a lobby enters both rooms from its
 * own Finalize instead. Voice calls made in Tick by the voice and local leave tasks are posted to
 * the game thread.
 */
#include "OnlinePartyAsyncTasksVornic.h"

#include "Async/TaskGraphInterfaces.h"
#include "Misc/LimitSetting.h"
#include "OnlineJsonFieldsVornic.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlineSubsystemVornic.h"
#include "Rest/VornicRestManager.h"
#include "VornicVoiceManager.h"
#include "VornicXMPPManager.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlinePartyTasksVornic, Log, All);

namespace OnlinePartyAsyncTasksVornicLimits
{
	// The longest wait for the chat room's report, read from the config with limits of 0.1 and
	// 3600 seconds.
	const TLimitSetting<double> RoomJoinSeconds(TEXT("OnlineSubsystemVornic"), TEXT("RoomJoinTimeoutSeconds"),
		FOnlineAsyncTaskVornicJoinPartyMUC::JoinTimeoutSeconds, 0.1, 3600.0);
}

namespace
{
	using VornicOnlineJson::Text;

	// The XMPP resource tells this connection from others of the same user; it goes with the
	// create and join requests.
	FString XmppResource()
	{
		return FVornicXMPPManager::Get()->GetServer().ClientResource;
	}

	// Voice runs on the game thread: calls made from the online thread are posted there.
	void OnGameThread(TUniqueFunction<void()> Work)
	{
		FGameThreadQueue::Enqueue(MoveTemp(Work));
	}

	// Enters the lobby's voice room muted, hearing the others.
	void EnterVoiceRoom(const FString& LobbyId)
	{
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		Voice.JoinVoiceChannels(0, LobbyId);
		Voice.ToggleMuteSelfInput(true);
		Voice.ToggleMuteSelfOutput(false);
	}

	// Fills, activates and stores the lobby of a create or join answer.
	TSharedPtr<FOnlinePartyVornic> TakeLobby(FOnlineSubsystemVornic* Subsystem, const FOnlinePartyIdVornic& PartyId, const TSharedPtr<FJsonObject>& LobbyJson,
		const FDateTime& AnswerTime, const FUniqueNetIdVornicRef& UserId)
	{
		FOnlinePartySystemVornicPtr Parties = Subsystem ? Subsystem->GetPartyVornic() : nullptr;
		// Without a party interface nothing is stored and null comes back, so callers that use the
		// party must test it.
		if (!Parties)
		{
			return nullptr;
		}
		TSharedRef<FOnlinePartyVornic> Party = Parties->GetOrCreateParty(PartyId);
		// The party is filled from the answer before it is marked active.
		Party->FillFromJson(LobbyJson);
		Party->State = EPartyState::Active;
		Party->PreviousState = EPartyState::None;
		Party->JoinedAt = AnswerTime;
		Party->LocalUserId = UserId;
		return Party;
	}
}

// Searches the error text for a service code, ignoring case, and gives its number: a text
// containing "E_004006" gives 50. An unknown error gives 0. TriggerDelegates casts the number to
// the engine's enumeration, so listeners must know the values beyond it.
int8 FVornicLobbyResults::CreateResultFromError(const FString& Error)
{
	struct FCode
	{
		const TCHAR* Code;
		int8 Result;
	};
	static const FCode Codes[] = {
		{TEXT("E_004010"), -94},
		{TEXT("E_004015"), -93},
		{TEXT("E_004009"), -97},
		{TEXT("E_004006"), 50},
		{TEXT("E_004008"), 60},
		{TEXT("E_004007"), 70},
	};
	for (const FCode& Code : Codes)
	{
		if (Error.Contains(Code.Code, ESearchCase::IgnoreCase))
		{
			return Code.Result;
		}
	}
	return 0;
}

// The error may come as a sentence or as a code, and both forms give the same result. Unlike for
// creation, an unknown error gives -100.
int8 FVornicLobbyResults::JoinResultFromError(const FString& Error)
{
	if (Error.Contains(TEXT("Please update your VR Viewer version"), ESearchCase::IgnoreCase) || Error.Contains(TEXT("E_004006"), ESearchCase::IgnoreCase))
	{
		return 50;
	}
	if (Error.Contains(TEXT("The VR Collaboration Lobby is full"), ESearchCase::IgnoreCase) || Error.Contains(TEXT("E_004007"), ESearchCase::IgnoreCase))
	{
		return 70;
	}
	return -100;
}

// ---- create ----

FOnlineAsyncTaskVornicCreateParty::FOnlineAsyncTaskVornicCreateParty(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId,
	FOnlinePartyTypeId /*InPartyTypeId*/, const FPartyConfiguration& InPartyConfig, const FString& InScheduledSessionGuid, const FOnCreatePartyComplete& InDelegate)
	: FOnlineAsyncTaskVornic(InSubsystem), UserId(FUniqueNetIdVornic::Create(InUserId)), PartyConfig(InPartyConfig), Delegate(InDelegate),
	  ScheduledSessionGuid(InScheduledSessionGuid)
{
}

FString FOnlineAsyncTaskVornicCreateParty::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicCreateParty: %s "), *ErrorMessage);
}

void FOnlineAsyncTaskVornicCreateParty::Tick()
{
	// Tick is called again and again until the task completes; the flag keeps it to one request.
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	TSharedPtr<FCreateLobbyCommand> Command = MakeShared<FCreateLobbyCommand>();
	// An empty nickname is replaced, so the request always carries a name.
	Command->name = PartyConfig.Nickname.IsEmpty() ? FString(TEXT("Party Name")) : PartyConfig.Nickname;
	Command->network_version = FVornicLobbyResults::NetworkVersion;
	Command->resource = XmppResource();
	Command->scheduled_session_guid = ScheduledSessionGuid;
	// The answer may come after the task has ended, so both callbacks go through the task's
	// lifetime guard.
	Command->OnSuccess.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicCreateParty* Task, TSharedPtr<FJsonObject> Lobby, FDateTime Time)
	{
		FString Guid;
		if (!Lobby.IsValid() || !Lobby->TryGetStringField(TEXT("guid"), Guid) || Guid.IsEmpty())
		{
			// A lobby the service does not name cannot be addressed.
			Task->ErrorMessage = TEXT("E_000001");
			Task->Result = 0;
			Task->Complete(false);
			return;
		}
		// The answer is only kept here; the party system is changed in Finalize. A Result of 1 is
		// the engine's value for success.
		Task->LobbyJson = Lobby;
		Task->AnswerTime = Time;
		Task->Result = 1;
		// Comes before Complete because Finalize enters the voice room, which needs the login to
		// be under way.
		FVornicVoiceManager::Get().LoginVoice(Task->UserId->ToString());
		Task->Complete(true);
	}));
	Command->OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicCreateParty* Task, const FString& Error)
	{
		Task->Result = FVornicLobbyResults::CreateResultFromError(Error);
		Task->ErrorMessage = Error;
		Task->Complete(false);
	}));
	FVornicRestManager::Get().CreateLobby(Command);
}

void FOnlineAsyncTaskVornicCreateParty::Finalize()
{
	if (!bWasSuccessful)
	{
		return;
	}
	// The lobby's id is known only from the service's answer, and the rooms and the delegate below
	// use it.
	PartyId = MakeShared<const FOnlinePartyIdVornic>(Text(LobbyJson, TEXT("guid")));
	TSharedPtr<FOnlinePartyVornic> Party = TakeLobby(Subsystem, *PartyId, LobbyJson, AnswerTime, UserId);
	if (Party.IsValid())
	{
		// The host needs no history.
		Party->bLoaded = true;
	}
	EnterVoiceRoom(PartyId->ToString());
	// The creator does not wait for the room's report, unlike a joining user, whose chat step ends
	// only with that report or the time limit.
	FVornicXMPPManager::Get()->JoinMUCRoom(PartyId->ToString(), UserId->ToString());
}

void FOnlineAsyncTaskVornicCreateParty::TriggerDelegates()
{
	Delegate.ExecuteIfBound(*UserId, PartyId, static_cast<ECreatePartyCompletionResult>(Result));
}

// ---- join by id and by invitation ----

FOnlineAsyncTaskVornicJoinParty::FOnlineAsyncTaskVornicJoinParty(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId,
	const FOnlinePartyJoinInfoVornic& InJoinInfo, const FOnJoinPartyComplete& InDelegate)
	: FOnlineAsyncTaskVornic(InSubsystem), UserId(FUniqueNetIdVornic::Create(InUserId)), JoinInfo(InJoinInfo), Delegate(InDelegate)
{
}

FString FOnlineAsyncTaskVornicJoinParty::ToString() const
{
	return FString::Printf(TEXT("%s: %s "), ClassName, *ErrorMessage);
}

// One body serves the commands for joining by id and by invitation: their types differ, but their
// callbacks take the same arguments. Being a template defined here, it can be used only within
// this source file.
template <typename CommandType>
void FOnlineAsyncTaskVornicJoinParty::BindCallbacks(CommandType& Command)
{
	Command.OnSuccess.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicJoinParty* Task, TSharedPtr<FJsonObject> Lobby, FDateTime Time)
	{
		FString Guid;
		// The later steps address the chat and voice rooms by the lobby's id, so an answer without
		// one counts as a failure even though the request succeeded.
		if (!Lobby.IsValid() || !Lobby->TryGetStringField(TEXT("guid"), Guid) || Guid.IsEmpty())
		{
			Task->ErrorMessage = TEXT("E_000001");
			Task->Result = -100;
			Task->Complete(false);
			return;
		}
		Task->LobbyJson = Lobby;
		Task->AnswerTime = Time;
		Task->Result = 1;
		Task->Complete(true);
	}));
	Command.OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicJoinParty* Task, const FString& Error)
	{
		Task->ErrorMessage = Error;
		Task->Result = FVornicLobbyResults::JoinResultFromError(Error);
		Task->Complete(false);
	}));
}

// The part that the invitation task replaces; sending once, handling the answer and going on to
// the chat room are shared.
void FOnlineAsyncTaskVornicJoinParty::SendRequest()
{
	TSharedPtr<FJoinLobbyCommand> Command = MakeShared<FJoinLobbyCommand>();
	Command->lobby_guid = JoinInfo.PartyId->ToString();
	Command->network_version = FVornicLobbyResults::NetworkVersion;
	Command->resource = XmppResource();
	BindCallbacks(*Command);
	FVornicRestManager::Get().JoinLobby(Command);
}

void FOnlineAsyncTaskVornicJoinParty::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	SendRequest();
}

void FOnlineAsyncTaskVornicJoinParty::Finalize()
{
	if (!bWasSuccessful)
	{
		return;
	}
	const FOnlinePartyIdVornic PartyId(Text(LobbyJson, TEXT("guid")));
	TakeLobby(Subsystem, PartyId, LobbyJson, AnswerTime, UserId);
	// An invitation does not carry the lobby's id, so it is taken from the answer. The chat and
	// voice steps read JoinInfo.PartyId and depend on it being set here.
	if (bTakeIdFromAnswer)
	{
		JoinInfo.PartyId = MakeShared<const FOnlinePartyIdVornic>(PartyId);
	}
}

void FOnlineAsyncTaskVornicJoinParty::TriggerDelegates()
{
	// Success is not told to the caller yet: the chat step takes over the delegate, and a failure
	// there still fails the join.
	if (bWasSuccessful)
	{
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicJoinPartyMUC(Subsystem, UserId, JoinInfo, Delegate));
		return;
	}
	Delegate.ExecuteIfBound(*UserId, *JoinInfo.PartyId, static_cast<EJoinPartyCompletionResult>(Result), 0);
}

FOnlineAsyncTaskVornicJoinPartyFromInviteGUID::FOnlineAsyncTaskVornicJoinPartyFromInviteGUID(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId,
	const FOnlinePartyJoinInfoVornic& InJoinInfo, const FOnJoinPartyComplete& InDelegate)
	: FOnlineAsyncTaskVornicJoinParty(InSubsystem, InUserId, InJoinInfo, InDelegate)
{
	bTakeIdFromAnswer = true;
	ClassName = TEXT("FOnlineAsyncTaskVornicJoinPartyFromInviteGUID");
}

// Asks with the invitation's GUID in place of a lobby id.
void FOnlineAsyncTaskVornicJoinPartyFromInviteGUID::SendRequest()
{
	TSharedPtr<FJoinLobbyFromInviteLinkCommand> Command = MakeShared<FJoinLobbyFromInviteLinkCommand>();
	Command->invitation_link = JoinInfo.InviteGUID;
	Command->network_version = FVornicLobbyResults::NetworkVersion;
	Command->resource = XmppResource();
	BindCallbacks(*Command);
	FVornicRestManager::Get().JoinLobbyFromInviteLink(Command);
}

// ---- the lobby's chat room ----

FOnlineAsyncTaskVornicJoinPartyMUC::FOnlineAsyncTaskVornicJoinPartyMUC(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetIdVornicRef& InUserId,
	const FOnlinePartyJoinInfoVornic& InJoinInfo, const FOnJoinPartyComplete& InDelegate)
	: FOnlineAsyncTaskVornic(InSubsystem), UserId(InUserId), JoinInfo(InJoinInfo), Delegate(InDelegate)
{
	// A room report may never come, so the wait has a limit. It is read when the task is made; a
	// later change of the setting affects only later joins.
	TimeoutSeconds = OnlinePartyAsyncTasksVornicLimits::RoomJoinSeconds.Get();
}

FOnlineAsyncTaskVornicJoinPartyMUC::~FOnlineAsyncTaskVornicJoinPartyMUC()
{
	// Covers a task destroyed without Finalize. After Finalize the handle is already reset and
	// nothing happens.
	Unsubscribe();
}

void FOnlineAsyncTaskVornicJoinPartyMUC::Unsubscribe()
{
	// Tick sets the handle and Finalize or the destructor clears it, possibly on different
	// threads, so each use of it takes the lock.
	std::lock_guard<std::mutex> Guard(HandleMutex);
	if (RoomJoinedHandle.IsValid())
	{
		FVornicXMPPManager::Get()->RoomJoinedEvent.Remove(RoomJoinedHandle);
		RoomJoinedHandle.Reset();
	}
}

FString FOnlineAsyncTaskVornicJoinPartyMUC::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicJoinPartyMUC: %s "), *ErrorMessage);
}

void FOnlineAsyncTaskVornicJoinPartyMUC::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	const FString Room = JoinInfo.PartyId->ToString();
	{
		// Subscribing comes before joining, so a report that arrives during JoinMUCRoom is not
		// missed. The lock ends with this block and is free again if such a report leads to
		// Unsubscribe.
		std::lock_guard<std::mutex> Guard(HandleMutex);
		RoomJoinedHandle = FVornicXMPPManager::Get()->RoomJoinedEvent.AddLambda(
			Life.Guard(this, [Room](FOnlineAsyncTaskVornicJoinPartyMUC* Task, bool bSuccess, const FString& RoomId, const FString&)
			{
				// Only the lobby's own room ends this step.
				if (!RoomId.Equals(Room, ESearchCase::CaseSensitive))
				{
					return;
				}
				Task->ErrorMessage = RoomId;
				Task->Complete(bSuccess);
			}));
	}
	if (!FVornicXMPPManager::Get()->JoinMUCRoom(Room, UserId->ToString()))
	{
		// No chat connection, or a room the chat client refuses: no report will come.
		ErrorMessage = TEXT("The lobby's chat room cannot be joined");
		Complete(false);
	}
}

void FOnlineAsyncTaskVornicJoinPartyMUC::Finalize()
{
	Unsubscribe();
	// Replaces an earlier message, so the warning below names the time limit as the cause.
	if (bTimedOut)
	{
		ErrorMessage = TEXT("Joining the lobby's chat room did not finish in time");
	}
	if (!bWasSuccessful)
	{
		UE_LOG(LogOnlinePartyTasksVornic, Warning, TEXT("Lobby %s: %s"), *JoinInfo.PartyId->ToString(), *FRedaction::Text(ErrorMessage));
	}
}

void FOnlineAsyncTaskVornicJoinPartyMUC::TriggerDelegates()
{
	if (bWasSuccessful)
	{
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicJoinPartyVoice(Subsystem, UserId, JoinInfo, Delegate));
		return;
	}
	// The cause is kept in ErrorMessage and the log; listeners get the same result for a refusal,
	// a missing connection and a timeout.
	Delegate.ExecuteIfBound(*UserId, *JoinInfo.PartyId, EJoinPartyCompletionResult::UnknownInternalFailure, 0);
}

// ---- the lobby's voice room ----

FOnlineAsyncTaskVornicJoinPartyVoice::FOnlineAsyncTaskVornicJoinPartyVoice(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetIdVornicRef& InUserId,
	const FOnlinePartyJoinInfoVornic& InJoinInfo, const FOnJoinPartyComplete& InDelegate)
	: FOnlineAsyncTaskVornic(InSubsystem), UserId(InUserId), JoinInfo(InJoinInfo), Delegate(InDelegate)
{
}

FString FOnlineAsyncTaskVornicJoinPartyVoice::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicJoinPartyVoice: %s "), *ErrorMessage);
}

// Completes without waiting for the voice login, so trouble with voice does not fail a join whose
// chat room is already entered.
void FOnlineAsyncTaskVornicJoinPartyVoice::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	// Copied out because the posted work may run when this task no longer exists.
	const FString Identity = UserId->ToString();
	OnGameThread([Identity] { FVornicVoiceManager::Get().LoginVoice(Identity); });
	Complete(true);
}

void FOnlineAsyncTaskVornicJoinPartyVoice::Finalize()
{
	// The voice login posted by Tick runs before this (both on the game thread, in order).
	const FString LobbyId = JoinInfo.PartyId->ToString();
	OnGameThread([LobbyId] { EnterVoiceRoom(LobbyId); });
}

void FOnlineAsyncTaskVornicJoinPartyVoice::TriggerDelegates()
{
	Delegate.ExecuteIfBound(*UserId, *JoinInfo.PartyId, EJoinPartyCompletionResult::Succeeded, 0);
}

// ---- requests that only record their answer ----

FString FOnlineAsyncTaskVornicLobbyRequest::ToString() const
{
	return FString::Printf(TEXT("%s: %s "), ClassName, *ErrorMessage);
}

// Sends once for all the requests derived from this class; each supplies its own SendRequest.
void FOnlineAsyncTaskVornicLobbyRequest::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	SendRequest();
}

// Tells only the service. Leaving the rooms and removing the local party is the work of
// FOnlineAsyncTaskVornicLeavePartyLocal.
void FOnlineAsyncTaskVornicLeavePartyServer::SendRequest()
{
	TSharedPtr<FLeaveLobbyCommand> Command = MakeShared<FLeaveLobbyCommand>();
	Command->lobby_guid = PartyId.ToString();
	BindCallbacks(*Command);
	FVornicRestManager::Get().LeaveLobby(Command);
}

FOnlineAsyncTaskVornicKickPartyMember::FOnlineAsyncTaskVornicKickPartyMember(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId,
	const FOnlinePartyIdVornic& InPartyId, const FUniqueNetId& InMemberId, const FOnKickPartyMemberComplete& InDelegate)
	: FOnlineAsyncTaskVornicLobbyRequest(InSubsystem, InPartyId, TEXT("FOnlineAsyncTaskVornicKickPartyMember")), UserId(FUniqueNetIdVornic::Create(InUserId)),
	  MemberId(FUniqueNetIdVornic::Create(InMemberId)), Delegate(InDelegate)
{
}

void FOnlineAsyncTaskVornicKickPartyMember::SendRequest()
{
	TSharedPtr<FKickLobbyMemberCommand> Command = MakeShared<FKickLobbyMemberCommand>();
	Command->lobby_guid = PartyId.ToString();
	Command->user_guid = MemberId->ToString();
	BindCallbacks(*Command);
	FVornicRestManager::Get().KickLobbyMember(Command);
}

void FOnlineAsyncTaskVornicKickPartyMember::TriggerDelegates()
{
	// All failures look alike to the listener; the service's error text stays in ErrorMessage.
	Delegate.ExecuteIfBound(*UserId, PartyId, *MemberId, bWasSuccessful ? EKickMemberCompletionResult::Succeeded : EKickMemberCompletionResult::UnknownInternalFailure);
}

FOnlineAsyncTaskVornicSendInvitation::FOnlineAsyncTaskVornicSendInvitation(FOnlineSubsystemVornic* InSubsystem, const FOnlinePartyIdVornic& InPartyId,
	const FPartyInvitationRecipient& InRecipient, const FOnSendPartyInvitationComplete& InDelegate)
	: FOnlineAsyncTaskVornicLobbyRequest(InSubsystem, InPartyId, TEXT("FOnlineAsyncTaskVornicSendInvitation")), UserId(FUniqueNetIdVornic::Create(FString())),
	  Recipient(InRecipient), Delegate(InDelegate)
{
}

void FOnlineAsyncTaskVornicSendInvitation::SendRequest()
{
	TSharedPtr<FInviteLobbyMemberCommand> Command = MakeShared<FInviteLobbyMemberCommand>();
	Command->lobby_guid = PartyId.ToString();
	// The recipient must have an id: it is dereferenced here and again in TriggerDelegates.
	Command->invited_user = Recipient.Id->ToString();
	BindCallbacks(*Command);
	FVornicRestManager::Get().InviteLobbyMember(Command);
}

void FOnlineAsyncTaskVornicSendInvitation::TriggerDelegates()
{
	Delegate.ExecuteIfBound(*UserId, PartyId, *Recipient.Id,
		bWasSuccessful ? ESendPartyInvitationCompletionResult::Succeeded : ESendPartyInvitationCompletionResult::UnknownInternalFailure);
}

FOnlineAsyncTaskVornicUpdateVRPackageParty::FOnlineAsyncTaskVornicUpdateVRPackageParty(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId,
	const FOnlinePartyIdVornic& InPartyId, const FOnlinePartyData& InPartyData)
	: FOnlineAsyncTaskVornicLobbyRequest(InSubsystem, InPartyId, TEXT("FOnlineAsyncTaskVornicUpdateVRPackageParty")), UserId(FUniqueNetIdVornic::Create(InUserId)),
	  PartyData(InPartyData)
{
}

void FOnlineAsyncTaskVornicUpdateVRPackageParty::SendRequest()
{
	TSharedPtr<FUpdateLobbyVRPackageCommand> Command = MakeShared<FUpdateLobbyVRPackageCommand>();
	Command->lobby_guid = PartyId.ToString();
	FVariantData Package;
	// Without the attribute the request still goes out, with an empty package GUID.
	Command->vrpackage_guid = PartyData.GetAttribute(TEXT("vrpackage_guid"), Package) ? Package.ToString() : FString();
	BindCallbacks(*Command);
	FVornicRestManager::Get().UpdateLobbyVRPackage(Command);
}

// A success changes nothing locally here. A failure goes to the log, its text passed through the
// redaction first.
void FOnlineAsyncTaskVornicUpdateVRPackageParty::Finalize()
{
	if (!bWasSuccessful)
	{
		UE_LOG(LogOnlinePartyTasksVornic, Warning, TEXT("The package of lobby %s could not be changed: %s"), *PartyId.ToString(), *FRedaction::Text(ErrorMessage));
	}
}

// ---- local leave ----

FOnlineAsyncTaskVornicLeavePartyLocal::FOnlineAsyncTaskVornicLeavePartyLocal(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId,
	const FOnlinePartyIdVornic& InPartyId, const FOnLeavePartyComplete& InDelegate)
	: FOnlineAsyncTaskVornic(InSubsystem), UserId(FUniqueNetIdVornic::Create(InUserId)), PartyId(InPartyId), Delegate(InDelegate)
{
}

FString FOnlineAsyncTaskVornicLeavePartyLocal::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicLeavePartyLocal: %s "), *ErrorMessage);
}

// Asks nothing of the service, so it completes within the same tick and leaving works without a
// connection to it.
void FOnlineAsyncTaskVornicLeavePartyLocal::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	OnGameThread([]
	{
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		// The channels are left before the voice login ends, and each step runs only if there is
		// something to leave, so a user who never entered voice passes through.
		if (Voice.IsInVoiceChannel())
		{
			Voice.LeaveVoiceChannels();
		}
		if (!Voice.LocalIdentity.IsEmpty())
		{
			Voice.LogoutVoice();
		}
	});
	FVornicXMPPManager::Get()->LeaveMUCRoom();
	Complete(true);
}

void FOnlineAsyncTaskVornicLeavePartyLocal::Finalize()
{
	// The party is removed before the delegate is called, so a listener that looks it up no longer
	// finds it.
	if (FOnlinePartySystemVornicPtr Parties = Subsystem->GetPartyVornic())
	{
		Parties->RemoveParty(PartyId);
	}
}

void FOnlineAsyncTaskVornicLeavePartyLocal::TriggerDelegates()
{
	// Tick has no failing path, so success is reported without looking at bWasSuccessful.
	Delegate.ExecuteIfBound(*UserId, PartyId, ELeavePartyCompletionResult::Succeeded);
}

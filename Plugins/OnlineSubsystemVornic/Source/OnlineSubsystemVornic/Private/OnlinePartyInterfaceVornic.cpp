/*
 * Keeps a record for each lobby the local user is in or invited to, and drives it from two sides.
 * Calls from the game are turned into async tasks on the subsystem's queue, which take the
 * caller's delegate with them. XMPP lobby events come in through the handlers that BindEvents
 * attaches: they test the sender, look the record up by lobby guid, change it, and hand the party
 * delegates to Post. The records live in one map guarded by PartiesLock. While a record is not
 * loaded, most lobby events are parked in it; the history sent by the lobby's host marks it loaded
 * and replays them.
 */
#include "OnlinePartyInterfaceVornic.h"

#include "Async/TaskGraphInterfaces.h"
#include "Misc/ScopeLock.h"
#include "OnlineIdentityVornic.h"
#include "OnlineJsonFieldsVornic.h"
#include "OnlinePartyAsyncTasksVornic.h"
#include "OnlineSubsystemVornic.h"
#include "Rest/VornicRestAPI.h"
#include "VornicVoiceManager.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlinePartyVornic, Log, All);

namespace
{
	const FOnlinePartyTypeId PrimaryPartyType = IOnlinePartySystemPrimary::GetPrimaryPartyTypeId();

	using VornicOnlineJson::Text;
	using VornicOnlineJson::Whole;

	// Guids are compared without regard to case, so "AB-1" matches "ab-1". Two empty texts also
	// match, which is why the handlers test that a session or user exists before they compare ids.
	bool SameText(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}

	// The session's dedicated server: the resource of its real address names the session. The
	// servers' nickname alone proves nothing (anyone may take a free nickname), so a room that hides
	// real addresses has no server reports.
	bool IsFromServer(const FVornicXMPPSender& Sender, const FString& SessionGuid)
	{
		// The marker may stand anywhere in the resource, and case is ignored: for session "ab12",
		// a resource containing "DedicatedServer=true?GameSessionGUID=AB12" passes. An empty
		// account means the room did not reveal the real address, so the report is refused.
		return !Sender.Account.IsEmpty() && !Sender.Resource.IsEmpty() &&
			Sender.Resource.Contains(TEXT("DedicatedServer=true?GameSessionGUID=") + SessionGuid, ESearchCase::IgnoreCase);
	}

	// These names tell a listener of the party data delegate what has changed. Several are sent
	// with an empty FOnlinePartyData; the listener then has to read the new value from the party
	// record, so the name is the whole message.
	const FName NamespaceStartState(TEXT("start_state"));
	const FName NamespaceVRPackage(TEXT("vrpackage_guid"));
	const FName NamespaceSessionStarted(TEXT("lobby_game_session_started"));
	const FName NamespaceSessionEnded(TEXT("lobby_game_session_ended"));
	const FName NamespaceServerProgress(TEXT("lobby_game_session_server_progress"));
	const FName NamespaceMemory(TEXT("lobby_game_server_memory_state"));
	const FName NamespaceReady(TEXT("local_member_ready_for_travel"));
}

// Events are not bound here, because BindEvents calls AsShared, which needs a shared pointer to
// own the object already.
FOnlinePartySystemVornic::FOnlinePartySystemVornic(FOnlineSubsystemVornic* InSubsystem) : Subsystem(InSubsystem)
{
}

// The logout delegate holds a raw pointer to this object, so it has to be removed before the
// object's memory goes.
FOnlinePartySystemVornic::~FOnlinePartySystemVornic()
{
	UnbindEvents();
}

void FOnlinePartySystemVornic::BindEvents()
{
	// A second call does nothing. UnbindEvents leaves this flag set, so an interface that has been
	// unbound is not bound again by calling this method.
	if (bEventsBound)
	{
		return;
	}
	bEventsBound = true;
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	TSharedRef<FOnlinePartySystemVornic, ESPMode::ThreadSafe> Self = AsShared();
	// A slot holds one binding, so binding here replaces whatever an earlier interface had put in
	// it. The bindings keep a weak reference: they neither extend this object's life nor call into
	// it once it is gone.
	Xmpp->LobbyMemberJoinedHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyMemberJoined);
	Xmpp->LobbyMemberLeftHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyMemberLeft);
	Xmpp->LobbyDownloadProgressHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyMemberDownloadProgress);
	Xmpp->LobbyReadProgressHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyMemberReadProgress);
	Xmpp->LobbyEndedHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnLobbyEnded);
	Xmpp->LobbyInviteHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnInviteReceived);
	Xmpp->LobbyInviteUpdateHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnInviteUpdateReceived);
	Xmpp->LobbyPackageUpdatedHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnVRPackageDataUpdated);
	Xmpp->LobbyServerAllocatedHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnServerAllocated);
	Xmpp->LobbyGameSessionStartedHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyGameSessionStarted);
	Xmpp->LobbyGameSessionEndedHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyGameSessionEnded);
	Xmpp->LobbyServerMemoryStateHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyGameServerMemoryProgress);
	Xmpp->LobbyHistoryHandler.BindThreadSafeSP(Self, &FOnlinePartySystemVornic::OnPartyHistory);
	if (TSharedPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> Identity = GetIdentity())
	{
		// The identity interface is remembered weakly so that the logout handle is later removed
		// from the same object it was added to, even if the subsystem then returns another one.
		BoundIdentity = Identity;
		// Index 0 is the same local user that LocalUser asks for. This delegate is raw, unlike the
		// handlers above, so the handle must be kept and cleared by hand.
		LogoutHandle = Identity->AddOnLogoutCompleteDelegate_Handle(0, FOnLogoutCompleteDelegate::CreateRaw(this, &FOnlinePartySystemVornic::OnLogoutComplete));
	}
}

void FOnlinePartySystemVornic::UnbindEvents()
{
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	// This list has to match the slots bound in BindEvents; a handler added there needs its slot
	// here too.
	for (FVornicXMPPLobbyHandler* Slot : {&Xmpp->LobbyMemberJoinedHandler, &Xmpp->LobbyMemberLeftHandler, &Xmpp->LobbyDownloadProgressHandler,
			 &Xmpp->LobbyReadProgressHandler, &Xmpp->LobbyEndedHandler, &Xmpp->LobbyInviteHandler, &Xmpp->LobbyInviteUpdateHandler,
			 &Xmpp->LobbyPackageUpdatedHandler, &Xmpp->LobbyServerAllocatedHandler, &Xmpp->LobbyGameSessionStartedHandler,
			 &Xmpp->LobbyGameSessionEndedHandler, &Xmpp->LobbyServerMemoryStateHandler, &Xmpp->LobbyHistoryHandler})
	{
		// Only the slots this interface still holds; a later interface's bindings stay.
		if (Slot->IsBoundToObject(this))
		{
			Slot->Unbind();
		}
	}
	// If the identity interface has already been destroyed, its delegate list went with it and
	// nothing is left to clear.
	if (TSharedPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> Identity = BoundIdentity.Pin())
	{
		Identity->ClearOnLogoutCompleteDelegate_Handle(0, LogoutHandle);
	}
}

TSharedPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> FOnlinePartySystemVornic::GetIdentity() const
{
	// Null without a subsystem, and the event handlers treat a null identity as a reason to drop
	// the event.
	return Subsystem ? Subsystem->GetIdentityVornic() : nullptr;
}

// The party code works for one local user, index 0. The result can be null, for example without an
// identity interface, so callers test it before they fire a delegate that needs an id.
FUniqueNetIdPtr FOnlinePartySystemVornic::LocalUser() const
{
	TSharedPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> Identity = GetIdentity();
	return Identity ? Identity->GetUniquePlayerId(0) : nullptr;
}

bool FOnlinePartySystemVornic::IsFromService(const FVornicXMPPSender& Sender)
{
	// With no service account configured this returns false, so events that depend on it are
	// dropped rather than taken from an unknown sender.
	return FVornicXMPPManager::HasServiceAccount() && FVornicXMPPManager::IsServiceAccount(Sender);
}

void FOnlinePartySystemVornic::SayIfDeaf()
{
	// No built-in value names the web service's chat account: without it a lobby hears none of its
	// events, which is said as the lobby starts.
	if (!FVornicXMPPManager::HasServiceAccount())
	{
		UE_LOG(LogOnlinePartyVornic, Warning,
			TEXT("This lobby's events will be ignored: [OnlineSubsystemVornic] LobbyServiceAccount, the web service's chat account, is not set"));
	}
}

// A return of true means the event now waits in the party and the caller must stop. The sender is
// stored along with the JSON so that the sender tests can run again when OnPartyHistory replays
// it. Handlers of service events call this after IsFromService in the same condition, so messages
// from other senders do not enter the queue there.
bool FOnlinePartySystemVornic::HoldUntilLoaded(FOnlinePartyVornic& Party, const TSharedPtr<FJsonObject>& Json, const FVornicXMPPSender& Sender)
{
	if (Party.bLoaded)
	{
		return false;
	}
	Party.HoldEvent(Json, Sender);
	return true;
}

// Drops events that describe the lobby as it was before the local user joined, which would
// otherwise overwrite newer state. An equal stamp passes: with JoinedAt at 12:00:05, an event of
// 12:00:05 is used and one of 12:00:04 is not. A missing or unreadable timestamp counts as too
// old.
bool FOnlinePartySystemVornic::IsStampAfterJoin(const FOnlinePartyVornic& Party, const TSharedPtr<FJsonObject>& Json)
{
	FDateTime Stamp;
	return FDateTime::ParseIso8601(*Text(Json, TEXT("timestamp")), Stamp) && Stamp >= Party.JoinedAt;
}

// Hands a step to the game thread queue, so that handlers running on another thread do not call
// game listeners from there. The step receives the live interface as Self and should use that
// instead of capturing this. Since the user may log out or the party may go before the step runs,
// steps ask for the local user again.
void FOnlinePartySystemVornic::Post(TFunction<void(FOnlinePartySystemVornic&)> Step)
{
	// The weak reference lets the interface be destroyed while steps are still waiting; such a
	// step is then skipped without a word.
	TWeakPtr<FOnlinePartySystemVornic, ESPMode::ThreadSafe> Weak = AsShared();
	FGameThreadQueue::Enqueue([Weak, Step = MoveTemp(Step)]()
	{
		if (TSharedPtr<FOnlinePartySystemVornic, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Step(*Self);
		}
	});
}

// The flags travel as the texts "true" and "false", not as booleans, so listeners must compare
// text. The caller passes bCanForceStart in, which lets it use the same answer for its own
// decision. Without a session the guid is empty.
FOnlinePartyData FOnlinePartySystemVornic::MakeStartStateData(const FOnlinePartyVornic& Party, const TSharedPtr<FOnlineGamesSessionVornic>& Session, bool bCanForceStart)
{
	FOnlinePartyData Data;
	Data.SetAttribute(TEXT("can_force_start"), FVariantData(bCanForceStart ? TEXT("true") : TEXT("false")));
	Data.SetAttribute(TEXT("all_ready_to_start"), FVariantData(Party.IsAllReadyToStart() ? TEXT("true") : TEXT("false")));
	Data.SetAttribute(TEXT("game_session_guid"), FVariantData(Session.IsValid() ? Session->SessionId->ToString() : FString()));
	return Data;
}

// The ready flag is fixed to "true", so this may be called only after AmIReadyToTravel has said
// yes, as TravelStep and OnPartyHistory do. Without a session the guid and the connection string
// are empty.
FOnlinePartyData FOnlinePartySystemVornic::MakeTravelData(const TSharedPtr<FOnlineGamesSessionVornic>& Session, const FString& VRPackageGuid)
{
	FOnlinePartyData Data;
	Data.SetAttribute(TEXT("local_member_ready_for_travel"), FVariantData(TEXT("true")));
	Data.SetAttribute(TEXT("game_session_guid"), FVariantData(Session.IsValid() ? Session->SessionId->ToString() : FString()));
	Data.SetAttribute(TEXT("vrpackage_guid"), FVariantData(VRPackageGuid));
	Data.SetAttribute(TEXT("connection_str"), FVariantData(Session.IsValid() ? Session->GetConnectionString() : FString()));
	return Data;
}

void FOnlinePartySystemVornic::FireStartState(const FOnlinePartyIdVornic& PartyId)
{
	FUniqueNetIdPtr Local = LocalUser();
	// The party is looked up again by id because it may have been removed between the event and
	// this step; in that case nothing is fired.
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(PartyId);
	if (!Local.IsValid() || !Party.IsValid())
	{
		return;
	}
	TriggerOnPartyDataReceivedDelegates(*Local, PartyId, NamespaceStartState, MakeStartStateData(*Party, Party->GetGameCurrentSession(), Party->CanForceStart()));
}

// Tells listeners to travel once the local user is ready. It runs after new progress has been
// stored, so readiness is judged on the updated record, and it may fire more than once for a
// session if further progress arrives while the user is still ready.
void FOnlinePartySystemVornic::TravelStep(const TSharedRef<FOnlinePartyVornic>& Party, const TSharedPtr<FOnlineGamesSessionVornic>& Session, const FString& VRPackageGuid)
{
	FUniqueNetIdPtr Local = LocalUser();
	if (Local.IsValid() && Party->AmIReadyToTravel())
	{
		TriggerOnPartyDataReceivedDelegates(*Local, *Party->PartyId, NamespaceReady, MakeTravelData(Session, VRPackageGuid));
	}
}

// ---- operations ----

void FOnlinePartySystemVornic::RestoreParties(const FUniqueNetId& LocalUserId, const FOnRestorePartiesComplete& CompletionDelegate)
{
	// The delegate runs inside the call with a NotImplemented error, so a caller that waits for
	// completion is not left hanging. The same holds for the two operations below.
	CompletionDelegate.ExecuteIfBound(LocalUserId, FOnlineError(EOnlineErrorResult::NotImplemented));
}

void FOnlinePartySystemVornic::RestoreInvites(const FUniqueNetId& LocalUserId, const FOnRestoreInvitesComplete& CompletionDelegate)
{
	CompletionDelegate.ExecuteIfBound(LocalUserId, FOnlineError(EOnlineErrorResult::NotImplemented));
}

void FOnlinePartySystemVornic::CleanupParties(const FUniqueNetId& LocalUserId, const FOnCleanupPartiesComplete& CompletionDelegate)
{
	CompletionDelegate.ExecuteIfBound(LocalUserId, FOnlineError(EOnlineErrorResult::NotImplemented));
}

bool FOnlinePartySystemVornic::CreateParty(const FUniqueNetId& LocalUserId, const FOnlinePartyTypeId PartyTypeId, const FPartyConfiguration& PartyConfig,
	const FOnCreatePartyComplete& Delegate)
{
	// The scheduled session comes only with the extended configuration.
	const FPartyConfigurationVornic* Extended = dynamic_cast<const FPartyConfigurationVornic*>(&PartyConfig);
	// A plain FPartyConfiguration makes the cast give null, and the lobby is then created with an
	// empty scheduled session.
	const FString ScheduledSession = Extended ? Extended->ScheduledSessionGuid : FString();
	SayIfDeaf();
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicCreateParty(Subsystem, LocalUserId, PartyTypeId, PartyConfig, ScheduledSession, Delegate));
	// True means the task was queued, not that the lobby exists; the outcome comes through the
	// delegate.
	return true;
}

// Changing the configuration is not supported. The delegate runs before the return, with the
// placeholder id "InvalidPartyId" instead of the id passed in, so listeners cannot match the
// answer by party. RejoinParty and PromoteMember answer in the same way.
bool FOnlinePartySystemVornic::UpdateParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& /*PartyId*/, const FPartyConfiguration& /*PartyConfig*/,
	bool /*bShouldRegenerateReservationKey*/, const FOnUpdatePartyComplete& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserId, FOnlinePartyIdVornic(TEXT("InvalidPartyId")), EUpdateConfigCompletionResult::UnknownInternalFailure);
	return false;
}

bool FOnlinePartySystemVornic::JoinParty(const FUniqueNetId& LocalUserId, const IOnlinePartyJoinInfo& OnlinePartyJoinInfo, const FOnJoinPartyComplete& Delegate)
{
	// The cast is unchecked: the join info has to come from this interface, for instance from
	// MakeJoinInfoFromJson or an invite broadcast.
	const FOnlinePartyJoinInfoVornic* Info = static_cast<const FOnlinePartyJoinInfoVornic*>(&OnlinePartyJoinInfo);
	const FOnlinePartyJoinInfoVornic Copy(*Info);
	SayIfDeaf();
	// The invite guid decides how to join. Join info made from an invite text has an empty lobby
	// id, so it has to go through the task that starts from the invite guid; without an invite
	// guid the lobby id itself is used.
	if (Copy.InviteGUID.IsEmpty())
	{
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicJoinParty(Subsystem, LocalUserId, Copy, Delegate));
	}
	else
	{
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicJoinPartyFromInviteGUID(Subsystem, LocalUserId, Copy, Delegate));
	}
	return true;
}

bool FOnlinePartySystemVornic::RejoinParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& /*PartyId*/, const FOnlinePartyTypeId& /*PartyTypeId*/,
	const TArray<FUniqueNetIdRef>& /*FormerMembers*/, const FOnJoinPartyComplete& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserId, FOnlinePartyIdVornic(TEXT("InvalidPartyId")), EJoinPartyCompletionResult::UnknownInternalFailure, 0);
	return false;
}

// The short form also tells the server, as a leave asked for by the user should.
bool FOnlinePartySystemVornic::LeaveParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FOnLeavePartyComplete& Delegate)
{
	return LeaveParty(LocalUserId, PartyId, true, Delegate);
}

bool FOnlinePartySystemVornic::LeaveParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, bool bSynchronizeLeave, const FOnLeavePartyComplete& Delegate)
{
	const FOnlinePartyIdVornic Id(PartyId.ToString());
	// The server task goes into the queue ahead of the local one. The caller's delegate travels
	// with the local task, so it is called for both kinds of leave. OnLobbyEnded passes false,
	// because the service has already closed the lobby.
	if (bSynchronizeLeave)
	{
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicLeavePartyServer(Subsystem, Id));
	}
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicLeavePartyLocal(Subsystem, LocalUserId, Id, Delegate));
	return true;
}

bool FOnlinePartySystemVornic::SendInvitation(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FPartyInvitationRecipient& Recipient,
	const FOnSendPartyInvitationComplete& Delegate)
{
	FOnlinePartyConstPtr Party = GetParty(LocalUserId, PartyId);
	// A refusal shows only in the return value: with an unknown lobby or without the right to
	// invite, the delegate is not run.
	if (!Party.IsValid() || !Party->CanLocalUserInvite(LocalUserId))
	{
		return false;
	}
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicSendInvitation(Subsystem, FOnlinePartyIdVornic(PartyId.ToString()), Recipient, Delegate));
	return true;
}

bool FOnlinePartySystemVornic::KickMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& TargetMemberId,
	const FOnKickPartyMemberComplete& Delegate)
{
	FOnlinePartyConstPtr Party = GetParty(LocalUserId, PartyId);
	// Kicking uses the same permission as inviting, so a change to CanLocalUserInvite changes who
	// may kick as well.
	if (!Party.IsValid() || !Party->CanLocalUserInvite(LocalUserId))
	{
		return false;
	}
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicKickPartyMember(Subsystem, LocalUserId, FOnlinePartyIdVornic(PartyId.ToString()), TargetMemberId, Delegate));
	return true;
}

bool FOnlinePartySystemVornic::PromoteMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& /*PartyId*/, const FUniqueNetId& TargetMemberId,
	const FOnPromotePartyMemberComplete& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserId, FOnlinePartyIdVornic(TEXT("InvalidPartyId")), TargetMemberId, EPromoteMemberCompletionResult::UnknownInternalFailure);
	return false;
}

bool FOnlinePartySystemVornic::UpdatePartyData(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FName& Namespace, const FOnlinePartyData& PartyData)
{
	// The VR package is the one piece of party data a client can set through this call. Other
	// namespaces are refused without queuing a task.
	if (Namespace != FName(TEXT("vrpackage_guid")))
	{
		return false;
	}
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicUpdateVRPackageParty(Subsystem, LocalUserId, FOnlinePartyIdVornic(PartyId.ToString()), PartyData));
	return true;
}

// The user id plays no part in the lookup, since the records belong to the one local user.
FOnlinePartyConstPtr FOnlinePartySystemVornic::GetParty(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& PartyId) const
{
	return FindParty(FOnlinePartyIdVornic(PartyId.ToString()));
}

// Members are appended to the output array, which is not emptied first. False means the lobby is
// unknown, while a known lobby without members gives true and adds nothing.
bool FOnlinePartySystemVornic::GetPartyMembers(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& PartyId, TArray<FOnlinePartyMemberConstRef>& OutPartyMembersArray) const
{
	// The lock is held for the whole walk so that join and leave handlers, which take it too,
	// cannot change Members under the loop. FindParty takes it again, which is fine because
	// FCriticalSection is re-entrant on one thread.
	FScopeLock Guard(&PartiesLock);
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(PartyId.ToString()));
	if (!Party.IsValid())
	{
		return false;
	}
	for (const auto& Pair : Party->Members)
	{
		if (Pair.Value.IsValid())
		{
			OutPartyMembersArray.Add(Pair.Value.ToSharedRef());
		}
	}
	return true;
}

TSharedPtr<const IOnlinePartyJoinInfo> FOnlinePartySystemVornic::MakeJoinInfoFromJson(const FString& JoinInfoJson)
{
	TSharedPtr<FJsonObject> Json;
	if (!FVornicRestAPI::StringToJSON(JoinInfoJson, Json) || !Json.IsValid())
	{
		return nullptr;
	}
	// The invite guid wins when both fields are present: {"invite_guid":"i1","lobby_guid":"g1"}
	// gives invite i1 with an empty lobby id, and JoinParty then joins by invite. Text that does
	// not parse as JSON gives null above.
	if (Json->HasField(TEXT("invite_guid")))
	{
		return MakeShared<FOnlinePartyJoinInfoVornic>(MakeShared<const FOnlinePartyIdVornic>(FString()), PrimaryPartyType, Text(Json, TEXT("invite_guid")));
	}
	return MakeShared<FOnlinePartyJoinInfoVornic>(MakeShared<const FOnlinePartyIdVornic>(Text(Json, TEXT("lobby_guid"))), PrimaryPartyType, FString());
}

// The token is taken as the lobby guid itself, with no decoding or check, so a wrong token shows
// up only when the join is tried.
TSharedRef<const IOnlinePartyJoinInfo> FOnlinePartySystemVornic::MakeJoinInfoFromToken(const FString& Token) const
{
	return MakeShared<FOnlinePartyJoinInfoVornic>(MakeShared<const FOnlinePartyIdVornic>(Token), PrimaryPartyType, FString());
}

TSharedRef<FOnlinePartyVornic> FOnlinePartySystemVornic::GetOrCreateParty(const FOnlinePartyIdVornic& PartyId)
{
	// Lookup and insert happen under one lock; otherwise two threads handling events for the same
	// new lobby could each make a record, and one of them would be lost.
	FScopeLock Guard(&PartiesLock);
	if (const TSharedPtr<FOnlinePartyVornic>* Found = Parties.Find(PartyId.Id))
	{
		return Found->ToSharedRef();
	}
	TSharedRef<FOnlinePartyVornic> Party = MakeShared<FOnlinePartyVornic>(MakeShared<const FOnlinePartyIdVornic>(PartyId), PrimaryPartyType);
	Parties.Add(PartyId.Id, Party);
	return Party;
}

// Returns a shared pointer, so the record stays alive for the caller even if it is removed from
// the map right after the lock is released. Null means the lobby is unknown.
TSharedPtr<FOnlinePartyVornic> FOnlinePartySystemVornic::FindParty(const FOnlinePartyIdVornic& PartyId) const
{
	FScopeLock Guard(&PartiesLock);
	const TSharedPtr<FOnlinePartyVornic>* Found = Parties.Find(PartyId.Id);
	return Found ? *Found : nullptr;
}

// Removes the record from the map only. A posted step that captured a reference keeps the object
// alive until the step is done.
void FOnlinePartySystemVornic::RemoveParty(const FOnlinePartyIdVornic& PartyId)
{
	FScopeLock Guard(&PartiesLock);
	Parties.Remove(PartyId.Id);
}

void FOnlinePartySystemVornic::Reset()
{
	FScopeLock Guard(&PartiesLock);
	Parties.Reset();
}

int32 FOnlinePartySystemVornic::NumParties() const
{
	FScopeLock Guard(&PartiesLock);
	return Parties.Num();
}

void FOnlinePartySystemVornic::OnLogoutComplete(int32 /*LocalUserNum*/, bool /*bWasSuccessful*/)
{
	// The records describe the user who is leaving; if they stayed, the next user to log in would
	// appear to hold that user's lobbies.
	Reset();
	// An empty voice identity means there is no voice login to end.
	if (!FVornicVoiceManager::Get().LocalIdentity.IsEmpty())
	{
		FVornicVoiceManager::Get().LogoutVoice();
	}
}

// ---- invitation and lifecycle events ----

void FOnlinePartySystemVornic::OnInviteReceived(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FUniqueNetIdPtr Local = LocalUser();
	if (!GetIdentity() || !IsFromService(Sender) || !Local.IsValid())
	{
		return;
	}
	const FUniqueNetIdVornicRef Invited = FUniqueNetIdVornic::Create(Text(Json, TEXT("invited_user_guid")));
	// This guid becomes the invite guid of the join info below, which makes JoinParty choose the
	// invite task when the user accepts.
	const FString NotificationGuid = Text(Json, TEXT("notification_guid"));
	// An invite addressed to someone else is dropped before it can create a record.
	if (!SameText(Local->ToString(), Invited->ToString()))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* LobbyJson = nullptr;
	if (!Json->TryGetObjectField(TEXT("lobby"), LobbyJson) || LobbyJson == nullptr || !LobbyJson->IsValid())
	{
		return;
	}
	// The record is made before the user joins, so the lobby's details are known while the invite
	// is waiting. A repeated invite refills the same record.
	TSharedRef<FOnlinePartyVornic> Party = GetOrCreateParty(FOnlinePartyIdVornic(Text(*LobbyJson, TEXT("guid"))));
	Party->FillFromJson(*LobbyJson);
	// A lobby the user is in already stays active: it is refilled, but marking it as waiting to be
	// joined would say the user is not in the lobby they are in.
	if (Party->State != EPartyState::Active)
	{
		Party->State = EPartyState::JoinPending;
		Party->PreviousState = EPartyState::None;
	}
	const TSharedRef<const FOnlinePartyIdVornic> PartyId = StaticCastSharedRef<const FOnlinePartyIdVornic>(Party->PartyId);
	const FOnlinePartyTypeId PartyType = Party->PartyTypeId;
	Post([Invited, PartyId, PartyType, NotificationGuid](FOnlinePartySystemVornic& Self)
	{
		// The join info is a temporary that lives for the duration of the broadcast, so a listener
		// that wants to accept later must copy it.
		Self.OnPartyInviteReceivedExDelegates.Broadcast(*Invited, FOnlinePartyJoinInfoVornic(PartyId, PartyType, NotificationGuid));
	});
}

void FOnlinePartySystemVornic::OnInviteUpdateReceived(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	if (!GetIdentity() || !IsFromService(Sender))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* LobbyJson = nullptr;
	if (!Json->TryGetObjectField(TEXT("lobby"), LobbyJson) || LobbyJson == nullptr || !LobbyJson->IsValid())
	{
		return;
	}
	TSharedRef<FOnlinePartyVornic> Party = GetOrCreateParty(FOnlinePartyIdVornic(Text(*LobbyJson, TEXT("guid"))));
	// The order matters: an event for a record that is not loaded is parked before its stamp is
	// looked at, and the stamp test runs on the replay.
	if (HoldUntilLoaded(*Party, Json, Sender) || !IsStampAfterJoin(*Party, Json))
	{
		return;
	}
	Party->FillFromJson(*LobbyJson);
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	Post([PartyId](FOnlinePartySystemVornic& Self)
	{
		FUniqueNetIdPtr Local = Self.LocalUser();
		if (!Local.IsValid())
		{
			return;
		}
		// The refilled record may have other members than before, so the start state is worked out
		// again before listeners hear that the invites changed.
		Self.FireStartState(PartyId);
		Self.TriggerOnPartyInvitesChangedDelegates(*Local);
	});
}

void FOnlinePartySystemVornic::OnLobbyEnded(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FScopeLock Guard(&PartiesLock);
	if (!GetIdentity() || !IsFromService(Sender))
	{
		return;
	}
	const FOnlinePartyIdVornic PartyId(Text(Json, TEXT("lobby_guid")));
	// Unlike the other lobby events this one is neither held nor tested by its stamp: the end of a
	// lobby applies even if its history has not arrived.
	if (!FindParty(PartyId).IsValid())
	{
		return;
	}
	Post([PartyId](FOnlinePartySystemVornic& Self)
	{
		FUniqueNetIdPtr Local = Self.LocalUser();
		if (!Local.IsValid())
		{
			return;
		}
		// False leaves out the server task. No completion delegate is needed here, since listeners
		// are told through the exit event queued next.
		Self.LeaveParty(*Local, PartyId, false, FOnLeavePartyComplete());
		TWeakPtr<FOnlinePartySystemVornic, ESPMode::ThreadSafe> Weak = Self.AsShared();
		// The exit event goes into the task queue behind the local leave instead of being fired
		// here, so that listeners do not hear of the exit ahead of the cleanup.
		Self.Subsystem->QueueAsyncTask(MakeGenericCallableTask([Weak, PartyId]()
		{
			// The task may run much later, so both the interface and the login are looked up
			// again.
			TSharedPtr<FOnlinePartySystemVornic, ESPMode::ThreadSafe> Live = Weak.Pin();
			FUniqueNetIdPtr Now = Live ? Live->LocalUser() : nullptr;
			if (Now.IsValid())
			{
				Live->TriggerOnPartyExitedDelegates(*Now, PartyId);
			}
		}));
	});
}

void FOnlinePartySystemVornic::OnVRPackageDataUpdated(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FScopeLock Guard(&PartiesLock);
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !IsFromService(Sender) || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender) || !IsStampAfterJoin(*Party, Json))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* SessionJson = nullptr;
	if (!Json->TryGetObjectField(TEXT("game_session"), SessionJson) || SessionJson == nullptr)
	{
		return;
	}
	// The JSON is read into a separate session first, so an update without a session id is
	// rejected without touching the stored one.
	TSharedPtr<FOnlineGamesSessionVornic> Newer = MakeShared<FOnlineGamesSessionVornic>();
	if (!Newer->FillFromJson(*SessionJson))
	{
		UE_LOG(LogOnlinePartyVornic, Log, TEXT("A package update of lobby %s without a session id is ignored"), *Party->PartyId->ToString());
		return;
	}
	// A known session is updated in place rather than replaced, because posted steps may hold a
	// pointer to that object and should see the new values.
	if (TSharedPtr<FOnlineGamesSessionVornic>* Stored = Party->GameSessions.Find(Newer->SessionId->ToString()))
	{
		(*Stored)->UpdateFromNew(Newer);
	}
	else
	{
		Party->GameSessions.Add(Newer->SessionId->ToString(), Newer);
	}
	// This switches the lobby to the session of the update. If S1 was current and the update names
	// S2, later progress for S1 no longer matches and is ignored.
	Party->CurrentGameSessionId = Newer->SessionId;
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	Post([PartyId](FOnlinePartySystemVornic& Self)
	{
		if (FUniqueNetIdPtr Local = Self.LocalUser())
		{
			Self.TriggerOnPartyDataReceivedDelegates(*Local, PartyId, NamespaceVRPackage, FOnlinePartyData());
		}
	});
}

void FOnlinePartySystemVornic::OnServerAllocated(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !IsFromService(Sender) || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* SessionJson = nullptr;
	if (!Json->TryGetObjectField(TEXT("game_session"), SessionJson) || SessionJson == nullptr)
	{
		return;
	}
	TSharedPtr<FOnlineGamesSessionVornic> Newer = MakeShared<FOnlineGamesSessionVornic>();
	// An allocation may add detail to the current session but cannot change which one is current,
	// so a late answer for a replaced session has no effect. No delegate is fired here; the data
	// is there for later readers.
	if (!Newer->FillFromJson(*SessionJson) || !Party->CurrentGameSessionId.IsValid() || !SameText(Party->CurrentGameSessionId->ToString(), Newer->SessionId->ToString()))
	{
		return;
	}
	if (TSharedPtr<FOnlineGamesSessionVornic>* Stored = Party->GameSessions.Find(Newer->SessionId->ToString()))
	{
		(*Stored)->UpdateFromNew(Newer);
	}
	else
	{
		Party->GameSessions.Add(Newer->SessionId->ToString(), Newer);
	}
}

void FOnlinePartySystemVornic::OnPartyGameSessionStarted(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !IsFromService(Sender) || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender) || !IsStampAfterJoin(*Party, Json))
	{
		return;
	}
	TSharedPtr<FOnlineGamesSessionVornic> Current = Party->GetGameCurrentSession();
	// A start message for a session that has since been replaced must not mark the new one as
	// started.
	if (!Current.IsValid() || !SameText(Text(Json, TEXT("game_session_guid")), Current->SessionId->ToString()))
	{
		return;
	}
	Current->Status = TEXT("Started");
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	Post([PartyId](FOnlinePartySystemVornic& Self)
	{
		if (FUniqueNetIdPtr Local = Self.LocalUser())
		{
			Self.TriggerOnPartyDataReceivedDelegates(*Local, PartyId, NamespaceSessionStarted, FOnlinePartyData());
		}
	});
}

void FOnlinePartySystemVornic::OnPartyGameSessionEnded(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !IsFromService(Sender) || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender) || !IsStampAfterJoin(*Party, Json))
	{
		return;
	}
	if (!Party->GetGameCurrentSession().IsValid())
	{
		return;
	}
	// The session is looked up by guid rather than assumed to be the current one, so an older
	// session still gets its status and end reason.
	TSharedPtr<FOnlineGamesSessionVornic>* Ended = Party->GameSessions.Find(Text(Json, TEXT("game_session_guid")));
	if (Ended == nullptr || !Ended->IsValid())
	{
		return;
	}
	(*Ended)->Status = TEXT("Ended");
	(*Ended)->EndReason = Text(Json, TEXT("end_reason"));
	// Ending a session that is not current stays silent: with S2 current and S1 ended, S1 is
	// marked, S2 stays current and no event is fired.
	if (!SameText(Party->CurrentGameSessionId->ToString(), (*Ended)->SessionId->ToString()))
	{
		return;
	}
	// The id has to be saved before the reset below, or the lobby would lose track of which
	// session it has just finished. With no current id, OnServerAllocated ignores allocations
	// until a session is made current again.
	Party->PreviousGameSessionId = Party->CurrentGameSessionId;
	Party->CurrentGameSessionId.Reset();
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	Post([PartyId](FOnlinePartySystemVornic& Self)
	{
		if (FUniqueNetIdPtr Local = Self.LocalUser())
		{
			Self.TriggerOnPartyDataReceivedDelegates(*Local, PartyId, NamespaceSessionEnded, FOnlinePartyData());
		}
	});
}

// ---- history ----

void FOnlinePartySystemVornic::OnPartyHistory(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FUniqueNetIdPtr Local = LocalUser();
	// A history is addressed to one member, the one who has just joined, so a copy meant for
	// someone else is ignored.
	if (!GetIdentity() || !Local.IsValid() || !SameText(Local->ToString(), Text(Json, TEXT("user_guid"))))
	{
		return;
	}
	const FOnlinePartyIdVornic PartyId(Text(Json, TEXT("lobby_guid")));
	// Only the lobby's host tells its history. A lobby this viewer does not hold has no host to
	// compare: its join answer makes the record first, so a history for any other lobby is
	// nobody's to give (and would leave a record behind for each one).
	TSharedPtr<FOnlinePartyVornic> Known = FindParty(PartyId);
	if (!Known.IsValid() || !Known->HostId.IsValid() || !FVornicXMPPManager::IsAccountOf(Sender, Known->HostId->ToString()))
	{
		UE_LOG(LogOnlinePartyVornic, Log, TEXT("A history of lobby %s from %s, not its host, is ignored"), *PartyId.Id, *FVornicXMPPManager::DescribeSender(Sender));
		return;
	}
	TSharedRef<FOnlinePartyVornic> Party = Known.ToSharedRef();
	FDateTime Stamp;
	// The stamp only has to be readable; it is not compared with JoinedAt.
	if (!FDateTime::ParseIso8601(*Text(Json, TEXT("timestamp")), Stamp))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* History = nullptr;
	Json->TryGetObjectField(TEXT("lobby"), History);
	// A history without a lobby object passes null here, and the record still counts as loaded
	// afterwards, so the held events are released in that case too.
	Party->UpdateFromHistoryJson(History ? *History : nullptr);
	// This must come before the replay: while the flag is false, HoldUntilLoaded would park the
	// same events again.
	Party->bLoaded = true;
	// Each held event is replayed once: moved out before it goes through the router again.
	TArray<FVornicXMPPHeldEvent> Held = MoveTemp(Party->PendingEvents);
	Party->PendingEvents.Reset();
	// The events are replayed after the history has been applied, so they change the newer picture
	// instead of being overwritten by it. They carry their original senders and pass the same
	// tests as live ones.
	FVornicXMPPManager::Get()->HandleHistory(Held);
	Post([Party](FOnlinePartySystemVornic& Self)
	{
		TSharedPtr<FOnlineGamesSessionVornic> Session = Party->GetGameCurrentSession();
		FUniqueNetIdPtr Now = Self.LocalUser();
		// The history may show that the local user is ready already, in which case no further
		// progress report would come to trigger the travel step.
		if (Now.IsValid() && Party->CanForceStart() && Party->AmIReadyToTravel())
		{
			Self.TriggerOnPartyDataReceivedDelegates(*Now, *Party->PartyId, NamespaceReady, MakeTravelData(Session, Session.IsValid() ? Session->VRPackageGUID : FString()));
		}
		// The history can change the progress of several members at once, so listeners are told
		// for each of them. The old and new values are left empty; the listener reads the progress
		// from the member.
		for (const auto& Pair : Party->Members)
		{
			if (Pair.Value.IsValid())
			{
				Pair.Value->OnMemberAttributeChanged.Broadcast(*Pair.Value->UserId, TEXT("lobby_vrpackage_progress"), FString(), FString());
			}
		}
	});
}

// ---- member and progress events ----

void FOnlinePartySystemVornic::OnPartyMemberJoined(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FScopeLock Guard(&PartiesLock);
	if (!GetIdentity() || !IsFromService(Sender))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* UserJson = nullptr;
	if (!Json->TryGetObjectField(TEXT("user"), UserJson) || UserJson == nullptr || !UserJson->IsValid())
	{
		return;
	}
	const FUniqueNetIdVornicRef MemberId = FUniqueNetIdVornic::Create(Text(*UserJson, TEXT("guid")));
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender))
	{
		return;
	}
	FUniqueNetIdPtr Local = LocalUser();
	// The host's client answers a join by sending the newcomer the lobby's history, the message
	// that OnPartyHistory waits for on the other side. This happens before the stamp test, so a
	// join older than the host's own JoinedAt is still answered.
	if (Local.IsValid() && Party->HostId.IsValid() && SameText(Local->ToString(), Party->HostId->ToString()))
	{
		FVornicXMPPManager::Get()->SendMUCHistory(Party->PartyId->ToString(), MemberId->ToString(), Party->GetPartyHistoryJson());
	}
	if (!IsStampAfterJoin(*Party, Json))
	{
		return;
	}
	// A member who was listed as invited keeps the same object, so listeners bound to it stay
	// bound.
	TSharedRef<FOnlinePartyMemberVornic> Member = Party->GetOrCreateMember(MemberId);
	Member->FillFromJson(*UserJson);
	Member->Attributes.Add(TEXT("status"), TEXT("Joined"));
	// Progress from an earlier stay is dropped, so a member who comes back does not look ready
	// before reporting again.
	Member->DownloadProgress.Reset();
	Member->ReadProgress.Reset();
	// The user's own join updates the record but fires no event, as listeners are told about other
	// members here.
	if (!Local.IsValid() || SameText(Local->ToString(), MemberId->ToString()))
	{
		return;
	}
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	Post([PartyId, MemberId](FOnlinePartySystemVornic& Self)
	{
		FUniqueNetIdPtr Now = Self.LocalUser();
		if (!Now.IsValid())
		{
			return;
		}
		Self.TriggerOnPartyMemberJoinedDelegates(*Now, PartyId, *MemberId);
		Self.FireStartState(PartyId);
	});
}

void FOnlinePartySystemVornic::OnPartyMemberLeft(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FScopeLock Guard(&PartiesLock);
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !IsFromService(Sender) || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender) || !IsStampAfterJoin(*Party, Json))
	{
		return;
	}
	const FUniqueNetIdVornicRef MemberId = FUniqueNetIdVornic::Create(Text(Json, TEXT("user_guid")));
	TSharedPtr<FOnlinePartyMemberVornic>* Member = Party->Members.Find(MemberId->ToString());
	if (Member == nullptr || !Member->IsValid())
	{
		return;
	}
	// A reason other than "left" counts as a kick. For a member with join source "link", "left"
	// removes the entry; for another source it keeps the entry as invited. A kick removes it in
	// both cases.
	const bool bLeft = SameText(Text(Json, TEXT("reason")), TEXT("left"));
	if (bLeft && !SameText((*Member)->GetJoinSource(), TEXT("link")))
	{
		// An invited user who leaves is invited again.
		(*Member)->Attributes.Add(TEXT("status"), TEXT("Invited"));
	}
	else
	{
		Party->Members.Remove(MemberId->ToString());
	}
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	const EMemberExitedReason Reason = bLeft ? EMemberExitedReason::Left : EMemberExitedReason::Kicked;
	Post([PartyId, MemberId, Reason](FOnlinePartySystemVornic& Self)
	{
		FUniqueNetIdPtr Now = Self.LocalUser();
		if (!Now.IsValid())
		{
			return;
		}
		// The exit event fires even when the member stays listed as invited, so listeners should
		// not take it to mean that the entry is gone.
		Self.TriggerOnPartyMemberExitedDelegates(*Now, PartyId, *MemberId, Reason);
		Self.FireStartState(PartyId);
	});
}

void FOnlinePartySystemVornic::OnPartyMemberDownloadProgress(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FScopeLock Guard(&PartiesLock);
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender))
	{
		return;
	}
	const FString Package = Text(Json, TEXT("vrpackage_guid"));
	const FString SessionGuid = Text(Json, TEXT("game_session_guid"));
	const int32 Progress = Whole(Json, TEXT("progress"));
	bool bDedicated = false;
	Json->TryGetBoolField(TEXT("dedicated_server"), bDedicated);
	TSharedPtr<FOnlineGamesSessionVornic> Session = Party->GetGameCurrentSession();
	// Both the session and the package must match the current ones. After the package has been
	// changed, reports about the old one still arrive and must not count.
	if (!Session.IsValid() || !SameText(Session->SessionId->ToString(), SessionGuid) || !SameText(Session->VRPackageGUID, Package))
	{
		return;
	}
	if (bDedicated)
	{
		// The flag in the message is just a claim; the sender's address has to name this session
		// before the server's progress is changed.
		if (!IsFromServer(Sender, SessionGuid))
		{
			return;
		}
		Session->ServerDownloadProgress = Progress;
		if (FUniqueNetIdPtr Local = LocalUser())
		{
			TriggerOnPartyDataReceivedDelegates(*Local, *Party->PartyId, NamespaceServerProgress, FOnlinePartyData());
		}
		return;
	}
	const FString MemberText = Text(Json, TEXT("user_guid"));
	TSharedPtr<FOnlinePartyMemberVornic>* Member = Party->Members.Find(MemberText);
	// A member tells only its own progress.
	if (Member == nullptr || !Member->IsValid() || !FVornicXMPPManager::IsAccountOf(Sender, MemberText))
	{
		return;
	}
	(*Member)->DownloadProgress.Add(Package, Progress);
	// Shared references keep the party and the member alive for the posted step, even if the
	// member leaves before it runs.
	TSharedRef<FOnlinePartyVornic> PartyRef = Party.ToSharedRef();
	TSharedRef<FOnlinePartyMemberVornic> MemberRef = Member->ToSharedRef();
	Post([PartyRef, MemberRef, Session, Package](FOnlinePartySystemVornic& Self)
	{
		MemberRef->OnMemberAttributeChanged.Broadcast(*MemberRef->UserId, TEXT("lobby_vrpackage_progress"), FString(), FString());
		FUniqueNetIdPtr Now = Self.LocalUser();
		// Another member's download does not change the local user's own progress, so only the
		// local user's report leads to the travel step here.
		if (Now.IsValid() && SameText(Now->ToString(), MemberRef->UserId->ToString()))
		{
			Self.TravelStep(PartyRef, Session, Package);
		}
	});
}

void FOnlinePartySystemVornic::OnPartyMemberReadProgress(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	FScopeLock Guard(&PartiesLock);
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !Party.IsValid() || HoldUntilLoaded(*Party, Json, Sender))
	{
		return;
	}
	const FString Package = Text(Json, TEXT("vrpackage_guid"));
	const FString SessionGuid = Text(Json, TEXT("game_session_guid"));
	const int32 Progress = Whole(Json, TEXT("progress"));
	bool bDedicated = false;
	Json->TryGetBoolField(TEXT("dedicated_server"), bDedicated);
	TSharedPtr<FOnlineGamesSessionVornic> Session = Party->GetGameCurrentSession();
	if (!Session.IsValid() || !SameText(Session->SessionId->ToString(), SessionGuid) || !SameText(Session->VRPackageGUID, Package))
	{
		return;
	}
	TSharedRef<FOnlinePartyVornic> PartyRef = Party.ToSharedRef();
	if (bDedicated)
	{
		if (!IsFromServer(Sender, SessionGuid))
		{
			return;
		}
		Session->ServerReadProgress = Progress;
		// The session is captured with the step, so the travel data describes the session the
		// report was about even if the lobby has moved on.
		Post([PartyRef, Session, Package, Progress](FOnlinePartySystemVornic& Self)
		{
			if (FUniqueNetIdPtr Now = Self.LocalUser())
			{
				Self.TriggerOnPartyDataReceivedDelegates(*Now, *PartyRef->PartyId, NamespaceServerProgress, FOnlinePartyData());
			}
			// A report of 0 updates the displayed server progress but does not try to travel; from
			// 1 upwards the travel step is tried on each report.
			if (Progress > 0)
			{
				Self.TravelStep(PartyRef, Session, Package);
			}
		});
		return;
	}
	const FString MemberText = Text(Json, TEXT("user_guid"));
	TSharedPtr<FOnlinePartyMemberVornic>* Member = Party->Members.Find(MemberText);
	if (Member == nullptr || !Member->IsValid() || !FVornicXMPPManager::IsAccountOf(Sender, MemberText))
	{
		return;
	}
	(*Member)->ReadProgress.Add(Session->SessionId->ToString(), Progress);
	// Read progress is stored under the session id, while download progress is stored under the
	// package. A new session with the same package therefore finds the download entry again but
	// starts without a reading entry.
	TSharedRef<FOnlinePartyMemberVornic> MemberRef = Member->ToSharedRef();
	Post([PartyRef, MemberRef, Session, Package](FOnlinePartySystemVornic& Self)
	{
		MemberRef->OnMemberAttributeChanged.Broadcast(*MemberRef->UserId, TEXT("lobby_vrpackage_progress"), FString(), FString());
		// Worked out once, after the new progress is stored, and used both for the data sent and
		// for the travel decision, so the two cannot disagree.
		const bool bCanForceStart = PartyRef->CanForceStart();
		if (FUniqueNetIdPtr Now = Self.LocalUser())
		{
			Self.TriggerOnPartyDataReceivedDelegates(*Now, *PartyRef->PartyId, NamespaceStartState, MakeStartStateData(*PartyRef, Session, bCanForceStart));
		}
		if (bCanForceStart)
		{
			Self.TravelStep(PartyRef, Session, Package);
		}
	});
}

void FOnlinePartySystemVornic::OnPartyGameServerMemoryProgress(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender)
{
	TSharedPtr<FOnlinePartyVornic> Party = FindParty(FOnlinePartyIdVornic(Text(Json, TEXT("lobby_guid"))));
	if (!GetIdentity() || !Party.IsValid())
	{
		return;
	}
	const FString SessionGuid = Text(Json, TEXT("game_session_guid"));
	TSharedPtr<FOnlineGamesSessionVornic> Session = Party->GetGameCurrentSession();
	// The guid is matched with the current session before the sender is tested against it, so a
	// server of an earlier session cannot change the memory figure of this one.
	if (!Session.IsValid() || !SameText(Session->SessionId->ToString(), SessionGuid) || !IsFromServer(Sender, SessionGuid))
	{
		return;
	}
	// The value is stored before the step is posted, because the event carries no data and the
	// listener reads the percentage from the session.
	Session->ServerMemoryPercentage = Whole(Json, TEXT("percentage"));
	const FOnlinePartyIdVornic PartyId(Party->PartyId->ToString());
	Post([PartyId](FOnlinePartySystemVornic& Self)
	{
		if (FUniqueNetIdPtr Now = Self.LocalUser())
		{
			Self.TriggerOnPartyDataReceivedDelegates(*Now, PartyId, NamespaceMemory, FOnlinePartyData());
		}
	});
}

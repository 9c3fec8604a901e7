// Creating, joining and leaving lobbies: the lobby service's create, join and leave calls, entering
// a lobby locally (relay, voice room, chat room), the late join of a running session, and the four
// ways of leaving.
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"
#include "Engine/World.h"
#include "DEZ/VornicxAPI.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "VornicVoiceManager.h"
#include "VornicXMPPManager.h"

namespace
{
	// The chat connection's client resource; empty without one.
	FString ChatResource()
	{
		const FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
		return Xmpp ? Xmpp->GetServer().ClientResource : FString();
	}

	// Leaves the key out altogether instead of sending an empty string.
	void SetIfNotEmpty(const TSharedRef<FJsonObject>& Body, const TCHAR* Key, const FString& Value)
	{
		if (!Value.IsEmpty())
		{
			Body->SetStringField(Key, Value);
		}
	}

	// A null object, a missing field and a field of another type all give null, so callers can
	// pass an answer on without checking it first.
	TSharedPtr<FJsonObject> LobbyObjectField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		const TSharedPtr<FJsonValue> Value = Object.IsValid() ? Object->TryGetField(Key) : nullptr;
		return Value.IsValid() && Value->Type == EJson::Object ? Value->AsObject() : nullptr;
	}

	// The lobby record of a successful answer: an object that names its lobby. A record without its
	// GUID is no lobby to enter (the answer counts as a failed one).
	TSharedPtr<FJsonObject> LobbyRecord(const TSharedPtr<FJsonObject>& Answer)
	{
		const TSharedPtr<FJsonObject> Lobby = LobbyObjectField(Answer, TEXT("lobby"));
		return Lobby.IsValid() && !VornicCollab::JsonString(Lobby, TEXT("guid"), FString()).TrimStartAndEnd().IsEmpty() ? Lobby : nullptr;
	}

	// Gives null both without a database and for a package it does not hold, so callers need a
	// single check.
	TSharedPtr<FVRPackageMetaData> LocalPackage(const FString& Guid)
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		return Database && Database->GetVRPackage(Guid, Record, EModelCategory::eNONE, FString()) ? Record : nullptr;
	}

	// True only with a login manager present, which is why callers may use the pointer directly
	// after a positive answer.
	bool IsGuest(const UVornicLoginManager* Login)
	{
		return Login && Login->GetLoginType().Equals(TEXT("Guest"), ESearchCase::IgnoreCase);
	}
}

void UVornicCollabManager::CreateLobby(const FString& ModelGuid, const TArray<FString>& Invitees, const FString& InScheduledSessionGuid)
{
	// The flag is shared with the join calls, so a create and a join cannot overlap. A call made
	// meanwhile is dropped without a message or a broadcast.
	if (bRequestInFlight)
	{
		return;
	}
	UVornicLoginManager* Login = GetLoginManager();
	if (!Login || !Login->IsLoggedIn())
	{
		ShowCollabMessage(TEXT("Failed"), TEXT("CollabLoggedOutError"));
		OnCreateLobbyComplete.Broadcast(false, TEXT("E_004010"));
		return;
	}
	if (IsInLobby())
	{
		ShowCollabMessage(TEXT("Error"), TEXT("AlreadyInLobbyError"), TEXT("Close"));
		return;
	}
	if (!ModelGuid.IsEmpty())
	{
		UVornicContentManager* Content = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr;
		// The multi-user check applies only to a package in the local database. Any other model
		// goes to the service unchecked.
		if (LocalPackage(ModelGuid).IsValid() && Content && !Content->ModelSupportsMultiUser(ModelGuid, EModelCategory::eNONE))
		{
			ShowCollabMessage(TEXT("Failed"), TEXT("CollabNotSupportedModelError"));
			OnCreateLobbyComplete.Broadcast(false, TEXT("E_MODEL"));
			return;
		}
	}
	// Set only after the refusals above, since they return without clearing it.
	// HandleCreateResponse clears it.
	bRequestInFlight = true;
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("CreatingLobby"), false) : FGuid();
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("name"), TEXT("Party Name"));
	SetIfNotEmpty(Body, TEXT("resource"), ChatResource());
	SetIfNotEmpty(Body, TEXT("vrpackage_guid"), ModelGuid);
	SetIfNotEmpty(Body, TEXT("scheduled_session_guid"), InScheduledSessionGuid);
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("POST"), TEXT("/lobby/web/create"), Body,
		[Weak, Overlay, ModelGuid, Invitees, InScheduledSessionGuid](TSharedPtr<FJsonObject> Answer) {
			UVornicCollabManager* Manager = Weak.Get();
			if (!Manager)
			{
				return;
			}
			// Hidden before the answer is handled, because handling it may call CreateLobby again,
			// which shows an overlay of its own.
			if (UVornicUIManager* Hide = Manager->GetUIManager())
			{
				Hide->HideLoading(Overlay);
			}
			Manager->HandleCreateResponse(Answer, ModelGuid, Invitees, InScheduledSessionGuid);
		},
		true);
}

void UVornicCollabManager::HandleCreateResponse(const TSharedPtr<FJsonObject>& Answer, const FString& ModelGuid, const TArray<FString>& Invitees,
	const FString& InScheduledSessionGuid)
{
	// Cleared first, because both retries below go through CreateLobby, which returns at once
	// while the flag is set.
	bRequestInFlight = false;
	const bool bStatus = VornicCollab::JsonBool(Answer, TEXT("status"), false);
	const TSharedPtr<FJsonObject> Lobby = LobbyRecord(Answer);
	// LobbyRecord gives a lobby only for a valid answer, so Answer can be dereferenced once Lobby
	// has been checked.
	if (bStatus && Lobby.IsValid() && Answer->HasField(TEXT("timestamp")))
	{
		// EnterLobby starts by resetting the lobby state, so everything taken from the record has
		// to be applied after it.
		EnterLobby(VornicCollab::JsonString(Lobby, TEXT("guid"), FString()), true);
		ApplyLobbyJson(Lobby);
		// Whoever creates the lobby is its host, whatever the record's "host" field says.
		HostUserGuid = GetMyUserGuid();
		ScheduledSessionGuid = VornicCollab::JsonString(Lobby, TEXT("scheduled_session_guid"), FString());
		if (!ModelGuid.IsEmpty())
		{
			Model = FVornicCollabModel();
			Model.Guid = ModelGuid;
			// Title, publisher and cover come from the local record. Without one the model carries
			// its GUID alone.
			if (const TSharedPtr<FVRPackageMetaData> Record = LocalPackage(ModelGuid))
			{
				Model.Title = Record->Title;
				Model.Publisher = Record->Publisher;
				Model.Thumbnail = CollabCoverUrl(*Record);
			}
			// Needs Model.Guid and bIsHost, both set by now, as it reads the first and returns
			// early without the second.
			LoadLanguages();
		}
		GenerateInvitation();
		RefreshSeats();
		if (Invitees.Num() > 0)
		{
			Invite(Invitees);
		}
		OnCreateLobbyComplete.Broadcast(true, FString());
		OnLobbyChanged.Broadcast();
		return;
	}
	// A positive status with an unusable record carries no error of its own, so it is reported as
	// E_000002.
	const FString Code = bStatus ? FString(TEXT("E_000002")) : RestCode(Answer);
	// On this code the lobby is requested again without the scheduled session. The second call
	// passes an empty GUID, so this branch cannot be taken twice in a row.
	if (!InScheduledSessionGuid.IsEmpty() && Code.Equals(TEXT("E_004004"), ESearchCase::IgnoreCase))
	{
		CreateLobby(ModelGuid, Invitees, FString());
		return;
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	// The retry may be chosen long after this call returns, so it holds copies of the arguments
	// and a weak pointer to the manager.
	ShowLobbyError(Code, true, [Weak, ModelGuid, Invitees, InScheduledSessionGuid] {
		if (UVornicCollabManager* Manager = Weak.Get())
		{
			Manager->CreateLobby(ModelGuid, Invitees, InScheduledSessionGuid);
		}
	});
	OnCreateLobbyComplete.Broadcast(false, Code);
}

// Common to creating and joining. The order matters: the reset comes first, then the identity and
// role, and only then the connections that use them.
void UVornicCollabManager::EnterLobby(const FString& InLobbyGuid, bool bAsHost)
{
	ResetLobbyState();
	LobbyGuid = InLobbyGuid;
	bIsHost = bAsHost;
	// Keyed by the normalised GUID, so that different spellings of one lobby share an entry.
	EnteredLobbyTimes.Add(VornicCollab::NormGuid(LobbyGuid), FDateTime::UtcNow());
	LobbyEnteredAt = FDateTime::UtcNow();
	if (bAsHost)
	{
		// The host's key is its own client key. A guest leaves it unset here and learns it from
		// the relay messages.
		HostKey = GetMyClientKey();
	}
	// The hello sent on this socket names the lobby and depends on the role, so LobbyGuid and
	// bIsHost must be set before it opens.
	OpenLobbySocket();
	JoinVoice();
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		Xmpp->JoinMUCRoom(LobbyGuid, GetMyUserGuid());
	}
}

void UVornicCollabManager::ApplyLobbyJson(const TSharedPtr<FJsonObject>& Lobby)
{
	// The current values serve as defaults, so a record that lacks a field does not erase what is
	// known.
	HostUserGuid = VornicCollab::JsonString(Lobby, TEXT("host"), HostUserGuid);
	if (const TSharedPtr<FJsonObject> Session = LobbyObjectField(Lobby, TEXT("game_session")))
	{
		GameSessionGuid = VornicCollab::JsonString(Session, TEXT("guid"), GameSessionGuid);
	}
	const TArray<TSharedPtr<FJsonValue>>* Users = nullptr;
	// A record without a user list leaves the members alone, whereas one with an empty list clears
	// them.
	if (!Lobby.IsValid() || !Lobby->TryGetArrayField(TEXT("lobby_users"), Users) || !Users)
	{
		return;
	}
	Members.Reset();
	const int32 MaxListed = MemberCap();
	for (const TSharedPtr<FJsonValue>& Value : *Users)
	{
		// Entries beyond the cap are skipped: with a cap of 2 and three valid users, the third is
		// not listed.
		if (!Value.IsValid() || Value->Type != EJson::Object || Members.Num() >= MaxListed)
		{
			continue;
		}
		FVornicCollabMember Member = FVornicCollabMember::FromJson(Value->AsObject());
		if (Member.UserGuid.IsEmpty())
		{
			continue;
		}
		// Relies on HostUserGuid having been updated from the same record above.
		Member.bIsHost = Member.UserGuid.Equals(HostUserGuid, ESearchCase::IgnoreCase);
		// Members are keyed by user GUID, so a user listed twice ends up with one entry, the later
		// one.
		Members.Add(Member.UserGuid, MoveTemp(Member));
	}
}

// OnDone may be null. An empty session GUID is answered with failure at once, without a request.
void UVornicCollabManager::RegisterForScheduledSession(const FString& SessionGuid, TFunction<void(bool, const FString&)> OnDone)
{
	if (SessionGuid.IsEmpty())
	{
		if (OnDone)
		{
			OnDone(false, FString());
		}
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("session_guid"), SessionGuid);
	Rest(TEXT("POST"), TEXT("/lobby/schedule/add"), Body, [OnDone](TSharedPtr<FJsonObject> Answer) {
		// E_004013 counts as success although the status is false. The lobby GUID handed on may be
		// empty in either case.
		const bool bOk = VornicCollab::JsonBool(Answer, TEXT("status"), false) || RestCode(Answer).Equals(TEXT("E_004013"), ESearchCase::IgnoreCase);
		if (OnDone)
		{
			OnDone(bOk, VornicCollab::JsonString(Answer, TEXT("lobby_guid"), FString()));
		}
	});
}

void UVornicCollabManager::JoinLobby(const FString& InLobbyGuid, bool bMoveHere)
{
	if (InLobbyGuid.IsEmpty() || bRequestInFlight)
	{
		return;
	}
	// Asked only outside a lobby, so that a member who is already in one gets the answers below
	// instead.
	if (!IsInLobby() && RefuseWithoutCollabServer())
	{
		return;
	}
	if (IsInLobby())
	{
		// Joining the lobby one is already in is reported as a success without a request. GUIDs
		// are normalised first, so a different spelling does not turn this into an error.
		if (VornicCollab::NormGuid(InLobbyGuid).Equals(VornicCollab::NormGuid(LobbyGuid), ESearchCase::IgnoreCase))
		{
			OnJoinLobbyComplete.Broadcast(true, FString());
		}
		else
		{
			ShowCollabMessage(TEXT("Error"), TEXT("AlreadyInLobbyError"), TEXT("Close"));
		}
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("lobby_guid"), InLobbyGuid);
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	// A retry goes through JoinLobby again from the top, so the checks above apply to it as well.
	// It therefore needs bRequestInFlight cleared beforehand.
	SendJoinRequest(TEXT("/lobby/web/join"), Body, FString(), bMoveHere, [Weak, InLobbyGuid](bool bMove) {
		if (UVornicCollabManager* Manager = Weak.Get())
		{
			Manager->JoinLobby(InLobbyGuid, bMove);
		}
	});
}

void UVornicCollabManager::JoinFromInvitation(const FString& InInvitationLink, bool bMoveHere)
{
	if (InInvitationLink.IsEmpty() || bRequestInFlight)
	{
		return;
	}
	if (!IsInLobby() && RefuseWithoutCollabServer())
	{
		return;
	}
	// Unlike JoinLobby, this cannot recognise the current lobby, as only the link is known here,
	// so being in any lobby is an error.
	if (IsInLobby())
	{
		ShowCollabMessage(TEXT("Error"), TEXT("AlreadyInLobbyError"), TEXT("Close"));
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("invitation_link"), InInvitationLink);
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	SendJoinRequest(TEXT("/lobby/web/invitation/join"), Body, InInvitationLink, bMoveHere, [Weak, InInvitationLink](bool bMove) {
		if (UVornicCollabManager* Manager = Weak.Get())
		{
			Manager->JoinFromInvitation(InInvitationLink, bMove);
		}
	});
}

// The shared part of both joins. Retry repeats the caller's whole join, and its argument becomes
// the new bMoveHere.
void UVornicCollabManager::SendJoinRequest(const FString& Path, TSharedRef<FJsonObject> Body, const FString& InInvitationLink, bool bMoveHere,
	TFunction<void(bool)> Retry)
{
	bRequestInFlight = true;
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("JoiningLobby"), false) : FGuid();
	SetIfNotEmpty(Body, TEXT("resource"), ChatResource());
	if (bMoveHere)
	{
		Body->SetBoolField(TEXT("move_here"), true);
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("POST"), Path, Body,
		[Weak, Overlay, InInvitationLink, Retry](TSharedPtr<FJsonObject> Answer) {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				Manager->JoinAnswer(Answer, InInvitationLink, Overlay, Retry);
			}
		},
		true);
}

// Picks out the two refusals the user can answer with another attempt. Success and all other
// failures go on to HandleJoinResponse.
void UVornicCollabManager::JoinAnswer(const TSharedPtr<FJsonObject>& Answer, const FString& InInvitationLink, const FGuid& Overlay, TFunction<void(bool)> Retry)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
	if (!VornicCollab::JsonBool(Answer, TEXT("status"), false))
	{
		const FString Code = RestCode(Answer);
		TWeakObjectPtr<UVornicCollabManager> Weak(this);
		if (Code.Equals(TEXT("E_004055"), ESearchCase::IgnoreCase))
		{
			// Cleared before the choice is shown, or the retried join would return at once.
			bRequestInFlight = false;
			ShowOtherDeviceChoice([Weak, Retry] {
				if (Weak.IsValid())
				{
					// Passing true makes the second request carry "move_here", which the first one
					// lacked unless the caller had asked for it.
					Retry(true);
				}
			});
			OnJoinLobbyComplete.Broadcast(false, TEXT("E_004055"));
			// Returning here bypasses HandleJoinResponse, which signs a guest out on failure. The
			// guest login thus survives for the retry, and the same holds for the branch below.
			return;
		}
		if (Code.Equals(TEXT("E_004009"), ESearchCase::IgnoreCase))
		{
			bRequestInFlight = false;
			ShowLobbyError(TEXT("E_004009"), false, [Retry] { Retry(false); });
			OnJoinLobbyComplete.Broadcast(false, TEXT("E_004009"));
			return;
		}
	}
	HandleJoinResponse(Answer, InInvitationLink);
}

void UVornicCollabManager::HandleJoinResponse(const TSharedPtr<FJsonObject>& Answer, const FString& InInvitationLink)
{
	bRequestInFlight = false;
	const bool bStatus = VornicCollab::JsonBool(Answer, TEXT("status"), false);
	const TSharedPtr<FJsonObject> Lobby = LobbyRecord(Answer);
	if (bStatus && Lobby.IsValid())
	{
		EnterLobby(VornicCollab::JsonString(Lobby, TEXT("guid"), FString()), false);
		ApplyLobbyJson(Lobby);
		// If the record does not list this user, bVersionsOk keeps the value it has.
		if (const FVornicCollabMember* Own = FindMember(GetMyUserGuid()))
		{
			bVersionsOk = Own->bCompatibleVersion;
		}
		// An incompatible version only brings up a message: the member stays in the lobby, and the
		// flag is announced to the others in "collab:who".
		if (!bVersionsOk)
		{
			ShowCollabMessage(TEXT("Collaboration"), TEXT("CollabInvalidVersionError"));
		}
		// Stored after EnterLobby, which resets the lobby state.
		InvitationLink = InInvitationLink;
		PendingInviteGuid.Empty();
		FString Package;
		bool bRunning = false;
		if (const TSharedPtr<FJsonObject> Session = LobbyObjectField(Lobby, TEXT("game_session")))
		{
			Package = VornicCollab::JsonString(Session, TEXT("vrpackage_guid"), FString());
			bRunning = VornicCollab::JsonString(Session, TEXT("status"), FString()).Equals(TEXT("Started"), ESearchCase::IgnoreCase);
			// A provisional model that holds only its GUID. The host's sync or "collab:model"
			// event replaces it with the full details.
			if (!Package.IsEmpty() && Model.Guid.IsEmpty())
			{
				Model.Guid = Package;
			}
		}
		RefreshSeats();
		OnJoinLobbyComplete.Broadcast(true, FString());
		OnLobbyChanged.Broadcast();
		if (bRunning && !Package.IsEmpty())
		{
			// The running session is not opened here. The relay's sync and language handlers call
			// OpenPendingLateJoin once the host's state arrives, and the ticker is the fallback if
			// nothing has come after five seconds.
			PendingLateJoin = Package;
			// Removes a wait left from an earlier join, so that a single ticker runs.
			RemoveTicker(LateJoinTicker);
			TWeakObjectPtr<UVornicCollabManager> Weak(this);
			LateJoinTicker = FTSTicker::GetCoreTicker().AddTicker(
				[Weak](float DeltaSeconds) {
					UVornicCollabManager* Manager = Weak.Get();
					return Manager ? Manager->HandleLateJoinWaitElapsed(DeltaSeconds) : false;
				},
				5.0f);
		}
		return;
	}
	const FString Code = bStatus ? FString(TEXT("E_000002")) : RestCode(Answer);
	ShowLobbyError(Code, false, nullptr);
	OnJoinLobbyComplete.Broadcast(false, Code);
	UVornicLoginManager* Login = GetLoginManager();
	// A guest whose join failed is signed out again.
	if (IsGuest(Login))
	{
		Login->Logout(false);
	}
}

bool UVornicCollabManager::HandleLateJoinWaitElapsed(float DeltaSeconds)
{
	(void)DeltaSeconds;
	// Returning false below ends the ticker, so the handle is dropped here and never used to
	// remove it again.
	LateJoinTicker.Reset();
	// Empty when the session has already been opened or the late join was dropped, and then
	// nothing is left to do.
	if (!PendingLateJoin.IsEmpty())
	{
		// The wait is over, so the languages no longer count as loading even if the host has not
		// said so.
		bLanguagesLoading = false;
		OpenPendingLateJoin();
	}
	return false;
}

void UVornicCollabManager::GuestJoin(const FString& GuestName, const FString& GuestEmail)
{
	UVornicLoginManager* Login = GetLoginManager();
	if (PendingInviteGuid.IsEmpty() || !Login)
	{
		return;
	}
	// Copied, because the sign-in finishes later and the member may have changed by then.
	const FString Invitation = PendingInviteGuid;
	// The lambda needs its own handle, which exists only after AddLambda has returned. The shared
	// cell is filled then and read when the sign-in reports back.
	const TSharedRef<FDelegateHandle> Handle = MakeShared<FDelegateHandle>();
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	*Handle = Login->OnVornicLogin.AddLambda([Weak, Invitation, Handle](bool bSuccess) {
		UVornicCollabManager* Manager = Weak.Get();
		if (!Manager)
		{
			return;
		}
		if (UVornicLoginManager* Again = Manager->GetLoginManager())
		{
			Again->OnVornicLogin.Remove(*Handle);
		}
		if (bSuccess)
		{
			Manager->JoinFromInvitation(Invitation, false);
		}
	});
	// Started after the handler is bound, so that even an immediate answer reaches it.
	Login->GuestLogin(GuestName, GuestEmail, Invitation);
}

void UVornicCollabManager::LeaveLobby()
{
	LeaveLobbyImpl(false, nullptr, true);
}

// Outside a lobby this returns without calling OnDone, so a caller that waits for it must check
// first, as LeaveLobbyForSignOut does.
void UVornicCollabManager::LeaveLobbyImpl(bool bKeepGuestLogin, TFunction<void()> OnDone, bool bTellService)
{
	if (!IsInLobby())
	{
		return;
	}
	const FString Left = LobbyGuid;
	if (bIsHost)
	{
		// Has to go out before the socket is closed further down. Guests end their session when
		// they receive it.
		SendLobbyEv(TEXT("collab:closed"), MakeShared<FJsonObject>());
	}
	StopBilling(true);
	if (bTellService)
	{
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("lobby_guid"), Left);
		// The answer's content is ignored, so OnDone runs after a refusal too. The local teardown
		// below does not wait for it.
		Rest(TEXT("POST"), TEXT("/lobby/web/leave"), Body, [OnDone](TSharedPtr<FJsonObject>) {
			if (OnDone)
			{
				OnDone();
			}
		});
	}
	else if (OnDone)
	{
		// With no request to wait for, OnDone runs right here, before the local teardown.
		OnDone();
	}
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		Xmpp->LeaveMUCRoom();
	}
	FVornicVoiceManager::Get().LeaveVoiceChannels();
	if (LobbySocket.IsValid())
	{
		LobbySocket->Close();
		LobbySocket.Reset();
	}
	UVornicLoginManager* Login = GetLoginManager();
	const bool bGuest = IsGuest(Login);
	// Reset before the broadcasts, so that listeners already find the lobby gone.
	ResetLobbyState();
	OnLobbyLeft.Broadcast();
	OnLobbyChanged.Broadcast();
	// The sign-out comes last, once the leave request has been issued and the listeners have been
	// told.
	if (bGuest && !bKeepGuestLogin)
	{
		Login->Logout(false);
	}
}

// Calls OnDone exactly once, if it is set, after the service has answered or after four seconds,
// whichever comes first.
void UVornicCollabManager::LeaveLobbyForSignOut(TFunction<void()> OnDone)
{
	if (!IsInLobby())
	{
		if (OnDone)
		{
			OnDone();
		}
		return;
	}
	// Shared by the ticker and the leave request. If the answer comes after one second, OnDone
	// runs then and the tick at four seconds finds the flag set. An answer after six seconds finds
	// it set by the ticker.
	const TSharedRef<bool> bDone = MakeShared<bool>(false);
	const TFunction<void()> Once = [bDone, OnDone] {
		if (!*bDone)
		{
			*bDone = true;
			if (OnDone)
			{
				OnDone();
			}
		}
	};
	FTSTicker::GetCoreTicker().AddTicker(
		[Once](float) {
			Once();
			return false;
		},
		4.0f);
	// Keeps the guest login, so that leaving does not start a sign-out of its own in the middle of
	// the caller's.
	LeaveLobbyImpl(true, Once, true);
}

// The message is shown at once only in the portal. From a running scene or another UI mode it is
// kept in PendingPortalMessage.
void UVornicCollabManager::LeaveForRemoval(const FString& Message, bool bTellService)
{
	if (!IsInLobby())
	{
		return;
	}
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(GetGameWorld());
	// A scene that has already been left needs no shutdown or return to the menu, so it is handled
	// like having no scene.
	if (Session && !Session->IsLeft())
	{
		PendingPortalMessage = Message;
		// The lobby is left before the session's API is shut down and the main menu is loaded.
		LeaveLobbyImpl(false, nullptr, bTellService);
		FVornicxAPI::Get().ShutDownxAPI();
		if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
		{
			GameInstance->ReturnToMainMenu();
		}
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	if (UI && UI->GetUIMode() == EUIMode::ePORTAL)
	{
		ShowCollabMessage(TEXT("Collaboration"), Message);
	}
	else
	{
		PendingPortalMessage = Message;
	}
	LeaveLobbyImpl(false, nullptr, bTellService);
}

// Invitations and the chat server's collaboration messages: inviting users, the shareable link, the
// invitation prompt, invitations among the portal's notifications, and the lobby events the chat
// server carries (each control event taken only from the lobby's host or the lobby service).
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "DEZ/VornicxAPI.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicCollabInvites, Log, All);

namespace
{
	// An invalid object, a missing key and a value of another type all give null, so callers have
	// one test to make.
	TSharedPtr<FJsonObject> ObjectField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		const TSharedPtr<FJsonValue> Value = Object.IsValid() ? Object->TryGetField(Key) : nullptr;
		return Value.IsValid() && Value->Type == EJson::Object ? Value->AsObject() : nullptr;
	}

	// Two empty ids compare as equal, so a caller for whom empty means none must test for that
	// first.
	bool SameGuid(const FString& A, const FString& B)
	{
		return VornicCollab::NormGuid(A).Equals(VornicCollab::NormGuid(B), ESearchCase::IgnoreCase);
	}

	bool IsCollabInvitation(const FNotificationItem& Item)
	{
		return Item.Kind == ENotificationKind::Invitation;
	}
}

// Host only. Each user gets a request of their own, so one refused invitation does not hold up the
// rest, and the answers may come back in any order.
void UVornicCollabManager::Invite(const TArray<FString>& UserGuids)
{
	if (!IsInLobby() || !bIsHost)
	{
		return;
	}
	const FString Own = GetMyUserGuid();
	for (const FString& UserGuid : UserGuids)
	{
		if (UserGuid.IsEmpty() || UserGuid.Equals(Own, ESearchCase::IgnoreCase))
		{
			continue;
		}
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
		Body->SetStringField(TEXT("invited_user"), UserGuid);
		TWeakObjectPtr<UVornicCollabManager> Weak(this);
		// UserGuid is captured by value because the answer arrives after the caller's array may be
		// gone.
		Rest(TEXT("POST"), TEXT("/lobby/web/invite"), Body, [Weak, UserGuid](TSharedPtr<FJsonObject> Answer) {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				Manager->HandleInviteAnswer(Answer, UserGuid);
			}
		});
	}
}

// The member row and the chat message are made only once the service has accepted the invitation.
// A refusal leaves the list as it was.
void UVornicCollabManager::HandleInviteAnswer(const TSharedPtr<FJsonObject>& Answer, const FString& UserGuid)
{
	if (!VornicCollab::JsonBool(Answer, TEXT("status"), false))
	{
		const FString Code = RestCode(Answer);
		// This code is treated as the lobby being gone, so it takes the common end path instead of
		// reporting a failed invitation.
		if (Code.Equals(TEXT("E_004043"), ESearchCase::IgnoreCase))
		{
			HandleLobbyEndedOnServer();
			return;
		}
		ShowCollabMessage(TEXT("Failed"), Code.Equals(TEXT("E_004011"), ESearchCase::IgnoreCase) ? TEXT("CollabLobbyFullError") : TEXT("CollabInviteFailedError"));
		return;
	}
	FVornicCollabMember* Member = FindMember(UserGuid);
	// A known member keeps the present status. With the list full, Member stays null and no row is
	// added, but the chat message below still goes out.
	if (!Member && Members.Num() < MemberCap())
	{
		FVornicCollabMember Fresh;
		Fresh.UserGuid = UserGuid;
		Fresh.Status = TEXT("Invited");
		// Points into the map, so it may be used only until the next insertion or removal.
		Member = &Members.Add(UserGuid, MoveTemp(Fresh));
	}
	if (const TSharedPtr<FJsonObject> Info = ObjectField(Answer, TEXT("invited_user_info")); Info.IsValid() && Member)
	{
		// Only blanks are filled; a name or email already known is not overwritten.
		if (Member->Name.IsEmpty())
		{
			Member->Name = VornicCollab::JsonString(Info, TEXT("name"), FString());
		}
		if (Member->Email.IsEmpty())
		{
			Member->Email = VornicCollab::JsonString(Info, TEXT("email"), FString());
		}
	}
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
		Message->SetStringField(TEXT("queue_type"), TEXT("web_collab_invite"));
		Message->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
		Message->SetStringField(TEXT("lobby_guid"), LobbyGuid);
		Message->SetStringField(TEXT("sender_id"), GetMyUserGuid());
		Message->SetStringField(TEXT("sender_name"), GetMyName());
		Message->SetStringField(TEXT("vrpackage_guid"), Model.Guid);
		Message->SetObjectField(TEXT("model_info"), Model.InfoToJson());
		Message->SetStringField(TEXT("invitation_link"), GetInviteLink());
		Xmpp->SendChatJson(UserGuid, Message);
	}
	ShareInvited();
	RefreshSeats();
	OnLobbyChanged.Broadcast();
}

// Gives one of two forms. Without an invitation id the lobby goes into the query: portal "P/",
// lobby "L", model "M" and name "Ann" give "P/?to=%2Fjoin&collab=L&model=M&from=Ann". With one, a
// JSON payload is packed as Base64 behind invite.html. Outside a lobby the result is empty.
FString UVornicCollabManager::GetInviteLink() const
{
	if (!IsInLobby())
	{
		return FString();
	}
	FString Portal;
	if (GConfig)
	{
		GConfig->GetString(VornicCollab::SettingsSection(), TEXT("PortalUrl"), Portal, GEngineIni);
	}
	// Both forms append their part without a leading slash, so the portal address has to end in
	// one.
	if (!Portal.EndsWith(TEXT("/")))
	{
		Portal += TEXT("/");
	}
	if (InvitationLink.IsEmpty())
	{
		FString Link = Portal + TEXT("?to=%2Fjoin") + TEXT("&collab=") + FGenericPlatformHttp::UrlEncode(LobbyGuid);
		if (!Model.Guid.IsEmpty())
		{
			Link += TEXT("&model=") + FGenericPlatformHttp::UrlEncode(Model.Guid);
		}
		return Link + TEXT("&from=") + FGenericPlatformHttp::UrlEncode(GetMyName());
	}
	FString HostName;
	if (bIsHost)
	{
		HostName = GetMyName();
	}
	else
	{
		// The name from the invitation is the fallback until the member list has a host row with a
		// name.
		HostName = PendingInviteHostName;
		for (const TPair<FString, FVornicCollabMember>& Entry : Members)
		{
			if (Entry.Value.bIsHost && !Entry.Value.Name.IsEmpty())
			{
				HostName = Entry.Value.Name;
				break;
			}
		}
	}
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetStringField(TEXT("invite_guid"), InvitationLink);
	Payload->SetStringField(TEXT("host_name"), HostName);
	Payload->SetStringField(TEXT("portal_url"), Portal);
	// Converted to UTF-8 first, so names beyond ASCII survive the Base64 step. The converter is a
	// named local because Encode reads from its buffer, and Length leaves out the terminating
	// zero.
	const FTCHARToUTF8 Utf8(*VornicCollab::ToJson(Payload));
	return Portal + TEXT("invite.html?invite=") + FBase64::Encode(reinterpret_cast<const uint8*>(Utf8.Get()), uint32(Utf8.Length()));
}

// The host's account counts only for a message that came through a room; a direct message has to
// pass the service account test.
bool UVornicCollabManager::IsTrustedControlSender(const FVornicXMPPSender& Sender) const
{
	// The host's account as the chat server vouches for it (never a nickname, which anyone may
	// take), or the lobby service's whole address.
	if (Sender.bFromRoom && FVornicXMPPManager::IsAccountOf(Sender, HostUserGuid))
	{
		return true;
	}
	return FVornicXMPPManager::IsFromServiceAccount(Sender);
}

void UVornicCollabManager::ReportRefusedControl(const FString& QueueType, const FVornicXMPPSender& Sender)
{
	// One line per kind and sender: a sender repeating itself does not fill the log.
	const FString Who = FVornicXMPPManager::DescribeSender(Sender);
	// Kinds are matched without regard to case elsewhere, so the key is lower-cased to make two
	// spellings of one kind share an entry.
	const FString Key = QueueType.ToLower() + TEXT("|") + Who;
	if (!ReportedRefusals.First(Key))
	{
		return;
	}
	UE_LOG(LogVornicCollabInvites, Warning, TEXT("A %s message from %s, neither the lobby's host nor the lobby service, is ignored"), *QueueType, *Who);
}

// The order of the tests matters. Invitations, a move to another device and a withdrawn invitation
// come before the lobby gate, because they can concern a user in no lobby. Microphone states
// follow, and then the control kinds, which need the host or the service as sender.
void UVornicCollabManager::HandleWebCollabXmpp(const FString& QueueType, TSharedPtr<FJsonObject> Body, bool bFromRoom, FDateTime Timestamp,
	const FVornicXMPPSender& Sender)
{
	if (!Body.IsValid())
	{
		return;
	}
	// Applies the same limits as LeaveIfAwayTooLong, so that a long absence is settled before the
	// message acts on the lobby. The message itself is still handled afterwards.
	if (AwaySince.GetTicks() != 0)
	{
		if (GFrameCounter.load() - AwayFrame >= 601)
		{
			AwaySince = FDateTime(0);
		}
		else if (SecondsAway() > 30.0)
		{
			ReturnFromAway();
		}
	}
	// In the lobby's room the sender is the account the room shows (members take their user id as
	// nickname, which names them where the room hides accounts; it decides no trust).
	const FString SenderId = bFromRoom ? (Sender.UserId.IsEmpty() ? Sender.Nickname : Sender.UserId) : VornicCollab::JsonString(Body, TEXT("sender_id"), FString());
	// An unknown sender never counts as this user.
	const bool bFromMe = !SenderId.IsEmpty() && SenderId.Equals(GetMyUserGuid(), ESearchCase::IgnoreCase);
	const bool bTrusted = IsTrustedControlSender(Sender);
	const auto Is = [&QueueType](const TCHAR* Kind) { return QueueType.Equals(Kind, ESearchCase::IgnoreCase); };
	const auto Refused = [this, &QueueType, &Sender]() { ReportRefusedControl(QueueType, Sender); };

	if (Is(TEXT("web_collab_invite")) || Is(TEXT("web_collab_invite_update")))
	{
		HandleInvitationMessage(Body, bFromRoom, SenderId);
		return;
	}
	if (Is(TEXT("web_collab_moved")))
	{
		if (!bTrusted)
		{
			return Refused();
		}
		const FString Device = VornicCollab::JsonString(Body, TEXT("device_id"), FString());
		// The device that has just joined may receive this message too; comparing device ids keeps
		// it in the lobby. A message naming no device closes nothing.
		if (IsInLobby() && SameGuid(VornicCollab::JsonString(Body, TEXT("lobby_guid"), FString()), LobbyGuid) && !Device.IsEmpty() && Device != GetMyDeviceId())
		{
			LeaveForRemoval(VornicNewPortalLoc(TEXT("CollabMovedInfo"), TEXT("You joined this collaboration on another device, so it was closed here.")), false);
		}
		return;
	}
	if (Is(TEXT("web_collab_invite_ended")))
	{
		if (!bTrusted)
		{
			return Refused();
		}
		const FString Ended = VornicCollab::JsonString(Body, TEXT("lobby_guid"), FString());
		// Only a prompt for this very lobby is withdrawn; one for another lobby stays open.
		if (!PromptedInviteLobbyGuid.IsEmpty() && SameGuid(PromptedInviteLobbyGuid, Ended) && InvitePromptMessageId.IsSet())
		{
			if (UVornicUIManager* UI = GetUIManager())
			{
				UI->DismissMessage(*InvitePromptMessageId);
			}
			InvitePromptMessageId.Reset();
		}
		if (IsInLobby() && !bIsHost && SameGuid(Ended, LobbyGuid))
		{
			LeaveForRemoval(TEXT("CollabKickedInfo"), true);
		}
		return;
	}
	if (!IsInLobby())
	{
		return;
	}
	// A tick is 100 nanoseconds, so this allows five seconds of clock difference. For a lobby
	// entered at 12:00:10, a message of 12:00:04 is stale and one of 12:00:06 is not. A message
	// without a time is never stale.
	const bool bStale = Timestamp.GetTicks() > 0 && Timestamp.GetTicks() < LobbyEnteredAt.GetTicks() - 50000000ll;
	if (Is(TEXT("web_collab_mic_state")))
	{
		if (bFromMe || bStale)
		{
			return;
		}
		const bool bMic = VornicCollab::JsonBool(Body, TEXT("is_mic_on"), true);
		const double Now = FPlatformTime::Seconds();
		if (Body->HasField(TEXT("peer_id")))
		{
			const double Raw = VornicCollab::JsonNumber(Body, TEXT("peer_id"), -1.0);
			// Casting a double outside the int32 range is undefined, so the value is clamped
			// first: 1e12 becomes MAX_int32. Infinity and NaN become -1.
			const int32 Peer = FMath::IsFinite(Raw) ? int32(FMath::Clamp(Raw, double(MIN_int32), double(MAX_int32))) : -1;
			// A member speaks for its own relay peer only: the peer's user id is the sender's.
			const FVornicRelayPeer* Relayed = Peers.FindByPredicate([Peer](const FVornicRelayPeer& Candidate) { return Candidate.Id == Peer; });
			const FVornicCollabMember* Speaker = SenderId.IsEmpty() ? nullptr : FindMember(SenderId);
			// A relay Uid of -1 never matches, not even a member whose UserId is -1 as well.
			const bool bOwnPeer = Relayed && Speaker && Relayed->Uid != -1 && Speaker->UserId == Relayed->Uid;
			if (!bOwnPeer)
			{
				UE_LOG(LogVornicCollabInvites, Verbose, TEXT("A microphone state names relay peer %d, which is not its sender's"), Peer);
			}
			else
			{
				// Only the first value of the pair is the microphone state. The second starts as
				// true and is left untouched here.
				TPair<bool, bool>& Audio = PeerAudio.FindOrAdd(Peer, TPair<bool, bool>(true, true));
				Audio.Key = bMic;
				PeerAudioTime.Add(Peer, Now);
			}
		}
		// Kept by user as well as by peer, whatever the peer test gave. A user already listed is
		// updated even when the map is full; a new one is added only below the member cap.
		if (!SenderId.IsEmpty() && (UserMicOn.Contains(SenderId.ToLower()) || UserMicOn.Num() < MemberCap()))
		{
			UserMicOn.Add(SenderId.ToLower(), bMic);
			UserMicTime.Add(SenderId.ToLower(), Now);
		}
		OnLobbyChanged.Broadcast();
		return;
	}
	const bool bControl = Is(TEXT("web_collab_session_started")) || Is(TEXT("web_collab_session_ended")) || Is(TEXT("web_collab_member_joined"))
		|| Is(TEXT("web_collab_member_left")) || Is(TEXT("web_collab_lobby_ended")) || Is(TEXT("web_collab_vrpackage_updated"));
	// Unknown kinds are dropped before the sender test, so a refusal is reported only for kinds
	// that would have had an effect.
	if (!bControl)
	{
		return;
	}
	if (!bTrusted)
	{
		return Refused();
	}
	if (Is(TEXT("web_collab_session_started")))
	{
		// The host launches by itself and needs no message for it. The stale test keeps a start
		// from before this user entered from opening a scene.
		if (bStale || bFromMe || bIsHost)
		{
			return;
		}
		const FString Session = VornicCollab::JsonString(Body, TEXT("game_session_guid"), FString());
		// Stored before OpenSession, so that the launch already runs under the new id. A message
		// without one keeps the id known so far.
		if (!Session.IsEmpty())
		{
			GameSessionGuid = Session;
		}
		const FString Guid = VornicCollab::JsonString(Body, TEXT("guid"), FString());
		if (!Guid.IsEmpty())
		{
			OpenSession(Guid, VornicCollab::JsonString(Body, TEXT("version"), FString()), VornicCollab::JsonString(Body, TEXT("lang"), FString()),
				VornicCollab::JsonString(Body, TEXT("voicelang"), FString()), false);
		}
	}
	else if (Is(TEXT("web_collab_session_ended")))
	{
		if (bStale || bFromMe)
		{
			return;
		}
		const bool bRunning = IsRunningSessionEnd(SenderId, VornicCollab::JsonString(Body, TEXT("game_session_guid"), FString()));
		if (bRunning)
		{
			// CurrentLaunch itself must stay set here: HandleHostEndedLaunch returns at once
			// without it, and does the clearing on its own.
			CurrentLaunchKey.Empty();
			PendingStart.Reset();
		}
		// Does not depend on bRunning: for the host, running out of time ends the session even if
		// the message names another one.
		if (VornicCollab::JsonString(Body, TEXT("end_reason"), FString()).Equals(TEXT("out_of_time"), ESearchCase::IgnoreCase) && bIsHost)
		{
			EndSessionForAll(EVornicCollabEndReason::OutOfTime);
		}
		if (bRunning && !bIsHost)
		{
			HandleHostEndedLaunch();
		}
		OnLobbyChanged.Broadcast();
	}
	else if (Is(TEXT("web_collab_member_joined")))
	{
		if (const TSharedPtr<FJsonObject> User = ObjectField(Body, TEXT("user")))
		{
			FVornicCollabMember Member = FVornicCollabMember::FromJson(User);
			// The status is set to Joined whatever the message carries. A known row is replaced as
			// a whole, while a new one needs room below the cap.
			Member.Status = TEXT("Joined");
			if (!Member.UserGuid.IsEmpty())
			{
				if (FVornicCollabMember* Known = FindMember(Member.UserGuid))
				{
					*Known = Member;
				}
				else if (Members.Num() < MemberCap())
				{
					Members.Add(Member.UserGuid, Member);
				}
			}
		}
		ShareInvited();
		RefreshSeats();
		OnLobbyChanged.Broadcast();
	}
	else if (Is(TEXT("web_collab_member_left")))
	{
		HandleMemberLeft(Body, bStale);
	}
	else if (Is(TEXT("web_collab_lobby_ended")))
	{
		if (!bIsHost && !bStale)
		{
			HandleSceneEnded(EVornicCollabEndReason::HostEnded);
		}
	}
	else if (Is(TEXT("web_collab_vrpackage_updated")))
	{
		if (const TSharedPtr<FJsonObject> Session = ObjectField(Body, TEXT("game_session")))
		{
			// The present id is passed as the default, so a session object without a guid changes
			// nothing.
			GameSessionGuid = VornicCollab::JsonString(Session, TEXT("guid"), GameSessionGuid);
		}
	}
}

// A kick of this user leaves the lobby, unless the message is stale. This user leaving without a
// kick is treated like any other member and only changes the list.
void UVornicCollabManager::HandleMemberLeft(const TSharedPtr<FJsonObject>& Body, bool bStale)
{
	const FString UserGuid = VornicCollab::JsonString(Body, TEXT("user_guid"), FString());
	const bool bKicked = VornicCollab::JsonString(Body, TEXT("reason"), FString()).Equals(TEXT("kicked"), ESearchCase::IgnoreCase);
	if (UserGuid.Equals(GetMyUserGuid(), ESearchCase::IgnoreCase) && bKicked)
	{
		if (!bStale)
		{
			LeaveForRemoval(TEXT("CollabKickedInfo"), true);
		}
		return;
	}
	FVornicCollabMember* Member = FindMember(UserGuid);
	// Whoever left by themselves and did not come by link goes back to Invited and keeps a row.
	// Kicked members and those who came by link are removed.
	if (Member && !bKicked && !Member->JoinSource.Equals(TEXT("link"), ESearchCase::IgnoreCase))
	{
		Member->Status = TEXT("Invited");
		Member->PeerId = -1;
	}
	else
	{
		// Keys are compared one by one because their case may differ from the message's.
		// RemoveCurrent allows removal while iterating.
		for (auto It = Members.CreateIterator(); It; ++It)
		{
			if (It->Key.Equals(UserGuid, ESearchCase::IgnoreCase))
			{
				It.RemoveCurrent();
			}
		}
	}
	ShareInvited();
	RefreshSeats();
	OnLobbyChanged.Broadcast();
}

// Reads two shapes: ids at the top level, or a nested lobby object that fills the gaps. A direct
// message can open the prompt; a copy from the room only refreshes names and seats.
void UVornicCollabManager::HandleInvitationMessage(const TSharedPtr<FJsonObject>& Body, bool bFromRoom, const FString& Sender)
{
	FVornicCollabInvite Invitation;
	Invitation.LobbyGuid = VornicCollab::JsonString(Body, TEXT("lobby_guid"), FString());
	Invitation.SenderName = VornicCollab::JsonString(Body, TEXT("sender_name"), FString());
	Invitation.HostId = Sender;
	Invitation.PackageGuid = VornicCollab::JsonString(Body, TEXT("vrpackage_guid"), FString());
	const TSharedPtr<FJsonObject> Lobby = ObjectField(Body, TEXT("lobby"));
	const TArray<TSharedPtr<FJsonValue>>* Users = nullptr;
	if (Lobby.IsValid())
	{
		if (Invitation.LobbyGuid.IsEmpty())
		{
			Invitation.LobbyGuid = VornicCollab::JsonString(Lobby, TEXT("guid"), FString());
		}
		// The host named by the lobby replaces the sender, and must be settled before the search
		// below, which looks for the host's name by this id.
		Invitation.HostId = VornicCollab::JsonString(Lobby, TEXT("host"), Invitation.HostId);
		if (Lobby->TryGetArrayField(TEXT("lobby_users"), Users) && Users && Invitation.SenderName.IsEmpty())
		{
			for (const TSharedPtr<FJsonValue>& Value : *Users)
			{
				if (Value.IsValid() && Value->Type == EJson::Object && VornicCollab::JsonString(Value->AsObject(), TEXT("guid"), FString()).Equals(Invitation.HostId, ESearchCase::IgnoreCase))
				{
					Invitation.SenderName = VornicCollab::JsonString(Value->AsObject(), TEXT("name"), FString());
				}
			}
		}
	}
	const FString Invited = VornicCollab::JsonString(Body, TEXT("invited_user_guid"), FString());
	// A message naming no invited user is taken as meant for this one.
	if (!bFromRoom && (Invited.IsEmpty() || Invited.Equals(GetMyUserGuid(), ESearchCase::IgnoreCase)))
	{
		if (ShouldPromptInvite(Invitation.LobbyGuid))
		{
			ShowInvitePrompt(Invitation, false);
			if (UVornicNotificationManager* Notifications = GetNotificationManager())
			{
				Notifications->bNeedsUpdate = true;
				Notifications->UpdateNotifications();
			}
		}
		return;
	}
	if (!IsInLobby())
	{
		return;
	}
	// Users points into the array held by Lobby, which lives until the end of this method.
	if (SameGuid(Invitation.LobbyGuid, LobbyGuid) && Users && FillMemberNames(*Users))
	{
		OnLobbyChanged.Broadcast();
	}
	if (bIsHost)
	{
		RefreshSeats();
	}
}

// Holds back repeats, since one invitation can arrive both by chat and as a notification. After a
// prompt at second 100, a call at 110 is refused and one at 115 passes. A refused call does not
// move the stored time, so repeats cannot extend the wait.
bool UVornicCollabManager::ShouldPromptInvite(const FString& InviteLobbyGuid)
{
	const FString Key = VornicCollab::NormGuid(InviteLobbyGuid);
	if (Key.IsEmpty())
	{
		return false;
	}
	const double Now = FPlatformTime::Seconds();
	if (const double* Last = InvitePromptTimes.Find(Key); Last && Now - *Last < 15.0)
	{
		return false;
	}
	InvitePromptTimes.Add(Key, Now);
	return true;
}

void UVornicCollabManager::ShowInvitePrompt(FVornicCollabInvite InviteData, bool bReportEnded)
{
	// An invitation known only by its link has no lobby to ask about and is shown directly. With
	// neither id nor link there is nothing to show.
	if (InviteData.LobbyGuid.IsEmpty())
	{
		if (!InviteData.InvitationLink.IsEmpty())
		{
			ShowInvitePromptNow(InviteData);
		}
		return;
	}
	// The lobby's id from a message goes into the request path: GUID text only.
	if (!VornicCollab::IsGuidText(InviteData.LobbyGuid))
	{
		UE_LOG(LogVornicCollabInvites, Warning, TEXT("An invitation names a lobby that is no GUID; it is not shown"));
		return;
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("GET"), TEXT("/lobby/web/seats/") + FGenericPlatformHttp::UrlEncode(InviteData.LobbyGuid), nullptr,
		[Weak, InviteData, bReportEnded](TSharedPtr<FJsonObject> Answer) {
			UVornicCollabManager* Manager = Weak.Get();
			if (!Manager)
			{
				return;
			}
			// No answer at all still shows the prompt, so a failed connection does not swallow an
			// invitation. A refused status or an ended lobby does stop it.
			if (!Answer.IsValid() || (VornicCollab::JsonBool(Answer, TEXT("status"), false) && !VornicCollab::JsonBool(Answer, TEXT("lobby_ended"), false)))
			{
				Manager->ShowInvitePromptNow(InviteData);
				return;
			}
			// Recorded as if the user had answered, so HandleNotificationsUpdated marks this
			// lobby's older notifications as read instead of prompting for them.
			Manager->EnteredLobbyTimes.Add(VornicCollab::NormGuid(InviteData.LobbyGuid), FDateTime::UtcNow());
			if (bReportEnded && Manager->GetUIManager())
			{
				Manager->ShowCollabMessage(TEXT("Collaboration"), TEXT("CollabSessionEndedError"));
			}
		});
}

void UVornicCollabManager::ShowInvitePromptNow(FVornicCollabInvite InviteData)
{
	UVornicUIManager* UI = GetUIManager();
	// A branding without collaboration prompts for no invitation.
	if (!FVornicNewPortalStyle::CollaborationEnabled() || (IsInLobby() && SameGuid(LobbyGuid, InviteData.LobbyGuid)) || !UI)
	{
		return;
	}
	// One prompt at a time: a newer invitation replaces the open one.
	if (InvitePromptMessageId.IsSet())
	{
		UI->DismissMessage(*InvitePromptMessageId);
		InvitePromptMessageId.Reset();
	}
	// Lets web_collab_invite_ended find this prompt. It is empty for an invitation by link, whose
	// prompt that message therefore does not withdraw.
	PromptedInviteLobbyGuid = InviteData.LobbyGuid;
	const FString Text = (InviteData.SenderName.IsEmpty() ? FString(TEXT("Host")) : InviteData.SenderName) + TEXT(" ")
		+ VornicNewPortalLoc(TEXT("InvitationNotificationInfo"), TEXT("invited you to a collaboration session."));
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	// Shared by both buttons, because rejecting settles the invitation just as joining does: the
	// time is recorded and its notifications are marked as read.
	const auto Answer = [Weak, InviteData](bool bJoin) {
		UVornicCollabManager* Manager = Weak.Get();
		if (!Manager)
		{
			return;
		}
		Manager->InvitePromptMessageId.Reset();
		Manager->EnteredLobbyTimes.Add(VornicCollab::NormGuid(InviteData.LobbyGuid), FDateTime::UtcNow());
		Manager->MarkInviteNotificationsRead(InviteData.LobbyGuid);
		if (bJoin)
		{
			Manager->JoinFromPrompt(InviteData);
		}
	};
	InvitePromptMessageId = ShowCollabMessage(TEXT("InviteMessage"), Text, TEXT("Join"), TEXT("Reject"), [Answer] { Answer(true); }, TEXT("users-round"),
		[Answer] { Answer(false); });
	OnInviteReceived.Broadcast(InviteData);
}

void UVornicCollabManager::JoinFromPrompt(FVornicCollabInvite InviteData)
{
	if (!IsInLobby() && RefuseWithoutCollabServer())
	{
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	// From inside a scene the join is not made here. The ids are stored first, then the game
	// returns to the main menu, and the join is left for later.
	if (UI && UI->GetUIMode() == EUIMode::eSCENE && !IsInLobby() && GetGameInstance())
	{
		DeferredInviteLobbyGuid = InviteData.LobbyGuid;
		DeferredInviteLink = InviteData.InvitationLink;
		FVornicxAPI::Get().ShutDownxAPI();
		if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
		{
			GameInstance->ReturnToMainMenu();
		}
		return;
	}
	// The lobby id takes precedence; the link serves only when there is none.
	if (!InviteData.LobbyGuid.IsEmpty())
	{
		JoinLobby(InviteData.LobbyGuid, false);
	}
	else if (!InviteData.InvitationLink.IsEmpty())
	{
		JoinFromInvitation(InviteData.InvitationLink, false);
	}
}

// The host name kept here is also what GetInviteLink falls back on for a member whose list has no
// named host.
void UVornicCollabManager::SetPendingInvitation(const FString& InvitationGuid, const FString& HostName)
{
	PendingInviteGuid = InvitationGuid;
	PendingInviteHostName = HostName;
}

// At most one invitation is taken up per call: the loop returns after the first that qualifies,
// and the others stay unread for the next update. Nothing is touched while the user is in a lobby.
void UVornicCollabManager::HandleNotificationsUpdated()
{
	UVornicNotificationManager* Notifications = GetNotificationManager();
	if (IsInLobby() || !Notifications)
	{
		return;
	}
	for (const TSharedPtr<FNotificationItem>& Item : Notifications->Notifications)
	{
		if (!Item.IsValid() || !IsCollabInvitation(*Item) || !Item->expiration_date.IsEmpty() || Item->is_read || Item->bHandled)
		{
			continue;
		}
		FDateTime Created;
		const bool bParsed = FDateTime::ParseIso8601(*Item->created_date, Created);
		const FString Key = VornicCollab::NormGuid(Item->ref_notification_id);
		bool bAge = true;
		if (const FDateTime* Answered = EnteredLobbyTimes.Find(Key))
		{
			// With an answer at 10:00, a notification of 9:58 is old news and marked as read,
			// while one of 10:05 is a new invitation and goes on. A date that cannot be parsed
			// counts as old.
			if (!(bParsed && Created > *Answered))
			{
				Notifications->UpdateNotificationRead(Item);
				Item->is_read = true;
				Item->bHandled = true;
				continue;
			}
		}
		else if (!bParsed)
		{
			// Without a usable date the age cannot be judged, so the test below is skipped and the
			// invitation may still prompt.
			bAge = false;
		}
		// Created holds a parsed date whenever bAge is true. Anything older than a day is passed
		// over but stays unread in the list.
		if (bAge && (FDateTime::UtcNow() - Created).GetTotalHours() > 24.0)
		{
			continue;
		}
		// Marked before prompting, so the next update does not pick the same item again. It stays
		// marked even if ShouldPromptInvite holds the prompt back.
		Notifications->UpdateNotificationRead(Item);
		Item->is_read = true;
		Item->bHandled = true;
		FVornicCollabInvite Invitation;
		Invitation.LobbyGuid = Item->ref_notification_id;
		Invitation.SenderName = Item->sender_name;
		if (ShouldPromptInvite(Invitation.LobbyGuid))
		{
			ShowInvitePrompt(Invitation, false);
		}
		return;
	}
}

// Returns true on every path, so a passing condition such as an open prompt skips one round
// without ending the watch. It only asks for fresh notifications, and only while a scene is
// showing outside a lobby.
bool UVornicCollabManager::HandleInviteWatch(float DeltaSeconds)
{
	(void)DeltaSeconds;
	UVornicUIManager* UI = GetUIManager();
	UVornicNotificationManager* Notifications = GetNotificationManager();
	if (!UI || UI->GetUIMode() != EUIMode::eSCENE || IsInLobby() || bRequestInFlight || !FVornicNewPortalStyle::CollaborationEnabled()
		|| FVornicRestAPI::Get().GetAccessToken().IsEmpty() || !Notifications)
	{
		return true;
	}
	// A stored id alone does not hold the watch back; the message must still be open.
	if (InvitePromptMessageId.IsSet() && UI->GetMessageModal(*InvitePromptMessageId))
	{
		return true;
	}
	Notifications->bNeedsUpdate = true;
	Notifications->UpdateNotifications();
	return true;
}

void UVornicCollabManager::MarkInviteNotificationsRead(const FString& InviteLobbyGuid)
{
	const FString Key = VornicCollab::NormGuid(InviteLobbyGuid);
	UVornicNotificationManager* Notifications = GetNotificationManager();
	// An empty key would match every invitation without a lobby id, so it ends here.
	if (Key.IsEmpty() || !Notifications)
	{
		return;
	}
	for (const TSharedPtr<FNotificationItem>& Item : Notifications->Notifications)
	{
		if (Item.IsValid() && IsCollabInvitation(*Item) && !Item->is_read && VornicCollab::NormGuid(Item->ref_notification_id).Equals(Key, ESearchCase::IgnoreCase))
		{
			Notifications->UpdateNotificationRead(Item);
			Item->is_read = true;
			Item->bHandled = true;
		}
	}
}

void UVornicCollabManager::HandleXmppLogin(bool bSuccess, const FString& Error)
{
	(void)Error;
	// Lobby changes arrive as chat messages, so some may have been missed while disconnected; the
	// seats are fetched again after a login.
	if (bSuccess && IsInLobby())
	{
		RefreshSeats();
	}
}

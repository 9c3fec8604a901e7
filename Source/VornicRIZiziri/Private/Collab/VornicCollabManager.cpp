// The collaboration manager itself: its bindings, the user's identity as the collaboration sees it,
// the participant list the lobby screens show, and the reactions every flow shares.
#include "Collab/VornicCollabManager.h"

#include "HAL/PlatformTime.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySocket.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/CoreDelegates.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicRIZiziriTypes.h"
#include "VornicVoiceManager.h"
#include "VornicXMPPManager.h"

// Ties one collaboration lobby to the rest of the app: Initialize subscribes to messaging,
// sign-in, voice, notification, UI and app-state events, and Deinitialize leaves the lobby and
// removes the bindings it holds handles for. Two collections carry the lobby's people: Members,
// keyed by user GUID, follows the server's list, and Peers holds the relay connections.
// ApplyServerMembers, FillMemberNames and ListPeer feed them, and GetParticipants merges both into
// a fresh list on each call. What arrives while the user is outside the portal is stored and taken
// up by HandleUIModeApplied. The console commands at the end go through the same manager methods.
DEFINE_LOG_CATEGORY_STATIC(LogVornicCollab, Log, All);

// The context may be an object in a world or the game instance itself: if no game instance is
// reached through the world, the context is cast to one. Cast passes null through, so a null
// context gives null, and callers have to check the result.
UVornicCollabManager* UVornicCollabManager::Get(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (!GameInstance)
	{
		GameInstance = Cast<UGameInstance>(const_cast<UObject*>(WorldContext));
	}
	return GameInstance ? GameInstance->GetSubsystem<UVornicCollabManager>() : nullptr;
}

UVornicLoginManager* UVornicCollabManager::GetLoginManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicLoginManager>() : nullptr;
}

// The cast makes this null under any game instance class other than UVornicGameInstance, which is
// why callers here test the result before showing anything.
UVornicUIManager* UVornicCollabManager::GetUIManager() const
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr;
}

UVornicNotificationManager* UVornicCollabManager::GetNotificationManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicNotificationManager>() : nullptr;
}

UWorld* UVornicCollabManager::GetGameWorld() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

// ---- Lifecycle

void UVornicCollabManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// The bindings below fetch these three subsystems through the getters. Without the dependency
	// calls they might not exist yet, and the null checks would then skip the bindings silently.
	Collection.InitializeDependency<UVornicLoginManager>();
	Collection.InitializeDependency<UVornicNotificationManager>();
	Collection.InitializeDependency<UVornicUIManager>();
	// Both XMPP handles are set together, so testing one is enough to keep a repeated call from
	// binding twice.
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get(); Xmpp && !XmppMessageHandle.IsValid())
	{
		XmppMessageHandle = Xmpp->WebCollabEvent.AddUObject(this, &UVornicCollabManager::HandleWebCollabXmpp);
		XmppLoginHandle = Xmpp->LoginCompleteEvent.AddUObject(this, &UVornicCollabManager::HandleXmppLogin);
	}
	VoiceParticipantHandle = FVornicVoiceManager::Get().OnParticipantChanged.AddUObject(this, &UVornicCollabManager::HandleVoiceParticipant);
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		// Weak lambdas stop firing once this object is gone, so no handles are kept for the login
		// bindings and Deinitialize has nothing to remove for them.
		Login->OnVornicLogout.AddWeakLambda(this, [this] { HandleSignOut(); });
		// The record is taken over (and told) before the sign-in's last steps; either ends a wait.
		Login->OnUserInfoChanged.AddWeakLambda(this, [this] { HandleProfileArrived(); });
		Login->OnVornicLogin.AddWeakLambda(this, [this](bool bSuccess) {
			if (bSuccess)
			{
				HandleProfileArrived();
			}
		});
	}
	if (UVornicNotificationManager* Notifications = GetNotificationManager())
	{
		Notifications->OnNotificationsUpdated.AddUObject(this, &UVornicCollabManager::HandleNotificationsUpdated);
	}
	// The ticker belongs to the engine and may outlive this object, hence the weak pointer.
	// Returning false unregisters it, so it ends by itself once the manager is gone; otherwise
	// HandleInviteWatch decides every 20 seconds whether it goes on.
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	InviteWatchTicker = FTSTicker::GetCoreTicker().AddTicker(
		[Weak](float DeltaSeconds) {
			UVornicCollabManager* Manager = Weak.Get();
			return Manager ? Manager->HandleInviteWatch(DeltaSeconds) : false;
		},
		20.0f);
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->OnUIModeApplied.AddUObject(this, &UVornicCollabManager::HandleUIModeApplied);
	}
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
	{
		AppForegroundHandle = GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicCollabManager::HandleAppForeground);
	}
	AppLeftScreenHandle = FCoreDelegates::ApplicationWillEnterBackgroundDelegate.AddUObject(this, &UVornicCollabManager::HandleAppLeftScreen);
	AppReturnedHandle = FCoreDelegates::ApplicationHasEnteredForegroundDelegate.AddUObject(this, &UVornicCollabManager::HandleAppReturned);
}

// The order matters: the leave request needs LobbyGuid and the lobby state, so it goes out before
// the socket closes. Super comes last because the unbinding still uses the game instance.
void UVornicCollabManager::Deinitialize()
{
	if (IsInLobby())
	{
		StopBilling(true);
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
		// No answer handler is passed, as this object will not be there to act on an answer.
		Rest(TEXT("POST"), TEXT("/lobby/web/leave"), Body, nullptr);
	}
	if (LobbySocket.IsValid())
	{
		LobbySocket->Close();
		LobbySocket.Reset();
	}
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		if (XmppMessageHandle.IsValid())
		{
			Xmpp->WebCollabEvent.Remove(XmppMessageHandle);
		}
		if (XmppLoginHandle.IsValid())
		{
			Xmpp->LoginCompleteEvent.Remove(XmppLoginHandle);
		}
	}
	// The handles are reset even if the XMPP manager has already gone, so that no stale handle
	// blocks the IsValid test in Initialize.
	XmppMessageHandle.Reset();
	XmppLoginHandle.Reset();
	FVornicVoiceManager::Get().OnParticipantChanged.Remove(VoiceParticipantHandle);
	VoiceParticipantHandle.Reset();
	RemoveTicker(HostGraceTicker);
	RemoveTicker(LateJoinTicker);
	RemoveTicker(HeartbeatTicker);
	RemoveTicker(InviteWatchTicker);
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
	{
		GameInstance->OnAppEnteredForegroundDelegate.Remove(AppForegroundHandle);
	}
	AppForegroundHandle.Reset();
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Remove(AppLeftScreenHandle);
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Remove(AppReturnedHandle);
	AppLeftScreenHandle.Reset();
	AppReturnedHandle.Reset();
	Super::Deinitialize();
}

// Takes the handle by reference and clears it, so calling it again, or on a ticker that was never
// started, does nothing. ResetLobbyState and Deinitialize both rely on that for the same handles.
void UVornicCollabManager::RemoveTicker(FTSTicker::FDelegateHandle& Handle)
{
	if (Handle.IsValid())
	{
		FTSTicker::RemoveTicker(Handle);
	}
	Handle.Reset();
}

// Runs Work once: the ticker returns false and so unregisters itself. Work is not run inline even
// with a Delay of 0, which lets the caller's own steps finish first. If the manager is gone by
// then, Work is dropped. The returned handle can be given to RemoveTicker to cancel.
FTSTicker::FDelegateHandle UVornicCollabManager::After(float Delay, TFunction<void(UVornicCollabManager&)> Work)
{
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	return FTSTicker::GetCoreTicker().AddTicker(
		[Weak, Work = MoveTemp(Work)](float) {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				Work(*Manager);
			}
			return false;
		},
		Delay);
}

// ---- Identity

FString UVornicCollabManager::GetMyUserGuid() const
{
	const UVornicLoginManager* Login = GetLoginManager();
	return Login ? Login->GetUserGuid() : FString();
}

// Falls back to "Guest" when nobody is signed in or the record has no name; a longer name is cut
// to its first 40 characters.
FString UVornicCollabManager::GetMyName() const
{
	const UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> User = Login ? Login->GetUserInfo() : nullptr;
	if (!User.IsValid() || User->Name.IsEmpty())
	{
		return TEXT("Guest");
	}
	return User->Name.Left(40);
}

// The voice identity goes before the user GUID. GetParticipants looks this key up in
// TalkingVoiceIds in lower case, so the entries there must be lower-case keys formed in the same
// way.
FString UVornicCollabManager::GetMyClientKey() const
{
	const FString& Voice = FVornicVoiceManager::Get().LocalIdentity;
	return ClientKeyOf(!Voice.IsEmpty() ? Voice : GetMyUserGuid());
}

// Keeps letters, digits, underscores and hyphens, drops everything else and stops at 64 kept
// characters. For example "{AB-12}:x" becomes "AB-12x". Dropped characters do not count towards
// the 64, and a source without a usable character gives an empty key.
FString UVornicCollabManager::ClientKeyOf(const FString& Source)
{
	FString Key;
	for (const TCHAR C : Source)
	{
		if (FChar::IsAlnum(C) || C == TEXT('_') || C == TEXT('-'))
		{
			Key.AppendChar(C);
			if (Key.Len() == 64)
			{
				break;
			}
		}
	}
	return Key;
}

FString UVornicCollabManager::GetMyDeviceId() const
{
	const FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	if (!Xmpp)
	{
		return FString();
	}
	TArray<FString> Parts;
	// The id is the fourth piece of the resource. Empty pieces are kept (the false argument) so
	// that positions hold: "a::b:c" still has "c" at index 3, whereas without its empty piece it
	// would have only three parts.
	Xmpp->GetServer().ClientResource.ParseIntoArray(Parts, TEXT(":"), false);
	return Parts.Num() >= 4 ? Parts[3] : FString();
}

// ---- Members and participants

FVornicCollabMember* UVornicCollabManager::FindMember(const FString& UserGuid)
{
	// Compares without regard to case, since GUIDs from different sources may be spelled
	// differently. The returned pointer leads into Members and must not be kept across an addition
	// or removal there.
	for (TPair<FString, FVornicCollabMember>& Entry : Members)
	{
		if (Entry.Key.Equals(UserGuid, ESearchCase::IgnoreCase))
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

const FVornicCollabMember* UVornicCollabManager::FindMember(const FString& UserGuid) const
{
	// The scan itself writes nothing, so the cast merely lets both overloads share it.
	return const_cast<UVornicCollabManager*>(this)->FindMember(UserGuid);
}

// Builds the list in three passes: this user first, then each relay peer joined with its member
// record where one is found, then the members no peer has claimed. Seen holds the GUIDs already
// used, so no member record is listed twice. The result is a copy; changing it does not change the
// lobby.
TArray<FVornicCollabMember> UVornicCollabManager::GetParticipants() const
{
	TArray<FVornicCollabMember> Out;
	TSet<FString> Seen;
	const auto MarkSeen = [&Seen](const FString& Guid) { Seen.Add(Guid.ToLower()); };
	const auto IsSeen = [&Seen](const FString& Guid) { return Seen.Contains(Guid.ToLower()); };

	// This reference points into Out and would dangle once Out grows, so every field of it is set
	// before the peer pass adds entries.
	FVornicCollabMember& Own = Out.AddDefaulted_GetRef();
	Own.UserGuid = GetMyUserGuid();
	Own.Name = GetMyName();
	Own.Status = TEXT("Joined");
	Own.bIsHost = bIsHost;
	Own.PeerId = MyPeerId;
	Own.ClientKey = GetMyClientKey();
	Own.bMicOn = bMicOn;
	Own.bSpeakerOn = bSpeakerOn;
	Own.bCompatibleVersion = bVersionsOk;
	Own.bIsTalking = TalkingVoiceIds.Contains(Own.ClientKey.ToLower());
	// One's own state comes from the manager itself; the member record contributes just the
	// account id and the colour.
	if (const FVornicCollabMember* Member = FindMember(Own.UserGuid))
	{
		Own.UserId = Member->UserId;
		Own.PreferredColor = Member->PreferredColor;
	}
	MarkSeen(Own.UserGuid);

	for (const FVornicRelayPeer& Peer : Peers)
	{
		FVornicCollabMember Entry;
		Entry.PeerId = Peer.Id;
		Entry.Name = Peer.Name;
		Entry.Status = TEXT("Joined");
		Entry.bIsHost = Peer.Id == HostPeerId;
		Entry.ClientKey = PeerClientKeys.FindRef(Peer.Id);
		// A peer whose client key is not known yet has an empty key and is shown as not talking.
		Entry.bIsTalking = !Entry.ClientKey.IsEmpty() && TalkingVoiceIds.Contains(Entry.ClientKey.ToLower());
		if (const TPair<bool, bool>* Audio = PeerAudio.Find(Peer.Id))
		{
			Entry.bMicOn = Audio->Key;
			Entry.bSpeakerOn = Audio->Value;
		}
		const TPair<FString, FVornicCollabMember>* Match = nullptr;
		// The account id is tried before the name because names can repeat. -1 stands for an
		// unknown account. A member is claimed once: with two peers of account 7 and one member
		// with UserId 7, the first peer takes the record and the second goes on to the name pass.
		if (Peer.Uid != -1)
		{
			for (const TPair<FString, FVornicCollabMember>& Candidate : Members)
			{
				if (!IsSeen(Candidate.Key) && Candidate.Value.UserId == Peer.Uid)
				{
					Match = &Candidate;
					break;
				}
			}
		}
		// Fallback for peers without an account match: names are compared trimmed and without
		// case, so " Ann" finds "ann ".
		if (!Match)
		{
			const FString Trimmed = Peer.Name.TrimStartAndEnd();
			for (const TPair<FString, FVornicCollabMember>& Candidate : Members)
			{
				if (!IsSeen(Candidate.Key) && Candidate.Value.Name.TrimStartAndEnd().Equals(Trimmed, ESearchCase::IgnoreCase))
				{
					Match = &Candidate;
					break;
				}
			}
		}
		if (Match)
		{
			const FVornicCollabMember& Member = Match->Value;
			Entry.UserGuid = Match->Key;
			Entry.UserId = Member.UserId;
			Entry.PreferredColor = Member.PreferredColor;
			Entry.NetworkVersion = Member.NetworkVersion;
			Entry.bCompatibleVersion = Member.bCompatibleVersion;
			// The member record's name replaces the one the relay gave, unless it is blank; then
			// the relay's name stays.
			if (!Member.Name.TrimStartAndEnd().IsEmpty())
			{
				Entry.Name = Member.Name;
			}
			MarkSeen(Match->Key);
			const FString Key = Match->Key.ToLower();
			// The microphone state can come per peer (PeerAudio) or per user (UserMicOn, keyed by
			// lower-case GUID). The later report wins, and a tie goes to the per-user one: a user
			// report at 12 beats a peer report at 10 or 12, but one at 9 leaves the peer's state
			// in place.
			if (const bool* Mic = UserMicOn.Find(Key); Mic && UserMicTime.FindRef(Key) >= PeerAudioTime.FindRef(Peer.Id))
			{
				Entry.bMicOn = *Mic;
			}
		}
		// A verdict noted for this very connection outranks the one in the member record, so it
		// has to be applied after the match above.
		if (const bool* VersionOk = PeerVersionOk.Find(Peer.Id))
		{
			Entry.bCompatibleVersion = *VersionOk;
		}
		Out.Add(MoveTemp(Entry));
	}

	for (const TPair<FString, FVornicCollabMember>& Candidate : Members)
	{
		if (IsSeen(Candidate.Key))
		{
			continue;
		}
		FVornicCollabMember Entry = Candidate.Value;
		// No peer id exists to compare for these entries, so the host is recognised by GUID.
		Entry.bIsHost = Entry.UserGuid.Equals(HostUserGuid, ESearchCase::IgnoreCase);
		if (const bool* Mic = UserMicOn.Find(Candidate.Key.ToLower()))
		{
			Entry.bMicOn = *Mic;
		}
		// The server may still say "Joined" for someone who has no relay connection. With this
		// user connected (MyPeerId is not -1) and no launch under way, such a member is shown as
		// "Invited". Before this user is connected, an absent peer proves nothing, so the status
		// stays. Only the copy changes, not Members.
		if (Entry.Status.Equals(TEXT("Joined"), ESearchCase::IgnoreCase) && CurrentLaunchKey.IsEmpty() && MyPeerId != -1)
		{
			Entry.Status = TEXT("Invited");
		}
		Out.Add(MoveTemp(Entry));
	}
	return Out;
}

// Brings Members in line with the server's list without losing what is already known. Known
// members take over just the new status, members missing from the list are removed, and new ones
// are added. With A and B known and B and C listed, A goes, B gets its status and C is added. This
// user's own entry is left alone throughout, and an empty list removes everyone else.
void UVornicCollabManager::ApplyServerMembers(const TArray<TSharedPtr<FJsonValue>>& Users)
{
	TMap<FString, FVornicCollabMember> Listed;
	const int32 MaxListed = MemberCap();
	for (const TSharedPtr<FJsonValue>& Value : Users)
	{
		// Entries that are no objects are skipped, and once MemberCap distinct users are held the
		// rest are ignored. A repeated GUID replaces its earlier entry until then.
		if (!Value.IsValid() || Value->Type != EJson::Object || Listed.Num() >= MaxListed)
		{
			continue;
		}
		FVornicCollabMember Member = FVornicCollabMember::FromJson(Value->AsObject());
		if (!Member.UserGuid.IsEmpty())
		{
			Listed.Add(VornicCollab::NormGuid(Member.UserGuid), MoveTemp(Member));
		}
	}
	const FString Own = VornicCollab::NormGuid(GetMyUserGuid());
	for (auto It = Members.CreateIterator(); It; ++It)
	{
		const FString Key = VornicCollab::NormGuid(It->Key);
		if (Key.Equals(Own, ESearchCase::IgnoreCase))
		{
			continue;
		}
		if (FVornicCollabMember* Fresh = Listed.Find(Key))
		{
			It->Value.Status = Fresh->Status;
			// Taken out of Listed so that the loop below adds only newcomers. Fresh points into
			// Listed, so its status has to be copied before this.
			Listed.Remove(Key);
		}
		else
		{
			It.RemoveCurrent();
		}
	}
	for (TPair<FString, FVornicCollabMember>& Entry : Listed)
	{
		// The cap is tested again because Members may still hold this user's own entry, which
		// takes up a place.
		if (Entry.Key.Equals(Own, ESearchCase::IgnoreCase) || Members.Num() >= MaxListed)
		{
			continue;
		}
		// Set from the host GUID this manager knows, in place of whatever the record said.
		Entry.Value.bIsHost = Entry.Value.UserGuid.Equals(HostUserGuid, ESearchCase::IgnoreCase);
		Members.Add(Entry.Value.UserGuid, MoveTemp(Entry.Value));
	}
}

// Fills gaps only: a name or e-mail address already present is not overwritten, and users who are
// not in Members are skipped rather than added. The result tells whether any field changed.
bool UVornicCollabManager::FillMemberNames(const TArray<TSharedPtr<FJsonValue>>& Users)
{
	bool bChanged = false;
	for (const TSharedPtr<FJsonValue>& Value : Users)
	{
		if (!Value.IsValid() || Value->Type != EJson::Object)
		{
			continue;
		}
		const FVornicCollabMember Read = FVornicCollabMember::FromJson(Value->AsObject());
		FVornicCollabMember* Member = Read.UserGuid.IsEmpty() ? nullptr : FindMember(Read.UserGuid);
		if (!Member)
		{
			continue;
		}
		if (Member->Name.IsEmpty() && !Read.Name.IsEmpty())
		{
			Member->Name = Read.Name;
			bChanged = true;
		}
		if (Member->Email.IsEmpty() && !Read.Email.IsEmpty())
		{
			Member->Email = Read.Email;
			bChanged = true;
		}
	}
	return bChanged;
}

namespace
{
	// The pointer leads into the array, so it is good only until the array changes.
	const FVornicRelayPeer* FindPeer(const TArray<FVornicRelayPeer>& Peers, int32 PeerId)
	{
		return Peers.FindByPredicate([PeerId](const FVornicRelayPeer& Peer) { return Peer.Id == PeerId; });
	}
}

// The lenient test: it says no only when both account ids are known and differ. With a host of
// UserId 42, a peer with Uid 7 gives false, while a peer with Uid -1, an unlisted peer or an
// unknown host gives true. Use IsHostAccount where doubt has to count as no.
bool UVornicCollabManager::CouldBeHostAccount(int32 PeerId) const
{
	const FVornicRelayPeer* Peer = FindPeer(Peers, PeerId);
	const FVornicCollabMember* Host = HostUserGuid.IsEmpty() ? nullptr : FindMember(HostUserGuid);
	if (!Peer || Peer->Uid == -1 || !Host || Host->UserId == -1)
	{
		return true;
	}
	return Host->UserId == Peer->Uid;
}

// The strict counterpart of CouldBeHostAccount: an unlisted peer gives false, and RelayAccounts
// has to list the peer under the host's account.
bool UVornicCollabManager::IsHostAccount(int32 PeerId) const
{
	const FVornicRelayPeer* Peer = FindPeer(Peers, PeerId);
	return Peer && RelayAccounts.ListsUnder(*Peer, HostAccountId());
}

bool UVornicCollabManager::NeededForHost(const FVornicRelayPeer& Peer) const
{
	return NeededForHostOf(Peer, HostPeerId, HostAccountId(), RelayAccounts.Vouches());
}

// Depends on its arguments alone, so the rule can be applied to other values than the current
// lobby's. The host's peer id passes outright. With a known host account, say 42, the peer must be
// listed under 42. With -1, any verified peer on a vouching relay passes, since it may turn out to
// be the host.
bool UVornicCollabManager::NeededForHostOf(const FVornicRelayPeer& Peer, int32 InHostPeerId, int64 InHostAccount, bool bRelayVouches)
{
	// On a relay that vouches, only the account it checked a peer's token for is that peer's.
	const bool bListedUnder = FVornicRelayAccounts::ListsUnderOf(Peer, InHostAccount, bRelayVouches);
	return Peer.Id == InHostPeerId || (InHostAccount > 0 ? bListedUnder : bRelayVouches && Peer.bVerified);
}

bool UVornicCollabManager::IsListedPeer(int32 PeerId) const
{
	return FindPeer(Peers, PeerId) != nullptr;
}

// Adds a peer once; false means it was not added, because it is this user, is already listed or
// found no place.
bool UVornicCollabManager::ListPeer(const FVornicRelayPeer& Peer)
{
	if (Peer.Id == MyPeerId || IsListedPeer(Peer.Id))
	{
		return false;
	}
	const int32 MaxListed = PeerCap();
	// Beyond the ordinary cap there are extra places for peers that may be the host, so a full
	// lobby cannot shut the host out. With caps of 8 and 2, for instance, the ninth and tenth
	// peers get in only if NeededForHost accepts them, and an eleventh is refused in any case.
	if (Peers.Num() >= MaxListed && (Peers.Num() >= MaxListed + HostPeerCap() || !NeededForHost(Peer)))
	{
		return false;
	}
	Peers.Add(Peer);
	return true;
}

// Gives the host's account id, or -1 when unknown. The host reads it from the signed-in user;
// others take the host's member record and, if that has no positive id, the separately stored
// HostAccount. NeededForHostOf relies on unknown ids not being positive.
int64 UVornicCollabManager::HostAccountId() const
{
	if (bIsHost)
	{
		const UVornicLoginManager* Login = GetLoginManager();
		const TSharedPtr<FUserInfo> User = Login ? Login->GetUserInfo() : nullptr;
		return User.IsValid() && User->UserId > 0 ? int64(User->UserId) : -1;
	}
	const FVornicCollabMember* Host = HostUserGuid.IsEmpty() ? nullptr : FindMember(HostUserGuid);
	return Host && Host->UserId > 0 ? Host->UserId : HostAccount;
}

// ---- Shared reactions

FGuid UVornicCollabManager::ShowCollabMessage(const FString& Title, const FString& Text, const FString& Confirm, const FString& Cancel,
	const TFunction<void()>& OnConfirm, const FString& Icon, const TFunction<void()>& OnCancel)
{
	UVornicUIManager* UI = GetUIManager();
	if (!UI)
	{
		return FGuid();
	}
	FMessageCallbacks Callbacks;
	if (OnConfirm)
	{
		Callbacks.OnConfirm.AddLambda(OnConfirm);
		Callbacks.bShowCancel = true;
	}
	if (OnCancel)
	{
		Callbacks.OnCancel.AddLambda(OnCancel);
	}
	return UI->ShowMessage(Title, Text, Callbacks, true, Confirm, Cancel, 900, false, nullptr, Icon.IsEmpty() ? NAME_None : FName(*Icon));
}

// Outside the portal the message waits in a single slot until HandleUIModeApplied shows it, so a
// later message replaces an earlier one.
void UVornicCollabManager::ShowOrKeepMessage(const FString& Key)
{
	UVornicUIManager* UI = GetUIManager();
	if (UI && UI->GetUIMode() == EUIMode::ePORTAL)
	{
		ShowCollabMessage(TEXT("Collaboration"), Key);
	}
	else
	{
		PendingPortalMessage = Key;
	}
}

void UVornicCollabManager::ShowOtherDeviceChoice(TFunction<void()> OnJoinHere)
{
	if (!GetUIManager())
	{
		return;
	}
	// The dialog can stay open longer than this object lives, so both answers go through a weak
	// pointer and do nothing once the manager is gone.
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	ShowCollabMessage(TEXT("Collaboration"), VornicNewPortalLoc(TEXT("CollabOtherDeviceError"), TEXT("You're already in this room on another device.")),
		VornicNewPortalLoc(TEXT("CollabJoinHereInstead"), TEXT("Join here instead")), TEXT("Cancel"),
		[Weak, OnJoinHere] {
			if (Weak.IsValid() && OnJoinHere)
			{
				OnJoinHere();
			}
		},
		FString(),
		[Weak] {
			UVornicCollabManager* Manager = Weak.Get();
			UVornicLoginManager* Login = Manager ? Manager->GetLoginManager() : nullptr;
			// Cancelling also signs a guest out, unless a lobby has been entered while the dialog
			// was open. Users with another login type stay signed in.
			if (Login && !Manager->IsInLobby() && Login->GetLoginType().Equals(TEXT("Guest"), ESearchCase::IgnoreCase))
			{
				Login->Logout(false);
			}
		});
}

// True means the request was refused and already reported, to the user by message and to listeners
// by a failed join, so the caller must stop. A guest is signed out last, after listeners have been
// told. False lets the caller go on, also when there is no login manager.
bool UVornicCollabManager::RefuseWithoutCollabServer()
{
	UVornicLoginManager* Login = GetLoginManager();
	if (!Login || !Login->IsCollabServerUnreachable())
	{
		return false;
	}
	ShowCollabMessage(TEXT("Error"), TEXT("CollabServerUnreachable"), TEXT("Close"), TEXT("Cancel"));
	OnJoinLobbyComplete.Broadcast(false, TEXT("CollabServerUnreachable"));
	if (Login->GetLoginType().Equals(TEXT("Guest"), ESearchCase::IgnoreCase))
	{
		Login->Logout(false);
	}
	return true;
}

bool UVornicCollabManager::IsReturningToPortal() const
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	const FWorldContext* Context = World && GEngine ? GEngine->GetWorldContextFromWorld(World) : nullptr;
	// A non-empty TravelURL means a map change is pending. Without one nothing is being returned
	// to, whatever the run data says. A valid Context also proves GameInstance non-null for the
	// lines below.
	if (!Context || Context->TravelURL.IsEmpty())
	{
		return false;
	}
	const TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
	return Run.IsValid() && Run->bPortalMode;
}

// Clears local state only: it neither tells the server nor closes the socket. Deferred invites,
// the kept portal message, the away rejoin and the microphone and speaker flags are left as they
// are, because they are not bound to the lobby being dropped.
void UVornicCollabManager::ResetLobbyState()
{
	LobbyGuid.Empty();
	GameSessionGuid.Empty();
	InvitationLink.Empty();
	bIsHost = false;
	HostUserGuid.Empty();
	ScheduledSessionGuid.Empty();
	Members.Reset();
	ReportedRefusals.Reset();
	Peers.Reset();
	ForgetPeerIds();
	WhoAnswered.Reset();
	bVersionsOk = true;
	UserMicOn.Reset();
	UserMicTime.Reset();
	MyPeerId = -1;
	HostPeerId = -1;
	HostAccount = -1;
	HostKey.Empty();
	bHostAway = false;
	// The pending tickers are removed with the state they act on; otherwise one started for this
	// lobby could fire into the next.
	RemoveTicker(HostGraceTicker);
	Model = FVornicCollabModel();
	ResetLanguages();
	SessionLanguage.Empty();
	SessionVoiceLanguage.Empty();
	PendingLateJoin.Empty();
	RemoveTicker(LateJoinTicker);
	ChatLines.Reset();
	SeatLimit = 0;
	CurrentLaunchKey.Empty();
	PendingStart.Reset();
	CurrentLaunch.Reset();
	AbandonedLaunches.Reset();
	bRequestInFlight = false;
}

// Drops what is tied to relay peer ids, along with the held sync and the doubts about the host. An
// id means something only within its connection, so keeping these would pin old audio or version
// states on whoever gets the same id later.
void UVornicCollabManager::ForgetPeerIds()
{
	PeerClientKeys.Reset();
	PeerVersionOk.Reset();
	PeerAudio.Reset();
	PeerAudioTime.Reset();
	LetGoLobbyState(MoveTemp(HeldSync));
	// LetGoLobbyState received the contents by move; the explicit reset leaves HeldSync definitely
	// empty instead of in a moved-from state.
	HeldSync.Reset();
	HeldSyncFrom = -1;
	bHostInDoubt = false;
	DoubtedHostKeys.Reset();
	LobbyTextCuts.Reset();
}

void UVornicCollabManager::HandleSignOut()
{
	if (IsInLobby())
	{
		LeaveLobbyImpl(false, nullptr, true);
	}
	UVornicUIManager* UI = GetUIManager();
	UWorld* World = GetGameWorld();
	const FWorldContext* Context = World && GEngine ? GEngine->GetWorldContextFromWorld(World) : nullptr;
	// Returns to the main menu only from an active collaboration scene, and not when a map change
	// is already pending, so that one is not replaced by another.
	if (UVornicCollabSceneSession::GetActive(World) && UI && UI->GetUIMode() == EUIMode::eSCENE && (!Context || Context->TravelURL.IsEmpty()))
	{
		if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
		{
			GameInstance->ReturnToMainMenu();
		}
	}
	if (AwayRejoin.IsSet())
	{
		// Put off to a later tick so that the sign-out now being announced can finish before
		// anything new is shown.
		After(0.0f, [](UVornicCollabManager& Manager) { Manager.ShowAwayRejoin(); });
	}
}

// Entering the portal is the point where postponed things are caught up on, one after another:
// audio state, a deferred invite, the away rejoin, a pending session start and a kept message.
// Each slot emptied here is cleared before its content is used, so a nested mode change does not
// handle it twice.
void UVornicCollabManager::HandleUIModeApplied(EUIMode Mode)
{
	if (Mode != EUIMode::ePORTAL)
	{
		return;
	}
	if (IsInLobby())
	{
		// Muting may have changed while the user was elsewhere, so the flags are read anew from
		// the voice manager before they are sent out.
		const FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		bMicOn = !Voice.bInputMuted;
		bSpeakerOn = !Voice.bOutputMuted;
		SendAudioState();
		SendMucMicState();
		OnLobbyChanged.Broadcast();
	}
	if (!DeferredInviteLobbyGuid.IsEmpty() || !DeferredInviteLink.IsEmpty())
	{
		FVornicCollabInvite Deferred;
		Deferred.LobbyGuid = MoveTemp(DeferredInviteLobbyGuid);
		Deferred.InvitationLink = MoveTemp(DeferredInviteLink);
		DeferredInviteLobbyGuid.Empty();
		DeferredInviteLink.Empty();
		JoinFromPrompt(MoveTemp(Deferred));
	}
	ShowAwayRejoin();
	if (PendingStart.IsSet())
	{
		const FPendingStart Start = *PendingStart;
		PendingStart.Reset();
		After(0.0f, [Start](UVornicCollabManager& Manager) {
			// The lobby may have been left between the mode change and this tick; opening the
			// session then would be wrong.
			if (Manager.IsInLobby())
			{
				Manager.OpenSession(Start.Guid, Start.Version, Start.Lang, Start.VoiceLang, false);
			}
		});
	}
	if (!PendingPortalMessage.IsEmpty())
	{
		const FString Key = MoveTemp(PendingPortalMessage);
		PendingPortalMessage.Empty();
		ShowCollabMessage(TEXT("Collaboration"), Key);
	}
}

void UVornicCollabManager::HandleAppForeground()
{
}

void UVornicCollabManager::HandleAppLeftScreen()
{
	// AwaySince doubles as a flag: zero ticks means the user was in no lobby when the app left the
	// screen, and SecondsAway then reports 0.
	AwaySince = IsInLobby() ? FDateTime::UtcNow() : FDateTime(0);
	AwaySinceSeconds = FPlatformTime::Seconds();
	AwayFrame = GFrameCounter.load();
}

double UVornicCollabManager::SecondsAway() const
{
	// The length comes from two FPlatformTime readings, not from the UTC date, so setting the
	// clock does not distort it. Leaving at 100.0 and asking at 130.5 gives 30.5.
	return AwaySince.GetTicks() == 0 ? 0.0 : FPlatformTime::Seconds() - AwaySinceSeconds;
}

void UVornicCollabManager::HandleAppReturned()
{
	ReturnFromAway();
}

// Console commands that drive the collaboration manager of the current world's game instance, so
// that scripts (-ExecCmds=, -ConsoleStdin) can sign in, open and join lobbies and read who is in
// them, as the portal's buttons do:
//   vornic.Collab.SignIn <email> <password>   signs in; this command never logs the password, but a
//                                             command line is logged: give it on the console input
//   vornic.Collab.CreateLobby [package GUID]  creates a lobby with this user as host
//   vornic.Collab.JoinLobby <lobby GUID>      joins a lobby
//   vornic.Collab.LeaveLobby                  leaves the current lobby
//   vornic.Collab.Members                     logs the lobby and its participants on one line (outside
//                                             a lobby, whether this user is signed in)
//   vornic.Collab.Chat [text]                 sends a chat line; without text, logs the chat on one line
DEFINE_LOG_CATEGORY_STATIC(LogVornicCollabCommands, Log, All);

namespace VornicCollabCommands
{
	// Logs the missing game instance itself, so commands going through ManagerOf can just do
	// nothing on null.
	UGameInstance* InstanceOf(UWorld* World)
	{
		UGameInstance* Instance = World ? World->GetGameInstance() : nullptr;
		if (!Instance)
		{
			UE_LOG(LogVornicCollabCommands, Warning, TEXT("No game instance runs: the collaboration command does nothing"));
		}
		return Instance;
	}

	UVornicCollabManager* ManagerOf(UWorld* World)
	{
		UGameInstance* Instance = InstanceOf(World);
		return Instance ? Instance->GetSubsystem<UVornicCollabManager>() : nullptr;
	}

	// "Lobby <guid> host=<0|1> peer=<id>: Name#peer[host], ..." or "Lobby none signed-in=<0|1>".
	FString DescribeLobby(const UVornicCollabManager& Manager)
	{
		if (!Manager.IsInLobby())
		{
			const UGameInstance* Instance = Manager.GetGameInstance();
			const UVornicLoginManager* Login = Instance ? Instance->GetSubsystem<UVornicLoginManager>() : nullptr;
			return FString::Printf(TEXT("Lobby none signed-in=%d"), Login && Login->IsLoggedIn() ? 1 : 0);
		}
		// With Ann hosting as peer 1 and Bob as peer 2, Ann's line ends in "host=1 peer=1:
		// Ann#1[host], Bob#2". This user comes first, as GetParticipants puts them there.
		FString Line = FString::Printf(TEXT("Lobby %s host=%d peer=%d:"), *Manager.LobbyGuid, Manager.bIsHost ? 1 : 0, Manager.MyPeerId);
		bool bFirst = true;
		for (const FVornicCollabMember& Member : Manager.GetParticipants())
		{
			Line += bFirst ? TEXT(" ") : TEXT(", ");
			bFirst = false;
			Line += FString::Printf(TEXT("%s#%d%s"), *Member.Name, Member.PeerId, Member.bIsHost ? TEXT("[host]") : TEXT(""));
		}
		return Line;
	}

	// These objects register their commands when they are constructed at module load and
	// unregister them on destruction, so nothing else has to refer to them.
	FAutoConsoleCommandWithWorldAndArgs SignInCommand(TEXT("vornic.Collab.SignIn"), TEXT("Signs in: vornic.Collab.SignIn <email> <password>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			UGameInstance* Instance = InstanceOf(World);
			UVornicLoginManager* Login = Instance ? Instance->GetSubsystem<UVornicLoginManager>() : nullptr;
			if (!Login || Args.Num() < 2)
			{
				UE_LOG(LogVornicCollabCommands, Warning, TEXT("vornic.Collab.SignIn needs an e-mail address and a password"));
				return;
			}
			UE_LOG(LogVornicCollabCommands, Log, TEXT("Signing in as %s"), *Args[0]);
			Login->Login(Args[0], Args[1], false);
		}));

	FAutoConsoleCommandWithWorldAndArgs CreateLobbyCommand(TEXT("vornic.Collab.CreateLobby"),
		TEXT("Creates a lobby with this user as host: vornic.Collab.CreateLobby [package GUID]"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (UVornicCollabManager* Manager = ManagerOf(World))
			{
				Manager->CreateLobby(Args.Num() > 0 ? Args[0] : FString(), TArray<FString>(), FString());
			}
		}));

	FAutoConsoleCommandWithWorldAndArgs JoinLobbyCommand(TEXT("vornic.Collab.JoinLobby"), TEXT("Joins a lobby: vornic.Collab.JoinLobby <lobby GUID>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			UVornicCollabManager* Manager = ManagerOf(World);
			if (!Manager || Args.Num() < 1)
			{
				UE_LOG(LogVornicCollabCommands, Warning, TEXT("vornic.Collab.JoinLobby needs the lobby's GUID"));
				return;
			}
			Manager->JoinLobby(Args[0], false);
		}));

	FAutoConsoleCommandWithWorldAndArgs LeaveLobbyCommand(TEXT("vornic.Collab.LeaveLobby"), TEXT("Leaves the current lobby"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>&, UWorld* World) {
			if (UVornicCollabManager* Manager = ManagerOf(World))
			{
				Manager->LeaveLobby();
			}
		}));

	// "Chat <n>: Name[host]: body | ..." (system lines without a name).
	FString DescribeChat(const UVornicCollabManager& Manager)
	{
		// The count covers system lines too, so it can exceed the number of lines that carry a
		// name.
		FString Line = FString::Printf(TEXT("Chat %d:"), Manager.ChatLines.Num());
		for (const FVornicCollabChatLine& Chat : Manager.ChatLines)
		{
			Line += Line.EndsWith(TEXT(":")) ? TEXT(" ") : TEXT(" | ");
			if (!Chat.bSystem)
			{
				Line += FString::Printf(TEXT("%s%s: "), *Chat.Name, Chat.bFromHost ? TEXT("[host]") : TEXT(""));
			}
			Line += Chat.Body;
		}
		return Line;
	}

	FAutoConsoleCommandWithWorldAndArgs ChatCommand(TEXT("vornic.Collab.Chat"), TEXT("Sends a chat line to the lobby, or logs its chat: vornic.Collab.Chat [text]"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (UVornicCollabManager* Manager = ManagerOf(World))
			{
				if (Args.Num() > 0)
				{
					// The console hands the text over as separate arguments; they are joined again
					// with single spaces. The chat is logged afterwards whether or not something
					// was sent.
					Manager->SendChat(FString::Join(Args, TEXT(" ")));
				}
				UE_LOG(LogVornicCollabCommands, Log, TEXT("%s"), *DescribeChat(*Manager));
			}
		}));

	FAutoConsoleCommandWithWorldAndArgs MembersCommand(TEXT("vornic.Collab.Members"), TEXT("Logs the current lobby and its participants"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>&, UWorld* World) {
			if (UVornicCollabManager* Manager = ManagerOf(World))
			{
				UE_LOG(LogVornicCollabCommands, Log, TEXT("%s"), *DescribeLobby(*Manager));
			}
		}));
}

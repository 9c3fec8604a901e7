#include "Managers/VornicCollabSceneSession.h"

#include "Algo/Find.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Managers/VornicUserQueryManager.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

bool UVornicCollabSceneSession::IsRoomHostOrSolo(const UObject* WorldContext)
{
	// The launch ticket's host flag: the running session's copy of it, else the one the lobby holds
	// from the moment it holds it, before the room connects.
	if (const UVornicCollabSceneSession* Session = GetActive(WorldContext))
	{
		return Session->bIsRoomHost;
	}
	const UVornicCollabManager* Collab = UVornicCollabManager::Get(WorldContext);
	return !Collab || !Collab->CurrentLaunch.IsSet() || Collab->CurrentLaunch->bHost;
}

bool UVornicCollabSceneSession::IsRelaySession(const UObject* WorldContext)
{
	if (GetActive(WorldContext))
	{
		return true;
	}
	const UVornicCollabManager* Collab = UVornicCollabManager::Get(WorldContext);
	return Collab && Collab->CurrentLaunch.IsSet();
}

AVornicViewerGameState* UVornicCollabSceneSession::FindGameState() const
{
	if (AVornicViewerGameState* Bound = BoundGameState.Get())
	{
		return Bound;
	}
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

void UVornicCollabSceneSession::BindSceneStart(AVornicViewerGameState* GameState)
{
	if (AVornicViewerGameState* Previous = BoundGameState.Get())
	{
		Previous->SceneStartDelegate.Remove(SceneStartedHandle);
	}
	BoundGameState = GameState;
	SceneStartedHandle.Reset();
	if (IsValid(GameState))
	{
		SceneStartedHandle = GameState->SceneStartDelegate.AddUObject(this, &UVornicCollabSceneSession::HandleSceneStarted);
	}
}

void UVornicCollabSceneSession::ApplyLanguage(const FString& VoiceCommandsLanguageTag, const FString& WrittenLanguageTag)
{
	AVornicViewerGameState* GameState = FindGameState();
	if (!GameState)
	{
		return;
	}
	if (!VoiceCommandsLanguageTag.IsEmpty() && VoiceCommandsLanguageTag != GameState->GetSelectedVoiceCommandsLanguageTag())
	{
		GameState->SetSelectedVoiceCommandsLanguageTag(VoiceCommandsLanguageTag);
	}
	if (!WrittenLanguageTag.IsEmpty() && WrittenLanguageTag != GameState->GetSelectedWrittenLanguageTag())
	{
		GameState->SetSelectedWrittenLanguageTag(WrittenLanguageTag);
	}
}

void UVornicCollabSceneSession::AnnounceHost()
{
	// Only the room's host announces itself, once the relay has given it its peer id; it does so at
	// each of its welcomes and at every join.
	if (!bIsRoomHost || MyPeerId == -1)
	{
		return;
	}
	FVornicCollabHostAnnouncement Announcement;
	if (const AVornicViewerGameState* GameState = FindGameState())
	{
		Announcement.VoiceCommandsLanguageTag = GameState->GetSelectedVoiceCommandsLanguageTag();
		Announcement.WrittenLanguageTag = GameState->GetSelectedWrittenLanguageTag();
	}
	OnHostAnnounced.Broadcast(Announcement);
	// The room learns which clock features the host uses, its permissions and its languages.
	const TSharedRef<FJsonObject> Host = MakeShared<FJsonObject>();
	for (const TCHAR* Feature : {TEXT("on"), TEXT("cross"), TEXT("tend"), TEXT("pin"), TEXT("rd"), TEXT("pgr"), TEXT("rv")})
	{
		Host->SetNumberField(Feature, 1);
	}
	// The scene the host is in, so that a machine on another scene (or another copy of it) does not
	// take its state.
	Host->SetObjectField(TEXT("scene"), SceneRow());
	// The host's own record, for a machine whose welcome left the host out.
	Host->SetObjectField(TEXT("peer"), FVornicRelayAccounts::OwnRecord(*MakeHello(), MyColor));
	SendEv(TEXT("host"), Host);
	SetPermission(bPermInteract, bPermMic);
	if (!Announcement.VoiceCommandsLanguageTag.IsEmpty() || !Announcement.WrittenLanguageTag.IsEmpty())
	{
		const TSharedRef<FJsonObject> Lang = MakeShared<FJsonObject>();
		if (!Announcement.WrittenLanguageTag.IsEmpty())
		{
			Lang->SetStringField(TEXT("tag"), Announcement.WrittenLanguageTag);
		}
		if (!Announcement.VoiceCommandsLanguageTag.IsEmpty())
		{
			Lang->SetStringField(TEXT("voice"), Announcement.VoiceCommandsLanguageTag);
		}
		SendEv(TEXT("lang"), Lang);
	}
}

void UVornicCollabSceneSession::ApplyLanguage(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	AVornicViewerGameState* GameState = FindGameState();
	if (bIsRoomHost || HostPeerId == -1 || From != HostPeerId || !GameState)
	{
		return;
	}
	// The voice-command language switches once its voice model has been made available (or could not
	// be): a language whose model is already on its way is not asked for again.
	const FString Voice = VornicCollab::JsonString(Ev, TEXT("voice"), FString());
	if (!Voice.IsEmpty() && !Voice.Equals(GameState->GetSelectedVoiceCommandsLanguageTag(), ESearchCase::IgnoreCase)
		&& !Voice.Equals(PendingVoiceLanguage, ESearchCase::IgnoreCase))
	{
		PendingVoiceLanguage = Voice;
		TWeakObjectPtr<UVornicCollabSceneSession> WeakSession(this);
		TWeakObjectPtr<AVornicViewerGameState> WeakState(GameState);
		auto Done = [WeakSession, WeakState, Voice](bool) {
			UVornicCollabSceneSession* Session = WeakSession.Get();
			if (Session && Session->PendingVoiceLanguage.Equals(Voice, ESearchCase::IgnoreCase))
			{
				Session->PendingVoiceLanguage.Empty();
			}
			if (AVornicViewerGameState* State = WeakState.Get())
			{
				State->SetSelectedVoiceCommandsLanguageTag(Voice);
			}
		};
		if (UVornicCollabManager* Manager = UVornicCollabManager::Get(this))
		{
			Manager->EnsureVoiceModel(Voice, MoveTemp(Done));
		}
		else
		{
			Done(UVornicCollabManager::IsVoiceModelPresent(Voice));
		}
	}
	// A machine that has a written language keeps it.
	const FString Written = VornicCollab::JsonString(Ev, TEXT("tag"), FString());
	if (!Written.IsEmpty() && GameState->GetSelectedWrittenLanguageTag().IsEmpty())
	{
		GameState->SetSelectedWrittenLanguageTag(Written);
		if (UVornicData* Data = GameState->GetVornicData())
		{
			Data->DeleteOtherWrittenLanguages(Written);
		}
	}
}

void UVornicCollabSceneSession::ApplyVoice(const FString& RecognizedWord, const FVornicGUID& Command, AVornicController* User)
{
	AVornicViewerGameState* GameState = FindGameState();
	if (!GameState)
	{
		return;
	}
	GameState->OnAnyVoiceRecognized.Broadcast(RecognizedWord, User);
	if (Command.IsValid())
	{
		GameState->OnSentenceRecognized.Broadcast(Command, User);
	}
}

void UVornicCollabSceneSession::NotifyUserJoined(AVornicController* Controller)
{
	if (!IsValid(Controller))
	{
		return;
	}
	// Each machine runs the scene's user-joined logic for itself: nothing it changes is sent.
	const UWorld* World = GetWorld();
	if (AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
	{
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		GameMode->OnUserJoinedScene.Broadcast(Controller);
	}
}

bool UVornicCollabSceneSession::IsHostPerson(const FVornicRelayPeer& Peer) const
{
	return IsHostPersonOf(Peer, HostUid, HostVoiceIdentity);
}

bool UVornicCollabSceneSession::IsHostPersonOf(const FVornicRelayPeer& Peer, int64 InHostUid, const FString& InHostVoice)
{
	if (InHostUid > 0 && Peer.Uid > 0)
	{
		return Peer.Uid == InHostUid;
	}
	return !InHostVoice.IsEmpty() && Peer.Voice.Equals(InHostVoice, ESearchCase::IgnoreCase);
}

bool UVornicCollabSceneSession::MayBeHost(const FVornicRelayPeer& Peer) const
{
	return MayBeHostOf(Peer, RelayAccounts.Vouches(), Ticket.HostUserId);
}

bool UVornicCollabSceneSession::MayBeHostOf(const FVornicRelayPeer& Peer, bool bVouches, int64 InHostAccount)
{
	// Only the relay's word on the account: a host claim is taken from nobody else (AcceptsHostClaim),
	// and a voice identity or an account the relay did not check is any peer's to name.
	return FVornicRelayAccounts::ListsUnderOf(Peer, InHostAccount, bVouches);
}

void UVornicCollabSceneSession::RecogniseHostAfresh()
{
	if (bIsRoomHost)
	{
		return;
	}
	// A peer id of the last connection means nothing on this one: a restarted relay, or another one,
	// gives it to whoever says hello first. The host person is found again among the welcomed peers.
	HostPeerId = -1;
	bHostInDoubt = false;
	HostBeforeDoubt = -1;
	DoubtedHostClaims.Reset();
	CheckHostDoubt();
	if (bHostInDoubt)
	{
		return;
	}
	for (const TPair<int32, FPeer>& Entry : Peers)
	{
		if (IsHostPerson(Entry.Value.Peer) && AcceptsHostClaim(Entry.Key))
		{
			HostPeerId = Entry.Key;
			break;
		}
	}
}

void UVornicCollabSceneSession::CheckHostDoubt()
{
	if (bIsRoomHost)
	{
		return;
	}
	const bool bDoubt = !RelayAccounts.TellsApart(
		Peers, [](const TPair<int32, FPeer>& Entry) -> const FVornicRelayPeer& { return Entry.Value.Peer; }, Ticket.HostUserId);
	for (auto It = DoubtedHostClaims.CreateIterator(); It; ++It)
	{
		if (!Peers.Contains(It->Key))
		{
			It.RemoveCurrent();
		}
	}
	if (bDoubt && !bHostInDoubt)
	{
		UE_LOG(LogTemp, Warning, TEXT("Two peers of the room name the host's account: neither is taken for the host until one of them has left"));
		bHostInDoubt = true;
		HostBeforeDoubt = HostPeerId;
		HostPeerId = -1;
		// The host's answer to an ask still out is refused from now on, as the host's frames are.
		bSnapshotLostToDoubt |= bAwaitingSnapshot && !bWaitingForHost;
		RefreshSessionHost();
	}
	else if (!bDoubt && bHostInDoubt)
	{
		bHostInDoubt = false;
		const int32 Before = HostBeforeDoubt;
		HostBeforeDoubt = -1;
		TMap<int32, TSharedRef<FJsonObject>> Claims = MoveTemp(DoubtedHostClaims);
		DoubtedHostClaims.Reset();
		const TPair<int32, FPeer>* Left = Algo::FindByPredicate(
			Peers, [this](const TPair<int32, FPeer>& Entry) { return RelayAccounts.ListsUnder(Entry.Value.Peer, Ticket.HostUserId); });
		const int32 Remaining = Left ? Left->Key : -1;
		if (const TSharedRef<FJsonObject>* Claim = Claims.Find(Remaining))
		{
			ApplyHostClaim(*Claim, Remaining);
		}
		else if (Remaining != -1 && Remaining == Before)
		{
			HostPeerId = Before;
			RefreshSessionHost();
			AskAgainAfterDoubt();
		}
	}
	RefreshHostNotice();
}

void UVornicCollabSceneSession::KeepDoubtedHostClaim(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	const FPeer* Known = bHostInDoubt ? Peers.Find(From) : nullptr;
	if (Known && RelayAccounts.ListsUnder(Known->Peer, Ticket.HostUserId))
	{
		DoubtedHostClaims.Add(From, Ev);
	}
}

void UVornicCollabSceneSession::ListHostFromOwnRecord(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	if (bIsRoomHost || From == -1 || From == MyPeerId || Peers.Contains(From))
	{
		return;
	}
	const TSharedPtr<FJsonObject>* Record = nullptr;
	FVornicRelayPeer Peer;
	if (!Ev->TryGetObjectField(TEXT("peer"), Record) || !Record || !RelayAccounts.ReadOwnRecord(*Record, From, Peer) || !MayBeHost(Peer))
	{
		return;
	}
	AddPeer(Peer);
	if (!Peers.Contains(From))
	{
		return;
	}
	if (!Peer.Voice.IsEmpty())
	{
		PeerVoiceIds.Add(From, Peer.Voice);
	}
	CheckHostDoubt();
	RefreshSessionHost();
}

bool UVornicCollabSceneSession::MayHaveBeenLeftOut(bool bLeaverWasListed) const
{
	// A relay that vouches lists the host under its checked account in a place kept for it.
	return !RelayAccounts.Vouches() && (!bLeaverWasListed || Peers.Num() + 1 >= UVornicCollabManager::PeerCap());
}

bool UVornicCollabSceneSession::IsHostUnreachable() const
{
	return bActive && !bLeft && !bIsRoomHost && (Ticket.HostUserId <= 0 || bHostInDoubt);
}

void UVornicCollabSceneSession::RefreshSessionHost()
{
	// The relay socket's intake learns who sends: the host's frames go ahead of the guests', and
	// each peer is charged under the account the relay lists it under.
	if (RelaySocket.IsValid())
	{
		RelaySocket->Intake->SetSenders(RelayAccounts.SendersOf(
			Peers, [](const TPair<int32, FPeer>& Entry) -> const FVornicRelayPeer& { return Entry.Value.Peer; }, bIsRoomHost ? -1 : HostPeerId));
	}
	// On the host every stand-in is a guest; elsewhere exactly the host's stand-in is the host.
	for (const TPair<int32, FPeer>& Entry : Peers)
	{
		const AVornicController* Proxy = Entry.Value.Controller.Get();
		if (AVornicPlayerState* State = IsValid(Proxy) ? Cast<AVornicPlayerState>(Proxy->PlayerState) : nullptr)
		{
			State->bIsHost = !bIsRoomHost && Entry.Key == HostPeerId;
		}
	}
	const AVornicViewerGameState* GameState = FindGameState();
	if (UVornicUserQueryManager* Queries = GameState ? GameState->VornicUserQueryManagerInstance : nullptr)
	{
		Queries->TraverseAllUsers();
	}
}

// The room session's relay link: sending events (with the outbox while the relay is away), the
// relay's messages (welcome, events, a machine leaving), the room clock's hooks, permissions, the
// end of the session and leaving it, and the media cues of forwarded batches.
#include "Managers/VornicCollabSceneSession.h"

#include "Algo/Find.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicRoomClock.h"
#include "DEZ/VornicxAPI.h"
#include "HAL/PlatformTime.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"
#include "Collab/VornicRelayKinds.h"
#include "Managers/VornicUIManager.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"

namespace
{
	constexpr int32 MaxOutbox = 512;

	// A "grab" that is not a hand's ("hand" absent, false or 0): its rules run in room order.
	bool IsPlainGrab(const FString& Kind, const FJsonObject& Ev)
	{
		if (!Kind.Equals(TEXT("grab"), ESearchCase::IgnoreCase))
		{
			return false;
		}
		bool bHand = false;
		double HandNumber = 0.0;
		return !(Ev.TryGetBoolField(TEXT("hand"), bHand) && bHand) && !(Ev.TryGetNumberField(TEXT("hand"), HandNumber) && HandNumber != 0.0);
	}

	// A media cue on a sound node or a video material: 1 toggle, 2 play, 3 stop, 4 seek, 5 play for
	// the seconds; other operations do nothing.
	template <typename T>
	void RunCue(T* Target, int32 Operation, double Seconds)
	{
		if (!IsValid(Target))
		{
			return;
		}
		switch (Operation)
		{
		case 1: Target->ToggleState(); break;
		case 2: Target->Play(); break;
		case 3: Target->Stop(); break;
		case 4: Target->Seek(Seconds); break;
		case 5: Target->PlayDuration(Seconds); break;
		default: break;
		}
	}


}

void UVornicCollabSceneSession::Send(const TSharedRef<FJsonObject>& Message)
{
	FString Type;
	Message->TryGetStringField(TEXT("t"), Type);
	// Only the launch's own traffic carries the launch tag.
	if (Type.Equals(VornicCollab::EvType, ESearchCase::IgnoreCase) || Type.Equals(VornicCollab::PoseType, ESearchCase::IgnoreCase))
	{
		// A machine on its way to the host's other scene says nothing more in this one.
		if (bOpeningHostScene)
		{
			return;
		}
		if (!LaunchTag.IsEmpty())
		{
			Message->SetStringField(TEXT("lt"), LaunchTag);
		}
	}
	if (Link.IsValid())
	{
		Link->Send(Message);
	}
}

void UVornicCollabSceneSession::StampTickGeneration(const FString& Kind, FJsonObject& Ev) const
{
	// The host's inputs and plain grabs carry the tick they were made in, so that followers run them
	// in the host's order.
	const UVornicRoomClock* Clock = GetRoomClock();
	if (!bIsRoomHost || !Clock || Clock->Mode != UVornicRoomClock::Host)
	{
		return;
	}
	if (IsOrderedInput(Kind) || IsPlainGrab(Kind, Ev))
	{
		Ev.SetNumberField(TEXT("tg"), static_cast<double>(Clock->TickGen));
	}
}

uint64 UVornicCollabSceneSession::InputTickGeneration() const
{
	if (InputTickOverride.IsSet())
	{
		return *InputTickOverride;
	}
	const UVornicRoomClock* Clock = GetRoomClock();
	return Clock ? Clock->TickGen : 0;
}

void UVornicCollabSceneSession::SendEv(const FString& Kind, const TSharedRef<FJsonObject>& Ev)
{
	if (RemoteApplyDepth > 0)
	{
		return;
	}
	if (!Ev->HasField(TEXT("tg")))
	{
		StampTickGeneration(Kind, *Ev);
	}
	// What the user's own input of this frame causes follows that input's own events.
	if (!bFlushingInputEvs && IsOrderedInput(Kind) && HasCurrentLocalInput())
	{
		HeldBehindOwnInput.Add(FPendingInputEv{Kind, Ev, -1, InputTickGeneration()});
		return;
	}
	// The host's clock frames of a stretch leave first; what the stretch raised goes after them.
	const UVornicRoomClock* Clock = GetRoomClock();
	if (bIsRoomHost && !Kind.Equals(TEXT("clk"), ESearchCase::IgnoreCase) && Clock && Clock->HostStretch.IsSet())
	{
		StretchDeferredEvs.Emplace(Kind, Ev);
		return;
	}
	Ev->SetStringField(TEXT("t"), VornicCollab::EvType);
	Ev->SetStringField(TEXT("k"), Kind);
	// While the outbox is active (also between a reconnection and its flush) what may wait goes
	// behind what waits already, so the room gets this machine's events in the order they were made.
	if (bOutboxActive && !bLeft && IsQueueable(Kind, *Ev))
	{
		// Only the last stop of a sequence matters.
		if (Kind.Equals(TEXT("seq"), ESearchCase::IgnoreCase))
		{
			const FString Guid = VornicCollab::JsonString(Ev, TEXT("guid"), FString());
			Outbox.RemoveAll([&Guid](const FQueuedEv& Entry) {
				return Entry.Kind.Equals(TEXT("seq"), ESearchCase::IgnoreCase) && VornicCollab::JsonString(Entry.Ev, TEXT("guid"), FString()).Equals(Guid, ESearchCase::IgnoreCase);
			});
		}
		if (Outbox.Num() >= MaxOutbox)
		{
			bOutboxOverflowed = true;
			++NumOutboxRefused;
			return;
		}
		Outbox.Add(FQueuedEv{Kind, Ev, FPlatformTime::Seconds()});
		return;
	}
	if (bActive && !bLeft && IsSocketOpen() && MyPeerId != -1)
	{
		NoteOwnInput(Kind, *Ev);
		Send(Ev);
	}
}

void UVornicCollabSceneSession::ReleaseStretchDeferredEvs()
{
	TArray<TPair<FString, TSharedRef<FJsonObject>>> Deferred = MoveTemp(StretchDeferredEvs);
	StretchDeferredEvs.Reset();
	for (const TPair<FString, TSharedRef<FJsonObject>>& Entry : Deferred)
	{
		TGuardValue<int32> Depth(RemoteApplyDepth, 0);
		SendEv(Entry.Key, Entry.Value);
	}
}

void UVornicCollabSceneSession::DropOutbox(const TCHAR* Why)
{
	const int32 Lost = Outbox.Num() + NumOutboxRefused;
	Outbox.Reset();
	bOutboxActive = false;
	bOutboxOverflowed = false;
	NumOutboxRefused = 0;
	if (!Why || Lost == 0)
	{
		return;
	}
	NumEditsLost += Lost;
	UE_LOG(LogTemp, Warning, TEXT("%d edits made while the room's connection was away are lost: %s"), Lost, Why);
	ShowRoomToast(VornicNewPortalLoc(TEXT("CollabOfflineEditsLost"), TEXT("{0} of your changes could not be shared with the room")).Replace(TEXT("{0}"), *FString::FromInt(Lost)));
}

void UVornicCollabSceneSession::FlushOutbox()
{
	if (!bOutboxActive)
	{
		return;
	}
	// An overflowed or stale outbox is not sent: the room's state comes from the catch-up instead.
	constexpr double StaleSeconds = 10.0;
	if (bOutboxOverflowed || (Outbox.Num() > 0 && FPlatformTime::Seconds() - Outbox[0].QueuedAt > StaleSeconds))
	{
		DropOutbox(bOutboxOverflowed ? TEXT("more were kept than the outbox holds") : TEXT("they waited too long"));
		return;
	}
	bOutboxActive = false;
	TArray<FQueuedEv> Queued = MoveTemp(Outbox);
	Outbox.Reset();
	// Grabs of nodes a peer took meanwhile are not sent, and this user lets go of them quietly.
	TSet<FString> Claimed;
	for (const FQueuedEv& Entry : Queued)
	{
		if (Entry.Kind == TEXT("grab"))
		{
			const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Entry.Ev, TEXT("guid"), FString()));
			if (RemoteHolds.Contains(Guid))
			{
				Claimed.Add(Guid);
			}
		}
	}
	for (const FString& Guid : Claimed)
	{
		if (LocalHolds.Remove(Guid) == 0)
		{
			continue;
		}
		AVornicTransformNode* Node = FindNode(Guid);
		const UWorld* World = GetWorld();
		const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		if (IVornicCharacterInterface* Character = Local ? Local->GetSimCharacter() : nullptr; Character && IsValid(Node) && !Node->IsActorBeingDestroyed())
		{
			TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
			Character->EndGrabInteraction(Node);
		}
	}
	for (FQueuedEv& Entry : Queued)
	{
		const bool bGrab = Entry.Kind == TEXT("grab");
		if (bGrab && !Claimed.IsEmpty() && Claimed.Contains(VornicCollab::NormGuid(VornicCollab::JsonString(Entry.Ev, TEXT("guid"), FString()))))
		{
			continue;
		}
		SendEv(Entry.Kind, Entry.Ev);
		// A release sent late puts the node where it was let go here, as the room now has it.
		if (bGrab && !VornicCollab::JsonBool(Entry.Ev, TEXT("on"), false) && Entry.Ev->HasField(TEXT("p")))
		{
			TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
			ApplyRoomXf(Entry.Ev);
		}
	}
}

void UVornicCollabSceneSession::SendOrKeepResult(const TSharedRef<FJsonObject>& Result)
{
	if (bActive && !bLeft && IsSocketOpen() && MyPeerId != -1)
	{
		// Results leave even from inside applied room input.
		TGuardValue<int32> Depth(RemoteApplyDepth, 0);
		SendEv(TEXT("res"), Result);
		return;
	}
	Results.Unsent.Add(Result);
}

bool UVornicCollabSceneSession::FromThisLaunch(const TSharedRef<FJsonObject>& Message) const
{
	const FString Launch = VornicCollab::JsonString(Message, TEXT("lt"), FString());
	if (Launch.IsEmpty() || VornicCollab::JsonString(Message, TEXT("k"), FString()).Equals(TEXT("host"), ESearchCase::IgnoreCase))
	{
		return true;
	}
	if (!LaunchTag.IsEmpty())
	{
		return Launch.Equals(LaunchTag, ESearchCase::IgnoreCase);
	}
	// No launch of its own yet: any launch of this scene.
	FString Scene = Launch;
	int32 Colon = INDEX_NONE;
	if (Launch.FindChar(TCHAR(':'), Colon))
	{
		Scene = Launch.Left(Colon);
	}
	return SceneId.Guid.IsEmpty() || VornicCollab::NormGuid(Scene).Equals(SceneId.Guid, ESearchCase::IgnoreCase);
}

void UVornicCollabSceneSession::HandleWelcome(const TSharedRef<FJsonObject>& Message)
{
	MyPeerId = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
	MyColor = VornicCollab::JsonWhole(Message, TEXT("color"), 0);
	const bool bWelcomedBefore = bWelcomed;
	bWelcomed = true;
	++WelcomeGeneration;
	// The peer table is rebuilt from every welcome.
	RemoveAllPeers();
	int32 NumAdded = 0;
	// The connection may have reached another relay: what it vouches is learnt again.
	RelayAccounts.Reset();
	const TArray<TSharedPtr<FJsonValue>>* Peers = nullptr;
	if (Message->TryGetArrayField(TEXT("peers"), Peers) && Peers)
	{
		for (const TSharedPtr<FJsonValue>& Entry : *Peers)
		{
			const TSharedPtr<FJsonObject>* Peer = nullptr;
			if (!Entry.IsValid() || !Entry->TryGetObject(Peer) || !Peer)
			{
				continue;
			}
			// An entry without an id of a machine (none, or a negative one) or under this machine's own id
			// is nobody else: it gets no stand-in and is not counted, so a machine alone in the room
			// neither steps aside nor runs the scene's user-joined logic for it.
			const int32 Id = VornicCollab::JsonWhole(*Peer, TEXT("id"), -1);
			if (Id < 0 || Id == MyPeerId)
			{
				continue;
			}
			NotePeerVoice(*Peer);
			AddPeer(RelayAccounts.ReadPeer(*Peer));
			++NumAdded;
		}
	}
	// The host is recognised afresh at every welcome: found again by its person (the account, else
	// the voice identity), never by a peer id of the last connection.
	const int32 PreviousHost = HostPeerId;
	RecogniseHostAfresh();
	const bool bLostHost = bWelcomedBefore && !bIsRoomHost && PreviousHost != -1 && HostPeerId == -1;
	RefreshSessionHost();
	// Joining a room that has users already: this user steps aside from the shared spawn spot, and
	// the scene's user-joined logic runs for the local user.
	SpawnApart(NumAdded);
	if (NumAdded > 0)
	{
		const UWorld* World = GetWorld();
		NotifyUserJoined(Cast<AVornicController>(VornicLocalPlayer::GetController(World)));
	}
	// The room learns the local user's attributes before anything else this welcome sends.
	if (AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
		Local && Local->GetUserAttributeRows().Num() > 0)
	{
		NotifyUserAttributes(Local);
	}
	AnnounceHost();
	// Results made while the session could not send follow, in order. One that still cannot leave (a
	// welcome that gave no peer id) is kept for the next welcome rather than lost.
	TArray<TSharedRef<FJsonObject>> Unsent = MoveTemp(Results.Unsent);
	Results.Unsent.Reset();
	for (const TSharedRef<FJsonObject>& Result : Unsent)
	{
		SendOrKeepResult(Result);
	}
	// The clock's hooks, installed again at every welcome; a host's clock sends the frames it kept.
	AttachClock();
	if (bLostHost)
	{
		WaitForHost();
	}
	else
	{
		StartCatchUp(Message);
	}
	RefreshSceneUI();
}

void UVornicCollabSceneSession::AttachClock()
{
	UVornicRoomClock* Clock = GetRoomClock();
	if (!Clock)
	{
		return;
	}
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	Clock->Attach(
		[Weak](TSharedRef<FJsonObject> Frame) {
			if (UVornicCollabSceneSession* Self = Weak.Get())
			{
				TGuardValue<int32> Depth(Self->RemoteApplyDepth, 0);
				Self->SendEv(TEXT("clk"), Frame);
			}
		},
		[Weak](TFunctionRef<void()> Body) {
			UVornicCollabSceneSession* Self = Weak.Get();
			if (!Self)
			{
				Body();
				return;
			}
			++Self->RemoteApplyDepth;
			Body();
			--Self->RemoteApplyDepth;
		});
	Clock->MyPeerId = MyPeerId;
	// What the host raised during a stretch leaves once the stretch's frames have.
	Clock->OnAfterStretch = [Weak] {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			Self->ReleaseStretchDeferredEvs();
		}
	};
	// What forwardable chains changed goes to the room before the host frames its next input.
	Clock->OnBeforeFrame = [Weak] {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			Self->FlushForward();
		}
	};
	// A room variable this machine's logic wrote goes to late joiners with its chain's batch.
	Clock->OnRoomVariable = [Weak](UEventsVariable* Variable) {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			Self->NoteForwardVariable(Variable);
		}
	};
	Clock->OnInput = [Weak](const TSharedRef<FJsonObject>& Input) {
		UVornicCollabSceneSession* Self = Weak.Get();
		const int32 From = VornicRelayKinds::PeerIn(*Input, TEXT("f"));
		if (!Self || From == -1 || From == Self->MyPeerId)
		{
			return;
		}
		// A clock frame orders peers' inputs only: the ordered kinds and the grabs' rules.
		const FString Kind = VornicCollab::JsonString(Input, TEXT("k"), FString());
		const FRelayKind* Row = FindRelayKind(Kind, false);
		if (!Row || !Row->Has(VornicRelayKinds::InClockFrame))
		{
			Self->NoteRefusedSender(Kind, From);
			return;
		}
		const TSharedRef<FJsonObject> Copy = MakeShared<FJsonObject>(*Input);
		Copy->RemoveField(TEXT("f"));
		Copy->SetNumberField(TEXT("from"), From);
		TGuardValue<bool> InOrder(Self->bInRoomOrder, true);
		Self->HandleEv(Copy);
	};
}

void UVornicCollabSceneSession::NoteOwnInput(const FString& Kind, const FJsonObject& Ev)
{
	UVornicRoomClock* Clock = GetRoomClock();
	if (!Clock || Clock->Mode != UVornicRoomClock::Follower)
	{
		return;
	}
	// A grab that is not a hand's always counts (its rules run in room order); other kinds only when
	// the host orders inputs.
	FString Name;
	if (IsPlainGrab(Kind, Ev))
	{
		Name = TEXT("grabev");
	}
	else if (bPinInputs && IsOrderedInput(Kind))
	{
		Name = Kind;
	}
	double Ran = 1.0;
	if (Name.IsEmpty() || (Ev.TryGetNumberField(TEXT("ran"), Ran) && Ran == 0.0))
	{
		return;
	}
	Clock->OwnInput(Name, InputTickGeneration());
}

void UVornicCollabSceneSession::StampClock(const TSharedRef<FJsonObject>& Ev) const
{
	const UVornicRoomClock* Clock = GetRoomClock();
	if (!Clock || Clock->Mode != UVornicRoomClock::Follower)
	{
		return;
	}
	if (const TOptional<UVornicRoomClock::FLogicPoint> Point = Clock->GetLogicPoint())
	{
		Ev->SetNumberField(TEXT("ck"), static_cast<double>(Point->Clock));
		if (Point->Tick.IsSet())
		{
			Ev->SetNumberField(TEXT("kt"), *Point->Tick);
		}
	}
}

void UVornicCollabSceneSession::NoteHeldMove(const FString& NodeId, const TCHAR* Why)
{
	(void)Why;
	const UVornicRoomClock* Clock = GetRoomClock();
	const FString Key = NodeId.ToLower();
	const FRemoteHold* Hold = Key.IsEmpty() ? nullptr : RemoteHolds.Find(Key);
	// A peer's grab or hand hold, moved by this machine's own logic (not by room data or a rest pose).
	if (!Clock || Clock->Mode == UVornicRoomClock::Solo || !Hold || Hold->bSceneBuild || RoomXfDepth > 0 || bApplyingRestPoses || LastRoomMove.Contains(Key))
	{
		return;
	}
	// Only the first move of the hold counts: the release then knows where the room's logic was.
	if (const TOptional<UVornicRoomClock::FLogicPoint> Point = Clock->GetLogicPoint())
	{
		LastRoomMove.Add(Key, *Point);
		// A glide towards the holder's older target would move the node back.
		Glides.Remove(Key);
	}
}

void UVornicCollabSceneSession::HandleDenied(const TSharedRef<FJsonObject>& Message)
{
	(void)Message;
	// No retry follows a refusal.
	if (RelaySocket.IsValid())
	{
		RelaySocket->Close();
	}
	if (!bLeft && LeaveReplacedLaunch())
	{
		return;
	}
	// A refusal ends the scene with its own message, also on a machine that had left already.
	bLeft = false;
	LeaveEndedScene(EVornicCollabEndReason::RoomFull);
}

bool UVornicCollabSceneSession::LeaveReplacedLaunch()
{
	// A newer launch replaced this one: this session goes quietly and leaves the newer one alone.
	if (!IsOutrunByNewerLaunch())
	{
		return false;
	}
	bLeft = true;
	ClearConnectionNotice();
	FailAwaitedResults();
	return true;
}

void UVornicCollabSceneSession::HandleLeave(const TSharedRef<FJsonObject>& Message)
{
	const int32 Id = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
	if (Id == -1)
	{
		return;
	}
	const FPeer* Known = Peers.Find(Id);
	const bool bWasListed = Known != nullptr;
	if (Known)
	{
		ShowPresenceToast(false, Known->Peer.Name);
	}
	// The leaver's nodes land where it last put them before the scene's grab-end logic sees them.
	LandLeaversGlides(Id);
	ReleaseLeaversGrabs(Id);
	RemovePeer(Id);
	ResumeLeaversBodies(Id);
	if (bIsRoomHost)
	{
		const UVornicRoomClock::FChainPeerScope Peer(this, Id);
		SettleLeaverSpeech(Id);
		SettleLeaverResults(Id);
	}
	RefreshSessionHost();
	// A room has no host hand-over: when the host's machine leaves, every other machine leaves.
	if (!bIsRoomHost && Id == HostPeerId && !bLeft && !LeaveReplacedLaunch())
	{
		LeaveEndedScene(EVornicCollabEndReason::HostEnded);
	}
	CheckHostDoubt();
	// A place may have freed on a machine whose welcome left the host out.
	if (bIsRoomHost && !bLeft && MayHaveBeenLeftOut(bWasListed))
	{
		AnnounceHost();
	}
}

void UVornicCollabSceneSession::LeaveSession(EVornicCollabEndReason Reason)
{
	if (bLeft)
	{
		return;
	}
	bLeft = true;
	EndReason = Reason;
	if (UVornicGameInstance* GameInstance = GetWorld() ? Cast<UVornicGameInstance>(GetWorld()->GetGameInstance()) : nullptr)
	{
		if (UVornicUIManager* UI = GameInstance->GetUIManager())
		{
			UI->ClearConnectionNotice();
		}
	}
	if (UVornicCollabManager* Collab = UVornicCollabManager::Get(this))
	{
		Collab->HandleSceneEnded(Reason);
	}
	FailAwaitedResults();
}

void UVornicCollabSceneSession::EndSessionForAll(EVornicCollabEndReason Reason)
{
	if (!bIsRoomHost || bLeft)
	{
		return;
	}
	AnnounceEnd(Reason);
	if (UVornicCollabManager* Collab = UVornicCollabManager::Get(this))
	{
		Collab->EndSessionForAll(Reason);
	}
}

void UVornicCollabSceneSession::ApplyEnd(const FJsonObject& Ev)
{
	// The end of a launch a newer one replaced concerns a scene this machine is no longer in.
	if (bLeft || LeaveReplacedLaunch())
	{
		return;
	}
	FString Why;
	Ev.TryGetStringField(TEXT("why"), Why);
	LeaveEndedScene(Why.Equals(TEXT("ended"), ESearchCase::IgnoreCase) ? EVornicCollabEndReason::Ended
		: Why.Equals(TEXT("out-of-time"), ESearchCase::IgnoreCase)	   ? EVornicCollabEndReason::OutOfTime
																		   : EVornicCollabEndReason::HostEnded);
}

void UVornicCollabSceneSession::LeaveEndedScene(EVornicCollabEndReason Reason)
{
	LeaveSession(Reason);
	FVornicxAPI::Get().ShutDownxAPI();
	if (UVornicGameInstance* GameInstance = GetWorld() ? Cast<UVornicGameInstance>(GetWorld()->GetGameInstance()) : nullptr)
	{
		GameInstance->ReturnToMainMenu();
	}
}

void UVornicCollabSceneSession::SetPermission(bool bInteract, bool bMic)
{
	if (!bIsRoomHost)
	{
		return;
	}
	bPermInteract = bInteract;
	bPermMic = bMic;
	const TSharedRef<FJsonObject> Perm = MakeShared<FJsonObject>();
	Perm->SetNumberField(TEXT("interact"), bInteract ? 1 : 0);
	Perm->SetNumberField(TEXT("mic"), bMic ? 1 : 0);
	SendEv(TEXT("perm"), Perm);
	RefreshSceneUI();
}

void UVornicCollabSceneSession::ApplyPermission(const FJsonObject& Ev)
{
	const TSharedPtr<FJsonObject> Copy = MakeShared<FJsonObject>(Ev);
	bPermInteract = VornicCollab::JsonBool(Copy, TEXT("interact"), bPermInteract);
	bPermMic = VornicCollab::JsonBool(Copy, TEXT("mic"), bPermMic);
	const UWorld* World = GetWorld();
	if (AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
	{
		Local->ApplyCollabPermissions(bPermInteract, bPermMic);
	}
}

FString UVornicCollabSceneSession::NodeGuid(const AVornicTransformNode* Node) const
{
	if (!IsValid(Node))
	{
		return FString();
	}
	// A node made at run time is known under the room GUID it was registered with.
	if (const FString* Registered = RuntimeNodeGuids.Find(Node))
	{
		return *Registered;
	}
	// A node of another package that was never registered is unknown to the room: nothing is sent
	// about it.
	const FVornicGUID Entity = Node->GetEntityGuid();
	return Entity.PackageID == UVornicData::MainPackageID ? UVornicRoomClock::Key(Entity) : FString();
}

void UVornicCollabSceneSession::ApplyCueRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Outer = nullptr;
		const TArray<TSharedPtr<FJsonValue>>* Cue = nullptr;
		FString Tag;
		if (!Row.IsValid() || !Row->TryGetArray(Outer) || Outer->Num() < 2 || !(*Outer)[0].IsValid() || !(*Outer)[0]->TryGetString(Tag)
			|| Tag != TEXT("media") || !(*Outer)[1].IsValid() || !(*Outer)[1]->TryGetArray(Cue) || Cue->Num() < 3)
		{
			continue;
		}
		FString Media;
		FString Key;
		double Operation = 0;
		double Seconds = 0;
		if (!(*Cue)[0].IsValid() || !(*Cue)[0]->TryGetString(Media) || !(*Cue)[1].IsValid() || !(*Cue)[1]->TryGetString(Key)
			|| !(*Cue)[2].IsValid() || !(*Cue)[2]->TryGetNumber(Operation))
		{
			continue;
		}
		if (Cue->Num() > 3 && (*Cue)[3].IsValid())
		{
			(*Cue)[3]->TryGetNumber(Seconds);
		}
		Seconds = FMath::IsFinite(Seconds) ? Seconds : 0.0;
		const int32 Op = FMath::IsFinite(Operation) && FMath::Abs(Operation) < 100.0 ? static_cast<int32>(Operation) : 0;
		if (Media.Equals(TEXT("file"), ESearchCase::IgnoreCase))
		{
			if (Op == 2)
			{
				UVornicResponsePlaySound::PlayForwarded(this, Key);
			}
			continue;
		}
		FGuid Guid;
		const FVornicEntityRef* Ref = Main && FGuid::Parse(VornicCollab::NormGuid(Key), Guid) ? Main->GetEntityRef(FVornicGUID(UVornicData::MainPackageID, Guid)) : nullptr;
		UObject* Target = Ref ? Ref->GetUObject() : nullptr;
		if (Media.Equals(TEXT("sound"), ESearchCase::IgnoreCase))
		{
			AVornic3DSoundNode* Sound = Cast<AVornic3DSoundNode>(FindNode(VornicCollab::NormGuid(Key)));
			RunCue(IsValid(Sound) && !Sound->IsActorBeingDestroyed() ? Sound : nullptr, Op, Seconds);
		}
		else if (Media.Equals(TEXT("video"), ESearchCase::IgnoreCase))
		{
			AVornicVideoMaterial* Video = Cast<AVornicVideoMaterial>(Target);
			RunCue(IsValid(Video) && !Video->IsActorBeingDestroyed() ? Video : nullptr, Op, Seconds);
		}
	}
}

// Catching up with a running room: a machine that the relay's welcome asks to catch up asks the room
// for a snapshot; the host answers with its room clock's row, the room variables and the highest
// lineage it has issued, so that chains up to that lineage are forwarded to the newcomer later; the
// newcomer adopts the clock row and the values, and keeps the snapshot's lineage.
#include "Managers/VornicCollabSceneSession.h"
#include "Async/Async.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"

#include "Actions/VornicActionMultiActionComponent.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"
#include "Collab/VornicSenderShares.h"
#include "Misc/LimitSetting.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Misc/Paths.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	// Without an answer the newcomer stops waiting after this long; after a reconnection that found no
	// host, it waits this long for one (settings of the collaboration section).
	const TLimitSetting<float> SnapshotGiveUpSeconds(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("SnapshotGiveUpSeconds"), 8.0f, 0.1f, 3600.0f);
	const TLimitSetting<float> HostWaitSeconds(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("HostWaitSeconds"), 30.0f, 0.1f, 3600.0f);

	// The rows of at least Min cells whose first cell names nothing here yet: kept for when it comes.
	TArray<TSharedPtr<FJsonValue>> UnresolvedRows(const TArray<TSharedPtr<FJsonValue>>& Rows, int32 Min, TFunctionRef<bool(const FString&)> Resolves)
	{
		TArray<TSharedPtr<FJsonValue>> Kept;
		for (const TSharedPtr<FJsonValue>& Row : Rows)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			FString Id;
			if (Row.IsValid() && Row->TryGetArray(Cells) && Cells && Cells->Num() >= Min && (*Cells)[0].IsValid() && (*Cells)[0]->TryGetString(Id) && !Resolves(Id))
			{
				Kept.Add(Row);
			}
		}
		return Kept;
	}

	int32 Whole(const TSharedPtr<FJsonObject>& Object, const TCHAR* Field, int32 Default)
	{
		const double Value = VornicCollab::JsonNumber(Object, Field, Default);
		return FMath::IsFinite(Value) ? static_cast<int32>(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : Default;
	}
}

void UVornicCollabSceneSession::StartCatchUp(const TSharedRef<FJsonObject>& Welcome)
{
	bSnapshotLostToDoubt = false;
	const TSharedPtr<FJsonValue> SyncFrom = Welcome->TryGetField(TEXT("syncFrom"));
	if (!SyncFrom.IsValid() || SyncFrom->IsNull())
	{
		bCaughtUp = true;
		FlushOutbox();
		return;
	}
	if (bIsRoomHost)
	{
		bCaughtUp = true;
		return;
	}
	bAwaitingSnapshot = true;
	SetAsideSync.Reset();
	// Until the snapshot is in, the room's events wait: they were made on a state not known here yet.
	SetHoldInbound(true);
	HeldInbound.Reset();
	AskHostForSnapshot(Whole(Welcome, TEXT("syncFrom"), -1));
}

void UVornicCollabSceneSession::WaitForHost()
{
	// The host is not in the room after a reconnection: the snapshot is asked of the next machine
	// that announces itself as host, or given up after a while.
	bAwaitingSnapshot = true;
	bWaitingForHost = true;
	bSnapshotLostToDoubt = false;
	SetHoldInbound(true);
	HeldInbound.Reset();
	SetAsideSync.Reset();
	GiveUpSnapshotAfter(HostWaitSeconds.Get(), true);
}

void UVornicCollabSceneSession::AskHostForSnapshot(int32 RelayNamedPeer, bool bAgain)
{
	(void)RelayNamedPeer;
	if (!GetWorld())
	{
		return;
	}
	// The host's answer to an ask made while the host cannot be told apart will be refused.
	bSnapshotLostToDoubt |= bHostInDoubt;
	// Asked from inside the host's announcement too: the ask always leaves.
	TGuardValue<int32> Depth(RemoteApplyDepth, 0);
	const TSharedRef<FJsonObject> Ask = MakeShared<FJsonObject>();
	if (bAgain)
	{
		Ask->SetNumberField(TEXT("again"), 1);
	}
	SendEv(TEXT("syncask"), Ask);
	GiveUpSnapshotAfter(SnapshotGiveUpSeconds.Get(), false);
}

void UVornicCollabSceneSession::AskAgainAfterDoubt()
{
	if (!bSnapshotLostToDoubt || bIsRoomHost || bLeft || HostPeerId == -1 || bHostInDoubt)
	{
		return;
	}
	bSnapshotLostToDoubt = false;
	UE_LOG(LogTemp, Log, TEXT("The room's host is known again: the snapshot it sent while it could not be told apart is asked for again"));
	// As at a join: the room's events wait for the snapshot (those held already stay held).
	bAwaitingSnapshot = true;
	bCaughtUp = false;
	SetAsideSync.Reset();
	if (!bHoldInbound)
	{
		SetHoldInbound(true);
		HeldInbound.Reset();
	}
	AskHostForSnapshot(HostPeerId, true);
}

void UVornicCollabSceneSession::GiveUpSnapshotAfter(float Seconds, bool bForHost)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	const int32 Generation = WelcomeGeneration;
	const int32 Wait = ++SnapshotWaits;
	FTimerHandle GiveUp;
	World->GetTimerManager().SetTimer(
		GiveUp,
		[Weak, Generation, Wait, bForHost, Seconds] {
			UVornicCollabSceneSession* Self = Weak.Get();
			if (!Self || Self->WelcomeGeneration != Generation || Self->SnapshotWaits != Wait || Self->bCaughtUp || (bForHost && !Self->bWaitingForHost))
			{
				return;
			}
			Self->bWaitingForHost = false;
			// What waited for the snapshot is dropped: it was made against a state nobody confirmed.
			Self->DropOutbox(TEXT("the room's state never came"));
			if (Self->SetAsideSync.IsValid())
			{
				Self->TakeSnapshot(Self->SetAsideSync.ToSharedRef());
				return;
			}
			// No answer at all (a snapshot too long for the relay is refused by the host): this machine
			// goes on with the scene as it has it and says so, instead of asking again and again.
			UE_LOG(LogTemp, Warning, TEXT("No room snapshot arrived within %.0f s: going on without it"), Seconds);
			Self->bSnapshotMissed = true;
			Self->ShowRoomToast(VornicNewPortalLoc(TEXT("CollabSnapshotMissing"), TEXT("The room's current state did not arrive")));
			Self->bCaughtUp = true;
			Self->DrainHeld();
		},
		Seconds, false);
}

TSharedRef<FJsonObject> UVornicCollabSceneSession::BuildSnapshot() const
{
	const TSharedRef<FJsonObject> State = MakeShared<FJsonObject>();
	const AVornicEventManager* Events = GetEventManager();
	TArray<TSharedPtr<FJsonValue>> Vars;
	if (Events)
	{
		for (const UEventsVariable* Variable : Events->Variables)
		{
			// Only the room's own variables: clones under fresh GUIDs and other packages' are not shared.
			if (IsValid(Variable) && !Variable->IsBeingDestroyed() && Variable->IsRoomVariable())
			{
				Vars.Add(UVornicRoomClock::VariableRow(*Variable, Variable->ValueToRoomText()));
			}
		}
		if (const UVornicRoomClock* Clock = Events->RoomClock)
		{
			State->SetArrayField(TEXT("clk"), Clock->SnapshotRow());
		}
	}
	State->SetArrayField(TEXT("vars"), Vars);
	AddSceneRows(*State);
	State->SetArrayField(TEXT("mats"), MatRows());
	AddToolRows(*State);
	State->SetArrayField(TEXT("multi"), MultiRows());
	TArray<TSharedPtr<FJsonValue>> States;
	for (const FString& Applied : AppliedStates)
	{
		States.Add(MakeShared<FJsonValueString>(Applied));
	}
	State->SetArrayField(TEXT("states"), States);
	// Who holds which node: the peers (grabs, hand holds and scene building alike), then this user's
	// grabs, hand holds and scene-building target.
	TArray<TSharedPtr<FJsonValue>> Claims;
	const auto Claim = [&Claims](int32 PeerId, const FString& Id, const TCHAR* Kind, bool bHand) {
		TArray<TSharedPtr<FJsonValue>> Row{MakeShared<FJsonValueNumber>(PeerId), MakeShared<FJsonValueString>(Id), MakeShared<FJsonValueString>(Kind)};
		if (bHand)
		{
			Row.Add(MakeShared<FJsonValueNumber>(1));
		}
		Claims.Add(MakeShared<FJsonValueArray>(Row));
	};
	for (const TPair<FString, FRemoteHold>& Hold : RemoteHolds)
	{
		Claim(Hold.Value.Peer, Hold.Key, Hold.Value.bSceneBuild ? TEXT("build") : TEXT("grab"), Hold.Value.bHand);
	}
	if (MyPeerId != -1)
	{
		for (const FString& Id : LocalHolds)
		{
			Claim(MyPeerId, Id, TEXT("grab"), false);
		}
		for (const FString& Id : HandHolds)
		{
			if (!LocalHolds.Contains(Id))
			{
				Claim(MyPeerId, Id, TEXT("grab"), true);
			}
		}
	}
	const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
	if (IVornicCharacterInterface* Character = Local ? Local->GetSimCharacter() : nullptr)
	{
		int32 InteractionId = -1;
		const FString Id = NodeGuid(Character->GetSceneBuildTarget(InteractionId));
		if (MyPeerId != -1 && !Id.IsEmpty())
		{
			Claim(MyPeerId, Id, TEXT("build"), false);
		}
	}
	State->SetArrayField(TEXT("claims"), Claims);
	// The room-made nodes (catalog models, user copies and logic copies), each with its transform.
	TArray<TSharedPtr<FJsonValue>> Made;
	for (const FMadeNode& Record : MadeNodes)
	{
		if (const TSharedPtr<FJsonObject> Row = MadeRow(Record))
		{
			Made.Add(MakeShared<FJsonValueObject>(Row));
		}
	}
	State->SetArrayField(TEXT("made"), Made);
	// Scene nodes the room deleted: a joiner deletes them too.
	State->SetArrayField(TEXT("gone"), GoneRows());
	// Every user's attributes: this machine's user first, then the peers'. A user without attributes
	// has no row, so a joiner's own attributes are not emptied by a copy the room has not heard yet.
	TArray<TSharedPtr<FJsonValue>> Users;
	const auto AddUser = [&Users](int32 PeerId, const AVornicController* User) {
		if (PeerId == -1 || !IsValid(User) || User->IsActorBeingDestroyed())
		{
			return;
		}
		const TArray<TArray<FString>> Attributes = User->GetUserAttributeRows();
		if (Attributes.IsEmpty())
		{
			return;
		}
		TArray<TSharedPtr<FJsonValue>> Rows;
		for (const TArray<FString>& Row : Attributes)
		{
			TArray<TSharedPtr<FJsonValue>> Items;
			for (int32 Index = 0; Index < 3; ++Index)
			{
				Items.Add(MakeShared<FJsonValueString>(Row.IsValidIndex(Index) ? Row[Index] : FString()));
			}
			Rows.Add(MakeShared<FJsonValueArray>(Items));
		}
		Users.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueNumber>(PeerId), MakeShared<FJsonValueArray>(Rows)}));
	};
	AddUser(MyPeerId, GetUserByPeerId(MyPeerId));
	for (const TPair<int32, FPeer>& Peer : Peers)
	{
		AddUser(Peer.Key, Peer.Value.Controller.Get());
	}
	State->SetArrayField(TEXT("users"), Users);
	State->SetArrayField(TEXT("nograb"), GrabFlagRows(IgnoreGrabFlags));
	State->SetArrayField(TEXT("ctr"), CounterRows());
	State->SetArrayField(TEXT("seqs"), SeqRows());
	State->SetArrayField(TEXT("sys"), SystemRows());
	State->SetArrayField(TEXT("web"), WebRows());
	State->SetArrayField(TEXT("ch1"), ChangedActionRows());
	State->SetArrayField(TEXT("mrsync"), MRSyncRows());
	State->SetArrayField(TEXT("rkeys"), ResultKeyRows());
	State->SetArrayField(TEXT("rres"), KeptResultRows());
	State->SetArrayField(TEXT("lights"), LightRows());
	State->SetArrayField(TEXT("env"), EnvRows());
	State->SetArrayField(TEXT("del"), LogicDeleteRows());
	State->SetArrayField(TEXT("wr"), WriterRows());
	State->SetArrayField(TEXT("nattrs"), AttrWrittenRows());
	for (const TCHAR* Kind : {TEXT("phys"), TEXT("col"), TEXT("sock")})
	{
		State->SetArrayField(Kind, FlagRows(Kind));
	}
	return OrderSnapshot(*State);
}

void UVornicCollabSceneSession::ProvideSnapshot(int32 ForPeer, bool bAgain)
{
	if (ForPeer == -1)
	{
		return;
	}
	// The host gives each peer one snapshot per connection, and one more to a peer that asks again
	// because it could not take the first (it could not tell the host apart when it came).
	if (bIsRoomHost)
	{
		uint8& Given = SnapshotGivenTo.FindOrAdd(ForPeer);
		if (Given >= (bAgain ? 2 : 1))
		{
			return;
		}
		++Given;
	}
	const TSharedRef<FJsonObject> State = BuildSnapshot();
	State->SetNumberField(TEXT("hostId"), bIsRoomHost ? MyPeerId : (HostPeerId == -1 ? 0 : HostPeerId));
	if (bIsRoomHost)
	{
		State->SetObjectField(TEXT("scene"), SceneRow());
	}
	const AVornicEventManager* Events = GetEventManager();
	if (bIsRoomHost && Events && Events->RoomClock)
	{
		// Chains up to the highest lineage issued so far started before the newcomer's snapshot: their
		// later effects are forwarded to it.
		const int32 Issued = Events->RoomClock->LineageCounter;
		State->SetNumberField(TEXT("lin"), Issued);
		SnapshotLineage = FMath::Max(SnapshotLineage, Issued);
	}
	const TSharedRef<FJsonObject> Sync = MakeShared<FJsonObject>();
	Sync->SetStringField(TEXT("t"), TEXT("sync"));
	Sync->SetNumberField(TEXT("for"), ForPeer);
	Sync->SetObjectField(TEXT("state"), State);
	// The relay closes a connection over a frame longer than its limit: such a snapshot is refused
	// here (with room for the launch tag), and the newcomer's wait for it ends by itself.
	const FString Text = VornicCollab::ToJson(Sync);
	const uint64 Bytes = static_cast<uint64>(FTCHARToUTF8(*Text).Length());
	if (Bytes + SnapshotFrameMargin > FVornicRelaySocket::MaxTextFrameBytes)
	{
		UE_LOG(LogTemp, Warning, TEXT("The room snapshot for peer %d is %llu bytes, over the relay's frame limit: not sent"), ForPeer, Bytes);
		return;
	}
	Send(Sync);
}

void UVornicCollabSceneSession::HandleSync(const TSharedRef<FJsonObject>& Message)
{
	if (!bAwaitingSnapshot)
	{
		// A late or unasked answer only ends a hold.
		if (bHoldInbound)
		{
			DrainHeld();
		}
		return;
	}
	const int32 From = VornicRelayKinds::SenderOf(*Message);
	const TSharedPtr<FJsonObject>* StatePtr = nullptr;
	const TSharedPtr<FJsonObject> State = Message->TryGetObjectField(TEXT("state"), StatePtr) && StatePtr ? *StatePtr : nullptr;
	const int32 SnapshotHost = State.IsValid() && Whole(State, TEXT("hostId"), -1) > 0 ? Whole(State, TEXT("hostId"), -1) : -1;
	const int32 Expected = HostPeerId != -1 ? HostPeerId : SnapshotHost;
	// Only the host's answer is taken now; the first other one waits for the give-up. (Where the
	// ticket names the host's account, only the peer the relay lists under it gets this far.)
	if (bWaitingForHost || (Expected != -1 && Expected != From))
	{
		if (!SetAsideSync.IsValid())
		{
			SetAsideSync = Message;
		}
		return;
	}
	TakeSnapshot(Message);
}

void UVornicCollabSceneSession::TakeSnapshot(const TSharedRef<FJsonObject>& Message)
{
	bAwaitingSnapshot = false;
	bSnapshotLostToDoubt = false;
	SetAsideSync.Reset();
	const TSharedPtr<FJsonObject>* StatePtr = nullptr;
	const TSharedPtr<FJsonObject> State = Message->TryGetObjectField(TEXT("state"), StatePtr) && StatePtr ? *StatePtr : nullptr;
	const TSharedPtr<FJsonObject>* ScenePtr = nullptr;
	if (State.IsValid() && State->TryGetObjectField(TEXT("scene"), ScenePtr) && ScenePtr && !CheckHostScene(*ScenePtr))
	{
		// The host's state is of another scene: what waited for it means nothing here.
		SetHoldInbound(false);
		HeldInbound.Reset();
		DropOutbox(TEXT("the host's state is of another scene"));
		return;
	}
	ApplySnapshot(State);
	bCaughtUp = true;
	FlushOutbox();
	DrainHeld();
}

TSharedRef<FJsonObject> UVornicCollabSceneSession::SceneRow() const
{
	const TSharedRef<FJsonObject> Row = MakeShared<FJsonObject>();
	Row->SetStringField(TEXT("g"), SceneId.Guid);
	Row->SetStringField(TEXT("v"), SceneId.Version);
	Row->SetStringField(TEXT("f"), SceneId.File);
	Row->SetStringField(TEXT("l"), LaunchTag);
	return Row;
}

bool UVornicCollabSceneSession::CheckHostScene(const TSharedPtr<FJsonObject>& Scene)
{
	if (bIsRoomHost || !Scene.IsValid())
	{
		return true;
	}
	const FString HostGuid = VornicCollab::NormGuid(VornicCollab::JsonString(Scene, TEXT("g"), FString()));
	UVornicCollabManager* Manager = CollabManager.Get();
	if (!HostGuid.IsEmpty() && !SceneId.Guid.IsEmpty() && !HostGuid.Equals(SceneId.Guid, ESearchCase::IgnoreCase))
	{
		if (!bOpeningHostScene)
		{
			bOpeningHostScene = true;
			const bool bOpening = Manager && Manager->OpenHostScene(HostGuid, VornicCollab::JsonString(Scene, TEXT("v"), FString()),
				VornicCollab::JsonString(Scene, TEXT("f"), FString()), SceneId.Path);
			ShowRoomToast(bOpening ? VornicNewPortalLoc(TEXT("CollabHostSceneOpening"), TEXT("The host is in another scene: opening it"))
								   : VornicNewPortalLoc(TEXT("CollabHostSceneOther"), TEXT("The host is in another scene")));
		}
		return false;
	}
	const FString File = VornicCollab::JsonString(Scene, TEXT("f"), FString());
	if (!bOpeningHostFile && !File.IsEmpty() && !SceneId.File.IsEmpty() && !File.Equals(SceneId.File, ESearchCase::IgnoreCase)
		&& FPaths::GetExtension(File).Equals(FPaths::GetExtension(SceneId.File), ESearchCase::IgnoreCase))
	{
		bOpeningHostFile = true;
		const bool bOpening = Manager && Manager->OpenHostFile(HostGuid.IsEmpty() ? SceneId.Guid : HostGuid, VornicCollab::JsonString(Scene, TEXT("v"), FString()), File,
			SceneId.Path);
		ShowRoomToast(bOpening ? VornicNewPortalLoc(TEXT("CollabHostFileOpening"), TEXT("The host has another copy of this scene: getting it"))
							   : VornicNewPortalLoc(TEXT("CollabHostFileOther"), TEXT("The host runs another copy of this scene")));
		if (bOpening)
		{
			bOpeningHostScene = true;
			return false;
		}
	}
	const FString Launch = VornicCollab::JsonString(Scene, TEXT("l"), FString());
	if (!Launch.IsEmpty() && !Launch.Equals(LaunchTag, ESearchCase::IgnoreCase))
	{
		LaunchTag = Launch;
	}
	return true;
}

void UVornicCollabSceneSession::SetHoldInbound(bool bHold)
{
	bHoldInbound = bHold;
	bHoldEnding = false;
	HeldApplied = bHold ? 0 : HeldApplied;
	bHeldMadeApart = bHold ? false : bHeldMadeApart;
	if (RelaySocket.IsValid())
	{
		RelaySocket->Intake->SetKeepsUnread(bHold);
	}
}

void UVornicCollabSceneSession::HoldForSnapshot(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	if (HeldInbound.Num() == 0 && HeldInbound.NumShed() == 0)
	{
		static const TLimitSetting<int64> MaxHeldChars(TEXT("VornicRelayLimits"), TEXT("MaxHeldForSnapshotChars"), MaxHeldForSnapshotChars, 1, 1ll << 40);
		HeldInbound.MaxChars = MaxHeldChars.Get();
	}
	// Counted by the length of its text: the frame's own where it came straight from the relay
	// socket, else the event written out.
	const FVornicRelayFrame* Frame = RelaySocket.IsValid() ? RelaySocket->GetHandedFrame() : nullptr;
	const int64 Chars = Frame && Frame->Message.Get() == &Ev.Get() ? Frame->Text.Len() : VornicCollab::ToJson(Ev).Len();
	// Held under the sender's share, as the relay socket's intake keys it; the host's are never shed
	// for another's.
	const FPeer* Known = Peers.Find(From);
	const int64 Account =
		Known ? RelayAccounts.ShareAccountOf(Peers, [](const TPair<int32, FPeer>& Entry) -> const FVornicRelayPeer& { return Entry.Value.Peer; }, Known->Peer) : -1;
	const bool bShedBefore = HeldInbound.NumShed() > 0;
	HeldInbound.Hold(FVornicSenderShares::KeyOf(From, Account), Ev, Chars, From != -1 && From == HostPeerId);
	if (!bShedBefore && HeldInbound.NumShed() > 0)
	{
		UE_LOG(LogTemp, Warning, TEXT("Room: more than %lld KiB of events came while waiting for the room's state: the loudest senders' are dropped, so this scene may differ from the room's (said once a wait)"),
			static_cast<long long>(HeldInbound.MaxChars / 1024));
		ShowRoomToast(VornicNewPortalLoc(TEXT("CollabHeldEventsLost"), TEXT("Some of the room's changes made while you joined were lost")));
	}
}

void UVornicCollabSceneSession::DrainHeld()
{
	// What is held applies in the order it came. The first event held still in the relay's compact
	// form is made whole on a worker first, one at a time, while the hold goes on (what comes
	// meanwhile waits behind it, compact as the intake keeps it): the game thread makes none, and
	// what is made at once is one event's model.
	bHoldEnding = true;
	if (bMakingHeld)
	{
		return;
	}
	const TArray<TSharedRef<FJsonObject>> Held = HeldInbound.Peek();
	const int32 FirstCompact = Held.IndexOfByPredicate([](const TSharedRef<FJsonObject>& Ev) { return !VornicCollab::IsWhole(*Ev); });
	if (FirstCompact != INDEX_NONE)
	{
		ApplyHeld(HeldInbound.TakeFirst(FirstCompact), bHeldMadeApart);
		bHeldMadeApart = true;
		bMakingHeld = true;
		Async(EAsyncExecution::ThreadPool, [Ev = Held[FirstCompact], Weak = TWeakObjectPtr<UVornicCollabSceneSession>(this)] {
			VornicCollab::MakeWhole(*Ev);
			AsyncTask(ENamedThreads::GameThread, [Weak] {
				UVornicCollabSceneSession* Self = Weak.Get();
				if (!Self)
				{
					return;
				}
				Self->bMakingHeld = false;
				if (Self->bHoldInbound && Self->bHoldEnding)
				{
					Self->DrainHeld();
				}
			});
		});
		return;
	}
	SetHoldInbound(false);
	const int32 Shed = HeldInbound.NumShed();
	TArray<TSharedRef<FJsonObject>> Rest = HeldInbound.TakeAll();
	if (Shed > 0)
	{
		UE_LOG(LogTemp, Warning, TEXT("Room: %d events that came while waiting for the room's state were dropped; %d are applied"), Shed, HeldApplied + Rest.Num());
	}
	ApplyHeld(MoveTemp(Rest), bHeldMadeApart);
	HeldApplied = 0;
	bHeldMadeApart = false;
}

void UVornicCollabSceneSession::ApplyHeld(TArray<TSharedRef<FJsonObject>>&& Held, bool bGiveBack)
{
	{
		// Applied now, not held again, though the hold may go on for what came after them.
		TGuardValue<bool> Applying(bHoldInbound, false);
		for (const TSharedRef<FJsonObject>& Ev : Held)
		{
			HandleEv(Ev);
		}
	}
	HeldApplied += Held.Num();
	FVornicHeldEvents::LetGo(MoveTemp(Held), bGiveBack);
}

void UVornicCollabSceneSession::ApplySnapshot(const TSharedPtr<FJsonObject>& State)
{
	if (!State.IsValid())
	{
		JoinLineage = 0;
		return;
	}
	const auto RowsOf = [&State](const TCHAR* Key) {
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		return State->TryGetArrayField(Key, Rows) ? Rows : nullptr;
	};
	double Lin = 0.0;
	JoinLineage = State->TryGetNumberField(TEXT("lin"), Lin) && FMath::IsFinite(Lin) ? static_cast<int32>(FMath::Clamp(Lin, 0.0, double(MAX_int32))) : 0;
	// The room's gear list is the new snapshot's, once its rows are read.
	RoomGear.Reset();
	RoomTouchedGear.Reset();
	// Nothing applied here goes back to the room.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	// The snapshot brings where the room's animations ended: running transform animations jump there.
	UVornicBehaviourAnimateTransform::FinishAllRunning(GetWorld());
	ApplySnapshotStates(*State);
	// The room's variables first: every row after them meets the room's values.
	AVornicEventManager* Events = GetEventManager();
	TArray<FVornicPriorValue> Priors;
	const TArray<TSharedPtr<FJsonValue>>* Vars = nullptr;
	if (Events && State->TryGetArrayField(TEXT("vars"), Vars) && Vars)
	{
		for (const TSharedPtr<FJsonValue>& Row : *Vars)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			FString Key;
			FGuid Guid;
			if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 2 || !(*Cells)[0].IsValid() || !(*Cells)[0]->TryGetString(Key)
				|| !FGuid::Parse(VornicCollab::NormGuid(Key), Guid))
			{
				continue;
			}
			UEventsVariable* Variable = Events->GetVariableByGUID(FVornicGUID(UVornicData::MainPackageID, Guid));
			if (!IsValid(Variable))
			{
				continue;
			}
			const FString Before = Variable->ValueToRoomText();
			if (Variable->SetValueSilently(VornicCollab::JsonText((*Cells)[1], FString())))
			{
				Priors.Add(FVornicPriorValue{Variable, Before, Variable->ValueToRoomText()});
			}
		}
	}
	// The rows kept for the clock's settle are this snapshot's.
	CatchUpRows.Reset();
	RoomVisRows.Reset();
	const TArray<TSharedPtr<FJsonValue>>* Vis = nullptr;
	if (State->TryGetArrayField(TEXT("vis"), Vis) && Vis)
	{
		RoomVisRows = *Vis;
	}
	// Derived-GUID counters the room is ahead on are raised; the clock's replay may rewind them.
	TArray<TPair<FGuid, int32>> Raises;
	TArray<FVornicRewind> Rewinds;
	const TArray<TSharedPtr<FJsonValue>>* Counters = nullptr;
	const AVornicViewerGameState* CounterState = FindGameState();
	UVornicData* CounterData = CounterState ? CounterState->GetVornicData() : nullptr;
	if (CounterData && State->TryGetArrayField(TEXT("ctr"), Counters) && Counters)
	{
		Rewinds = ReadCounterRows(*Counters, *CounterData, Raises);
	}
	const TArray<TSharedPtr<FJsonValue>>* Clk = nullptr;
	if (Events && Events->RoomClock && State->TryGetArrayField(TEXT("clk"), Clk) && Clk)
	{
		Events->RoomClock->OnCaughtUp.BindUObject(this, &UVornicCollabSceneSession::HandleCatchUpSettled);
		if (Events->RoomClock->Adopt(*Clk, MoveTemp(Priors), MoveTemp(Rewinds)))
		{
			CatchUpRows = KeepCatchUpRows(*State);
		}
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Seqs = RowsOf(TEXT("seqs")))
	{
		ApplySeqRows(*Seqs, 0.0);
		// Sequences of models still to be made here take their rows once they register, aged by then.
		SeqRowsTime = FPlatformTime::Seconds();
		PendingSeqRows = UnresolvedRows(*Seqs, 2, [this](const FString& Id) { return FindSequence(Id) != nullptr; });
	}
	// The room's made nodes are built before the rows that name them: a peer's claim, a logic flag
	// or a deletion of a user's copy would otherwise find no node (and the deleted copy would be
	// built afterwards). The catalog models are read one after another.
	const TArray<TSharedPtr<FJsonValue>>* Made = nullptr;
	if (State->TryGetArrayField(TEXT("made"), Made) && Made)
	{
		for (const TSharedPtr<FJsonValue>& Row : *Made)
		{
			const TSharedPtr<FJsonObject>* Object = nullptr;
			if (Row.IsValid() && Row->TryGetObject(Object) && Object && Object->IsValid())
			{
				MadeQueue.Add(*Object);
			}
		}
		// Copies the room's logic made are built at once, under the GUIDs the rows name.
		ApplyLogicCopies(*Made);
	}
	// Deleted nodes go before the queue is built, so a made row of a node deleted since is dropped.
	if (const TArray<TSharedPtr<FJsonValue>>* Gone = RowsOf(TEXT("gone")))
	{
		ApplyGoneRows(*Gone);
	}
	if (Made)
	{
		ProcessMadeQueue();
	}
	// What the room's logic deleted is deleted here too.
	if (const TArray<TSharedPtr<FJsonValue>>* Deleted = RowsOf(TEXT("del")))
	{
		ApplyDeleteRows(*Deleted);
	}
	// A known peer's scene-building target counts as held by that peer here.
	if (const TArray<TSharedPtr<FJsonValue>>* Claims = RowsOf(TEXT("claims")))
	{
		for (const TSharedPtr<FJsonValue>& Row : *Claims)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			double Peer = -1.0;
			FString Id;
			if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 2 || !(*Cells)[0].IsValid() || !(*Cells)[0]->TryGetNumber(Peer)
				|| !FMath::IsFinite(Peer) || !(*Cells)[1].IsValid() || !(*Cells)[1]->TryGetString(Id))
			{
				continue;
			}
			const int32 Holder = static_cast<int32>(FMath::Clamp(Peer, -1.0, double(MAX_int32)));
			FString Kind;
			const bool bGrab = Cells->Num() > 2 && (*Cells)[2].IsValid() && (*Cells)[2]->TryGetString(Kind) && Kind.Equals(TEXT("grab"), ESearchCase::IgnoreCase);
			AVornicTransformNode* Node = FindNode(Id);
			if (Holder == MyPeerId || !Peers.Contains(Holder))
			{
				continue;
			}
			if (bGrab && Node)
			{
				// A body a peer holds stops here as it stopped there, until its release arrives.
				const FString Guid = VornicCollab::NormGuid(Id);
				const bool bHand = Cells->Num() > 3 && (*Cells)[3].IsValid() && VornicCollab::JsonText((*Cells)[3], TEXT("0")) != TEXT("0");
				if (AVornicTransformNode* Body = PhysicsOwnerOf(Node); Body && Body->IsNodeSimulatingPhysics())
				{
					Body->SetNodeSimulatePhysics(false);
					RemoteSuspended.Add(Guid);
				}
				RemoteHolds.Add(Guid, FRemoteHold{Holder, false, bHand});
				continue;
			}
			// A node not here (yet) is held by the peer all the same: the hold is known when it comes.
			if (bGrab)
			{
				RemoteHolds.Add(VornicCollab::NormGuid(Id), FRemoteHold{Holder, false, false});
				continue;
			}
			TakeSceneBuildHold(Holder, VornicCollab::NormGuid(Id));
		}
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Synced = RowsOf(TEXT("mrsync")))
	{
		for (const TSharedPtr<FJsonValue>& Peer : *Synced)
		{
			double Id = -1.0;
			if (Peer.IsValid() && Peer->TryGetNumber(Id) && FMath::IsFinite(Id) && Id >= 0.0 && Id <= double(MAX_int32))
			{
				ApplyMRSync(static_cast<int32>(Id));
			}
		}
	}
	// Moved nodes take the room's transforms at once (straight from the rows a relay frame read).
	if (const TSharedPtr<FJsonValue>* Xf = State->Values.Find(TEXT("xf")); Xf && Xf->IsValid())
	{
		ApplyXfRows(**Xf);
	}
	for (const TCHAR* Kind : {TEXT("phys"), TEXT("col"), TEXT("sock")})
	{
		const TArray<TSharedPtr<FJsonValue>>* Flags = nullptr;
		if (State->TryGetArrayField(Kind, Flags) && Flags)
		{
			ApplyFlagRows(Kind, *Flags);
		}
	}
	ApplySceneRows(*State);
	const TArray<TSharedPtr<FJsonValue>>* KeyRows = nullptr;
	const TArray<TSharedPtr<FJsonValue>>* ResultRows = nullptr;
	State->TryGetArrayField(TEXT("rkeys"), KeyRows);
	State->TryGetArrayField(TEXT("rres"), ResultRows);
	ApplyResultRows(KeyRows, ResultRows);
	for (const TPair<FGuid, int32>& Raise : Raises)
	{
		int32& Counter = CounterData->DerivationCounters.FindOrAdd(Raise.Key);
		Counter = FMath::Max(Counter, Raise.Value);
	}
	if (State->HasTypedField<EJson::Array>(TEXT("vids")))
	{
		const TSharedRef<FJsonObject> Sync = MakeShared<FJsonObject>();
		Sync->SetField(TEXT("v"), State->TryGetField(TEXT("vids")));
		ApplyVideoSync(Sync, FPlatformTime::Seconds());
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Actions = RowsOf(TEXT("ch1")))
	{
		ApplyActionRows(*Actions);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Multi = RowsOf(TEXT("multi")))
	{
		ApplyMultiRows(*Multi);
		// Rows of nodes still to be made here wait for them (a catalog model being read).
		PendingMultiRows = UnresolvedRows(*Multi, 3, [this](const FString& Id) { return FindNode(Id) != nullptr; });
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Systems = RowsOf(TEXT("sys")))
	{
		ApplySystemRows(*Systems);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Writers = RowsOf(TEXT("wr")))
	{
		ApplyWriterRows(*Writers);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Attrs = RowsOf(TEXT("nattrs")))
	{
		ApplyAttrRows(*Attrs);
	}
	// The snapshot replaced the variables whether or not it carried the clock's state: what watches
	// them is brought up to their values without firing.
	if (AVornicEventManager* Events = GetEventManager(); IsValid(Events))
	{
		Events->RePrimeVariableWatchers();
	}
	// Users' rows apply now and, with the other kept rows, once more when the clock's catch-up settles.
	if (const TArray<TSharedPtr<FJsonValue>>* Users = RowsOf(TEXT("users")))
	{
		ApplyUserRows(*Users, TSet<FString>());
	}
	ApplyToolRows(*State);
	if (const TArray<TSharedPtr<FJsonValue>>* Env = RowsOf(TEXT("env")))
	{
		ApplyEnvRows(*Env);
	}
}

void UVornicCollabSceneSession::ApplySnapshotStates(const FJsonObject& State)
{
	// The room's applied scene states, oldest first, without moving the joiner or animating.
	const TArray<TSharedPtr<FJsonValue>>* States = nullptr;
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	if (!Main || !State.TryGetArrayField(TEXT("states"), States) || !States)
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Entry : *States)
	{
		FGuid Guid;
		FString Text;
		if (!Entry.IsValid() || !Entry->TryGetString(Text) || !FGuid::Parse(VornicCollab::NormGuid(Text), Guid))
		{
			continue;
		}
		AVornicSceneState* Applied = Main->FindSceneState(FVornicGUID(UVornicData::MainPackageID, Guid));
		if (IsValid(Applied))
		{
			Applied->ApplyCaughtUp();
		}
	}
}

void UVornicCollabSceneSession::ApplyUserRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>& Skip)
{
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		double Id = -1.0;
		const TArray<TSharedPtr<FJsonValue>>* Attributes = nullptr;
		if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 2 || !(*Cells)[0].IsValid() || !(*Cells)[0]->TryGetNumber(Id)
			|| !FMath::IsFinite(Id) || !(*Cells)[1].IsValid() || !(*Cells)[1]->TryGetArray(Attributes) || !Attributes)
		{
			continue;
		}
		const int32 Uid = static_cast<int32>(FMath::Clamp(Id, -1.0, double(MAX_int32)));
		if (Skip.Contains(FString::FromInt(Uid)))
		{
			continue;
		}
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetNumberField(TEXT("uid"), Uid);
		Ev->SetArrayField(TEXT("rows"), *Attributes);
		ApplyUserAttribute(Ev);
	}
}

void UVornicCollabSceneSession::HandleCatchUpSettled()
{
	// What the clock's replay changed ends where the host's snapshot put it; live changes win.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	if (!CatchUpRows.IsSet())
	{
		ApplyVisRows(RoomVisRows, false);
		ApplyVisRows(RoomVisRows, true);
		TakeOffGearTheRoomTookOff();
		return;
	}
	// A copy: what is applied may note further live changes in the kept record.
	const FCatchUpRows R = *CatchUpRows;
	ApplySeqRows(R.Seqs, FPlatformTime::Seconds() - R.StartTime, &R.Touched);
	ApplyXfRows(R.Xf, &R.Touched);
	ApplyVisRows(RoomVisRows, false);
	ApplyVisRows(RoomVisRows, true);
	ApplyMatRows(R.Mats, &R.Touched);
	ApplyUserRows(R.Users, R.Touched);
	ApplyWriterRows(R.Writers);
	ApplyAttrRows(R.Attrs, &R.AttrTouched);
	ApplyWebRows(R.Web, &R.WebTouched);
	ApplyGrabRows(&R.GrabOn, &R.NoGrab, &R.GrabTouched);
	// Timed glows are shortened by the time the rows above took as well.
	const double GlowAge = FPlatformTime::Seconds() - R.StartTime;
	ApplyChainGlowRows(R.ChainGlows, &R.ChainGlowTouched, GlowAge);
	if (R.bChainGlowAll)
	{
		KeepRoomGlows(R.ChainGlows, R.ChainGlowTouched, GlowAge);
	}
	TakeOffGearTheRoomTookOff();
}

UVornicCollabSceneSession::FCatchUpRows UVornicCollabSceneSession::KeepCatchUpRows(const FJsonObject& State)
{
	const auto Copy = [&State](const TCHAR* Key) {
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		return State.TryGetArrayField(Key, Rows) && Rows ? *Rows : TArray<TSharedPtr<FJsonValue>>();
	};
	FCatchUpRows Kept;
	Kept.Xf = Copy(TEXT("xf"));
	Kept.Seqs = Copy(TEXT("seqs"));
	Kept.Mats = Copy(TEXT("mats"));
	Kept.Users = Copy(TEXT("users"));
	Kept.Writers = Copy(TEXT("wr"));
	Kept.Web = Copy(TEXT("web"));
	Kept.Attrs = Copy(TEXT("nattrs"));
	Kept.GrabOn = Copy(TEXT("grabon"));
	Kept.NoGrab = Copy(TEXT("nograb"));
	Kept.ChainGlows = Copy(TEXT("cglow"));
	Kept.bChainGlowAll = State.HasField(TEXT("cglowAll"));
	Kept.StartTime = FPlatformTime::Seconds();
	return Kept;
}

namespace
{
	// The registered multi-actions of a node that are not going away.
	TArray<UVornicActionMultiActionComponent*> LiveMultiActions(const AVornicTransformNode* Node)
	{
		TArray<UVornicActionMultiActionComponent*> Found;
		Node->GetComponents(Found);
		Found.RemoveAll([](const UVornicActionMultiActionComponent* Multi) { return !IsValid(Multi) || Multi->IsBeingDestroyed() || !Multi->IsRegistered(); });
		return Found;
	}

	// Multi-actions whose walk a late joiner must continue: the back-and-forth walk and the cycle.
	bool Steps(const UVornicActionMultiActionComponent& Multi)
	{
		const EMultiActionTriggeringMode Mode = Multi.GetTriggeringMode();
		return Mode == EMultiActionTriggeringMode::eSwing || Mode == EMultiActionTriggeringMode::eLoop;
	}
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::MultiRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	const auto AddNode = [this, &Rows](const AVornicTransformNode* Node) {
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			return;
		}
		const FString Id = NodeGuid(Node);
		if (Id.IsEmpty())
		{
			return;
		}
		for (const UVornicActionMultiActionComponent* Multi : LiveMultiActions(Node))
		{
			if (Steps(*Multi))
			{
				Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
					MakeShared<FJsonValueString>(Id), MakeShared<FJsonValueNumber>(Multi->GetCurrentIndex()), MakeShared<FJsonValueNumber>(Multi->GetDirection())}));
			}
		}
	};
	// The scene's own nodes first, then the nodes made at run time.
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr)
	{
		for (const TPair<FVornicGUID, FVornicEntityRef>& Entity : Main->GetEntities())
		{
			AddNode(Cast<AVornicTransformNode>(Entity.Value.GetUObject()));
		}
	}
	for (const TPair<TWeakObjectPtr<const AVornicTransformNode>, FString>& Made : RuntimeNodeGuids)
	{
		const AVornicTransformNode* Node = Made.Key.Get();
		if (Node && Node->GetEntityGuid().PackageID != UVornicData::MainPackageID)
		{
			AddNode(Node);
		}
	}
	return Rows;
}

void UVornicCollabSceneSession::ApplyMultiRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		FString Id;
		double Index = 0.0;
		double Direction = 0.0;
		if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 3 || !(*Cells)[0].IsValid() || !(*Cells)[0]->TryGetString(Id)
			|| !(*Cells)[1].IsValid() || !(*Cells)[1]->TryGetNumber(Index) || !(*Cells)[2].IsValid() || !(*Cells)[2]->TryGetNumber(Direction)
			|| !FMath::IsFinite(Index) || !FMath::IsFinite(Direction))
		{
			continue;
		}
		const AVornicTransformNode* Node = FindNode(Id);
		if (!Node)
		{
			continue;
		}
		const int32 Cursor = static_cast<int32>(FMath::Clamp(Index, double(MIN_int32), double(MAX_int32)));
		for (UVornicActionMultiActionComponent* Multi : LiveMultiActions(Node))
		{
			Multi->SetCursor(Cursor, Direction < 0.0 ? -1 : 1);
		}
	}
}

namespace
{
	// Takes out of Pending the rows whose first cell names something Known finds now.
	TArray<TSharedPtr<FJsonValue>> TakeReadyRows(TArray<TSharedPtr<FJsonValue>>& Pending, TFunctionRef<bool(const FString&)> Known)
	{
		TArray<TSharedPtr<FJsonValue>> Ready;
		for (int32 Index = 0; Index < Pending.Num();)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			FString Id;
			const TSharedPtr<FJsonValue>& Row = Pending[Index];
			if (Row.IsValid() && Row->TryGetArray(Cells) && Cells && !Cells->IsEmpty() && (*Cells)[0].IsValid() && (*Cells)[0]->TryGetString(Id) && Known(Id))
			{
				Ready.Add(Row);
				Pending.RemoveAt(Index);
			}
			else
			{
				++Index;
			}
		}
		return Ready;
	}
}

void UVornicCollabSceneSession::ApplyPendingPartRows()
{
	const TArray<TSharedPtr<FJsonValue>> Multi = TakeReadyRows(PendingMultiRows, [this](const FString& Id) { return FindNode(Id) != nullptr; });
	const TArray<TSharedPtr<FJsonValue>> Seqs = TakeReadyRows(PendingSeqRows, [this](const FString& Id) { return FindSequence(Id) != nullptr; });
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	if (!Seqs.IsEmpty())
	{
		ApplySeqRows(Seqs, FPlatformTime::Seconds() - SeqRowsTime);
	}
	if (!Multi.IsEmpty())
	{
		ApplyMultiRows(Multi);
	}
}

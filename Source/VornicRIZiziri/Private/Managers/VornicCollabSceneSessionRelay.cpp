// The room session's relay link: sending events (with the outbox while the relay is away), the
// relay's messages (welcome, events, a machine leaving), the room clock's hooks, permissions, the
// end of the session and leaving it, and the media cues of forwarded batches.
#include "Managers/VornicCollabSceneSession.h"

#include "Algo/Find.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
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
#include "Managers/VornicUIManager.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Kinds that never wait in the outbox: a copy sent later would be wrong or useless. Of the
	// transforms only the final one of a movement waits.
	bool IsQueueable(const FString& Kind, const TSharedRef<FJsonObject>& Ev)
	{
		if (Kind.Equals(TEXT("xf"), ESearchCase::IgnoreCase))
		{
			double Final = 0.0;
			return Ev->TryGetNumberField(TEXT("fin"), Final) && Final != 0.0;
		}
		static const TCHAR* const Never[] = {TEXT("syncask"), TEXT("host"), TEXT("perm"), TEXT("lang"), TEXT("end"), TEXT("clk"), TEXT("fx"),
			TEXT("res"), TEXT("hover"), TEXT("uattr"), TEXT("uzone"), TEXT("mrsync"), TEXT("vsync"), TEXT("aiaud"), TEXT("aipcm"), TEXT("aiend"),
			TEXT("sbmove"), TEXT("sbprog"), TEXT("sbwait"), TEXT("hand")};
		for (const TCHAR* Name : Never)
		{
			if (Kind.Equals(Name, ESearchCase::IgnoreCase))
			{
				return false;
			}
		}
		return true;
	}

	// The ordered inputs: the host's clock puts them in room order.
	bool IsOrderedInput(const FString& Kind)
	{
		static const TCHAR* const Kinds[] = {TEXT("tap"), TEXT("key"), TEXT("grip"), TEXT("hover"), TEXT("uzone"), TEXT("menu")};
		for (const TCHAR* Name : Kinds)
		{
			if (Kind.Equals(Name, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}

	constexpr int32 MaxOutbox = 512;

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

	int32 WholeNumber(const TSharedPtr<FJsonObject>& Object, const TCHAR* Field, int32 Default)
	{
		const double Value = VornicCollab::JsonNumber(Object, Field, Default);
		return FMath::IsFinite(Value) ? static_cast<int32>(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : Default;
	}

}

void UVornicCollabSceneSession::Send(const TSharedRef<FJsonObject>& Message)
{
	FString Type;
	Message->TryGetStringField(TEXT("t"), Type);
	// A machine on its way to the host's other scene says nothing more in this one.
	if (bOpeningHostScene && (Type == TEXT("ev") || Type == TEXT("pose")))
	{
		return;
	}
	if (!LaunchTag.IsEmpty())
	{
		Message->SetStringField(TEXT("lt"), LaunchTag);
	}
	if (Link.IsValid())
	{
		Link->Send(Message);
	}
}

void UVornicCollabSceneSession::SendEv(const FString& Kind, const TSharedRef<FJsonObject>& Ev)
{
	if (RemoteApplyDepth > 0)
	{
		return;
	}
	const UVornicRoomClock* Clock = GetRoomClock();
	if (Clock && Clock->Mode == UVornicRoomClock::Host && !Ev->HasField(TEXT("tg")))
	{
		Ev->SetNumberField(TEXT("tg"), static_cast<double>(Clock->TickGen));
	}
	Ev->SetStringField(TEXT("t"), TEXT("ev"));
	Ev->SetStringField(TEXT("k"), Kind);
	// While the outbox is active (also between a reconnection and its flush) what may wait goes
	// behind what waits already, so the room gets this machine's events in the order they were made.
	if (bOutboxActive && !bLeft && IsQueueable(Kind, Ev))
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

void UVornicCollabSceneSession::DropOutbox()
{
	Outbox.Reset();
	bOutboxActive = false;
	bOutboxOverflowed = false;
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
		DropOutbox();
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
		const AVornicController* Local = World ? Cast<AVornicController>(World->GetFirstPlayerController()) : nullptr;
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
	UnsentResults.Add(Result);
}

void UVornicCollabSceneSession::HandleMessage(const TSharedRef<FJsonObject>& Message)
{
	const FString Type = VornicCollab::JsonString(Message, TEXT("t"), FString());
	const bool bLaunchTraffic = Type.Equals(TEXT("ev"), ESearchCase::IgnoreCase) || Type.Equals(TEXT("pose"), ESearchCase::IgnoreCase);
	if (bLaunchTraffic && !FromThisLaunch(Message))
	{
		return;
	}
	if (Type.Equals(TEXT("ev"), ESearchCase::IgnoreCase))
	{
		HandleEv(Message);
	}
	else if (Type.Equals(TEXT("welcome"), ESearchCase::IgnoreCase))
	{
		HandleWelcome(Message);
	}
	else if (Type.Equals(TEXT("denied"), ESearchCase::IgnoreCase))
	{
		HandleDenied(Message);
	}
	else if (Type.Equals(TEXT("syncreq"), ESearchCase::IgnoreCase))
	{
		ProvideSnapshot(WholeNumber(Message, TEXT("for"), -1));
	}
	else if (Type.Equals(TEXT("sync"), ESearchCase::IgnoreCase))
	{
		HandleSync(Message);
	}
	else if (Type.Equals(TEXT("join"), ESearchCase::IgnoreCase))
	{
		HandleJoin(Message);
	}
	else if (Type.Equals(TEXT("leave"), ESearchCase::IgnoreCase))
	{
		HandleLeave(Message);
	}
	else if (Type.Equals(TEXT("pose"), ESearchCase::IgnoreCase))
	{
		HandlePose(Message);
	}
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
	MyPeerId = WholeNumber(Message, TEXT("id"), -1);
	MyColor = WholeNumber(Message, TEXT("color"), 0);
	bWelcomed = true;
	++WelcomeGeneration;
	// The peer table is rebuilt from every welcome.
	RemoveAllPeers();
	int32 NumAdded = 0;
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
			const int32 Id = WholeNumber(*Peer, TEXT("id"), -1);
			if (Id != -1 && Id != MyPeerId)
			{
				NotePeerVoice(*Peer);
				AddPeer(FVornicRelayPeer::FromJson(*Peer));
				++NumAdded;
			}
		}
	}
	// Joining a room that has users already: this user steps aside from the shared spawn spot, and
	// the scene's user-joined logic runs for the local user.
	SpawnApart(NumAdded);
	if (NumAdded > 0)
	{
		const UWorld* World = GetWorld();
		NotifyUserJoined(World ? Cast<AVornicController>(World->GetFirstPlayerController()) : nullptr);
	}
	if (bIsRoomHost)
	{
		AnnounceHost();
	}
	// Results made while the session could not send go first, in order.
	TArray<TSharedRef<FJsonObject>> Unsent = MoveTemp(UnsentResults);
	UnsentResults.Reset();
	for (const TSharedRef<FJsonObject>& Result : Unsent)
	{
		SendOrKeepResult(Result);
	}
	AttachClock();
	// The room learns the local user's attributes once it knows this machine.
	if (AVornicController* Local = GetWorld() ? Cast<AVornicController>(GetWorld()->GetFirstPlayerController()) : nullptr;
		Local && Local->GetUserAttributeRows().Num() > 0)
	{
		NotifyUserAttributes(Local);
	}
	StartCatchUp(Message);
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
		const int32 From = WholeNumber(Input, TEXT("f"), -1);
		if (!Self || From == -1 || From == Self->MyPeerId)
		{
			return;
		}
		// A clock frame orders peers' inputs only: the ordered kinds and the grabs' rules.
		const FString Kind = VornicCollab::JsonString(Input, TEXT("k"), FString());
		if (!IsOrderedInput(Kind) && !Kind.Equals(TEXT("grabev"), ESearchCase::IgnoreCase))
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

void UVornicCollabSceneSession::HandleEv(const TSharedRef<FJsonObject>& Ev)
{
	const int32 From = WholeNumber(Ev, TEXT("from"), -1);
	if (From != -1 && From == MyPeerId)
	{
		return;
	}
	const FString Kind = VornicCollab::JsonString(Ev, TEXT("k"), FString()).ToLower();
	UVornicRoomClock* Clock = GetRoomClock();
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	// A peer's account id, told late.
	if (Kind == TEXT("uid"))
	{
		ApplyPeerUid(Ev, From);
		return;
	}
	// While this machine waits for its snapshot only the session's own kinds act; the rest waits.
	static const TCHAR* const ActAtOnce[] = {TEXT("host"), TEXT("mrsync"), TEXT("syncask"), TEXT("perm"), TEXT("lang"), TEXT("end")};
	if (bHoldInbound && !bInRoomOrder && !Algo::FindByPredicate(ActAtOnce, [&Kind](const TCHAR* Name) { return Kind == Name; }))
	{
		if (HeldInbound.Num() >= MaxHeldInbound)
		{
			if (!bHeldInboundOverflowLogged)
			{
				bHeldInboundOverflowLogged = true;
				UE_LOG(LogTemp, Warning, TEXT("More than %d room events arrived before the snapshot: later ones are dropped"), MaxHeldInbound);
			}
			return;
		}
		HeldInbound.Add(Ev);
		return;
	}
	// The host's own kinds: its clock frames, forwarded changes and agents' audio come from it alone.
	if ((Kind == TEXT("clk") || Kind == TEXT("fx") || Kind == TEXT("aiaud") || Kind == TEXT("aiend") || Kind == TEXT("vsync"))
		&& (bIsRoomHost || !IsRoomHostPeer(From)))
	{
		NoteRefusedSender(Kind, From);
		return;
	}
	// A node a live event sets keeps that over the snapshot's kept rows.
	if (Kind == TEXT("xf") || Kind == TEXT("grab") || Kind == TEXT("seq") || Kind == TEXT("mat"))
	{
		NoteTouchedLive(TEXT("node"), VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	}
	// While the room lets only its host interact, other peers' edits of the scene are dropped.
	static const TCHAR* const EditKinds[] = {TEXT("grab"), TEXT("xf"), TEXT("sbdel"), TEXT("sbcopy"), TEXT("mat"), TEXT("env"), TEXT("var"), TEXT("draw")};
	if (!bPermInteract && !IsRoomHostPeer(From) && Algo::FindByPredicate(EditKinds, [&Kind](const TCHAR* Name) { return Kind == Name; }))
	{
		return;
	}
	if (Kind == TEXT("clk"))
	{
		if (Clock)
		{
			Clock->Receive(Ev);
		}
	}
	else if (Kind == TEXT("res"))
	{
		if (!IsResultFromOwner(VornicCollab::JsonString(Ev, TEXT("key"), FString()).ToLower(), From))
		{
			NoteRefusedSender(Kind, From);
			return;
		}
		// Results are applied in the host's order where the room has a clock.
		if (Clock && Clock->Mode == UVornicRoomClock::Follower)
		{
			Clock->ReceiveInOrder([Weak, Ev] {
				if (UVornicCollabSceneSession* Self = Weak.Get())
				{
					Self->ApplyResult(Ev);
				}
			});
		}
		else
		{
			ApplyResult(Ev);
		}
	}
	else if (Kind == TEXT("host"))
	{
		if (bIsRoomHost)
		{
			return;
		}
		if (!AcceptsHostClaim(From))
		{
			NoteRefusedSender(Kind, From);
			return;
		}
		const TSharedPtr<FJsonObject>* Scene = nullptr;
		if (Ev->TryGetObjectField(TEXT("scene"), Scene) && Scene && !CheckHostScene(*Scene))
		{
			return;
		}
		HostPeerId = From;
		bPinInputs |= VornicCollab::JsonNumber(Ev, TEXT("pin"), 0) != 0;
		bPeerGrabRules |= VornicCollab::JsonNumber(Ev, TEXT("pgr"), 0) != 0;
		if (Clock)
		{
			// Set once, never cleared.
			Clock->bHostCrossings |= VornicCollab::JsonNumber(Ev, TEXT("cross"), 0) != 0;
			Clock->bHostTemplateEnds |= VornicCollab::JsonNumber(Ev, TEXT("tend"), 0) != 0;
			Clock->bHostReads |= VornicCollab::JsonNumber(Ev, TEXT("rd"), 0) != 0;
			Clock->bHostReveals |= VornicCollab::JsonNumber(Ev, TEXT("rv"), 0) != 0;
		}
	}
	else if (Kind == TEXT("lang"))
	{
		ApplyLanguage(Ev, From);
	}
	else if (Kind == TEXT("perm") || Kind == TEXT("end"))
	{
		// Only the current host decides these; the host itself ignores them.
		if (bIsRoomHost || HostPeerId == -1 || From != HostPeerId)
		{
			NoteRefusedSender(Kind, From);
			return;
		}
		Kind == TEXT("perm") ? ApplyPermission(*Ev) : ApplyEnd(*Ev);
	}
	else if (Kind == TEXT("fx"))
	{
		if (!Clock)
		{
			return;
		}
		Clock->ReceiveInOrder([Weak, Ev] {
			if (UVornicCollabSceneSession* Self = Weak.Get())
			{
				++Self->RemoteApplyDepth;
				Self->ApplyForward(*Ev);
				--Self->RemoteApplyDepth;
			}
		});
	}
	else if (Kind == TEXT("syncask"))
	{
		if (bIsRoomHost && From != -1)
		{
			ProvideSnapshot(From);
		}
	}
	else if (Kind == TEXT("uzone"))
	{
		const UWorld* World = GetWorld();
		AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
		if (IsValid(Events))
		{
			TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
			const UVornicRoomClock::FChainPeerScope Peer(this, From);
			Events->RunUserZone(VornicCollab::JsonString(Ev, TEXT("z"), FString()), GetUserByPeerId(From));
		}
	}
	else if (ApplyNotice(Kind, Ev, From))
	{
	}
	else if (Kind == TEXT("tap") || Kind == TEXT("key") || Kind == TEXT("grip") || Kind == TEXT("hover") || Kind == TEXT("menu"))
	{
		if (OrderInput(Kind, Ev, From))
		{
			const UVornicRoomClock::FChainPeerScope Peer(this, From);
			TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
			ApplyPeerInput(Kind, Ev, From);
		}
	}
	else if (Kind == TEXT("grab"))
	{
		const UVornicRoomClock::FChainPeerScope Peer(this, From);
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		ApplyGrab(Ev, From, GetUserByPeerId(From));
	}
	else if (Kind == TEXT("grabev"))
	{
		// Only in the host's room order.
		if (bInRoomOrder)
		{
			const UVornicRoomClock::FChainPeerScope Peer(this, From);
			TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
			ApplyGrabRules(Ev, From, GetUserByPeerId(From));
		}
	}
	else if (Kind == TEXT("xf"))
	{
		const bool bFinal = VornicCollab::JsonBool(Ev, TEXT("fin"), false);
		const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
		// A peer reported the body's rest pose: this machine no longer does.
		if (bFinal)
		{
			Settling.Remove(Guid);
		}
		// A holder's pose stamped before the room's logic last moved the node would undo that move.
		UVornicRoomClock::FLogicPoint Moved;
		if (!IsStaleHolderPose(Guid, Ev, Moved))
		{
			TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
			ApplyXf(Ev, bFinal);
		}
	}
	else if (Kind == TEXT("seq"))
	{
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		ApplySequenceFrame(Ev);
	}
	else if (Kind == TEXT("vsync"))
	{
		if (Clock)
		{
			const double ReceivedAt = FPlatformTime::Seconds();
			Clock->ReceiveInOrder([Weak, Ev, ReceivedAt] {
				if (UVornicCollabSceneSession* Self = Weak.Get())
				{
					TGuardValue<int32> Depth(Self->RemoteApplyDepth, Self->RemoteApplyDepth + 1);
					Self->ApplyVideoSync(Ev, ReceivedAt);
				}
			});
		}
	}
	else if (Kind == TEXT("draw") || Kind == TEXT("erase") || Kind == TEXT("meas") || Kind == TEXT("uncut"))
	{
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		ApplyToolEv(Kind, Ev, From);
	}
	else if (Kind == TEXT("aiaud") || Kind == TEXT("aiend"))
	{
		ApplyAgentAudio(Ev, Kind == TEXT("aiend"));
	}
	else if (Kind == TEXT("aipcm"))
	{
		ApplyAgentSpeech(Ev, From);
	}
	else if (IsOrderedInput(Kind) && Clock && Clock->Mode == UVornicRoomClock::Host)
	{
		const UVornicRoomClock::FChainPeerScope Peer(this, From);
		Clock->Input(Ev);
	}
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
	bool bHand = false;
	const bool bGrab = Kind.Equals(TEXT("grab"), ESearchCase::IgnoreCase);
	if (bGrab)
	{
		Ev.TryGetBoolField(TEXT("hand"), bHand);
		double HandNumber = 0.0;
		bHand = bHand || (Ev.TryGetNumberField(TEXT("hand"), HandNumber) && HandNumber != 0.0);
	}
	FString Name;
	if (bGrab && !bHand)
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
	Clock->OwnInput(Name, Clock->TickGen);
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
	if (!Clock || Key.IsEmpty() || LastRoomMove.Contains(Key))
	{
		return;
	}
	// Only the first move of the hold counts: the release then knows where the room's logic was.
	if (const TOptional<UVornicRoomClock::FLogicPoint> Point = Clock->GetLogicPoint())
	{
		LastRoomMove.Add(Key, *Point);
	}
}

bool UVornicCollabSceneSession::ApplyNotice(const FString& Kind, const TSharedRef<FJsonObject>& Ev, int32 From)
{
	// The notices of the scene and its people; what their appliers cause is not sent back. The
	// sender's peer input ones run as that peer's logic.
	struct FNotice
	{
		const TCHAR* Kind;
		bool bPeerInput;
		void (*Apply)(UVornicCollabSceneSession&, const TSharedRef<FJsonObject>&, int32);
	};
	static const FNotice Notices[] = {
		{TEXT("state"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplySceneState(E); }},
		{TEXT("glow"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyGlowEv(E); }},
		{TEXT("grabon"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyGrabbableEv(E); }},
		{TEXT("vis"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyVisibilityEv(E); }},
		{TEXT("voice"), true, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32 F) { S.ApplyVoice(E, F); }},
		{TEXT("video"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyVideo(E); }},
		{TEXT("env"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyEnv(E); }},
		{TEXT("mat"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyMaterial(E); }},
		{TEXT("hand"), true, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32 F) { S.ApplyHand(E, F); }},
		{TEXT("uattr"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) {
			 S.NoteTouchedLive(TEXT("uattr"), FString::FromInt(static_cast<int32>(FMath::Clamp(VornicCollab::JsonNumber(E, TEXT("uid"), -1.0), -1.0, double(MAX_int32)))));
			 S.ApplyUserAttribute(E);
		 }},
		{TEXT("sbtarget"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32 F) { S.ApplySceneBuildTarget(E, F); }},
		{TEXT("mrsync"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>&, int32 F) { S.ApplyMRSync(F); }},
		{TEXT("sbwait"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyWait(E); }},
		{TEXT("sbmove"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyWaitMove(E); }},
		{TEXT("sbprog"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyWaitProgress(E); }},
		{TEXT("sbdrop"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.DropWait(VornicCollab::JsonString(E, TEXT("id"), FString())); }},
		{TEXT("sbnew"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyCatalogSpawn(E); }},
		{TEXT("area"), true, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyArea(E); }},
		{TEXT("var"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyVariable(E); }},
		{TEXT("sbcopy"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyCopy(E); }},
		{TEXT("sbdel"), false, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyDelete(E); }},
		{TEXT("panel"), true, [](UVornicCollabSceneSession& S, const TSharedRef<FJsonObject>& E, int32) { S.ApplyPageAction(E); }},
	};
	for (const FNotice& Notice : Notices)
	{
		if (Kind != Notice.Kind)
		{
			continue;
		}
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		if (Notice.bPeerInput)
		{
			const UVornicRoomClock::FChainPeerScope Peer(this, From);
			Notice.Apply(*this, Ev, From);
		}
		else
		{
			Notice.Apply(*this, Ev, From);
		}
		return true;
	}
	return false;
}

void UVornicCollabSceneSession::HandleDenied(const TSharedRef<FJsonObject>& Message)
{
	(void)Message;
	// No retry follows a refusal.
	if (RelaySocket.IsValid())
	{
		RelaySocket->Close();
	}
	LeaveEndedScene(EVornicCollabEndReason::RoomFull);
}

void UVornicCollabSceneSession::HandleLeave(const TSharedRef<FJsonObject>& Message)
{
	const int32 Id = WholeNumber(Message, TEXT("id"), -1);
	if (Id == -1)
	{
		return;
	}
	if (const FPeer* Known = Peers.Find(Id))
	{
		ShowPresenceToast(false, Known->Peer.Name);
	}
	if (bIsRoomHost)
	{
		const UVornicRoomClock::FChainPeerScope Peer(this, Id);
		SettleLeaverResults(Id);
		SettleLeaverSpeech(Id);
	}
	// The node the leaver was moving lands on the last transform it sent.
	if (AVornicTransformNode* Moved = GetPeerSceneBuildTarget(Id))
	{
		FXfGlide Glide;
		if (Glides.RemoveAndCopyValue(NodeGuid(Moved), Glide) && Moved->GetRootComponent())
		{
			Moved->GetRootComponent()->SetWorldTransform(Glide.Target);
		}
	}
	ReleaseLeaversGrabs(Id);
	RemovePeer(Id);
	ResumeLeaversBodies(Id);
	// A room has no host hand-over: when the host's machine leaves, every other machine leaves.
	if (!bIsRoomHost && Id == HostPeerId && !bLeft)
	{
		LeaveEndedScene(EVornicCollabEndReason::HostEnded);
	}
}

void UVornicCollabSceneSession::LeaveSession()
{
	if (bLeft)
	{
		return;
	}
	bLeft = true;
	if (UVornicGameInstance* GameInstance = GetWorld() ? Cast<UVornicGameInstance>(GetWorld()->GetGameInstance()) : nullptr)
	{
		if (UVornicUIManager* UI = GameInstance->GetUIManager())
		{
			UI->ClearConnectionNotice();
		}
	}
	if (UVornicCollabManager* Collab = UVornicCollabManager::Get(this))
	{
		Collab->HandleSceneEnded(EndReason);
	}
	FailAwaitedResults();
}

void UVornicCollabSceneSession::EndSessionForAll(EVornicCollabEndReason Reason)
{
	if (!bIsRoomHost || bLeft)
	{
		return;
	}
	const TSharedRef<FJsonObject> End = MakeShared<FJsonObject>();
	End->SetStringField(TEXT("why"), Reason == EVornicCollabEndReason::OutOfTime ? TEXT("out-of-time") : TEXT("ended"));
	SendEv(TEXT("end"), End);
	EndReason = Reason;
	LeaveSession();
	if (UVornicCollabManager* Collab = UVornicCollabManager::Get(this))
	{
		Collab->EndSessionForAll(Reason);
	}
}

void UVornicCollabSceneSession::ApplyEnd(const FJsonObject& Ev)
{
	FString Why;
	Ev.TryGetStringField(TEXT("why"), Why);
	LeaveEndedScene(Why.Equals(TEXT("ended"), ESearchCase::IgnoreCase) ? EVornicCollabEndReason::Ended
		: Why.Equals(TEXT("out-of-time"), ESearchCase::IgnoreCase)	   ? EVornicCollabEndReason::OutOfTime
																		   : EVornicCollabEndReason::HostEnded);
}

void UVornicCollabSceneSession::LeaveEndedScene(EVornicCollabEndReason Reason)
{
	EndReason = Reason;
	LeaveSession();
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
}

void UVornicCollabSceneSession::ApplyPermission(const FJsonObject& Ev)
{
	const TSharedPtr<FJsonObject> Copy = MakeShared<FJsonObject>(Ev);
	bPermInteract = VornicCollab::JsonBool(Copy, TEXT("interact"), bPermInteract);
	bPermMic = VornicCollab::JsonBool(Copy, TEXT("mic"), bPermMic);
	const UWorld* World = GetWorld();
	if (AVornicController* Local = World ? Cast<AVornicController>(World->GetFirstPlayerController()) : nullptr)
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
	return UVornicRoomClock::Key(Node->GetEntityGuid());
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
			RunCue(Cast<AVornicVideoMaterial>(Target), Op, Seconds);
		}
	}
}

// Grabs in the room: this user's grabs, releases and hand holds go to the room as "grab" (a release
// with the pose where the user let go and, for a thrown body, its velocities); a peer's grab blocks
// the node here, stops its physics and takes it from this user when this user held it too; its
// release puts the node where the peer let go (unless scene logic moved it since), resumes the body
// with the peer's velocities and runs the scene's grab rules.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySpace.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/PlatformTime.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

namespace VornicSessionGrabsCpp
{
	bool GrabLives(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	AVornicTransformNode* GrabPhysicsOwnerOf(AVornicTransformNode* Node) { return UVornicCollabSceneSession::PhysicsOwnerOf(Node); }

	// The mesh that carries a body's motion: the physics node's own, else its first physics child's.
	UPrimitiveComponent* GrabBodyMesh(AVornicTransformNode* Node)
	{
		if (!GrabLives(Node))
		{
			return nullptr;
		}
		AVornicTransformNode* Body = Node->IsA<AVornic3DPhysicsNode>() ? Node : Node->GetFirstPhysicsChild();
		const AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Body);
		return Object ? Object->GetMeshComponent() : nullptr;
	}

	TSharedPtr<FJsonValue> GrabVec(const FVector& V)
	{
		return MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueNumber>(VornicRelaySpace::R4(V.X)),
			MakeShared<FJsonValueNumber>(VornicRelaySpace::R4(V.Y)), MakeShared<FJsonValueNumber>(VornicRelaySpace::R4(V.Z))});
	}

	// Three finite numbers of moderate size, else unset.
	TOptional<FVector> GrabReadVec(const TSharedRef<FJsonObject>& Ev, const TCHAR* Field)
	{
		TArray<double> N;
		if (!VornicCollab::JsonNumbers(Ev, Field, N, 3))
		{
			return TOptional<FVector>();
		}
		for (int32 I = 0; I < 3; ++I)
		{
			if (!FMath::IsFinite(N[I]) || FMath::Abs(N[I]) > 1.0e5)
			{
				return TOptional<FVector>();
			}
		}
		return FVector(N[0], N[1], N[2]);
	}

	constexpr double KnockClaimBlockSeconds = 20.0;
	constexpr int32 MaxChainWaits = 7;
}

AVornicTransformNode* UVornicCollabSceneSession::PhysicsOwnerOf(AVornicTransformNode* Node)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	if (Node->NodeHasAttribute(TEXT("SimulatePhysics")))
	{
		return Node;
	}
	AVornicTransformNode* Child = Node->GetFirstPhysicsChild();
	return Child && Child->NodeHasAttribute(TEXT("SimulatePhysics")) ? Child : nullptr;
}

using namespace VornicSessionGrabsCpp;

// This user's grabs -----------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifyGrab(AVornicTransformNode* Node, bool bOn)
{
	Report(TEXT("hold"), Node, bOn);
	const FString Guid = NodeGuid(Node);
	if (!bActive || RemoteApplyDepth > 0 || Guid.IsEmpty())
	{
		// Nothing goes to the room; a release still ends the hold here, so that the carry stream
		// does not go on sending a node this user no longer holds.
		if (!bOn)
		{
			NoteHold(LocalHolds, Node, false);
		}
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetBoolField(TEXT("on"), bOn);
	if (bOn)
	{
		NoteHold(LocalHolds, Node, true);
		MovedNodes.Add(Guid);
		SendEv(TEXT("grab"), Ev);
		return;
	}
	NoteHold(LocalHolds, Node, false);
	if (LogicReleases.Contains(Guid))
	{
		// The chain that let go may still move the node: its pose is taken once the chain is done.
		const TWeakObjectPtr<AVornicTransformNode> WeakNode(Node);
		const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
		AfterChain(
			[Weak, WeakNode, Ev] {
				UVornicCollabSceneSession* Self = Weak.Get();
				if (!Self)
				{
					return;
				}
				if (AVornicTransformNode* Live = WeakNode.Get())
				{
					Self->CaptureRelease(Live, Ev);
					if (VornicCollab::IsTracing())
					{
						VornicCollab::Trace(FString::Printf(TEXT("grab %s off sent after the chain, par '%s'"), *VornicCollab::TraceText(Live->GetName()),
							*VornicCollab::TraceText(VornicCollab::JsonString(Ev, TEXT("par"), FString()))));
					}
				}
				TGuardValue<int32> Depth(Self->RemoteApplyDepth, 0);
				Self->SendEv(TEXT("grab"), Ev);
			},
			0);
		return;
	}
	CaptureRelease(Node, Ev);
	SendEv(TEXT("grab"), Ev);
}

void UVornicCollabSceneSession::AfterChain(TFunction<void()> Fn, int32 Waits)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const UVornicRoomClock* Clock = GetRoomClock();
	const uint64 Start = Clock ? Clock->TickGen : 0;
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateLambda([Weak, Fn = MoveTemp(Fn), Waits, Start]() mutable {
		UVornicCollabSceneSession* Self = Weak.Get();
		if (!Self)
		{
			return;
		}
		const UVornicRoomClock* Now = Self->GetRoomClock();
		const int32 Next = Waits + (Now && Now->TickGen != Start ? 1 : 0);
		// A chain still queued for the clock's next tick: wait, but not past eight clock advances.
		if (Now && !Now->NextTickQueue.IsEmpty() && Next <= MaxChainWaits)
		{
			Self->AfterChain(MoveTemp(Fn), Next);
			return;
		}
		Fn();
	}));
}

void UVornicCollabSceneSession::CaptureRelease(AVornicTransformNode* Node, const TSharedRef<FJsonObject>& Ev)
{
	CaptureXf(Node, *Ev);
	StampClock(Ev);
	UPrimitiveComponent* Mesh = GrabBodyMesh(Node);
	if (!Mesh || !Mesh->IsSimulatingPhysics())
	{
		return;
	}
	// A throw: peers continue the body's motion from the velocities it left the hand with.
	Ev->SetField(TEXT("v"), GrabVec(VornicRelaySpace::ToBabylon(Mesh->GetPhysicsLinearVelocity())));
	Ev->SetField(TEXT("w"), GrabVec(VornicRelaySpace::SpinToBabylon(FMath::DegreesToRadians(Mesh->GetPhysicsAngularVelocityInDegrees()))));
	NoteThrow(NodeGuid(Node), FPlatformTime::Seconds());
}

void UVornicCollabSceneSession::NotifyHandHold(AVornicTransformNode* Node, bool bOn)
{
	if (!IsValid(Node))
	{
		return;
	}
	Note(TEXT("hold"), UVornicRoomClock::Key(Node->GetEntityGuid()), Node, bOn);
	const FString Guid = NodeGuid(Node);
	const bool bWasHeld = !Guid.IsEmpty() && HandHolds.Contains(Guid);
	NoteHold(HandHolds, Node, bOn);
	if (!bActive || Guid.IsEmpty())
	{
		return;
	}
	if (bOn)
	{
		MovedNodes.Add(Guid);
	}
	// Announced once per hold, and only while the room can hear it.
	if (bOn == bWasHeld || !IsRoomLinkUp())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetBoolField(TEXT("hand"), true);
	Ev->SetBoolField(TEXT("on"), bOn);
	if (!bOn)
	{
		CaptureXf(Node, *Ev);
	}
	SendEv(TEXT("grab"), Ev);
}

void UVornicCollabSceneSession::NotifyGrabRailChange(AVornicTransformNode* Node, AVornicAnimationSequence* NewSequence)
{
	if (!IsValid(Node))
	{
		return;
	}
	Note(TEXT("rail"), UVornicRoomClock::Key(Node->GetEntityGuid()), Node, IsValid(NewSequence));
	LogicNotes.Last().Other = NewSequence;
	if (!IsRoomLinkUp() || Node->IsActorBeingDestroyed())
	{
		return;
	}
	// A node this user carries leaves its rail: the peers leave the rail at the frame where this
	// user took the node off it (the carry stream names the new rail from now on).
	const AVornicAnimationSequence* Old = GrabSequenceOf(Node);
	if (Old && Old != NewSequence && LocalHolds.Contains(NodeGuid(Node)))
	{
		SendSequenceFrame(SequenceGuid(Old), *Old);
	}
}

void UVornicCollabSceneSession::NotifyHandSequence(AVornicAnimationSequence* Sequence, bool bOn)
{
	if (!IsValid(Sequence) || Sequence->IsActorBeingDestroyed())
	{
		return;
	}
	Note(TEXT("handseq"), UVornicRoomClock::Key(Sequence->GetEntityGuid()), Sequence, bOn);
	if (!bActive)
	{
		return;
	}
	// Named as every "seq" is, by the sequence's room GUID: a peer finds a catalog model's sequence
	// only under the GUID it registered the model's sequences with, and its entity GUID names none
	// there (or another sequence of the scene that shares it). A sequence the room has no name for
	// is not streamed.
	const FString Key = SequenceGuid(Sequence);
	if (Key.IsEmpty())
	{
		return;
	}
	if (bOn)
	{
		HandSequences.Add(Key, Sequence);
		return;
	}
	// The hand lets go: the peers keep the frame where it left the sequence.
	if (HandSequences.Remove(Key) > 0 && IsRoomLinkUp())
	{
		SendSequenceFrame(Key, *Sequence);
	}
}

void UVornicCollabSceneSession::SendSequenceFrame(const FString& Guid, const AVornicAnimationSequence& Sequence)
{
	if (Guid.IsEmpty())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetNumberField(TEXT("f"), VornicRelaySpace::R4(Sequence.GetCurrentFrame()));
	SendEv(TEXT("seq"), Ev);
}

// A peer's grabs --------------------------------------------------------------------------------

void UVornicCollabSceneSession::ApplyGrab(const TSharedRef<FJsonObject>& Ev, int32 From, AVornicController* User)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	AVornicTransformNode* Node = FindNode(Guid);
	if (!GrabLives(Node) || From == -1)
	{
		return;
	}
	const bool bOn = VornicCollab::JsonBool(Ev, TEXT("on"), false);
	const bool bHand = VornicCollab::JsonBool(Ev, TEXT("hand"), false);
	if (bOn)
	{
		// Both took the node: this user lets go, and that release reaches the room like any other.
		if (LocalHolds.Contains(Guid))
		{
			const UWorld* World = GetWorld();
			const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
			if (IVornicCharacterInterface* Character = Local ? Local->GetSimCharacter() : nullptr)
			{
				TGuardValue<int32> Depth(RemoteApplyDepth, 0);
				Character->EndGrabInteraction(Node);
			}
			LocalHolds.Remove(Guid);
		}
		YieldSceneBuildTo(Node);
		if (AVornicTransformNode* Body = GrabPhysicsOwnerOf(Node); Body && Body->IsNodeSimulatingPhysics())
		{
			Body->SetNodeSimulatePhysics(false);
			RemoteSuspended.Add(Guid);
		}
		RemoteHolds.Add(Guid, FRemoteHold{From, false, bHand});
		ForgetHeldMove(Guid);
		MovedNodes.Add(Guid);
		if (!bHand)
		{
			RunGrabRules(Node, Guid, From, User, true, Ev);
		}
		return;
	}
	UVornicRoomClock::FLogicPoint Point;
	const bool bStale = IsStaleHolderPose(Guid, Ev, Point);
	ForgetHeldMove(Guid);
	if (!bStale)
	{
		ApplyRoomXf(Ev);
	}
	if (RemoteSuspended.Remove(Guid) > 0)
	{
		if (AVornicTransformNode* Body = GrabPhysicsOwnerOf(Node))
		{
			TGuardValue<int32> XfDepth(RoomXfDepth, RoomXfDepth + 1);
			Body->SetNodeSimulatePhysics(true);
			UPrimitiveComponent* Mesh = bStale ? nullptr : GrabBodyMesh(Body);
			if (Mesh && Mesh->IsSimulatingPhysics())
			{
				if (const TOptional<FVector> V = GrabReadVec(Ev, TEXT("v")))
				{
					Mesh->SetPhysicsLinearVelocity(VornicRelaySpace::ToUE(*V));
				}
				if (const TOptional<FVector> W = GrabReadVec(Ev, TEXT("w")))
				{
					Mesh->SetPhysicsAngularVelocityInDegrees(FMath::RadiansToDegrees(VornicRelaySpace::SpinToUE(*W)));
				}
			}
		}
	}
	if (!bStale && Ev->HasField(TEXT("v")))
	{
		// What the thrown body knocks over is reported by its thrower.
		KnockClaimsBlockedUntil = FPlatformTime::Seconds() + KnockClaimBlockSeconds;
	}
	Settling.Remove(Guid);
	Glides.Remove(Guid);
	RemoteHolds.Remove(Guid);
	if (!bHand)
	{
		RunGrabRules(Node, Guid, From, User, false, Ev);
	}
}

void UVornicCollabSceneSession::FrameHostGrab(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	// The host hands a peer's plain grab to the room in a clock frame of its own, in room order,
	// before it applies the grab itself (it does not apply its own frames).
	UVornicRoomClock* Clock = GetRoomClock();
	if (!bIsRoomHost || From == -1 || bInRoomOrder || VornicCollab::JsonBool(Ev, TEXT("hand"), false) || !Clock || Clock->Mode != UVornicRoomClock::Host)
	{
		return;
	}
	const TSharedRef<FJsonObject> Input = MakeShared<FJsonObject>();
	Input->SetStringField(TEXT("k"), TEXT("grabev"));
	Input->SetStringField(TEXT("guid"), VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	Input->SetBoolField(TEXT("on"), VornicCollab::JsonBool(Ev, TEXT("on"), false));
	Input->SetNumberField(TEXT("f"), From);
	const UVornicRoomClock::FChainPeerScope Peer(this, From);
	Clock->Input(Input);
}

bool UVornicCollabSceneSession::IsStaleHolderPose(const FString& Guid, const TSharedPtr<FJsonObject>& Ev, UVornicRoomClock::FLogicPoint& OutPoint) const
{
	const UVornicRoomClock::FLogicPoint* Moved = GetLastRoomMoves().Find(Guid.ToLower());
	double Ck = 0.0;
	if (!Moved || !Ev.IsValid() || !Ev->TryGetNumberField(TEXT("ck"), Ck) || !FMath::IsFinite(Ck))
	{
		return false;
	}
	OutPoint = *Moved;
	const int64 Frame = static_cast<int64>(FMath::Clamp(Ck, -9.0e18, 9.0e18));
	if (Frame != Moved->Clock)
	{
		return Frame < Moved->Clock;
	}
	double Kt = 0.0;
	return Moved->Tick.IsSet() && Ev->TryGetNumberField(TEXT("kt"), Kt) && *Moved->Tick > Kt;
}

void UVornicCollabSceneSession::RunGrabRules(AVornicTransformNode* Node, const FString& Guid, int32 From, AVornicController* User, bool bOn,
	const TSharedRef<FJsonObject>& Ev)
{
	UVornicRoomClock* Clock = GetRoomClock();
	if (!bPeerGrabRules || bIsRoomHost || bInRoomOrder || !Clock || Clock->Mode != UVornicRoomClock::Follower)
	{
		AVornicEventManager::BroadcastGrab(Node, User, bOn);
		return;
	}
	if (From != HostPeerId)
	{
		// The host's clock frame brings this grab's rules in room order.
		return;
	}
	double Tg = 0.0;
	if (!Ev->TryGetNumberField(TEXT("tg"), Tg) || !FMath::IsFinite(Tg))
	{
		AVornicEventManager::BroadcastGrab(Node, User, bOn);
		return;
	}
	const TSharedRef<FJsonObject> GrabEv = MakeShared<FJsonObject>();
	GrabEv->SetStringField(TEXT("k"), TEXT("grabev"));
	GrabEv->SetStringField(TEXT("guid"), Guid);
	GrabEv->SetBoolField(TEXT("on"), bOn);
	GrabEv->SetNumberField(TEXT("from"), From);
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	Clock->ReceiveInOrder(
		[Weak, GrabEv] {
			if (UVornicCollabSceneSession* Self = Weak.Get())
			{
				TGuardValue<bool> InOrder(Self->bInRoomOrder, true);
				Self->HandleEv(GrabEv);
			}
		},
		static_cast<int64>(FMath::Clamp(Tg, 0.0, 9.0e18)));
}

void UVornicCollabSceneSession::ApplyGrabRules(const TSharedRef<FJsonObject>& Ev, int32 From, AVornicController* User)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	AVornicTransformNode* Node = FindNode(Guid);
	if (!GrabLives(Node))
	{
		return;
	}
	const bool bOn = VornicCollab::JsonBool(Ev, TEXT("on"), false);
	// A leaver's release whose rules this machine ran when the holder left runs no second time.
	if (!Peers.Contains(From) && LeaverReleases.Remove(FString::Printf(TEXT("%s#%d"), *Guid, From)) > 0)
	{
		return;
	}
	AVornicEventManager::BroadcastGrab(Node, User, bOn);
}

void UVornicCollabSceneSession::ReleaseLeaversGrabs(int32 PeerId)
{
	AVornicController* User = GetUserByPeerId(PeerId);
	TArray<FString> Released;
	for (const TPair<FString, FRemoteHold>& Hold : RemoteHolds)
	{
		if (Hold.Value.Peer == PeerId && !Hold.Value.bSceneBuild && !Hold.Value.bHand)
		{
			Released.Add(Hold.Key);
		}
	}
	{
		// The scene's grab-end logic runs for the leaver on every machine.
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		TGuardValue<int32> Input(CurrentInputPeer, PeerId);
		const UVornicRoomClock::FChainPeerScope Peer(this, PeerId);
		for (const FString& Guid : Released)
		{
			AVornicTransformNode* Node = FindNode(Guid);
			if (!GrabLives(Node))
			{
				continue;
			}
			AVornicEventManager::BroadcastGrab(Node, User, false);
			if (bPeerGrabRules && !bIsRoomHost)
			{
				LeaverReleases.Add(FString::Printf(TEXT("%s#%d"), *Guid, PeerId));
			}
		}
	}
}

void UVornicCollabSceneSession::ResumeLeaversBodies(int32 PeerId)
{
	for (auto It = RemoteHolds.CreateIterator(); It; ++It)
	{
		if (It->Value.Peer != PeerId)
		{
			continue;
		}
		const FString Guid = It->Key;
		// Only a body the hold stopped simulates again: one that did not simulate when it was taken
		// (a kinematic part, a body the scene keeps still) would otherwise start to fall.
		if (RemoteSuspended.Remove(Guid) > 0)
		{
			if (AVornicTransformNode* Body = GrabPhysicsOwnerOf(FindNode(Guid)))
			{
				TGuardValue<int32> XfDepth(RoomXfDepth, RoomXfDepth + 1);
				Body->SetNodeSimulatePhysics(true);
				if (bIsRoomHost)
				{
					NoteThrow(Guid, FPlatformTime::Seconds());
				}
			}
		}
		It.RemoveCurrent();
	}
}

void UVornicCollabSceneSession::ResumeRemoteSuspended()
{
	// Taken out first, so that what switching physics on sets off cannot change the set being walked.
	const TSet<FString> Suspended = MoveTemp(RemoteSuspended);
	RemoteSuspended.Reset();
	for (const FString& Guid : Suspended)
	{
		if (AVornicTransformNode* Body = GrabPhysicsOwnerOf(FindNode(Guid)))
		{
			TGuardValue<int32> XfDepth(RoomXfDepth, RoomXfDepth + 1);
			Body->SetNodeSimulatePhysics(true);
		}
	}
}

/*
 * Lets a controller or a tracked finger scrub an animation by moving along a drawn rail.
 * ChangeSequence sets the sequence, ApplyAttachSequenceData records who holds what in
 * RepProperties, and DrawCurve samples the path of the attach point into a spline. Each tick finds
 * the nearest place on that spline and seeks the matching frame. A hand is followed on the machine
 * that has picked its finger, which sends frames to the server; a controller node seeks the
 * sequence directly. bCurveDirty asks the tick for a redraw.
 */
#include "Actions/VornicActionAttachSequenceComponent.h"

#include "Actions/VornicSequenceRail.h"
#include "Characters/VornicController.h"
#include "Characters/VornicFingerCollisionOpenXR.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/PrimitiveComponent.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Characters/VornicVRActor.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Data/VornicTransform.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAttachSequence, Log, All);

namespace
{
	// The next node up: a pseudo parent stands for its replacement.
	AVornicTransformNode* UpFrom(const AVornicTransformNode* Node)
	{
		AVornicTransformNode* Parent = IsValid(Node) ? Node->GetParentNode() : nullptr;
		// A pseudo parent without a valid replacement ends the climb, since null is returned for
		// it.
		if (IsValid(Parent) && Parent->IsPseudoParent())
		{
			Parent = Parent->GetReplacementNode();
		}
		return IsValid(Parent) ? Parent : nullptr;
	}

	// Gives the key under which a sequence knows the node's transform. A node without one yields a
	// default key, which callers must test with IsValid. Node itself must not be null.
	FVornicGUID TransformKeyOf(const AVornicTransformNode* Node)
	{
		const TSharedPtr<FVornicTransform> Transform = Node->GetVornicTransform();
		return Transform ? Transform->GetEntityGuid() : FVornicGUID();
	}
}

UVornicActionAttachSequenceComponent::UVornicActionAttachSequenceComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	HighlightMode = 1;
	ActiveHighlightMode = 32;
	SetIsReplicated(true);
	VornicSequenceRail::SetUpAction(*this, SplineComp, BeamStaticMesh, splineMaterial);
}

void UVornicActionAttachSequenceComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// The whole struct is replicated, so clients get the attachment's parts together and react in
	// OnRep_AttachSequenceProperties.
	DOREPLIFETIME(UVornicActionAttachSequenceComponent, RepProperties);
}

void UVornicActionAttachSequenceComponent::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	LocalController = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
}

void UVornicActionAttachSequenceComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	// The play range handlers point back at this component and have to go before it does.
	VornicSequenceRail::UnbindPlayRange(GetSequence(), PlayRangeStartHandle, PlayRangeEndHandle);
	ClearCurve();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

// Treats a sequence that is being destroyed as absent, so callers need only one null check.
AVornicAnimationSequence* UVornicActionAttachSequenceComponent::GetSequence() const
{
	AVornicAnimationSequence* Sequence = RepProperties.Sequence.Get();
	return IsValid(Sequence) && !Sequence->IsActorBeingDestroyed() ? Sequence : nullptr;
}

UPrimitiveComponent* UVornicActionAttachSequenceComponent::GetFingerCollision() const
{
	return FingerCollision.Get();
}

// Attaching --------------------------------------------------------------------------------------------

void UVornicActionAttachSequenceComponent::ApplyAttachSequenceData(AVornicTransformNode* ControllerNode, AVornicTransformNode* TargetNode,
	AVornicVRActor* VRActor, int32 BoneIndex)
{
	// An existing attachment is not replaced. If its sequence has gone, this call only clears the
	// flag, and the next one can attach anew.
	if (RepProperties.isAttachedSeq)
	{
		if (!GetSequence())
		{
			RepProperties.isAttachedSeq = false;
		}
		return;
	}
	if (!GetSequence())
	{
		return;
	}
	ShowHighlight(ActiveHighlightMode);
	RepProperties.ControllerNode = IsValid(ControllerNode) ? ControllerNode : nullptr;
	RepProperties.TargetNode = IsValid(TargetNode) ? TargetNode : nullptr;
	RepProperties.VRActor = IsValid(VRActor) ? VRActor : nullptr;
	RepProperties.BoneIndex = BoneIndex;
	bCurveDirty = true;

	// On its own the viewer picks the finger here; so does a listen host for its own hand. Elsewhere
	// the hand's own client picks it when the attachment arrives.
	const AVornicVRActor* Hand = RepProperties.VRActor.Get();
	// A listen host is server and player at once, so its own hand is local although the game is
	// networked.
	const bool bOwnHandOnHost = GetNetMode() == NM_ListenServer && Hand && Hand->IsLocallyControlled();
	if (GetNetMode() == NM_Standalone || bOwnHandOnHost)
	{
		PickFinger(Hand);
		if (FingerCollision.IsValid())
		{
			LocalFingerOffset = FingerInTarget();
			if (!bRelativeLocationSent)
			{
				SendRelativeLocation(LocalFingerOffset);
			}
			bRelativeLocationSent = true;
		}
	}

	AVornicTransformNode* Controller = RepProperties.ControllerNode.Get();
	const AVornicTransformNode* Target = RepProperties.TargetNode.Get();
	if (Controller && Target)
	{
		// Stores the grab point in the target's own space, so that it moves with the target. With
		// the target at (100, 0, 0), unrotated and unscaled, a centre at (130, 20, 0) becomes (30,
		// 20, 0).
		RepProperties.RelativeAttachLocation = VornicSequenceRail::WorldMatrixOf(Target).InverseTransformPosition(Controller->GetVisualCentre());
		bRelativeLocationSent = true;
		DrawCurve();
	}
	else
	{
		bRelativeLocationSent = false;
	}
	RepProperties.isAttachedSeq = true;
}

void UVornicActionAttachSequenceComponent::PickFinger(const AVornicVRActor* Hand)
{
	const UVornicOpenXRHandComponent* Tracked = IsValid(Hand) ? Hand->GetOpenXRHandComponent() : nullptr;
	if (!IsValid(Tracked))
	{
		return;
	}
	const TArray<UVornicFingerCollisionOpenXR*> Capsules = Tracked->GetHandCapsules();
	const int32 Bone = RepProperties.BoneIndex;
	// A right hand's capsules are counted from 16.
	const int32 Index = Tracked->IsRightHand() ? (Bone > 15 ? Bone - 16 : -1) : Bone;
	if (Index >= 0 && Index < Capsules.Num() && IsValid(Capsules[Index]))
	{
		FingerCollision = Capsules[Index];
	}
}

// Gives the finger's position in the target's space, or zero when either is absent.
// OnRep_AttachSequenceProperties reads zero as no attach point.
FVector UVornicActionAttachSequenceComponent::FingerInTarget() const
{
	const UPrimitiveComponent* Finger = FingerCollision.Get();
	const AVornicTransformNode* Target = RepProperties.TargetNode.Get();
	if (!Finger || !Target)
	{
		return FVector::ZeroVector;
	}
	return VornicSequenceRail::WorldMatrixOf(Target).InverseTransformPosition(Finger->GetComponentLocation());
}

// Goes through the controller's relay when there is one. Without it the value is applied directly,
// but only with authority; otherwise nothing is sent.
void UVornicActionAttachSequenceComponent::SendRelativeLocation(const FVector& Location)
{
	AVornicController* Controller = LocalController.Get();
	UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	if (IsValid(Relay))
	{
		Relay->Server_SetRelativeLocation(Location, this);
	}
	else if (GetOwner() && GetOwner()->HasAuthority())
	{
		Server_RelativeAttachLocation_Implementation(Location);
	}
}

// Takes the same two ways as SendRelativeLocation, with a frame instead of a point.
void UVornicActionAttachSequenceComponent::SendSeek(float Frame)
{
	AVornicController* Controller = LocalController.Get();
	UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	if (IsValid(Relay))
	{
		Relay->Server_SetSplineKeyPoint(Frame, this);
	}
	else if (GetOwner() && GetOwner()->HasAuthority())
	{
		Server_SeekSequence_Implementation(Frame);
	}
}

// True only for the controller of the pawn that owns the attached hand. With no hand attached, or
// a hand not owned by a pawn, the answer is false for everyone.
bool UVornicActionAttachSequenceComponent::IsDrivenBy(const AController* Caller) const
{
	const AVornicVRActor* Hand = RepProperties.VRActor.Get();
	const APawn* Wearer = Hand ? Cast<APawn>(Hand->GetOwner()) : nullptr;
	return Caller && Wearer && Wearer->GetController() == Caller;
}

void UVornicActionAttachSequenceComponent::Server_RelativeAttachLocation_Implementation(FVector SeekValue)
{
	// A bad point would spoil every sample of the rail. Each axis may reach 1.0e7 in either
	// direction; the old point stays when the new one is refused.
	if (SeekValue.ContainsNaN() || SeekValue.GetAbsMax() > 1.0e7)
	{
		UE_LOG(LogVornicAttachSequence, Warning, TEXT("An attach point out of range was ignored."));
		return;
	}
	RepProperties.RelativeAttachLocation = SeekValue;
}

void UVornicActionAttachSequenceComponent::Server_SeekSequence_Implementation(float SeekValue)
{
	AVornicAnimationSequence* Sequence = GetSequence();
	// Only infinite and NaN frames are stopped here; the value is not clamped to the play range.
	if (Sequence && FMath::IsFinite(SeekValue))
	{
		Sequence->Seek(SeekValue);
	}
}

void UVornicActionAttachSequenceComponent::ChangeSequence(AVornicAnimationSequence* InSequence)
{
	// Must run before the new sequence is stored, as GetSequence still returns the old one here
	// and the handles belong to it.
	VornicSequenceRail::UnbindPlayRange(GetSequence(), PlayRangeStartHandle, PlayRangeEndHandle);
	bCurveDirty = true;
	RepProperties.Sequence = IsValid(InSequence) ? InSequence : nullptr;
	VornicSequenceRail::BindPlayRange(GetSequence(), this, [this](double Frame) { OnPlayRangeChanged(Frame); }, PlayRangeStartHandle,
		PlayRangeEndHandle);
}

void UVornicActionAttachSequenceComponent::OnPlayRangeChanged(double /*Frame*/)
{
	// Only marks the rail; the next tick that reaches RedrawIfMoved draws it once, however many
	// changes came in between.
	bCurveDirty = true;
}

void UVornicActionAttachSequenceComponent::OnAnimationEnd()
{
	if (AVornicAnimationSequence* Sequence = GetSequence())
	{
		Sequence->OnSequenceEnded.Remove(this, FName(TEXT("OnAnimationEnd")));
	}
}

// The rail ---------------------------------------------------------------------------------------------

void UVornicActionAttachSequenceComponent::ClearCurve()
{
	VornicSequenceRail::Clear(SplineComp, SplineMeshes);
}

// Works in three steps: climb from the target to an animated node, sample the attach point through
// the collected keys, then show the points as a rail. Returning early without a sequence leaves
// bCurveDirty set, so a later tick tries again.
void UVornicActionAttachSequenceComponent::DrawCurve()
{
	AVornicAnimationSequence* Sequence = GetSequence();
	if (!Sequence || !IsValid(SplineComp))
	{
		return;
	}
	CurvePoints.Reset();
	AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicViewerSceneManager* Scenes = GameState ? GameState->GetSceneManager() : nullptr;
	const AActor* SceneRoot = Scenes ? Scenes->GetTheScene() : nullptr;
	AVornicTransformNode* Target = RepProperties.TargetNode.Get();
	// The clamp keeps the cast within int32, whose limit is about 2.147e9.
	const int32 FirstFrame = static_cast<int32>(FMath::Clamp(Sequence->GetPlayRangeStartFrame(), -2.0e9f, 2.0e9f));

	// Up from the target to the first node the sequence animates; the rail is drawn relative to
	// what holds that node.
	TArray<FVornicGUID> Chain;
	AVornicTransformNode* Base = nullptr;
	bool bAnimatedFound = false;
	AVornicTransformNode* Node = Target;
	// The depth limit ends the climb even if the parent links form a loop.
	for (int32 Depth = 0; Node && Node != SceneRoot && Depth < 1000; ++Depth)
	{
		const FVornicGUID Key = TransformKeyOf(Node);
		if (Key.IsValid())
		{
			// Added before the sequence is asked, so the animated node is the last key in the
			// chain. For a bolt on an animated wheel on a car, the chain is bolt, wheel and Base
			// is the car.
			Chain.Add(Key);
			FMatrix Unused;
			// Only the return value matters here: it tells whether the sequence has a matrix for
			// this key.
			if (Sequence->GetMatrixValueForTransformAtFrame(Key, FirstFrame, Unused))
			{
				AVornicTransformNode* Up = UpFrom(Node);
				Base = Up ? Up : Node;
				bAnimatedFound = true;
				break;
			}
		}
		AVornicTransformNode* Next = UpFrom(Node);
		if (Next == Node)
		{
			break;
		}
		Node = Next;
	}
	if (!bAnimatedFound)
	{
		// Keys gathered on a climb that found nothing animated are dropped; the rail then rests on
		// the target's own key and its parent.
		Chain.Reset();
		if (Target)
		{
			const FVornicGUID Key = TransformKeyOf(Target);
			if (Key.IsValid() && Target != SceneRoot)
			{
				Chain.Add(Key);
			}
			AVornicTransformNode* Up = UpFrom(Target);
			Base = Up ? Up : Target;
		}
	}
	if (Base)
	{
		ParentNode = Base;
		// Remembers where the base stood at drawing time; RedrawIfMoved compares against this.
		ParentTransform = VornicSequenceRail::WorldTransformOf(Base);
	}
	else
	{
		ParentNode.Reset();
	}
	const FVector Local = RepProperties.RelativeAttachLocation * double(SequenceScale);
	CurvePoints = VornicSequenceRail::SamplePoints(*Sequence, GameState ? GameState->GetVornicData() : nullptr, Chain,
		VornicSequenceRail::WorldMatrixOf(Base), Local);
	const float Thickness = GameState ? GameState->SceneRenderInfo.GrabbableSequenceHelperThickness : 0.0f;
	VornicSequenceRail::Show(*SplineComp, SplineMeshes, CurvePoints, Thickness, BeamStaticMesh, splineMaterial, this);
	bCurveDirty = false;
}

// Redraws when the reference has left the place recorded by DrawCurve or when something else has
// marked the rail. A null reference skips the comparison but still honours the mark.
void UVornicActionAttachSequenceComponent::RedrawIfMoved(const AVornicTransformNode* Reference)
{
	if (Reference && VornicSequenceRail::Moved(VornicSequenceRail::WorldTransformOf(Reference), ParentTransform))
	{
		bCurveDirty = true;
	}
	if (bCurveDirty)
	{
		ClearCurve();
		DrawCurve();
	}
}

// Following the controller -----------------------------------------------------------------------------

void UVornicActionAttachSequenceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!IsValid(SplineComp))
	{
		return;
	}
	const AVornicTransformNode* Target = RepProperties.TargetNode.Get();
	const AVornicTransformNode* TargetParent = Target ? Target->GetParentNode() : nullptr;
	AVornicAnimationSequence* Sequence = GetSequence();
	if (RepProperties.VRActor.IsValid())
	{
		const UPrimitiveComponent* Finger = FingerCollision.Get();
		// No finger was picked on this machine, so following the hand is left to the one that has
		// it.
		if (!Finger)
		{
			return;
		}
		const AVornicTransformNode* Base = ParentNode.Get();
		// The node the rail was drawn against comes first, as ParentTransform was taken from it;
		// the target's parent only stands in until there is one.
		RedrawIfMoved(Base ? Base : (IsValid(TargetParent) ? TargetParent : nullptr));
		if (RepProperties.isAttachedSeq && Sequence && SplineComp->GetNumberOfSplinePoints() > 0)
		{
			const double Alpha = VornicSequenceRail::AlphaNearest(*SplineComp, Finger->GetComponentLocation(), 1.0);
			const float Frame = VornicSequenceRail::FrameAt(*Sequence, Alpha);
			// Only a new frame is worth a message.
			if (!bFrameSent || Frame != LastSentFrame)
			{
				SendSeek(Frame);
				LastSentFrame = Frame;
				bFrameSent = true;
			}
		}
		return;
	}
	RedrawIfMoved(IsValid(TargetParent) ? TargetParent : nullptr);
	AVornicTransformNode* Controller = RepProperties.ControllerNode.Get();
	if (RepProperties.isAttachedSeq && Sequence && SplineComp->GetNumberOfSplinePoints() > 0 && Controller)
	{
		const double Alpha = VornicSequenceRail::AlphaNearest(*SplineComp, Controller->GetVisualCentre(), 1.0);
		// Seeks at once on this machine, without the message to the server that the hand branch
		// uses.
		Sequence->Seek(VornicSequenceRail::FrameAt(*Sequence, Alpha));
	}
}

// Runs where the replicated state arrives. The client that owns the hand picks the finger, works
// out the attach point and reports it; other clients just draw from what they received.
void UVornicActionAttachSequenceComponent::OnRep_AttachSequenceProperties()
{
	if (RepProperties.isAttachedSeq)
	{
		const AVornicVRActor* Hand = RepProperties.VRActor.Get();
		if (!FingerCollision.IsValid() && Hand && Hand->IsLocallyControlled())
		{
			PickFinger(Hand);
		}
		if (FingerCollision.IsValid() && RepProperties.TargetNode.IsValid())
		{
			LocalFingerOffset = FingerInTarget();
			// Written locally too, so that the rail below is drawn from the finger's point without
			// waiting for the server to send it back.
			RepProperties.RelativeAttachLocation = LocalFingerOffset;
			// RepProperties can arrive several times during one attachment, and the server's
			// answer to this very message is one of them. The flag keeps the point from being sent
			// again until a detach clears it.
			if (!bRelativeLocationSent)
			{
				SendRelativeLocation(LocalFingerOffset);
				bRelativeLocationSent = true;
			}
		}
	}
	else
	{
		ClearCurve();
		bRelativeLocationSent = false;
		// Forgetting the finger and the sent flags lets the next attachment choose its own finger
		// and send its first frame.
		FingerCollision.Reset();
		RepProperties.RelativeAttachLocation = FVector::ZeroVector;
		bFrameSent = false;
	}
	// Zero means that no attach point is known yet. After a detach the value has just been zeroed,
	// so the rail cleared above is not drawn again.
	if (!RepProperties.RelativeAttachLocation.IsZero())
	{
		ClearCurve();
		DrawCurve();
	}
}

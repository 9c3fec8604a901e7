/*
 * Lets a hand drag an animation sequence along a rail drawn in space. Loading resolves the
 * sequence; beginning an interaction stores the hand, the node and the grab point in RepProperties
 * and draws the rail. While the grab lasts, the tick on the machine with authority finds the rail
 * point nearest the hand and seeks the sequence to the matching frame. The replication callback
 * draws or clears the rail from the same properties. A changed play range, a new sequence or a
 * moved parent marks the curve dirty, and the next active tick redraws it.
 */
#include "Actions/VornicActionGrabSequenceComponent.h"

#include "Actions/VornicSequenceRail.h"
#include "Characters/VornicVRActor.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/StaticMesh.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Math/RotationTranslationMatrix.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// How far below the wearer's eyes a worn gadget's rail is carried.
	constexpr double GadgetDrop = 115.0;
}

UVornicActionGrabSequenceComponent::UVornicActionGrabSequenceComponent()
{
	// Needed because the sequence follows the hand by polling its position in TickComponent, not
	// through input events.
	PrimaryComponentTick.bCanEverTick = true;
	// The sequence moves the node while it is pulled: a node reset to static mobility would stay put.
	bNeedsMovableNode = true;
	// The resting highlight, restored when a grab or an overlap ends; ActiveHighlightMode replaces
	// it during them.
	HighlightMode = 1;
	ActiveHighlightMode = 32;
	// Without this the grab state in RepProperties would not reach the clients, whose rails are
	// drawn from it.
	SetIsReplicated(true);
	VornicSequenceRail::SetUpAction(*this, SplineComp, BeamStaticMesh, splineMaterial);
}

void UVornicActionGrabSequenceComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UVornicActionGrabSequenceComponent, RepProperties);
}

void UVornicActionGrabSequenceComponent::FinalizeLoad()
{
	Super::FinalizeLoad();
	AVornicViewerGameState* GameState = GetViewerGameState();
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	UVornicPackage* Package = Data ? Data->GetPackage(SequencePackageID) : nullptr;
	if (!Package)
	{
		return;
	}
	// The GUID is tried first. The name is a fallback that ignores case, and the first match in
	// package order wins.
	AVornicAnimationSequence* Found = Package->FindSequences(SequenceGUID);
	if (!Found)
	{
		for (AVornicAnimationSequence* Candidate : Package->Sequences)
		{
			if (IsValid(Candidate) && Candidate->GetSequenceName().Equals(SequenceName, ESearchCase::IgnoreCase))
			{
				Found = Candidate;
				break;
			}
		}
	}
	// May be null when neither lookup matched. GetSequence then returns null and a later grab
	// starts nothing.
	RepProperties.Sequence = Found;
	VornicSequenceRail::BindPlayRange(Found, this, [this](double Frame) { OnPlayRangeChanged(Frame); }, PlayRangeStartHandle, PlayRangeEndHandle);
}

void UVornicActionGrabSequenceComponent::BeginPlay()
{
	Super::BeginPlay();
	// Paired with SetNodeGrabbing(false) in OnComponentDestroyed, so the node is marked for as
	// long as this component plays on it.
	if (AVornicTransformNode* Node = GetOwnerNode())
	{
		Node->SetNodeGrabbing(true);
	}
}

void UVornicActionGrabSequenceComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	// The bound callbacks capture this component, so they are removed before it goes away.
	VornicSequenceRail::UnbindPlayRange(GetSequence(), PlayRangeStartHandle, PlayRangeEndHandle);
	VornicSequenceRail::Clear(SplineComp, SplineMeshes);
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	AVornicTransformNode* Node = GetOwnerNode();
	// When the node itself is being destroyed there is no state left worth resetting, so it is
	// left alone.
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		Node->SetNodeGrabbing(false);
	}
}

// Grabbing ---------------------------------------------------------------------------------------------

FInteractionPropagationResponse UVornicActionGrabSequenceComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params,
	TriggerChannel /*InChannel*/)
{
	// Remembered even if the grab is turned down below, because ChangeSequence replays these
	// parameters to restart a grab.
	LastInteractionParams = Params;
	LastCharacterActor = Params.GetCharacterActor();
	LastGrabComponent = Params.GrabComponent;
	LastNode = Params.Node;
	AVornicTransformNode* Named = IsValid(Params.Node) ? Params.Node : nullptr;
	// A second begin during a grab changes nothing in RepProperties, so the first hand keeps the
	// sequence until an end arrives.
	if (!RepProperties.isGrabbing && GetSequence() && Named)
	{
		ShowHighlight(ActiveHighlightMode);
		RepProperties.GrabedNode = Named;
		RepProperties.GrabComponent = Params.GrabComponent;
		const FVector Hand = IsValid(Params.GrabComponent) ? Params.GrabComponent->GetComponentLocation() : FVector::ZeroVector;
		// The hand is stored in the grabbed node's own space, so the rail traces the spot that was
		// gripped and not the node's origin. With no valid grab component the world origin is
		// converted instead.
		RepProperties.RelativeGrabLocation = VornicSequenceRail::WorldMatrixOf(Named).InverseTransformPosition(Hand);
		RepProperties.isGrabbing = true;
		DrawCurve();
	}
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabSequenceComponent::PropagateEndInteraction(FInteractionPropagationParamaters /*Params*/,
	TriggerChannel /*InChannel*/)
{
	LastInteractionParams = FInteractionPropagationParamaters();
	LastCharacterActor.Reset();
	LastGrabComponent.Reset();
	LastNode.Reset();
	// The node, hand and grab point stay in RepProperties; isGrabbing alone tells the tick and the
	// replication callback that the grab is over.
	RepProperties.isGrabbing = false;
	ClearCurve();
	ShowHighlight(HighlightMode);
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabSequenceComponent::PropagateBeginOverlap(FInteractionPropagationParamaters /*Params*/)
{
	// During a grab the active highlight is already showing, so a new overlap leaves it alone.
	if (!RepProperties.isGrabbing)
	{
		ShowHighlight(ActiveHighlightMode);
	}
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabSequenceComponent::PropagateEndOverlap(FInteractionPropagationParamaters /*Params*/)
{
	ShowHighlight(HighlightMode);
	return HandledBy();
}

// The rail ---------------------------------------------------------------------------------------------

void UVornicActionGrabSequenceComponent::ClearCurve()
{
	VornicSequenceRail::Clear(SplineComp, SplineMeshes);
}

// Gives the world matrix that the rail's transform chain starts from. Equipped gadgets and hand
// nodes follow their wearer, so their matrix comes from the character's view or the equipped
// actor; other bases use their own world matrix. The special cases need a grabbing character,
// found as the owner of the actor that owns the hand component.
FMatrix UVornicActionGrabSequenceComponent::BaseMatrixOf(AVornicTransformNode* Base) const
{
	const USceneComponent* Hand = RepProperties.GrabComponent.Get();
	const AActor* HandOwner = Hand ? Hand->GetOwner() : nullptr;
	const AVornicVRCharacter* Grabber = HandOwner ? Cast<AVornicVRCharacter>(HandOwner->GetOwner()) : nullptr;
	if (Grabber)
	{
		if (const AVornicVRAdjacentObjectNode* Gadget = Cast<AVornicVRAdjacentObjectNode>(Base); Gadget && Gadget->IsEquipped())
		{
			FVector Eyes;
			FRotator View;
			Grabber->GetView(Eyes, View);
			// Only the yaw is kept, so looking up or down does not tilt the rail. Eyes at height
			// 170 put the origin at 55.
			return FRotationTranslationMatrix(FRotator(0.0, View.Yaw, 0.0), Eyes - FVector(0.0, 0.0, GadgetDrop));
		}
		if (const AVornicVRHandsNode* Worn = Cast<AVornicVRHandsNode>(Base); Worn && Worn->IsEquipped())
		{
			const AVornicVRActor* Equipped = Worn->GetEquippedActor();
			const USceneComponent* Root = IsValid(Equipped) ? Equipped->GetRootComponent() : nullptr;
			return Root ? FRotationTranslationMatrix(Root->GetComponentRotation(), Root->GetComponentLocation())
						: FRotationTranslationMatrix(FRotator::ZeroRotator, FVector::ZeroVector);
		}
	}
	return VornicSequenceRail::WorldMatrixOf(Base);
}

// Rebuilds the rail from the current grab: collects the transforms above the grabbed node, samples
// the sequence through them, and shows the points as spline meshes. It does not clear an earlier
// rail itself; the redraw paths call ClearCurve first.
void UVornicActionGrabSequenceComponent::DrawCurve()
{
	AVornicAnimationSequence* Sequence = GetSequence();
	if (!Sequence || !IsValid(SplineComp))
	{
		return;
	}
	CurvePoints.Reset();
	AVornicTransformNode* Grabbed = RepProperties.GrabedNode.Get();
	if (IsValid(Grabbed))
	{
		if (AVornicTransformNode* Parent = Grabbed->GetParentNode(); IsValid(Parent))
		{
			// Kept as the reference that TickComponent compares against to notice that the parent
			// has moved since this draw.
			ParentTransform = VornicSequenceRail::WorldTransformOf(Parent);
		}
	}
	AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicViewerSceneManager* Scenes = GameState ? GameState->GetSceneManager() : nullptr;
	const AActor* SceneRoot = Scenes ? Scenes->GetTheScene() : nullptr;

	// The chain of transforms from the grabbed node up to the base, where the walk ends.
	TArray<FVornicGUID> Chain;
	AVornicTransformNode* Base = IsValid(Grabbed) ? Grabbed : nullptr;
	// The depth limit ends the walk even if the parent links form a loop.
	for (int32 Depth = 0; Base && Depth < 1000; ++Depth)
	{
		// A node that is held or detached from replication moves on its own, so it becomes the
		// base before its transform is added. With A under B under a held C, the chain is A, B and
		// the base is C.
		if (Base->IsNodeGrabbed() || Base->RepProperties.bDisableAttachmentRep)
		{
			break;
		}
		const TSharedPtr<FVornicTransform> Transform = Base->GetVornicTransform();
		if (!Transform)
		{
			break;
		}
		// The scene root's transform is left out of the chain because its placement enters through
		// the base matrix.
		if (Transform->GetEntityGuid().IsValid() && Base != SceneRoot)
		{
			Chain.Add(Transform->GetEntityGuid());
		}
		AVornicTransformNode* Parent = Base->GetParentNode();
		if (!IsValid(Parent))
		{
			break;
		}
		// A pseudo parent does not count as a step itself; the walk goes on from its replacement
		// node.
		AVornicTransformNode* Next = Parent->IsPseudoParent() ? Parent->GetReplacementNode() : Parent;
		if (!IsValid(Next))
		{
			break;
		}
		Base = Next;
	}
	// The grab offset is scaled before sampling: a point 10 units from the node's origin is
	// sampled at 20 when SequenceScale is 2.
	const FVector Local = RepProperties.RelativeGrabLocation * double(SequenceScale);
	CurvePoints = VornicSequenceRail::SamplePoints(*Sequence, GameState ? GameState->GetVornicData() : nullptr, Chain, BaseMatrixOf(Base), Local);
	const float Thickness = GameState ? GameState->SceneRenderInfo.GrabbableSequenceHelperThickness : 0.0f;
	VornicSequenceRail::Show(*SplineComp, SplineMeshes, CurvePoints, Thickness, BeamStaticMesh, splineMaterial, this);
	bCurveDirty = false;
}

void UVornicActionGrabSequenceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	AVornicAnimationSequence* Sequence = GetSequence();
	const AActor* Owner = GetOwner();
	// Seeking is left to the authority, so machines do not compete over the sequence's frame.
	if (!RepProperties.isGrabbing || !Sequence || !Owner || Owner->GetLocalRole() != ROLE_Authority || !IsValid(SplineComp))
	{
		return;
	}
	const AVornicTransformNode* Grabbed = RepProperties.GrabedNode.Get();
	const AVornicTransformNode* Parent = IsValid(Grabbed) ? Grabbed->GetParentNode() : nullptr;
	// The points were computed in world space, so a rail drawn before the parent moved would now
	// lie in the wrong place.
	if (IsValid(Parent) && VornicSequenceRail::Moved(VornicSequenceRail::WorldTransformOf(Parent), ParentTransform))
	{
		bCurveDirty = true;
	}
	if (bCurveDirty)
	{
		ClearCurve();
		DrawCurve();
	}
	const USceneComponent* Hand = RepProperties.GrabComponent.Get();
	// Sampling can leave the spline without points, and the hand may be gone; in both cases the
	// sequence holds its frame.
	if (SplineComp->GetNumberOfSplinePoints() > 0 && Hand)
	{
		const double Alpha = VornicSequenceRail::AlphaNearest(*SplineComp, Hand->GetComponentLocation(), 1.0);
		Sequence->Seek(VornicSequenceRail::FrameAt(*Sequence, Alpha));
	}
}

// Brings the local rail in line with the received grab state. While a grab is on but its node has
// not resolved here, neither branch runs and the rail stays as it is.
void UVornicActionGrabSequenceComponent::OnRep_GrabSequenceProperties()
{
	if (RepProperties.isGrabbing && RepProperties.GrabedNode.IsValid())
	{
		// A later change of the grab (a new sequence or grab point) replaces the rail drawn before.
		ClearCurve();
		DrawCurve();
	}
	else if (!RepProperties.isGrabbing)
	{
		ClearCurve();
	}
}

// The sequence -----------------------------------------------------------------------------------------

void UVornicActionGrabSequenceComponent::ChangeSequence(AVornicAnimationSequence* InSequence)
{
	AVornicAnimationSequence* Previous = GetSequence();
	// Must come before the bind below, which reuses the same two handles.
	VornicSequenceRail::UnbindPlayRange(Previous, PlayRangeStartHandle, PlayRangeEndHandle);
	bCurveDirty = true;
	// A running grab is restarted only if it is complete and the sequence really changes. A zero
	// grab location counts as no grab point.
	const bool bRestart = RepProperties.isGrabbing && RepProperties.GrabedNode.IsValid() && RepProperties.GrabComponent.IsValid() &&
		!RepProperties.RelativeGrabLocation.IsZero() && Previous && Previous != InSequence;
	RepProperties.Sequence = IsValid(InSequence) ? InSequence : nullptr;
	VornicSequenceRail::BindPlayRange(GetSequence(), this, [this](double Frame) { OnPlayRangeChanged(Frame); }, PlayRangeStartHandle,
		PlayRangeEndHandle);
	if (bRestart)
	{
		// Copied first because PropagateEndInteraction resets the remembered parameters. The end
		// is needed too, since a begin is ignored while isGrabbing is set.
		const FInteractionPropagationParamaters Copy = GetLastInteractionParams();
		PropagateEndInteraction(Copy, TriggerChannel::Channel_Null);
		PropagateBeginInteraction(Copy, TriggerChannel::Channel_Null);
	}
}

// Rebuilds the parameters from the separately kept references, so a character, hand or node that
// has since gone comes back as null.
FInteractionPropagationParamaters UVornicActionGrabSequenceComponent::GetLastInteractionParams() const
{
	FInteractionPropagationParamaters Copy = LastInteractionParams;
	if (Copy.Character && !LastCharacterActor.IsValid())
	{
		Copy.Character = nullptr;
	}
	Copy.GrabComponent = LastGrabComponent.Get();
	Copy.Node = LastNode.Get();
	return Copy;
}

AVornicAnimationSequence* UVornicActionGrabSequenceComponent::GetSequence() const
{
	// Filters out a sequence that is on its way to destruction, so callers need only a null check.
	AVornicAnimationSequence* Sequence = RepProperties.Sequence.Get();
	return IsValid(Sequence) && !Sequence->IsActorBeingDestroyed() ? Sequence : nullptr;
}

void UVornicActionGrabSequenceComponent::OnPlayRangeChanged(double /*Frame*/)
{
	// Marking instead of redrawing lets several range changes before the next tick cost a single
	// rebuild.
	bCurveDirty = true;
}

void UVornicActionGrabSequenceComponent::OnAnimationEnd()
{
	if (AVornicAnimationSequence* Sequence = GetSequence())
	{
		// Removal goes by object and function name, so the text must keep matching this method's
		// name.
		Sequence->OnSequenceEnded.Remove(this, FName(TEXT("OnAnimationEnd")));
	}
}

void UVornicActionGrabSequenceComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	const UVornicActionGrabSequenceComponent* Other = Cast<const UVornicActionGrabSequenceComponent>(Source);
	// The grab state and the resolved sequence are not copied here; FinalizeLoad looks the
	// sequence up from the name and GUID.
	if (IsValid(Other) && Other != this)
	{
		SequenceName = Other->SequenceName;
		SequenceGUID = Other->SequenceGUID;
		SequenceScale = Other->SequenceScale;
	}
}

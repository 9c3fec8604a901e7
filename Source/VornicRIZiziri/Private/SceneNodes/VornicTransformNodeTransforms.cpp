// Document space and engine space, the node's transform getters and setters, the core setter every
// move goes through, the shared transform record, and the held scene-local poses.
#include "SceneNodes/VornicTransformNode.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Data/VornicTransform.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

namespace
{
	// Global conversions scale lengths by this factor inwards and divide by it outwards, so that a
	// set and a get of a global transform are exact inverses.
	constexpr double UnitsPerMetre = 100.0;
	// How far a rotation may be from unit length and still be taken.
	constexpr double QuatLengthTolerance = double(0.01f);

	// One tolerance serves translation, rotation and scale alike, whatever their units. A
	// quaternion and its negative count as equal, since they describe the same rotation.
	bool SameTransform(const FTransform& A, const FTransform& B, double Tolerance)
	{
		return A.GetTranslation().Equals(B.GetTranslation(), Tolerance) && A.GetRotation().Equals(B.GetRotation(), Tolerance) &&
			A.GetScale3D().Equals(B.GetScale3D(), Tolerance);
	}

	// Mirrors the X axis: the conjugation of the matrix with diag(-1, 1, 1, 1).
	FTransform Mirror(const FTransform& T)
	{
		// Applying the mirror twice gives the original back, so both conversion directions can use
		// it. A turn of 90 degrees about Z becomes -90, a turn about X stays as it is, and scale
		// is untouched.
		const FQuat Q = T.GetRotation();
		FQuat Mirrored(Q.X, -Q.Y, -Q.Z, Q.W);
		// Normalize would turn a near-zero quaternion into identity. Leaving it alone lets
		// IsAcceptable refuse the move instead of applying an invented rotation.
		if (Mirrored.SizeSquared() > UE_SMALL_NUMBER)
		{
			Mirrored.Normalize();
		}
		const FVector L = T.GetTranslation();
		return FTransform(Mirrored, FVector(-L.X, L.Y, L.Z), T.GetScale3D());
	}

	bool IsAcceptable(const FTransform& T)
	{
		if (T.ContainsNaN())
		{
			return false;
		}
		// The limit applies to the squared length: 1.004 squares to about 1.008 and passes, 1.006
		// squares to about 1.012 and is refused. A zero quaternion is off by 1 and fails.
		return FMath::Abs(1.0 - T.GetRotation().SizeSquared()) <= QuatLengthTolerance;
	}

	// The primitive component the node's root hangs under when that one simulates physics.
	const UPrimitiveComponent* SimulatingAttachParent(const USceneComponent* Base)
	{
		// Looks at the direct attach parent, not further up the chain.
		const UPrimitiveComponent* Parent = Base ? Cast<UPrimitiveComponent>(Base->GetAttachParent()) : nullptr;
		return Parent && Parent->IsSimulatingPhysics() ? Parent : nullptr;
	}
}

// Switches physics off on the simulating ancestor of a moved node for the duration of the move.
class FPhysicsOffForMove
{
public:
	// Does nothing unless the moved node or one of its descendants is a physics node, since the
	// ancestor's simulation is paused for their sake. The switch lasts as long as this object, so
	// callers keep it as a local for the whole move.
	explicit FPhysicsOffForMove(AVornicTransformNode* Node)
	{
		if (!IsValid(Node))
		{
			return;
		}
		bool bHasPhysicsBody = Node->IsA<AVornic3DPhysicsNode>();
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetRecursiveChildren())
		{
			bHasPhysicsBody = bHasPhysicsBody || (Child.IsValid() && Child->IsA<AVornic3DPhysicsNode>());
		}
		if (!bHasPhysicsBody)
		{
			return;
		}
		for (AVornicTransformNode* Ancestor = Node->GetParentNode(); Ancestor; Ancestor = Ancestor->GetParentNode())
		{
			// The nearest ancestor with the attribute decides, and the walk ends there whether or
			// not it simulates. This makes nesting work: an inner guard finds the simulation
			// already off, records nothing, and leaves switching it on again to the outer guard.
			if (Ancestor->NodeHasAttribute(TEXT("SimulatePhysics")))
			{
				if (Ancestor->IsNodeSimulatingPhysics())
				{
					Governing = Ancestor;
					Ancestor->SetNodeSimulatePhysics(false);
				}
				return;
			}
		}
	}
	// Restores simulation just where this object switched it off; an ancestor destroyed during the
	// move is passed over.
	~FPhysicsOffForMove()
	{
		if (AVornicTransformNode* Ancestor = Governing.Get(); IsValid(Ancestor))
		{
			Ancestor->SetNodeSimulatePhysics(true);
		}
	}
	// A copy would switch the same ancestor back on when it is destroyed, possibly in the middle
	// of the move.
	FPhysicsOffForMove(const FPhysicsOffForMove&) = delete;
	FPhysicsOffForMove& operator=(const FPhysicsOffForMove&) = delete;

private:
	// Stays empty when there was nothing to switch off, which tells the destructor to do nothing.
	TWeakObjectPtr<AVornicTransformNode> Governing;
};

// Units ------------------------------------------------------------------------------------------------

FTransform AVornicTransformNode::VornicToUE(const FTransform& Transform, bool bLocal)
{
	FTransform Out = Mirror(Transform);
	// Global (1, 2, 3) with scale 1 becomes (-100, 200, 300) with scale 100. A local transform is
	// mirrored only: the factor already sits in the world scale of the chain above, and applying
	// it again at each level would multiply it.
	if (!bLocal)
	{
		Out.SetTranslation(Out.GetTranslation() * UnitsPerMetre);
		Out.SetScale3D(Out.GetScale3D() * UnitsPerMetre);
	}
	return Out;
}

// Undoes VornicToUE when called with the same bLocal: global (-100, 200, 300) with scale 100
// returns to (1, 2, 3) with scale 1.
FTransform AVornicTransformNode::UEtoVornic(const FTransform& Transform, bool bLocal)
{
	FTransform Out = Mirror(Transform);
	if (!bLocal)
	{
		Out.SetTranslation(Out.GetTranslation() / UnitsPerMetre);
		Out.SetScale3D(Out.GetScale3D() / UnitsPerMetre);
	}
	return Out;
}

// For bare vectors, with the same X flip and factor as the global conversion. There is no offset
// in it, so it suits differences as well as positions.
FVector AVornicTransformNode::ToUnrealUnits(const FVector& Vector)
{
	return FVector(-Vector.X, Vector.Y, Vector.Z) * UnitsPerMetre;
}

FVector AVornicTransformNode::ToVornicUnits(const FVector& Vector)
{
	return FVector(-Vector.X, Vector.Y, Vector.Z) / UnitsPerMetre;
}

// The core setter ---------------------------------------------------------------------------------------

void AVornicTransformNode::SetNodeTransform_Internal(const FTransform& Transform, bool bRelative, bool bUpdateReplicated)
{
	// Runs ahead of the checks, so the session is told of a move even when the transform is
	// refused just below.
	UVornicCollabSceneSession::ForwardNodeMove(this, GetEntityGuid());
	// Mirror has already normalised rotations that come from document space, so the length test
	// mostly concerns callers that pass engine-space transforms directly.
	if (!IsAcceptable(Transform) || !BaseComponent)
	{
		return;
	}
	if (bHoldsSceneLocalPose && SharedTransform && BaseComponent->GetAttachParent())
	{
		// A held node keeps its pose in the record; the component is fitted to it.
		if (bRelative)
		{
			// The record's matrix can hold shear, which an FTransform cannot. Setting nearly the
			// same value again must not replace that matrix with one rebuilt from separate parts.
			if (!SameTransform(Transform, SharedTransform->GetTransform(), 1e-6))
			{
				SharedTransform->SetMatrixWithoutUpdate(Transform.ToMatrixWithScale());
			}
		}
		else
		{
			// World equals local times parent, so the local matrix is world times the parent's
			// inverse. The parent's scene pose is used, not its component transform, which may be
			// a mere fit.
			SharedTransform->SetMatrixWithoutUpdate(Transform.ToMatrixWithScale() * ParentSceneWorld().Inverse());
		}
		FitHeldPoses();
	}
	else
	{
		const USceneComponent* AttachParent = BaseComponent->GetAttachParent();
		// One negative scale axis, on the node or on its attach parent, is enough to take the
		// direct route.
		if (bRelative && AttachParent && BaseComponent->Mobility == EComponentMobility::Movable
			&& FMath::Min(Transform.GetScale3D().GetMin(), AttachParent->GetComponentTransform().GetScale3D().GetMin()) < 0.0)
		{
			// The component's setters pass through the world transform, which cannot hold a mirror
			// exactly: the local transform goes straight in.
			BaseComponent->SetRelativeLocation_Direct(Transform.GetTranslation());
			BaseComponent->SetRelativeRotation_Direct(Transform.Rotator());
			BaseComponent->SetRelativeScale3D_Direct(Transform.GetScale3D());
			// The direct setters write the fields and nothing more; this recomputes the world
			// transform and passes it on to attached components.
			BaseComponent->UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
		}
		else if (bRelative)
		{
			BaseComponent->SetRelativeTransform(Transform);
		}
		else
		{
			BaseComponent->SetWorldTransform(Transform);
		}
		// Held descendants were fitted to the old pose of this node and must be fitted again after
		// it moves. The counter, raised in HoldSceneLocal, spares the walk while no node is held.
		if (HeldNodeCount > 0)
		{
			for (const TWeakObjectPtr<AVornicTransformNode>& Child : Children)
			{
				if (AVornicTransformNode* Node = Child.Get(); IsValid(Node))
				{
					Node->FitHeldPoses();
				}
			}
		}
	}
	// Read back from the component after the move, so the replicated value is the engine-space
	// relative transform that was really applied, also for a global or held move.
	if (bUpdateReplicated && HasAuthority())
	{
		RepProperties.RepTransform = BaseComponent->GetRelativeTransform();
	}
}

FTransform AVornicTransformNode::GetNodeTransform_Internal(bool bRelative) const
{
	if (!BaseComponent)
	{
		return FTransform::Identity;
	}
	if (!bRelative)
	{
		return BaseComponent->GetComponentTransform();
	}
	// For a held node the relative pose comes from the record, because the component may be no
	// more than its closest fit. The world pose above does come from the component.
	return bHoldsSceneLocalPose && SharedTransform ? SharedTransform->GetTransform() : BaseComponent->GetRelativeTransform();
}

// Document-space setters and getters -----------------------------------------------------------------

void AVornicTransformNode::SetNodeGlobalTransform(const FTransform& InTransform)
{
	// Must outlive the core setter call: destroyed earlier, it would let the ancestor simulate
	// again during the move.
	FPhysicsOffForMove PhysicsOff(this);
	// Comes before the move because the engine does not move a registered static component during
	// play.
	SetNodeMobility(EComponentMobility::Movable);
	SetNodeTransform_Internal(VornicToUE(InTransform, false), false, true);
}

void AVornicTransformNode::SetNodeLocalTransform(const FTransform& InTransform)
{
	FPhysicsOffForMove PhysicsOff(this);
	SetNodeMobility(EComponentMobility::Movable);
	SetNodeTransform_Internal(VornicToUE(InTransform, true), true, true);
}

// Reads the whole global transform, swaps the rotation and writes it back, so location and scale
// are kept. The guard here is the outer one; the one inside SetNodeGlobalTransform then finds
// nothing to switch off.
void AVornicTransformNode::SetNodeGlobalRotation(const FRotator& InRotation)
{
	FPhysicsOffForMove PhysicsOff(this);
	FTransform Global = GetNodeGlobalTransform();
	Global.SetRotation(InRotation.Quaternion());
	SetNodeGlobalTransform(Global);
}

void AVornicTransformNode::SetNodeGlobalScale(const FVector& InScale)
{
	FPhysicsOffForMove PhysicsOff(this);
	FTransform Global = GetNodeGlobalTransform();
	Global.SetScale3D(InScale);
	SetNodeGlobalTransform(Global);
}

void AVornicTransformNode::SetNodeLocalRotation(const FRotator& InRotation)
{
	FPhysicsOffForMove PhysicsOff(this);
	FTransform Local = GetNodeLocalTransform();
	Local.SetRotation(InRotation.Quaternion());
	SetNodeLocalTransform(Local);
}

// Goes through the local getter, so under a simulating attach parent the unchanged parts are those
// measured against the logical parent.
void AVornicTransformNode::SetNodeLocalScale(const FVector& InScale)
{
	FPhysicsOffForMove PhysicsOff(this);
	FTransform Local = GetNodeLocalTransform();
	Local.SetScale3D(InScale);
	SetNodeLocalTransform(Local);
}

namespace
{
	// The reference of a node under a simulating body: its logical parent's world transform.
	FTransform PhysicsReferenceWorld(const AVornicTransformNode* Node)
	{
		// The initial parent is preferred, because the current one may be where physics has put
		// the node. With neither, the reference is the world origin.
		const AVornicTransformNode* Reference = Node->GetInitialParentNode() ? Node->GetInitialParentNode() : Node->GetParentNode();
		const USceneComponent* Base = Reference ? Reference->GetBaseComponent() : nullptr;
		return Base ? Base->GetComponentTransform() : FTransform::Identity;
	}
}

void AVornicTransformNode::SetNodeLocalLocation(const FVector& InLocation)
{
	if (SimulatingAttachParent(BaseComponent))
	{
		// The engine parent moves with the simulation: the location is meant against the logical
		// parent, and reaches the node as a global target.
		const FTransform Reference = PhysicsReferenceWorld(this);
		// Takes the present pose against the reference, so rotation and scale survive when the
		// location is replaced on the next line.
		FTransform Local = UEtoVornic(BaseComponent->GetComponentTransform().GetRelativeTransform(Reference), true);
		Local.SetTranslation(InLocation);
		const FTransform World = VornicToUE(Local, true) * Reference;
		// The move is added as a difference, since GetNodeGlobalLocation may read a physics child
		// instead of this component. Under an unrotated reference at the origin with scale 100,
		// going from local height 1 to 3 is 300 - 100 = 200 units, so 2 is added.
		const FVector Target = GetNodeGlobalLocation() + ToVornicUnits(World.GetLocation() - BaseComponent->GetComponentLocation());
		SetNodeGlobalLocation(Target);
		return;
	}
	FTransform Local = GetNodeLocalTransform();
	Local.SetTranslation(InLocation);
	SetNodeLocalTransform(Local);
}

// Reads this node's own component even for a physics group; GetNodeGlobalLocation looks at the
// moving body instead.
FTransform AVornicTransformNode::GetNodeGlobalTransform() const
{
	return UEtoVornic(BaseComponent ? BaseComponent->GetComponentTransform() : FTransform::Identity, false);
}

FTransform AVornicTransformNode::GetNodeLocalTransform() const
{
	FTransform Local = FTransform::Identity;
	if (BaseComponent && SimulatingAttachParent(BaseComponent))
	{
		// The attach parent moves with the simulation, so a pose relative to it would not describe
		// the place in the scene hierarchy. SetNodeLocalLocation uses the same reference, which
		// keeps get and set consistent.
		Local = BaseComponent->GetComponentTransform().GetRelativeTransform(PhysicsReferenceWorld(this));
	}
	else
	{
		Local = GetNodeTransform_Internal(true);
	}
	return UEtoVornic(Local, true);
}

namespace
{
	// The body that actually moves: a group carrying "SimulatePhysics" moves through its first
	// physics child.
	const AVornicTransformNode* PhysicsSource(const AVornicTransformNode* Node)
	{
		// A physics node stands for itself, and so does a group without a physics child.
		if (!Node->IsA<AVornic3DPhysicsNode>() && Node->NodeHasAttribute(TEXT("SimulatePhysics")))
		{
			if (const AVornicTransformNode* Child = Node->GetFirstPhysicsChild())
			{
				return Child;
			}
		}
		return Node;
	}
}

FVector AVornicTransformNode::GetNodeGlobalLocation() const
{
	const USceneComponent* Base = PhysicsSource(this)->GetBaseComponent();
	return UEtoVornic(Base ? Base->GetComponentTransform() : FTransform::Identity, false).GetTranslation();
}

FVector AVornicTransformNode::GetNodeVisualLocation() const
{
	AVornicTransformNode* Source = const_cast<AVornicTransformNode*>(PhysicsSource(this));
	const FBox Box = Source->GetOverallBoundingBox();
	const USceneComponent* Root = Source->GetRootComponent();
	// Without valid bounds, the root's position stands in for the centre, and without a root the
	// origin does.
	const FVector Centre = Box.IsValid ? Box.GetCenter() : (Root ? Root->GetComponentLocation() : FVector::ZeroVector);
	const AVornicTransformNode* SceneRoot = GetSceneRoot();
	const USceneComponent* SceneBase = SceneRoot ? SceneRoot->GetRootComponent() : nullptr;
	const FVector RootScale = SceneBase ? SceneBase->GetComponentScale() : FVector::OneVector;
	const double Largest = double(float(RootScale.GetMax()));
	// The centre is measured in units of the scene root's largest scale axis: at scale 100, (200,
	// 0, 300) becomes (-2, 0, 3). A scale of zero gives a factor of 1 and avoids the division.
	const double Reciprocal = Largest != 0.0 ? 1.0 / Largest : 1.0;
	return FVector(-Centre.X, Centre.Y, Centre.Z) * Reciprocal;
}

FVector AVornicTransformNode::GetLocationForVisualLocation(const FVector& Location) const
{
	AVornicTransformNode* Source = const_cast<AVornicTransformNode*>(PhysicsSource(this));
	const FBox Box = Source->GetOverallBoundingBox();
	const USceneComponent* Root = Source->GetRootComponent();
	// The offset from root to centre is taken in engine world space, so the X flip is left to the
	// conversions. With the centre 50 units along +X, target (1, 0, 0) becomes -100 - 50 = -150
	// and returns as 1.5. Without bounds the location comes back unchanged.
	const FVector Offset = Box.IsValid && Root ? Box.GetCenter() - Root->GetComponentLocation() : FVector::ZeroVector;
	return ToVornicUnits(ToUnrealUnits(Location) - Offset);
}

// Engine and document versions are stored together so that they cannot drift apart; setting one
// field alone would break the pair.
void AVornicTransformNode::SetInitialGlobalTransform_Internal(const FTransform& Transform)
{
	InitialGlobalTransformInternal = Transform;
	InitialGlobalTransform = UEtoVornic(Transform, false);
}

void AVornicTransformNode::SetInitialLocalTransform_Internal(const FTransform& Transform)
{
	InitialLocalTransformInternal = Transform;
	InitialLocalTransform = UEtoVornic(Transform, true);
}

// Leaves the old record before joining the new one, so a node is not listed with a record it no
// longer uses. A null record just detaches it.
void AVornicTransformNode::SetVornicTransform(const TSharedPtr<FVornicTransform>& Record)
{
	if (SharedTransform)
	{
		SharedTransform->RemoveTransformNode(this);
	}
	SharedTransform = Record;
	if (SharedTransform)
	{
		SharedTransform->AddTransformNode(this);
	}
}

void AVornicTransformNode::OnTransformUpdated(USceneComponent* /*Component*/, EUpdateTransformFlags /*Flags*/, ETeleportType /*Teleport*/)
{
	// Component updates during loading are ignored, so they cannot overwrite the record before the
	// load is final.
	if (!bLoadFinalized || !SharedTransform || !BaseComponent)
	{
		return;
	}
	const FTransform Relative = BaseComponent->GetRelativeTransform();
	if (bHoldsSceneLocalPose)
	{
		// This is how the node knows its own fit: FitOwnPose notes the pose it is about to write,
		// and a matching update leaves the exact matrix in the record alone.
		if (SameTransform(Relative, HeldSceneLocalPose, 1e-6))
		{
			return;
		}
		HeldSceneLocalPose = Relative;
		// The component was moved by something else, so its world pose becomes the new truth,
		// expressed against the parent's scene pose.
		SharedTransform->SetMatrixWithoutUpdate(BaseComponent->GetComponentTransform().ToMatrixWithScale() * ParentSceneWorld().Inverse());
		return;
	}
	// Differences of up to about 0.0001 are taken as rounding and do not disturb the record.
	if (!SameTransform(Relative, SharedTransform->GetTransform(), double(9.999999747378752e-05)))
	{
		SharedTransform->SetTransformWithoutUpdate(Relative);
	}
}

// Held scene-local poses -------------------------------------------------------------------------------

void AVornicTransformNode::HoldSceneLocal(const FMatrix& Matrix)
{
	// Without an attach parent there is nothing to fit against, so the request is dropped and the
	// matrix is not stored.
	if (!SharedTransform || !BaseComponent || !BaseComponent->GetAttachParent())
	{
		return;
	}
	// Holding a node that is already held must not raise the counter again.
	if (!bHoldsSceneLocalPose)
	{
		bHoldsSceneLocalPose = true;
		++HeldNodeCount;
	}
	// The record is set first because the fit takes its target from it.
	SharedTransform->SetMatrixWithoutUpdate(Matrix);
	FitHeldPoses();
}

void AVornicTransformNode::FitHeldPoses()
{
	// The node goes before its children, since their fit reads the pose of the component they hang
	// under. A node that is not held is still passed through, as held ones may lie below it.
	if (bHoldsSceneLocalPose)
	{
		FitOwnPose();
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Children)
	{
		if (AVornicTransformNode* Node = Child.Get(); IsValid(Node))
		{
			Node->FitHeldPoses();
		}
	}
}

FMatrix AVornicTransformNode::ParentSceneWorld() const
{
	const USceneComponent* AttachParent = BaseComponent ? BaseComponent->GetAttachParent() : nullptr;
	if (!AttachParent)
	{
		return FMatrix::Identity;
	}
	const AVornicTransformNode* Parent = GetParentNode();
	// The logical parent's scene pose applies only when the node really hangs on that parent's
	// base component without a socket; otherwise the engine's own attachment transform is used.
	if (Parent && AttachParent == Parent->BaseComponent && BaseComponent->GetAttachSocketName() == NAME_None)
	{
		return Parent->GetSceneWorldMatrix();
	}
	return AttachParent->GetSocketTransform(BaseComponent->GetAttachSocketName(), RTS_World).ToMatrixWithScale();
}

FMatrix AVornicTransformNode::GetSceneWorldMatrix() const
{
	if (bHoldsSceneLocalPose && SharedTransform && BaseComponent && BaseComponent->GetAttachParent())
	{
		// Recurses upwards through ParentSceneWorld while the nodes are held. Multiplying matrices
		// keeps the shear that a rotated child under an uneven scale produces and that an
		// FTransform would lose.
		return SharedTransform->ToMatrix() * ParentSceneWorld();
	}
	return BaseComponent ? BaseComponent->GetComponentTransform().ToMatrixWithScale() : FMatrix::Identity;
}

namespace
{
	// How far a candidate relative transform, placed under the real parent pose, lands from the
	// target: translation distance in metres plus the largest rotation-and-scale entry difference
	// relative to the target's size.
	double FitError(const FTransform& Candidate, const FTransform& ParentPose, const FMatrix& Target)
	{
		const FTransform Placed = Candidate * ParentPose;
		const FMatrix V = Placed.ToMatrixWithScale();
		// Engine units to metres: 50 units count as 0.5.
		const double Distance = FVector::Dist(V.GetOrigin(), Target.GetOrigin()) / 100.0;
		double Largest = 0.0;
		for (int32 Row = 0; Row < 3; ++Row)
		{
			for (int32 Column = 0; Column < 3; ++Column)
			{
				Largest = FMath::Max(Largest, FMath::Abs(V.M[Row][Column] - Target.M[Row][Column]));
			}
		}
		// The floor avoids dividing by zero when the target is scaled down to nothing.
		const double Size = FMath::Max(double(1e-8f), Target.GetMaximumAxisScale());
		return Distance + Largest / Size;
	}
}

void AVornicTransformNode::FitOwnPose()
{
	USceneComponent* AttachParent = BaseComponent ? BaseComponent->GetAttachParent() : nullptr;
	if (!AttachParent || !SharedTransform)
	{
		return;
	}
	// The ideal pose is kept as a matrix, because it may contain shear that neither candidate can
	// reproduce.
	const FMatrix Target = bHoldsSceneLocalPose ? SharedTransform->ToMatrix() * ParentSceneWorld() : BaseComponent->GetComponentTransform().ToMatrixWithScale();
	const FTransform ParentPose = AttachParent->GetSocketTransform(BaseComponent->GetAttachSocketName(), RTS_World);
	const FTransform FromRecord = SharedTransform->GetTransform();
	// Splits the target into translation, rotation and scale, then expresses it under the real
	// parent pose. It can beat the record's value when the parent's component is itself only a
	// fit.
	const FTransform Fitted = FTransform(Target).GetRelativeTransform(ParentPose);
	// The record's own value wins ties and near-ties.
	const FTransform Chosen = FitError(FromRecord, ParentPose, Target) > FitError(Fitted, ParentPose, Target) + 1e-6 ? Fitted : FromRecord;
	// Must be noted before the component is written, since the update that follows is compared
	// with this value in OnTransformUpdated and would otherwise be taken for a foreign move.
	HeldSceneLocalPose = Chosen;
	// Nothing is written when the component is already there, which spares a needless update of
	// everything attached to it.
	if (SameTransform(BaseComponent->GetRelativeTransform(), Chosen, 1e-6))
	{
		return;
	}
	// Written directly for the same reason as in the core setter: a route through the world
	// transform could change a mirrored scale.
	BaseComponent->SetRelativeLocation_Direct(Chosen.GetTranslation());
	BaseComponent->SetRelativeRotation_Direct(Chosen.Rotator());
	BaseComponent->SetRelativeScale3D_Direct(Chosen.GetScale3D());
	BaseComponent->UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
}

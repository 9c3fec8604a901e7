// Scene components: transforms, attachment, mobility, visibility, sockets and bounds.
#include "Components/SceneComponent.h"

#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "GameFramework/Actor.h"

#include <vector>

namespace
{
	// Divides per axis and gives 0 where the divisor is within UE_SMALL_NUMBER of zero, so a
	// flattened parent scale can't put infinities into a transform. For example (4, 6, 5) over (2,
	// 3, 0) gives (2, 2, 0).
	FVector SafeDivide(const FVector& A, const FVector& B)
	{
		auto Div = [](double X, double Y) { return FMath::Abs(Y) > UE_SMALL_NUMBER ? X / Y : 0.0; };
		return FVector(Div(A.X, B.X), Div(A.Y, B.Y), Div(A.Z, B.Z));
	}
}

// bComponentToWorldUpdated starts false so that the first UpdateComponentToWorld counts as a
// change, stores its result and notifies, even when that result equals the default transform.
USceneComponent::USceneComponent()
	: Mobility(EComponentMobility::Movable)
	, bUseAttachParentBound(false)
	, bHiddenInGame(false)
	, bAbsoluteLocation(false)
	, bAbsoluteRotation(false)
	, bAbsoluteScale(false)
	, bVisible(true)
	, bComponentToWorldUpdated(false)
{
	Bounds = FBoxSphereBounds(FVector::ZeroVector, FVector::ZeroVector, 0.0);
}

USceneComponent::USceneComponent(const FObjectInitializer& ObjectInitializer) : USceneComponent()
{
	(void)ObjectInitializer;
}

// Transforms -----------------------------------------------------------------------------------------

FTransform USceneComponent::GetRelativeTransform() const
{
	return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D);
}

// Gives the world transform that relative values are measured against, or identity without a
// parent. The base GetSocketTransform returns the parent's cached ComponentToWorld, so a parent
// has to be updated before its children.
FTransform USceneComponent::GetParentTransform(const USceneComponent* Parent, FName SocketName) const
{
	return Parent ? Parent->GetSocketTransform(SocketName, RTS_World) : FTransform::Identity;
}

// Turns a relative transform into a world one without storing anything. A null Parent means "use
// the current attachment", and SocketName is then replaced too. Under an unrotated parent at (100,
// 0, 0) with scale 2, a relative location of (10, 0, 0) gives (120, 0, 0); with bAbsoluteLocation
// it stays (10, 0, 0).
FTransform USceneComponent::CalcNewComponentToWorld(const FTransform& NewRelativeTransform, const USceneComponent* Parent, FName SocketName) const
{
	if (Parent == nullptr)
	{
		Parent = AttachParent;
		SocketName = AttachSocketName;
	}
	if (Parent == nullptr)
	{
		// With no parent, relative and world values are the same thing. Other methods count on
		// this, such as the KeepWorld branches of DetachFromComponent.
		return NewRelativeTransform;
	}
	const FTransform ParentToWorld = GetParentTransform(Parent, SocketName);
	// The left operand is applied first: the component's own transform, then the parent's.
	// Swapping them would apply the parent's inside the child's space.
	FTransform World = NewRelativeTransform * ParentToWorld;
	// Each absolute flag replaces just its own part of the combined result, so a component can
	// follow its parent's location while keeping its own world rotation or scale.
	if (bAbsoluteLocation)
	{
		World.SetTranslation(NewRelativeTransform.GetTranslation());
	}
	if (bAbsoluteRotation)
	{
		World.SetRotation(NewRelativeTransform.GetRotation());
	}
	if (bAbsoluteScale)
	{
		World.SetScale3D(NewRelativeTransform.GetScale3D());
	}
	return World;
}

// Recomputes the cached world transform from the relative fields and the attachment, then passes
// the update down the tree. Code that writes RelativeLocation, RelativeRotation, RelativeScale3D
// or an absolute flag directly has to call this afterwards, or the cache goes stale.
void USceneComponent::UpdateComponentToWorld(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	const FTransform NewTransform = CalcNewComponentToWorld(GetRelativeTransform());
	// A difference within UE_SMALL_NUMBER leaves the old cache in place and sends no notification
	// for this component.
	const bool bChanged = !bComponentToWorldUpdated || !ComponentToWorld.Equals(NewTransform, UE_SMALL_NUMBER);
	if (bChanged)
	{
		ComponentToWorld = NewTransform;
		bComponentToWorldUpdated = true;
	}
	PropagateTransformUpdate(bChanged, UpdateTransformFlags, Teleport);
}

// The order matters: bounds come first, so OnUpdateTransform and the TransformUpdated listeners
// see bounds that match the new transform, and children come last because they read this
// component's finished ComponentToWorld. Children are visited even when nothing changed here, and
// each one decides for itself whether it changed.
void USceneComponent::PropagateTransformUpdate(bool bTransformChanged, EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	if (bTransformChanged)
	{
		UpdateBounds();
		OnUpdateTransform(UpdateTransformFlags, Teleport);
		TransformUpdated.Broadcast(this, UpdateTransformFlags, Teleport);
	}
	UpdateChildTransforms(EUpdateTransformFlags::PropagateFromParent, Teleport);
}

void USceneComponent::UpdateChildTransforms(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	// Iterates over a copy, because a child's update runs callbacks that may attach or detach
	// components and so alter AttachChildren during the loop.
	const TArray<USceneComponent*> Children = AttachChildren;
	for (USceneComponent* Child : Children)
	{
		if (IsValid(Child))
		{
			Child->UpdateComponentToWorld(UpdateTransformFlags, Teleport);
		}
	}
}

void USceneComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	(void)UpdateTransformFlags;
	(void)Teleport;
}

// Returns true when the change must be refused, so callers bail out on true. It refuses only for a
// registered static component, and only in a game world, a world of type None or no world at all;
// elsewhere static components may still be moved.
bool USceneComponent::CheckStaticMobilityAndWarn(const TCHAR* ActionText) const
{
	if (Mobility == EComponentMobility::Static && IsRegistered())
	{
		UWorld* World = GetWorld();
		if (World == nullptr || World->IsGameWorld() || World->WorldType == EWorldType::None)
		{
			// Warns once per component, so code that tries to move it every frame doesn't flood
			// the log. SetMobility clears the flag, and the refusal itself still applies on each
			// call.
			if (!bWarnedStaticMove)
			{
				bWarnedStaticMove = true;
				const AActor* Owner = GetOwner();
				UE_LOG(LogActor, Warning, TEXT("Mobility of %s : %s has to be 'Movable' if you'd like to %s."),
					Owner ? *Owner->GetName() : TEXT("None"), *GetName(), ActionText);
			}
			return true;
		}
	}
	return false;
}

// Converts a world location and rotation into relative ones, stores them and refreshes the tree.
// It does no mobility check, so callers do that first. Returns false when nothing differed and the
// cache was already valid.
bool USceneComponent::InternalSetWorldLocationAndRotation(FVector NewLocation, const FQuat& RotationQuat, bool bNoPhysics, ETeleportType Teleport)
{
	(void)bNoPhysics;
	FQuat NewRotationQuat = RotationQuat;
	// World values become relative ones under the parent (absolute parts stay world values).
	if (AttachParent != nullptr)
	{
		const FTransform ParentToWorld = GetParentTransform(AttachParent, AttachSocketName);
		if (!bAbsoluteLocation)
		{
			// Undoes the parent's transform: with an unrotated, unscaled parent at (100, 0, 0),
			// world (130, 0, 0) becomes relative (30, 0, 0).
			NewLocation = ParentToWorld.InverseTransformPosition(NewLocation);
		}
		if (!bAbsoluteRotation)
		{
			// World rotation is parent times relative, so relative is the parent's inverse times
			// world, in that order.
			NewRotationQuat = ParentToWorld.GetRotation().Inverse() * NewRotationQuat;
		}
	}
	const FRotator NewRelativeRotation = NewRotationQuat.Rotator();
	const bool bDiffLocation = !NewLocation.Equals(RelativeLocation, 1.e-8);
	const bool bDiffRotation = !NewRelativeRotation.Equals(RelativeRotation, 1.e-8);
	// The last condition forces an update when the relative values already match but no world
	// transform has been computed yet.
	if (bDiffLocation || bDiffRotation || !bComponentToWorldUpdated)
	{
		RelativeLocation = NewLocation;
		// A rotation within tolerance isn't rewritten, so a plain translation doesn't replace the
		// stored angles with an equivalent set rebuilt from a quaternion.
		if (bDiffRotation)
		{
			RelativeRotation = NewRelativeRotation;
		}
		UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
		return true;
	}
	return false;
}

// The common end point of both MoveComponent overloads. Delta is a world offset, while NewRotation
// is the final world rotation, not a change. This implementation does not sweep and leaves OutHit
// untouched. It returns false only when mobility forbids the move; a move that changes nothing
// still returns true.
bool USceneComponent::MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	(void)bSweep;
	(void)OutHit;
	(void)MoveFlags;
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return false;
	}
	// The delta is added to the current world location, so that location has to be computed before
	// it is used.
	if (!bComponentToWorldUpdated)
	{
		UpdateComponentToWorld();
	}
	if (Delta.IsZero() && NewRotation.Equals(GetComponentQuat(), UE_SMALL_NUMBER))
	{
		return true;
	}
	InternalSetWorldLocationAndRotation(GetComponentLocation() + Delta, NewRotation, false, Teleport);
	return true;
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	return MoveComponentImpl(Delta, NewRotation, bSweep, OutHit, MoveFlags, Teleport);
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	return MoveComponentImpl(Delta, NewRotation.Quaternion(), bSweep, OutHit, MoveFlags, Teleport);
}

// Takes relative values but carries them out as a world move, so they pass through MoveComponent
// like the other moves. With an unrotated parent at (100, 0, 0) and the component at world (110,
// 0, 0), asking for relative (30, 0, 0) gives a target of (130, 0, 0) and a delta of (20, 0, 0).
void USceneComponent::SetRelativeLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!IsRegistered() && !bComponentToWorldUpdated)
	{
		// Before registration the values are only stored.
		RelativeLocation = NewLocation;
		RelativeRotation = NewRotation.Rotator();
		// This also sets bComponentToWorldUpdated, so a second call before registration takes the
		// general path below.
		UpdateComponentToWorld();
		return;
	}
	const FTransform DesiredRelTransform(NewRotation, NewLocation, RelativeScale3D);
	const FTransform DesiredWorldTransform = CalcNewComponentToWorld(DesiredRelTransform);
	const FVector DesiredDelta = DesiredWorldTransform.GetTranslation() - GetComponentLocation();
	MoveComponent(DesiredDelta, DesiredWorldTransform.GetRotation(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

// The rotator overload exists to keep the caller's angles: it stores them directly on the early
// path and puts them back after the quaternion path.
void USceneComponent::SetRelativeLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return;
	}
	if (!IsRegistered() && !bComponentToWorldUpdated)
	{
		RelativeLocation = NewLocation;
		RelativeRotation = NewRotation;
		UpdateComponentToWorld();
		return;
	}
	SetRelativeLocationAndRotation(NewLocation, NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
	// Keep the exact rotator asked for (the quaternion round trip may change its form).
	if (GetRelativeRotation().Equals(NewRotation, 1.e-4))
	{
		// No further update is needed: both rotators describe the same orientation within the
		// tolerance, so the cached world transform still fits. If the move ended at another
		// rotation, the check fails and the real result stays.
		RelativeRotation = NewRotation;
	}
}

void USceneComponent::SetRelativeLocation(FVector NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// RelativeRotation is a rotator, so this picks the rotator overload and the stored angles keep
	// their form.
	SetRelativeLocationAndRotation(NewLocation, RelativeRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeRotation(FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(RelativeLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeRotation(const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(RelativeLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
}

// Scale is written straight to the field and never goes through MoveComponent. The equality test
// comes before the mobility check, so setting the same scale on a static component causes no
// warning.
void USceneComponent::SetRelativeScale3D(FVector NewScale3D)
{
	if (NewScale3D == RelativeScale3D)
	{
		return;
	}
	if (CheckStaticMobilityAndWarn(TEXT("change its scale")))
	{
		return;
	}
	RelativeScale3D = NewScale3D;
	UpdateComponentToWorld();
}

// Checking mobility up front lets one refusal cover the whole transform. The location and rotation
// step and the scale step each update the tree, so listeners may be notified twice and can see the
// new location with the old scale.
void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return;
	}
	SetRelativeLocationAndRotation(NewTransform.GetTranslation(), NewTransform.GetRotation(), bSweep, OutSweepHitResult, Teleport);
	SetRelativeScale3D(NewTransform.GetScale3D());
}

void USceneComponent::ResetRelativeTransform()
{
	SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	SetRelativeScale3D(FVector::OneVector);
}

// The offset is along the parent's axes, not the component's own; AddLocalOffset does the latter.
void USceneComponent::AddRelativeLocation(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(RelativeLocation + DeltaLocation, RelativeRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddRelativeRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// Adds the angles axis by axis instead of composing two rotations, so the result can differ
	// from AddLocalRotation once more than one axis is involved.
	SetRelativeLocationAndRotation(RelativeLocation, RelativeRotation + DeltaRotation, bSweep, OutSweepHitResult, Teleport);
}

// Turns the offset by the component's own rotation before adding it. At yaw 90, a local (10, 0, 0)
// becomes (0, 10, 0) in the parent's space. The component's scale has no effect on the distance.
void USceneComponent::AddLocalOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	const FQuat CurrentRelRotation = RelativeRotation.Quaternion();
	SetRelativeLocationAndRotation(RelativeLocation + CurrentRelRotation.RotateVector(DeltaLocation), RelativeRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddLocalRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	AddLocalRotation(DeltaRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddLocalRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// The delta is on the right, so it turns about the component's own axes. AddWorldRotation puts
	// it on the left to turn about the world's axes.
	const FQuat NewRelRotation = RelativeRotation.Quaternion() * DeltaRotation;
	SetRelativeLocationAndRotation(RelativeLocation, NewRelRotation, bSweep, OutSweepHitResult, Teleport);
}

// Applies the delta inside the component's own space, scale included. With relative scale 2, no
// rotation and a delta translation of (10, 0, 0), the component moves 20 units, whereas
// AddLocalOffset would move it 10. The delta's scale multiplies the current one.
void USceneComponent::AddLocalTransform(const FTransform& DeltaTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	const FTransform RelativeTransform = GetRelativeTransform();
	const FTransform NewRelTransform = DeltaTransform * RelativeTransform;
	SetRelativeTransform(NewRelTransform, bSweep, OutSweepHitResult, Teleport);
}

// Only changes how the stored value is read; the value itself isn't converted. An attached
// component with RelativeLocation (10, 0, 0) under an unrotated, unscaled parent at (100, 0, 0)
// therefore jumps from world (110, 0, 0) to (10, 0, 0). The rotation and scale setters below
// behave alike.
void USceneComponent::SetUsingAbsoluteLocation(bool bInAbsoluteLocation)
{
	bAbsoluteLocation = bInAbsoluteLocation;
	UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteRotation(bool bInAbsoluteRotation)
{
	bAbsoluteRotation = bInAbsoluteRotation;
	UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteScale(bool bInAbsoluteScale)
{
	bAbsoluteScale = bInAbsoluteScale;
	UpdateComponentToWorld();
}

// Sets all three flags before a single update, so listeners never see a half-switched state.
void USceneComponent::SetAbsolute(bool bNewAbsoluteLocation, bool bNewAbsoluteRotation, bool bNewAbsoluteScale)
{
	bAbsoluteLocation = bNewAbsoluteLocation;
	bAbsoluteRotation = bNewAbsoluteRotation;
	bAbsoluteScale = bNewAbsoluteScale;
	UpdateComponentToWorld();
}

// The axis getters read the cached ComponentToWorld and do not refresh it, so they are only as
// current as the last UpdateComponentToWorld.
FVector USceneComponent::GetForwardVector() const
{
	return ComponentToWorld.GetUnitAxis(EAxis::X);
}

FVector USceneComponent::GetRightVector() const
{
	return ComponentToWorld.GetUnitAxis(EAxis::Y);
}

FVector USceneComponent::GetUpVector() const
{
	return ComponentToWorld.GetUnitAxis(EAxis::Z);
}

void USceneComponent::SetWorldLocation(FVector NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetWorldLocationAndRotation(NewLocation, GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetWorldLocationAndRotation(GetComponentLocation(), NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetWorldLocationAndRotation(GetComponentLocation(), NewRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetWorldLocationAndRotation(NewLocation, NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

// The other world location and rotation setters end here. A registered component moves by delta
// through MoveComponent; an unregistered one has its relative values computed and stored directly.
void USceneComponent::SetWorldLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!bComponentToWorldUpdated)
	{
		UpdateComponentToWorld();
	}
	if (!IsRegistered())
	{
		// Not moving yet: compute the relative values directly.
		if (CheckStaticMobilityAndWarn(TEXT("move")))
		{
			return;
		}
		InternalSetWorldLocationAndRotation(NewLocation, NewRotation, false, Teleport);
		return;
	}
	MoveComponent(NewLocation - GetComponentLocation(), NewRotation, bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

// Finds the relative scale that gives the wanted world scale: world 6 under a parent scale of 2
// stores 3. An axis on which the parent's scale is zero gets 0, since no relative value could
// produce the wanted size there.
void USceneComponent::SetWorldScale3D(FVector NewScale)
{
	FVector NewRelScale = NewScale;
	if (AttachParent != nullptr && !bAbsoluteScale)
	{
		const FTransform ParentToWorld = GetParentTransform(AttachParent, AttachSocketName);
		NewRelScale = SafeDivide(NewScale, ParentToWorld.GetScale3D());
	}
	SetRelativeScale3D(NewRelScale);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// Checked before the scale is touched, so a refused call leaves the component wholly
	// unchanged.
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return;
	}
	SetWorldScale3D(NewTransform.GetScale3D());
	SetWorldLocationAndRotation(NewTransform.GetTranslation(), NewTransform.GetRotation(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetWorldLocationAndRotation(GetComponentLocation() + DeltaLocation, GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	AddWorldRotation(DeltaRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	const FQuat NewWorldRotation = DeltaRotation * GetComponentQuat();
	SetWorldLocationAndRotation(GetComponentLocation(), NewWorldRotation, bSweep, OutSweepHitResult, Teleport);
}

// Location and rotation are combined separately: the delta's rotation turns the component in place
// and doesn't swing it around the world origin, and the delta's scale is ignored. At (10, 0, 0), a
// delta of yaw 90 and translation (0, 0, 5) gives (10, 0, 5).
void USceneComponent::AddWorldTransform(const FTransform& DeltaTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	const FQuat NewWorldRotation = DeltaTransform.GetRotation() * GetComponentQuat();
	const FVector NewWorldLocation = DeltaTransform.GetTranslation() + GetComponentLocation();
	SetWorldLocationAndRotation(NewWorldLocation, NewWorldRotation, bSweep, OutSweepHitResult, Teleport);
}

// Attachment ----------------------------------------------------------------------------------------------

void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
	// Refuses self-attachment and cycles. The loops that climb AttachParent, such as
	// GetAttachmentRoot, would never end on a cycle. The rest of this method only links the two
	// components: relative values stay as they are, no attachment callbacks run and no world
	// transform is computed.
	if (InParent == this || (InParent != nullptr && InParent->IsAttachedTo(this)))
	{
		UE_LOG(LogActor, Warning, TEXT("SetupAttachment: %s cannot be attached to %s"), *GetName(), InParent ? *InParent->GetName() : TEXT("None"));
		return;
	}
	if (AttachParent != nullptr)
	{
		// Leaving the old list first keeps the entry unique, even when InParent is the parent the
		// component already has.
		AttachParent->AttachChildren.Remove(this);
	}
	AttachParent = InParent;
	AttachSocketName = InSocketName;
	// A component is in its parent's children exactly while it names that parent, so it is added
	// without a search.
	if (InParent != nullptr)
	{
		InParent->AttachChildren.Add(this);
	}
}

// True only for a strict ancestor, so a component is not attached to itself. The two walks agree
// only as long as AttachParent and AttachChildren mirror each other, so code that changes one has
// to change the other.
bool USceneComponent::IsAttachedTo(const USceneComponent* SomeBase) const
{
	if (SomeBase == nullptr || SomeBase == this)
	{
		return false;
	}
	// Up from this component and down SomeBase's subtree in turns, one step each: whichever walk ends
	// first answers. A leaf or a small subtree attached anywhere in a large tree, or any component
	// under a shallow parent, costs only its own few steps.
	struct FFrame
	{
		const USceneComponent* Component;
		int32 NextChild;
	};
	// An explicit stack for the depth-first walk down, holding for each open component the index
	// of its next child to look at. Nothing is pushed until the first step up has failed to
	// answer.
	std::vector<FFrame> Down;
	const USceneComponent* Up = AttachParent;
	bool bDownStarted = false;
	// Each pass takes one step up and one step down. If SomeBase has just two leaf children and
	// this component is deep in another branch, the first two passes look at those leaves and the
	// third finds the stack empty and returns false, however long the climb would have been.
	for (;;)
	{
		if (Up == nullptr)
		{
			return false;
		}
		if (Up == SomeBase)
		{
			return true;
		}
		Up = Up->AttachParent;

		if (!bDownStarted)
		{
			bDownStarted = true;
			if (SomeBase->AttachChildren.IsEmpty())
			{
				return false;
			}
			Down.push_back({SomeBase, 0});
		}
		// Drops components whose children have all been visited; an empty stack then means the
		// whole subtree was searched without meeting this component.
		while (!Down.empty() && Down.back().NextChild >= Down.back().Component->AttachChildren.Num())
		{
			Down.pop_back();
		}
		if (Down.empty())
		{
			return false;
		}
		// The index is advanced before anything is pushed, because push_back may move the frames
		// and make a reference to the last one invalid.
		const USceneComponent* Child = Down.back().Component->AttachChildren[Down.back().NextChild++];
		if (Child == this)
		{
			return true;
		}
		if (Child != nullptr && !Child->AttachChildren.IsEmpty())
		{
			Down.push_back({Child, 0});
		}
	}
}

// All refusals come before the first change, so a false return leaves the old attachment and
// transform intact. After that the order is: leave the old parent, link to the new one, rewrite
// the relative fields by the rules, notify, update the tree and weld last.
bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	if (Parent == nullptr)
	{
		UE_LOG(LogActor, Warning, TEXT("AttachToComponent: %s was given no parent"), *GetName());
		return false;
	}
	if (Parent == this)
	{
		UE_LOG(LogActor, Warning, TEXT("AttachToComponent: %s cannot be attached to itself"), *GetName());
		return false;
	}
	if (Parent->IsAttachedTo(this))
	{
		UE_LOG(LogActor, Warning, TEXT("AttachToComponent: attaching %s to %s would form a cycle"), *GetName(), *Parent->GetName());
		return false;
	}
	if (!IsValid(Parent) || IsGarbage() || Parent->IsBeingDestroyed() || IsBeingDestroyed())
	{
		UE_LOG(LogActor, Warning, TEXT("AttachToComponent: %s or its parent is being destroyed"), *GetName());
		return false;
	}
	if (!Parent->CanAttachAsChild(this, SocketName))
	{
		UE_LOG(LogActor, Warning, TEXT("AttachToComponent: %s does not accept %s as a child at socket %s"), *Parent->GetName(), *GetName(), *SocketName.ToString());
		return false;
	}
	// Keeps the rule that a static component never hangs from one that may move. SetMobility
	// upholds the same rule from the parent's side.
	if (Mobility == EComponentMobility::Static && Parent->Mobility != EComponentMobility::Static)
	{
		UE_LOG(LogActor, Warning, TEXT("AttachToComponent: static %s cannot be attached to %s, which may move"), *GetName(), *Parent->GetName());
		return false;
	}
	// Already attached as asked, which counts as success. The attachment rules are not applied, so
	// SnapToTarget doesn't snap again here.
	if (Parent == AttachParent && SocketName == AttachSocketName)
	{
		return true;
	}

	if (!bComponentToWorldUpdated)
	{
		UpdateComponentToWorld();
	}
	if (AttachParent != nullptr)
	{
		DetachFromComponent(FDetachmentTransformRules(AttachmentRules, true));
	}
	// Taken after the detach, because that runs its own update and may have changed
	// ComponentToWorld. The KeepWorld branches below restore this pose.
	const FTransform OldWorld = ComponentToWorld;

	AttachParent = Parent;
	AttachSocketName = SocketName;
	Parent->AttachChildren.Add(this);

	const FTransform SocketTransform = GetParentTransform(Parent, SocketName);
	switch (AttachmentRules.LocationRule)
	{
	case EAttachmentRule::KeepRelative:
		break;
	case EAttachmentRule::KeepWorld:
		// The inverse of CalcNewComponentToWorld: with the socket at (100, 0, 0), unrotated and
		// unscaled, and the old world location (130, 0, 0), the stored value is (30, 0, 0). An
		// absolute location holds world values, so it takes (130, 0, 0) as it is.
		RelativeLocation = bAbsoluteLocation ? OldWorld.GetTranslation() : SocketTransform.InverseTransformPosition(OldWorld.GetTranslation());
		break;
	case EAttachmentRule::SnapToTarget:
		// A relative zero lands on the socket. With an absolute location zero would mean the world
		// origin, so the socket's world location is stored instead.
		RelativeLocation = bAbsoluteLocation ? SocketTransform.GetTranslation() : FVector::ZeroVector;
		break;
	}
	switch (AttachmentRules.RotationRule)
	{
	case EAttachmentRule::KeepRelative:
		break;
	case EAttachmentRule::KeepWorld:
		RelativeRotation = bAbsoluteRotation ? OldWorld.Rotator() : (SocketTransform.GetRotation().Inverse() * OldWorld.GetRotation()).Rotator();
		break;
	case EAttachmentRule::SnapToTarget:
		RelativeRotation = bAbsoluteRotation ? SocketTransform.Rotator() : FRotator::ZeroRotator;
		break;
	}
	switch (AttachmentRules.ScaleRule)
	{
	case EAttachmentRule::KeepRelative:
		break;
	case EAttachmentRule::KeepWorld:
		// The division is per axis and gives 0 on an axis where the socket's scale is zero, so the
		// old world scale cannot be kept there.
		RelativeScale3D = bAbsoluteScale ? OldWorld.GetScale3D() : SafeDivide(OldWorld.GetScale3D(), SocketTransform.GetScale3D());
		break;
	case EAttachmentRule::SnapToTarget:
		RelativeScale3D = bAbsoluteScale ? SocketTransform.GetScale3D() : FVector::OneVector;
		break;
	}

	// Both callbacks run with the new links and relative values in place but before
	// ComponentToWorld is refreshed, so a handler that reads the world transform gets the earlier
	// one.
	OnAttachmentChanged();
	Parent->OnChildAttached(this);
	UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
	// A simulated body attached with welding becomes part of the body it is attached to.
	if (AttachmentRules.bWeldSimulatedBodies)
	{
		if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(this))
		{
			const UPrimitiveComponent* ParentPrimitive = Cast<UPrimitiveComponent>(Parent);
			// Welds if either side simulates physics. The parent may not be a primitive at all,
			// hence the null test before its body is read.
			if (Primitive->BodyInstance.bSimulatePhysics || (ParentPrimitive != nullptr && ParentPrimitive->GetBodyInstance()->bSimulatePhysics))
			{
				Primitive->WeldTo(Parent, SocketName);
			}
		}
	}
	return true;
}

// Does nothing without a parent. KeepWorld copies the old world values into the relative fields,
// since the two mean the same once there is no parent. KeepRelative leaves the numbers alone, so a
// component at relative (30, 0, 0) under a plain parent at (100, 0, 0) moves from world (130, 0,
// 0) to (30, 0, 0).
void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& DetachmentRules)
{
	if (AttachParent == nullptr)
	{
		return;
	}
	if (!bComponentToWorldUpdated)
	{
		UpdateComponentToWorld();
	}
	// The parent is remembered because AttachParent is cleared before OnChildDetached has to be
	// called on it.
	USceneComponent* OldParent = AttachParent;
	const FTransform OldWorld = ComponentToWorld;
	OldParent->AttachChildren.Remove(this);
	AttachParent = nullptr;
	AttachSocketName = NAME_None;

	switch (DetachmentRules.LocationRule)
	{
	case EDetachmentRule::KeepRelative:
		break;
	case EDetachmentRule::KeepWorld:
		RelativeLocation = OldWorld.GetTranslation();
		break;
	}
	switch (DetachmentRules.RotationRule)
	{
	case EDetachmentRule::KeepRelative:
		break;
	case EDetachmentRule::KeepWorld:
		RelativeRotation = OldWorld.Rotator();
		break;
	}
	switch (DetachmentRules.ScaleRule)
	{
	case EDetachmentRule::KeepRelative:
		break;
	case EDetachmentRule::KeepWorld:
		RelativeScale3D = OldWorld.GetScale3D();
		break;
	}
	OnAttachmentChanged();
	OldParent->OnChildDetached(this);
	UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
	if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(this); Primitive != nullptr && Primitive->IsWelded())
	{
		Primitive->UnWeldFromParent();
	}
}

AActor* USceneComponent::GetAttachParentActor() const
{
	return AttachParent ? AttachParent->GetOwner() : nullptr;
}

USceneComponent* USceneComponent::GetChildComponent(int32 ChildIndex) const
{
	return AttachChildren.IsValidIndex(ChildIndex) ? AttachChildren[ChildIndex] : nullptr;
}

// Replaces the contents of Children. A component's children are listed together, but the stack
// then takes the last one first: with children Left and Right, each having one child, the order is
// Left, Right, Right's child, Left's child. Don't rely on a strict depth-first or level order.
void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const
{
	Children.Reset();
	TArray<const USceneComponent*> Stack;
	Stack.Add(this);
	while (Stack.Num() > 0)
	{
		const USceneComponent* Current = Stack.Pop();
		for (USceneComponent* Child : Current->AttachChildren)
		{
			// Each component has one parent, so no child is met twice.
			if (Child != nullptr)
			{
				Children.Add(Child);
				if (bIncludeAllDescendants)
				{
					Stack.Add(Child);
				}
			}
		}
	}
}

// Lists the ancestors from the nearest parent up to the root; empty when unattached.
void USceneComponent::GetParentComponents(TArray<USceneComponent*>& Parents) const
{
	Parents.Reset();
	for (USceneComponent* Comp = AttachParent; Comp != nullptr; Comp = Comp->AttachParent)
	{
		Parents.Add(Comp);
	}
}

// Returns this component itself when it has no parent, so the result is never null.
USceneComponent* USceneComponent::GetAttachmentRoot() const
{
	const USceneComponent* Top = this;
	while (Top->AttachParent != nullptr)
	{
		Top = Top->AttachParent;
	}
	return const_cast<USceneComponent*>(Top);
}

AActor* USceneComponent::GetAttachmentRootActor() const
{
	USceneComponent* Root = GetAttachmentRoot();
	return Root ? Root->GetOwner() : nullptr;
}

// Sockets -----------------------------------------------------------------------------------------------

FTransform USceneComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	(void)InSocketName;
	// The name is ignored, so any name, even one that matches no socket, gives the component's own
	// transform. That is what lets children attached to a named socket still follow a plain
	// component.
	switch (TransformSpace)
	{
	case RTS_Actor:
	{
		const AActor* Owner = GetOwner();
		// Expresses the component relative to its actor; without an owner it falls back to the
		// world transform.
		return Owner ? ComponentToWorld.GetRelativeTransform(Owner->GetActorTransform()) : ComponentToWorld;
	}
	case RTS_Component:
	case RTS_ParentBoneSpace:
		// The component stands in for its own socket, so seen from its own space there is no
		// offset.
		return FTransform::Identity;
	case RTS_World:
	default:
		return ComponentToWorld;
	}
}

FVector USceneComponent::GetSocketLocation(FName InSocketName) const
{
	return GetSocketTransform(InSocketName, RTS_World).GetTranslation();
}

FRotator USceneComponent::GetSocketRotation(FName InSocketName) const
{
	return GetSocketTransform(InSocketName, RTS_World).Rotator();
}

FQuat USceneComponent::GetSocketQuaternion(FName InSocketName) const
{
	return GetSocketTransform(InSocketName, RTS_World).GetRotation();
}

bool USceneComponent::DoesSocketExist(FName InSocketName) const
{
	(void)InSocketName;
	return false;
}

bool USceneComponent::HasAnySockets() const
{
	return false;
}

void USceneComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	(void)OutSockets;
}

// Collects names through QuerySupportedSockets, which adds nothing in this class, so the list is
// empty here.
TArray<FName> USceneComponent::GetAllSocketNames() const
{
	TArray<FComponentSocketDescription> Sockets;
	QuerySupportedSockets(Sockets);
	TArray<FName> Names;
	for (const FComponentSocketDescription& Socket : Sockets)
	{
		Names.Add(Socket.Name);
	}
	return Names;
}

// Mobility and visibility ---------------------------------------------------------------------------------

void USceneComponent::SetMobility(EComponentMobility::Type NewMobility)
{
	if (NewMobility == Mobility)
	{
		return;
	}
	Mobility = NewMobility;
	// Lets the static-move warning appear again, since the earlier one was about the previous
	// mobility setting.
	bWarnedStaticMove = false;
	// A component that may move cannot stay under a static parent's children rule in reverse:
	// children of a component that becomes movable must be able to move too.
	if (NewMobility != EComponentMobility::Static)
	{
		for (USceneComponent* Child : AttachChildren)
		{
			if (Child != nullptr && Child->Mobility == EComponentMobility::Static)
			{
				// The recursion carries the change down through static descendants and stops at a
				// child that is already non-static. Such a child keeps its own mobility, even if
				// it differs from NewMobility.
				Child->SetMobility(NewMobility);
			}
		}
	}
}

// bHiddenInGame counts only in a game world, a world of type None or no world, so a component
// hidden in game can still show elsewhere. Parents are not consulted: hiding a parent affects its
// children only if the setter propagates.
bool USceneComponent::IsVisible() const
{
	if (!bVisible)
	{
		return false;
	}
	const UWorld* World = GetWorld();
	return !(bHiddenInGame && (World == nullptr || World->IsGameWorld() || World->WorldType == EWorldType::None));
}

void USceneComponent::SetVisibilityInternal(bool bNewVisibility, bool bPropagateToChildren)
{
	if (bVisible != bNewVisibility)
	{
		bVisible = bNewVisibility;
		OnVisibilityChanged();
	}
	if (bPropagateToChildren)
	{
		// The list of descendants is gathered before their callbacks run, so a handler that
		// changes attachments doesn't disturb the loop. A child that already has the wanted value
		// gets no callback, but the components below it are still reached.
		TArray<USceneComponent*> Descendants;
		GetChildrenComponents(true, Descendants);
		for (USceneComponent* Child : Descendants)
		{
			if (Child->bVisible != bNewVisibility)
			{
				Child->bVisible = bNewVisibility;
				Child->OnVisibilityChanged();
			}
		}
	}
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
	SetVisibilityInternal(bNewVisibility, bPropagateToChildren);
}

void USceneComponent::ToggleVisibility(bool bPropagateToChildren)
{
	// Descendants receive the new value of this component and are not each flipped, so a mixed
	// tree ends up uniform when propagating.
	SetVisibility(!bVisible, bPropagateToChildren);
}

// Works like SetVisibilityInternal on a separate flag: callbacks fire only for components whose
// value really changes.
void USceneComponent::SetHiddenInGameInternal(bool bNewHidden, bool bPropagateToChildren)
{
	if (bHiddenInGame != bNewHidden)
	{
		bHiddenInGame = bNewHidden;
		OnHiddenInGameChanged();
	}
	if (bPropagateToChildren)
	{
		TArray<USceneComponent*> Descendants;
		GetChildrenComponents(true, Descendants);
		for (USceneComponent* Child : Descendants)
		{
			if (Child->bHiddenInGame != bNewHidden)
			{
				Child->bHiddenInGame = bNewHidden;
				Child->OnHiddenInGameChanged();
			}
		}
	}
}

void USceneComponent::SetHiddenInGame(bool NewHidden, bool bPropagateToChildren)
{
	SetHiddenInGameInternal(NewHidden, bPropagateToChildren);
}

// Bounds --------------------------------------------------------------------------------------------------------

FBoxSphereBounds USceneComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// A plain component has no extent, so its bounds are a single point at its location.
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
}

void USceneComponent::UpdateBounds()
{
	if (bUseAttachParentBound && AttachParent != nullptr)
	{
		// Copies the parent's bounds as they stand now, which relies on PropagateTransformUpdate
		// refreshing a parent's bounds before it visits the children.
		Bounds = AttachParent->Bounds;
	}
	else
	{
		Bounds = CalcBounds(ComponentToWorld);
	}
}

// Registration ----------------------------------------------------------------------------------------------------

void USceneComponent::OnRegister()
{
	Super::OnRegister();
	// SetupAttachment links components without computing a world transform, so registration brings
	// the cache and the bounds in line with the final attachment.
	UpdateComponentToWorld();
}

void USceneComponent::OnUnregister()
{
	Super::OnUnregister();
}

// Unlinks the component from the tree before the base class destroys it. Children survive: with
// bPromoteChildren and a parent they move up to that parent, and otherwise they are detached, with
// KeepWorldTransform used in both cases.
void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
	// Guards against a second call while destruction is already under way.
	if (IsBeingDestroyed())
	{
		return;
	}
	AActor* Owner = GetOwner();
	if (bPromoteChildren && AttachParent == nullptr && Owner != nullptr && Owner->GetRootComponent() == this && AttachChildren.Num() > 0)
	{
		// The first child becomes the new root; the others move under it.
		USceneComponent* NewRoot = AttachChildren[0];
		// Detaching also takes the new root out of AttachChildren, so the copy made below doesn't
		// include it.
		NewRoot->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		Owner->SetRootComponent(NewRoot);
	}
	// A copy is needed because both detaching and attaching a child remove it from AttachChildren
	// during the loop.
	const TArray<USceneComponent*> Children = AttachChildren;
	for (USceneComponent* Child : Children)
	{
		if (Child != nullptr)
		{
			if (bPromoteChildren && AttachParent != nullptr)
			{
				Child->AttachToComponent(AttachParent, FAttachmentTransformRules::KeepWorldTransform);
			}
			else
			{
				Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
			}
		}
	}
	DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	// Still true when no child took over as root; clearing it keeps the actor from pointing at a
	// destroyed component.
	if (Owner != nullptr && Owner->GetRootComponent() == this)
	{
		Owner->SetRootComponent(nullptr);
	}
	Super::DestroyComponent(bPromoteChildren);
}

void USceneComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

void USceneComponent::BeginDestroy()
{
	// Children and parent may already be gone when the whole world is collected. A parent that the
	// same collection destroys lets go of all its children in its own turn: taking each child out
	// of its list would shift the list once per child (thousands under a flat scene's root).
	if (AttachParent != nullptr && !AttachParent->HasAnyFlags(RF_BeginDestroyed) && !AttachParent->IsUnreachable())
	{
		// Reached only for a parent that outlives this component, whose list would otherwise keep
		// a dangling pointer.
		AttachParent->AttachChildren.Remove(this);
	}
	for (USceneComponent* Child : AttachChildren)
	{
		// The last test spares a child that names another parent by now; clearing it would cut a
		// valid link.
		if (Child != nullptr && !Child->HasAnyFlags(RF_BeginDestroyed) && Child->AttachParent == this)
		{
			// Only the link is cut. During collection no callbacks run and no transforms are
			// recomputed, unlike in DetachFromComponent.
			Child->AttachParent = nullptr;
		}
	}
	AttachParent = nullptr;
	AttachChildren.Empty();
	Super::BeginDestroy();
}

/*
 * Keeps the dimensions of box, sphere and capsule components and turns them into bounds, query
 * geometry and sweep shapes. The stored sizes are unscaled; the component's scale is applied when
 * a getter or CalcBounds runs, so a change of transform needs no rewrite of them. The resizing
 * setters share one order: store the cleaned size, refresh the bounds, mark the render state, and
 * only then update overlaps, which need the new size.
 */
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/ShapeComponent.h"
#include "Components/SphereComponent.h"
#include "Engine/CollisionProfile.h"

UShapeComponent::UShapeComponent() : bDrawOnlyIfSelected(0), bUseSystemDefaultObstacleAreaClass(0)
{
	SetCollisionProfileName(UCollisionProfile::OverlapAllDynamic_ProfileName, false);
	CastShadow = 0;
	SetCanEverAffectNavigation(false);
}

// The smallest absolute axis scale, so a shape that can't stretch unevenly stays within the scaled
// space: (2, -3, 1.5) gives 1.5.
float UShapeComponent::GetShapeScale() const
{
	const FVector S = GetComponentTransform().GetScale3D().GetAbs();
	return float(FMath::Min(S.X, FMath::Min(S.Y, S.Z)));
}

// ---- Box

void UBoxComponent::SetBoxExtent(FVector InBoxExtent, bool bUpdateOverlaps)
{
	BoxExtent = InBoxExtent.GetAbs();
	UpdateBounds();
	MarkRenderStateDirty();
	if (bUpdateOverlaps && IsRegistered())
	{
		UpdateOverlaps();
	}
}

// The absolute scale keeps the extent positive when the component is mirrored.
FVector UBoxComponent::GetScaledBoxExtent() const
{
	return BoxExtent * GetComponentTransform().GetScale3D().GetAbs();
}

FBoxSphereBounds UBoxComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return FBoxSphereBounds(FBox(-BoxExtent, BoxExtent)).TransformBy(LocalToWorld);
}

// The trace-complex flag has no effect, since a box has no finer form. Resetting OutGeometry first
// clears whatever a reused structure held from another kind.
bool UBoxComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	OutGeometry = FPrimitiveCollisionGeometry();
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Box;
	OutGeometry.Center = GetComponentLocation();
	OutGeometry.Rotation = GetComponentQuat();
	OutGeometry.BoxExtent = GetScaledBoxExtent();
	return true;
}

FCollisionShape UBoxComponent::GetCollisionShape(float Inflation) const
{
	// Inflation is added after scaling, so it is in world units. A negative value may shrink the
	// box to nothing but not past it: extent 10 with inflation -15 gives 0, not -5.
	const FVector Extent = GetScaledBoxExtent() + FVector(Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector::ZeroVector));
}

// ---- Sphere

void USphereComponent::SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps)
{
	SphereRadius = FMath::Abs(InSphereRadius);
	UpdateBounds();
	MarkRenderStateDirty();
	if (bUpdateOverlaps && IsRegistered())
	{
		UpdateOverlaps();
	}
}

FBoxSphereBounds USphereComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// Built from the unscaled radius around the local origin; TransformBy adds the scale.
	return FBoxSphereBounds(FVector::ZeroVector, FVector(SphereRadius), SphereRadius).TransformBy(LocalToWorld);
}

bool USphereComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	OutGeometry = FPrimitiveCollisionGeometry();
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Sphere;
	OutGeometry.Center = GetComponentLocation();
	OutGeometry.Rotation = GetComponentQuat();
	OutGeometry.Radius = GetScaledSphereRadius();
	return true;
}

FCollisionShape USphereComponent::GetCollisionShape(float Inflation) const
{
	return FCollisionShape::MakeSphere(FMath::Max(0.f, GetScaledSphereRadius() + Inflation));
}

// ---- Capsule

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps)
{
	CapsuleRadius = FMath::Max(0.f, InRadius);
	// The radius must be stored first, because the half height includes the caps and can't be less
	// than it: a request for radius 50 and half height 30 stores 50 and 50.
	CapsuleHalfHeight = FMath::Max(CapsuleRadius, InHalfHeight);
	UpdateBounds();
	MarkRenderStateDirty();
	if (bUpdateOverlaps && IsRegistered())
	{
		UpdateOverlaps();
	}
}

// Applies the same limits as SetCapsuleSize but neither marks the render state nor updates
// overlaps, so it suits setup before the component is in use.
void UCapsuleComponent::InitCapsuleSize(float InRadius, float InHalfHeight)
{
	CapsuleRadius = FMath::Max(0.f, InRadius);
	CapsuleHalfHeight = FMath::Max(CapsuleRadius, InHalfHeight);
	UpdateBounds();
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
	const FVector S = GetComponentTransform().GetScale3D().GetAbs();
	// The cross-section stays round, so the smaller of the X and Y scales sets it.
	return CapsuleRadius * float(FMath::Min(S.X, S.Y));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
	const FVector S = GetComponentTransform().GetScale3D().GetAbs();
	// Squashing along Z can bring the half height below the radius, so the limit is applied again:
	// 88 at Z scale 0.25 is 22, raised to 34 for a radius of 34.
	return FMath::Max(CapsuleHalfHeight * float(S.Z), GetScaledCapsuleRadius());
}

FBoxSphereBounds UCapsuleComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FVector Extent(CapsuleRadius, CapsuleRadius, CapsuleHalfHeight);
	// The bounding sphere can use the half height because the tips are the farthest points from
	// the centre whenever the half height is at least the radius.
	return FBoxSphereBounds(FVector::ZeroVector, Extent, CapsuleHalfHeight).TransformBy(LocalToWorld);
}

bool UCapsuleComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	OutGeometry = FPrimitiveCollisionGeometry();
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Capsule;
	OutGeometry.Center = GetComponentLocation();
	OutGeometry.Rotation = GetComponentQuat();
	OutGeometry.Radius = GetScaledCapsuleRadius();
	OutGeometry.HalfHeight = GetScaledCapsuleHalfHeight();
	return true;
}

FCollisionShape UCapsuleComponent::GetCollisionShape(float Inflation) const
{
	// Both sizes grow by the same amount, so the half height stays at least the radius.
	return FCollisionShape::MakeCapsule(FMath::Max(0.f, GetScaledCapsuleRadius() + Inflation), FMath::Max(0.f, GetScaledCapsuleHalfHeight() + Inflation));
}

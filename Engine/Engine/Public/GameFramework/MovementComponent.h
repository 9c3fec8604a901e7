// UMovementComponent: moves its updated component (by default the owner's root) with a velocity,
// sweeping against the world and sliding along what it hits.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/HitResult.h"
#include "MovementComponent.generated.h"

UCLASS(Abstract)
class ENGINE_API UMovementComponent : public UActorComponent
{
	GENERATED_BODY()
public:
	UMovementComponent();

	UPROPERTY()
	TObjectPtr<USceneComponent> UpdatedComponent;

	UPROPERTY()
	TObjectPtr<UPrimitiveComponent> UpdatedPrimitive;

	UPROPERTY(EditAnywhere)
	FVector Velocity = FVector::ZeroVector;

	UPROPERTY(EditAnywhere)
	bool bConstrainToPlane = false;
	UPROPERTY(EditAnywhere)
	FVector PlaneConstraintNormal = FVector::ZeroVector;
	// A point of the constraint plane.
	UPROPERTY(EditAnywhere)
	FVector PlaneConstraintOrigin = FVector::ZeroVector;
	// Puts the updated component onto the plane when the component starts.
	UPROPERTY(EditAnywhere)
	bool bSnapToPlaneAtStart = false;
	UPROPERTY(EditAnywhere)
	bool bUpdateOnlyIfRendered = false;
	UPROPERTY(EditAnywhere)
	bool bAutoRegisterUpdatedComponent = true;

	virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
	virtual float GetGravityZ() const;
	virtual float GetMaxSpeed() const { return 0.0f; }
	virtual bool IsExceedingMaxSpeed(float MaxSpeed) const;
	virtual void StopMovementImmediately();
	virtual void UpdateComponentVelocity();
	FVector ConstrainDirectionToPlane(FVector Direction) const;
	FVector ConstrainLocationToPlane(FVector Location) const;
	void SetPlaneConstraintEnabled(bool bEnabled) { bConstrainToPlane = bEnabled; }
	void SetPlaneConstraintNormal(FVector PlaneNormal) { PlaneConstraintNormal = PlaneNormal.GetSafeNormal(); }
	void SetPlaneConstraintOrigin(FVector PlaneOrigin) { PlaneConstraintOrigin = PlaneOrigin; }
	// Moves the updated component onto the constraint plane (while the constraint is on).
	void SnapUpdatedComponentToPlane();

	// Moves the updated component by Delta; with bSweep the move stops at the first blocking hit.
	bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	bool MoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		ETeleportType Teleport = ETeleportType::None)
	{
		return MoveUpdatedComponent(Delta, NewRotation.Quaternion(), bSweep, OutHit, Teleport);
	}
	bool SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit,
		ETeleportType Teleport = ETeleportType::None);
	// A move that starts inside geometry first pushes the component out (GetPenetrationAdjustment,
	// ResolvePenetration) and then tries again.
	bool SafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult& OutHit,
		ETeleportType Teleport = ETeleportType::None)
	{
		return SafeMoveUpdatedComponent(Delta, NewRotation.Quaternion(), bSweep, OutHit, Teleport);
	}
	// The push out of a starting penetration: along the hit's normal by its depth and a little more.
	virtual FVector GetPenetrationAdjustment(const FHitResult& Hit) const;
	// Moves by Adjustment when that leaves the component free (else as far along it as it can go);
	// true when the component is free afterwards.
	virtual bool ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit, const FQuat& NewRotation);
	// The direction gravity pulls in.
	FVector GetGravityDirection() const { return FVector(0.0, 0.0, -1.0); }

	// Slides the rest of a blocked move along the hit surface; returns the fraction of Time used.
	virtual float SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact = false);
	virtual FVector ComputeSlideVector(const FVector& Delta, const float Time, const FVector& Normal, const FHitResult& Hit) const;

	// The one sweep every move goes through: the updated primitive's shape from Start to End,
	// ignoring the owner. False when nothing blocks.
	virtual bool SweepUpdatedShape(const FVector& Start, const FVector& End, const FQuat& Rotation, FHitResult& OutHit) const;

	void InitializeComponent() override;
	void OnRegister() override;
};

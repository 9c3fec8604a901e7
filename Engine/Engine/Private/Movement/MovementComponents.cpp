/*
 * Moves an actor's updated component by turning input, gravity and braking into a velocity and
 * sweeping the component through the world with it. The base layer handles plane constraints,
 * sweeps, push-out from overlaps and sliding; the pawn layer passes input through the owning pawn;
 * the floating and character layers integrate velocity each tick. For a character, the tick
 * consumes input into Acceleration, then PerformMovement handles jumps and launches, carries it
 * with its base, runs the routine for the current movement mode, turns it and records the base
 * again. Velocity, Acceleration, CurrentFloor and the saved base transform are members shared
 * between these steps, so their order matters.
 */
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "GameFramework/MovementComponent.h"
#include "GameFramework/PawnMovementComponent.h"

#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/WorldSettings.h"

namespace
{
	// Ticks shorter than this are skipped, and it also ends the sub-step loop in
	// ApplyVelocityBraking once no meaningful time is left.
	constexpr float MinTickTime = 1e-6f;
	// The capsule keeps this gap above its floor so that later sweeps do not start touching it.
	constexpr float FloorGap = 2.0f;
	// Below this speed ApplyVelocityBraking snaps to a full stop, but only when a braking
	// deceleration is in use; friction alone gets a far smaller threshold.
	constexpr float BrakeToStopVelocity = 10.0f;
}

// UMovementComponent ------------------------------------------------------------------------------

UMovementComponent::UMovementComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
	// The engine calls InitializeComponent only when this is set; without it the plane snap at
	// start would not run.
	bWantsInitializeComponent = true;
}

void UMovementComponent::OnRegister()
{
	Super::OnRegister();
	// A component assigned beforehand is kept; the owner's root is only the fallback.
	if (UpdatedComponent == nullptr && bAutoRegisterUpdatedComponent && GetOwner() != nullptr)
	{
		SetUpdatedComponent(GetOwner()->GetRootComponent());
	}
}

void UMovementComponent::InitializeComponent()
{
	Super::InitializeComponent();
	// Second try, for an owner that had no root component yet when OnRegister ran.
	if (UpdatedComponent == nullptr && bAutoRegisterUpdatedComponent && GetOwner() != nullptr)
	{
		SetUpdatedComponent(GetOwner()->GetRootComponent());
	}
	if (bSnapToPlaneAtStart)
	{
		SnapUpdatedComponentToPlane();
	}
}

// UpdatedPrimitive becomes null when the component is not a primitive. Sweeps then report no hit,
// so the component still moves but nothing blocks it.
void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	UpdatedComponent = NewUpdatedComponent;
	UpdatedPrimitive = Cast<UPrimitiveComponent>(NewUpdatedComponent);
}

float UMovementComponent::GetGravityZ() const
{
	const UWorld* World = GetWorld();
	const AWorldSettings* Settings = World ? World->GetWorldSettings(false, false) : nullptr;
	// Without a world or its settings, for example on a template object, gravity falls back to
	// -980 so that callers still get a downward pull.
	return Settings ? Settings->GetGravityZ() : -980.0f;
}

bool UMovementComponent::IsExceedingMaxSpeed(float MaxSpeed) const
{
	MaxSpeed = FMath::Max(0.0f, MaxSpeed);
	// Works on squares to avoid a root, so the factor below applies to squared speed: with a
	// maximum of 600 the limit is 363600, which a speed of 602 stays under and 603 exceeds. A
	// negative maximum counts as 0.
	const double MaxSpeedSquared = static_cast<double>(MaxSpeed) * MaxSpeed;
	// A 1% tolerance absorbs rounding.
	return Velocity.SizeSquared() > MaxSpeedSquared * 1.01;
}

void UMovementComponent::StopMovementImmediately()
{
	Velocity = FVector::ZeroVector;
	UpdateComponentVelocity();
}

void UMovementComponent::UpdateComponentVelocity()
{
	// Copies Velocity onto the component, where other code reads it. Changing Velocity alone does
	// not update that copy, so the tick and stop paths call this at their end.
	if (UpdatedComponent != nullptr)
	{
		UpdatedComponent->ComponentVelocity = Velocity;
	}
}

FVector UMovementComponent::ConstrainDirectionToPlane(FVector Direction) const
{
	// Removes the part of the vector along the plane normal. The normal need not have unit length:
	// with (0, 0, 2), a direction of (3, 4, 5) becomes (3, 4, 0). A zero normal means no
	// constraint.
	if (bConstrainToPlane && !PlaneConstraintNormal.IsNearlyZero())
	{
		const FVector N = PlaneConstraintNormal.GetSafeNormal();
		Direction = Direction - N * FVector::DotProduct(Direction, N);
	}
	return Direction;
}

FVector UMovementComponent::ConstrainLocationToPlane(FVector Location) const
{
	if (bConstrainToPlane && !PlaneConstraintNormal.IsNearlyZero())
	{
		// Only the offset from the plane origin is projected; projecting the location itself would
		// give a plane through the world origin instead.
		return PlaneConstraintOrigin + ConstrainDirectionToPlane(Location - PlaneConstraintOrigin);
	}
	return Location;
}

void UMovementComponent::SnapUpdatedComponentToPlane()
{
	if (UpdatedComponent != nullptr && bConstrainToPlane)
	{
		UpdatedComponent->SetWorldLocation(ConstrainLocationToPlane(UpdatedComponent->GetComponentLocation()));
	}
}

bool UMovementComponent::SweepUpdatedShape(const FVector& Start, const FVector& End, const FQuat& Rotation, FHitResult& OutHit) const
{
	const UWorld* World = GetWorld();
	if (World == nullptr || UpdatedPrimitive == nullptr)
	{
		return false;
	}
	// The owner is ignored, as otherwise the sweep would hit the actor's own components.
	FCollisionQueryParams Params(FName(TEXT("MovementSweep")), false, GetOwner());
	const FCollisionShape Shape = UpdatedPrimitive->GetCollisionShape();
	// The object type of the primitive serves as the trace channel, so the sweep is blocked by
	// what responds to that type.
	return World->SweepSingleByChannel(OutHit, Start, End, Rotation, UpdatedPrimitive->GetCollisionObjectType(), Shape, Params);
}

// Moves by the plane-constrained delta and stops at the first blocking hit. Returns true whenever
// there is a component to move, even if it was blocked at once, so callers must look at OutHit to
// learn how far it got. The new rotation is applied in either case.
bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
	if (UpdatedComponent == nullptr)
	{
		return false;
	}
	const FVector Move = ConstrainDirectionToPlane(Delta);
	const FVector Start = UpdatedComponent->GetComponentLocation();
	FVector End = Start + Move;
	FHitResult Hit;
	Hit.Time = 1.0f;
	bool bBlocked = false;
	if (bSweep && !Move.IsNearlyZero() && UpdatedPrimitive != nullptr && UpdatedPrimitive->IsCollisionEnabled())
	{
		bBlocked = SweepUpdatedShape(Start, End, NewRotation, Hit) && Hit.bBlockingHit;
		if (bBlocked)
		{
			if (Hit.bStartPenetrating)
			{
				// Already touching: stay, so that the caller can slide along the surface.
				End = Start;
			}
			else
			{
				// Stop just short of the surface.
				const double MoveSize = Move.Size();
				// Turns a gap of 0.1 units into a fraction of the move, capped at Hit.Time so the
				// component never ends up behind its start. A 10 unit move hit at time 0.5 gives a
				// pullback of 0.01 and ends 4.9 units along.
				const double Pullback = MoveSize > 0.0 ? FMath::Min(0.1 / MoveSize, static_cast<double>(Hit.Time)) : 0.0;
				End = Start + Move * FMath::Max(0.0, static_cast<double>(Hit.Time) - Pullback);
			}
		}
	}
	// The path was swept above, so this call places the component without sweeping again.
	UpdatedComponent->SetWorldLocationAndRotation(End, NewRotation, false, nullptr, Teleport);
	if (OutHit != nullptr)
	{
		*OutHit = bBlocked ? Hit : FHitResult();
		if (!bBlocked)
		{
			// Callers take 1 - Hit.Time as the part of the move still to do; a free move must
			// leave nothing over.
			OutHit->Time = 1.0f;
		}
	}
	return true;
}

// Like MoveUpdatedComponent, but a move that starts inside something is first pushed out and then
// tried again with the whole delta. If the push fails, OutHit still describes the overlap and the
// component stays where it was.
bool UMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit, ETeleportType Teleport)
{
	bool bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit, Teleport);
	if (bSweep && OutHit.bStartPenetrating && UpdatedComponent != nullptr)
	{
		if (ResolvePenetration(GetPenetrationAdjustment(OutHit), OutHit, NewRotation))
		{
			bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit, Teleport);
		}
	}
	return bMoved;
}

FVector UMovementComponent::GetPenetrationAdjustment(const FHitResult& Hit) const
{
	if (!Hit.bStartPenetrating)
	{
		return FVector::ZeroVector;
	}
	// A little beyond the surface, so the next sweep starts outside it.
	constexpr double PullBackDistance = 0.125;
	// A depth of 3 gives a push of 3.125 along the hit normal. A negative depth counts as 0, so
	// there is still a small push.
	const double Depth = FMath::Max(0.0, static_cast<double>(Hit.PenetrationDepth)) + PullBackDistance;
	return ConstrainDirectionToPlane(Hit.Normal * Depth);
}

bool UMovementComponent::ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit, const FQuat& NewRotation)
{
	(void)Hit;
	const FVector Adjust = ConstrainDirectionToPlane(Adjustment);
	// A push that the plane constraint cancels, or one with invalid numbers, cannot free the
	// component, so nothing is moved.
	if (UpdatedComponent == nullptr || UpdatedPrimitive == nullptr || Adjust.IsNearlyZero(1e-6) || Adjust.ContainsNaN())
	{
		return false;
	}
	const FVector Start = UpdatedComponent->GetComponentLocation();
	// Tests a place with a tiny sweep of 0.01 units. Only an overlap at the start counts as not
	// free; a surface just ahead does not matter, since the retried move will deal with it.
	const auto IsFreeAt = [this, &NewRotation, &Adjust](const FVector& Where) {
		FHitResult Test;
		const bool bHit = SweepUpdatedShape(Where, Where + Adjust.GetSafeNormal() * 0.01, NewRotation, Test);
		return !(bHit && Test.bBlockingHit && Test.bStartPenetrating);
	};
	if (IsFreeAt(Start + Adjust))
	{
		// Teleports, so that physics does not read the correction as real speed.
		UpdatedComponent->SetWorldLocationAndRotation(Start + Adjust, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
		return true;
	}
	// Wedged between two surfaces: twice the push, once, before giving up.
	if (IsFreeAt(Start + Adjust * 2.0))
	{
		UpdatedComponent->SetWorldLocationAndRotation(Start + Adjust * 2.0, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
		return true;
	}
	return false;
}

FVector UMovementComponent::ComputeSlideVector(const FVector& Delta, const float Time, const FVector& Normal, const FHitResult& Hit) const
{
	(void)Hit;
	// Flattens the delta onto the surface, scales it to the part of the move still left, then
	// applies the plane constraint, which the surface projection could otherwise break.
	return ConstrainDirectionToPlane(FVector::VectorPlaneProject(Delta, Normal) * Time);
}

// Spends the rest of a blocked move along the surface and returns the fraction of the original
// move covered that way. Hit is both input and output: it must hold the blocking hit on entry and
// is replaced by the result of the slide. Velocity is left alone.
float UMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact)
{
	(void)bHandleImpact;
	if (!Hit.bBlockingHit)
	{
		return 0.0f;
	}
	// Computed before the move below, because callers pass Hit.Normal as Normal and the move
	// overwrites Hit.
	const FVector SlideDelta = ComputeSlideVector(Delta, Time, Normal, Hit);
	// A slide that does not go forward would push the component back or make it jitter in a
	// corner. Hit keeps the first impact in this case.
	if (FVector::DotProduct(SlideDelta, Delta) <= 0.0)
	{
		return 0.0f;
	}
	const FQuat Rotation = UpdatedComponent ? UpdatedComponent->GetComponentQuat() : FQuat::Identity;
	SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
	return Hit.bBlockingHit ? Time * Hit.Time : Time;
}

// UPawnMovementComponent --------------------------------------------------------------------------

void UPawnMovementComponent::OnRegister()
{
	// Set before the base class registers, as that may already pick the updated component.
	PawnOwner = Cast<APawn>(GetOwner());
	Super::OnRegister();
}

void UPawnMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	Super::SetUpdatedComponent(NewUpdatedComponent);
	PawnOwner = Cast<APawn>(GetOwner());
}

void UPawnMovementComponent::AddInputVector(FVector WorldVector, bool bForce)
{
	// Input can arrive before registration has found the owner, so the lookup is repeated here.
	if (PawnOwner == nullptr)
	{
		PawnOwner = Cast<APawn>(GetOwner());
	}
	if (PawnOwner != nullptr)
	{
		PawnOwner->Internal_AddMovementInput(WorldVector, bForce);
	}
}

FVector UPawnMovementComponent::GetPendingInputVector() const
{
	return PawnOwner ? PawnOwner->Internal_GetPendingMovementInputVector() : FVector::ZeroVector;
}

FVector UPawnMovementComponent::GetLastInputVector() const
{
	return PawnOwner ? PawnOwner->Internal_GetLastMovementInputVector() : FVector::ZeroVector;
}

FVector UPawnMovementComponent::ConsumeInputVector()
{
	// Reads and clears the pawn's pending input in one step; GetPendingInputVector only looks at
	// it. Input that is not consumed adds up into a later tick.
	return PawnOwner ? PawnOwner->Internal_ConsumeMovementInputVector() : FVector::ZeroVector;
}

bool UPawnMovementComponent::IsMoveInputIgnored() const
{
	return PawnOwner != nullptr && PawnOwner->IsMoveInputIgnored();
}

// UFloatingPawnMovement ---------------------------------------------------------------------------

UFloatingPawnMovement::UFloatingPawnMovement() = default;

void UFloatingPawnMovement::ApplyControlInputToVelocity(float DeltaTime)
{
	// Clamping to length 1 stops diagonal input from being faster, while a half-pressed stick
	// keeps its length of 0.5 and so also halves the speed limit below.
	const FVector ControlAcceleration = GetPendingInputVector().GetClampedToMaxSize(1.0);
	const double AnalogInputModifier = ControlAcceleration.SizeSquared() > 0.0 ? ControlAcceleration.Size() : 0.0;
	const double MaxPawnSpeed = GetMaxSpeed() * AnalogInputModifier;
	const bool bExceedingMaxSpeed = IsExceedingMaxSpeed(static_cast<float>(MaxPawnSpeed));
	if (AnalogInputModifier > 0.0 && !bExceedingMaxSpeed)
	{
		// Turn towards the input quickly, then accelerate.
		if (Velocity.SizeSquared() > 0.0)
		{
			// Blends towards the input direction by a fraction of at most 1: a boost of 8 over
			// 0.025 seconds moves the velocity 20% of the way. The clamp keeps long frames from
			// overshooting.
			const double TimeScale = FMath::Clamp(DeltaTime * TurningBoost, 0.0f, 1.0f);
			Velocity = Velocity + (ControlAcceleration * Velocity.Size() - Velocity) * TimeScale;
		}
	}
	else if (Velocity.SizeSquared() > 0.0)
	{
		const FVector OldVelocity = Velocity;
		// Deceleration lowers the speed but stops at zero, so a long frame cannot reverse the
		// direction.
		const double VelSize = FMath::Max(Velocity.Size() - FMath::Abs(Deceleration) * DeltaTime, 0.0);
		Velocity = Velocity.GetSafeNormal() * VelSize;
		// When braking from above the limit, do not drop below it in one step. Without input the
		// limit is 0, so this cannot apply and braking runs on to a stop.
		if (bExceedingMaxSpeed && Velocity.SizeSquared() < MaxPawnSpeed * MaxPawnSpeed)
		{
			Velocity = OldVelocity.GetSafeNormal() * MaxPawnSpeed;
		}
	}
	// A pawn that is still too fast keeps its present speed as the cap, so input can steer it but
	// not speed it up, and it is not cut to the limit at once.
	const double NewMaxSpeed = IsExceedingMaxSpeed(static_cast<float>(MaxPawnSpeed)) ? Velocity.Size() : MaxPawnSpeed;
	Velocity += ControlAcceleration * FMath::Abs(Acceleration) * DeltaTime;
	Velocity = Velocity.GetClampedToMaxSize(NewMaxSpeed);
	// Must come last: the input was only peeked at above, and leaving it would apply it again next
	// tick.
	ConsumeInputVector();
}

void UFloatingPawnMovement::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (PawnOwner == nullptr || UpdatedComponent == nullptr || DeltaTime < MinTickTime)
	{
		return;
	}
	const AController* Controller = PawnOwner->GetController();
	if (Controller != nullptr && Controller->IsLocalController())
	{
		ApplyControlInputToVelocity(DeltaTime);
	}
	else
	{
		// Nobody steers the pawn from here, so the input is dropped rather than stored up.
		// Existing velocity still moves it below.
		ConsumeInputVector();
	}
	const FVector Delta = Velocity * DeltaTime;
	if (!Delta.IsNearlyZero(1e-6))
	{
		FHitResult Hit;
		const FQuat Rotation = UpdatedComponent->GetComponentQuat();
		SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
		if (Hit.bBlockingHit)
		{
			SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
		}
	}
	UpdateComponentVelocity();
}

// UCharacterMovementComponent ---------------------------------------------------------------------

UCharacterMovementComponent::UCharacterMovementComponent()
	: bJustTeleported(false)
{
}

void UCharacterMovementComponent::OnRegister()
{
	Super::OnRegister();
	// The owner is looked up here and again in SetUpdatedComponent, as either may be the first to
	// run.
	CharacterOwner = Cast<ACharacter>(GetOwner());
}

void UCharacterMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	Super::SetUpdatedComponent(NewUpdatedComponent);
	CharacterOwner = Cast<ACharacter>(GetOwner());
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
	switch (MovementMode.GetValue())
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return MaxWalkSpeed;
	case MOVE_Falling:
		return MaxWalkSpeed;
	case MOVE_Swimming:
		return MaxSwimSpeed;
	case MOVE_Flying:
		return MaxFlySpeed;
	case MOVE_Custom:
		return MaxCustomMovementSpeed;
	default:
		return 0.0f;
	}
}

float UCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
	switch (MovementMode.GetValue())
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return BrakingDecelerationWalking;
	case MOVE_Falling:
		return BrakingDecelerationFalling;
	case MOVE_Flying:
		return BrakingDecelerationFlying;
	default:
		return 0.0f;
	}
}

float UCharacterMovementComponent::GetGravityZ() const
{
	// Scales the world's gravity for this character alone; a scale of 0 makes PhysFalling drift
	// without falling.
	return Super::GetGravityZ() * GravityScale;
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
	// A custom sub-mode has meaning only with MOVE_Custom. Clearing it otherwise keeps the
	// comparison below from seeing a change where there is none.
	if (NewMovementMode != MOVE_Custom)
	{
		NewCustomMode = 0;
	}
	if (MovementMode == NewMovementMode && CustomMovementMode == NewCustomMode)
	{
		return;
	}
	const EMovementMode PrevMovementMode = MovementMode;
	const uint8 PrevCustomMode = CustomMovementMode;
	MovementMode = NewMovementMode;
	CustomMovementMode = NewCustomMode;
	// Called after both fields hold the new mode, since the handler reads them, and skipped when
	// nothing changed, so the owner is told only of real changes.
	OnMovementModeChanged(PrevMovementMode, PrevCustomMode);
}

void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
	if (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking)
	{
		Velocity.Z = 0.0;
		if (UpdatedComponent != nullptr)
		{
			// Entering a ground mode looks up the floor at once; ProcessLanded relies on this when
			// it calls AdjustFloorHeight straight after the switch.
			FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
		}
	}
	else
	{
		// Off the ground an old floor must not linger, or it would be taken for something to stand
		// on.
		CurrentFloor.Clear();
	}
	if (MovementMode == MOVE_None)
	{
		// A character without movement keeps no speed, input or launch for later.
		StopMovementImmediately();
		ConsumeInputVector();
		if (CharacterOwner != nullptr)
		{
			CharacterOwner->bPressedJump = false;
		}
	}
	if (CharacterOwner != nullptr)
	{
		// Told last, so that the owner sees the floor and velocity already fitted to the new mode.
		CharacterOwner->OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
	}
}

bool UCharacterMovementComponent::DoJump(bool bReplayingMoves)
{
	(void)bReplayingMoves;
	if (CharacterOwner == nullptr || !CharacterOwner->CanJump())
	{
		return false;
	}
	// A jump is refused when movement is held to a horizontal plane, where it could not rise.
	if (!bConstrainToPlane || FMath::Abs(PlaneConstraintNormal.Z) != 1.0)
	{
		// A jump lifts the vertical speed to JumpZVelocity but does not lower it: with 420, a
		// speed of -50 becomes 420 and one of 600 stays.
		Velocity.Z = FMath::Max(Velocity.Z, static_cast<double>(JumpZVelocity));
		SetMovementMode(MOVE_Falling);
		return true;
	}
	return false;
}

void UCharacterMovementComponent::Launch(const FVector& LaunchVel)
{
	// Only stored here; PerformMovement applies it on its next run. A second launch before then
	// replaces the first, and a zero vector counts as no launch.
	PendingLaunchVelocity = LaunchVel;
}

void UCharacterMovementComponent::StopActiveMovement()
{
	Super::StopActiveMovement();
	Acceleration = FVector::ZeroVector;
}

void UCharacterMovementComponent::StopMovementImmediately()
{
	Super::StopMovementImmediately();
	Acceleration = FVector::ZeroVector;
	PendingLaunchVelocity = FVector::ZeroVector;
}

float UCharacterMovementComponent::GetCapsuleHalfHeight() const
{
	if (CharacterOwner != nullptr && CharacterOwner->GetCapsuleComponent() != nullptr)
	{
		return CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	}
	return 0.0f;
}

bool UCharacterMovementComponent::IsWalkable(const FHitResult& Hit) const
{
	// The Z of a unit normal is the cosine of the slope. With a limit of 0.71, a slope of 44
	// degrees (0.719) is walkable and one of 46 degrees (0.695) is not.
	return Hit.bBlockingHit && Hit.ImpactNormal.Z >= WalkableFloorZ;
}

// Fills the result only for a blocking hit that does not start in overlap; otherwise it stays
// cleared, which callers read as no floor. A floor too steep to walk on is still reported, with
// bWalkableFloor false.
void UCharacterMovementComponent::FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult) const
{
	OutFloorResult.Clear();
	if (UpdatedComponent == nullptr)
	{
		return;
	}
	// Sweep the capsule straight down by the step height plus the floor gap.
	const float TraceDist = MaxStepHeight + FloorGap * 2.0f;
	FHitResult Hit;
	const FVector End = CapsuleLocation - FVector(0.0, 0.0, TraceDist);
	if (SweepUpdatedShape(CapsuleLocation, End, UpdatedComponent->GetComponentQuat(), Hit) && Hit.bBlockingHit && !Hit.bStartPenetrating)
	{
		OutFloorResult.bBlockingHit = true;
		OutFloorResult.HitResult = Hit;
		// Turns the hit fraction into units: with a step height of 45 the sweep is 49 long, and a
		// hit at time 0.1 means the floor is 4.9 below.
		OutFloorResult.FloorDist = static_cast<float>(Hit.Time * TraceDist);
		OutFloorResult.bWalkableFloor = IsWalkable(Hit);
	}
}

void UCharacterMovementComponent::AdjustFloorHeight()
{
	if (!CurrentFloor.IsWalkableFloor() || UpdatedComponent == nullptr)
	{
		return;
	}
	// Positive lifts, negative lowers: a floor 4.9 below gives -2.9, one 0.5 below gives 1.5.
	// Either way the gap ends at FloorGap. The shift is not swept; it relies on CurrentFloor
	// having been measured at the present location.
	const float Offset = FloorGap - CurrentFloor.FloorDist;
	if (FMath::Abs(Offset) > 0.01f)
	{
		UpdatedComponent->SetWorldLocation(UpdatedComponent->GetComponentLocation() + FVector(0.0, 0.0, Offset));
		CurrentFloor.FloorDist = FloorGap;
	}
}

FVector UCharacterMovementComponent::ScaleInputAcceleration(const FVector& InputVector) const
{
	return InputVector.GetClampedToMaxSize(1.0) * GetMaxAcceleration();
}

void UCharacterMovementComponent::ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration)
{
	if (Velocity.IsZero() || DeltaTime < MinTickTime)
	{
		return;
	}
	const float FrictionFactor = FMath::Max(0.0f, BrakingFrictionFactor);
	Friction = FMath::Max(0.0f, Friction * FrictionFactor);
	BrakingDeceleration = FMath::Max(0.0f, BrakingDeceleration);
	const bool bZeroFriction = Friction == 0.0f;
	const bool bZeroBraking = BrakingDeceleration == 0.0f;
	if (bZeroFriction && bZeroBraking)
	{
		return;
	}
	const FVector OldVel = Velocity;
	// Sub-steps keep strong friction stable.
	float RemainingTime = DeltaTime;
	const float MaxTimeStep = 1.0f / 33.0f;
	// The braking direction is fixed from the starting velocity, so the later sub-steps keep
	// pulling the same way.
	const FVector RevAccel = bZeroBraking ? FVector::ZeroVector : (-BrakingDeceleration * Velocity.GetSafeNormal());
	while (RemainingTime >= MinTickTime)
	{
		// A step of 0.1 seconds with friction runs as about 0.030, 0.030, 0.020 and 0.020. Halving
		// what is left avoids a tiny last step. Without friction the deceleration is constant, so
		// one step gives the same result.
		const float Dt = (RemainingTime > MaxTimeStep && !bZeroFriction) ? FMath::Min(MaxTimeStep, RemainingTime * 0.5f) : RemainingTime;
		RemainingTime -= Dt;
		Velocity = Velocity + ((-Friction) * Velocity + RevAccel) * Dt;
		// Velocity has reached zero or turned round; going on would make braking drive the
		// character backwards.
		if (FVector::DotProduct(Velocity, OldVel) <= 0.0)
		{
			Velocity = FVector::ZeroVector;
			return;
		}
	}
	if (Velocity.SizeSquared() <= UE_KINDA_SMALL_NUMBER || (!bZeroBraking && Velocity.SizeSquared() <= BrakeToStopVelocity * BrakeToStopVelocity))
	{
		Velocity = FVector::ZeroVector;
	}
}

// Updates Velocity from the member Acceleration in order: brake or turn, apply fluid drag, then
// accelerate under a speed cap. It moves nothing, and callers that need other values must set
// Acceleration first, as PhysFalling does.
void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration)
{
	if (DeltaTime < MinTickTime)
	{
		return;
	}
	Friction = FMath::Max(0.0f, Friction);
	const float MaxAccel = GetMaxAcceleration();
	const float MaxSpeed = GetMaxSpeed();
	const bool bZeroAcceleration = Acceleration.IsZero();
	const bool bVelocityOverMax = IsExceedingMaxSpeed(MaxSpeed);
	if (bZeroAcceleration || bVelocityOverMax)
	{
		const FVector OldVelocity = Velocity;
		const float ActualBrakingFriction = bUseSeparateBrakingFriction ? BrakingFriction : Friction;
		ApplyVelocityBraking(DeltaTime, ActualBrakingFriction, BrakingDeceleration);
		// Braking must not take a too-fast character below the maximum while it still pushes on.
		if (bVelocityOverMax && Velocity.SizeSquared() < static_cast<double>(MaxSpeed) * MaxSpeed && FVector::DotProduct(Acceleration, OldVelocity) > 0.0)
		{
			// With a maximum of 600, a speed of 620 braked to 590 is put back to 600 along the old
			// direction.
			Velocity = OldVelocity.GetSafeNormal() * MaxSpeed;
		}
	}
	else if (!bZeroAcceleration)
	{
		// Friction turns the velocity towards the input direction.
		const FVector AccelDir = Acceleration.GetSafeNormal();
		const double VelSize = Velocity.Size();
		// Swings the velocity towards the input without changing the target speed: friction 8 over
		// 0.05 seconds covers 40% of the difference. The limit of 1 prevents overshoot.
		Velocity = Velocity - (Velocity - AccelDir * VelSize) * FMath::Min(static_cast<double>(DeltaTime) * Friction, 1.0);
	}
	if (bFluid)
	{
		Velocity = Velocity * (1.0 - FMath::Min(static_cast<double>(Friction) * DeltaTime, 1.0));
	}
	if (!bZeroAcceleration)
	{
		const double AnalogModifier = MaxAccel > 0.0f ? FMath::Clamp(Acceleration.Size() / MaxAccel, 0.0, 1.0) : 0.0;
		const double MaxInputSpeed = FMath::Max(static_cast<double>(MaxSpeed) * AnalogModifier, 0.0);
		// Half input with a maximum of 600 caps the speed at 300. A character already faster keeps
		// its present speed as the cap, so accelerating cannot add to it and the slowdown is left
		// to braking.
		const double NewMaxInputSpeed = IsExceedingMaxSpeed(static_cast<float>(MaxInputSpeed)) ? Velocity.Size() : MaxInputSpeed;
		Velocity += Acceleration * DeltaTime;
		Velocity = Velocity.GetClampedToMaxSize(NewMaxInputSpeed);
	}
}

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (CharacterOwner == nullptr)
	{
		CharacterOwner = Cast<ACharacter>(GetOwner());
	}
	if (PawnOwner == nullptr)
	{
		PawnOwner = Cast<APawn>(GetOwner());
	}
	if (UpdatedComponent == nullptr || PawnOwner == nullptr || DeltaTime < MinTickTime)
	{
		return;
	}
	const ENetRole Role = PawnOwner->GetLocalRole();
	if (Role == ROLE_SimulatedProxy || IsDrivenByRemoteClient())
	{
		// Moved by what arrives: replicated movement here, the client's moves on the server.
		ConsumeInputVector();
		Acceleration = FVector::ZeroVector;
		if (Role == ROLE_Authority)
		{
			ServerCheckOwnChanges();
			// The client moved it: what it stands on now is found here, for the other copies.
			if (IsMovingOnGround())
			{
				FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
			}
			UpdateMovementBase();
		}
		return;
	}
	// Input is taken once and becomes this tick's Acceleration; without input it is zero, which
	// makes CalcVelocity brake.
	const FVector InputVector = ConsumeInputVector();
	Acceleration = ScaleInputAcceleration(ConstrainDirectionToPlane(InputVector));
	PerformMovement(DeltaTime);
	if (Role == ROLE_AutonomousProxy)
	{
		// Sent after PerformMovement, when location and velocity already hold the result of this
		// tick.
		ClientSendMove();
	}
}

// Runs one step of local movement. Jumps and launches come first because they can change the mode
// that the switch below picks. It expects UpdatedComponent to be set, which TickComponent has
// checked.
void UCharacterMovementComponent::PerformMovement(float DeltaTime)
{
	bJustTeleported = false;
	if (MovementMode == MOVE_None)
	{
		return;
	}
	if (CharacterOwner != nullptr)
	{
		CharacterOwner->CheckJumpInput(DeltaTime);
	}
	if (!PendingLaunchVelocity.IsZero())
	{
		// Replaces the velocity outright, including any jump made just above.
		Velocity = PendingLaunchVelocity;
		PendingLaunchVelocity = FVector::ZeroVector;
		SetMovementMode(MOVE_Falling);
	}
	// Carries the character with its floor before its own move, so that the move starts from the
	// right place. After a jump or launch it does nothing, as the character is no longer on the
	// ground.
	UpdateBasedMovement();
	switch (MovementMode.GetValue())
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		PhysWalking(DeltaTime);
		break;
	case MOVE_Falling:
		PhysFalling(DeltaTime);
		break;
	case MOVE_Flying:
	case MOVE_Swimming:
		PhysFlying(DeltaTime);
		break;
	default:
		break;
	}
	if (CharacterOwner != nullptr)
	{
		CharacterOwner->ClearJumpInput(DeltaTime);
	}
	PhysicsRotation(DeltaTime);
	// Comes after the move and the turn, so the base transform saved for the next tick matches the
	// final position.
	UpdateMovementBase();
	UpdateComponentVelocity();
}

void UCharacterMovementComponent::UpdateBasedMovement()
{
	const UPrimitiveComponent* Base = CharacterOwner ? CharacterOwner->GetMovementBase() : nullptr;
	// Only a base that is the same as last time can be compared with its saved transform; on a new
	// one the difference would be meaningless.
	if (Base == nullptr || UpdatedComponent == nullptr || !IsMovingOnGround() || OldBase.Get() != Base)
	{
		return;
	}
	const FQuat BaseQuat = Base->GetComponentQuat();
	const FVector BaseLocation = Base->GetComponentLocation();
	const FQuat Turn = BaseQuat * OldBaseQuat.Inverse();
	const FVector Here = UpdatedComponent->GetComponentLocation();
	// Keeps the character's offset from the base, turned with it. A base going from (0, 0, 0) to
	// (10, 0, 0) while turning 90 degrees takes a character from (100, 0, 0) to (10, 100, 0).
	const FVector Target = BaseLocation + Turn.RotateVector(Here - OldBaseLocation);
	// The capsule stays upright: only the base's turn about the vertical carries over.
	const double DeltaYaw = FRotator::NormalizeAxis(Turn.Rotator().Yaw);
	const FVector Delta = Target - Here;
	OldBaseLocation = BaseLocation;
	OldBaseQuat = BaseQuat;
	if (Delta.IsNearlyZero(1e-4) && FMath::Abs(DeltaYaw) < 1e-4)
	{
		return;
	}
	const FRotator Current = UpdatedComponent->GetComponentRotation();
	const FQuat NewRotation = FRotator(Current.Pitch, Current.Yaw + DeltaYaw, Current.Roll).Quaternion();
	FHitResult Hit;
	// Swept, so that a wall stops a character whose platform carries it past.
	MoveUpdatedComponent(Delta, NewRotation, true, &Hit);
	if (Hit.bBlockingHit && Hit.GetComponent() == Base)
	{
		// The base itself (rising into the capsule) does not stop it being carried.
		MoveUpdatedComponent(Target - UpdatedComponent->GetComponentLocation(), NewRotation, false);
	}
	// Turns the view by the same yaw, so the player keeps facing the same way relative to the
	// platform.
	if (AController* Controller = CharacterOwner->GetController(); Controller != nullptr && DeltaYaw != 0.0)
	{
		FRotator View = Controller->GetControlRotation();
		View.Yaw += DeltaYaw;
		Controller->SetControlRotation(View);
	}
}

void UCharacterMovementComponent::UpdateMovementBase()
{
	if (CharacterOwner == nullptr)
	{
		return;
	}
	// In the air or on a slope too steep to walk on there is no base, and the call below then
	// detaches the character.
	UPrimitiveComponent* Floor = IsMovingOnGround() && CurrentFloor.IsWalkableFloor() ? CurrentFloor.HitResult.GetComponent() : nullptr;
	if (Floor != CharacterOwner->GetMovementBase())
	{
		CharacterOwner->SetBase(Floor);
	}
	else
	{
		CharacterOwner->SaveRelativeBasedMovement();
	}
	// Read back from the owner rather than taken from Floor, so the saved transform belongs to the
	// base really in use.
	UPrimitiveComponent* Base = CharacterOwner->GetMovementBase();
	OldBase = Base;
	OldBaseLocation = Base ? Base->GetComponentLocation() : FVector::ZeroVector;
	OldBaseQuat = Base ? Base->GetComponentQuat() : FQuat::Identity;
}

void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
	// Turning towards the direction of movement, or towards where the controller looks, at the
	// rotation rate (yaw only: the capsule stays upright).
	double DesiredYaw = 0.0;
	if (bOrientRotationToMovement)
	{
		if (Acceleration.SizeSquared2D() <= UE_KINDA_SMALL_NUMBER)
		{
			// Without input there is no direction to face, so the present one is kept.
			return;
		}
		DesiredYaw = Acceleration.Rotation().Yaw;
	}
	else if (bUseControllerDesiredRotation && CharacterOwner != nullptr && CharacterOwner->GetController() != nullptr)
	{
		DesiredYaw = CharacterOwner->GetController()->GetDesiredRotation().Yaw;
	}
	else
	{
		return;
	}
	const FRotator Current = UpdatedComponent->GetComponentRotation();
	// Normalizing picks the shorter way round: from 170 to -170 the raw difference is -340, which
	// becomes 20.
	const double DeltaYaw = FRotator::NormalizeAxis(DesiredYaw - Current.Yaw);
	// A negative rate turns at once.
	const double MaxDelta = RotationRate.Yaw < 0.0 ? FMath::Abs(DeltaYaw) : RotationRate.Yaw * DeltaTime;
	// A rate of 360 over 0.02 seconds allows 7.2 degrees, so a turn of 20 takes several ticks and
	// ends exactly on the target.
	const double Step = FMath::Clamp(DeltaYaw, -MaxDelta, MaxDelta);
	if (Step != 0.0)
	{
		UpdatedComponent->SetWorldRotation(FRotator(Current.Pitch, Current.Yaw + Step, Current.Roll));
	}
}

void UCharacterMovementComponent::PhysWalking(float DeltaTime)
{
	// Walking is flat: height comes from ramps, steps and the floor adjustment, not from
	// Velocity.Z.
	Acceleration.Z = 0.0;
	Velocity.Z = 0.0;
	CalcVelocity(DeltaTime, GroundFriction, false, GetMaxBrakingDeceleration());
	const FVector Delta = Velocity * DeltaTime;
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	if (!Delta.IsNearlyZero(1e-6))
	{
		FHitResult Hit;
		SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
		if (Hit.bBlockingHit)
		{
			if (IsWalkable(Hit))
			{
				// A ramp: follow it.
				const FVector Remaining = Delta * (1.0 - Hit.Time);
				const FVector Along = FVector::VectorPlaneProject(Remaining, Hit.ImpactNormal);
				SafeMoveUpdatedComponent(Along, Rotation, true, Hit);
			}
			else if (!StepUp(Delta * (1.0 - Hit.Time), true))
			{
				// A wall too high to step onto: slide along it.
				SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
			}
		}
	}
	// The old floor result belongs to the place before the move, so it is measured again before
	// the height is corrected or the fall decided.
	FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
	if (CurrentFloor.IsWalkableFloor())
	{
		AdjustFloorHeight();
	}
	else
	{
		// Walked off an edge.
		SetMovementMode(MOVE_Falling);
	}
}

void UCharacterMovementComponent::PhysFalling(float DeltaTime)
{
	FVector FallAcceleration = Acceleration;
	FallAcceleration.Z = 0.0;
	FallAcceleration *= AirControl;
	const FVector OldVelocity = Velocity;
	// Lateral speed follows the (weak) air control; gravity acts on Z.
	{
		const FVector SavedAcceleration = Acceleration;
		// CalcVelocity reads the member, so it is swapped for the weakened one and put back after.
		// Its speed cap shrinks as well: with a maximum of 600 and an AirControl of 0.05, full
		// input builds up at most 30, while a faster sideways speed is kept.
		Acceleration = FallAcceleration;
		const double SavedZ = Velocity.Z;
		// Height is set aside so that friction, braking and the speed cap touch only sideways
		// motion, not the fall.
		Velocity.Z = 0.0;
		CalcVelocity(DeltaTime, FallingLateralFriction, false, BrakingDecelerationFalling);
		Velocity.Z = SavedZ;
		Acceleration = SavedAcceleration;
	}
	Velocity.Z += GetGravityZ() * DeltaTime;
	if (Velocity.Z < -TerminalVelocity)
	{
		Velocity.Z = -TerminalVelocity;
	}
	// Average of the velocities at the start and end of the step.
	const FVector Delta = (OldVelocity + Velocity) * 0.5 * DeltaTime;
	FHitResult Hit;
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
	if (!Hit.bBlockingHit)
	{
		return;
	}
	// A rising character that brushes a walkable slope does not land; only one moving level or
	// down does.
	if (IsWalkable(Hit) && Delta.Z <= 0.0)
	{
		ProcessLanded(Hit, DeltaTime * (1.0f - Hit.Time));
		return;
	}
	// Hit a wall or a ceiling: keep only the velocity along the surface.
	Velocity = FVector::VectorPlaneProject(Velocity, Hit.Normal);
	SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
	// The slide may have replaced Hit, so sliding down a wall onto walkable ground lands within
	// the same step.
	if (Hit.bBlockingHit && IsWalkable(Hit))
	{
		ProcessLanded(Hit, 0.0f);
	}
}

void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit, float RemainingTime)
{
	(void)RemainingTime;
	Velocity.Z = 0.0;
	// On a switch to a ground mode this also fills CurrentFloor, which the height adjustment on
	// the next line needs.
	SetMovementMode(DefaultLandMovementMode);
	AdjustFloorHeight();
	if (CharacterOwner != nullptr)
	{
		// Comes last, so that code reacting to the landing finds the new mode and height in place
		// and can start another jump or launch.
		CharacterOwner->Landed(Hit);
	}
}

void UCharacterMovementComponent::PhysFlying(float DeltaTime)
{
	// Fluid friction of the default volume, as flying has it.
	const float Friction = 0.5f * 0.3f;
	CalcVelocity(DeltaTime, Friction, true, GetMaxBrakingDeceleration());
	const FVector Delta = Velocity * DeltaTime;
	if (Delta.IsNearlyZero(1e-6))
	{
		return;
	}
	FHitResult Hit;
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
	if (!Hit.bBlockingHit)
	{
		return;
	}
	// Flying (or climbing) sideways into a low ledge steps up onto it, as walking does; moving
	// mostly up or down along a wall, or into a slope, slides.
	const double UpDown = Delta.GetSafeNormal().Z;
	// A near-vertical surface and a fairly level path: flying level or 20 degrees upwards (0.34)
	// may step, while 30 degrees up (0.5) or 15 degrees down (-0.26) slides.
	const bool bSideways = FMath::Abs(Hit.ImpactNormal.Z) < 0.2 && UpDown < 0.5 && UpDown > -0.2;
	if (!bSideways || !StepUp(Delta * (1.0 - Hit.Time), false))
	{
		SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
	}
}

// Tries to pass a low obstacle by moving up, then forward by the rest of the move. On failure the
// capsule is put back at its start. On success with bNeedWalkableFloor it is left raised, and
// PhysWalking lowers it; otherwise it is swept back down here.
bool UCharacterMovementComponent::StepUp(const FVector& Remaining, bool bNeedWalkableFloor)
{
	if (UpdatedComponent == nullptr || MaxStepHeight <= 0.0f)
	{
		return false;
	}
	const FVector Start = UpdatedComponent->GetComponentLocation();
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	FHitResult UpHit;
	SafeMoveUpdatedComponent(FVector(0.0, 0.0, MaxStepHeight), Rotation, true, UpHit);
	// Measured rather than assumed, as a low ceiling may stop the rise before MaxStepHeight.
	const double Raised = UpdatedComponent->GetComponentLocation().Z - Start.Z;
	FHitResult ForwardHit;
	SafeMoveUpdatedComponent(Remaining, Rotation, true, ForwardHit);
	// The forward move must go through in full; being blocked even partway counts as a wall.
	if (Raised <= UE_KINDA_SMALL_NUMBER || (ForwardHit.bBlockingHit && ForwardHit.Time < 1.0f))
	{
		UpdatedComponent->SetWorldLocation(Start);
		return false;
	}
	if (bNeedWalkableFloor)
	{
		// Walking settles on the new floor itself; it only needs to know there is one.
		FFindFloorResult StepFloor;
		FindFloor(UpdatedComponent->GetComponentLocation(), StepFloor);
		if (!StepFloor.IsWalkableFloor())
		{
			UpdatedComponent->SetWorldLocation(Start);
			return false;
		}
		// The floor sweep is longer than the rise, so the ledge is in reach. A capsule 2 above the
		// ground, raised by 45 over a ledge 20 high, finds it 27 below, and AdjustFloorHeight then
		// lowers it by 25.
		return true;
	}
	// Back down by what the step raised, onto the ledge.
	FHitResult DownHit;
	// Swept, so it stops on the ledge; if there is nothing beneath, the flyer just returns to its
	// former height.
	SafeMoveUpdatedComponent(FVector(0.0, 0.0, -Raised), Rotation, true, DownHit);
	return true;
}

// UCharacterMovementComponent: kinematic movement of a character's capsule: walking on floors that
// downward sweeps find, falling with gravity, flying (which climbing uses, with gravity off), with
// speeds, braking, steps and jumps. MOVE_None holds the character still.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "GameFramework/PawnMovementComponent.h"
#include "CharacterMovementComponent.generated.h"

class ACharacter;
class UCapsuleComponent;

// The floor under the capsule, as the last floor search found it.
struct ENGINE_API FFindFloorResult
{
	bool bBlockingHit = false;
	bool bWalkableFloor = false;
	float FloorDist = 0.0f;
	FHitResult HitResult;

	bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
	void Clear()
	{
		bBlockingHit = false;
		bWalkableFloor = false;
		FloorDist = 0.0f;
		HitResult = FHitResult();
	}
};

UCLASS()
class ENGINE_API UCharacterMovementComponent : public UPawnMovementComponent
{
	GENERATED_BODY()
public:
	UCharacterMovementComponent();

	UPROPERTY(EditAnywhere)
	float GravityScale = 1.0f;
	UPROPERTY(EditAnywhere)
	float MaxStepHeight = 45.0f;
	UPROPERTY(EditAnywhere)
	float JumpZVelocity = 420.0f;
	UPROPERTY(EditAnywhere)
	float MaxWalkSpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxWalkSpeedCrouched = 300.0f;
	UPROPERTY(EditAnywhere)
	float MaxFlySpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxSwimSpeed = 300.0f;
	UPROPERTY(EditAnywhere)
	float MaxCustomMovementSpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxAcceleration = 2048.0f;
	UPROPERTY(EditAnywhere)
	float BrakingFrictionFactor = 2.0f;
	UPROPERTY(EditAnywhere)
	float BrakingFriction = 0.0f;
	UPROPERTY(EditAnywhere)
	bool bUseSeparateBrakingFriction = false;
	UPROPERTY(EditAnywhere)
	float GroundFriction = 8.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationWalking = 2048.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationFalling = 0.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationFlying = 0.0f;
	UPROPERTY(EditAnywhere)
	float FallingLateralFriction = 0.0f;
	UPROPERTY(EditAnywhere)
	float AirControl = 0.05f;
	UPROPERTY(EditAnywhere)
	float TerminalVelocity = 4000.0f;
	// Steepest walkable floor, as the Z of its normal (cos 44.765 degrees).
	UPROPERTY(EditAnywhere)
	float WalkableFloorZ = 0.71f;
	UPROPERTY(EditAnywhere)
	bool bOrientRotationToMovement = false;
	// Turns the character towards its controller's desired rotation at RotationRate (when not
	// oriented to movement); the pawn should then not take the controller's yaw itself.
	UPROPERTY(EditAnywhere)
	bool bUseControllerDesiredRotation = false;
	UPROPERTY(EditAnywhere)
	FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
	// Flying that ignores the world's volumes (a cheat flag the game sets with MOVE_Flying).
	UPROPERTY(EditAnywhere)
	bool bCheatFlying = false;

	// Set by a teleport for the rest of the frame: the jump is not movement (cleared by the next update).
	uint8 bJustTeleported : 1;

	TEnumAsByte<EMovementMode> MovementMode = MOVE_Walking;
	uint8 CustomMovementMode = 0;
	TEnumAsByte<EMovementMode> DefaultLandMovementMode = MOVE_Walking;
	// The acceleration input produced this frame.
	FVector Acceleration = FVector::ZeroVector;
	FFindFloorResult CurrentFloor;

	virtual void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
	bool IsFalling() const override { return MovementMode == MOVE_Falling; }
	bool IsMovingOnGround() const override { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
	bool IsFlying() const override { return MovementMode == MOVE_Flying; }
	bool IsSwimming() const override { return MovementMode == MOVE_Swimming; }
	bool IsWalking() const { return IsMovingOnGround(); }
	float GetMaxSpeed() const override;
	virtual float GetMaxAcceleration() const { return MaxAcceleration; }
	virtual float GetMaxBrakingDeceleration() const;
	float GetGravityZ() const override;
	FVector GetCurrentAcceleration() const { return Acceleration; }
	ACharacter* GetCharacterOwner() const { return CharacterOwner; }

	// Starts a jump: upward velocity JumpZVelocity and falling. False when not allowed.
	virtual bool DoJump(bool bReplayingMoves = false);
	// Sets a velocity applied at the start of the next movement update.
	virtual void Launch(const FVector& LaunchVel);
	void StopMovementImmediately() override;
	void StopActiveMovement() override;
	// Searches the floor below the capsule (at most MaxStepHeight plus a small gap below it).
	virtual void FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult) const;
	virtual bool IsWalkable(const FHitResult& Hit) const;

	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;
	void OnRegister() override;

	// Network movement. The owning client moves its character itself and reports each changed
	// state to the server; the server takes a report that its speeds and the world allow, and
	// otherwise (or when server code moved the character or changed its mode) tells the client
	// where it is. The server does not move a character its client drives; other clients' copies
	// follow the replicated movement.
	UFUNCTION(Server, Unreliable, WithValidation)
	void ServerMove(float TimeStamp, FVector ClientLocation, FVector ClientVelocity, FRotator ClientRotation, uint8 ClientMovementMode, int32 CorrectionAck);
	UFUNCTION(Client, Reliable)
	void ClientAdjustPosition(int32 CorrectionId, FVector NewLocation, FVector NewVelocity, FRotator NewRotation, uint8 ServerMovementMode);
	// Distance a reported move may go beyond what the speeds allow (centimetres).
	UPROPERTY(EditAnywhere)
	float NetworkMoveTolerance = 50.0f;
	// Server: how many corrections were sent to the client.
	int32 GetNumServerCorrections() const { return NumServerCorrections; }
	// True on the server for a character that a remote client drives.
	bool IsDrivenByRemoteClient() const;

	// Velocity update of one step: accelerates with input, brakes without it.
	virtual void CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration);
	virtual void ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration);

protected:
	virtual void PerformMovement(float DeltaTime);
	virtual void PhysWalking(float DeltaTime);
	virtual void PhysFalling(float DeltaTime);
	virtual void PhysFlying(float DeltaTime);
	virtual void ProcessLanded(const FHitResult& Hit, float RemainingTime);
	// Tries to climb a step at most MaxStepHeight high: up, then Remaining forward (and, unless a
	// walkable floor is asked for, down again onto it). False, back where it began, when blocked.
	bool StepUp(const FVector& Remaining, bool bNeedWalkableFloor);
	virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode);
	virtual void PhysicsRotation(float DeltaTime);
	// Puts the capsule at the small gap above the found floor.
	void AdjustFloorHeight();
	// Carries a walking character with its base: when the base moved or turned since the last
	// update, the capsule moves (sweeping) and turns (yaw) as the base did, from where it is now.
	virtual void UpdateBasedMovement();
	// After moving: the walkable floor found becomes the base (none while not walking on one) and
	// the character's place on it is noted.
	void UpdateMovementBase();
	float GetCapsuleHalfHeight() const;
	FVector ScaleInputAcceleration(const FVector& InputVector) const;

	ACharacter* CharacterOwner = nullptr;
	FVector PendingLaunchVelocity = FVector::ZeroVector;
	// The base and its place when the movement last noted them.
	TWeakObjectPtr<UPrimitiveComponent> OldBase;
	FVector OldBaseLocation = FVector::ZeroVector;
	FQuat OldBaseQuat = FQuat::Identity;

private:
	void ClientSendMove();
	// Server: a correction when server code moved the character or changed its mode.
	void ServerCheckOwnChanges();
	void ServerSendCorrection();
	// Server: takes the client's state and moves the capsule to Target when the client could have
	// gone there (straight, or over a step); false, unchanged, when not.
	bool ServerSweepTo(const FVector& Target, const FRotator& ClientRotation, EMovementMode ClientMode, const FVector& ClientVelocity);
	float MaxNetworkSpeed() const;

	// Server state.
	float LastClientTimeStamp = -1.0f;
	double LastClientMoveServerTime = 0.0;
	FVector LastAcceptedLocation = FVector::ZeroVector;
	TEnumAsByte<EMovementMode> LastAcceptedMode = MOVE_None;
	bool bHasAcceptedMove = false;
	int32 CorrectionId = 0;
	int32 NumServerCorrections = 0;
	double LastCorrectionServerTime = 0.0;
	// Client state.
	int32 AckedCorrectionId = 0;
	FVector LastSentLocation = FVector::ZeroVector;
	FVector LastSentVelocity = FVector::ZeroVector;
	FRotator LastSentRotation = FRotator::ZeroRotator;
	uint8 LastSentMode = 0;
	bool bHasSentMove = false;
};

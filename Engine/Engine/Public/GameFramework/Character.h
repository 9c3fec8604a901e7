// ACharacter: a walking pawn with a capsule as its root and a character movement component; jumps.
// Its movement replicates: the owning client moves it, the server checks, other copies follow.
#pragma once

#include "CoreMinimal.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "Character.generated.h"

UCLASS()
class ENGINE_API ACharacter : public APawn
{
	GENERATED_BODY()
public:
	ACharacter();
	// Subclasses may ask for their own movement component class under CharacterMovementComponentName.
	explicit ACharacter(const FObjectInitializer& ObjectInitializer);

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
	UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
	UPawnMovementComponent* GetMovementComponent() const override { return CharacterMovement; }

	// Jumping: a held jump is applied by the movement component.
	UPROPERTY(EditAnywhere)
	int32 JumpMaxCount = 1;
	int32 JumpCurrentCount = 0;
	uint32 bPressedJump : 1;
	uint32 bWasJumping : 1;

	virtual void Jump();
	virtual void StopJumping();
	virtual bool CanJump() const;
	// Called by the movement component before it moves: starts a pressed jump.
	virtual void CheckJumpInput(float DeltaTime);
	virtual void ClearJumpInput(float DeltaTime);
	virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
	// The character hit a walkable floor while falling.
	virtual void Landed(const FHitResult& Hit);
	virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode = 0);
	bool IsJumpProvidingForce() const { return false; }

	DECLARE_MULTICAST_DELEGATE_OneParam(FLandedSignature, const FHitResult&);
	FLandedSignature LandedDelegate;

	// The movement mode as other machines' copies take it (they do not move themselves).
	UPROPERTY(ReplicatedUsing = OnRep_ReplicatedMovementMode)
	uint8 ReplicatedMovementMode = 0;
	UFUNCTION()
	virtual void OnRep_ReplicatedMovementMode();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	static FName CapsuleComponentName;
	static FName CharacterMovementComponentName;

protected:
	UPROPERTY()
	TObjectPtr<UCapsuleComponent> CapsuleComponent;

	UPROPERTY()
	TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};

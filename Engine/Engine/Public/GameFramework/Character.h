// ACharacter: a walking pawn with a capsule as its root, a skeletal mesh on the capsule and a
// character movement component; jumps.
// Its movement replicates: the owning client moves it, the server checks, other copies follow.
#pragma once

#include "CoreMinimal.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "Character.generated.h"

class UPrimitiveComponent;
class USkeletalMeshComponent;

// What a walking character stands on and where it stands on it: the component under the capsule
// and the capsule's place in that component's space. A character on a moving platform is carried
// with it, and other machines place their copy on the platform from this.
USTRUCT()
struct ENGINE_API FBasedMovementInfo
{
	GENERATED_BODY()

	UPROPERTY()
	TWeakObjectPtr<UPrimitiveComponent> MovementBase;
	// The capsule's centre in the base's space (unscaled).
	UPROPERTY()
	FVector Location = FVector::ZeroVector;
	// The capsule's rotation relative to the base's.
	UPROPERTY()
	FRotator Rotation = FRotator::ZeroRotator;

	bool HasRelativeLocation() const { return MovementBase.IsValid(); }
};

UCLASS()
class ENGINE_API ACharacter : public APawn
{
	GENERATED_BODY()
public:
	ACharacter();
	// Subclasses may ask for their own movement component class under CharacterMovementComponentName.
	explicit ACharacter(const FObjectInitializer& ObjectInitializer);

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
	USkeletalMeshComponent* GetMesh() const { return Mesh; }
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

	// The component the character stands on (null while falling or flying, or on nothing).
	UPrimitiveComponent* GetMovementBase() const { return BasedMovement.MovementBase.Get(); }
	// Takes NewBase as what the character stands on and notes its place on it now.
	virtual void SetBase(UPrimitiveComponent* NewBase);
	// Notes the character's place on its base (after it moved); the authority shares it.
	void SaveRelativeBasedMovement();
	const FBasedMovementInfo& GetBasedMovement() const { return BasedMovement; }

	// The base and the place on it, as the authority last noted them. A copy that does not move
	// itself puts the character at that place on the base (which may have moved since).
	UPROPERTY(ReplicatedUsing = OnRep_ReplicatedBasedMovement)
	FBasedMovementInfo ReplicatedBasedMovement;
	UFUNCTION()
	virtual void OnRep_ReplicatedBasedMovement();

	// The movement mode as other machines' copies take it (they do not move themselves).
	UPROPERTY(ReplicatedUsing = OnRep_ReplicatedMovementMode)
	uint8 ReplicatedMovementMode = 0;
	UFUNCTION()
	virtual void OnRep_ReplicatedMovementMode();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	static FName MeshComponentName;
	static FName CapsuleComponentName;
	static FName CharacterMovementComponentName;

protected:
	FBasedMovementInfo BasedMovement;

	UPROPERTY()
	TObjectPtr<UCapsuleComponent> CapsuleComponent;

	UPROPERTY()
	TObjectPtr<USkeletalMeshComponent> Mesh;

	UPROPERTY()
	TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};

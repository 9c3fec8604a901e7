/*
 * Builds two pawns: a walking character whose capsule is driven by a movement component, and a
 * free-flying default pawn with its own key bindings. For the character, button presses only set a
 * flag, which a later input check turns into at most one jump attempt per press; landing or a
 * ground movement mode resets the jump count. The character also records its place relative to the
 * component it stands on. The authority copies that record and the movement mode into replicated
 * fields, and simulated copies rebuild their position and mode from them.
 */
#include "GameFramework/Character.h"
#include "GameFramework/DefaultPawn.h"

#include "Components/InputComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "Math/RotationMatrix.h"
#include "GameFramework/PlayerInput.h"
#include "GameFramework/PlayerController.h"
#include "Net/UnrealNetwork.h"

FName ACharacter::MeshComponentName(TEXT("CharacterMesh0"));
FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));
FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));

ACharacter::ACharacter()
{
	bPressedJump = false;
	bWasJumping = false;
	// The capsule comes first because it is the root, the component that movement updates and the
	// mesh's parent.
	CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(CapsuleComponentName);
	// Radius and half height: the capsule is 68 wide and 176 tall.
	CapsuleComponent->InitCapsuleSize(34.0f, 88.0f);
	CapsuleComponent->SetCollisionProfileName(FName(TEXT("Pawn")));
	SetRootComponent(CapsuleComponent);
	CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>(CharacterMovementComponentName);
	CharacterMovement->SetUpdatedComponent(CapsuleComponent);
	CharacterMovement->SetIsReplicated(true);
	// The character's body: no mesh until a subclass or a scene gives one; traces see it as a pawn,
	// but it never blocks pawns, so that it cannot hold the capsule back.
	Mesh = CreateDefaultSubobject<USkeletalMeshComponent>(MeshComponentName);
	Mesh->SetupAttachment(CapsuleComponent);
	Mesh->SetCollisionProfileName(FName(TEXT("CharacterMesh")));
	SetReplicateMovement(true);
	// Only yaw follows the controller, so looking up or down does not tilt the upright capsule.
	bUseControllerRotationPitch = false;
	bUseControllerRotationYaw = true;
	bUseControllerRotationRoll = false;
	BaseEyeHeight = 64.0f;
}

ACharacter::ACharacter(const FObjectInitializer& ObjectInitializer) : ACharacter()
{
	(void)ObjectInitializer;
}

// Only records the press; CheckJumpInput acts on it.
void ACharacter::Jump()
{
	bPressedJump = true;
}

void ACharacter::StopJumping()
{
	bPressedJump = false;
}

// With JumpMaxCount at 2: a count of 0 needs ground, a count of 1 may jump in mid-air, and a count
// of 2 is refused.
bool ACharacter::CanJump() const
{
	if (CharacterMovement == nullptr)
	{
		return false;
	}
	if (JumpCurrentCount >= JumpMaxCount)
	{
		return false;
	}
	// The first jump needs ground under the feet; further jumps (double jumps) may start in the air.
	return JumpCurrentCount > 0 || CharacterMovement->IsMovingOnGround();
}

void ACharacter::CheckJumpInput(float DeltaTime)
{
	(void)DeltaTime;
	// bWasJumping marks the press as used, so holding the button does not jump again; it must be
	// released and pressed anew.
	if (bPressedJump && !bWasJumping && CharacterMovement != nullptr)
	{
		if (CharacterMovement->DoJump(false))
		{
			// Counts only jumps the movement component accepted, though a refused attempt still
			// uses up the press.
			++JumpCurrentCount;
		}
		bWasJumping = true;
	}
	else if (!bPressedJump)
	{
		bWasJumping = false;
	}
}

void ACharacter::ClearJumpInput(float DeltaTime)
{
	(void)DeltaTime;
}

// An axis that is not overridden adds to the current velocity. Moving at (300, 0, -200), a launch
// of (0, 0, 600) gives (300, 0, 400), or (300, 0, 600) with bZOverride set.
void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
	if (CharacterMovement == nullptr)
	{
		return;
	}
	FVector FinalVel = LaunchVelocity;
	const FVector Velocity = GetVelocity();
	if (!bXYOverride)
	{
		FinalVel.X += Velocity.X;
		FinalVel.Y += Velocity.Y;
	}
	if (!bZOverride)
	{
		FinalVel.Z += Velocity.Z;
	}
	CharacterMovement->Launch(FinalVel);
}

void ACharacter::Landed(const FHitResult& Hit)
{
	JumpCurrentCount = 0;
	LandedDelegate.Broadcast(Hit);
}

void ACharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Both fields go to simulated proxies alone, since the owning client runs its own movement and
	// would be disturbed by them.
	DOREPLIFETIME_CONDITION(ACharacter, ReplicatedMovementMode, COND_SimulatedOnly);
	DOREPLIFETIME_CONDITION(ACharacter, ReplicatedBasedMovement, COND_SimulatedOnly);
}

void ACharacter::SetBase(UPrimitiveComponent* NewBase)
{
	if (NewBase != nullptr && NewBase->GetOwner() == this)
	{
		// A character never stands on itself.
		NewBase = nullptr;
	}
	// Setting the same base again does nothing, so the stored offset is not refreshed here; that
	// takes a call to SaveRelativeBasedMovement.
	if (NewBase == BasedMovement.MovementBase.Get())
	{
		return;
	}
	BasedMovement = FBasedMovementInfo();
	BasedMovement.MovementBase = NewBase;
	SaveRelativeBasedMovement();
}

// Stores the character's place in the base's own frame, so it stays valid while the base moves and
// turns. With the base at (100, 0, 0) turned 90 degrees in yaw and the character at (100, 50, 0),
// the offset (0, 50, 0) is stored as (50, 0, 0). Without a base the record is cleared.
void ACharacter::SaveRelativeBasedMovement()
{
	if (const UPrimitiveComponent* Base = BasedMovement.MovementBase.Get())
	{
		const FQuat BaseQuat = Base->GetComponentQuat();
		BasedMovement.Location = BaseQuat.UnrotateVector(GetActorLocation() - Base->GetComponentLocation());
		BasedMovement.Rotation = (BaseQuat.Inverse() * GetActorQuat()).Rotator();
	}
	else
	{
		BasedMovement = FBasedMovementInfo();
	}
	if (HasAuthority())
	{
		// Writing this field is what sends the new base to the simulated copies, so only the
		// authority does it.
		ReplicatedBasedMovement = BasedMovement;
	}
}

void ACharacter::OnRep_ReplicatedBasedMovement()
{
	// Only a copy that others move takes the place; the authority and the owning client move
	// the character themselves.
	if (GetLocalRole() != ROLE_SimulatedProxy)
	{
		return;
	}
	// Taken over before the checks below, so the base is known here even when the position is not
	// applied.
	BasedMovement = ReplicatedBasedMovement;
	const UPrimitiveComponent* Base = BasedMovement.MovementBase.Get();
	if (Base == nullptr || BasedMovement.Location.ContainsNaN() || BasedMovement.Rotation.ContainsNaN())
	{
		return;
	}
	// Only a base whose place every machine shares (it replicates) says more than the replicated
	// location; something each machine places itself may stand elsewhere here.
	const AActor* BaseOwner = Base->GetOwner();
	if (BaseOwner == nullptr || !BaseOwner->GetIsReplicated())
	{
		return;
	}
	const FQuat BaseQuat = Base->GetComponentQuat();
	// Reverses SaveRelativeBasedMovement using the base's place on this machine. A stored (50, 0,
	// 0) on a base now at (200, 0, 0) with 90 degrees of yaw gives (200, 50, 0).
	const FVector Location = Base->GetComponentLocation() + BaseQuat.RotateVector(BasedMovement.Location);
	// The base's rotation has to be the left factor, as the stored one was made with its inverse
	// on the left. The move is a teleport without a sweep, so nothing in between can stop it.
	SetActorLocationAndRotation(Location, BaseQuat * BasedMovement.Rotation.Quaternion(), false, nullptr, ETeleportType::TeleportPhysics);
}

void ACharacter::OnRep_ReplicatedMovementMode()
{
	// The mode arrives as a plain byte, so it is checked against the enum's range before the cast.
	if (CharacterMovement != nullptr && ReplicatedMovementMode < MOVE_MAX)
	{
		CharacterMovement->SetMovementMode(static_cast<EMovementMode>(ReplicatedMovementMode));
	}
}

void ACharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
	(void)PrevMovementMode;
	(void)PreviousCustomMode;
	// Only the authority publishes the mode; a mode applied from replication is not written back
	// on a client.
	if (HasAuthority() && CharacterMovement != nullptr)
	{
		ReplicatedMovementMode = static_cast<uint8>(CharacterMovement->MovementMode.GetValue());
	}
	// Restores the jumps on any change to a ground mode, including one that does not pass through
	// Landed.
	if (CharacterMovement != nullptr && CharacterMovement->IsMovingOnGround())
	{
		JumpCurrentCount = 0;
	}
}

// ADefaultPawn -----------------------------------------------------------------------------------

ADefaultPawn::ADefaultPawn()
{
	bAddDefaultMovementBindings = true;
	CollisionComponent = CreateDefaultSubobject<USphereComponent>(FName(TEXT("CollisionComponent0")));
	// False skips the overlap update, which has no use while the pawn is still being constructed.
	CollisionComponent->SetSphereRadius(35.0f, false);
	CollisionComponent->SetCollisionProfileName(FName(TEXT("Pawn")));
	SetRootComponent(CollisionComponent);
	UFloatingPawnMovement* Movement = CreateDefaultSubobject<UFloatingPawnMovement>(FName(TEXT("MovementComponent0")));
	Movement->SetUpdatedComponent(CollisionComponent);
	MovementComponent = Movement;
	BaseEyeHeight = 0.0f;
	// Unlike the character, this pawn takes on the full control rotation, as it flies and has no
	// upright stance to keep.
	bUseControllerRotationPitch = true;
	bUseControllerRotationYaw = true;
	bUseControllerRotationRoll = true;
}

namespace
{
	// Opposite keys share one axis with opposite scales, so W and S held together cancel out to 0.
	// The axis names must match those bound in SetupPlayerInputComponent exactly, or the keys
	// drive nothing.
	void AddDefaultPawnMappings(UPlayerInput* PlayerInput)
	{
		if (PlayerInput == nullptr)
		{
			return;
		}
		const FName Forward(TEXT("DefaultPawn_MoveForward"));
		const FName Right(TEXT("DefaultPawn_MoveRight"));
		const FName Up(TEXT("DefaultPawn_MoveUp"));
		const FName Turn(TEXT("DefaultPawn_Turn"));
		const FName LookUp(TEXT("DefaultPawn_LookUp"));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Forward, EKeys::W, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Forward, EKeys::S, -1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Forward, EKeys::Up, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Forward, EKeys::Down, -1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Forward, EKeys::Gamepad_LeftY, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Right, EKeys::A, -1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Right, EKeys::D, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Right, EKeys::Gamepad_LeftX, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Up, EKeys::E, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Up, EKeys::Q, -1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(Turn, EKeys::MouseX, 1.0f));
		PlayerInput->AddAxisMapping(FInputAxisKeyMapping(LookUp, EKeys::MouseY, -1.0f));
	}
}

void ADefaultPawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	if (!bAddDefaultMovementBindings || PlayerInputComponent == nullptr)
	{
		return;
	}
	// Key mappings belong to a player's input object, so they need a player controller; the axis
	// bindings below are made either way.
	if (APlayerController* PC = Cast<APlayerController>(GetController()))
	{
		AddDefaultPawnMappings(PC->PlayerInput);
	}
	PlayerInputComponent->BindAxis(FName(TEXT("DefaultPawn_MoveForward")), this, &ADefaultPawn::MoveForward);
	PlayerInputComponent->BindAxis(FName(TEXT("DefaultPawn_MoveRight")), this, &ADefaultPawn::MoveRight);
	PlayerInputComponent->BindAxis(FName(TEXT("DefaultPawn_MoveUp")), this, &ADefaultPawn::MoveUp_World);
	// The cast makes the object's type agree with the APawn member function being bound.
	PlayerInputComponent->BindAxis(FName(TEXT("DefaultPawn_Turn")), static_cast<APawn*>(this), &APawn::AddControllerYawInput);
	PlayerInputComponent->BindAxis(FName(TEXT("DefaultPawn_LookUp")), static_cast<APawn*>(this), &APawn::AddControllerPitchInput);
}

// Uses the control rotation with its pitch, so looking up and moving forward also climbs. An axis
// binding reports 0 while no key is held, and that is skipped.
void ADefaultPawn::MoveForward(float Val)
{
	if (Val != 0.0f && Controller != nullptr)
	{
		const FRotationMatrix R(GetControlRotation());
		AddMovementInput(R.GetScaledAxis(EAxis::X), Val);
	}
}

void ADefaultPawn::MoveRight(float Val)
{
	if (Val != 0.0f && Controller != nullptr)
	{
		const FRotationMatrix R(GetControlRotation());
		AddMovementInput(R.GetScaledAxis(EAxis::Y), Val);
	}
}

// Follows the world's up axis whatever the view, so unlike the other two moves it needs no
// controller.
void ADefaultPawn::MoveUp_World(float Val)
{
	if (Val != 0.0f)
	{
		AddMovementInput(FVector::UpVector, Val);
	}
}

// For inputs that give a rate, such as a stick, rather than a distance, as the mouse does. Scaling
// by frame time keeps the turn speed independent of frame rate: a rate of 0.5 with BaseTurnRate 45
// and a 0.02 s frame adds 0.45. Without a world it adds 0.
void ADefaultPawn::TurnAtRate(float Rate)
{
	const UWorld* World = GetWorld();
	AddControllerYawInput(Rate * BaseTurnRate * (World ? World->GetDeltaSeconds() : 0.0f));
}

void ADefaultPawn::LookUpAtRate(float Rate)
{
	const UWorld* World = GetWorld();
	AddControllerPitchInput(Rate * BaseLookUpRate * (World ? World->GetDeltaSeconds() : 0.0f));
}

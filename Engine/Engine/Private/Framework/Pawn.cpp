/*
 * Implements the pawn's side of possession, its movement input and its view. PossessedBy and
 * UnPossessed keep the controller, owner and player state in step, and Restart prepares a
 * possessed pawn for play, creating its input component when the controller is local. Movement
 * input is added up over a frame and taken out once by consuming it, through the movement
 * component if there is one and otherwise through the pawn's own vectors. Look input goes the
 * other way, to the controller, whose rotation returns through FaceRotation.
 */
#include "GameFramework/Pawn.h"
#include "UObject/UObjectGlobals.h"

#include "Components/InputComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/InputSettings.h"
#include "GameFramework/PawnMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"

APawn::APawn()
{
	PrimaryActorTick.bCanEverTick = true;
	bUseControllerRotationPitch = false;
	// By default the pawn turns with the controller's yaw but does not pitch or roll with it.
	bUseControllerRotationYaw = true;
	bUseControllerRotationRoll = false;
	SetReplicates(true);
	NetPriority = 3.0f;
}

void APawn::PostInitializeComponents()
{
	Super::PostInitializeComponents();
}

void APawn::BeginPlay()
{
	Super::BeginPlay();
	// A pawn placed for a local player is possessed by that player's controller.
	if (AutoPossessPlayer != EAutoReceiveInput::Disabled && Controller == nullptr && GetNetMode() != NM_Client)
	{
		// The first player has the enum value 1, so subtracting one gives an index from zero.
		const int32 PlayerIndex = static_cast<int32>(AutoPossessPlayer) - 1;
		UWorld* World = GetWorld();
		if (World)
		{
			int32 Index = 0;
			for (const TWeakObjectPtr<AActor>& Weak : World->GetPlayerControllerActors())
			{
				APlayerController* PC = Cast<APlayerController>(Weak.Get());
				// Index advances only for local controllers, because the tests before it stop the
				// evaluation. Among remote, local A and local B, index 1 picks B.
				if (PC && PC->IsLocalController() && Index++ == PlayerIndex)
				{
					if (PC->GetPawn())
					{
						// The controller gives up its present pawn before it takes this one.
						PC->UnPossess();
					}
					PC->Possess(this);
					break;
				}
			}
		}
	}
}

void APawn::Destroyed()
{
	// Runs before the base class, while the controller link is still intact.
	DetachFromControllerPendingDestroy();
	Super::Destroyed();
}

void APawn::SetPlayerState(APlayerState* NewPlayerState)
{
	// The old state is cleared only if it still points here; it may already belong to another
	// pawn.
	if (PlayerState != nullptr && PlayerState->GetPawn() == this)
	{
		PlayerState->SetPawnPrivate(nullptr);
	}
	PlayerState = NewPlayerState;
	if (PlayerState != nullptr)
	{
		PlayerState->SetPawnPrivate(this);
	}
}

bool APawn::IsControlled() const
{
	return Controller != nullptr;
}

bool APawn::IsPlayerControlled() const
{
	return Controller != nullptr && Controller->IsPlayerController();
}

bool APawn::IsLocallyControlled() const
{
	return Controller != nullptr && Controller->IsLocalController();
}

UPawnMovementComponent* APawn::GetMovementComponent() const
{
	return FindComponentByClass<UPawnMovementComponent>();
}

// Scales the direction without normalising it, so a longer vector gives more input. bForce adds it
// even while the controller ignores move input.
void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
	if (UPawnMovementComponent* Movement = GetMovementComponent())
	{
		Movement->AddInputVector(WorldDirection * ScaleValue, bForce);
	}
	else
	{
		Internal_AddMovementInput(WorldDirection * ScaleValue, bForce);
	}
}

FVector APawn::ConsumeMovementInputVector()
{
	if (UPawnMovementComponent* Movement = GetMovementComponent())
	{
		return Movement->ConsumeInputVector();
	}
	return Internal_ConsumeMovementInputVector();
}

FVector APawn::GetPendingMovementInputVector() const
{
	return ControlInputVector;
}

FVector APawn::GetLastMovementInputVector() const
{
	return LastControlInputVector;
}

bool APawn::IsMoveInputIgnored() const
{
	return Controller != nullptr && Controller->IsMoveInputIgnored();
}

void APawn::Internal_AddMovementInput(FVector WorldAccel, bool bForce)
{
	if (bForce || !IsMoveInputIgnored())
	{
		ControlInputVector += WorldAccel;
	}
}

// Hands out the input gathered so far and clears it, so a second call in the same frame returns
// zero. The amount stays readable as the last input.
FVector APawn::Internal_ConsumeMovementInputVector()
{
	LastControlInputVector = ControlInputVector;
	ControlInputVector = FVector::ZeroVector;
	return LastControlInputVector;
}

// Yaw, pitch and roll input are dropped unless a local player's controller possesses the pawn. The
// controller applies its own scale.
void APawn::AddControllerYawInput(float Val)
{
	if (Val != 0.0f)
	{
		if (APlayerController* PC = Cast<APlayerController>(Controller))
		{
			if (PC->IsLocalPlayerController())
			{
				PC->AddYawInput(Val);
			}
		}
	}
}

void APawn::AddControllerPitchInput(float Val)
{
	if (Val != 0.0f)
	{
		if (APlayerController* PC = Cast<APlayerController>(Controller))
		{
			if (PC->IsLocalPlayerController())
			{
				PC->AddPitchInput(Val);
			}
		}
	}
}

void APawn::AddControllerRollInput(float Val)
{
	if (Val != 0.0f)
	{
		if (APlayerController* PC = Cast<APlayerController>(Controller))
		{
			if (PC->IsLocalPlayerController())
			{
				PC->AddRollInput(Val);
			}
		}
	}
}

FRotator APawn::GetControlRotation() const
{
	return Controller != nullptr ? Controller->GetControlRotation() : FRotator::ZeroRotator;
}

// Without a controller this falls back to the actor's rotation, whereas GetControlRotation returns
// zero.
FRotator APawn::GetViewRotation() const
{
	return Controller != nullptr ? Controller->GetControlRotation() : GetActorRotation();
}

FRotator APawn::GetBaseAimRotation() const
{
	return GetViewRotation();
}

FVector APawn::GetPawnViewLocation() const
{
	return GetActorLocation() + FVector(0.0, 0.0, BaseEyeHeight);
}

void APawn::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetPawnViewLocation();
	OutRotation = GetViewRotation();
}

// Axes whose flag is off keep the actor's value. With yaw alone enabled, a control rotation of
// pitch 30, yaw 90 turns an actor at pitch 0, yaw 10 to pitch 0, yaw 90.
void APawn::FaceRotation(FRotator NewControlRotation, float DeltaTime)
{
	(void)DeltaTime;
	if (bUseControllerRotationPitch || bUseControllerRotationYaw || bUseControllerRotationRoll)
	{
		const FRotator Current = GetActorRotation();
		if (!bUseControllerRotationPitch)
		{
			NewControlRotation.Pitch = Current.Pitch;
		}
		if (!bUseControllerRotationYaw)
		{
			NewControlRotation.Yaw = Current.Yaw;
		}
		if (!bUseControllerRotationRoll)
		{
			NewControlRotation.Roll = Current.Roll;
		}
		SetActorRotation(NewControlRotation);
	}
}

void APawn::PossessedBy(AController* NewController)
{
	AController* const OldController = Controller;
	Controller = NewController;
	// The controller owns its pawn, so the pawn uses the controller's connection.
	SetOwner(NewController);
	ForceNetUpdate();
	// A controller without a player state leaves the pawn's present one in place.
	if (Controller != nullptr && Controller->PlayerState != nullptr)
	{
		SetPlayerState(Controller->PlayerState);
	}
	// Being possessed again by the same controller sends no change notification and keeps
	// PreviousController.
	if (OldController != NewController)
	{
		PreviousController = OldController;
		NotifyControllerChanged();
	}
}

void APawn::UnPossessed()
{
	// Remembered because Controller is cleared before the notification, which should already see
	// the pawn as free.
	AController* const OldController = Controller;
	ForceNetUpdate();
	SetPlayerState(nullptr);
	Controller = nullptr;
	SetOwner(nullptr);
	// The input component belongs to the possession that made it.
	DestroyPlayerInputComponent();
	if (OldController != nullptr)
	{
		PreviousController = OldController;
		NotifyControllerChanged();
	}
}

void APawn::Restart()
{
	if (UPawnMovementComponent* Movement = GetMovementComponent())
	{
		Movement->StopMovementImmediately();
	}
	// Throws away input gathered before the restart, so that it does not move the pawn.
	ConsumeMovementInputVector();
	if (APlayerController* PC = Cast<APlayerController>(Controller))
	{
		if (PC->IsLocalController())
		{
			PawnClientRestart();
		}
	}
}

void APawn::PawnClientRestart()
{
	APlayerController* PC = Cast<APlayerController>(Controller);
	if (PC == nullptr || !PC->IsLocalController())
	{
		return;
	}
	// An existing component is kept, so calling this again does not bind the input twice.
	// UnPossessed destroys it, and the next possession builds a new one.
	if (InputComponent == nullptr)
	{
		InputComponent = CreatePlayerInputComponent();
		if (InputComponent != nullptr)
		{
			// Bindings are made before the component is registered.
			SetupPlayerInputComponent(InputComponent);
			InputComponent->RegisterComponent();
		}
	}
}

void APawn::NotifyControllerChanged()
{
}

void APawn::SpawnDefaultController()
{
}

void APawn::DetachFromControllerPendingDestroy()
{
	if (Controller != nullptr && Controller->GetPawn() == this)
	{
		AController* OldController = Controller;
		OldController->PawnPendingDestroy(this);
		// PawnPendingDestroy may already have released the pawn, so the pointer is read again
		// rather than taken from OldController.
		if (Controller != nullptr)
		{
			Controller->UnPossess();
			Controller = nullptr;
		}
	}
}

// Completes the link when the controller arrives by replication, but does not replace a pawn the
// controller already has.
void APawn::OnRep_Controller()
{
	if (Controller != nullptr && Controller->GetPawn() == nullptr)
	{
		Controller->SetPawn(this);
	}
}

UInputComponent* APawn::CreatePlayerInputComponent()
{
	static const FName InputComponentName(TEXT("PawnInputComponent0"));
	return NewObject<UInputComponent>(this, UInputSettings::GetDefaultInputComponentClass(), InputComponentName);
}

void APawn::DestroyPlayerInputComponent()
{
	if (InputComponent != nullptr)
	{
		InputComponent->DestroyComponent();
		InputComponent = nullptr;
	}
}

void APawn::EnableInput(APlayerController* PlayerController) { SwitchOwnInput(PlayerController, Controller, true); }

void APawn::DisableInput(APlayerController* PlayerController) { SwitchOwnInput(PlayerController, Controller, false); }

FVector APawn::GetVelocity() const
{
	// A movement component's velocity takes precedence over the base actor's.
	if (UPawnMovementComponent* Movement = GetMovementComponent())
	{
		return Movement->Velocity;
	}
	return Super::GetVelocity();
}

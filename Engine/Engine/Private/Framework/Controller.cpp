/*
 * Ties a controller to the pawn it drives and keeps both sides of that link in step. Possess and
 * UnPossess check authority and broadcast changes, OnPossess and OnUnPossess do the work, and
 * SetPawn stores the result. A client receives Pawn by replication instead and enters through
 * OnRep_Pawn. The player state is spawned and destroyed here too, and view queries go to the pawn
 * while there is one.
 */
#include "GameFramework/Controller.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PawnMovementComponent.h"
#include "GameFramework/PlayerState.h"

AController::AController()
{
	// A transform so that controllers have a location and rotation of their own.
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("TransformComponent0"))));
	PrimaryActorTick.bCanEverTick = true;
	bIsPlayerController = false;
	bWantsPlayerState = false;
	bOnlyRelevantToOwner = true;
	SetHidden(true);
	StateName = FName(TEXT("Inactive"));
}

void AController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	if (IsValid(this) && GetWorld())
	{
		GetWorld()->AddController(this);
		// A controller starts facing the way it was spawned.
		ControlRotation = GetActorRotation();
		ControlRotation.Roll = 0.0;
	}
}

void AController::Destroyed()
{
	// Logout runs while PlayerState is still set; CleanupPlayerState then clears it.
	if (HasAuthority() && PlayerState != nullptr)
	{
		// A player controller leaving the world logs out.
		if (AGameModeBase* GameMode = GetWorld() ? GetWorld()->GetAuthGameMode() : nullptr)
		{
			GameMode->Logout(this);
		}
		CleanupPlayerState();
	}
	// Without this the pawn would go on pointing at a destroyed controller.
	if (Pawn != nullptr && HasAuthority())
	{
		UnPossess();
	}
	if (UWorld* World = GetWorld())
	{
		World->RemoveController(this);
	}
	Super::Destroyed();
}

void AController::Possess(APawn* InPawn)
{
	if (!HasAuthority())
	{
		return;
	}
	APawn* CurrentPawn = GetPawn();
	const bool bNotificationRequired = CurrentPawn != InPawn;
	OnPossess(InPawn);
	APawn* NewPawn = GetPawn();
	// Compares the outcome, not the request: Possess(nullptr) leaves the old pawn in place and
	// broadcasts nothing. Going from pawn A to B broadcasts twice, (A, null) from the inner
	// UnPossess and then (A, B) here.
	if (bNotificationRequired && NewPawn != CurrentPawn)
	{
		OnPossessedPawnChanged.Broadcast(CurrentPawn, NewPawn);
	}
}

void AController::UnPossess()
{
	if (!HasAuthority())
	{
		return;
	}
	APawn* CurrentPawn = GetPawn();
	if (CurrentPawn == nullptr)
	{
		return;
	}
	OnUnPossess();
	if (GetPawn() != CurrentPawn)
	{
		OnPossessedPawnChanged.Broadcast(CurrentPawn, GetPawn());
	}
}

void AController::OnPossess(APawn* InPawn)
{
	if (InPawn == nullptr || !IsValid(InPawn))
	{
		return;
	}
	// The previous controller lets go first, so that its UnPossessed call on the pawn comes before
	// PossessedBy and cannot undo it.
	if (InPawn->Controller != nullptr && InPawn->Controller != this)
	{
		InPawn->Controller->UnPossess();
	}
	if (GetPawn() != nullptr && GetPawn() != InPawn)
	{
		UnPossess();
	}
	InPawn->PossessedBy(this);
	SetPawn(InPawn);
	// Control starts out facing the way the pawn does, and is set before Restart runs.
	SetControlRotation(InPawn->GetActorRotation());
	InPawn->Restart();
}

void AController::OnUnPossess()
{
	if (Pawn != nullptr)
	{
		// The pawn is told while Pawn still points at it; SetPawn(nullptr) then drops the link.
		Pawn->UnPossessed();
	}
	SetPawn(nullptr);
}

void AController::SetPawn(APawn* InPawn)
{
	// Setting the same pawn again leaves OldPawn alone.
	if (Pawn != InPawn)
	{
		OldPawn = Pawn;
	}
	Pawn = InPawn;
	// Null when the pawn is not a character.
	Character = Cast<ACharacter>(InPawn);
}

void AController::PawnPendingDestroy(APawn* InPawn)
{
	if (InPawn != nullptr && InPawn == Pawn)
	{
		UnPossess();
	}
}

void AController::SetControlRotation(const FRotator& NewRotation)
{
	ControlRotation = NewRotation;
}

void AController::SetInitialLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	SetActorLocationAndRotation(NewLocation, NewRotation, false, nullptr, ETeleportType::ResetPhysics);
	// The control rotation is stored apart from the actor's, so both are set.
	SetControlRotation(NewRotation);
}

// Does nothing on clients, where the player state arrives by replication.
void AController::InitPlayerState()
{
	UWorld* World = GetWorld();
	if (World == nullptr || GetNetMode() == NM_Client)
	{
		return;
	}
	AGameModeBase* GameMode = World->GetAuthGameMode();
	UClass* StateClass = GameMode && GameMode->PlayerStateClass ? GameMode->PlayerStateClass.Get() : APlayerState::StaticClass();
	FActorSpawnParameters SpawnInfo;
	SpawnInfo.Owner = this;
	SpawnInfo.Instigator = GetInstigator();
	// Overlapping geometry must not stop the spawn.
	SpawnInfo.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	SpawnInfo.ObjectFlags |= RF_Transient;
	PlayerState = World->SpawnActor<APlayerState>(StateClass, SpawnInfo);
}

void AController::CleanupPlayerState()
{
	if (PlayerState != nullptr)
	{
		PlayerState->Destroy();
		PlayerState = nullptr;
	}
}

bool AController::IsLocalController() const
{
	const ENetMode NetMode = GetNetMode();
	if (NetMode == NM_Standalone)
	{
		return true;
	}
	if (NetMode == NM_Client && GetLocalRole() == ROLE_AutonomousProxy)
	{
		return true;
	}
	// On a server, a remote autonomous proxy means that a client drives this controller. One with
	// authority and no such remote, an AI's for example, is driven here.
	if (GetRemoteRole() != ROLE_AutonomousProxy && GetLocalRole() == ROLE_Authority)
	{
		return true;
	}
	return false;
}

AActor* AController::GetViewTarget() const
{
	if (Pawn != nullptr)
	{
		return Pawn;
	}
	return const_cast<AController*>(this);
}

void AController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	GetActorEyesViewPoint(OutLocation, OutRotation);
}

void AController::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	if (Pawn != nullptr)
	{
		Pawn->GetActorEyesViewPoint(OutLocation, OutRotation);
	}
	else
	{
		OutLocation = GetActorLocation();
		OutRotation = GetControlRotation();
	}
}

void AController::SetIgnoreMoveInput(bool bNewMoveInput)
{
	// Counts requests, so callers can nest: true, true, false leaves 1 and input is still ignored.
	// An extra false stays at 0.
	IgnoreMoveInput = bNewMoveInput ? IgnoreMoveInput + 1 : (IgnoreMoveInput > 0 ? IgnoreMoveInput - 1 : 0);
}

void AController::SetIgnoreLookInput(bool bNewLookInput)
{
	IgnoreLookInput = bNewLookInput ? IgnoreLookInput + 1 : (IgnoreLookInput > 0 ? IgnoreLookInput - 1 : 0);
}

void AController::StopMovement()
{
	if (Pawn != nullptr)
	{
		if (UPawnMovementComponent* Movement = Pawn->GetMovementComponent())
		{
			Movement->StopMovementImmediately();
		}
	}
}

void AController::OnRep_Pawn()
{
	// Pawn already holds the replicated value, so what this call refreshes is Character.
	SetPawn(Pawn);
}

void AController::OnRep_PlayerState()
{
	if (PlayerState != nullptr)
	{
		PlayerState->SetOwner(this);
	}
}

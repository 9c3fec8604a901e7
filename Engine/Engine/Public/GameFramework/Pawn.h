// APawn: an actor a controller can possess. It gathers movement input for its movement component,
// forwards look input to its player controller, and creates its player input component on possession.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "GameFramework/Actor.h"
#include "Pawn.generated.h"

class AController;
class APlayerController;
class APlayerState;
class UInputComponent;
class UPawnMovementComponent;

UCLASS()
class ENGINE_API APawn : public AActor
{
	GENERATED_BODY()
public:
	APawn();

	UPROPERTY(ReplicatedUsing = OnRep_Controller)
	AController* Controller = nullptr;

	AController* PreviousController = nullptr;

	// Whether the actor's rotation follows the control rotation on each axis.
	UPROPERTY(EditAnywhere)
	uint32 bUseControllerRotationPitch : 1;
	UPROPERTY(EditAnywhere)
	uint32 bUseControllerRotationYaw : 1;
	UPROPERTY(EditAnywhere)
	uint32 bUseControllerRotationRoll : 1;

	// Height of the eyes above the actor's location.
	UPROPERTY(EditAnywhere)
	float BaseEyeHeight = 64.0f;

	EAutoReceiveInput::Type AutoPossessPlayer = EAutoReceiveInput::Disabled;

	AController* GetController() const { return Controller; }
	template <class T>
	T* GetController() const
	{
		return Cast<T>(Controller);
	}
	APlayerState* GetPlayerState() const { return PlayerState; }
	template <class T>
	T* GetPlayerState() const
	{
		return Cast<T>(PlayerState);
	}
	void SetPlayerState(APlayerState* NewPlayerState);

	bool IsControlled() const;
	bool IsPlayerControlled() const;
	virtual bool IsLocallyControlled() const;
	bool IsLocallyViewed() const { return IsLocallyControlled(); }

	// Movement input: summed until the movement component consumes it.
	virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
	FVector ConsumeMovementInputVector();
	FVector GetPendingMovementInputVector() const;
	FVector GetLastMovementInputVector() const;
	virtual UPawnMovementComponent* GetMovementComponent() const;
	void Internal_AddMovementInput(FVector WorldAccel, bool bForce = false);
	FVector Internal_ConsumeMovementInputVector();
	FVector Internal_GetPendingMovementInputVector() const { return ControlInputVector; }
	FVector Internal_GetLastMovementInputVector() const { return LastControlInputVector; }
	bool IsMoveInputIgnored() const;

	// Look input (forwarded to a local player controller).
	virtual void AddControllerYawInput(float Val);
	virtual void AddControllerPitchInput(float Val);
	virtual void AddControllerRollInput(float Val);
	virtual FRotator GetControlRotation() const;
	virtual FRotator GetViewRotation() const;
	virtual FRotator GetBaseAimRotation() const;
	virtual FVector GetPawnViewLocation() const;
	void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
	// Turns the actor towards the control rotation on the axes chosen above.
	virtual void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.0f);

	// Possession.
	virtual void PossessedBy(AController* NewController);
	virtual void UnPossessed();
	virtual void Restart();
	// A local controller has taken this pawn: creates and binds its input component.
	virtual void PawnClientRestart();
	virtual void NotifyControllerChanged();
	virtual void SpawnDefaultController();
	virtual void DetachFromControllerPendingDestroy();
	UFUNCTION()
	virtual void OnRep_Controller();
	// A client received the pawn's player state.
	UFUNCTION()
	virtual void OnRep_PlayerState() {}

	// Input.
	virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) { (void)PlayerInputComponent; }
	virtual UInputComponent* CreatePlayerInputComponent();
	virtual void DestroyPlayerInputComponent();
	// Whether the pawn's controller gathers its input; only for that controller (or none).
	void EnableInput(APlayerController* PlayerController) override;
	void DisableInput(APlayerController* PlayerController) override;

	FVector GetVelocity() const override;

	void PostInitializeComponents() override;
	void BeginPlay() override;
	void Destroyed() override;

protected:
	UPROPERTY(ReplicatedUsing = OnRep_PlayerState)
	APlayerState* PlayerState = nullptr;

	FVector ControlInputVector = FVector::ZeroVector;
	FVector LastControlInputVector = FVector::ZeroVector;
};

// AController: the non-physical actor that possesses a pawn and gives it its control rotation.
// Possession happens on the authority only; the player state is created for controllers that want one.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/ScriptDelegates.h"
#include "Controller.generated.h"

class ACharacter;
class APawn;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPossessedPawnChanged, APawn*, OldPawn, APawn*, NewPawn);

UCLASS(NotBlueprintable)
class ENGINE_API AController : public AActor
{
	GENERATED_BODY()
public:
	AController();

	UPROPERTY(ReplicatedUsing = OnRep_PlayerState)
	APlayerState* PlayerState = nullptr;

	// Where the controller's pawn was last started.
	TWeakObjectPtr<AActor> StartSpot;

	UPROPERTY(BlueprintAssignable)
	FOnPossessedPawnChanged OnPossessedPawnChanged;

	APawn* GetPawn() const { return Pawn; }
	template <class T>
	T* GetPawn() const
	{
		return Cast<T>(GetPawn());
	}
	ACharacter* GetCharacter() const { return Character; }
	template <class T>
	T* GetPlayerState() const
	{
		return Cast<T>(PlayerState);
	}

	// Takes control of a pawn (authority only): the pawn's previous controller lets go of it first.
	void Possess(APawn* InPawn);
	// Lets go of the current pawn (authority only).
	void UnPossess();
	// Sets the pawn without the possession steps (network replication and the game mode use this).
	virtual void SetPawn(APawn* InPawn);
	// Called when the controlled pawn is about to be destroyed.
	virtual void PawnPendingDestroy(APawn* InPawn);

	virtual FRotator GetControlRotation() const { return ControlRotation; }
	// Where the controlled pawn should face: the control rotation.
	virtual FRotator GetDesiredRotation() const { return GetControlRotation(); }
	virtual void SetControlRotation(const FRotator& NewRotation);
	virtual void SetInitialLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);

	// Creates the player state (a player controller always; others when they want one).
	virtual void InitPlayerState();
	virtual void CleanupPlayerState();

	virtual bool IsLocalController() const;
	bool IsPlayerController() const { return bIsPlayerController; }
	bool IsLocalPlayerController() const { return IsPlayerController() && IsLocalController(); }

	// The actor whose view this controller uses.
	virtual AActor* GetViewTarget() const;
	virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
	void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

	// Input ignoring, counted so that several systems can ask for it.
	virtual void SetIgnoreMoveInput(bool bNewMoveInput);
	void ResetIgnoreMoveInput() { IgnoreMoveInput = 0; }
	virtual bool IsMoveInputIgnored() const { return IgnoreMoveInput > 0; }
	virtual void SetIgnoreLookInput(bool bNewLookInput);
	void ResetIgnoreLookInput() { IgnoreLookInput = 0; }
	virtual bool IsLookInputIgnored() const { return IgnoreLookInput > 0; }
	void ResetIgnoreInputFlags()
	{
		ResetIgnoreMoveInput();
		ResetIgnoreLookInput();
	}

	// Stops the pawn's movement component.
	virtual void StopMovement();

	// A state name for simple state machines ("Inactive", "Playing", "Spectating").
	virtual void ChangeState(FName NewState) { StateName = NewState; }
	FName GetStateName() const { return StateName; }
	bool IsInState(FName InStateName) const { return StateName == InStateName; }

	UFUNCTION()
	virtual void OnRep_Pawn();
	UFUNCTION()
	virtual void OnRep_PlayerState();

	void PostInitializeComponents() override;
	void Destroyed() override;

protected:
	virtual void OnPossess(APawn* InPawn);
	virtual void OnUnPossess();

	UPROPERTY(ReplicatedUsing = OnRep_Pawn)
	APawn* Pawn = nullptr;

	ACharacter* Character = nullptr;

	TWeakObjectPtr<APawn> OldPawn;
	FRotator ControlRotation = FRotator::ZeroRotator;
	uint8 IgnoreMoveInput = 0;
	uint8 IgnoreLookInput = 0;
	FName StateName;
	uint8 bIsPlayerController : 1;
	uint8 bWantsPlayerState : 1;
};

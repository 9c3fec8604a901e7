// UPawnMovementComponent: a movement component driven by its pawn's movement input.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/MovementComponent.h"
#include "PawnMovementComponent.generated.h"

class APawn;

UCLASS(Abstract)
class ENGINE_API UPawnMovementComponent : public UMovementComponent
{
	GENERATED_BODY()
public:
	// Adds to the pawn's pending movement input (ignored while the controller ignores move input).
	virtual void AddInputVector(FVector WorldVector, bool bForce = false);
	FVector GetPendingInputVector() const;
	FVector GetLastInputVector() const;
	// Takes the pending input (it becomes the last input).
	virtual FVector ConsumeInputVector();
	virtual bool IsMoveInputIgnored() const;
	// Ends movement the component was asked for (path following, requested velocity); the velocity stays.
	virtual void StopActiveMovement() {}
	APawn* GetPawnOwner() const { return PawnOwner; }

	virtual bool IsFalling() const { return false; }
	virtual bool IsMovingOnGround() const { return false; }
	virtual bool IsFlying() const { return false; }
	virtual bool IsSwimming() const { return false; }
	virtual bool IsCrouching() const { return false; }

	void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;
	void OnRegister() override;

protected:
	APawn* PawnOwner = nullptr;
};

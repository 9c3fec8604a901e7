// UFloatingPawnMovement: free flight without gravity: input accelerates towards MaxSpeed, the pawn
// decelerates without input and slides along what it hits.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PawnMovementComponent.h"
#include "FloatingPawnMovement.generated.h"

UCLASS()
class ENGINE_API UFloatingPawnMovement : public UPawnMovementComponent
{
	GENERATED_BODY()
public:
	UFloatingPawnMovement();

	UPROPERTY(EditAnywhere)
	float MaxSpeed = 1200.0f;
	UPROPERTY(EditAnywhere)
	float Acceleration = 4000.0f;
	UPROPERTY(EditAnywhere)
	float Deceleration = 8000.0f;
	// Extra acceleration when turning away from the current velocity.
	UPROPERTY(EditAnywhere)
	float TurningBoost = 8.0f;

	float GetMaxSpeed() const override { return MaxSpeed; }
	bool IsFlying() const override { return true; }
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	virtual void ApplyControlInputToVelocity(float DeltaTime);
};

// ADefaultPawn: a simple flying pawn (sphere collision, floating movement) with default
// keyboard and mouse bindings of its own.
#pragma once

#include "CoreMinimal.h"
#include "Components/SphereComponent.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "GameFramework/Pawn.h"
#include "DefaultPawn.generated.h"

UCLASS(Config = Game, meta = (ServerReplicated))
class ENGINE_API ADefaultPawn : public APawn
{
	GENERATED_BODY()
public:
	ADefaultPawn();

	UPROPERTY(EditAnywhere)
	float BaseTurnRate = 45.0f;
	UPROPERTY(EditAnywhere)
	float BaseLookUpRate = 45.0f;
	// Adds the "DefaultPawn_*" axis mappings and binds them.
	UPROPERTY(EditAnywhere)
	uint32 bAddDefaultMovementBindings : 1;

	virtual void MoveForward(float Val);
	virtual void MoveRight(float Val);
	virtual void MoveUp_World(float Val);
	virtual void TurnAtRate(float Rate);
	virtual void LookUpAtRate(float Rate);

	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	UPawnMovementComponent* GetMovementComponent() const override { return MovementComponent; }
	USphereComponent* GetCollisionComponent() const { return CollisionComponent; }

protected:
	UPROPERTY()
	TObjectPtr<UPawnMovementComponent> MovementComponent;

	UPROPERTY()
	TObjectPtr<USphereComponent> CollisionComponent;
};

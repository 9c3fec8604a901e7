#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "GameFramework/Actor.h"
#include "PhysicsTestTypes.generated.h"

// An actor whose root is a box (movable; simulation off until a test turns it on).
UCLASS()
class APhysicsTestCrate : public AActor
{
	GENERATED_BODY()
public:
	APhysicsTestCrate()
	{
		Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
		Box->SetBoxExtent(FVector(25.0), false);
		Box->SetMobility(EComponentMobility::Movable);
		Box->SetCollisionProfileName(FName(TEXT("PhysicsActor")), false);
		SetRootComponent(Box);
	}

	UPROPERTY()
	TObjectPtr<UBoxComponent> Box;

	UFUNCTION()
	void HandleBroken(int32 ConstraintIndex) { (void)ConstraintIndex; ++Broken; }
	int32 Broken = 0;
};

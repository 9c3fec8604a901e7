// Replicated bodies for the physics replication tests.
#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "GameFramework/Actor.h"
#include "PhysicsTestTypes.generated.h"

// A box actor: a simulated crate (movement replicated) or a static floor. Both are replicated for
// their movement alone: they declare nothing they replicate.
UCLASS(meta = (ServerReplicated))
class ANetPhysicsBox : public AActor
{
	GENERATED_BODY()
public:
	ANetPhysicsBox()
	{
		bReplicates = true;
		SetReplicateMovement(true);
		Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
		Box->SetBoxExtent(FVector(25.0), false);
		Box->SetMobility(EComponentMobility::Movable);
		Box->SetCollisionProfileName(FName(TEXT("PhysicsActor")), false);
		Box->SetSimulatePhysics(true);
		SetRootComponent(Box);
	}

	UPROPERTY()
	TObjectPtr<UBoxComponent> Box;
};

UCLASS(meta = (ServerReplicated))
class ANetPhysicsFloor : public AActor
{
	GENERATED_BODY()
public:
	ANetPhysicsFloor()
	{
		bReplicates = true;
		SetReplicateMovement(true);
		Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Floor"));
		Box->SetBoxExtent(FVector(1000, 1000, 10), false);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")), false);
		SetRootComponent(Box);
	}

	UPROPERTY()
	TObjectPtr<UBoxComponent> Box;
};

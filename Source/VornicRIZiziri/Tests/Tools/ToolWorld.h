// Shared set-up of the interaction tool tests: a table to point at and a pointing character owned by
// a controller.
#pragma once

#include "ToolTestCharacter.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"

namespace VornicToolTests
{
	// A box of the engine's cube mesh, centred at Location with the given full size, blocking traces.
	inline AStaticMeshActor* SpawnBox(UWorld* World, const FVector& Location, const FVector& Size)
	{
		AStaticMeshActor* Box = World->SpawnActor<AStaticMeshActor>();
		UStaticMeshComponent* Mesh = Box->GetStaticMeshComponent();
		Mesh->SetMobility(EComponentMobility::Movable);
		Mesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
		Mesh->SetCollisionProfileName(TEXT("BlockAll"));
		Box->SetActorLocation(Location);
		Box->SetActorScale3D(Size / 100.0);
		return Box;
	}

	// A table top whose surface is the plane z = 0.
	inline AStaticMeshActor* SpawnTable(UWorld* World) { return SpawnBox(World, FVector(0.0, 0.0, -5.0), FVector(2000.0, 2000.0, 10.0)); }

	inline AToolTestCharacter* SpawnCharacter(UWorld* World, AController* Owner)
	{
		FActorSpawnParameters Params;
		Params.Owner = Owner;
		return World->SpawnActor<AToolTestCharacter>(AToolTestCharacter::StaticClass(), Params);
	}
}

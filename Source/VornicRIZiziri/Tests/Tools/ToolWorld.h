// Shared set-up of the interaction tool tests: a table to point at and a pointing character owned by
// a controller.
#pragma once

#include "ToolTestCharacter.h"
#include "ToolTestNode.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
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

	// Makes the node one the move gizmo can take: movable at Centre, with a 40 cm blocking box (its
	// bounds on a test node) and a grab action (each machine gives its own copy of a node these).
	inline AVornicTransformNode* MakeNodeMovable(AVornicTransformNode* Node, const FVector& Centre)
	{
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetActorLocation(Centre);
		UBoxComponent* Box = NewObject<UBoxComponent>(Node);
		Box->SetupAttachment(Node->GetRootComponent());
		Box->SetBoxExtent(FVector(20, 20, 20));
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetWorldLocation(Centre);
		if (AToolTestNode* Test = Cast<AToolTestNode>(Node))
		{
			Test->Bound = Box;
		}
		UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Node);
		Node->AddInstanceComponent(Grab);
		Grab->RegisterComponent();
		Node->SetInteractionComponent(Grab, TriggerChannel::Channel0);
		return Node;
	}
	// A new node the move gizmo can take.
	inline AVornicTransformNode* SpawnMovableNode(UWorld* World, const FVector& Centre)
	{
		return MakeNodeMovable(World->SpawnActor<AToolTestNode>(), Centre);
	}

	// Whether a rendered pixel shows a colour: the view's exposure darkens the tools' unlit colours but
	// keeps their hue (each channel over the brightest one).
	inline bool ShowsHue(const FLinearColor& Pixel, const FLinearColor& Look, double Tolerance)
	{
		const auto Hue = [](const FLinearColor& C) {
			const float Max = FMath::Max3(C.R, C.G, C.B);
			return Max > 0.f ? FVector(C.R / Max, C.G / Max, C.B / Max) : FVector::ZeroVector;
		};
		return Pixel.A > 0.5f && FMath::Max3(Pixel.R, Pixel.G, Pixel.B) > 0.05f && Hue(Pixel).Equals(Hue(Look), Tolerance);
	}
}

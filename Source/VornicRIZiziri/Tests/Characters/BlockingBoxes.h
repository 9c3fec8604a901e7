// Blocking boxes for the character tests: walls, floors and box-shaped nodes to hit, grab or ride.
#pragma once

#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"

namespace VornicPlayTests
{
	// A box that blocks everything, centred at Centre, on Owner (a new actor when none); it becomes
	// the root of an owner that has none.
	inline UBoxComponent* SpawnBlockingBox(UWorld* World, const FVector& Centre, const FVector& HalfSize, AActor* Owner = nullptr)
	{
		if (!Owner)
		{
			Owner = World->SpawnActor<AActor>();
		}
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		if (!Owner->GetRootComponent())
		{
			Owner->SetRootComponent(Box);
		}
		else
		{
			Box->SetupAttachment(Owner->GetRootComponent());
		}
		Box->SetBoxExtent(HalfSize);
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetWorldLocation(Centre);
		return Box;
	}

	// A movable node holding a 40 cm blocking box, grabbable when asked.
	inline AVornicTransformNode* SpawnBlockingBoxNode(UWorld* World, const FVector& Centre, bool bGrabbable)
	{
		AVornicTransformNode* Node = World->SpawnActor<AVornicTransformNode>();
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetActorLocation(Centre);
		SpawnBlockingBox(World, Centre, FVector(20, 20, 20), Node);
		if (bGrabbable)
		{
			Node->MakeNodeGrabbable(true);
		}
		return Node;
	}
}

// Begin and end overlap events as primitives move, change settings and go away; blocked sweeps.

#include "CollisionTestTypes.h"
#include "CollisionTestWorld.h"

using FOverlapEventTest = FCollisionTestWorld;

namespace
{
	void Bind(AEventRecorderActor* Recorder, UPrimitiveComponent* Component)
	{
		Component->OnComponentBeginOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnBegin);
		Component->OnComponentEndOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnEnd);
		Component->OnComponentHit.AddDynamic(Recorder, &AEventRecorderActor::OnHit);
	}
}

TEST_F(FOverlapEventTest, BeginAndEndAsAComponentMovesThroughATrigger)
{
	AEventRecorderActor* TriggerActor = SpawnEmpty<AEventRecorderActor>();
	UBoxComponent* Trigger = AddComponent<UBoxComponent>(TriggerActor, FVector::ZeroVector);
	Trigger->SetBoxExtent(FVector(50));
	Trigger->SetCollisionProfileName(FName(TEXT("Trigger")));
	Bind(TriggerActor, Trigger);
	TriggerActor->OnActorBeginOverlap.AddDynamic(TriggerActor, &AEventRecorderActor::OnActorBegin);

	AEventRecorderActor* Mover = SpawnEmpty<AEventRecorderActor>();
	USphereComponent* Ball = AddComponent<USphereComponent>(Mover, FVector(300, 0, 0));
	Ball->SetSphereRadius(10);
	Bind(Mover, Ball);
	EXPECT_EQ(TriggerActor->Begins, 0);

	Ball->SetWorldLocation(FVector(55, 0, 0));
	EXPECT_EQ(TriggerActor->Begins, 1);
	EXPECT_EQ(Mover->Begins, 1);
	EXPECT_EQ(TriggerActor->LastOther, Mover);
	EXPECT_EQ(Mover->LastOther, TriggerActor);
	EXPECT_EQ(TriggerActor->ActorBegins, 1);
	EXPECT_TRUE(Trigger->IsOverlappingActor(Mover));
	EXPECT_TRUE(Ball->IsOverlappingComponent(Trigger));
	TArray<AActor*> Actors;
	Trigger->GetOverlappingActors(Actors);
	ASSERT_EQ(Actors.Num(), 1);
	EXPECT_EQ(Actors[0], Mover);

	// Moving inside keeps the overlap without new events.
	Ball->SetWorldLocation(FVector(0, 0, 0));
	EXPECT_EQ(TriggerActor->Begins, 1);
	EXPECT_EQ(TriggerActor->Ends, 0);

	Ball->SetWorldLocation(FVector(0, 0, 61));
	EXPECT_EQ(TriggerActor->Ends, 1);
	EXPECT_EQ(Mover->Ends, 1);
	EXPECT_FALSE(Trigger->IsOverlappingActor(Mover));
	TArray<UPrimitiveComponent*> Components;
	Ball->GetOverlappingComponents(Components);
	EXPECT_EQ(Components.Num(), 0);

	// Moving the parent moves the child into the trigger.
	AActor* Carrier = SpawnEmpty();
	UBoxComponent* Root = AddComponent<UBoxComponent>(Carrier, FVector(0, 500, 0));
	Root->SetBoxExtent(FVector(1));
	Root->SetGenerateOverlapEvents(false);
	USphereComponent* Child = AddComponent<USphereComponent>(Carrier, FVector(0, 500, 0));
	Child->SetSphereRadius(5);
	Root->SetWorldLocation(FVector(0, 0, 0));
	EXPECT_TRUE(Trigger->IsOverlappingComponent(Child));
	EXPECT_FALSE(Trigger->IsOverlappingComponent(Root));
}

TEST_F(FOverlapEventTest, SettingsDecideWhetherOverlapsHappen)
{
	AEventRecorderActor* TriggerActor = SpawnEmpty<AEventRecorderActor>();
	UBoxComponent* Trigger = AddComponent<UBoxComponent>(TriggerActor, FVector::ZeroVector);
	Trigger->SetBoxExtent(FVector(50));
	Bind(TriggerActor, Trigger);

	AActor* Other = SpawnEmpty();
	USphereComponent* Ball = AddComponent<USphereComponent>(Other, FVector(500, 0, 0));
	Ball->SetSphereRadius(10);
	Ball->SetGenerateOverlapEvents(false);
	Ball->SetWorldLocation(FVector::ZeroVector);
	EXPECT_EQ(TriggerActor->Begins, 0);
	// Turning the flag on where it already overlaps starts the overlap.
	Ball->SetGenerateOverlapEvents(true);
	EXPECT_EQ(TriggerActor->Begins, 1);
	// Ignoring the other's object type ends it.
	Trigger->SetCollisionResponseToChannel(Ball->GetCollisionObjectType(), ECR_Ignore);
	EXPECT_EQ(TriggerActor->Ends, 1);
	EXPECT_EQ(Trigger->GetCollisionProfileName(), FName(TEXT("Custom")));
	Trigger->SetCollisionResponseToAllChannels(ECR_Overlap);
	EXPECT_EQ(TriggerActor->Begins, 2);
	// No query collision: no overlaps.
	Ball->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_EQ(TriggerActor->Ends, 2);
	Ball->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	EXPECT_EQ(TriggerActor->Begins, 3);
	// Going away ends the overlap.
	Ball->DestroyComponent();
	EXPECT_EQ(TriggerActor->Ends, 3);
	EXPECT_FALSE(Trigger->IsOverlappingActor(Other));
}

TEST_F(FOverlapEventTest, OverlapsWithTriangleMeshesUseSimpleCollision)
{
	UStaticMesh* Mesh = MakeCubeMesh(100);
	AActor* MeshActor = nullptr;
	UStaticMeshComponent* MeshComp = SpawnMesh(Mesh, FVector::ZeroVector, &MeshActor);
	MeshComp->SetGenerateOverlapEvents(true);
	MeshComp->SetCollisionProfileName(FName(TEXT("OverlapAll")));
	AActor* Other = SpawnEmpty();
	USphereComponent* Ball = AddComponent<USphereComponent>(Other, FVector(0, 0, 300));
	Ball->SetSphereRadius(10);
	EXPECT_FALSE(MeshComp->IsOverlappingActor(Other));
	Ball->SetWorldLocation(FVector(0, 0, 105));
	EXPECT_TRUE(MeshComp->IsOverlappingActor(Other));
}

TEST_F(FOverlapEventTest, SweptMoveStopsAtABlockAndReportsTheHit)
{
	AActor* WallActor = nullptr;
	UBoxComponent* Wall = SpawnBox(FVector(200, 0, 0), FVector(50), FName(TEXT("BlockAll")), &WallActor);
	AEventRecorderActor* Mover = SpawnEmpty<AEventRecorderActor>();
	USphereComponent* Ball = AddComponent<USphereComponent>(Mover, FVector::ZeroVector);
	Ball->SetSphereRadius(10);
	Ball->SetCollisionProfileName(FName(TEXT("BlockAllDynamic")));
	Bind(Mover, Ball);
	FHitResult Hit;
	Ball->SetWorldLocation(FVector(400, 0, 0), true, &Hit);
	EXPECT_TRUE(Hit.bBlockingHit);
	EXPECT_EQ(Hit.GetComponent(), Wall);
	EXPECT_NEAR(Ball->GetComponentLocation().X, 140, 0.2);
	EXPECT_LT(Ball->GetComponentLocation().X, 140);
	EXPECT_EQ(Mover->Hits, 1);
	EXPECT_EQ(Mover->LastOther, WallActor);
	// Without a sweep the move teleports through.
	Ball->SetWorldLocation(FVector(400, 0, 0), false, &Hit);
	EXPECT_NEAR(Ball->GetComponentLocation().X, 400, 1e-6);
	// Moving out of a start inside the wall is allowed.
	Ball->SetWorldLocation(FVector(200, 0, 45));
	Ball->SetWorldLocation(FVector(200, 0, 300), true, &Hit);
	EXPECT_FALSE(Hit.bBlockingHit);
	EXPECT_NEAR(Ball->GetComponentLocation().Z, 300, 1e-6);
}

// Cables: a rope between two anchors sags under gravity, follows a moving end, hangs when let go,
// rests on a floor when it collides, and is drawn as a tube around its particles.

#include "CableComponent.h"

#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PrimitiveSceneProxy.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	struct FCableWorld
	{
		FTestWorld Test;
		AActor* Owner = nullptr;
		AActor* EndActor = nullptr;
		UCableComponent* Cable = nullptr;

		static FTestWorld::FOptions Blank()
		{
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			return Options;
		}

		// A cable from the origin to an actor 100 units along X.
		explicit FCableWorld(float Length) : Test(Blank())
		{
			UWorld* World = Test.GetWorld();
			Owner = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			EndActor = World->SpawnActor<AActor>(FVector(100, 0, 0), FRotator::ZeroRotator);
			USceneComponent* EndRoot = NewObject<USceneComponent>(EndActor);
			EndActor->SetRootComponent(EndRoot);
			EndRoot->SetRelativeLocation_Direct(FVector(100, 0, 0));
			EndRoot->RegisterComponent();
			Cable = NewObject<UCableComponent>(Owner);
			Owner->SetRootComponent(Cable);
			Cable->CableLength = Length;
			Cable->NumSegments = 10;
			Cable->SolverIterations = 16;
			Cable->EndLocation = FVector::ZeroVector;
			Cable->SetAttachEndTo(EndActor, NAME_None);
			Cable->RegisterComponent();
		}

		TArray<FVector> Particles() const
		{
			TArray<FVector> Out;
			Cable->GetCableParticleLocations(Out);
			return Out;
		}
	};
}

TEST(FCableComponentTest, ARopeBetweenTwoAnchorsSags)
{
	FCableWorld W(150.f);
	W.Test.TickFor(5.f);
	const TArray<FVector> P = W.Particles();
	ASSERT_EQ(P.Num(), 11);
	EXPECT_TRUE(P[0].Equals(FVector::ZeroVector, 1e-6));
	EXPECT_TRUE(P[10].Equals(FVector(100, 0, 0), 1e-6));
	// A 150-unit rope across 100 units hangs well below its ends, and about keeps its length.
	EXPECT_LT(P[5].Z, -30.0);
	double Length = 0;
	for (int32 i = 0; i < 10; ++i)
	{
		Length += FVector::Dist(P[i], P[i + 1]);
	}
	EXPECT_NEAR(Length, 150, 7.5);
	EXPECT_LT(W.Cable->Bounds.GetBox().Min.Z, -30.0);

	// The end follows its actor.
	W.EndActor->SetActorLocation(FVector(0, 120, 0));
	W.Test.TickFor(2.f);
	EXPECT_TRUE(W.Particles().Last().Equals(FVector(0, 120, 0), 1e-6));

	// Let go of the end: it falls and swings below the start, the rope no longer than it is.
	W.Cable->bAttachEnd = false;
	W.Test.TickFor(10.f);
	const FVector End = W.Particles().Last();
	EXPECT_LT(End.Z, -100.0);
	EXPECT_LE(End.Size(), 150 * 1.05);
}

TEST(FCableComponentTest, ACollidingRopeRestsOnTheFloor)
{
	FCableWorld W(300.f);
	AActor* Floor = W.Test.GetWorld()->SpawnActor<AActor>(FVector(50, 0, -60), FRotator::ZeroRotator);
	UBoxComponent* Box = NewObject<UBoxComponent>(Floor);
	Floor->SetRootComponent(Box);
	Box->SetRelativeLocation_Direct(FVector(50, 0, -60));
	Box->SetBoxExtent(FVector(500, 500, 10));
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->RegisterComponent();
	W.Cable->bEnableCollision = true;
	W.Cable->CableWidth = 4.f;
	W.Test.TickFor(5.f);
	for (const FVector& P : W.Particles())
	{
		EXPECT_GT(P.Z, -50.0 - 2.5) << TCHAR_TO_UTF8(*P.ToString());
	}
	// Some of it lies on the floor.
	EXPECT_LT(W.Particles()[5].Z, -40.0);
}

TEST(FCableComponentTest, TheTubeIsDrawnAroundTheParticles)
{
	FCableWorld W(150.f);
	W.Cable->NumSides = 6;
	W.Test.TickFor(1.f);
	FPrimitiveSceneProxy* Proxy = W.Cable->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	const FRenderMeshData* Tube = Proxy->GetMeshData();
	ASSERT_NE(Tube, nullptr);
	EXPECT_EQ(Tube->GetNumVertices(), 11 * 7);
	EXPECT_EQ(Tube->GetNumTriangles(), 10 * 6 * 2);
	EXPECT_TRUE(Tube->Validate());
	// Every ring is CableWidth across around its particle.
	const TArray<FVector> P = W.Particles();
	for (int32 s = 0; s < 6; ++s)
	{
		EXPECT_NEAR(FVector::Dist(FVector(Tube->Positions[5 * 7 + s]), P[5]), 5.0, 1e-3);
	}
	// The next tick moves the rope: new geometry.
	const uint64 Before = Tube->GetUniqueId();
	W.Test.Tick();
	ASSERT_NE(W.Cable->GetSceneProxy(), nullptr);
	EXPECT_NE(W.Cable->GetSceneProxy()->GetMeshData()->GetUniqueId(), Before);
}

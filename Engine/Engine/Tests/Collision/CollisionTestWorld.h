// A world with helpers that place collision shapes and meshes in it.
#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/SphereComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

class FCollisionTestWorld : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
	}

	void TearDown() override
	{
		World->DestroyWorld(false);
		CollectGarbage();
	}

	template <typename ActorType = AActor>
	ActorType* SpawnEmpty()
	{
		return World->SpawnActor<ActorType>(FVector::ZeroVector, FRotator::ZeroRotator);
	}

	// Adds a component to Actor as its root (or attached to the root) at a world location.
	template <typename ComponentType>
	ComponentType* AddComponent(AActor* Actor, const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
	{
		ComponentType* C = NewObject<ComponentType>(Actor);
		USceneComponent* Root = Actor->GetRootComponent();
		if (Root == nullptr)
		{
			Actor->SetRootComponent(C);
			C->SetRelativeLocation_Direct(Location);
			C->SetRelativeRotation_Direct(Rotation);
		}
		else
		{
			// Registered where it belongs, so that it overlaps nothing on the way.
			C->SetupAttachment(Root);
			C->SetRelativeLocation_Direct(Root->GetComponentTransform().InverseTransformPosition(Location));
			C->SetRelativeRotation_Direct(Rotation);
		}
		C->RegisterComponent();
		return C;
	}

	UBoxComponent* SpawnBox(const FVector& Location, const FVector& Extent, FName Profile = FName(TEXT("BlockAll")), AActor** OutActor = nullptr)
	{
		AActor* Actor = SpawnEmpty();
		UBoxComponent* Box = AddComponent<UBoxComponent>(Actor, Location);
		Box->SetBoxExtent(Extent);
		Box->SetCollisionProfileName(Profile);
		if (OutActor)
		{
			*OutActor = Actor;
		}
		return Box;
	}

	// A closed cube mesh of half size H (outward-facing triangles) with a square hole of half size
	// Hole in the middle of its +X face.
	UStaticMesh* MakeCubeMesh(float H, float Hole = 0.f)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
		TArray<FVector3f> V;
		TArray<uint32> I;
		auto Quad = [&](const FVector3f& A, const FVector3f& B, const FVector3f& C, const FVector3f& D)
		{
			const uint32 Base = uint32(V.Num());
			V.Append({A, B, C, D});
			I.Append({Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
		};
		Quad(FVector3f(-H, -H, -H), FVector3f(-H, H, -H), FVector3f(H, H, -H), FVector3f(H, -H, -H));   // bottom, -Z
		Quad(FVector3f(-H, -H, H), FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H));       // top, +Z
		Quad(FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, -H, H), FVector3f(-H, -H, H));   // -Y
		Quad(FVector3f(-H, H, -H), FVector3f(-H, H, H), FVector3f(H, H, H), FVector3f(H, H, -H));       // +Y
		Quad(FVector3f(-H, -H, -H), FVector3f(-H, -H, H), FVector3f(-H, H, H), FVector3f(-H, H, -H));   // -X
		if (Hole <= 0.f)
		{
			Quad(FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(H, H, H), FVector3f(H, -H, H));   // +X
		}
		else
		{
			// +X face as four strips around the hole.
			Quad(FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(H, H, -Hole), FVector3f(H, -H, -Hole));
			Quad(FVector3f(H, -H, Hole), FVector3f(H, H, Hole), FVector3f(H, H, H), FVector3f(H, -H, H));
			Quad(FVector3f(H, -H, -Hole), FVector3f(H, -Hole, -Hole), FVector3f(H, -Hole, Hole), FVector3f(H, -H, Hole));
			Quad(FVector3f(H, Hole, -Hole), FVector3f(H, H, -Hole), FVector3f(H, H, Hole), FVector3f(H, Hole, Hole));
		}
		EXPECT_TRUE(Mesh->BuildFromArrays(V, I));
		return Mesh;
	}

	UStaticMeshComponent* SpawnMesh(UStaticMesh* Mesh, const FVector& Location, AActor** OutActor = nullptr, const FRotator& Rotation = FRotator::ZeroRotator)
	{
		AActor* Actor = SpawnEmpty();
		UStaticMeshComponent* C = AddComponent<UStaticMeshComponent>(Actor, Location, Rotation);
		C->SetStaticMesh(Mesh);
		if (OutActor)
		{
			*OutActor = Actor;
		}
		return C;
	}

	UWorld* World = nullptr;
};

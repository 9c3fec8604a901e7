// A world of snap parts for the socket snapping tests: cube meshes with named sockets, one static
// mesh component per part, stepped on the engine clock.
#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "MSSRBPLibrary.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include "SnapTestWorld.generated.h"

// The output of latent nodes: every link they fire.
UCLASS()
class USnapLatentTarget : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnDone(int32 Link) { Fired.Add(Link); }

	TArray<int32> Fired;
};

struct FSnapTestSocket
{
	const TCHAR* Name;
	FTransform At;
};

// A socket at a point whose X axis points along Forward.
inline FTransform Facing(const FVector& Location, const FVector& Forward, const FVector& Scale = FVector::OneVector)
{
	return FTransform(Forward.Rotation(), Location, Scale);
}

class FSnapTestWorld : public ::testing::Test
{
protected:
	static FTestWorld::FOptions Blank()
	{
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		return Options;
	}

	UWorld* World() const { return Test.GetWorld(); }

	// A cube of half size Half around its origin with the sockets (component space).
	UStaticMesh* Mesh(std::initializer_list<FSnapTestSocket> Sockets, float Half = 10.0f)
	{
		UStaticMesh* Cube = NewObject<UStaticMesh>(World());
		const float H = Half;
		TArray<FVector3f> V;
		TArray<uint32> I;
		const auto Quad = [&](const FVector3f& A, const FVector3f& B, const FVector3f& C, const FVector3f& D) {
			const uint32 Base = uint32(V.Num());
			V.Append({A, B, C, D});
			I.Append({Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
		};
		Quad(FVector3f(-H, -H, -H), FVector3f(-H, H, -H), FVector3f(H, H, -H), FVector3f(H, -H, -H));
		Quad(FVector3f(-H, -H, H), FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H));
		Quad(FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, -H, H), FVector3f(-H, -H, H));
		Quad(FVector3f(-H, H, -H), FVector3f(-H, H, H), FVector3f(H, H, H), FVector3f(H, H, -H));
		Quad(FVector3f(-H, -H, -H), FVector3f(-H, -H, H), FVector3f(-H, H, H), FVector3f(-H, H, -H));
		Quad(FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(H, H, H), FVector3f(H, -H, H));
		EXPECT_TRUE(Cube->BuildFromArrays(V, I));
		for (const FSnapTestSocket& Socket : Sockets)
		{
			Cube->AddSocket(FName(Socket.Name), Socket.At);
		}
		return Cube;
	}

	// A component of the mesh on Actor at At (world), the actor's root when it has none yet.
	template <typename ComponentType = UStaticMeshComponent>
	ComponentType* AddMesh(AActor* Actor, UStaticMesh* PartMesh, const FTransform& At)
	{
		ComponentType* Comp = NewObject<ComponentType>(Actor);
		if (USceneComponent* Root = Actor->GetRootComponent())
		{
			Comp->SetupAttachment(Root);
			const FTransform Relative = At.GetRelativeTransform(Root->GetComponentTransform());
			Comp->SetRelativeLocation_Direct(Relative.GetLocation());
			Comp->SetRelativeRotation_Direct(Relative.Rotator());
			Comp->SetRelativeScale3D_Direct(Relative.GetScale3D());
		}
		else
		{
			Actor->SetRootComponent(Comp);
			Comp->SetRelativeLocation_Direct(At.GetLocation());
			Comp->SetRelativeRotation_Direct(At.Rotator());
			Comp->SetRelativeScale3D_Direct(At.GetScale3D());
		}
		Comp->SetStaticMesh(PartMesh);
		Comp->RegisterComponent();
		return Comp;
	}

	// An actor whose root is a static mesh component of the mesh, placed at At.
	AActor* Part(UStaticMesh* PartMesh, const FTransform& At, UStaticMeshComponent** OutComp = nullptr)
	{
		AActor* Actor = World()->SpawnActor<AActor>(At.GetLocation(), At.Rotator());
		UStaticMeshComponent* Comp = AddMesh(Actor, PartMesh, At);
		if (OutComp)
		{
			*OutComp = Comp;
		}
		return Actor;
	}

	static std::string Text(const FTransform& T) { return TCHAR_TO_UTF8(*T.ToString()); }
	static std::string Text(const FVector& V) { return TCHAR_TO_UTF8(*V.ToString()); }

	FTestWorld Test{Blank()};
};

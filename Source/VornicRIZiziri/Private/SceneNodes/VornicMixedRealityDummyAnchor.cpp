#include "SceneNodes/VornicMixedRealityDummyAnchor.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Looked up once per process.
	UStaticMesh* MarkerMeshAsset()
	{
		static UStaticMesh* Mesh = [] {
			UStaticMesh* Found = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/Props/Cube.Cube'"), nullptr, LOAD_NoWarn);
			if (Found)
			{
				Found->AddToRoot();
			}
			return Found;
		}();
		return Mesh;
	}
}

AVornicMixedRealityDummyAnchor::AVornicMixedRealityDummyAnchor()
{
	PrimaryActorTick.bCanEverTick = true;
	MeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("MeshComponent"));
	SetRootComponent(MeshComponent);
	if (!MeshComponent)
	{
		return;
	}
	// The marker is moved to wherever its node is anchored.
	MeshComponent->SetMobility(EComponentMobility::Movable);
	if (UStaticMesh* Mesh = MarkerMeshAsset())
	{
		MeshComponent->SetStaticMesh(Mesh);
	}
	SetActorEnableCollision(false);
	MeshComponent->SetGenerateOverlapEvents(true);
	MeshComponent->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
	MeshComponent->SetVisibility(false, true);
	MeshComponent->SetWorldScale3D(FVector(double(0.1f)));
}

void AVornicMixedRealityDummyAnchor::BeginPlay()
{
	Super::BeginPlay();
}

void AVornicMixedRealityDummyAnchor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
}

// Reflected helpers of the collision tests: an actor that records the events its components send.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Components/BoxComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SplineMeshComponent.h"
#include "CollisionTestTypes.generated.h"

class UBodySetup;

UCLASS()
class AEventRecorderActor : public AActor
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	UFUNCTION()
	void OnHit(UPrimitiveComponent* HitComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, FVector NormalImpulse, const FHitResult& Hit);
	UFUNCTION()
	void OnActorBegin(AActor* OverlappedActor, AActor* OtherActor);
	UFUNCTION()
	void OnActorEnd(AActor* OverlappedActor, AActor* OtherActor);
	// A begin that moves the other component on (every MoveEvery-th begin while MoveEvery > 0), so
	// that updates start within updates.
	UFUNCTION()
	void OnBeginPush(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);

	int32 Begins = 0;
	int32 Ends = 0;
	int32 Hits = 0;
	int32 ActorBegins = 0;
	TArray<FString> Log;
	AActor* LastOther = nullptr;
	int32 MoveEvery = 0;
	int32 Pushes = 0;
};

// A box that counts how often its geometry is asked for (by overlap updates, its own included).
UCLASS()
class UCountingBoxComponent : public UBoxComponent
{
	GENERATED_BODY()
public:
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override
	{
		++Asked;
		return UBoxComponent::GetCollisionGeometry(bTraceComplex, OutGeometry);
	}
	bool AreCollisionBoundsTracked() const override { return true; }

	static inline int64 Asked = 0;
};

// A spline mesh and an instanced mesh that count how often their geometry is asked for.
UCLASS()
class UCountingSplineMeshComponent : public USplineMeshComponent
{
	GENERATED_BODY()
public:
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override
	{
		++Asked;
		return USplineMeshComponent::GetCollisionGeometry(bTraceComplex, OutGeometry);
	}

	static inline int64 Asked = 0;
};

UCLASS()
class UCountingInstancedMeshComponent : public UInstancedStaticMeshComponent
{
	GENERATED_BODY()
public:
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override
	{
		++Asked;
		return UInstancedStaticMeshComponent::GetCollisionGeometry(bTraceComplex, OutGeometry);
	}

	static inline int64 Asked = 0;
};

// A component whose collision is a body of its own, as a scene's mesh components keep theirs: simple
// queries meet the box around the body's shapes, complex ones its cooked triangles. Its body tells it
// when they change.
UCLASS()
class UOwnBodyComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	UBodySetup* GetBodySetup() override { return Body; }
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	bool AreCollisionBoundsTracked() const override { return true; }
	// Makes its body again, as a mesh rebuild does: one box shape, then the triangles cooked (none:
	// no triangles).
	void Rebuild(const FBox& Shape, const TArray<FVector3f>& Triangles);

	UPROPERTY()
	UBodySetup* Body = nullptr;
};

// UCableComponent: a rope of NumSegments + 1 particles between the component (start) and an end
// point, simulated by Verlet integration with distance constraints on every tick (gravity, an
// extra force, optional stiffness and world collision), drawn as a tube of NumSides around it.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "CableComponent.generated.h"

class AActor;
class USceneComponent;

struct FCableParticle
{
	bool bFree = true;
	FVector Position = FVector::ZeroVector;
	FVector OldPosition = FVector::ZeroVector;
};

UCLASS(BlueprintType)
class CABLECOMPONENT_API UCableComponent : public UMeshComponent
{
	GENERATED_BODY()
public:
	UCableComponent();

	// The start is held at the component, the end at EndLocation (relative to the end's
	// component, or to this component when none is set).
	UPROPERTY(EditAnywhere)
	bool bAttachStart = true;
	UPROPERTY(EditAnywhere)
	bool bAttachEnd = true;
	UPROPERTY(EditAnywhere)
	FVector EndLocation = FVector(100, 0, 0);
	// Rest length, in engine units.
	UPROPERTY(EditAnywhere)
	float CableLength = 100.f;
	UPROPERTY(EditAnywhere)
	int32 NumSegments = 10;
	UPROPERTY(EditAnywhere)
	int32 SolverIterations = 1;
	UPROPERTY(EditAnywhere)
	float SubstepTime = 0.02f;
	UPROPERTY(EditAnywhere)
	bool bUseSubstepping = true;
	// Particles two apart keep their rest distance too (the rope bends less).
	UPROPERTY(EditAnywhere)
	bool bEnableStiffness = false;
	// Particles are kept out of blocking geometry.
	UPROPERTY(EditAnywhere)
	bool bEnableCollision = false;
	UPROPERTY(EditAnywhere)
	float CollisionFriction = 0.2f;
	UPROPERTY(EditAnywhere)
	FVector CableForce = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	float CableGravityScale = 1.f;
	UPROPERTY(EditAnywhere)
	float CableWidth = 10.f;
	UPROPERTY(EditAnywhere)
	int32 NumSides = 4;
	// Texture repeats along the rope.
	UPROPERTY(EditAnywhere)
	float TileMaterial = 1.f;

	// The end follows ComponentProperty of Actor (its root component when none) at SocketName.
	UFUNCTION(BlueprintCallable)
	void SetAttachEndTo(AActor* Actor, FName ComponentProperty, FName SocketName = NAME_None);
	UFUNCTION(BlueprintCallable)
	void SetAttachEndToComponent(USceneComponent* Component, FName SocketName = NAME_None);
	UFUNCTION(BlueprintCallable)
	AActor* GetAttachedActor() const;
	UFUNCTION(BlueprintCallable)
	USceneComponent* GetAttachedComponent() const;
	UFUNCTION(BlueprintCallable)
	void GetCableParticleLocations(TArray<FVector>& Locations) const;
	// Where the end is held, in world space.
	FVector GetEndWorldLocation() const;
	// Runs the simulation for DeltaTime now (what the tick does).
	void SimulateCable(float DeltaTime);
	// Puts the particles on the straight line from start to end (done on registration).
	void ResetParticles();

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void OnRegister() override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	int32 GetNumMaterials() const override { return 1; }
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;

private:
	void VerletIntegrate(float SubstepTime, const FVector& Gravity);
	void SolveConstraints();
	void CollideParticles();

	TArray<FCableParticle> Particles;
	float TimeRemainder = 0.f;
	uint32 SimulationRevision = 0;
	uint32 ProxyRevision = 0;
	TWeakObjectPtr<AActor> AttachEndToActor;
	FName AttachEndToComponentName;
	TWeakObjectPtr<USceneComponent> AttachEndToComponent;
	FName AttachEndToSocketName;
};

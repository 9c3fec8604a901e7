// FBodyInstance: the rigid body of a primitive component: its physics settings and, while the
// component is registered in a world with a physics scene, its body there. Components whose owner is
// not the network authority get a body that follows them instead of a simulated one.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "BodyInstance.generated.h"

class FPhysScene;
class UPrimitiveComponent;
struct FRigidBodyShape;

USTRUCT(BlueprintType)
struct ENGINE_API FBodyInstance
{
	GENERATED_BODY()

	FBodyInstance();
	// Copies the settings; the copy has no body.
	FBodyInstance(const FBodyInstance& Other);
	FBodyInstance& operator=(const FBodyInstance& Other);
	~FBodyInstance();

	UPROPERTY(EditAnywhere)
	uint8 bSimulatePhysics : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverrideMass : 1;
	UPROPERTY(EditAnywhere)
	uint8 bEnableGravity : 1;
	UPROPERTY(EditAnywhere)
	uint8 bUseCCD : 1;
	// A kinematic body (not simulated) that is still moved by what the simulation does to it.
	UPROPERTY(EditAnywhere)
	uint8 bUpdateKinematicFromSimulation : 1;
	UPROPERTY(EditAnywhere)
	uint8 bNotifyRigidBodyCollision : 1;
	UPROPERTY(EditAnywhere)
	uint8 bStartAwake : 1;
	UPROPERTY(EditAnywhere)
	float MassInKgOverride = 100.f;
	UPROPERTY(EditAnywhere)
	float LinearDamping = 0.01f;
	UPROPERTY(EditAnywhere)
	float AngularDamping = 0.f;
	// Kept for callers; the solver separates overlapping bodies at its own speed.
	UPROPERTY(EditAnywhere)
	float MaxDepenetrationVelocity = 0.f;

	// A body exists (in a physics scene).
	bool IsValidBodyInstance() const;
	bool IsInstanceSimulatingPhysics() const;
	bool IsInstanceAwake() const;
	void WakeInstance();
	void PutInstanceToSleep();
	FTransform GetUnrealWorldTransform() const;
	FVector GetUnrealWorldVelocity() const;
	FVector GetUnrealWorldAngularVelocityInRadians() const;
	void SetLinearVelocity(const FVector& NewVel, bool bAddToCurrent);
	void SetAngularVelocityInRadians(const FVector& NewAngVel, bool bAddToCurrent);
	void AddImpulse(const FVector& Impulse, bool bVelChange);
	void AddImpulseAtPosition(const FVector& Impulse, const FVector& Position);
	void AddForce(const FVector& Force, bool bAccelChange = false);
	void AddTorqueInRadians(const FVector& Torque);
	// The override when set, else a mass from the shapes' volume (water density, raised to 0.75).
	float GetBodyMass() const;
	void SetMassOverride(float MassInKg, bool bNewOverrideMass = true);
	void SetEnableGravity(bool bGravityEnabled);
	void SetUseCCD(bool bInUseCCD);
	void SetMaxDepenetrationVelocity(float MaxVelocity) { MaxDepenetrationVelocity = MaxVelocity; }
	void SetLinearDamping(float InDamping);
	void SetUpdateKinematicFromSimulation(bool bInUpdateKinematicFromSimulation) { bUpdateKinematicFromSimulation = bInUpdateKinematicFromSimulation; }
	void SetAngularDamping(float InDamping);

	UPrimitiveComponent* GetOwnerComponent() const;
	// The body this one is welded into (its shapes are part of that body), or null.
	FBodyInstance* GetWeldParent() const;

	// Engine: made and destroyed by the component as it registers, moves and changes.
	void InitBody(UPrimitiveComponent* Component, FPhysScene* Scene);
	void TermBody();
	// The body's handle in its scene (-1 without one).
	int32 GetBodyHandle() const { return BodyHandle; }
	FPhysScene* GetPhysicsScene() const { return Scene; }
	bool IsDynamic() const;
	// Whether this machine simulates the component's body: it is movable, collides physically and
	// its owner is the network authority (other machines' bodies follow the replicated component).
	static bool SimulatesHere(const UPrimitiveComponent* Component);

private:
	friend class FPhysScene;
	friend class UPrimitiveComponent;

	// Shapes of Component placed in Frame's space (world values; the frame has no scale).
	static void GatherShapes(const UPrimitiveComponent* Component, const FTransform& Frame, TArray<FRigidBodyShape>& OutShapes);
	// The simple elements of the component's body setup; false when it has none to use.
	static bool GatherSetupShapes(const UPrimitiveComponent* Component, const FTransform& Frame, TArray<FRigidBodyShape>& OutShapes);
	static double ShapesVolume(const TArray<FRigidBodyShape>& Shapes);

	TWeakObjectPtr<UPrimitiveComponent> OwnerComponent;
	TWeakObjectPtr<UPrimitiveComponent> WeldRoot;
	FPhysScene* Scene = nullptr;
	int32 BodyHandle = -1;
	double ShapeVolume = 0.0;
	FVector BodyScale = FVector::OneVector;
	// Velocity asked for before the body existed.
	FVector PendingLinearVelocity = FVector::ZeroVector;
	bool bSyncingFromPhysics = false;
};

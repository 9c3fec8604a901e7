// FPhysScene: the rigid-body scene of one world. It holds the bodies of the world's primitive
// components and the joints of its constraint components, is stepped once per world frame (after
// the start-physics tick group) and writes the simulated bodies' places back to their components.
#pragma once

#include "CoreMinimal.h"

class FRigidBodyWorld;
class UPhysicsConstraintComponent;
class UWorld;
struct FBodyInstance;

class ENGINE_API FPhysScene
{
public:
	explicit FPhysScene(UWorld* InWorld);
	~FPhysScene();
	FPhysScene(const FPhysScene&) = delete;
	FPhysScene& operator=(const FPhysScene&) = delete;

	FRigidBodyWorld& GetBodies() { return *Bodies; }
	UWorld* GetWorld() const { return World; }
	int32 GetNumBodies() const;

	// Steps the simulation and moves the components of simulated bodies.
	void Simulate(float DeltaSeconds);
	// Sub-step length (seconds) and the most sub-steps one frame may take.
	float MaxSubstepDeltaTime = 1.0f / 120.0f;
	int32 MaxSubsteps = 16;

	// Engine: bodies and joints register themselves here.
	void AddBody(FBodyInstance* Instance);
	void RemoveBody(int32 Handle, FBodyInstance* Instance);
	FBodyInstance* FindBody(int32 Handle) const;
	void AddConstraint(UPhysicsConstraintComponent* Constraint);
	void RemoveConstraint(UPhysicsConstraintComponent* Constraint);

private:
	UWorld* World = nullptr;
	TUniquePtr<FRigidBodyWorld> Bodies;
	TMap<int32, FBodyInstance*> Instances;
	TArray<UPhysicsConstraintComponent*> Constraints;
};

#include "PhysicsEngine/PhysScene.h"

#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "PhysicsEngine/BodyInstance.h"
#include "PhysicsEngine/PhysicsConstraintComponent.h"
#include "RigidBodyWorld.h"

FPhysScene::FPhysScene(UWorld* InWorld)
	: World(InWorld)
	, Bodies(MakeUnique<FRigidBodyWorld>(FVector(0, 0, -980.0)))
{
}

FPhysScene::~FPhysScene()
{
	// Bodies still registered lose their scene (the world went before its components).
	for (auto& Pair : Instances)
	{
		Pair.Value->Scene = nullptr;
		Pair.Value->BodyHandle = -1;
	}
	Instances.Empty();
	Constraints.Empty();
}

int32 FPhysScene::GetNumBodies() const
{
	return Bodies->GetNumBodies();
}

void FPhysScene::AddBody(FBodyInstance* Instance)
{
	Instances.Add(Instance->BodyHandle, Instance);
	const UPrimitiveComponent* Component = Instance->GetOwnerComponent();
	for (UPhysicsConstraintComponent* Constraint : Constraints)
	{
		Constraint->OnBodyTerminated(Component); // a new body of a joined component: join it again
	}
}

void FPhysScene::RemoveBody(int32 Handle, FBodyInstance* Instance)
{
	Instances.Remove(Handle);
	const UPrimitiveComponent* Component = Instance->GetOwnerComponent();
	for (UPhysicsConstraintComponent* Constraint : Constraints)
	{
		Constraint->OnBodyTerminated(Component);
	}
}

FBodyInstance* FPhysScene::FindBody(int32 Handle) const
{
	FBodyInstance* const* Found = Instances.Find(Handle);
	return Found != nullptr ? *Found : nullptr;
}

void FPhysScene::AddConstraint(UPhysicsConstraintComponent* Constraint)
{
	Constraints.AddUnique(Constraint);
}

void FPhysScene::RemoveConstraint(UPhysicsConstraintComponent* Constraint)
{
	Constraints.Remove(Constraint);
}

void FPhysScene::Simulate(float DeltaSeconds)
{
	if (!FMath::IsFinite(DeltaSeconds) || DeltaSeconds <= 0.f)
	{
		return;
	}
	for (UPhysicsConstraintComponent* Constraint : TArray<UPhysicsConstraintComponent*>(Constraints))
	{
		Constraint->NotifyJointState();
	}
	// Bodies whose owner gained or lost the network authority since they were made change kind.
	TArray<UPrimitiveComponent*> Changed;
	for (const auto& Pair : Instances)
	{
		UPrimitiveComponent* Component = Pair.Value->GetOwnerComponent();
		if (Component != nullptr && Pair.Value->bSimulatePhysics && Bodies->IsDynamic(Pair.Key) != FBodyInstance::SimulatesHere(Component))
		{
			Changed.Add(Component);
		}
	}
	for (UPrimitiveComponent* Component : Changed)
	{
		Component->RecreatePhysicsState();
	}
	Bodies->Step(DeltaSeconds, MaxSubstepDeltaTime, MaxSubsteps);
	// The simulated bodies move their components (handles first: moving may rebuild bodies).
	TArray<int32> Moving;
	for (const auto& Pair : Instances)
	{
		if (Bodies->IsDynamic(Pair.Key) && Bodies->IsAwake(Pair.Key))
		{
			Moving.Add(Pair.Key);
		}
	}
	for (int32 Handle : Moving)
	{
		FBodyInstance* Instance = FindBody(Handle);
		UPrimitiveComponent* Component = Instance != nullptr ? Instance->GetOwnerComponent() : nullptr;
		if (Component != nullptr && IsValid(Component))
		{
			Component->SyncComponentToRBPhysics(Bodies->GetTransform(Handle));
		}
	}
	for (UPhysicsConstraintComponent* Constraint : TArray<UPhysicsConstraintComponent*>(Constraints))
	{
		Constraint->NotifyJointState();
	}
}

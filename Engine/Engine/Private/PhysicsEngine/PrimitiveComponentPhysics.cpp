// The physics side of primitive components: their body in the world's physics scene and welding.
#include "Components/PrimitiveComponent.h"

#include "Engine/World.h"
#include "PhysicsEngine/PhysScene.h"
#include "RigidBodyWorld.h"

DEFINE_LOG_CATEGORY_STATIC(LogPrimitivePhysics, Log, All);

void UPrimitiveComponent::CreatePhysicsState()
{
	if (!IsRegistered() || IsWelded() || BodyInstance.IsValidBodyInstance())
	{
		return;
	}
	UWorld* World = GetWorld();
	FPhysScene* Scene = World != nullptr ? World->GetPhysicsScene() : nullptr;
	if (Scene == nullptr)
	{
		return;
	}
	if (BodyInstance.bSimulatePhysics && !IsMovable())
	{
		UE_LOG(LogPrimitivePhysics, Warning, TEXT("%s simulates physics but is not movable; it stays where it is"), *GetName());
	}
	BodyInstance.InitBody(this, Scene);
}

void UPrimitiveComponent::DestroyPhysicsState()
{
	BodyInstance.TermBody();
}

void UPrimitiveComponent::RecreatePhysicsState()
{
	// A simulated body keeps its motion across the rebuild.
	const bool bWasDynamic = BodyInstance.IsDynamic();
	const FVector Linear = bWasDynamic ? BodyInstance.GetUnrealWorldVelocity() : FVector::ZeroVector;
	const FVector Angular = bWasDynamic ? BodyInstance.GetUnrealWorldAngularVelocityInRadians() : FVector::ZeroVector;
	DestroyPhysicsState();
	CreatePhysicsState();
	if (bWasDynamic && BodyInstance.IsDynamic())
	{
		BodyInstance.SetLinearVelocity(Linear, false);
		BodyInstance.SetAngularVelocityInRadians(Angular, false);
	}
	if (UPrimitiveComponent* Root = BodyInstance.WeldRoot.Get())
	{
		Root->RecreatePhysicsState();
	}
}

void UPrimitiveComponent::OnUpdatePhysicsTransform()
{
	if (BodyInstance.bSyncingFromPhysics || !BodyInstance.IsValidBodyInstance())
	{
		return;
	}
	const FTransform& T = GetComponentTransform();
	if (!T.GetScale3D().Equals(BodyInstance.BodyScale, 1e-6))
	{
		RecreatePhysicsState();
		return;
	}
	BodyInstance.GetPhysicsScene()->GetBodies().SetTransform(BodyInstance.GetBodyHandle(), FTransform(T.GetRotation(), T.GetLocation()));
}

void UPrimitiveComponent::SyncComponentToRBPhysics(const FTransform& BodyTransform)
{
	if (!IsMovable())
	{
		return;
	}
	BodyInstance.bSyncingFromPhysics = true;
	SetWorldLocationAndRotation(BodyTransform.GetLocation(), BodyTransform.GetRotation(), false, nullptr, ETeleportType::TeleportPhysics);
	BodyInstance.bSyncingFromPhysics = false;
	ComponentVelocity = BodyInstance.GetUnrealWorldVelocity();
}

void UPrimitiveComponent::SetSimulatePhysics(bool bSimulate)
{
	if (BodyInstance.bSimulatePhysics == static_cast<uint8>(bSimulate) && (BodyInstance.IsDynamic() == bSimulate || !IsRegistered()))
	{
		return;
	}
	BodyInstance.bSimulatePhysics = bSimulate;
	if (!IsRegistered())
	{
		return;
	}
	if (bSimulate && IsWelded())
	{
		UnWeldFromParent();
	}
	RecreatePhysicsState();
	// A simulated component moves in world space: it leaves its parent (where it simulates).
	if (bSimulate && BodyInstance.IsDynamic() && GetAttachParent() != nullptr)
	{
		DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	}
}

FBodyInstance* UPrimitiveComponent::GetBodyInstance(FName BoneName, bool bGetWelded)
{
	(void)BoneName;
	if (bGetWelded)
	{
		if (FBodyInstance* Parent = BodyInstance.GetWeldParent())
		{
			return Parent;
		}
	}
	return &BodyInstance;
}

const FBodyInstance* UPrimitiveComponent::GetBodyInstance(FName BoneName, bool bGetWelded) const
{
	return const_cast<UPrimitiveComponent*>(this)->GetBodyInstance(BoneName, bGetWelded);
}

void UPrimitiveComponent::SetUseCCD(bool bInUseCCD, FName BoneName)
{
	(void)BoneName;
	BodyInstance.SetUseCCD(bInUseCCD);
}

void UPrimitiveComponent::SetPhysicsLinearVelocity(FVector NewVel, bool bAddToCurrent, FName BoneName)
{
	GetBodyInstance(BoneName)->SetLinearVelocity(NewVel, bAddToCurrent);
}

FVector UPrimitiveComponent::GetPhysicsLinearVelocity(FName BoneName) const
{
	return GetBodyInstance(BoneName)->GetUnrealWorldVelocity();
}

void UPrimitiveComponent::SetPhysicsAngularVelocityInDegrees(FVector NewAngVel, bool bAddToCurrent, FName BoneName)
{
	GetBodyInstance(BoneName)->SetAngularVelocityInRadians(FVector(FMath::DegreesToRadians(NewAngVel.X), FMath::DegreesToRadians(NewAngVel.Y), FMath::DegreesToRadians(NewAngVel.Z)), bAddToCurrent);
}

FVector UPrimitiveComponent::GetPhysicsAngularVelocityInDegrees(FName BoneName) const
{
	const FVector R = GetBodyInstance(BoneName)->GetUnrealWorldAngularVelocityInRadians();
	return FVector(FMath::RadiansToDegrees(R.X), FMath::RadiansToDegrees(R.Y), FMath::RadiansToDegrees(R.Z));
}

void UPrimitiveComponent::AddImpulse(FVector Impulse, FName BoneName, bool bVelChange)
{
	GetBodyInstance(BoneName)->AddImpulse(Impulse, bVelChange);
}

void UPrimitiveComponent::AddImpulseAtLocation(FVector Impulse, FVector Location, FName BoneName)
{
	GetBodyInstance(BoneName)->AddImpulseAtPosition(Impulse, Location);
}

void UPrimitiveComponent::AddForce(FVector Force, FName BoneName, bool bAccelChange)
{
	GetBodyInstance(BoneName)->AddForce(Force, bAccelChange);
}

void UPrimitiveComponent::AddTorqueInRadians(FVector Torque, FName BoneName, bool bAccelChange)
{
	FBodyInstance* Body = GetBodyInstance(BoneName);
	Body->AddTorqueInRadians(bAccelChange ? Torque * Body->GetBodyMass() : Torque);
}

void UPrimitiveComponent::SetMassOverrideInKg(FName BoneName, float InMassInKg, bool bOverrideMass)
{
	(void)BoneName;
	BodyInstance.SetMassOverride(InMassInKg, bOverrideMass);
}

bool UPrimitiveComponent::RigidBodyIsAwake(FName BoneName) const
{
	return GetBodyInstance(BoneName)->IsInstanceAwake();
}

void UPrimitiveComponent::WakeRigidBody(FName BoneName)
{
	GetBodyInstance(BoneName)->WakeInstance();
}

void UPrimitiveComponent::PutRigidBodyToSleep(FName BoneName)
{
	GetBodyInstance(BoneName)->PutInstanceToSleep();
}

FVector UPrimitiveComponent::GetComponentVelocity() const
{
	const FBodyInstance* Body = GetBodyInstance();
	return Body->IsDynamic() ? Body->GetUnrealWorldVelocity() : USceneComponent::GetComponentVelocity();
}

void UPrimitiveComponent::WeldTo(USceneComponent* InParent, FName InSocketName)
{
	(void)InSocketName;
	// The top of the chain: the nearest primitive above, or the one that one is welded into.
	UPrimitiveComponent* Root = nullptr;
	for (USceneComponent* Up = InParent; Up != nullptr && Root == nullptr; Up = Up->GetAttachParent())
	{
		Root = Cast<UPrimitiveComponent>(Up);
	}
	if (Root == nullptr || Root == this)
	{
		return;
	}
	if (UPrimitiveComponent* Higher = Root->BodyInstance.WeldRoot.Get())
	{
		Root = Higher;
	}
	UnWeldFromParent();
	// Components welded into this one move to the new root with it.
	TArray<USceneComponent*> Below;
	GetChildrenComponents(true, Below);
	for (USceneComponent* Child : Below)
	{
		UPrimitiveComponent* Prim = Cast<UPrimitiveComponent>(Child);
		if (Prim != nullptr && Prim->BodyInstance.WeldRoot.Get() == this)
		{
			Prim->BodyInstance.WeldRoot = Root;
		}
	}
	DestroyPhysicsState();
	BodyInstance.WeldRoot = Root;
	Root->RecreatePhysicsState();
}

void UPrimitiveComponent::UnWeldFromParent()
{
	UPrimitiveComponent* Root = BodyInstance.WeldRoot.Get();
	if (Root == nullptr)
	{
		BodyInstance.WeldRoot = nullptr;
		return;
	}
	BodyInstance.WeldRoot = nullptr;
	Root->RecreatePhysicsState();
	if (IsRegistered())
	{
		CreatePhysicsState();
	}
}

#include "PhysicsEngine/PhysicsConstraintComponent.h"

#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PhysicsEngine/PhysScene.h"
#include "RigidBodyWorld.h"

namespace
{
	ERigidJointMotion ToJoint(ELinearConstraintMotion M)
	{
		return M == LCM_Free ? ERigidJointMotion::Free : (M == LCM_Limited ? ERigidJointMotion::Limited : ERigidJointMotion::Locked);
	}
	ERigidJointMotion ToJoint(EAngularConstraintMotion M)
	{
		return M == ACM_Free ? ERigidJointMotion::Free : (M == ACM_Limited ? ERigidJointMotion::Limited : ERigidJointMotion::Locked);
	}
	// The engine's break threshold is a force; the joint breaks on the impulse of one 60 Hz frame.
	constexpr double BreakFrameSeconds = 1.0 / 60.0;
}

UPhysicsConstraintComponent::UPhysicsConstraintComponent() = default;

UPrimitiveComponent* UPhysicsConstraintComponent::ResolveComponent(AActor* Actor, const FConstrainComponentPropName& Name, const TWeakObjectPtr<UPrimitiveComponent>& Override) const
{
	if (UPrimitiveComponent* Direct = Override.Get())
	{
		return Direct;
	}
	AActor* From = Actor != nullptr ? Actor : (Name.ComponentName != NAME_None ? GetOwner() : nullptr);
	if (From == nullptr)
	{
		return nullptr;
	}
	if (Name.ComponentName == NAME_None)
	{
		return Cast<UPrimitiveComponent>(From->GetRootComponent());
	}
	for (UActorComponent* Component : From->GetComponents())
	{
		if (Component != nullptr && Component->GetFName() == Name.ComponentName)
		{
			return Cast<UPrimitiveComponent>(Component);
		}
	}
	return nullptr;
}

void UPhysicsConstraintComponent::GetConstrainedComponents(UPrimitiveComponent*& OutComponent1, FName& OutBoneName1, UPrimitiveComponent*& OutComponent2, FName& OutBoneName2) const
{
	OutComponent1 = ResolveComponent(ConstraintActor1, ComponentName1, OverrideComponent1);
	OutComponent2 = ResolveComponent(ConstraintActor2, ComponentName2, OverrideComponent2);
	OutBoneName1 = NAME_None;
	OutBoneName2 = NAME_None;
}

void UPhysicsConstraintComponent::SetConstrainedComponents(UPrimitiveComponent* Component1, FName BoneName1, UPrimitiveComponent* Component2, FName BoneName2)
{
	(void)BoneName1;
	(void)BoneName2;
	OverrideComponent1 = Component1;
	OverrideComponent2 = Component2;
	ComponentName1.ComponentName = Component1 != nullptr ? Component1->GetFName() : NAME_None;
	ComponentName2.ComponentName = Component2 != nullptr ? Component2->GetFName() : NAME_None;
	ConstraintActor1 = Component1 != nullptr ? Component1->GetOwner() : nullptr;
	ConstraintActor2 = Component2 != nullptr ? Component2->GetOwner() : nullptr;
	bBroken = false;
	InitComponentConstraint();
}

void UPhysicsConstraintComponent::InitComponentConstraint()
{
	TermComponentConstraint();
	UWorld* World = GetWorld();
	FPhysScene* Scene = World != nullptr ? World->GetPhysicsScene() : nullptr;
	if (Scene == nullptr || !IsRegistered() || bBroken)
	{
		return;
	}
	UPrimitiveComponent* C1 = nullptr;
	UPrimitiveComponent* C2 = nullptr;
	FName B1, B2;
	GetConstrainedComponents(C1, B1, C2, B2);
	const FBodyInstance* Body1 = C1 != nullptr ? C1->GetBodyInstance() : nullptr;
	const FBodyInstance* Body2 = C2 != nullptr ? C2->GetBodyInstance() : nullptr;
	if (Body1 != nullptr && !Body1->IsValidBodyInstance())
	{
		Body1 = nullptr;
	}
	if (Body2 != nullptr && !Body2->IsValidBodyInstance())
	{
		Body2 = nullptr;
	}
	if (Body1 == nullptr && Body2 == nullptr)
	{
		return;
	}
	// The joint needs a body on its first side; the world may be the second.
	if (Body1 == nullptr)
	{
		Swap(Body1, Body2);
	}
	const FTransform& Mine = GetComponentTransform();
	const FTransform JointWorld(Mine.GetRotation(), Mine.GetLocation());
	FRigidJointDesc Desc;
	Desc.BodyA = Body1->GetBodyHandle();
	Desc.BodyB = Body2 != nullptr ? Body2->GetBodyHandle() : InvalidRigidHandle;
	Desc.FrameA = JointWorld.GetRelativeTransform(Body1->GetUnrealWorldTransform());
	Desc.FrameB = Body2 != nullptr ? JointWorld.GetRelativeTransform(Body2->GetUnrealWorldTransform()) : JointWorld;
	const FConstraintInstance& C = ConstraintInstance;
	Desc.Linear[0] = ToJoint(C.LinearXMotion.GetValue());
	Desc.Linear[1] = ToJoint(C.LinearYMotion.GetValue());
	Desc.Linear[2] = ToJoint(C.LinearZMotion.GetValue());
	Desc.LinearLimit = C.LinearLimit;
	Desc.Angular[0] = ToJoint(C.TwistMotion.GetValue());
	Desc.Angular[1] = ToJoint(C.Swing2Motion.GetValue());
	Desc.Angular[2] = ToJoint(C.Swing1Motion.GetValue());
	Desc.AngularLimitDeg[0] = C.TwistLimitDegrees;
	Desc.AngularLimitDeg[1] = C.Swing2LimitDegrees;
	Desc.AngularLimitDeg[2] = C.Swing1LimitDegrees;
	if (C.bLinearPositionDrive)
	{
		Desc.LinearStiffness = C.LinearDriveStiffness;
		Desc.LinearDamping = C.LinearDriveDamping;
	}
	if (C.bAngularOrientationDrive)
	{
		Desc.AngularStiffness = C.AngularDriveStiffness;
		Desc.AngularDamping = C.AngularDriveDamping;
	}
	Desc.bDisableCollision = C.bDisableCollision;
	Desc.BreakImpulse = C.bLinearBreakable ? FMath::Max(C.LinearBreakThreshold, 0.f) * BreakFrameSeconds : 0.0;
	JointHandle = Scene->GetBodies().AddJoint(Desc);
	if (JointHandle >= 0)
	{
		JointScene = Scene;
		if (C.bLinearPositionDrive || C.bAngularOrientationDrive)
		{
			Scene->GetBodies().SetJointTarget(JointHandle, C.LinearPositionTarget, C.AngularOrientationTarget);
		}
	}
}

void UPhysicsConstraintComponent::TermComponentConstraint()
{
	if (JointScene != nullptr && JointHandle >= 0)
	{
		JointScene->GetBodies().RemoveJoint(JointHandle);
	}
	JointHandle = -1;
	JointScene = nullptr;
}

void UPhysicsConstraintComponent::BreakConstraint()
{
	const bool bWasActive = IsJointActive();
	TermComponentConstraint();
	bBroken = true;
	if (bWasActive)
	{
		OnConstraintBroken.Broadcast(0);
	}
}

void UPhysicsConstraintComponent::NotifyJointState()
{
	if (JointScene != nullptr && JointHandle >= 0 && JointScene->GetBodies().IsJointBroken(JointHandle))
	{
		BreakConstraint();
	}
}

void UPhysicsConstraintComponent::OnBodyTerminated(const UPrimitiveComponent* Component)
{
	if (Component == nullptr || bBroken || !IsRegistered())
	{
		return;
	}
	UPrimitiveComponent* C1 = nullptr;
	UPrimitiveComponent* C2 = nullptr;
	FName B1, B2;
	GetConstrainedComponents(C1, B1, C2, B2);
	if (Component == C1 || Component == C2)
	{
		// The joint's body is gone or new: Bullet dropped the joint with the old body.
		if (JointScene != nullptr && JointHandle >= 0 && JointScene->GetBodies().IsJointBroken(JointHandle))
		{
			JointHandle = -1;
			JointScene = nullptr;
		}
		Reinit();
	}
}

void UPhysicsConstraintComponent::Reinit()
{
	InitComponentConstraint();
}

void UPhysicsConstraintComponent::OnRegister()
{
	Super::OnRegister();
	if (UWorld* World = GetWorld())
	{
		if (FPhysScene* Scene = World->GetPhysicsScene())
		{
			Scene->AddConstraint(this);
		}
	}
	InitComponentConstraint();
}

void UPhysicsConstraintComponent::OnUnregister()
{
	TermComponentConstraint();
	if (UWorld* World = GetWorld())
	{
		if (FPhysScene* Scene = World->GetPhysicsScene())
		{
			Scene->RemoveConstraint(this);
		}
	}
	Super::OnUnregister();
}

void UPhysicsConstraintComponent::BeginDestroy()
{
	TermComponentConstraint();
	Super::BeginDestroy();
}

namespace
{
	template <typename TMotion>
	void SetAxis(TEnumAsByte<TMotion>& Axis, float& Limit, TMotion Motion, float NewLimit)
	{
		Axis = Motion;
		Limit = NewLimit;
	}
}

void UPhysicsConstraintComponent::SetLinearXLimit(ELinearConstraintMotion Motion, float Limit) { SetAxis(ConstraintInstance.LinearXMotion, ConstraintInstance.LinearLimit, Motion, Limit); Reinit(); }
void UPhysicsConstraintComponent::SetLinearYLimit(ELinearConstraintMotion Motion, float Limit) { SetAxis(ConstraintInstance.LinearYMotion, ConstraintInstance.LinearLimit, Motion, Limit); Reinit(); }
void UPhysicsConstraintComponent::SetLinearZLimit(ELinearConstraintMotion Motion, float Limit) { SetAxis(ConstraintInstance.LinearZMotion, ConstraintInstance.LinearLimit, Motion, Limit); Reinit(); }
void UPhysicsConstraintComponent::SetAngularSwing1Limit(EAngularConstraintMotion Motion, float Angle) { SetAxis(ConstraintInstance.Swing1Motion, ConstraintInstance.Swing1LimitDegrees, Motion, Angle); Reinit(); }
void UPhysicsConstraintComponent::SetAngularSwing2Limit(EAngularConstraintMotion Motion, float Angle) { SetAxis(ConstraintInstance.Swing2Motion, ConstraintInstance.Swing2LimitDegrees, Motion, Angle); Reinit(); }
void UPhysicsConstraintComponent::SetAngularTwistLimit(EAngularConstraintMotion Motion, float Angle) { SetAxis(ConstraintInstance.TwistMotion, ConstraintInstance.TwistLimitDegrees, Motion, Angle); Reinit(); }

void UPhysicsConstraintComponent::SetLinearPositionDrive(bool bEnableDriveX, bool bEnableDriveY, bool bEnableDriveZ)
{
	ConstraintInstance.bLinearPositionDrive = bEnableDriveX || bEnableDriveY || bEnableDriveZ;
	Reinit();
}

void UPhysicsConstraintComponent::SetLinearPositionTarget(const FVector& InPosTarget)
{
	ConstraintInstance.LinearPositionTarget = InPosTarget;
	if (JointScene != nullptr && JointHandle >= 0)
	{
		JointScene->GetBodies().SetJointTarget(JointHandle, InPosTarget, ConstraintInstance.AngularOrientationTarget);
	}
}

void UPhysicsConstraintComponent::SetLinearDriveParams(float PositionStrength, float VelocityStrength, float InForceLimit)
{
	(void)InForceLimit;
	ConstraintInstance.LinearDriveStiffness = PositionStrength;
	ConstraintInstance.LinearDriveDamping = VelocityStrength;
	Reinit();
}

void UPhysicsConstraintComponent::SetAngularOrientationDrive(bool bEnableSwingDrive, bool bEnableTwistDrive)
{
	ConstraintInstance.bAngularOrientationDrive = bEnableSwingDrive || bEnableTwistDrive;
	Reinit();
}

void UPhysicsConstraintComponent::SetAngularOrientationTarget(const FRotator& InPosTarget)
{
	ConstraintInstance.AngularOrientationTarget = InPosTarget;
	if (JointScene != nullptr && JointHandle >= 0)
	{
		JointScene->GetBodies().SetJointTarget(JointHandle, ConstraintInstance.LinearPositionTarget, InPosTarget);
	}
}

void UPhysicsConstraintComponent::SetAngularDriveParams(float PositionStrength, float VelocityStrength, float InForceLimit)
{
	(void)InForceLimit;
	ConstraintInstance.AngularDriveStiffness = PositionStrength;
	ConstraintInstance.AngularDriveDamping = VelocityStrength;
	Reinit();
}

void UPhysicsConstraintComponent::SetLinearBreakable(bool bLinearBreakable, float LinearBreakThreshold)
{
	ConstraintInstance.bLinearBreakable = bLinearBreakable;
	ConstraintInstance.LinearBreakThreshold = LinearBreakThreshold;
	Reinit();
}

void UPhysicsConstraintComponent::SetDisableCollision(bool bDisableCollision)
{
	ConstraintInstance.bDisableCollision = bDisableCollision;
	Reinit();
}

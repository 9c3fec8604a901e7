// UPhysicsConstraintComponent: a joint between two primitive components' bodies (or one body and
// the world) at the component's place. Linear axes are locked and angular ones free by default (a
// ball joint); limits, springs ("drives") and breaking are set per axis.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Containers/EnumAsByte.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "PhysicsConstraintComponent.generated.h"

class AActor;
class UPrimitiveComponent;

UENUM(BlueprintType)
enum ELinearConstraintMotion : int
{
	LCM_Free,
	LCM_Limited,
	LCM_Locked,
};

UENUM(BlueprintType)
enum EAngularConstraintMotion : int
{
	ACM_Free,
	ACM_Limited,
	ACM_Locked,
};

USTRUCT(BlueprintType)
struct ENGINE_API FConstrainComponentPropName
{
	GENERATED_BODY()
	UPROPERTY(EditAnywhere)
	FName ComponentName;
};

// The joint's settings.
USTRUCT(BlueprintType)
struct ENGINE_API FConstraintInstance
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TEnumAsByte<ELinearConstraintMotion> LinearXMotion = LCM_Locked;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ELinearConstraintMotion> LinearYMotion = LCM_Locked;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ELinearConstraintMotion> LinearZMotion = LCM_Locked;
	UPROPERTY(EditAnywhere)
	float LinearLimit = 0.f;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAngularConstraintMotion> Swing1Motion = ACM_Free;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAngularConstraintMotion> Swing2Motion = ACM_Free;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAngularConstraintMotion> TwistMotion = ACM_Free;
	UPROPERTY(EditAnywhere)
	float Swing1LimitDegrees = 45.f;
	UPROPERTY(EditAnywhere)
	float Swing2LimitDegrees = 45.f;
	UPROPERTY(EditAnywhere)
	float TwistLimitDegrees = 45.f;
	UPROPERTY(EditAnywhere)
	bool bLinearPositionDrive = false;
	UPROPERTY(EditAnywhere)
	float LinearDriveStiffness = 50.f;
	UPROPERTY(EditAnywhere)
	float LinearDriveDamping = 1.f;
	UPROPERTY(EditAnywhere)
	bool bAngularOrientationDrive = false;
	UPROPERTY(EditAnywhere)
	float AngularDriveStiffness = 50.f;
	UPROPERTY(EditAnywhere)
	float AngularDriveDamping = 1.f;
	UPROPERTY(EditAnywhere)
	FVector LinearPositionTarget = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator AngularOrientationTarget = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	bool bLinearBreakable = false;
	UPROPERTY(EditAnywhere)
	float LinearBreakThreshold = 300.f;
	// The joined bodies pass through each other.
	UPROPERTY(EditAnywhere)
	bool bDisableCollision = true;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FConstraintBrokenSignature, int32, ConstraintIndex);

UCLASS(BlueprintType)
class ENGINE_API UPhysicsConstraintComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UPhysicsConstraintComponent();

	// The joined components: OverrideComponent when set, else the named component of the actor
	// (the owner when no actor is named), else the actor's root.
	UPROPERTY(EditAnywhere)
	TObjectPtr<AActor> ConstraintActor1 = nullptr;
	UPROPERTY(EditAnywhere)
	FConstrainComponentPropName ComponentName1;
	UPROPERTY(EditAnywhere)
	TObjectPtr<AActor> ConstraintActor2 = nullptr;
	UPROPERTY(EditAnywhere)
	FConstrainComponentPropName ComponentName2;
	TWeakObjectPtr<UPrimitiveComponent> OverrideComponent1;
	TWeakObjectPtr<UPrimitiveComponent> OverrideComponent2;

	UPROPERTY(EditAnywhere)
	FConstraintInstance ConstraintInstance;

	UPROPERTY(BlueprintAssignable)
	FConstraintBrokenSignature OnConstraintBroken;

	// Joins the two components (either may be null: that side is the world) and makes the joint.
	void SetConstrainedComponents(UPrimitiveComponent* Component1, FName BoneName1, UPrimitiveComponent* Component2, FName BoneName2);
	void GetConstrainedComponents(UPrimitiveComponent*& OutComponent1, FName& OutBoneName1, UPrimitiveComponent*& OutComponent2, FName& OutBoneName2) const;
	// Makes (again) or removes the joint.
	void InitComponentConstraint();
	void TermComponentConstraint();
	void BreakConstraint();
	bool IsBroken() const { return bBroken; }
	bool IsJointActive() const { return JointHandle >= 0; }

	void SetLinearXLimit(ELinearConstraintMotion Motion, float LinearLimit);
	void SetLinearYLimit(ELinearConstraintMotion Motion, float LinearLimit);
	void SetLinearZLimit(ELinearConstraintMotion Motion, float LinearLimit);
	void SetAngularSwing1Limit(EAngularConstraintMotion Motion, float Swing1LimitAngle);
	void SetAngularSwing2Limit(EAngularConstraintMotion Motion, float Swing2LimitAngle);
	void SetAngularTwistLimit(EAngularConstraintMotion Motion, float TwistLimitAngle);
	void SetLinearPositionDrive(bool bEnableDriveX, bool bEnableDriveY, bool bEnableDriveZ);
	void SetLinearPositionTarget(const FVector& InPosTarget);
	void SetLinearDriveParams(float PositionStrength, float VelocityStrength, float InForceLimit);
	void SetAngularOrientationDrive(bool bEnableSwingDrive, bool bEnableTwistDrive);
	void SetAngularOrientationTarget(const FRotator& InPosTarget);
	void SetAngularDriveParams(float PositionStrength, float VelocityStrength, float InForceLimit);
	void SetLinearBreakable(bool bLinearBreakable, float LinearBreakThreshold);
	void SetDisableCollision(bool bDisableCollision);

	void OnRegister() override;
	void OnUnregister() override;
	void BeginDestroy() override;

	// Engine: the scene reports a broken joint here after a step.
	void NotifyJointState();
	// The body of a constrained component went away.
	void OnBodyTerminated(const UPrimitiveComponent* Component);

private:
	UPrimitiveComponent* ResolveComponent(AActor* Actor, const FConstrainComponentPropName& Name, const TWeakObjectPtr<UPrimitiveComponent>& Override) const;
	void Reinit();

	int32 JointHandle = -1;
	bool bBroken = false;
	class FPhysScene* JointScene = nullptr;
};

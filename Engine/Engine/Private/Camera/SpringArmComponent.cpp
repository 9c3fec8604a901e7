#include "GameFramework/SpringArmComponent.h"

#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"

const FName USpringArmComponent::SocketName(TEXT("SpringEndpoint"));

USpringArmComponent::USpringArmComponent()
{
	bDoCollisionTest = true;
	bUsePawnControlRotation = false;
	bInheritPitch = true;
	bInheritYaw = true;
	bInheritRoll = true;
	bEnableCameraLag = false;
	bEnableCameraRotationLag = false;
	PrimaryComponentTick.bCanEverTick = true;
	// After movement and physics, so the end follows where its parent went this frame.
	PrimaryComponentTick.TickGroup = TG_PostPhysics;
	PrimaryComponentTick.EndTickGroup = TG_PostPhysics;
}

FRotator USpringArmComponent::GetTargetRotation() const
{
	FRotator DesiredRot = GetComponentRotation();
	if (bUsePawnControlRotation)
	{
		if (const APawn* OwningPawn = Cast<APawn>(GetOwner()))
		{
			DesiredRot = OwningPawn->GetViewRotation();
		}
	}
	// What is not inherited keeps the component's own relative value.
	if (!IsUsingAbsoluteRotation())
	{
		const FRotator Local = GetRelativeRotation();
		if (!bInheritPitch)
		{
			DesiredRot.Pitch = Local.Pitch;
		}
		if (!bInheritYaw)
		{
			DesiredRot.Yaw = Local.Yaw;
		}
		if (!bInheritRoll)
		{
			DesiredRot.Roll = Local.Roll;
		}
	}
	return DesiredRot;
}

void USpringArmComponent::OnRegister()
{
	Super::OnRegister();
	bHasPrevious = false;
	UpdateDesiredArmLocation(false, false, false, 0.0f);
}

void USpringArmComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UpdateDesiredArmLocation(bDoCollisionTest, bEnableCameraLag, bEnableCameraRotationLag, DeltaTime);
}

void USpringArmComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	Super::OnUpdateTransform(UpdateTransformFlags, Teleport);
	// Without lag the end is placed at once, so the children never trail their parent by a frame;
	// a lagging arm moves its end only as time passes.
	if (!bEnableCameraLag && !bEnableCameraRotationLag && !bUpdatingArm)
	{
		UpdateDesiredArmLocation(bDoCollisionTest, false, false, 0.0f);
	}
}

void USpringArmComponent::UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime)
{
	if (bUpdatingArm)
	{
		return;
	}
	TGuardValue<bool> Guard(bUpdatingArm, true);
	const bool bLag = bHasPrevious && DeltaTime > 0.0f;

	FRotator DesiredRot = GetTargetRotation();
	if (bDoRotationLag && bLag)
	{
		DesiredRot = FMath::QInterpTo(PreviousDesiredRot.Quaternion(), DesiredRot.Quaternion(), DeltaTime, CameraRotationLagSpeed).Rotator();
	}
	PreviousDesiredRot = DesiredRot;

	const FVector ArmOrigin = GetComponentLocation() + TargetOffset;
	FVector DesiredLoc = ArmOrigin;
	if (bDoLocationLag && bLag)
	{
		DesiredLoc = FMath::VInterpTo(PreviousDesiredLoc, ArmOrigin, DeltaTime, CameraLagSpeed);
		if (CameraLagMaxDistance > 0.0f)
		{
			const FVector FromOrigin = DesiredLoc - ArmOrigin;
			if (FromOrigin.SizeSquared() > static_cast<double>(CameraLagMaxDistance) * CameraLagMaxDistance)
			{
				DesiredLoc = ArmOrigin + FromOrigin.GetClampedToMaxSize(CameraLagMaxDistance);
			}
		}
	}
	PreviousArmOrigin = ArmOrigin;
	PreviousDesiredLoc = DesiredLoc;
	bHasPrevious = true;

	// Back along the arm, then the socket offset in the arm's rotation.
	const FQuat DesiredQuat = DesiredRot.Quaternion();
	DesiredLoc -= DesiredRot.Vector() * TargetArmLength;
	DesiredLoc += DesiredQuat.RotateVector(SocketOffset);
	UnfixedCameraPosition = DesiredLoc;

	FVector ResultLoc = DesiredLoc;
	bIsCameraFixed = false;
	UWorld* World = GetWorld();
	if (bDoTrace && TargetArmLength != 0.0f && World != nullptr)
	{
		FCollisionQueryParams QueryParams(FName(TEXT("SpringArm")), false, GetOwner());
		FHitResult Hit;
		if (World->SweepSingleByChannel(Hit, PreviousArmOrigin, DesiredLoc, FQuat::Identity, ProbeChannel, FCollisionShape::MakeSphere(ProbeSize), QueryParams) && Hit.bBlockingHit)
		{
			ResultLoc = Hit.Location;
			bIsCameraFixed = true;
		}
	}

	const FTransform& ComponentTransform = GetComponentTransform();
	RelativeSocketLocation = ComponentTransform.InverseTransformPosition(ResultLoc);
	RelativeSocketRotation = ComponentTransform.GetRotation().Inverse() * DesiredQuat;
	UpdateChildTransforms();
}

FTransform USpringArmComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	if (InSocketName != SocketName)
	{
		return Super::GetSocketTransform(InSocketName, TransformSpace);
	}
	const FTransform Relative(RelativeSocketRotation, RelativeSocketLocation);
	switch (TransformSpace)
	{
	case RTS_World:
		return Relative * GetComponentTransform();
	case RTS_Actor:
	{
		const AActor* Owner = GetOwner();
		const FTransform World = Relative * GetComponentTransform();
		return Owner != nullptr ? World.GetRelativeTransform(Owner->GetActorTransform()) : World;
	}
	case RTS_Component:
	case RTS_ParentBoneSpace:
	default:
		return Relative;
	}
}

bool USpringArmComponent::DoesSocketExist(FName InSocketName) const
{
	return InSocketName == SocketName || Super::DoesSocketExist(InSocketName);
}

void USpringArmComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	Super::QuerySupportedSockets(OutSockets);
	OutSockets.Add(FComponentSocketDescription(SocketName, EComponentSocketType::Socket));
}

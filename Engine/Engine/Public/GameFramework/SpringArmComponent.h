// USpringArmComponent: an arm that holds its children (a camera, a body) at a fixed distance behind
// its own origin. Its end is the socket "SpringEndpoint": TargetArmLength back along the arm's
// rotation, moved by SocketOffset. The arm's rotation is the component's own (or the pawn's control
// rotation), keeping the relative pitch, yaw or roll in place of what it does not inherit. With a
// collision test the arm is shortened to the first blocking hit of a probe sphere; with lag, the
// end follows its target at a speed instead of at once.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Engine/EngineTypes.h"
#include "SpringArmComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API USpringArmComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	USpringArmComponent();

	// The name of the arm's end, for children attached to it.
	static const FName SocketName;

	// Length of the arm when nothing is in the way.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float TargetArmLength = 300.0f;
	// Offset of the end, in the arm's rotation.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector SocketOffset = FVector::ZeroVector;
	// Offset of the arm's origin, in world space.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector TargetOffset = FVector::ZeroVector;
	// Radius of the sphere that tests the arm for collision.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float ProbeSize = 12.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ECollisionChannel> ProbeChannel = ECC_Camera;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bDoCollisionTest : 1;
	// The arm takes the owning pawn's view rotation instead of the component's.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bUsePawnControlRotation : 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bInheritPitch : 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bInheritYaw : 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bInheritRoll : 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bEnableCameraLag : 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bEnableCameraRotationLag : 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float CameraLagSpeed = 10.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float CameraRotationLagSpeed = 10.0f;
	// The lagging origin stays within this distance of the real one (0: no limit).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float CameraLagMaxDistance = 0.0f;

	// The rotation the arm points in now, before rotation lag.
	FRotator GetTargetRotation() const;
	// Where the end would be with nothing in the way.
	FVector GetUnfixedCameraPosition() const { return UnfixedCameraPosition; }
	// True when the last update shortened the arm to a hit.
	bool IsCollisionFixApplied() const { return bIsCameraFixed; }

	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override;
	bool HasAnySockets() const override { return true; }
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const override;

	void OnRegister() override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport = ETeleportType::None) override;
	// Places the end: rotation, lag, length, offsets and the collision test; then moves the children.
	virtual void UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime);

private:
	// The end relative to the component, as the last update placed it.
	FVector RelativeSocketLocation = FVector::ZeroVector;
	FQuat RelativeSocketRotation = FQuat::Identity;
	FVector UnfixedCameraPosition = FVector::ZeroVector;
	FRotator PreviousDesiredRot = FRotator::ZeroRotator;
	FVector PreviousDesiredLoc = FVector::ZeroVector;
	FVector PreviousArmOrigin = FVector::ZeroVector;
	bool bIsCameraFixed = false;
	bool bHasPrevious = false;
	bool bUpdatingArm = false;
};

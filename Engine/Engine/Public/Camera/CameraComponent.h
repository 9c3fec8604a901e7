// UCameraComponent: a view point attached to an actor, with its field of view and projection as data.
// A player's camera manager uses the first active camera of its view target.
#pragma once

#include "CoreMinimal.h"
#include "Camera/CameraTypes.h"
#include "Components/SceneComponent.h"
#include "Engine/Scene.h"
#include "CameraComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UCameraComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UCameraComponent();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FieldOfView = 90.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float OrthoWidth = 512.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float OrthoNearClipPlane = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float OrthoFarClipPlane = 2097152.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AspectRatio = 1.777778f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bConstrainAspectRatio : 1;
	// The camera takes the pawn's control rotation (for a locally controlled pawn).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bUsePawnControlRotation : 1;
	// The camera follows the headset: while an XR system allows head tracking, its relative transform
	// is the headset's pose in tracking space and its parent is the tracking space's place in the world.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 bLockToHmd : 1;
	TEnumAsByte<ECameraProjectionMode::Type> ProjectionMode = ECameraProjectionMode::Perspective;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PostProcessBlendWeight = 1.0f;
	// The look this camera overrides (the fields whose override flag is set).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FPostProcessSettings PostProcessSettings;

	virtual void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
	void SetOrthoWidth(float InOrthoWidth) { OrthoWidth = InOrthoWidth; }
	void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
	void SetConstraintAspectRatio(bool bInConstrain) { bConstrainAspectRatio = bInConstrain; }
	void SetProjectionMode(ECameraProjectionMode::Type InProjectionMode) { ProjectionMode = InProjectionMode; }
	void SetUsePawnControlRotation(bool bInUse) { bUsePawnControlRotation = bInUse; }

	// The view of this camera; follows the headset and then the pawn's control rotation when asked to.
	virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);

	// True when this camera follows the headset now (locked, an XR system allows head tracking, and
	// the owning pawn, if any, is locally controlled).
	bool IsXRHeadTrackedCamera() const;

protected:
	// Moves the camera to the headset's pose and tells the XR system where its tracking space is.
	virtual void HandleXRCamera();
};

// USceneCaptureComponent2D: a perspective (or orthographic) camera that draws into a 2D render target.
#pragma once

#include "CoreMinimal.h"
#include "Camera/CameraTypes.h"
#include "Components/SceneCaptureComponent.h"
#include "Engine/Scene.h"
#include "UObject/ObjectPtr.h"
#include "SceneCaptureComponent2D.generated.h"

class UTextureRenderTarget2D;

UCLASS(BlueprintType)
class ENGINE_API USceneCaptureComponent2D : public USceneCaptureComponent
{
	GENERATED_BODY()
public:
	USceneCaptureComponent2D();

	// Horizontal field of view in degrees.
	UPROPERTY(EditAnywhere)
	float FOVAngle = 90.f;
	TEnumAsByte<ECameraProjectionMode::Type> ProjectionType = ECameraProjectionMode::Perspective;
	UPROPERTY(EditAnywhere)
	float OrthoWidth = 512.f;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UTextureRenderTarget2D> TextureTarget;
	UPROPERTY(EditAnywhere)
	FPostProcessSettings PostProcessSettings;
	UPROPERTY(EditAnywhere)
	float PostProcessBlendWeight = 1.f;
	bool bUseCustomProjectionMatrix = false;
	// View space (X right, Y up, Z forward) to clip space with reversed depth, as FSceneView takes it.
	FMatrix CustomProjectionMatrix;

	// Draws now into TextureTarget.
	UFUNCTION(BlueprintCallable)
	void CaptureScene();
	bool UpdateSceneCaptureContents() override;
};

// USceneCaptureComponentCube: draws the six 90-degree views around its place into a cube render target.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneCaptureComponent.h"
#include "UObject/ObjectPtr.h"
#include "SceneCaptureComponentCube.generated.h"

class UTextureRenderTargetCube;

UCLASS(BlueprintType)
class ENGINE_API USceneCaptureComponentCube : public USceneCaptureComponent
{
	GENERATED_BODY()
public:
	USceneCaptureComponentCube();

	UPROPERTY(EditAnywhere)
	TObjectPtr<UTextureRenderTargetCube> TextureTarget;
	// The faces turn with the component (off: they stay along the world's axes).
	UPROPERTY(EditAnywhere)
	bool bCaptureRotation = false;

	UFUNCTION(BlueprintCallable)
	void CaptureScene();
	bool UpdateSceneCaptureContents() override;

	// The world-space view direction, right and up of face k (+X, -X, +Y, -Y, +Z, -Z) as a cube map
	// looks them up.
	static void GetFaceAxes(int32 Face, FVector& OutForward, FVector& OutRight, FVector& OutUp);
};

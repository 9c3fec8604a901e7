// USkyLightComponent: light from the distant surroundings, either captured from the scene or taken
// from a cube map. Headless: the settings are kept as data, and a capture request is kept as a dirty
// mark until the renderer (or a test) takes it.
#pragma once

#include "CoreMinimal.h"
#include "Components/LightComponentBase.h"
#include "UObject/ObjectPtr.h"
#include "SkyLightComponent.generated.h"

class UTextureCube;

UENUM()
enum ESkyLightSourceType : int
{
	// The sky is captured from the distant parts of the scene.
	SLS_CapturedScene,
	// The sky comes from the cube map in Cubemap.
	SLS_SpecifiedCubemap,
	SLS_MAX,
};

UCLASS(BlueprintType)
class ENGINE_API USkyLightComponent : public ULightComponentBase
{
	GENERATED_BODY()
public:
	USkyLightComponent();

	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESkyLightSourceType> SourceType = SLS_CapturedScene;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UTextureCube> Cubemap;
	UPROPERTY(EditAnywhere)
	float SourceCubemapAngle = 0.f;
	UPROPERTY(EditAnywhere)
	int32 CubemapResolution = 128;
	// Light from below the horizon is replaced by LowerHemisphereColor.
	UPROPERTY(EditAnywhere)
	uint8 bLowerHemisphereIsBlack : 1;
	UPROPERTY(EditAnywhere)
	FLinearColor LowerHemisphereColor = FLinearColor::Black;

	UFUNCTION(BlueprintCallable)
	void SetIntensity(float NewIntensity);
	UFUNCTION(BlueprintCallable)
	void SetLightColor(FLinearColor NewLightColor);
	// A new cube map needs a new capture.
	UFUNCTION(BlueprintCallable)
	void SetCubemap(UTextureCube* NewCubemap);
	void SetSourceCubemapAngle(float NewValue);
	void SetLowerHemisphereColor(const FLinearColor& InLowerHemisphereColor);

	// Asks for the sky to be captured again.
	UFUNCTION(BlueprintCallable)
	void RecaptureSky() { SetCaptureIsDirty(); }
	void SetCaptureIsDirty() { bCaptureDirty = true; }
	bool IsCaptureDirty() const { return bCaptureDirty; }
	// Takes a pending capture: true when one was pending (the mark is cleared).
	bool ConsumeCaptureDirty();

private:
	bool bCaptureDirty = false;
};

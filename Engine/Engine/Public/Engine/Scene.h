// FPostProcessSettings: the post-process values a volume or a camera applies. Each value counts only
// while its bOverride_ flag is set; otherwise the value of a lower-priority volume or the default is
// used. Headless: the settings are data read by the viewer's logic and its tests.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Math/Vector4.h"
#include "Scene.generated.h"

class UTextureCube;

UENUM()
enum EAutoExposureMethod : int
{
	AEM_Histogram,
	AEM_Basic,
	AEM_Manual,
	AEM_MAX,
};

// An object blended into the post-process pass (a material or a material instance) with its weight.
struct FWeightedBlendable
{
	float Weight = -1.f;
	UObject* Object = nullptr;
};

struct FWeightedBlendables
{
	TArray<FWeightedBlendable> Array;
};

USTRUCT(BlueprintType)
struct ENGINE_API FPostProcessSettings
{
	GENERATED_BODY()

	FPostProcessSettings();

	UPROPERTY(EditAnywhere)
	uint8 bOverride_AutoExposureMethod : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AutoExposureBias : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_ColorSaturation : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_ColorContrast : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_ColorGain : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_WhiteTemp : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_WhiteTint : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AmbientOcclusionIntensity : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AmbientOcclusionRadius : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_ScreenSpaceReflectionQuality : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_MotionBlurAmount : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AutoExposureMinBrightness : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AutoExposureMaxBrightness : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_ColorGamma : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AmbientCubemapTint : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOverride_AmbientCubemapIntensity : 1;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAutoExposureMethod> AutoExposureMethod = AEM_Histogram;
	// Exposure compensation in stops (log2).
	UPROPERTY(EditAnywhere)
	float AutoExposureBias = 1.f;
	UPROPERTY(EditAnywhere)
	FVector4 ColorSaturation = FVector4(1.0, 1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere)
	FVector4 ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere)
	FVector4 ColorGain = FVector4(1.0, 1.0, 1.0, 1.0);
	// White balance temperature in kelvin.
	UPROPERTY(EditAnywhere)
	float WhiteTemp = 6500.f;
	UPROPERTY(EditAnywhere)
	float WhiteTint = 0.f;
	UPROPERTY(EditAnywhere)
	float AmbientOcclusionIntensity = 0.5f;
	// Radius in world units.
	UPROPERTY(EditAnywhere)
	float AmbientOcclusionRadius = 200.f;
	// Screen-space reflection quality in percent (0 switches them off).
	UPROPERTY(EditAnywhere)
	float ScreenSpaceReflectionQuality = 50.f;
	UPROPERTY(EditAnywhere)
	float MotionBlurAmount = 0.5f;
	// The range the auto exposure adapts within.
	UPROPERTY(EditAnywhere)
	float AutoExposureMinBrightness = 0.03f;
	UPROPERTY(EditAnywhere)
	float AutoExposureMaxBrightness = 8.0f;
	UPROPERTY(EditAnywhere)
	FVector4 ColorGamma = FVector4(1.0, 1.0, 1.0, 1.0);
	// The cubemap that adds ambient light, with its tint and brightness.
	UPROPERTY(EditAnywhere)
	FLinearColor AmbientCubemapTint = FLinearColor(1.f, 1.f, 1.f, 1.f);
	UPROPERTY(EditAnywhere)
	float AmbientCubemapIntensity = 1.0f;
	UPROPERTY(EditAnywhere)
	UTextureCube* AmbientCubemap = nullptr;

	// Objects blended into the post-process pass (not reflected).
	FWeightedBlendables WeightedBlendables;

	// Adds the object, or sets the weight of every entry that already holds it.
	void AddBlendable(UObject* InBlendableObject, float InWeight);
	void RemoveBlendable(UObject* InBlendableObject);
};

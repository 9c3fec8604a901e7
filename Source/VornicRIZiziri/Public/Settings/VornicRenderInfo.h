// A scene's render settings (sun, sky, HDR environment, fog, atmosphere, exposure and colour
// grading) and the process-wide render state that swaps the scene into X-ray or ghost drawing.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "VornicRenderInfo.generated.h"

// How every object of the scene draws; one value for the whole process.
UENUM(BlueprintType)
enum class EVornicSceneRenderState : int8
{
	// Own materials; the environment is visible.
	Normal = -1,
	// The X-ray material; the environment is hidden.
	XRay = 0,
	// The loading look: meshes draw nothing and the environment is hidden.
	Ghost = 1,
	// Meshes draw with the ghost material (a component's own state shows viewer-invisible nodes so).
	GhostMaterial = 2,
};

// Textures the document reader produced for one record; filled by the reader.
struct FRenderInfoReadTextures;

USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicRenderInfo
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	float SolarHorizontalAngle = 0.0f;
	UPROPERTY(EditAnywhere)
	float SolarElevation = 31.0f;
	UPROPERTY(EditAnywhere)
	float SkyStrength = 1.0f;
	UPROPERTY(EditAnywhere)
	float SunStrength = 1.0f;
	UPROPERTY(EditAnywhere)
	float LightMapStrength = 1.0f;
	UPROPERTY(EditAnywhere)
	float StandaloneBrightnessFactor = 1.0f;
	UPROPERTY(EditAnywhere)
	FLinearColor SunAlbedo = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	bool bFogEnabled = false;
	UPROPERTY(EditAnywhere)
	FLinearColor FogColor = FLinearColor::White;
	// The single-precision 0.02 widened, as documents store it.
	UPROPERTY(EditAnywhere)
	double FogDensity = static_cast<double>(0.02f);
	UPROPERTY(EditAnywhere)
	double FogStartDistance = 0.0;
	UPROPERTY(EditAnywhere)
	float EnvironmentBrightness = 1.0f;
	UPROPERTY(EditAnywhere)
	FLinearColor EnvironmentColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	float EnvironmentAngle = 0.0f;
	// 0 HDR environment, 1 sun and sky, 2 plain background, 3 HDR with sun and sky; -1 unset.
	UPROPERTY(EditAnywhere)
	int32 BackgroundType = -1;
	// Anything but 2 switches the atmosphere off.
	UPROPERTY(EditAnywhere)
	int32 BackplateType = 2;
	UPROPERTY(EditAnywhere)
	UTexture* HDRTextureCube = nullptr;
	// The source image files of the HDR environment: its cube's six faces (kept for saving; not
	// reflected).
	TArray<FString> HDRTextureFiles;
	UPROPERTY(EditAnywhere)
	UTexture* IrradianceMap = nullptr;
	UPROPERTY(EditAnywhere)
	TArray<UTexture*> PrefiltredTexture;
	UPROPERTY(EditAnywhere)
	UTexture* BackgroundTexture = nullptr;
	UPROPERTY(EditAnywhere)
	FLinearColor BackgroundColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	UTexture* SphericalTexture = nullptr;
	UPROPERTY(EditAnywhere)
	FLinearColor SphericalColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	float SphericalBrightness = 1.0f;
	UPROPERTY(EditAnywhere)
	bool bNightMode = false;
	UPROPERTY(EditAnywhere)
	bool bIgnoreNighteMode = false;
	// The source image file of the spherical environment picture, which the document names as its
	// HDR texture and the writer saves there again (kept for saving; not reflected).
	FString SphericalTextureFile;
	// Shared by every copy of the record; not replicated.
	TSharedPtr<FRenderInfoReadTextures> ReadTextures;
	UPROPERTY(EditAnywhere)
	float ExposureOffset = 0.0f;
	UPROPERTY(EditAnywhere)
	int32 ShadowQualityLevel = 0;
	UPROPERTY(EditAnywhere)
	int32 CornerShadingLevel = 0;
	UPROPERTY(EditAnywhere)
	float MessageBoxesScale = 1.0f;
	UPROPERTY(EditAnywhere)
	bool bEnableHighlight = true;
	UPROPERTY(EditAnywhere)
	bool bHighlightBehindObjects = false;
	UPROPERTY(EditAnywhere)
	float GrabbableSequenceHelperThickness = 0.75f;
	UPROPERTY(EditAnywhere)
	bool bEnableColorGrading = false;
	// 0 positional voice, 1 listener fixed at the origin.
	UPROPERTY(EditAnywhere)
	int32 VoiceCommunication = 0;
	UPROPERTY(EditAnywhere)
	bool bEnableInteractionInitially = false;
	UPROPERTY(EditAnywhere)
	float Contrast = 1.0f;
	UPROPERTY(EditAnywhere)
	float Saturation = 1.0f;
	// White temperature as a fraction of 1500..15000 K.
	UPROPERTY(EditAnywhere)
	float Temperature = 0.3704f;
	UPROPERTY(EditAnywhere)
	float Tint = 0.0f;

	// Level-of-detail switches of the document (not reflected; zero in a new record).
	float LOD1ScreenSize = 0.0f;
	float LOD2ScreenSize = 0.0f;
	float LOD3ScreenSize = 0.0f;
	float LOD1Distance = 0.0f;
	float LOD2Distance = 0.0f;
	float LOD3Distance = 0.0f;
	bool bLOD3Disabled = false;

	// pitch = -SolarElevation, yaw = -SolarHorizontalAngle.
	FRotator GetSunRotation() const;
	// Background 1 or 3 without night mode.
	bool IsSunEnabled() const;
	// Background 0 or 3 with a cube texture.
	bool IsHDREnabled() const;
	bool IsNightModeEnabled() const;
	bool DisableAtmosphere() const;
	// The post-process white temperature in kelvin for Temperature.
	float GetWhiteTemperature() const;
};

// The pre-exposure of the game viewport's view, published for in-world GUI exposure compensation.
class VORNICRIZIZIRI_API FVornicSceneExposure
{
public:
	static float Get();
	// Stores a view's pre-exposure; values that are not positive and finite are ignored.
	static void Publish(float PreExposure);

private:
	static float Exposure;
};

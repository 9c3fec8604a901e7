// UGameUserSettings: the user's own engine settings (window mode, resolution scale and the quality
// level of each scalability group), kept in the "GameUserSettings" config and applied on request.
// Headless: applying stores the values; the hardware benchmark measures the processor, which also
// draws the pictures here.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/WindowMode.h"
#include "UObject/Object.h"
#include "GameUserSettings.generated.h"

UCLASS(Config = GameUserSettings)
class ENGINE_API UGameUserSettings : public UObject
{
	GENERATED_BODY()

public:
	// The settings of this process (loaded from config on first use).
	static UGameUserSettings* GetGameUserSettings();

	// Scalability groups: 0 (low) to 4 (cinematic); values outside are clamped.
	void SetViewDistanceQuality(int32 Value);
	void SetAntiAliasingQuality(int32 Value);
	void SetPostProcessingQuality(int32 Value);
	void SetShadowQuality(int32 Value);
	void SetGlobalIlluminationQuality(int32 Value);
	void SetReflectionQuality(int32 Value);
	void SetTextureQuality(int32 Value);
	void SetVisualEffectQuality(int32 Value);
	void SetFoliageQuality(int32 Value);
	void SetShadingQuality(int32 Value);
	int32 GetViewDistanceQuality() const { return ViewDistanceQuality; }
	int32 GetAntiAliasingQuality() const { return AntiAliasingQuality; }
	int32 GetPostProcessingQuality() const { return PostProcessingQuality; }
	int32 GetShadowQuality() const { return ShadowQuality; }
	int32 GetGlobalIlluminationQuality() const { return GlobalIlluminationQuality; }
	int32 GetReflectionQuality() const { return ReflectionQuality; }
	int32 GetTextureQuality() const { return TextureQuality; }
	int32 GetVisualEffectQuality() const { return VisualEffectQuality; }
	int32 GetFoliageQuality() const { return FoliageQuality; }
	int32 GetShadingQuality() const { return ShadingQuality; }

	// Screen percentage as a fraction of the native resolution (clamped to 0.01 .. 4).
	void SetResolutionScaleNormalized(float NewScaleNormalized);
	float GetResolutionScaleNormalized() const { return ResolutionScaleNormalized; }

	void SetFullscreenMode(EWindowMode::Type InFullscreenMode);
	EWindowMode::Type GetFullscreenMode() const { return static_cast<EWindowMode::Type>(FullscreenMode); }

	// Measures the machine (WorkScale rounds of a fixed workload, at least 1) and keeps the
	// performance indices; ApplyHardwareBenchmarkResults turns them into group levels 0..3.
	void RunHardwareBenchmark(int32 WorkScale = 10, float CPUMultiplier = 1.0f, float GPUMultiplier = 1.0f);
	void ApplyHardwareBenchmarkResults();
	// Indices that RunHardwareBenchmark reports instead of measuring (tests); negative: measure.
	static void OverrideBenchmarkResults(float CPUIndex, float GPUIndex);

	// Applies everything but the resolution (headless: nothing to draw, the values are kept).
	void ApplyNonResolutionSettings();
	void SaveSettings();
	// Number of SaveSettings calls in this process.
	int32 GetSaveCount() const { return SaveCount; }

	// Raised by whoever changed the settings, so that settings screens show the new values.
	DECLARE_MULTICAST_DELEGATE(FOnGameUserSettingsUINeedsUpdate);
	FOnGameUserSettingsUINeedsUpdate OnGameUserSettingsUINeedsUpdate;

	UPROPERTY(Config)
	float LastCPUBenchmarkResult = -1.0f;

	UPROPERTY(Config)
	float LastGPUBenchmarkResult = -1.0f;

protected:
	UPROPERTY(Config)
	int32 ViewDistanceQuality = 3;

	UPROPERTY(Config)
	int32 AntiAliasingQuality = 3;

	UPROPERTY(Config)
	int32 PostProcessingQuality = 3;

	UPROPERTY(Config)
	int32 ShadowQuality = 3;

	UPROPERTY(Config)
	int32 GlobalIlluminationQuality = 3;

	UPROPERTY(Config)
	int32 ReflectionQuality = 3;

	UPROPERTY(Config)
	int32 TextureQuality = 3;

	UPROPERTY(Config)
	int32 VisualEffectQuality = 3;

	UPROPERTY(Config)
	int32 FoliageQuality = 3;

	UPROPERTY(Config)
	int32 ShadingQuality = 3;

	UPROPERTY(Config)
	float ResolutionScaleNormalized = 1.0f;

	UPROPERTY(Config)
	int32 FullscreenMode = EWindowMode::Windowed;

private:
	int32 SaveCount = 0;
};

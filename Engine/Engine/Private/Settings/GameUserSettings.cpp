#include "GameFramework/GameUserSettings.h"

#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
float GCPUIndexOverride = -1.0f;
float GGPUIndexOverride = -1.0f;

int32 ClampLevel(int32 Value)
{
	return std::clamp(Value, 0, 4);
}

// One round of the fixed workload: a dependent chain of integer and floating-point steps the
// optimiser cannot remove. Returns its result so that the work is observable.
double BenchmarkRound()
{
	volatile double Sink = 0.0;
	uint64 State = 0x9E3779B97F4A7C15ull;
	double Accumulator = 1.0;
	for (int32 Step = 0; Step < 200000; ++Step)
	{
		State ^= State << 13;
		State ^= State >> 7;
		State ^= State << 17;
		Accumulator = Accumulator * 0.999999 + static_cast<double>(State & 0xFFFF) * 1.0e-6;
	}
	Sink = Accumulator;
	return Sink;
}

// Performance index to group level: the benchmark never picks the cinematic level.
int32 LevelFromIndex(float Index)
{
	if (Index < 25.0f)
	{
		return 0;
	}
	if (Index < 55.0f)
	{
		return 1;
	}
	if (Index < 80.0f)
	{
		return 2;
	}
	return 3;
}
} // namespace

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
	static UGameUserSettings* Settings = nullptr;
	if (Settings == nullptr)
	{
		Settings = NewObject<UGameUserSettings>(GetTransientPackage(), FName(TEXT("GameUserSettings")));
		Settings->AddToRoot();
		Settings->LoadConfig();
	}
	return Settings;
}

void UGameUserSettings::SetViewDistanceQuality(int32 Value) { ViewDistanceQuality = ClampLevel(Value); }
void UGameUserSettings::SetAntiAliasingQuality(int32 Value) { AntiAliasingQuality = ClampLevel(Value); }
void UGameUserSettings::SetPostProcessingQuality(int32 Value) { PostProcessingQuality = ClampLevel(Value); }
void UGameUserSettings::SetShadowQuality(int32 Value) { ShadowQuality = ClampLevel(Value); }
void UGameUserSettings::SetGlobalIlluminationQuality(int32 Value) { GlobalIlluminationQuality = ClampLevel(Value); }
void UGameUserSettings::SetReflectionQuality(int32 Value) { ReflectionQuality = ClampLevel(Value); }
void UGameUserSettings::SetTextureQuality(int32 Value) { TextureQuality = ClampLevel(Value); }
void UGameUserSettings::SetVisualEffectQuality(int32 Value) { VisualEffectQuality = ClampLevel(Value); }
void UGameUserSettings::SetFoliageQuality(int32 Value) { FoliageQuality = ClampLevel(Value); }
void UGameUserSettings::SetShadingQuality(int32 Value) { ShadingQuality = ClampLevel(Value); }

void UGameUserSettings::SetResolutionScaleNormalized(float NewScaleNormalized)
{
	ResolutionScaleNormalized = std::isfinite(NewScaleNormalized) ? std::clamp(NewScaleNormalized, 0.01f, 4.0f) : 1.0f;
}

void UGameUserSettings::SetFullscreenMode(EWindowMode::Type InFullscreenMode)
{
	FullscreenMode = std::clamp(static_cast<int32>(InFullscreenMode), static_cast<int32>(EWindowMode::Fullscreen), static_cast<int32>(EWindowMode::Windowed));
}

void UGameUserSettings::OverrideBenchmarkResults(float CPUIndex, float GPUIndex)
{
	GCPUIndexOverride = CPUIndex;
	GGPUIndexOverride = GPUIndex;
}

void UGameUserSettings::RunHardwareBenchmark(int32 WorkScale, float CPUMultiplier, float GPUMultiplier)
{
	if (GCPUIndexOverride >= 0.0f && GGPUIndexOverride >= 0.0f)
	{
		LastCPUBenchmarkResult = GCPUIndexOverride;
		LastGPUBenchmarkResult = GGPUIndexOverride;
		return;
	}
	const int32 Rounds = std::clamp(WorkScale, 1, 100);
	// The real clock, not the engine's drivable one: this measures work, not game time.
	const auto Start = std::chrono::steady_clock::now();
	for (int32 Round = 0; Round < Rounds; ++Round)
	{
		BenchmarkRound();
	}
	const double Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	// 100 means one round per half millisecond.
	constexpr double ReferenceSecondsPerRound = 0.0005;
	const double Index = Elapsed > 0.0 ? 100.0 * ReferenceSecondsPerRound * Rounds / Elapsed : 100.0;
	const float Clamped = static_cast<float>(std::min(Index, 1000.0));
	LastCPUBenchmarkResult = Clamped * (std::isfinite(CPUMultiplier) ? std::max(CPUMultiplier, 0.0f) : 1.0f);
	// The headless renderer draws on the processor, so its index stands for the graphics one.
	LastGPUBenchmarkResult = Clamped * (std::isfinite(GPUMultiplier) ? std::max(GPUMultiplier, 0.0f) : 1.0f);
}

void UGameUserSettings::ApplyHardwareBenchmarkResults()
{
	if (LastCPUBenchmarkResult < 0.0f || LastGPUBenchmarkResult < 0.0f)
	{
		return;
	}
	const int32 CPULevel = LevelFromIndex(LastCPUBenchmarkResult);
	const int32 GPULevel = LevelFromIndex(LastGPUBenchmarkResult);
	const int32 Level = std::min(CPULevel, GPULevel);
	// Groups that cost processor time follow its level, the drawing groups the graphics level.
	ViewDistanceQuality = CPULevel;
	FoliageQuality = CPULevel;
	AntiAliasingQuality = GPULevel;
	PostProcessingQuality = GPULevel;
	TextureQuality = GPULevel;
	VisualEffectQuality = GPULevel;
	ShadingQuality = GPULevel;
	ShadowQuality = Level;
	GlobalIlluminationQuality = Level;
	ReflectionQuality = Level;
	ApplyNonResolutionSettings();
}

void UGameUserSettings::ApplyNonResolutionSettings()
{
	// Nothing is drawn here: the stored values are what the renderer reads.
}

void UGameUserSettings::SaveSettings()
{
	++SaveCount;
	SaveConfig();
	if (GConfig && !GGameUserSettingsIni.IsEmpty())
	{
		GConfig->Flush(false, GGameUserSettingsIni);
	}
}

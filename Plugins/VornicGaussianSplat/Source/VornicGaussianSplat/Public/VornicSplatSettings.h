// The splat renderer's settings as they apply to one rendering situation: the r.Vornic.Splat.*
// console variables with their clamps, and the per-platform values that follow the global ones
// when unset.
#pragma once

#include "CoreMinimal.h"

// The four situations one build renders in.
enum class EVornicSplatPlatform : uint8
{
	// A desktop window: not stereo, not on the mobile path.
	Desktop,
	// A phone: not stereo, on the mobile path.
	Mobile,
	// A standalone headset: stereo, on the mobile path.
	VR,
	// A tethered headset: stereo, not on the mobile path.
	PCVR,
};

struct VORNICGAUSSIANSPLAT_API FVornicSplatSettings
{
	// The platform of a view.
	static EVornicSplatPlatform PlatformOf(bool bStereo, bool bMobilePath);
	static bool IsMobilePath(EVornicSplatPlatform Platform) { return Platform == EVornicSplatPlatform::Mobile || Platform == EVornicSplatPlatform::VR; }

	// Reads every value for the platform (render-thread values).
	static FVornicSplatSettings For(EVornicSplatPlatform Platform);

	EVornicSplatPlatform Platform = EVornicSplatPlatform::Desktop;
	bool bEnabled = true;
	// Standard deviations at which a splat is cut, 0.5 to 6.
	float SigmaCutoff = 2.8284271f;
	// The global quality scale (0.2 to 1) times the platform's.
	float QualityScale = 1.0f;
	// The global footprint multiplier (0.05 to 16) times the platform's (0.05 to 8).
	float SizeBoost = 1.0f;
	float Sharpness = 1.0f;
	float Dilation = 0.3f;
	float OpacityPower = 1.0f;
	float AlphaThreshold = 1.0f / 255.0f;
	// At least 0; on the phone its own gain when that is 0 or more.
	float AlphaGain = 1.0f;
	// Whether every splat is sorted on a worker (rather than the chunks).
	bool bPerSplatSort = true;
	float ResortAngleDegrees = 4.0f;
	float ResortDistance = 20.0f;
	float SortStaleAngleDegrees = 90.0f;
	// At least 1; the standalone headset's own margin when positive.
	float SortCullMargin = 2.0f;
	// The number of splats the per-splat order is thinned toward; 0: no thinning.
	int32 LODBudget = 0;
	float LODStartDistance = 200.0f;
	int32 LODMinLevel = 0;
	// 1 to 32.
	int32 LODMaxStride = 8;
	float LODSizeCompensation = 1.0f;
	// Caps on splats drawn per view; 0: none.
	int32 MaxSplatsPerView = 0;
	int32 MobileMaxSplatsPerView = 0;

	// How the passes are set up.
	bool bCompositeAfterTonemap = true;
	// 0 never, 1 automatic, 2 always.
	int32 DepthBind = 1;
	bool bDepthWrite = false;
	bool bComputePrepass = false;
	bool bCompensation = false;
	bool bConjugateRotation = false;
	// 0 physical focal, 1 times the aspect ratio, -1 so only off the mobile path.
	int32 WebFocalCompat = 0;
	bool bLegacyLook = false;
	bool bSrgbToLinear = true;
	bool bInverseTonemap = false;
	int32 DebugView = 0;
	bool bDiag = true;
	bool bLogStats = true;

	// The largest half-extent of a quad axis in pixels for a view of that height.
	static float MaxScreenRadiusPixels(float ViewHeight);
};

/*
 * Derives sun, HDR, night and atmosphere states from stored render settings, and keeps the main
 * game view's pre-exposure for other code to read. FVornicSceneExposure::Get creates a view
 * extension on first use, and the extension passes its readings through Publish into the static
 * Exposure, which is 1 until then.
 */
#include "Settings/VornicRenderInfo.h"

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "HAL/GameThread.h"
#include "SceneRendering.h"
#include "VornicSceneExposureExtension.h"

#include <cmath>

FRotator FVornicRenderInfo::GetSunRotation() const
{
	// Elevation is negated so that a sun 30 degrees up shines downward, at pitch -30.
	return FRotator(static_cast<double>(-SolarElevation), static_cast<double>(-SolarHorizontalAngle), 0.0);
}

bool FVornicRenderInfo::IsSunEnabled() const
{
	return (BackgroundType == 1 || BackgroundType == 3) && !bNightMode;
}

bool FVornicRenderInfo::IsHDREnabled() const
{
	return (BackgroundType == 0 || BackgroundType == 3) && HDRTextureCube != nullptr;
}

bool FVornicRenderInfo::IsNightModeEnabled() const
{
	return bNightMode && !bIgnoreNighteMode;
}

bool FVornicRenderInfo::DisableAtmosphere() const
{
	return IsHDREnabled() || BackplateType != 2 || IsNightModeEnabled();
}

float FVornicRenderInfo::GetWhiteTemperature() const
{
	// Maps 0 to 1 onto 1500 to 15000 and clamps outside that range; 0.5 gives 8250.
	return Temperature > 0.0f ? 1500.0f + 13500.0f * FMath::Min(Temperature, 1.0f) : 1500.0f;
}

float FVornicSceneExposure::Exposure = 1.0f;

float FVornicSceneExposure::Get()
{
	// The extension is made once, on the game thread of a running engine, and kept for the process.
	static TSharedPtr<FVornicSceneExposureExtension, ESPMode::ThreadSafe> Extension;
	if (!Extension && GEngine && IsInGameThread())
	{
		Extension = FSceneViewExtensions::NewExtension<FVornicSceneExposureExtension>();
	}
	return Exposure;
}

bool FVornicSceneExposureExtension::IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const
{
	const UGameViewportClient* GameViewport = GEngine ? GEngine->GameViewport : nullptr;
	return GameViewport && GameViewport->Viewport && Context.Viewport == GameViewport->Viewport;
}

void FVornicSceneExposureExtension::BeginRenderViewFamily(FSceneViewFamily& InViewFamily)
{
	for (const FSceneView& View : InViewFamily.Views)
	{
		// The first view that has a state supplies the reading, and the rest are ignored.
		if (View.State)
		{
			FVornicSceneExposure::Publish(View.State->GetPreExposure());
			return;
		}
	}
}

void FVornicSceneExposure::Publish(float PreExposure)
{
	// Zero, negative, infinite or NaN input leaves the last good value in place.
	if (PreExposure > 0.0f && std::isfinite(PreExposure))
	{
		Exposure = PreExposure;
	}
}

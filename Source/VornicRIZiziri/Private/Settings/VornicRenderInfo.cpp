#include "Settings/VornicRenderInfo.h"

#include <cmath>

FRotator FVornicRenderInfo::GetSunRotation() const
{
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
	return Temperature > 0.0f ? 1500.0f + 13500.0f * FMath::Min(Temperature, 1.0f) : 1500.0f;
}

float FVornicSceneExposure::Exposure = 1.0f;

float FVornicSceneExposure::Get()
{
	return Exposure;
}

void FVornicSceneExposure::Publish(float PreExposure)
{
	if (PreExposure > 0.0f && std::isfinite(PreExposure))
	{
		Exposure = PreExposure;
	}
}

/*
 * Keeps two adjustable ceilings for pictures as constant setting objects tied to the game ini, and
 * returns their values through static getters.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"

#include "Misc/LimitSetting.h"

namespace VornicNewPortalPictureLimitsSettings
{
	const TLimitSetting<int32> MaxSide(TEXT("VornicNewPortal"), TEXT("MaxPictureSide"), FVornicPortalPictureLimits::DefaultMaxSide, 1, 16384, ELimitIni::Game);
	// The bounds run from 1 to 1,073,741,824; int64(1) makes the shift 64-bit like the setting.
	const TLimitSetting<int64> MaxPickedBytes(TEXT("VornicNewPortal"), TEXT("MaxPickedPictureBytes"), FVornicPortalPictureLimits::DefaultMaxPickedBytes, 1, int64(1) << 30, ELimitIni::Game);
}

int32 FVornicPortalPictureLimits::MaxSide()
{
	return VornicNewPortalPictureLimitsSettings::MaxSide.Get();
}

int64 FVornicPortalPictureLimits::MaxPickedBytes()
{
	return VornicNewPortalPictureLimitsSettings::MaxPickedBytes.Get();
}

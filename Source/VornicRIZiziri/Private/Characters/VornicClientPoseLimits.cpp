#include "Characters/VornicClientPoseLimits.h"

#include "Misc/LimitSetting.h"

namespace VornicClientPoseLimits
{
	namespace
	{
		const TLimitSetting<double> Distance(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxClientDistance"), 1.0e7, 1.0, 1.0e12, ELimitIni::Game);
		const TLimitSetting<double> HandSpeed(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxHandSpeed"), 100000.0, 0.0, 1.0e9, ELimitIni::Game);
		const TLimitSetting<double> ThrowSpeed(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxThrowSpeed"), 1500.0, 0.0, 1.0e9, ELimitIni::Game);
		const TLimitSetting<int32> HandBones(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxHandBones"), 64, 1, 4096, ELimitIni::Game);
	}

	double MaxDistance() { return Distance.Get(); }
	double MaxHandSpeed() { return HandSpeed.Get(); }
	double MaxThrowSpeed() { return ThrowSpeed.Get(); }
	int32 MaxHandBones() { return HandBones.Get(); }
}

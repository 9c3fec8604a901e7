// For tests: the platform's manual clock for the guard's life, standing still unless the test moves
// it (FPlatformTime::AdvanceManualClock), so that shares, budgets and timeouts change only on purpose.
#pragma once

#include "HAL/PlatformTime.h"

namespace VornicTests
{
	struct FStoppedClock
	{
		FStoppedClock() { FPlatformTime::EnableManualClock(); }
		~FStoppedClock() { FPlatformTime::DisableManualClock(); }
		FStoppedClock(const FStoppedClock&) = delete;
		FStoppedClock& operator=(const FStoppedClock&) = delete;
	};
}

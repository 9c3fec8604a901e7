// The start of Unix time as the engine's date ticks count it, shared by the clock, the file
// times and the date formatting.
#pragma once

#include "CoreTypes.h"

namespace UE::Core::Private
{
	// Ticks (100 ns) from 0001-01-01 to 1970-01-01.
	inline constexpr int64 UnixEpochTicks = 621355968000000000LL;
}

// Argument reading shared by the stereo console commands.
#pragma once

#include "CoreMinimal.h"

namespace VornicStereoCommands
{
	// Default without an argument; otherwise true for "1", "true" or "on" (any case), false for
	// anything else. Toggling commands pass the negated current value as the default.
	VORNICRIZIZIRI_API bool ArgAsBool(const TArray<FString>& Args, bool bDefault);
}

// The desktop's screensaver: whether the display may blank while the program runs. While SDL's video
// subsystem is up (a window is open) a request goes to SDL, which inhibits or releases the desktop's
// screensaver; without it the engine only keeps the request.
#pragma once

#include "CoreMinimal.h"

enum class EScreenSaverAction : uint8
{
	Disable,
	Enable,
};

struct ENGINE_API FPlatformApplicationMisc
{
	// Allows (Enable) or prevents (Disable) the screensaver. Game thread only.
	static bool ControlScreensaver(EScreenSaverAction Action);
	// Whether the screensaver may start: SDL's setting while its video runs, otherwise the last
	// request (allowed until one is made).
	static bool IsScreensaverEnabled();
};

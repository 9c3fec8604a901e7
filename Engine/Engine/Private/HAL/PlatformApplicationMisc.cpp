#include "HAL/PlatformApplicationMisc.h"

#include <SDL2/SDL.h>

namespace
{
	bool GScreensaverEnabled = true;

	bool IsSDLVideoUp()
	{
		return SDL_WasInit(SDL_INIT_VIDEO) != 0;
	}
}

bool FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction Action)
{
	GScreensaverEnabled = Action == EScreenSaverAction::Enable;
	if (IsSDLVideoUp())
	{
		if (GScreensaverEnabled)
		{
			SDL_EnableScreenSaver();
		}
		else
		{
			SDL_DisableScreenSaver();
		}
	}
	return true;
}

bool FPlatformApplicationMisc::IsScreensaverEnabled()
{
	return IsSDLVideoUp() ? SDL_IsScreenSaverEnabled() == SDL_TRUE : GScreensaverEnabled;
}

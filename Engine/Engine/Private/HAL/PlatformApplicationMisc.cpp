/*
 * Controls the screensaver and the clipboard through SDL while its video system is up, and keeps
 * both in process-local variables otherwise, so the calls also work without a window.
 */
#include "HAL/PlatformApplicationMisc.h"

#include <SDL2/SDL.h>

namespace
{
	bool GScreensaverEnabled = true;
	// The clipboard without a window.
	FString GClipboard;

	bool IsSDLVideoUp()
	{
		return SDL_WasInit(SDL_INIT_VIDEO) != 0;
	}
}

bool FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction Action)
{
	// Remembered even when SDL takes the call, so that IsScreensaverEnabled has an answer without
	// video.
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

void FPlatformApplicationMisc::ClipboardCopy(const TCHAR* Str)
{
	const FString Text = Str != nullptr ? FString(Str) : FString();
	if (IsSDLVideoUp())
	{
		SDL_SetClipboardText(TCHAR_TO_UTF8(*Text));
		return;
	}
	GClipboard = Text;
}

void FPlatformApplicationMisc::ClipboardPaste(FString& Dest)
{
	if (!IsSDLVideoUp())
	{
		Dest = GClipboard;
		return;
	}
	Dest.Empty();
	if (char* Text = SDL_GetClipboardText())
	{
		Dest = UTF8_TO_TCHAR(Text);
		// SDL allocates the returned text, so it goes back through SDL_free once it has been
		// copied.
		SDL_free(Text);
	}
}

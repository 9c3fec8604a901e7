// The desktop's services: its screensaver (whether the display may blank while the program runs) and
// its clipboard. While SDL's video subsystem is up (a window is open) both go to SDL, which talks to
// the desktop; without it the engine keeps the screensaver request and a clipboard of its own, in
// memory, for this process.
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

	// Puts the text on the clipboard. Game thread only.
	static void ClipboardCopy(const TCHAR* Str);
	// The clipboard's text; empty when it holds none. Game thread only.
	static void ClipboardPaste(FString& Dest);
};

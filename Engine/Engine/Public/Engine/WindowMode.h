// The game window's mode: windowed or full screen. The "FULLSCREEN" console command toggles it; the
// renderer applies it to its window when there is one, and a run without a window only keeps the
// value (so the command behaves the same headless).
#pragma once

#include "CoreMinimal.h"

namespace EWindowMode
{
	enum Type
	{
		Fullscreen,
		WindowedFullscreen,
		Windowed,
	};
}

class ENGINE_API FWindowMode
{
public:
	// The mode the window should be in (windowed until changed).
	static EWindowMode::Type Get();
	static void Set(EWindowMode::Type Mode);
	// Windowed goes to full screen at the desktop's size; either full-screen mode goes back to
	// windowed. Returns the new mode.
	static EWindowMode::Type Toggle();
	static bool IsFullscreen(EWindowMode::Type Mode) { return Mode != EWindowMode::Windowed; }
};

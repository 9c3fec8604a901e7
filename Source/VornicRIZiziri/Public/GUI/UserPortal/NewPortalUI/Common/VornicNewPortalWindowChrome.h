// The portal's window chrome: whether the window has the operating system's title bar (the portal's
// own bar, window buttons and drag strip are only for windows without one).
#pragma once

#include "CoreMinimal.h"

struct FVornicNewPortalWindowChrome
{
	// On this platform the operating system's title bar is always used.
	static bool UsesOSTitleBar() { return true; }
};

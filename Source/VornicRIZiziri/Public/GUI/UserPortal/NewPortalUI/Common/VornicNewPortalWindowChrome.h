// The portal's window chrome: whether the window has the operating system's title bar (the portal's
// own bar, window buttons and drag strip are only for windows without one), and the base of bars
// that act as the window's title bar.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalWindowChrome.generated.h"

struct FVornicNewPortalWindowChrome
{
	// On this platform the operating system's title bar is always used.
	static bool UsesOSTitleBar() { return true; }
};

// A bar across the top of the window; with the operating system's title bar it shows no window
// controls of its own.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWindowChromeBar : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	bool ShowsWindowControls() const { return !FVornicNewPortalWindowChrome::UsesOSTitleBar(); }
};

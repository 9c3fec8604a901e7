// The start-up screen module: an early splash screen, a native splash window, hooks on the
// engine's frame events and the opacity of the game window. This platform shows no splash, so
// start-up installs nothing; shut-down releases whatever was installed and leaves the game window
// fully opaque.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"

// A window whose opacity the module controls.
class IVornicStartupWindow
{
public:
	virtual ~IVornicStartupWindow() = default;
	virtual void SetOpacity(float Opacity) = 0;
};

// The early splash screen shown before the first map.
class FVornicEarlySplashScreen
{
public:
	virtual ~FVornicEarlySplashScreen() = default;
};

class VORNICSTARTUPSCREEN_API FVornicStartupScreenModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;

	void UnregisterHookScreen();
	// Sets the game window's opacity while the window is alive.
	void SetGameWindowOpacity(float Opacity);

	// What a platform with a splash installs.
	void SetGameWindow(TWeakPtr<IVornicStartupWindow> Window) { GameWindow = MoveTemp(Window); }
	void RegisterHookScreen(TSharedPtr<FVornicEarlySplashScreen> Screen) { HookScreen = MoveTemp(Screen); }
	void HookFrameEvents();
	bool HasFrameHooks() const { return PostActorTickHandle.IsValid() || EndFrameHandle.IsValid(); }
	bool HasHookScreen() const { return HookScreen.IsValid(); }
	int32 GetFramesSeen() const { return FramesSeen; }

private:
	void ShutdownMac();

	void* SplashWindow = nullptr;
	TWeakPtr<IVornicStartupWindow> GameWindow;
	TSharedPtr<FVornicEarlySplashScreen> HookScreen;
	FDelegateHandle PostActorTickHandle;
	FDelegateHandle EndFrameHandle;
	int32 FramesSeen = 0;
};

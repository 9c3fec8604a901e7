/*
 * Counts engine frame events while hooks are installed, and undoes the installed state at
 * shut-down. HookFrameEvents stores a delegate handle for each hook, and those handles later tell
 * ShutdownMac what to remove. ShutdownModule only forwards to ShutdownMac, which can run more than
 * once.
 */
#include "VornicStartupScreenModule.h"

#include "Engine/World.h"
#include "Misc/CoreDelegates.h"
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FVornicStartupScreenModule, VornicStartupScreen)

void FVornicStartupScreenModule::StartupModule()
{
	// No splash screen on this platform.
}

void FVornicStartupScreenModule::ShutdownModule()
{
	ShutdownMac();
}

void FVornicStartupScreenModule::HookFrameEvents()
{
	if (!PostActorTickHandle.IsValid())
	{
		// The lambda captures a bare this, so the hook has to be removed before the module object
		// is destroyed.
		PostActorTickHandle = FWorldDelegates::OnWorldPostActorTick.AddLambda([this](UWorld*, ELevelTick, float) { ++FramesSeen; });
	}
	if (!EndFrameHandle.IsValid())
	{
		EndFrameHandle = FCoreDelegates::OnEndFrame.AddLambda([this] { ++FramesSeen; });
	}
}

void FVornicStartupScreenModule::UnregisterHookScreen()
{
	HookScreen.Reset();
}

void FVornicStartupScreenModule::SetGameWindowOpacity(float Opacity)
{
	if (const TSharedPtr<IVornicStartupWindow> Window = GameWindow.Pin())
	{
		Window->SetOpacity(Opacity);
	}
}

void FVornicStartupScreenModule::ShutdownMac()
{
	if (PostActorTickHandle.IsValid())
	{
		FWorldDelegates::OnWorldPostActorTick.Remove(PostActorTickHandle);
		// A cleared handle makes a second shut-down skip the removal and lets HookFrameEvents
		// install the hook again.
		PostActorTickHandle.Reset();
	}
	if (EndFrameHandle.IsValid())
	{
		FCoreDelegates::OnEndFrame.Remove(EndFrameHandle);
		EndFrameHandle.Reset();
	}
	UnregisterHookScreen();
	SetGameWindowOpacity(1.0f);
	// A native splash window would be hidden and closed here; none is ever created on this platform.
	SplashWindow = nullptr;
}

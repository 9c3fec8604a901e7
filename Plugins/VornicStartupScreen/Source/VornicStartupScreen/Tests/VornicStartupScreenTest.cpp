// The start-up screen leaves nothing behind: frame hooks removed, splash released, game window opaque.
#include <gtest/gtest.h>

#include "Misc/CoreDelegates.h"
#include "Modules/ModuleManager.h"
#include "VornicStartupScreenModule.h"

namespace
{
	class FFakeWindow : public IVornicStartupWindow
	{
	public:
		void SetOpacity(float InOpacity) override { Opacity = InOpacity; }
		float Opacity = 0.0f;
	};

	TEST(StartupScreen, ShutdownRemovesHooksAndShowsTheGameWindow)
	{
		FVornicStartupScreenModule Module;
		Module.StartupModule();
		EXPECT_FALSE(Module.HasFrameHooks());
		EXPECT_FALSE(Module.HasHookScreen());

		TSharedPtr<FFakeWindow> Window = MakeShared<FFakeWindow>();
		Module.SetGameWindow(Window);
		Module.RegisterHookScreen(MakeShared<FVornicEarlySplashScreen>());
		Module.HookFrameEvents();
		FCoreDelegates::OnEndFrame.Broadcast();
		EXPECT_EQ(Module.GetFramesSeen(), 1);

		Module.ShutdownModule();
		EXPECT_FALSE(Module.HasFrameHooks());
		EXPECT_FALSE(Module.HasHookScreen());
		EXPECT_FLOAT_EQ(Window->Opacity, 1.0f);
		FCoreDelegates::OnEndFrame.Broadcast();
		EXPECT_EQ(Module.GetFramesSeen(), 1);

		// A window that is gone is left alone; shutting down twice is harmless.
		Window.Reset();
		Module.ShutdownModule();
	}

	TEST(StartupScreen, IsRegisteredAsAStaticModule)
	{
		EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(TEXT("VornicStartupScreen")) ||
			FModuleManager::Get().LoadModule(TEXT("VornicStartupScreen")) != nullptr);
	}
}

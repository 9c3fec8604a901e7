// The screensaver control: kept by the engine without a window, handed to SDL while its video runs.
#include <gtest/gtest.h>

#include "HAL/PlatformApplicationMisc.h"

#include <SDL2/SDL.h>

TEST(ScreensaverControl, WithoutVideoTheEngineKeepsTheRequest)
{
	ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
	EXPECT_TRUE(FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction::Disable));
	EXPECT_FALSE(FPlatformApplicationMisc::IsScreensaverEnabled());
	FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction::Enable);
	EXPECT_TRUE(FPlatformApplicationMisc::IsScreensaverEnabled());
}

TEST(ScreensaverControl, WithVideoUpTheRequestReachesSDL)
{
	// SDL's dummy video driver needs no display.
	SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
	struct FCase
	{
		EScreenSaverAction Action;
		bool bEnabled;
	};
	const FCase Cases[] = {
		{EScreenSaverAction::Enable, true},
		{EScreenSaverAction::Disable, false},
		{EScreenSaverAction::Enable, true},
		{EScreenSaverAction::Disable, false},
	};
	for (const FCase& Case : Cases)
	{
		FPlatformApplicationMisc::ControlScreensaver(Case.Action);
		EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, Case.bEnabled);
		EXPECT_EQ(FPlatformApplicationMisc::IsScreensaverEnabled(), Case.bEnabled);
	}
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	// Without video the engine's own record answers again: the last request.
	EXPECT_FALSE(FPlatformApplicationMisc::IsScreensaverEnabled());
	FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction::Enable);
}

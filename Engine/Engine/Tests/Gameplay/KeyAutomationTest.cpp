// Keys held by the console for a number of frames reach the player as the window's keyboard gives
// them: down for exactly those frames, then let go; a key already held or a bad request changes
// nothing.
#include "Tests/GameplayTestWorld.h"

#include "Engine/Engine.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>

namespace
{
	struct FKeyWorld
	{
		FKeyWorld()
		{
			PC = World.AddPlayer();
			World.BeginPlay();
			Previous = GEngine->GameViewport;
			GEngine->GameViewport = World.Viewport;
		}
		~FKeyWorld() { GEngine->GameViewport = Previous; }

		void Run(const TCHAR* Command)
		{
			FOutputDeviceMemory Out;
			IConsoleManager::Get().ProcessUserConsoleInput(Command, Out, World.GetWorld());
		}

		FGameplayTestWorld World;
		APlayerController* PC = nullptr;
		UGameViewportClient* Previous = nullptr;
	};
}

TEST(KeyAutomation, AHeldKeyIsDownForTheFramesAskedThenLetGo)
{
	FKeyWorld W;
	ASSERT_NE(W.PC, nullptr);
	W.Run(TEXT("Input.HoldKey W 3"));
	EXPECT_TRUE(W.PC->IsInputKeyDown(EKeys::W)) << "pressed at once";
	W.Run(TEXT("Input.HoldKey W 50"));
	for (int32 Frame = 1; Frame <= 2; ++Frame)
	{
		W.World.Tick();
		EXPECT_TRUE(W.PC->IsInputKeyDown(EKeys::W)) << Frame;
	}
	W.World.Tick();
	EXPECT_FALSE(W.PC->IsInputKeyDown(EKeys::W)) << "let go after the third frame; holding it again while held asked for nothing";

	for (const TCHAR* Bad : {TEXT("Input.HoldKey"), TEXT("Input.HoldKey NoSuchKey 2"), TEXT("Input.HoldKey A 0"), TEXT("Input.HoldKey A two"),
			 TEXT("Input.HoldKey A 100001")})
	{
		W.Run(Bad);
		EXPECT_FALSE(W.PC->IsInputKeyDown(EKeys::A)) << TCHAR_TO_UTF8(Bad);
	}
}

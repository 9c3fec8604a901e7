// Show flags: the table, text forms, and the "show" console command of a player controller.

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "ShowFlags.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(ShowFlags, NamesDefaultsAndText)
{
	FEngineShowFlags Flags(ESFIM_Game);
	EXPECT_TRUE(Flags.GetFog());
	EXPECT_FALSE(Flags.GetCollision());
	const int32 Fog = FEngineShowFlags::FindIndexByName(TEXT("fog"));
	ASSERT_NE(Fog, INDEX_NONE);
	EXPECT_EQ(FEngineShowFlags::FindNameByIndex(Fog), FString(TEXT("Fog")));
	EXPECT_EQ(FEngineShowFlags::FindIndexByName(TEXT("NoSuchFlag")), INDEX_NONE);
	Flags.SetSingleFlag(Fog, false);
	EXPECT_FALSE(Flags.GetFog());
	Flags.SetSingleFlag(100000, true); // out of range: ignored

	FEngineShowFlags Copy(ESFIM_All0);
	ASSERT_TRUE(Copy.SetFromString(*Flags.ToString()));
	EXPECT_EQ(Copy, Flags);
	// A bad pair changes nothing.
	EXPECT_FALSE(Copy.SetFromString(TEXT("SkyLighting=0,NoSuchFlag=1")));
	EXPECT_FALSE(Copy.SetFromString(TEXT("SkyLighting=maybe")));
	EXPECT_TRUE(Copy.GetSkyLighting());
}

TEST(ShowFlags, ConsoleShowCommandTogglesTheViewport)
{
	FTestWorld World;
	UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GetTransientPackage());
	UGameViewportClient* Previous = GEngine->GameViewport;
	GEngine->GameViewport = Viewport;
	APlayerController* PC = World.GetWorld()->SpawnActor<APlayerController>();
	ASSERT_NE(PC, nullptr);

	PC->ConsoleCommand(TEXT("show Fog"));
	EXPECT_FALSE(Viewport->EngineShowFlags.GetFog());
	PC->ConsoleCommand(TEXT("  SHOW fog "));
	EXPECT_TRUE(Viewport->EngineShowFlags.GetFog());
	PC->ConsoleCommand(TEXT("showflag.Collision 1"));
	EXPECT_TRUE(Viewport->EngineShowFlags.GetCollision());
	const FString Unknown = PC->ConsoleCommand(TEXT("show Nonsense"));
	EXPECT_TRUE(Unknown.Contains(TEXT("Unknown show flag")));
	const FEngineShowFlags Before = Viewport->EngineShowFlags;
	PC->ConsoleCommand(TEXT("showflag.Fog maybe"));
	EXPECT_EQ(Viewport->EngineShowFlags, Before);
	GEngine->GameViewport = Previous;
}

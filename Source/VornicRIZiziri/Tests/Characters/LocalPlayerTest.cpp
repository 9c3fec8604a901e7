// This machine's own player among a world's player controllers: never a remote player's controller,
// however early that player logged in; none on a dedicated server.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicLocalPlayer.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

TEST(LocalPlayer, IsThisMachinesControllerNeverARemotePlayersOneEvenIfItCameFirst)
{
	EXPECT_EQ(VornicLocalPlayer::GetController(nullptr), nullptr);
	{
		FPlayWorld World(WithNetMode(NM_ListenServer));
		AVornicController* Remote = World.AddRemotePlayer(TEXT(""));
		AVornicController* Host = World.AddLocalPlayer(TEXT(""));
		ASSERT_EQ(World.GetWorld()->GetFirstPlayerController(), Remote);
		EXPECT_EQ(VornicLocalPlayer::GetController(World.GetWorld()), Host);
		EXPECT_EQ(VornicLocalPlayer::GetController<AVornicController>(World.GetWorld()), Host);
	}
	{
		FPlayWorld World(WithNetMode(NM_DedicatedServer));
		ASSERT_NE(World.AddRemotePlayer(TEXT("")), nullptr);
		EXPECT_EQ(VornicLocalPlayer::GetController(World.GetWorld()), nullptr);
	}
}

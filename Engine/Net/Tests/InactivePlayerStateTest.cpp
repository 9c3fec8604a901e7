// A player leaving a network game: the game mode keeps a copy of its player state, inactive (not
// replicated, not among the players) for a while, and a player who comes back with the same unique
// id gets its id and score back.
#include "CoreMinimal.h"
#include "Engine/ContentRegistry.h"
#include "Engine/World.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Tests/NetTestSession.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
	const TCHAR* DescribeMatchMap()
	{
		static bool bDescribed = false;
		if (!bDescribed)
		{
			bDescribed = FContentRegistry::Get().AddDescriptionFromText(TEXT(
				"Type = Map\n"
				"Path = /Game/Tests/NetMatchArena\n"
				"GameMode = GameMode\n"), TEXT("NetMatchArena"));
		}
		return TEXT("/Game/Tests/NetMatchArena");
	}

	class InactivePlayerStateTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FNetTestSession::FOptions Options;
			Options.Map = DescribeMatchMap();
			Options.NumClients = 2;
			Session = MakeUnique<FNetTestSession>(Options);
			ASSERT_TRUE(Session->ConnectAllClients());
			GameMode = Cast<AGameMode>(Session->GetServerWorld()->GetAuthGameMode());
			ASSERT_NE(GameMode, nullptr);
		}
		void TearDown() override { Session.Reset(); }

		// The server's controller of client 1 goes (the player left). Its own state is destroyed with
		// it, so the caller gets only a weak pointer to it; false when there was no state to leave with.
		bool Leave(TWeakObjectPtr<APlayerState>* Original = nullptr)
		{
			APlayerController* Leaving = Session->GetServerControllerOf(1);
			APlayerState* State = Leaving ? Leaving->PlayerState : nullptr;
			if (State == nullptr)
			{
				return false;
			}
			State->SetScore(12.0f);
			State->SetUniqueId(FUniqueNetIdRepl(TEXT("user-1")));
			if (Original)
			{
				*Original = State;
			}
			Leaving->Destroy();
			Session->TickFrames(3);
			return true;
		}

		TUniquePtr<FNetTestSession> Session;
		AGameMode* GameMode = nullptr;
	};
}

TEST_F(InactivePlayerStateTest, ALeavingPlayersStateIsKeptInactiveOutOfTheGameForItsLifeSpan)
{
	const int32 LeftId = Session->GetServerControllerOf(1)->PlayerState->GetPlayerId();
	TWeakObjectPtr<APlayerState> Original;
	ASSERT_TRUE(Leave(&Original));
	EXPECT_FALSE(IsValid(Original.Get())) << "the leaving player's own state goes with it";
	ASSERT_EQ(GameMode->InactivePlayerArray.Num(), 1);
	APlayerState* Kept = GameMode->InactivePlayerArray[0];
	ASSERT_TRUE(IsValid(Kept));
	EXPECT_TRUE(Kept->IsInactive());
	EXPECT_FALSE(Kept->GetIsReplicated());
	EXPECT_EQ(Kept->GetPlayerId(), LeftId);
	EXPECT_EQ(Kept->GetScore(), 12.0f);
	EXPECT_EQ(Kept->GetUniqueId(), FUniqueNetIdRepl(TEXT("user-1")));
	AGameStateBase* GameState = Session->GetServerWorld()->GetGameState();
	EXPECT_FALSE(GameState->PlayerArray.Contains(Kept));
	EXPECT_EQ(GameState->PlayerArray.Num(), 1);
	// The other machine no longer counts the player that left.
	EXPECT_TRUE(Session->TickUntil([this] { return Session->GetClientWorld(0)->GetGameState()->PlayerArray.Num() == 1; }));

	// After its life span the kept state goes.
	TWeakObjectPtr<APlayerState> WeakKept = Kept;
	for (int32 Second = 0; Second < 301 && WeakKept.IsValid(); ++Second)
	{
		Session->Tick(1.0f);
	}
	EXPECT_FALSE(WeakKept.IsValid());
}

TEST_F(InactivePlayerStateTest, AReturningPlayerGetsItsKeptIdAndScoreBackAndTheKeptStateGoes)
{
	const int32 LeftId = Session->GetServerControllerOf(1)->PlayerState->GetPlayerId();
	ASSERT_TRUE(Leave());
	ASSERT_EQ(GameMode->InactivePlayerArray.Num(), 1);
	TWeakObjectPtr<APlayerState> Kept = GameMode->InactivePlayerArray[0].Get();

	// Somebody else (another id) finds nothing.
	APlayerState* Stayer = Session->GetServerControllerOf(0)->PlayerState;
	Stayer->SetUniqueId(FUniqueNetIdRepl(TEXT("user-0")));
	EXPECT_FALSE(GameMode->FindInactivePlayer(Session->GetServerControllerOf(0)));
	EXPECT_TRUE(Kept.IsValid());

	// The same user comes back on a new connection.
	ASSERT_TRUE(Session->ConnectClient(1));
	APlayerController* Back = Session->GetServerControllerOf(1);
	ASSERT_NE(Back, nullptr);
	ASSERT_NE(Back->PlayerState, nullptr);
	EXPECT_NE(Back->PlayerState->GetPlayerId(), LeftId) << "a new login gets a new id";
	Back->PlayerState->SetUniqueId(FUniqueNetIdRepl(TEXT("user-1")));
	EXPECT_TRUE(GameMode->FindInactivePlayer(Back));
	EXPECT_EQ(Back->PlayerState->GetPlayerId(), LeftId);
	EXPECT_EQ(Back->PlayerState->GetScore(), 12.0f);
	EXPECT_FALSE(Back->PlayerState->IsInactive());
	EXPECT_TRUE(GameMode->InactivePlayerArray.IsEmpty());
	Session->Tick();
	EXPECT_FALSE(Kept.IsValid());

	// Leaving twice keeps one state per user.
	ASSERT_TRUE(Leave());
	ASSERT_TRUE(Session->ConnectClient(1));
	ASSERT_TRUE(Leave());
	EXPECT_EQ(GameMode->InactivePlayerArray.Num(), 1);
}

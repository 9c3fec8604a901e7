// The agent connections' turn queue: one turn at a time in order, the next one starting as the
// last completes or fails, failures told with the connection idle, queued turns failed oldest
// first, and a 60 s watchdog per turn on the owner's world timers.
#include "../Play/PlayTestWorld.h"
#include "AI/VornicAiAgent.h"
#include "AiTestConnection.h"
#include "AiTestSupport.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	FAiTurn TextTurn(const TCHAR* Text)
	{
		FAiTurn Turn;
		Turn.Text = Text;
		return Turn;
	}

	class TurnQueue : public ::testing::Test
	{
	protected:
		TurnQueue()
		{
			Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
			Connection = NewObject<UAiTestConnection>(Agent.Get());
			Connection->Initialize(Agent.Get());
			Connection->OnTurnFailed.AddLambda([this](const FAiTurn& Turn, const FString& Reason) {
				Failed.Add(Turn.Text + TEXT(": ") + Reason);
				EXPECT_FALSE(Connection->bTurnActive) << "told while the connection is idle";
			});
		}

		void Queue(const TCHAR* Text)
		{
			Connection->PendingTurns.Add(TextTurn(Text));
			Connection->TryStartNext();
		}

		FPlayWorld World;
		const VornicAiTests::FAiServiceAddress Service;
		TWeakObjectPtr<AVornicAiAgent> Agent;
		UAiTestConnection* Connection = nullptr;
		TArray<FString> Failed;
	};
}

TEST_F(TurnQueue, TurnsRunOneAtATimeAndTheNextStartsAsTheLastEnds)
{
	Queue(TEXT("a"));
	Queue(TEXT("b"));
	EXPECT_EQ(Connection->Sent, (TArray<FString>{TEXT("a")}));
	EXPECT_EQ(Connection->PendingTurns.Num(), 1);
	Connection->CompleteActiveTurn();
	EXPECT_EQ(Connection->Sent, (TArray<FString>{TEXT("a"), TEXT("b")}));
	EXPECT_EQ(Connection->ActiveTurn.Text, TEXT("b"));

	// A failure is told first; a turn its listener queues starts before the failing call goes on.
	Connection->OnTurnFailed.AddLambda([this](const FAiTurn& Turn, const FString&) {
		if (Turn.Text == TEXT("b"))
		{
			Queue(TEXT("c"));
		}
	});
	Queue(TEXT("d"));
	Connection->FailActiveTurn(TEXT("broken"));
	EXPECT_EQ(Failed, (TArray<FString>{TEXT("b: broken")}));
	EXPECT_EQ(Connection->Sent, (TArray<FString>{TEXT("a"), TEXT("b"), TEXT("d")}));
	EXPECT_EQ(Connection->PendingTurns.Num(), 1);
	// Without a listener that starts one, the failing call starts the next turn itself.
	Connection->FailActiveTurn(TEXT("again"));
	EXPECT_EQ(Failed, (TArray<FString>{TEXT("b: broken"), TEXT("d: again")}));
	EXPECT_EQ(Connection->Sent, (TArray<FString>{TEXT("a"), TEXT("b"), TEXT("d"), TEXT("c")}));
	EXPECT_TRUE(Connection->PendingTurns.IsEmpty());

	// Late answers find no turn.
	Connection->AbortAll();
	Connection->CompleteActiveTurn();
	Connection->FailActiveTurn(TEXT("late"));
	EXPECT_EQ(Failed.Num(), 2);
	EXPECT_FALSE(Connection->bTurnActive);
	EXPECT_TRUE(Connection->PendingTurns.IsEmpty());
}

TEST_F(TurnQueue, QueuedTurnsFailOldestFirstAndATurnQueuedMeanwhileStays)
{
	Connection->bReady = false;
	Queue(TEXT("a"));
	Queue(TEXT("b"));
	Queue(TEXT("c"));
	EXPECT_TRUE(Connection->Sent.IsEmpty());
	Connection->OnTurnFailed.AddLambda([this](const FAiTurn& Turn, const FString&) {
		if (Turn.Text == TEXT("a"))
		{
			Connection->PendingTurns.Add(TextTurn(TEXT("late")));
		}
	});
	Connection->FailPendingTurns(TEXT("no service"));
	EXPECT_EQ(Failed, (TArray<FString>{TEXT("a: no service"), TEXT("b: no service"), TEXT("c: no service")}));
	ASSERT_EQ(Connection->PendingTurns.Num(), 1);
	EXPECT_EQ(Connection->PendingTurns[0].Text, TEXT("late"));

	// An empty queue does not ask for readiness.
	Connection->PendingTurns.Reset();
	const int32 Checks = Connection->ReadyChecks;
	Connection->TryStartNext();
	EXPECT_EQ(Connection->ReadyChecks, Checks);
}

TEST_F(TurnQueue, ATurnTimesOutAfter60SecondsOnceAndACompletedOneNever)
{
	Queue(TEXT("a"));
	World.TickFor(59.0f, 0.5f);
	Connection->CompleteActiveTurn();
	Queue(TEXT("b"));
	// The next turn has its own 60 s.
	World.TickFor(59.0f, 0.5f);
	EXPECT_TRUE(Failed.IsEmpty());
	World.TickFor(1.5f, 0.5f);
	EXPECT_EQ(Failed, (TArray<FString>{TEXT("b: AI turn timed out")}));
	EXPECT_EQ(Connection->TimedOut, 1);
	World.TickFor(120.0f, 1.0f);
	EXPECT_EQ(Failed.Num(), 1);

	// Waiting for readiness is not timed.
	Connection->bReady = false;
	Queue(TEXT("c"));
	World.TickFor(120.0f, 1.0f);
	EXPECT_EQ(Failed.Num(), 1);
	EXPECT_EQ(Connection->PendingTurns.Num(), 1);

	// Without a world no watchdog is armed.
	UAiTestConnection* Loose = NewObject<UAiTestConnection>();
	Loose->PendingTurns.Add(TextTurn(TEXT("x")));
	Loose->TryStartNext();
	EXPECT_TRUE(Loose->bTurnActive);
	EXPECT_FALSE(Loose->WatchdogHandle.IsValid());
}

// A producer's inbox for the game thread: its cap of items and bytes, its turns beside other
// producers' work, and the one log line a burst.
#include "Async/Async.h"
#include "Async/GameThreadInbox.h"
#include "Async/TaskGraphInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	class GameThreadInboxTest : public ::testing::Test
	{
	protected:
		void SetUp() override { FGameThreadQueue::Drain(); }
		void TearDown() override { FGameThreadQueue::Drain(); }

		static TSharedRef<FGameThreadInbox, ESPMode::ThreadSafe> Make(int32 MaxItems, int64 MaxBytes, int32 PerTurn,
			TSharedPtr<FGameThreadInbox::FTally, ESPMode::ThreadSafe> Tally = nullptr)
		{
			FGameThreadInbox::FLimits Limits;
			Limits.MaxItems = MaxItems;
			Limits.MaxBytes = MaxBytes;
			Limits.ItemsPerTurn = PerTurn;
			Limits.TurnSeconds = 1.0e9;
			return MakeShared<FGameThreadInbox, ESPMode::ThreadSafe>(Limits, Tally);
		}
	};
}

// Past its items or its bytes the inbox takes nothing more, but what must be delivered and an entry
// alone, however large; a message's pieces count by their bytes alone; what it took runs, in order,
// and the tally follows what waits.
TEST_F(GameThreadInboxTest, ItKeepsWithinItsItemsAndBytes)
{
	const TSharedRef<FGameThreadInbox::FTally, ESPMode::ThreadSafe> Tally = MakeShared<FGameThreadInbox::FTally, ESPMode::ThreadSafe>();
	const TSharedRef<FGameThreadInbox, ESPMode::ThreadSafe> Inbox = Make(3, 1000, 10, Tally);
	std::vector<std::string> Ran;
	const auto Post = [&](const char* Name, int64 Bytes, int32 Items = 1, bool bAlways = false) {
		return Inbox->Post([&Ran, Name] { Ran.push_back(Name); }, Bytes, Items, bAlways);
	};
	constexpr int64 Entry = FGameThreadInbox::EntryBytes;
	EXPECT_TRUE(Post("alone and large", 2000));
	EXPECT_FALSE(Post("past the bytes", 1));
	FGameThreadQueue::Drain();
	struct FCase
	{
		const char* Name;
		int64 Bytes;
		int32 Items;
		bool bAlways;
		bool bTaken;
	};
	const FCase Cases[] = {
		{"a", 40, 1, false, true},
		{"b's piece", 40, 0, false, true},
		{"b", 40, 1, false, true},
		{"c", 40, 1, false, true},
		{"d's piece", 40, 0, false, true},
		{"e: past the items", 0, 1, false, false},
		{"d's piece past the bytes", 600, 0, false, false},
		{"the end", 500, 1, true, true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Post(Case.Name, Case.Bytes, Case.Items, Case.bAlways), Case.bTaken) << Case.Name;
	}
	const int64 Waiting = 5 * (40 + Entry) + 500 + Entry;
	EXPECT_EQ(Inbox->GetItems(), 4);
	EXPECT_EQ(Inbox->GetBytes(), Waiting);
	EXPECT_EQ(Tally->Items.load(), 4);
	EXPECT_EQ(Tally->Bytes.load(), Waiting);
	EXPECT_FALSE(Inbox->HasRoomFor(0, 0));
	EXPECT_EQ(FGameThreadQueue::Num(), 1) << "one place in the game thread's queue";
	FGameThreadQueue::Drain();
	EXPECT_EQ(Ran, (std::vector<std::string>{"alone and large", "a", "b's piece", "b", "c", "d's piece", "the end"}));
	EXPECT_EQ(Tally->Items.load(), 0);
	EXPECT_EQ(Tally->Bytes.load(), 0);

	// Closed: what waits is dropped and nothing more is taken.
	EXPECT_TRUE(Post("dropped", 1));
	Inbox->Close();
	EXPECT_FALSE(Post("after", 1, 1, true));
	FGameThreadQueue::Drain();
	EXPECT_EQ(Ran.back(), "the end");
	EXPECT_EQ(Tally->Items.load(), 0);
}

// A producer with much waiting runs a turn at a time: work another producer queued meanwhile runs
// after one turn, not after everything that waited before it; a turn that runs out of time ends too.
TEST_F(GameThreadInboxTest, ItRunsInTurnsBesideOtherWork)
{
	const TSharedRef<FGameThreadInbox, ESPMode::ThreadSafe> Inbox = Make(100, 1000, 2);
	std::vector<std::string> Ran;
	for (int32 Item = 1; Item <= 6; ++Item)
	{
		EXPECT_TRUE(Inbox->Post([&Ran, Item] { Ran.push_back("a" + std::to_string(Item)); }, 1));
	}
	AsyncTask(ENamedThreads::GameThread, [&Ran] { Ran.push_back("other"); });
	EXPECT_EQ(FGameThreadQueue::Num(), 2);
	// A frame runs what was queued when it began: one turn, then the other producer's work.
	FGameThreadQueue::RunFrame(1.0);
	EXPECT_EQ(Ran, (std::vector<std::string>{"a1", "a2", "other"}));
	FGameThreadQueue::Drain();
	EXPECT_EQ(Ran, (std::vector<std::string>{"a1", "a2", "other", "a3", "a4", "a5", "a6"}));

	FGameThreadInbox::FLimits Timed;
	Timed.TurnSeconds = 0.0;
	const TSharedRef<FGameThreadInbox, ESPMode::ThreadSafe> Slow = MakeShared<FGameThreadInbox, ESPMode::ThreadSafe>(Timed);
	int32 Runs = 0;
	for (int32 Item = 0; Item < 3; ++Item)
	{
		Slow->Post([&Runs] { ++Runs; }, 1);
	}
	EXPECT_EQ(FGameThreadQueue::RunFrame(1.0), 1);
	EXPECT_EQ(Runs, 1) << "a spent turn still runs one item";
	FGameThreadQueue::Drain();
	EXPECT_EQ(Runs, 3);
}

TEST(QuietBurst, ABurstEndsOnceItsQuietTimePasses)
{
	FQuietBurst Burst(5.0);
	const std::pair<double, bool> Events[] = {{100.0, true}, {101.0, false}, {105.5, false}, {110.6, true}, {110.7, false}};
	for (const auto& [Now, bNew] : Events)
	{
		EXPECT_EQ(Burst.Note(Now), bNew) << Now;
	}
}

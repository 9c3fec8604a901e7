// The parts of the relay intake on their own: the room's order as a fair queue of senders bounded by
// work, the memory account that counts what was let go until it is freed, and the pool whose places
// bound the intake's threads that run at once.
#include "Collab/VornicIntakeMemory.h"
#include "Collab/VornicIntakePool.h"
#include "Collab/VornicRoomOrder.h"

#include "HAL/PlatformMisc.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	// An order whose senders' frames (newest last) may give way unless marked as being made.
	struct FQueued
	{
		explicit FQueued(int64 WorkPerThread, int32 Threads) : Order(WorkPerThread, Threads) {}

		struct FFrame
		{
			int64 Key;
			int64 Work;
			bool bMaking;
		};

		// Takes a frame of Key at Work, Serial of it on one thread (counted unread at Unread first):
		// whether it was taken.
		bool Take(int64 Key, int64 Work, bool bMaking = false, int64 Unread = 0, int64 Serial = 0)
		{
			Order.Count(Key, Unread);
			const bool bTaken = Order.Take(Key, Unread, Work, 0, Serial, [this](int64 Fattest) {
				for (int32 Index = Frames.Num() - 1; Index >= 0; --Index)
				{
					if (Frames[Index].Key == Fattest && !Frames[Index].bMaking)
					{
						Order.Count(Fattest, -Frames[Index].Work);
						Frames.RemoveAt(Index);
						++GaveWay;
						return true;
					}
				}
				return false;
			});
			if (bTaken)
			{
				Frames.Add({Key, Work, bMaking});
			}
			return bTaken;
		}

		FVornicRoomOrder Order;
		TArray<FFrame> Frames;
		int32 GaveWay = 0;
	};
}

// The bound is the work each thread may have ahead of it times the threads, and it holds strictly:
// past it the fattest sender but the newcomer's gives up its newest frame that is not being made; a
// newcomer whose sender is the fattest (or as fat as the fattest) is refused, and so is one that
// does not fit where nobody fatter may give way. A sender with little there is never refused while
// a fatter one has a frame that may go.
TEST(IntakeParts, TheRoomsOrderIsAFairQueueBoundedByWorkThatTheFattestGivesWayTo)
{
	FQueued Queue(100, 4);
	EXPECT_EQ(Queue.Order.Bound(), 400);
	struct FStep
	{
		const char* What;
		int64 Key;
		int64 Work;
		bool bMaking;
		bool bTaken;
		int64 Total;
		int32 GaveWay;
	};
	const FStep Steps[] = {
		{"loud, being made", 1, 150, true, true, 150, 0},
		{"loud, waiting", 1, 150, false, true, 300, 0},
		{"another, fits", 2, 90, false, true, 390, 0},
		{"loud again: the fattest is its own sender", 1, 60, false, false, 390, 0},
		{"a quiet one: the loud one's waiting frame gives way", 3, 20, false, true, 260, 1},
		{"one too long for the bound alone", 4, 401, false, false, 260, 1},
		{"the second as fat as the first gives way to nobody", 2, 60, false, true, 320, 1},
		{"past it: the loud one (150, being made) cannot give way, the second (150) can", 3, 90, false, true, 350, 2},
		{"the quiet one is now the fattest", 3, 60, false, false, 350, 2},
	};
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.What);
		EXPECT_EQ(Queue.Take(Step.Key, Step.Work, Step.bMaking), Step.bTaken);
		EXPECT_EQ(Queue.Order.Total(), Step.Total);
		EXPECT_EQ(Queue.GaveWay, Step.GaveWay);
		EXPECT_LE(Queue.Order.Total(), Queue.Order.Bound());
	}
	EXPECT_LE(Queue.Order.Peak(), Queue.Order.Bound());
}

// A sender's frames are read and made one at a time, so what they take of one thread is bounded by
// one thread's share however much room the order has: a frame made by several threads takes its
// price over their number.
TEST(IntakeParts, ASendersFramesTakeAtMostOneThreadsShareOfWork)
{
	FQueued Queue(100, 4);
	EXPECT_TRUE(Queue.Take(1, 60, false, 0, 60));
	EXPECT_FALSE(Queue.Take(1, 60, false, 0, 60)) << "its frames would take 120 of one thread";
	EXPECT_TRUE(Queue.Take(1, 200, false, 0, 40)) << "made by five threads";
	EXPECT_TRUE(Queue.Take(2, 100, false, 0, 100)) << "another sender, on another thread";
	EXPECT_EQ(Queue.Order.SerialOf(1), 100);
	EXPECT_EQ(Queue.Order.Total(), 360);
}

// A frame counted unread at its length is recounted at its price once read, or refused with what it
// was counted at unchanged; one handed over lingers until every frame taken before it has gone, and
// follows its peer's share key when the owner lists the peer under another.
TEST(IntakeParts, AFrameIsRecountedOnceReadAndLingersWhileAFrameTakenBeforeItWaits)
{
	FQueued Queue(1000, 1);
	EXPECT_TRUE(Queue.Take(7, 600, false, 100));
	EXPECT_EQ(Queue.Order.WorkOf(7), 600);
	EXPECT_FALSE(Queue.Take(7, 500, false, 50));
	EXPECT_EQ(Queue.Order.WorkOf(7), 650) << "refused: still counted at its length until its reader drops it";
	// The refused frame is dropped; the first is handed over, and lingers there.
	Queue.Order.Count(7, -50);
	Queue.Order.Linger(7, 70, 600, 10);
	Queue.Order.Rekey(70, 9);
	EXPECT_EQ(Queue.Order.WorkOf(9), 600);
	Queue.Order.EndLingering(9);
	EXPECT_EQ(Queue.Order.Total(), 600) << "a frame taken before it still waits";
	Queue.Order.EndLingering(10);
	EXPECT_EQ(Queue.Order.Total(), 0);
	EXPECT_EQ(Queue.Order.NumSenders(), 0);
}

// What the intake let go stays counted until it is freed, so the cap holds what waits and what waits
// to be freed together; the allocator's free pages are given back once enough was freed since the
// last time, and once nothing waits any more.
TEST(IntakeParts, WhatWasLetGoIsCountedUntilItIsFreedAndTheCapHoldsBoth)
{
	FVornicIntakeMemory Memory(1000, 200, 500);
	Memory.Take(600);
	EXPECT_TRUE(Memory.Fits(400, false));
	Memory.Leave(600);
	Memory.LetGo(600);
	EXPECT_EQ(Memory.Held(), 600);
	EXPECT_FALSE(Memory.Fits(401, false)) << "let go, not freed yet";
	EXPECT_TRUE(Memory.Fits(600, true)) << "the reserve is beyond the cap";
	Memory.Take(100);
	EXPECT_FALSE(Memory.Freed(400));
	EXPECT_TRUE(Memory.Freed(200)) << "600 freed since the last time";
	EXPECT_EQ(Memory.Held(), 100);
	Memory.Leave(100);
	Memory.LetGo(100);
	EXPECT_TRUE(Memory.Freed(100)) << "nothing waits any more";
	EXPECT_EQ(Memory.Held(), 0);
	EXPECT_EQ(Memory.PeakHeld(), 700);
	EXPECT_EQ(Memory.NumWaiting(), 0);
}

// However many threads want to read or make at once, no more than the pool's places run: the
// processors less one, or fewer where "MaxIntakeThreads" says so; a helper's place is granted only
// where one is free, never waited for, but for a thread that waits for all it wants at once (ahead of
// those that want one).
TEST(IntakeParts, NoMoreIntakeThreadsRunAtOnceThanThePoolHasPlaces)
{
	const VornicTests::FScopedSetting Places(TEXT("VornicRelayLimits"), TEXT("MaxIntakeThreads"), TEXT("2"));
	FVornicIntakePool& Pool = FVornicIntakePool::Get();
	ASSERT_EQ(Pool.MaxRunning(), FMath::Min(2, FMath::Max(1, FPlatformMisc::NumberOfCoresIncludingHyperthreads() - 1)));
	std::atomic<int32> Running{0};
	std::atomic<int32> Most{0};
	std::vector<std::thread> Threads;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Threads.emplace_back([&, Index] {
			for (int32 Round = 0; Round < 200; ++Round)
			{
				// Half of them wait for all the places at once, as a long model's making does.
				FVornicIntakePool::FPlace Place = Pool.Enter(3);
				if (Index % 2 == 1)
				{
					EXPECT_EQ(Place.WaitFor(3), Pool.MaxRunning());
				}
				const int32 Now = (Running += Place.Workers());
				int32 Seen = Most.load();
				while (Now > Seen && !Most.compare_exchange_weak(Seen, Now))
				{
				}
				std::this_thread::yield();
				Running -= Place.Workers();
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_LE(Most.load(), Pool.MaxRunning());
	EXPECT_EQ(Pool.NumRunning(), 0);
	FVornicIntakePool::FPlace One = Pool.Enter();
	EXPECT_EQ(One.Grow(5), Pool.MaxRunning()) << "helpers only where places are free";
	One.Shrink();
	EXPECT_EQ(One.Workers(), 1);
}

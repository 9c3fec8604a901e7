// The parts of the relay intake on their own: the room's order as a fair queue of senders bounded by
// work, the memory account that counts what was let go until it is freed, the pool whose places
// bound the intake's threads that run at once, the ledger that keeps a frame's counts in step, who
// gives way at the cap and in the order, what the ways read ahead, and which frame goes next.
#include "Collab/VornicHandOverChoice.h"
#include "Collab/VornicIntakeLedger.h"
#include "Collab/VornicIntakeMemory.h"
#include "Collab/VornicIntakePool.h"
#include "Collab/VornicIntakeReadAhead.h"
#include "Collab/VornicIntakeShedding.h"
#include "Collab/VornicRoomOrder.h"
#include "Misc/SaidOnce.h"
#include "Collab/VornicSenderShares.h"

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

// Whether a frame being read could still be taken, asked as it is read: it could while what waits
// would fit once every sender fatter than its own gave up all it may; a sender no fatter than it, or
// one whose frames are all being read or made, frees nothing; nothing is counted by asking.
TEST(IntakeParts, AFrameBeingReadIsToldWhetherTheOrderCouldStillTakeIt)
{
	FQueued Queue(100, 3);
	ASSERT_TRUE(Queue.Take(1, 200));
	ASSERT_TRUE(Queue.Take(2, 60));
	Queue.Order.Count(3, 10, 10);
	int64 YieldableOf1 = 200;
	const auto Yieldable = [&](int64 Sender) { return Sender == 1 ? YieldableOf1 : 60; };
	EXPECT_TRUE(Queue.Order.CouldTake(3, 10, 40, Yieldable)) << "it fits as it is";
	EXPECT_TRUE(Queue.Order.CouldTake(3, 10, 150, Yieldable)) << "the fattest could give way";
	YieldableOf1 = 0;
	EXPECT_FALSE(Queue.Order.CouldTake(3, 10, 150, Yieldable)) << "the fattest's frames are being read or made";
	EXPECT_FALSE(Queue.Order.CouldTake(2, 60, 210, Yieldable)) << "the other one is no fatter than it would be";
	EXPECT_EQ(Queue.Order.Total(), 270);
	EXPECT_EQ(Queue.Order.WorkOf(3), 10);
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

// What the intake let go stays held until it is freed and then until the allocator gave it back, so
// the cap holds what waits, what waits to be freed and what waits to be given back together; the
// allocator is to give back once enough was freed since the last time, and once nothing waits any
// more.
TEST(IntakeParts, WhatWasLetGoIsHeldUntilTheAllocatorGaveItBackAndTheCapHoldsAll)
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
	EXPECT_EQ(Memory.Freed(400), 0);
	EXPECT_EQ(Memory.Held(), 700) << "freed, not given back yet";
	EXPECT_EQ(Memory.Freed(200), 600) << "600 freed since the last time";
	EXPECT_EQ(Memory.Held(), 700);
	Memory.GaveBack(600);
	EXPECT_EQ(Memory.Held(), 100);
	Memory.Leave(100);
	Memory.LetGo(100);
	EXPECT_EQ(Memory.Freed(100), 100) << "nothing waits any more";
	EXPECT_EQ(Memory.Freed(0), 0) << "being given back already";
	Memory.GaveBack(100);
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

namespace
{
	using namespace VornicIntakeWays;

	// The accounts of one intake, and its ways, for the parts that read them.
	struct FAccounts
	{
		explicit FAccounts(int64 Cap = 1000, int64 OrderWork = 1000, int32 OrderThreads = 1)
			: Shares(FVornicSenderShares::FSettings::FromSettings(1e6, 1e9)),
			  Ledger(Shares, FVornicIntakeMemory(Cap, 0, 1 << 30), FVornicRoomOrder(OrderWork, OrderThreads)), Shedding(Ways, Ledger, Shares, TEXT("parts"), NumShed)
		{
		}

		// A peer's frame taken into Way (counted unread at its length in the order).
		FVornicIntakeEntry& Take(int32 Way, int64 Key, int32 From, int64 Bytes, uint64 Seq, double Now = 1.0)
		{
			FVornicIntakeEntry& Entry = Ways[Way].Taken.emplace_back();
			Entry.Key = Key;
			Entry.From = From;
			Entry.Bytes = Bytes;
			Entry.Chars = Bytes;
			Entry.Counted = double(Bytes);
			Entry.Ordered = Way == FirstWay ? 0 : Bytes;
			Entry.Serial = Entry.Ordered;
			Entry.Seq = Seq;
			Entry.Frame.TakenAt = Now;
			Shares.Count(Key, double(Bytes), Now);
			Ledger.Count(Way == FirstWay, Key, {Entry.Bytes, Entry.Ordered, Entry.Serial});
			return Entry;
		}

		// The first taken frame of Way is read: it waits among the read ones.
		FVornicIntakeEntry& Read(int32 Way)
		{
			FVornicIntakeWay& W = Ways[Way];
			W.Read.push_back(MoveTemp(W.Taken.front()));
			W.Taken.pop_front();
			W.Read.back().Held = W.Read.back().Bytes;
			W.ReadBytes += W.Read.back().Held;
			return W.Read.back();
		}

		std::atomic<int32> NumShed{0};
		FVornicSenderShares Shares;
		FVornicIntakeWay Ways[NumWays];
		FVornicIntakeLedger Ledger;
		FVornicIntakeShedding Shedding;
	};
}

// A frame counted, recounted once read, moved to another sender and uncounted leaves what is held,
// what each sender holds and the room's order as they were; the host's frames count in no sender's
// holding, and a move whose holding went with a merged record moves only its work in the order.
TEST(IntakeParts, TheLedgerKeepsAFramesCountsInStepThroughEveryMove)
{
	FAccounts Parts;
	FVornicIntakeLedger& Ledger = Parts.Ledger;
	int64 Bytes = 70;
	Ledger.Count(false, 5, {Bytes, 10, 10});
	Ledger.Count(true, 9, {30, 0, 0});
	EXPECT_EQ(Ledger.Memory.Held(), 100);
	EXPECT_EQ(Parts.Shares.HeldBy(5), 70);
	EXPECT_EQ(Parts.Shares.HeldBy(9), 0) << "the host's frames are never shed for another's";
	Ledger.Recount(false, 5, Bytes, 120);
	EXPECT_EQ(Bytes, 120);
	EXPECT_EQ(Ledger.Memory.Held(), 150);
	EXPECT_EQ(Parts.Shares.HeldBy(5), 120);
	Ledger.Move(5, 6, {Bytes, 10, 10}, false);
	EXPECT_EQ(Parts.Shares.HeldBy(5), 0);
	EXPECT_EQ(Parts.Shares.HeldBy(6), 120);
	EXPECT_EQ(Ledger.Order.WorkOf(6), 10);
	Ledger.Move(6, 7, {Bytes, 10, 10}, true);
	EXPECT_EQ(Parts.Shares.HeldBy(6), 120) << "the merged record's holding moved with it";
	EXPECT_EQ(Ledger.Order.SerialOf(7), 10);
	Ledger.Uncount(false, 6, {Bytes, 0, 0});
	Ledger.Order.Count(7, -10, -10);
	Ledger.Uncount(true, 9, {30, 0, 0});
	EXPECT_EQ(Ledger.Memory.Waiting(), 0);
	EXPECT_EQ(Ledger.Memory.NumWaiting(), 0);
	EXPECT_EQ(Parts.Shares.HeldBy(6), 0);
	EXPECT_EQ(Ledger.Order.Total(), 0);
	// Let go, it stays held until its way's thread has freed it.
	Ledger.LetGo(Parts.Ways[SmallWay], FVornicRelayFrame(), 40);
	EXPECT_EQ(Ledger.Memory.Held(), 40);
	EXPECT_EQ(Parts.Ways[SmallWay].ReleasingBytes, 40);
	EXPECT_EQ(Parts.Ways[SmallWay].Released.Num(), 1);
}

// Past the cap the sender that kept the most gives up its newest frame (taken, or read: a read one
// goes to be freed, and stays held until it is) while, without it, it kept more than the newcomer's
// sender; where nobody may give way the newcomer's frame is refused; the host's or the relay's own
// frame makes every sender give way; a frame is never refused for what was let go alone.
TEST(IntakeParts, AtTheCapTheLoudestGivesWayWhileItKeptMoreAndAlwaysToTheHost)
{
	FAccounts Parts(1000);
	FVornicIntakeShedding& Shedding = Parts.Shedding;
	TArray<FString> Unread;
	for (uint64 Seq = 1; Seq <= 3; ++Seq)
	{
		Parts.Take(LongWay, 1, 10, 300, Seq);
	}
	Parts.Read(LongWay);
	Parts.Read(LongWay);
	Parts.Take(SmallWay, 2, 20, 100, 4);
	EXPECT_EQ(Shedding.NewestOf(1).Seq, 3u);
	EXPECT_EQ(Shedding.NewestOf(1).Place, FVornicIntakeShedding::EPlace::Taken);

	EXPECT_TRUE(Shedding.MakeRoom(2, false, 100, 1000, 1.0, Unread)) << "the loud sender's newest frame, unread, gives way";
	EXPECT_EQ(Unread.Num(), 1);
	EXPECT_EQ(Parts.NumShed.load(), 1);
	EXPECT_EQ(Parts.Ledger.Memory.Held(), 700);

	EXPECT_TRUE(Shedding.MakeRoom(2, false, 400, 1000, 1.0, Unread)) << "then its newest read one; past that only what was let go passes the cap";
	EXPECT_EQ(Parts.NumShed.load(), 2);
	EXPECT_EQ(Parts.Ways[LongWay].Read.size(), 1u);
	EXPECT_EQ(Parts.Ways[LongWay].Released.Num(), 1);
	EXPECT_EQ(Parts.Ledger.Memory.Held(), 700) << "let go: held until it is freed";
	EXPECT_EQ(Parts.Shares.HeldBy(1), 300);

	EXPECT_FALSE(Shedding.MakeRoom(2, false, 700, 1000, 1.0, Unread)) << "without its last frame the loud sender kept less than the newcomer's";
	EXPECT_EQ(Parts.NumShed.load(), 3);
	EXPECT_EQ(Parts.Shares.HeldBy(1), 300);

	EXPECT_TRUE(Shedding.MakeRoom(0, true, 700, 1000, 1.0, Unread)) << "the host's frame makes every sender give way";
	EXPECT_EQ(Parts.NumShed.load(), 5);
	EXPECT_EQ(Parts.Ledger.Memory.Waiting(), 0);
	EXPECT_EQ(Parts.Ledger.Memory.Held(), 600);
}

// Past the room's order's bound the fattest sender but the newcomer's gives up its newest frame,
// never one being read or made; a newcomer as fat as the fattest is refused, said once per sender.
TEST(IntakeParts, InTheOrderTheFattestGivesUpAFrameNotBeingReadOrMade)
{
	FAccounts Parts(1 << 20, 1000, 1);
	FVornicIntakeShedding& Shedding = Parts.Shedding;
	TArray<FString> Unread;
	FVornicIntakeEntry& Made = Parts.Take(LongWay, 1, 10, 100, 1);
	Made.Ordered = Made.Serial = 700;
	Parts.Ledger.Order.Count(1, 600, 600);
	Parts.Read(LongWay);
	Parts.Ways[LongWay].MakingSeq = 1;
	FVornicIntakeReading Reading{true, false, 2, 20, 100, 2, 100.0, 1.0, 100, 100};
	Parts.Ledger.Count(false, 2, {100, 100, 100});
	EXPECT_FALSE(Shedding.TakeIntoOrder(Reading, 400, 1, 1.0, Unread)) << "the fattest's one frame is being made, and the newcomer is the next fattest";
	EXPECT_EQ(Parts.NumShed.load(), 1);
	EXPECT_EQ(Parts.Ledger.Order.WorkOf(2), 100) << "refused: still counted as it was";
	Parts.Ways[LongWay].MakingSeq = 0;
	EXPECT_TRUE(Shedding.TakeIntoOrder(Reading, 400, 2, 1.0, Unread)) << "now it gives way";
	EXPECT_EQ(Parts.NumShed.load(), 2);
	EXPECT_EQ(Reading.Ordered, 400);
	EXPECT_EQ(Reading.Serial, 200) << "made by two threads";
	EXPECT_EQ(Parts.Ledger.Order.Total(), 400);
	EXPECT_TRUE(Parts.Ways[LongWay].Read.empty());
	EXPECT_LE(Parts.Ledger.Order.Total(), Parts.Ledger.Order.Bound());
	TSaidOnce<int64> Said(2, ESaidOnceWhenFull::ForgetAll);
	EXPECT_TRUE(Said.First(7));
	EXPECT_FALSE(Said.First(7));
	EXPECT_TRUE(Said.First(8));
	EXPECT_TRUE(Said.First(9)) << "past the most, all is forgotten";
	EXPECT_TRUE(Said.First(7));
}

// A model that fits beside what the way read ahead is made at once; a longer one only when its frame
// is next of its way and what the way handed over was freed; the longer frames count with the small
// ones, the small ones and the host's alone.
TEST(IntakeParts, AModelLongerThanTheReadAheadIsMadeAloneWhenItsFrameIsNext)
{
	FVornicIntakeWay Ways[NumWays];
	const FVornicIntakeReadAhead ReadAhead(1000);
	Ways[SmallWay].ReadBytes = 300;
	Ways[LongWay].ReadBytes = 200;
	EXPECT_EQ(FVornicIntakeReadAhead::Of(Ways, LongWay), 500);
	EXPECT_EQ(FVornicIntakeReadAhead::Of(Ways, SmallWay), 300);
	EXPECT_TRUE(ReadAhead.Fits(Ways, LongWay, 0, 500, false, false));
	EXPECT_FALSE(ReadAhead.Fits(Ways, LongWay, 0, 501, false, false));
	EXPECT_TRUE(ReadAhead.Fits(Ways, LongWay, 100, 600, true, false)) << "what it holds read is counted already";
	EXPECT_TRUE(ReadAhead.Fits(Ways, LongWay, 0, 5000, false, true)) << "next to go, nothing let go: made alone";
	Ways[LongWay].ReleasingBytes = 1;
	EXPECT_FALSE(ReadAhead.Fits(Ways, LongWay, 0, 5000, false, true)) << "what was handed over is not freed yet";
	FVornicIntakeEntry& Entry = Ways[SmallWay].Read.emplace_back();
	Entry.bCompact = true;
	Entry.bKept = true;
	Entry.Held = 100;
	Entry.WholeBytes = 700;
	EXPECT_FALSE(ReadAhead.WillMake(Ways, SmallWay, Entry, true)) << "its owner keeps it unread";
	EXPECT_TRUE(ReadAhead.WillMake(Ways, SmallWay, Entry, false));
	Entry.bUnread = true;
	EXPECT_FALSE(ReadAhead.WillMake(Ways, SmallWay, Entry, false)) << "its owner reads nothing of it";
}

namespace
{
	// A read frame of a peer in a way.
	FVornicIntakeEntry& ReadFrame(FVornicIntakeWay* Ways, int32 Way, int32 From, uint64 Seq, bool bStandsAlone = false)
	{
		FVornicIntakeEntry& Entry = Ways[Way].Read.emplace_back();
		Entry.From = From;
		Entry.Key = From;
		Entry.Seq = Seq;
		Entry.bStandsAlone = bStandsAlone;
		return Entry;
	}
}

// What may pass what: the host's frame first unless posted work taken before it waits; else the
// oldest frame; a pose passes another peer's frame that cannot go yet (being made), but not its own
// sender's, a host's frame taken before it, nor posted work; a frame whose sender owes what it cannot
// pay waits while it earns it, or is dropped where it never will.
TEST(IntakeParts, TheHandOverChoiceLetsOnlyAPoseOfAnotherSenderPassAFrameThatCannotGo)
{
	double EarnedAt = -1.0;
	bool bPays = true;
	const auto PaysNow = [&](const FVornicIntakeEntry&) { return bPays; };
	const auto PaysAt = [&](const FVornicIntakeEntry&) { return EarnedAt; };
	const VornicHandOverChoice::FPayer Payer{PaysNow, PaysAt};
	std::deque<uint64> Work;
	{
		FVornicIntakeWay Ways[NumWays];
		ReadFrame(Ways, SmallWay, 5, 1);
		ReadFrame(Ways, FirstWay, 1, 2);
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Go, &Ways[FirstWay]) << "the host's first";
		Work.push_back(1);
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Go, &Ways[SmallWay]) << "but not before posted work taken before it";
		Work.clear();
	}
	{
		FVornicIntakeWay Ways[NumWays];
		ReadFrame(Ways, LongWay, 5, 1).bCompact = true;
		ReadFrame(Ways, SmallWay, 6, 2, true);
		const VornicHandOverChoice::FNext Next = VornicHandOverChoice::Next(Ways, Work, false, Payer);
		EXPECT_EQ(Next.Go, &Ways[SmallWay]) << "a pose of another sender passes a frame to be made";
		EXPECT_EQ(Next.MakingWays, 1u << LongWay);
	}
	{
		FVornicIntakeWay Ways[NumWays];
		ReadFrame(Ways, LongWay, 5, 1).bCompact = true;
		ReadFrame(Ways, SmallWay, 5, 2, true);
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Go, nullptr) << "never past its own sender's frame";
	}
	{
		FVornicIntakeWay Ways[NumWays];
		ReadFrame(Ways, LongWay, 5, 1).bCompact = true;
		ReadFrame(Ways, SmallWay, 6, 2);
		ReadFrame(Ways, SmallWay, 6, 3, true);
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Go, nullptr) << "an event never passes, nor a pose its own sender's event";
		Ways[SmallWay].Read.front().From = 7;
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Go, &Ways[SmallWay]) << "a pose passes another's event that cannot pass";
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Index, 1u);
		Ways[FirstWay].Taken.emplace_back().Seq = 0;
		EXPECT_EQ(VornicHandOverChoice::Next(Ways, Work, false, Payer).Go, nullptr) << "never past a host's frame taken before it";
	}
	{
		FVornicIntakeWay Ways[NumWays];
		ReadFrame(Ways, SmallWay, 5, 1).Due = 100.0;
		bPays = false;
		EarnedAt = 3.5;
		VornicHandOverChoice::FNext Next = VornicHandOverChoice::Next(Ways, Work, false, Payer);
		EXPECT_EQ(Next.Go, nullptr);
		EXPECT_EQ(Next.EarningAt, 3.5) << "it waits while its sender earns it";
		EarnedAt = -1.0;
		Next = VornicHandOverChoice::Next(Ways, Work, false, Payer);
		EXPECT_EQ(Next.Refused, &Ways[SmallWay]) << "it never will";
		bPays = true;
		Next = VornicHandOverChoice::Next(Ways, Work, false, Payer);
		EXPECT_EQ(Next.Go, &Ways[SmallWay]);
		EXPECT_EQ(Ways[SmallWay].Read.front().Due, 0.0) << "paid as it goes";
	}
}

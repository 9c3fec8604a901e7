// Core ticker, ticker objects, core delegates and tickable game objects.
#include "Containers/Ticker.h"
#include "Misc/CoreDelegates.h"
#include "Tickable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

TEST(TickerTest, FiresWhenTheDelayHasPassedAndStopsOnFalse)
{
	FTSTicker Ticker;
	std::vector<float> Deltas;
	int32 Calls = 0;
	FTSTicker::FDelegateHandle Handle = Ticker.AddTicker(
		FTickerDelegate::CreateLambda([&](float DeltaTime) {
			Deltas.push_back(DeltaTime);
			// The first call gives 1 < 2, so the ticker stays; the second gives 2 < 2, so it
			// returns false and is dropped.
			return ++Calls < 2;
		}),
		1.0f);
	EXPECT_TRUE(Handle.IsValid());
	Ticker.Tick(0.5f);
	EXPECT_TRUE(Deltas.empty());
	Ticker.Tick(0.5f); // one second has passed
	// Two steps of 0.5 make up the delay of 1.0, but the delegate gets the 0.5 of the current tick
	// and not the time since it last fired.
	EXPECT_EQ(Deltas, std::vector<float>{0.5f});
	Ticker.Tick(0.75f);
	// The wait starts over after a call: 0.75 is short of 1.0, and the 0.25 below completes it.
	EXPECT_EQ(Deltas.size(), 1u);
	Ticker.Tick(0.25f); // returns false now
	EXPECT_EQ(Deltas.size(), 2u);
	EXPECT_FALSE(Handle.IsValid());
	EXPECT_EQ(Ticker.Num(), 0);
	Ticker.Tick(5.0f);
	EXPECT_EQ(Deltas.size(), 2u);
	FTSTicker::RemoveTicker(Handle); // removing again does nothing
}

TEST(TickerTest, RemovalDuringTickAndAddedTickersWaitForTheNextTick)
{
	FTSTicker Ticker;
	std::vector<std::string> Log;
	// Both handles are captured by reference and filled in later, so they must be declared before
	// the lambda that uses them.
	FTSTicker::FDelegateHandle Second;
	FTSTicker::FDelegateHandle Added;
	FTSTicker::FDelegateHandle First = Ticker.AddTicker(TEXT("First"), 0.0f, [&](float) {
		Log.push_back("first");
		// Removing a later ticker and adding a new one from inside a tick.
		FTSTicker::RemoveTicker(Second);
		// First runs in both passes; without this check it would add one more ticker each time.
		if (!Added.IsValid())
		{
			Added = Ticker.AddTicker([&](float) {
				Log.push_back("added");
				return true;
			});
		}
		return true;
	});
	Second = Ticker.AddTicker([&](float) {
		Log.push_back("second");
		return true;
	});
	FTSTicker::FDelegateHandle Self;
	Self = Ticker.AddTicker([&](float) {
		Log.push_back("self");
		// Self is captured by reference because its value exists once AddTicker has returned,
		// which is before the first tick. Returning true afterwards must not bring the ticker
		// back.
		FTSTicker::RemoveTicker(Self);
		return true;
	});

	Ticker.Tick(0.0f);
	// "second" is missing because First removed it before its turn, and "added" because it joined
	// while the pass was under way.
	EXPECT_EQ(Log, (std::vector<std::string>{"first", "self"}));
	EXPECT_FALSE(Second.IsValid());
	EXPECT_FALSE(Self.IsValid());
	Log.clear();
	Ticker.Tick(0.0f);
	EXPECT_EQ(Log, (std::vector<std::string>{"first", "added"}));
	FTSTicker::RemoveTicker(First);
	FTSTicker::RemoveTicker(Added);
	EXPECT_EQ(Ticker.Num(), 0);
}

TEST(TickerTest, AddAndRemoveFromOtherThreads)
{
	FTSTicker Ticker;
	std::atomic<int32> Calls{0};
	// Sized up front, so the other threads write to elements that stay in place. This thread
	// leaves the handles alone until it has joined the adder.
	std::vector<FTSTicker::FDelegateHandle> Handles(64);
	std::thread Adder([&] {
		for (FTSTicker::FDelegateHandle& Handle : Handles)
		{
			Handle = Ticker.AddTicker([&](float) {
				++Calls;
				return true;
			});
		}
	});
	for (int32 Step = 0; Step < 100; ++Step)
	{
		// How many tickers a pass finds depends on timing, so the number of calls is not checked;
		// the count of tickers is, after the join.
		Ticker.Tick(0.01f);
	}
	Adder.join();
	EXPECT_EQ(Ticker.Num(), 64);
	std::thread Remover([&] {
		for (FTSTicker::FDelegateHandle& Handle : Handles)
		{
			FTSTicker::RemoveTicker(Handle);
		}
	});
	for (int32 Step = 0; Step < 100; ++Step)
	{
		Ticker.Tick(0.01f);
	}
	Remover.join();
	EXPECT_EQ(Ticker.Num(), 0);
	// Read after the join, when no ticker is left, so one more tick must leave it unchanged.
	const int32 Before = Calls.load();
	Ticker.Tick(0.01f);
	EXPECT_EQ(Calls.load(), Before);
}

namespace
{
	class FCountingTickerObject : public FTSTickerObjectBase
	{
	public:
		FCountingTickerObject(float Delay, FTSTicker& Ticker) : FTSTickerObjectBase(Delay, Ticker) {}
		bool Tick(float) override
		{
			++Ticks;
			return true;
		}
		int32 Ticks = 0;
	};
}

TEST(TickerTest, TickerObjectTicksWhileItExists)
{
	FTSTicker Ticker;
	{
		FCountingTickerObject Object(0.5f, Ticker);
		Ticker.Tick(0.25f);
		Ticker.Tick(0.25f);
		Ticker.Tick(0.5f);
		// Due at 0.25 + 0.25 and again after the single step of 0.5, which makes two ticks out of
		// three passes.
		EXPECT_EQ(Object.Ticks, 2);
		EXPECT_EQ(Ticker.Num(), 1);
	}
	EXPECT_EQ(Ticker.Num(), 0);
	// Object is gone by now; a ticker left behind by its destructor would be called here on a dead
	// object.
	Ticker.Tick(1.0f);
}

TEST(CoreDelegatesTest, EndFrameBroadcastReachesBindings)
{
	int32 Calls = 0;
	FDelegateHandle Handle = FCoreDelegates::OnEndFrame.AddLambda([&Calls] { ++Calls; });
	FCoreDelegates::OnEndFrame.Broadcast();
	// The delegate is shared by the whole process and the lambda refers to a local, so the binding
	// must not outlast the test.
	FCoreDelegates::OnEndFrame.Remove(Handle);
	FCoreDelegates::OnEndFrame.Broadcast();
	EXPECT_EQ(Calls, 1);
}

namespace
{
	// Writes its name to a shared log each time it is ticked, so the log shows who ran and in what
	// order. TickObjects finds living objects without being given them. The log is held by
	// reference and must outlive the object.
	class FTestTickable : public FTickableGameObject
	{
	public:
		explicit FTestTickable(std::vector<std::string>& InLog, std::string InName,
			ETickableTickType InType = ETickableTickType::Conditional)
			: Log(InLog), Name(std::move(InName)), Type(InType)
		{
		}
		void Tick(float) override
		{
			Log.push_back(Name);
			// An empty std::function throws when called, so the hook is tested first.
			if (OnTick)
			{
				OnTick();
			}
		}
		bool IsTickable() const override { return bTickable; }
		ETickableTickType GetTickableTickType() const override { return Type; }
		TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(FTestTickable, STATGROUP_Tickables); }
		bool IsTickableWhenPaused() const override { return bWhenPaused; }

		std::vector<std::string>& Log;
		std::string Name;
		ETickableTickType Type;
		bool bTickable = true;
		bool bWhenPaused = false;
		std::function<void()> OnTick;
	};
}

TEST(TickableTest, TickTypesPausingAndWorldFilter)
{
	std::vector<std::string> Log;
	FTestTickable Conditional(Log, "conditional");
	FTestTickable Always(Log, "always", ETickableTickType::Always);
	// Its bTickable stays true, so its type alone keeps it out of the log.
	FTestTickable Never(Log, "never", ETickableTickType::Never);
	Conditional.bTickable = false;
	Always.bTickable = false;
	FTickableGameObject::TickObjects(nullptr, 0, false, 0.1f);
	EXPECT_EQ(Log, std::vector<std::string>{"always"});

	Log.clear();
	Conditional.bTickable = true;
	Conditional.bWhenPaused = true;
	// The third argument says that the game is paused. Always is left out this time although its
	// type ignores bTickable, since its bWhenPaused is false.
	FTickableGameObject::TickObjects(nullptr, 0, true, 0.1f);
	EXPECT_EQ(Log, std::vector<std::string>{"conditional"});

	// Objects without a world are not ticked for a world.
	Log.clear();
	FTickableGameObject::TickObjects(reinterpret_cast<UWorld*>(&Log), 0, false, 0.1f);
	EXPECT_TRUE(Log.empty());
}

TEST(TickableTest, ObjectsDestroyedOrCreatedDuringTheTick)
{
	std::vector<std::string> Log;
	// Objects tick in the order in which they are made, so the order of these declarations decides
	// the expected logs.
	auto Victim = std::make_unique<FTestTickable>(Log, "victim");
	std::unique_ptr<FTestTickable> Spawned;
	FTestTickable Killer(Log, "killer");
	FTestTickable Survivor(Log, "survivor");
	// The survivor destroys the victim (which has ticked already in this pass); the killer creates
	// an object that first ticks in the next pass.
	Killer.OnTick = [&] {
		// The killer ticks in every pass; without this check the second pass would replace the
		// spawned object.
		if (!Spawned)
		{
			Spawned = std::make_unique<FTestTickable>(Log, "spawned");
		}
	};
	Survivor.OnTick = [&] { Victim.reset(); };
	FTickableGameObject::TickObjects(nullptr, 0, false, 0.1f);
	EXPECT_EQ(Log, (std::vector<std::string>{"victim", "killer", "survivor"}));
	Log.clear();
	FTickableGameObject::TickObjects(nullptr, 0, false, 0.1f);
	EXPECT_EQ(Log, (std::vector<std::string>{"killer", "survivor", "spawned"}));

	// An object destroying a later one during the same pass: the later one is skipped.
	Log.clear();
	Survivor.OnTick = nullptr;
	// Spawned comes last in the order, so it is destroyed before its turn. The new hook also takes
	// the place of the one that would create it again.
	Killer.OnTick = [&] { Spawned.reset(); };
	FTickableGameObject::TickObjects(nullptr, 0, false, 0.1f);
	EXPECT_EQ(Log, (std::vector<std::string>{"killer", "survivor"}));
}

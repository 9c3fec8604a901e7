// The game-thread queue, graph tasks with prerequisites, Async and futures.
#include "Async/Async.h"
#include "Async/Future.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Timespan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
	class GameThreadQueueTest : public ::testing::Test
	{
	protected:
		void SetUp() override { FGameThreadQueue::Drain(); }
		void TearDown() override { FGameThreadQueue::Drain(); }
	};
}

TEST_F(GameThreadQueueTest, WorkPostedFromTheGameThreadIsQueuedNotRunInline)
{
	int32 Runs = 0;
	AsyncTask(ENamedThreads::GameThread, [&Runs] { ++Runs; });
	EXPECT_EQ(Runs, 0);
	EXPECT_EQ(FGameThreadQueue::Num(), 1);
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	EXPECT_EQ(Runs, 1);
	EXPECT_TRUE(FGameThreadQueue::IsEmpty());
}

TEST_F(GameThreadQueueTest, EachPostingThreadKeepsItsOrder)
{
	constexpr int32 NumThreads = 4;
	constexpr int32 PerThread = 200;
	std::vector<std::pair<int32, int32>> Ran; // touched on the game thread only
	std::vector<std::thread> Posters;
	for (int32 ThreadIndex = 0; ThreadIndex < NumThreads; ++ThreadIndex)
	{
		Posters.emplace_back([ThreadIndex, &Ran] {
			for (int32 Seq = 0; Seq < PerThread; ++Seq)
			{
				AsyncTask(ENamedThreads::GameThread, [ThreadIndex, Seq, &Ran] {
					EXPECT_TRUE(IsInGameThread());
					Ran.emplace_back(ThreadIndex, Seq);
				});
			}
		});
	}
	for (std::thread& Poster : Posters)
	{
		Poster.join();
	}
	EXPECT_EQ(FGameThreadQueue::Drain(), NumThreads * PerThread);
	std::map<int32, int32> Next;
	for (const auto& [ThreadIndex, Seq] : Ran)
	{
		EXPECT_EQ(Seq, Next[ThreadIndex]) << "thread " << ThreadIndex;
		Next[ThreadIndex] = Seq + 1;
	}
	EXPECT_EQ(Ran.size(), size_t(NumThreads * PerThread));
}

TEST_F(GameThreadQueueTest, DrainRunsWorkQueuedDuringTheDrainAfterEarlierWork)
{
	std::vector<std::string> Order;
	AsyncTask(ENamedThreads::GameThread, [&Order] {
		Order.push_back("first");
		AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back("nested"); });
	});
	AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back("second"); });
	EXPECT_EQ(FGameThreadQueue::Drain(), 3);
	EXPECT_EQ(Order, (std::vector<std::string>{"first", "second", "nested"}));

	// The per-snapshot drain leaves newly queued work for the next one.
	Order.clear();
	AsyncTask(ENamedThreads::GameThread, [&Order] {
		Order.push_back("a");
		AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back("b"); });
	});
	EXPECT_EQ(FGameThreadQueue::DrainQueuedBeforeNow(), 1);
	EXPECT_EQ(Order, std::vector<std::string>{"a"});
	EXPECT_EQ(FGameThreadQueue::Num(), 1);
	EXPECT_EQ(FGameThreadQueue::Drain(), 1);
	EXPECT_EQ(Order, (std::vector<std::string>{"a", "b"}));
}

// An engine frame takes what was queued when it began, in order, until its budget on the engine
// clock is spent (checked after each item); what the work queues meanwhile and what the budget did
// not reach wait for the next frame, so a producer that never stops cannot hold one.
TEST_F(GameThreadQueueTest, AFrameRunsWhatWasQueuedWhenItBeganWithinItsBudget)
{
	struct FEngineClock
	{
		FEngineClock() { FPlatformTime::EnableManualClock(); }
		~FEngineClock() { FPlatformTime::DisableManualClock(); }
	} Clock;
	std::vector<std::string> Order;
	// Five items of 4 ms each; the first queues one more.
	for (int32 Item = 0; Item < 5; ++Item)
	{
		AsyncTask(ENamedThreads::GameThread, [&Order, Item] {
			Order.push_back(std::to_string(Item));
			FPlatformTime::AdvanceManualClock(0.004);
			if (Item == 0)
			{
				AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back("queued by 0"); });
			}
		});
	}
	// 4, 8, 12 ms: the third item spends a 10 ms budget.
	EXPECT_EQ(FGameThreadQueue::RunFrame(0.010), 3);
	EXPECT_EQ(Order, (std::vector<std::string>{"0", "1", "2"}));
	EXPECT_EQ(FGameThreadQueue::RunFrame(0.010), 3);
	EXPECT_EQ(Order, (std::vector<std::string>{"0", "1", "2", "3", "4", "queued by 0"}));
	EXPECT_EQ(FGameThreadQueue::RunFrame(0.010), 0);

	// A spent budget still runs one item; work that queues itself again runs once a frame.
	int32 Runs = 0;
	bool bOtherRan = false;
	std::function<void()> Again = [&] {
		if (++Runs < 100)
		{
			AsyncTask(ENamedThreads::GameThread, [&Again] { Again(); });
		}
	};
	AsyncTask(ENamedThreads::GameThread, [&Again] { Again(); });
	AsyncTask(ENamedThreads::GameThread, [&bOtherRan] { bOtherRan = true; });
	EXPECT_EQ(FGameThreadQueue::RunFrame(0.0), 1);
	EXPECT_FALSE(bOtherRan);
	EXPECT_EQ(FGameThreadQueue::RunFrame(), 2);
	EXPECT_TRUE(bOtherRan);
	for (int32 Frame = 3; Frame <= 5; ++Frame)
	{
		EXPECT_EQ(FGameThreadQueue::RunFrame(), 1);
		EXPECT_EQ(Runs, Frame);
	}
	FGameThreadQueue::Drain();
	EXPECT_EQ(Runs, 100);
}

// Wherever the clock starts (the manual clock starts at the machine's uptime, rounded up to a whole
// second), steps that add up to a budget spend it exactly: 4 and 4 ms reach a budget of 8.
TEST_F(GameThreadQueueTest, AFrameAndTheExitRunTheQueueForTheSecondsOfTheirSettings)
{
	struct FEngineClock
	{
		~FEngineClock() { FPlatformTime::DisableManualClock(); }
	} Clock;
	if (GEngineIni.IsEmpty())
	{
		FConfigCacheIni::LoadGlobalIniFile(GEngineIni, TEXT("Engine"));
	}
	struct FSettings
	{
		FSettings()
		{
			GConfig->SetString(TEXT("GameThreadQueue"), TEXT("FrameBudgetSeconds"), TEXT("0.008"), GEngineIni);
			GConfig->SetString(TEXT("GameThreadQueue"), TEXT("ExitDrainSeconds"), TEXT("0.02"), GEngineIni);
		}
		~FSettings()
		{
			GConfig->RemoveKey(TEXT("GameThreadQueue"), TEXT("FrameBudgetSeconds"), GEngineIni);
			GConfig->RemoveKey(TEXT("GameThreadQueue"), TEXT("ExitDrainSeconds"), GEngineIni);
		}
	} Settings;
	// Starts of whole seconds at which sums of 4 ms, taken as seconds, fall short of 8 and 20 ms, the
	// real clock's, and a spread of clock readings up to a few weeks of uptime.
	std::vector<double> Starts = {0.0, 4.0, 1000.0, 1000003.0, 1048577.0};
	for (int32 Step = 1; Step <= 400; ++Step)
	{
		Starts.push_back(double(Step) * 4099.0);
	}
	for (const double Start : Starts)
	{
		SCOPED_TRACE(Start);
		if (Start == 0.0)
		{
			FPlatformTime::EnableManualClock();
		}
		else
		{
			FPlatformTime::EnableManualClockTicks(Start, FPlatformTime::UtcNowTicks());
		}
		// Work of 4 ms that queues itself again, as a producer that never stops.
		int32 Runs = 0;
		std::function<void()> Again = [&] {
			++Runs;
			FPlatformTime::AdvanceManualClock(0.004);
			AsyncTask(ENamedThreads::GameThread, [&Again] { Again(); });
		};
		AsyncTask(ENamedThreads::GameThread, [&Again] { Again(); });
		for (int32 Item = 0; Item < 3; ++Item)
		{
			AsyncTask(ENamedThreads::GameThread, [] { FPlatformTime::AdvanceManualClock(0.004); });
		}
		// 4 and 8 ms spend a frame's 8.
		EXPECT_EQ(FGameThreadQueue::RunFrame(), 2);
		// The exit runs the rest, and what they queue, for 20 ms.
		EXPECT_EQ(FGameThreadQueue::RunAtExit(), 5);
		EXPECT_EQ(Runs, 4);
		// What the exit left runs nothing more.
		Again = [] {};
		FGameThreadQueue::Drain();
	}
}

TEST_F(GameThreadQueueTest, WorkerResultComesBackThroughTheQueue)
{
	std::atomic<uint32> WorkerId{0};
	uint32 DeliveredOn = 0;
	FEventRef Posted;
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [&] {
		WorkerId = FPlatformTLS::GetCurrentThreadId();
		AsyncTask(ENamedThreads::GameThread, [&] { DeliveredOn = FPlatformTLS::GetCurrentThreadId(); });
		Posted->Trigger();
	});
	ASSERT_TRUE(Posted->Wait());
	EXPECT_EQ(DeliveredOn, 0u);
	FGameThreadQueue::Drain();
	EXPECT_EQ(DeliveredOn, FPlatformTLS::GetCurrentThreadId());
	EXPECT_NE(WorkerId.load(), DeliveredOn);
}

TEST_F(GameThreadQueueTest, PrerequisitesRunFirstAndGameThreadWaitKeepsDraining)
{
	std::mutex Mutex;
	std::vector<int32> Order;
	auto Record = [&](int32 Value) {
		std::lock_guard<std::mutex> Lock(Mutex);
		Order.push_back(Value);
	};
	FEventRef Gate(EEventMode::ManualReset);
	FGraphEventRef A = FFunctionGraphTask::CreateAndDispatchWhenReady([&] { Gate->Wait(); Record(1); }, TStatId());
	FGraphEventRef B = FFunctionGraphTask::CreateAndDispatchWhenReady([&] { Record(2); }, TStatId());
	FGraphEventArray Prerequisites;
	Prerequisites.Add(A);
	Prerequisites.Add(B);
	// Runs on the game thread after both; waiting for it on the game thread must not deadlock.
	FGraphEventRef C = FFunctionGraphTask::CreateAndDispatchWhenReady([&] { Record(3); }, TStatId(), &Prerequisites,
		ENamedThreads::GameThread);
	FGraphEventRef D = FFunctionGraphTask::CreateAndDispatchWhenReady([&] { Record(4); }, GET_STATID(STAT_Test), C,
		ENamedThreads::AnyHiPriThreadHiPriTask);
	EXPECT_FALSE(C->IsComplete());
	Gate->Trigger();
	D->Wait();
	EXPECT_TRUE(C->IsComplete());
	ASSERT_EQ(Order.size(), 4u);
	EXPECT_EQ(Order[2], 3);
	EXPECT_EQ(Order[3], 4);

	// Already complete prerequisites do not hold a task back.
	FGraphEventRef E = FFunctionGraphTask::CreateAndDispatchWhenReady([&] { Record(5); }, TStatId(), &Prerequisites);
	FTaskGraphInterface::Get().WaitUntilTaskCompletes(E);
	EXPECT_EQ(Order.back(), 5);

	FGraphEventRef Joined = FNullGraphTask::CreateAndDispatchWhenReady(Prerequisites);
	Joined->Wait();
	EXPECT_TRUE(Joined->IsComplete());
}

TEST(NamedThreadsTest, CombinationsKeepTheirParts)
{
	const ENamedThreads::Type Combined = ENamedThreads::AnyThread | ENamedThreads::HighTaskPriority;
	EXPECT_EQ(ENamedThreads::GetThreadIndex(Combined), ENamedThreads::AnyThread);
	EXPECT_EQ(ENamedThreads::GetTaskPriority(Combined), 1);
	EXPECT_TRUE(ENamedThreads::IsGameThreadTarget(ENamedThreads::GameThread_Local));
	EXPECT_FALSE(ENamedThreads::IsGameThreadTarget(ENamedThreads::AnyBackgroundHiPriTask));
	EXPECT_EQ(FTaskGraphInterface::Get().GetCurrentThreadIfKnown(), ENamedThreads::GameThread);
}

TEST_F(GameThreadQueueTest, AsyncDeliversResultsForEveryExecutionKind)
{
	const uint32 GameId = FPlatformTLS::GetCurrentThreadId();
	for (EAsyncExecution Kind : {EAsyncExecution::TaskGraph, EAsyncExecution::Thread, EAsyncExecution::ThreadIfForkSafe,
			 EAsyncExecution::ThreadPool, EAsyncExecution::LargeThreadPool})
	{
		// The completion callback runs on the same thread right after the value is set.
		auto CallbackDone = std::make_shared<FEventRef>(EEventMode::ManualReset);
		TFuture<uint32> Future = Async(Kind, [] { return FPlatformTLS::GetCurrentThreadId(); }, [CallbackDone] { (*CallbackDone)->Trigger(); });
		ASSERT_TRUE(Future.IsValid());
		EXPECT_NE(Future.Get(), GameId) << int(Kind);
		EXPECT_TRUE(Future.IsReady());
		EXPECT_TRUE((*CallbackDone)->Wait());
	}

	TFuture<int32> OnGame = Async(EAsyncExecution::TaskGraphMainThread, [] { return IsInGameThread() ? 7 : -1; });
	EXPECT_FALSE(OnGame.IsReady());
	FGameThreadQueue::Drain();
	ASSERT_TRUE(OnGame.IsReady());
	EXPECT_EQ(OnGame.Get(), 7);

	std::atomic<int32> Count{0};
	TFuture<void> Done = AsyncThread([&] { ++Count; });
	Done.Wait();
	TFuture<std::string> Pooled = AsyncPool(*GThreadPool, [] { return std::string("pooled"); });
	EXPECT_EQ(Pooled.Get(), "pooled");
	EXPECT_EQ(Count.load(), 1);
}

TEST(FutureTest, PromiseSetsValueOnceAndWaitForTimesOut)
{
	TPromise<int32> Promise;
	TFuture<int32> Future = Promise.GetFuture();
	EXPECT_FALSE(Promise.GetFuture().IsValid()); // only one future per promise
	EXPECT_FALSE(Future.IsReady());
	EXPECT_FALSE(Future.WaitFor(FTimespan::FromMilliseconds(10)));
	std::thread Setter([&] { Promise.SetValue(42); });
	EXPECT_EQ(Future.Get(), 42);
	Setter.join();
	Promise.SetValue(7);
	EXPECT_EQ(Future.Get(), 42);
	EXPECT_TRUE(Future.WaitFor(FTimespan::FromMilliseconds(10)));

	TSharedFuture<int32> Shared = Future.Share();
	EXPECT_FALSE(Future.IsValid());
	TSharedFuture<int32> Copy = Shared;
	EXPECT_EQ(Shared.Get(), 42);
	EXPECT_EQ(Copy.Get(), 42);
	EXPECT_FALSE(TFuture<int32>().IsValid());
}

TEST(FutureTest, VoidAndMoveOnlyResults)
{
	TPromise<void> VoidPromise;
	TFuture<void> VoidFuture = VoidPromise.GetFuture();
	EXPECT_FALSE(VoidFuture.IsReady());
	VoidPromise.SetValue();
	EXPECT_TRUE(VoidFuture.IsReady());
	VoidFuture.Get();

	TPromise<std::unique_ptr<int32>> Promise;
	TFuture<std::unique_ptr<int32>> Future = Promise.GetFuture();
	Promise.EmplaceValue(new int32(5));
	std::unique_ptr<int32> Value = Future.Consume();
	ASSERT_TRUE(Value);
	EXPECT_EQ(*Value, 5);
	EXPECT_FALSE(Future.IsValid());
}

TEST(FutureTest, ThenAndNextChainOnTheSettingThread)
{
	TPromise<int32> Promise;
	TFuture<std::string> Chained = Promise.GetFuture()
		.Then([](TFuture<int32> Prev) { return Prev.Get() * 2; })
		.Next([](int32 Value) { return std::to_string(Value); });
	EXPECT_FALSE(Chained.IsReady());
	Promise.SetValue(21);
	ASSERT_TRUE(Chained.IsReady());
	EXPECT_EQ(Chained.Get(), "42");

	// Already set: the continuation runs at once.
	int32 Seen = 0;
	TFuture<void> After = MakeFulfilledPromise(3).Next([&Seen](int32 Value) { Seen = Value; });
	EXPECT_TRUE(After.IsReady());
	EXPECT_EQ(Seen, 3);
}

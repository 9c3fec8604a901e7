// The task manager with a real online thread: the order of a task's steps and their threads, the
// cap on parallel tasks, time-outs on the platform clock, delegates once on the game thread, and a
// shutdown that drops what is still queued.
#include "HAL/GameThread.h"
#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"
#include "Misc/ConfigCacheIni.h"
#include "OnlineAsyncTaskManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
	struct FLog
	{
		std::mutex Mutex;
		std::vector<std::string> Lines;
		void Add(const std::string& Line)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Lines.push_back(Line);
		}
		std::vector<std::string> Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines;
		}
		int Count(const std::string& Line)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			int N = 0;
			for (const std::string& Each : Lines)
			{
				N += Each == Line ? 1 : 0;
			}
			return N;
		}
	};

	std::string Where() { return IsInGameThread() ? "game" : "online"; }

	enum class ECompletion
	{
		InTick,       // completes in its first tick
		InInitialize, // decides without a request
		WhenReleased, // waits until the test releases it
		Never         // only a time-out ends it
	};

	struct FDummySubsystem
	{
	};

	class FRecordingTask : public FOnlineAsyncTaskBasic<FDummySubsystem>
	{
	public:
		FRecordingTask(std::string InName, ECompletion InCompletion, std::shared_ptr<FLog> InLog, double Timeout = 0.0)
			: FOnlineAsyncTaskBasic(nullptr), Name(std::move(InName)), Completion(InCompletion), Log(std::move(InLog))
		{
			TimeoutSeconds = Timeout;
		}
		~FRecordingTask() override { Log->Add(Name + ".Deleted"); }

		FString ToString() const override { return UTF8_TO_TCHAR(Name.c_str()); }
		void Initialize() override
		{
			Log->Add(Name + ".Initialize@" + Where());
			if (Completion == ECompletion::InInitialize)
			{
				Complete(true);
			}
		}
		void Tick() override
		{
			if (!bTicked)
			{
				bTicked = true;
				Log->Add(Name + ".Tick@" + Where());
			}
			if (Completion == ECompletion::InTick || (Completion == ECompletion::WhenReleased && bReleased.load()))
			{
				Complete(true);
			}
		}
		void Finalize() override { Log->Add(Name + ".Finalize@" + Where() + (bTimedOut ? ":timedout" : "") + (bWasSuccessful ? ":ok" : ":failed")); }
		void TriggerDelegates() override { Log->Add(Name + ".TriggerDelegates@" + Where()); }

		std::atomic<bool> bReleased{false};

	private:
		std::string Name;
		ECompletion Completion;
		std::shared_ptr<FLog> Log;
		bool bTicked = false;
	};

	class FTestTaskManager : public FOnlineAsyncTaskManager
	{
	public:
		void OnlineTick() override {}
	};

	void SetOnlineSetting(const TCHAR* Key, int32 Value)
	{
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		GConfig->SetInt(TEXT("OnlineSubsystem"), Key, Value, GEngineIni);
	}

	class OnlineAsyncTaskManagerTest : public ::testing::Test
	{
	protected:
		void Start(int32 MaxParallel = 16)
		{
			SetOnlineSetting(TEXT("PollingIntervalInMs"), 5);
			SetOnlineSetting(TEXT("MaxParallelTasks"), MaxParallel);
			Manager = std::make_unique<FTestTaskManager>();
			Thread.reset(FRunnableThread::Create(Manager.get(), TEXT("OnlineTaskTest"), 128 * 1024));
			ASSERT_NE(Thread, nullptr);
		}
		void TearDown() override
		{
			StopAndDelete();
			FPlatformTime::DisableManualClock();
		}
		void StopAndDelete()
		{
			if (Thread)
			{
				Thread->Kill(true);
				Thread.reset();
			}
			Manager.reset();
		}
		// Game frames until Done holds (real time bounds the wait, the test logic does not).
		bool FramesUntil(const std::function<bool()>& Done)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				Manager->GameTick();
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return true;
		}

		std::shared_ptr<FLog> Log = std::make_shared<FLog>();
		std::unique_ptr<FTestTaskManager> Manager;
		std::unique_ptr<FRunnableThread> Thread;
	};
}

TEST_F(OnlineAsyncTaskManagerTest, ReadsItsSettingsFromTheEngineIni)
{
	Start(3);
	EXPECT_EQ(Manager->GetPollingIntervalMs(), 5);
	EXPECT_EQ(Manager->GetMaxParallelTasks(), 3);
}

TEST_F(OnlineAsyncTaskManagerTest, SerialTasksRunOneAfterAnotherWithEachStepOnItsThread)
{
	// Each row: how the two tasks complete, and the log the pair must leave, in order.
	struct FRow
	{
		ECompletion A;
		ECompletion B;
		std::vector<std::string> Expected;
	};
	const FRow Rows[] = {
		{ECompletion::InTick, ECompletion::InTick,
			{"A.Initialize@game", "A.Tick@online", "A.Finalize@game:ok", "A.TriggerDelegates@game", "A.Deleted", "B.Initialize@game",
				"B.Tick@online", "B.Finalize@game:ok", "B.TriggerDelegates@game", "B.Deleted"}},
		// A task that decides in Initialize is still ticked once, finalised after the next online poll.
		{ECompletion::InInitialize, ECompletion::InTick,
			{"A.Initialize@game", "A.Tick@online", "A.Finalize@game:ok", "A.TriggerDelegates@game", "A.Deleted", "B.Initialize@game",
				"B.Tick@online", "B.Finalize@game:ok", "B.TriggerDelegates@game", "B.Deleted"}},
	};
	Start();
	for (const FRow& Row : Rows)
	{
		Log = std::make_shared<FLog>();
		// Both queued in the same frame.
		Manager->AddToInQueue(new FRecordingTask("A", Row.A, Log));
		Manager->AddToInQueue(new FRecordingTask("B", Row.B, Log));
		ASSERT_TRUE(FramesUntil([&] { return Log->Count("B.Deleted") == 1; }));
		EXPECT_EQ(Log->Get(), Row.Expected);
	}
}

TEST_F(OnlineAsyncTaskManagerTest, ASerialTaskWaitsForTheOneBeforeIt)
{
	Start();
	FRecordingTask* First = new FRecordingTask("A", ECompletion::WhenReleased, Log);
	Manager->AddToInQueue(First);
	Manager->AddToInQueue(new FRecordingTask("B", ECompletion::InTick, Log));
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("A.Tick@online") == 1; }));
	for (int Frame = 0; Frame < 20; ++Frame)
	{
		Manager->GameTick();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(Log->Count("B.Initialize@game"), 0);
	EXPECT_EQ(Manager->NumQueuedSerialTasks(), 1);
	First->bReleased = true;
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("B.Deleted") == 1; }));
	EXPECT_EQ(Log->Count("A.TriggerDelegates@game"), 1);
	EXPECT_EQ(Log->Count("B.TriggerDelegates@game"), 1);
}

TEST_F(OnlineAsyncTaskManagerTest, ParallelTasksRunUpToTheCap)
{
	Start(2);
	FRecordingTask* P1 = new FRecordingTask("P1", ECompletion::WhenReleased, Log);
	FRecordingTask* P2 = new FRecordingTask("P2", ECompletion::WhenReleased, Log);
	FRecordingTask* P3 = new FRecordingTask("P3", ECompletion::WhenReleased, Log);
	Manager->AddToParallelTasks(P1);
	Manager->AddToParallelTasks(P2);
	Manager->AddToParallelTasks(P3);
	// A serial task is not held up by the parallel ones.
	Manager->AddToInQueue(new FRecordingTask("S", ECompletion::InTick, Log));
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("S.Deleted") == 1; }));
	EXPECT_EQ(Manager->NumRunningParallelTasks(), 2);
	EXPECT_EQ(Log->Count("P3.Initialize@game"), 0);

	P2->bReleased = true;
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("P3.Initialize@game") == 1; }));
	EXPECT_EQ(Log->Count("P2.TriggerDelegates@game"), 1);
	EXPECT_EQ(Manager->NumRunningParallelTasks(), 2);
	P1->bReleased = true;
	P3->bReleased = true;
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("P1.Deleted") == 1 && Log->Count("P3.Deleted") == 1; }));
	EXPECT_EQ(Manager->NumRunningParallelTasks(), 0);
}

TEST_F(OnlineAsyncTaskManagerTest, ATimedOutTaskFailsOnceAndTheNextOneRuns)
{
	FPlatformTime::EnableManualClock(1000.0, FDateTime(2024, 5, 1));
	Start();
	Manager->AddToInQueue(new FRecordingTask("A", ECompletion::Never, Log, 30.0));
	Manager->AddToInQueue(new FRecordingTask("B", ECompletion::InTick, Log));
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("A.Tick@online") == 1; }));
	FPlatformTime::AdvanceManualClock(29.9);
	for (int Frame = 0; Frame < 20; ++Frame)
	{
		Manager->GameTick();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(Log->Count("A.Deleted"), 0);
	FPlatformTime::AdvanceManualClock(0.1);
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("B.Deleted") == 1; }));
	EXPECT_EQ(Log->Count("A.Finalize@game:timedout:failed"), 1);
	EXPECT_EQ(Log->Count("A.TriggerDelegates@game"), 1);
}

TEST_F(OnlineAsyncTaskManagerTest, ShutdownDropsQueuedAndRunningTasksWithoutReporting)
{
	Start();
	Manager->AddToInQueue(new FRecordingTask("A", ECompletion::WhenReleased, Log));
	Manager->AddToInQueue(new FRecordingTask("B", ECompletion::InTick, Log));
	Manager->AddToParallelTasks(new FRecordingTask("P", ECompletion::Never, Log));
	ASSERT_TRUE(FramesUntil([&] { return Log->Count("A.Tick@online") == 1 && Log->Count("P.Tick@online") == 1; }));
	StopAndDelete();
	EXPECT_EQ(Log->Count("A.Deleted"), 1);
	EXPECT_EQ(Log->Count("B.Deleted"), 1);
	EXPECT_EQ(Log->Count("P.Deleted"), 1);
	for (const std::string& Line : Log->Get())
	{
		EXPECT_EQ(Line.find("Finalize"), std::string::npos) << Line;
		EXPECT_EQ(Line.find("TriggerDelegates"), std::string::npos) << Line;
		EXPECT_NE(Line, "B.Initialize@game");
	}
}

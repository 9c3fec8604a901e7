// The portal task queue: serial tasks run one at a time in order on the worker, parallel tasks
// beside them, and every task is finalised on the game thread.
#include <gtest/gtest.h>

#include "HAL/PlatformProcess.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Misc/CommandLine.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "VornicSystemTestEnvironment.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
	// Shared by tasks that run on different threads: the mutex guards the event list, and the
	// counters are atomic. MaxRunning keeps the largest number of serial tasks that were under way
	// at the same time.
	struct FJournal
	{
		std::mutex Mutex;
		std::vector<std::string> Events;
		std::atomic<int> Running{0};
		std::atomic<int> MaxRunning{0};
		void Add(const std::string& Event)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Events.push_back(Event);
		}
		std::vector<std::string> Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			// Returns a copy made under the lock, so the caller can search it without holding the
			// mutex.
			return Events;
		}
	};

	// Done after a number of ticks; records where each step ran.
	class FCountingTask : public FVornicAsyncTask
	{
	public:
		// bInSerial only decides whether the task counts towards Running. Which queue it runs in
		// depends on the manager method it is given to, so the two must agree.
		FCountingTask(FJournal& InJournal, std::string InName, int InTicks, bool bInSerial)
			: Journal(InJournal), Name(MoveTemp(InName)), TicksLeft(InTicks), bSerial(bInSerial)
		{
		}
		void Initialize() override
		{
			if (bSerial)
			{
				// Counted up before the maximum is taken, so a second serial task that starts
				// before the first has finished would raise MaxRunning to 2.
				Journal.MaxRunning = FMath::Max(Journal.MaxRunning.load(), ++Journal.Running);
			}
			Journal.Add(Name + " init");
		}
		void Tick() override
		{
			// A task made with 3 ticks is done on its third call, one made with 1 on its first.
			if (--TicksLeft <= 0)
			{
				bDone = true;
				if (bSerial)
				{
					--Journal.Running;
				}
			}
		}
		bool IsDone() const override { return bDone; }
		bool WasSuccessful() const override { return true; }
		void Finalize() override
		{
			// The thread is written into the event text, so a task finalised on another thread
			// leaves an entry the test does not find.
			Journal.Add(Name + (std::this_thread::get_id() == GameThread ? " final on game thread" : " final elsewhere"));
		}
		FString ToString() const override { return TEXT("FCountingTask"); }

		// Must be set before tasks are queued; a default thread id matches no running thread.
		static inline std::thread::id GameThread;

	private:
		FJournal& Journal;
		std::string Name;
		int TicksLeft;
		bool bSerial;
		std::atomic<bool> bDone{false};
	};

	TEST(AsyncTaskManager, SerialTasksRunInOrderAndFinishOnTheGameThread)
	{
		VornicSystemTests::PrivateRoot();
		FTestWorld::FOptions Options;
		Options.GameInstanceClass = UVornicGameInstance::StaticClass();
		FTestWorld World(Options);
		UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World.GetGameInstance());
		UVornicAsyncTaskManager* Queue = GameInstance->GetAsyncTaskManager();
		ASSERT_NE(Queue, nullptr);
		FCountingTask::GameThread = std::this_thread::get_id();

		FJournal Journal;
		// A is given more ticks than B, so if both ran side by side B could finish first and the
		// overlap would show in MaxRunning.
		Queue->QueueAsyncTask(new FCountingTask(Journal, "A", 3, true));
		Queue->QueueAsyncTask(new FCountingTask(Journal, "B", 1, true));
		bool bGenericRan = false;
		// Queued behind A and B. Serial tasks run in order, so once this has run both are through,
		// and the flag serves as the end mark for the loop.
		Queue->AddGenericToInQueue([&bGenericRan] { bGenericRan = true; });
		Queue->AddParallelAsyncTask(new FCountingTask(Journal, "P", 1, false));

		// Up to 400 rounds with a 5 ms sleep, so at least 2 seconds pass before giving up. The
		// sleep leaves the worker time between game thread ticks.
		for (int i = 0; i < 400 && !bGenericRan; ++i)
		{
			World.Tick();
			FPlatformProcess::Sleep(0.005f);
		}
		ASSERT_TRUE(bGenericRan);
		// One more tick finalises what was completed during the last round.
		World.Tick();
		const std::vector<std::string> Events = Journal.Get();
		auto At = [&Events](const std::string& Text) {
			for (size_t i = 0; i < Events.size(); ++i)
			{
				if (Events[i] == Text)
				{
					return static_cast<int>(i);
				}
			}
			// A missing event gives -1. That is why "A init" is first checked to be at least 0:
			// the order check alone would also pass if A had never started.
			return -1;
		};
		EXPECT_GE(At("A init"), 0);
		EXPECT_GT(At("B init"), At("A init"));
		EXPECT_GE(At("A final on game thread"), 0);
		EXPECT_GE(At("B final on game thread"), 0);
		EXPECT_GE(At("P final on game thread"), 0);
		// Exactly 1 means that serial tasks ran but never overlapped. P is created with the flag
		// off and does not count.
		EXPECT_EQ(Journal.MaxRunning.load(), 1);
		EXPECT_EQ(FVornicTaskGenericCallable([] {}).ToString(), TEXT("FVornicTaskGenericCallable"));
	}
}

// The portal task queue: serial order, front inserts, parallel tasks, chains, delivery on the game
// thread and a shutdown with tasks left.
#include <gtest/gtest.h>

#include "Managers/VornicAsyncTaskManager.h"
#include "PortalTestWorld.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using VornicPortalTests::FPortalWorld;

	// Checks the portal's task queue with tasks that write their phases into a shared journal or
	// into shared counters. A task is initialised on the game thread, ticked on the queue's worker
	// until something calls Complete, and finalised on the game thread again, which happens only
	// while the test pumps the queue. Serial tasks go through this one at a time, while parallel
	// ones run beside them. The tasks hold the journal by reference and count their own deletion
	// in it, so it has to be there for as long as they are.
	struct FJournal
	{
		std::mutex Mutex;
		std::vector<std::string> Events;
		// Counted in the task's destructor, whichever thread that runs on, hence atomic.
		std::atomic<int> Deleted{0};
		// Taken when the journal is built, so a journal has to be created on the test's own
		// thread.
		std::thread::id GameThread = std::this_thread::get_id();
		std::atomic<bool> bOffGameThread{false};

		void Add(const std::string& Event)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Events.push_back(Event);
		}
		void OnGameThread()
		{
			if (std::this_thread::get_id() != GameThread)
			{
				bOffGameThread = true;
			}
		}
		// Returns a copy made under the lock, so a caller can walk it while the worker goes on
		// adding.
		std::vector<std::string> Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Events;
		}
		int Count(const std::string& Event)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return static_cast<int>(std::count(Events.begin(), Events.end(), Event));
		}
	};

	// Done after a number of worker ticks (0: done from its start, still ticked once), or never.
	class FProbeTask : public FVornicAsyncTask
	{
	public:
		FProbeTask(FJournal& InJournal, std::string InName, int InTicks = 1, bool bInSucceeds = true)
			: Journal(InJournal), Name(MoveTemp(InName)), TicksLeft(InTicks), bSucceeds(bInSucceeds)
		{
		}
		~FProbeTask() override { ++Journal.Deleted; }
		FString ToString() const override { return TEXT("FProbeTask"); }
		void Initialize() override
		{
			Journal.Add(Name + " init");
			// A count of 0 completes here, before the worker has seen the task. The queue still
			// owes it one tick, which Finalize checks.
			if (TicksLeft == 0)
			{
				Complete(bSucceeds, TEXT("failed"));
			}
		}
		void Tick() override
		{
			// Only the first tick is logged, so a long-running task leaves one event instead of
			// flooding the journal.
			if (++Ticks == 1)
			{
				Journal.Add(Name + " ticked");
			}
			// The first test keeps Never (-1) from counting down and a count of 0 from completing
			// a second time. A count of 3 goes 2, 1, 0 and completes on the third tick.
			if (TicksLeft > 0 && --TicksLeft == 0)
			{
				Complete(bSucceeds, TEXT("failed"));
			}
		}
		void Finalize() override
		{
			Journal.OnGameThread();
			// An unticked task gets a different event text, and Count compares whole texts, so a
			// test waiting for "B final" does not accept "B final unticked".
			Journal.Add(Name + (Ticks.load() > 0 ? " final" : " final unticked"));
		}

		static constexpr int Never = -1;

	private:
		FJournal& Journal;
		std::string Name;
		int TicksLeft;
		bool bSucceeds;
		std::atomic<int> Ticks{0};
	};

	// Compares the order of the named events only. Others, such as the "ticked" ones, are dropped,
	// but a named event that happened twice stays in Seen twice and fails the comparison.
	void ExpectInOrder(const std::vector<std::string>& Events, const std::vector<std::string>& Expected)
	{
		std::vector<std::string> Seen;
		for (const std::string& Event : Events)
		{
			if (std::find(Expected.begin(), Expected.end(), Event) != Expected.end())
			{
				Seen.push_back(Event);
			}
		}
		EXPECT_EQ(Seen, Expected);
	}

	TEST(PortalTaskQueue, SerialTasksAndCallablesRunInQueueOrderBesideParallelOnes)
	{
		FPortalWorld World;
		UVornicAsyncTaskManager* Queue = World.GetQueue();
		ASSERT_NE(Queue, nullptr);
		ASSERT_TRUE(Queue->HasWorker());
		FJournal Journal;

		// Three ticks keep A busy for a while, so the callable and B would overtake it if the
		// queue did not wait.
		Queue->QueueAsyncTask(new FProbeTask(Journal, "A", 3));
		Queue->AddGenericToInQueue([&Journal] { Journal.OnGameThread(); Journal.Add("callable"); });
		Queue->QueueAsyncTask(new FProbeTask(Journal, "B", 0));
		// A parallel task is started before the call returns and never waits for the serial ones.
		Queue->AddParallelAsyncTask(new FProbeTask(Journal, "P", 1));
		// The serial tasks have not started, because that takes a pass of the queue on the game
		// thread.
		EXPECT_EQ(Journal.Get(), (std::vector<std::string>{"P init"}));

		ASSERT_TRUE(World.PumpQueue([&] { return Journal.Count("B final") == 1; }));
		ExpectInOrder(Journal.Get(), {"A init", "A final", "callable", "B init", "B final"});
		// B was done from its start and still had its tick.
		EXPECT_EQ(Journal.Count("B final unticked"), 0);
		EXPECT_EQ(Journal.Count("P final"), 1);
		EXPECT_FALSE(Journal.bOffGameThread.load());
		// A, B and P; the callable is no probe task and does not count.
		EXPECT_EQ(Journal.Deleted.load(), 3);
	}

	TEST(PortalTaskQueue, FrontInsertsRunReversedAfterTheActiveTask)
	{
		FPortalWorld World;
		UVornicAsyncTaskManager* Queue = World.GetQueue();
		FJournal Journal;
		std::atomic<bool> bRelease{false};

		// The active task waits for the test to let it go.
		class FHeldTask : public FProbeTask
		{
		public:
			// Never keeps the base class from completing the task, so only the release flag can
			// end it.
			FHeldTask(FJournal& J, std::atomic<bool>& InRelease) : FProbeTask(J, "active", Never), Release(InRelease) {}
			void Tick() override
			{
				FProbeTask::Tick();
				if (Release.load())
				{
					Complete(true);
				}
			}
			std::atomic<bool>& Release;
		};
		Queue->QueueAsyncTask(new FHeldTask(Journal, bRelease));
		// The task has to be active before the front inserts, or they would be placed ahead of it.
		ASSERT_TRUE(World.PumpQueue([&] { return Journal.Count("active init") == 1; }));
		Queue->QueueAsyncTask(new FProbeTask(Journal, "queued"));
		Queue->InsertAsyncTaskInFront(new FProbeTask(Journal, "front 1"));
		// Each insert takes the very front, so "front 2" lands before "front 1" and both come
		// before "queued".
		Queue->InsertAsyncTaskInFront(new FProbeTask(Journal, "front 2"));
		bRelease = true;

		ASSERT_TRUE(World.PumpQueue([&] { return Journal.Count("queued final") == 1; }));
		ExpectInOrder(Journal.Get(), {"active init", "active final", "front 2 init", "front 2 final", "front 1 init", "front 1 final",
			"queued init", "queued final"});
	}

	TEST(PortalTaskQueue, AChainStopsAtItsFirstFailureAndEndsWithItsFinalTaskOnce)
	{
		FPortalWorld World;
		UVornicAsyncTaskManager* Queue = World.GetQueue();
		FJournal Journal;

		struct FCase
		{
			const char* Name;
			bool bSecondSucceeds;
			std::vector<std::string> Ran;
		};
		const FCase Cases[] = {
			{"second fails", false, {"1 final", "2 final", "end final"}},
			{"all succeed", true, {"1 final", "2 final", "3 final", "end final"}},
		};
		for (const FCase& Case : Cases)
		{
			Journal.Events.clear();
			Journal.Deleted = 0;
			FProbeTask* First = new FProbeTask(Journal, "1");
			// Only the first task is queued; the others hang from it. When "2" fails, "3" is
			// dropped and the chain goes straight to its final task.
			First->NextTasks = {new FProbeTask(Journal, "2", 1, Case.bSecondSucceeds), new FProbeTask(Journal, "3")};
			First->FinalTask = new FProbeTask(Journal, "end");
			Queue->QueueAsyncTask(First);
			ASSERT_TRUE(World.PumpQueue([&] { return Journal.Count("end final") == 1; })) << Case.Name;
			// Nothing further arrives on later passes.
			for (int i = 0; i < 20; ++i)
			{
				// Twenty more passes give a wrongly started third task or a second final one the
				// time to show up.
				Queue->Tick(0.0f);
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			std::vector<std::string> Finals;
			for (const std::string& Event : Journal.Get())
			{
				if (Event.ends_with(" final"))
				{
					Finals.push_back(Event);
				}
			}
			EXPECT_EQ(Finals, Case.Ran) << Case.Name;
			// The dropped third task is deleted too.
			EXPECT_EQ(Journal.Deleted.load(), 4) << Case.Name;
		}
	}

	TEST(PortalTaskQueue, ShutdownWithTasksLeftReturnsAndDeliversNothing)
	{
		struct FCase
		{
			const char* Name;
			// The active task finishes on the worker but is never delivered.
			bool bActiveFinished;
		};
		for (const FCase Case : {FCase{"active running", false}, FCase{"active finished", true}})
		{
			// Declared outside the world's scope, because tasks are still left at the shutdown and
			// their destructors write to the journal.
			FJournal Journal;
			{
				FPortalWorld World;
				UVornicAsyncTaskManager* Queue = World.GetQueue();
				Queue->QueueAsyncTask(new FProbeTask(Journal, "active", Case.bActiveFinished ? 1 : FProbeTask::Never));
				ASSERT_TRUE(World.PumpQueue([&] { return Journal.Count("active init") == 1; })) << Case.Name;
				FProbeTask* Waiting = new FProbeTask(Journal, "waiting");
				// This final task never gets its turn, yet it must be deleted with its owner. With
				// "active", "waiting" and "parallel" it makes the four deletions expected below.
				Waiting->FinalTask = new FProbeTask(Journal, "waiting end");
				Queue->QueueAsyncTask(Waiting);
				Queue->AddParallelAsyncTask(new FProbeTask(Journal, "parallel", FProbeTask::Never));
				// Only the worker runs from here on.
				const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
				// Sleeps instead of pumping, since a pass of the queue could deliver the finished
				// task. The deadline keeps a stuck worker from hanging the test.
				while (Journal.Count("active ticked") == 0 && std::chrono::steady_clock::now() < Deadline)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
				World.Reset();
			}
			for (const std::string& Event : Journal.Get())
			{
				EXPECT_FALSE(Event.ends_with("final")) << Case.Name << ": " << Event;
			}
			EXPECT_EQ(Journal.Deleted.load(), 4) << Case.Name;
		}
	}

	TEST(PortalTaskQueue, EachQueueNumbersItsWorkerThread)
	{
		// Cuts the fixed text off both ends: "VornicAsyncTaskThread (3)" gives 3.
		auto Number = [](const FString& Name) {
			FString Digits = Name.Mid(FString(TEXT("VornicAsyncTaskThread (")).Len());
			Digits.RemoveFromEnd(TEXT(")"));
			return FCString::Atoi(*Digits);
		};
		int32 First = 0;
		{
			FPortalWorld World;
			const FString Name = World.GetQueue()->GetWorkerName();
			EXPECT_TRUE(Name.StartsWith(TEXT("VornicAsyncTaskThread ("))) << TCHAR_TO_UTF8(*Name);
			First = Number(Name);
			EXPECT_GE(First, 1);
		}
		FPortalWorld Later;
		// The first world is gone by now, so this also shows that a number is not reused. The
		// start value depends on the queues made earlier in the process, so only the step is
		// exact.
		EXPECT_EQ(Number(Later.GetQueue()->GetWorkerName()), First + 1);
	}

	// Serial tasks finishing from the worker, from their start and from another thread, with front
	// inserts and parallel tasks added from a second thread: every serial task starts only after the
	// one before it was delivered, and all of it on the game thread.
	TEST(PortalTaskQueue, StressNeverStartsASerialTaskBeforeThePreviousOneFinished)
	{
		FPortalWorld World;
		UVornicAsyncTaskManager* Queue = World.GetQueue();

		struct FShared
		{
			std::atomic<int> Started{0};
			std::atomic<int> Finalized{0};
			std::atomic<int> Overlaps{0};
			std::atomic<int> OffGameThread{0};
			std::atomic<int> ParallelDone{0};
			std::thread::id GameThread = std::this_thread::get_id();
			// Another thread that completes tasks handed to it.
			std::mutex Mutex;
			std::condition_variable Wake;
			std::deque<FVornicAsyncTask*> ToComplete;
			bool bStop = false;
		} Shared;
		std::thread Completer([&Shared] {
			std::unique_lock<std::mutex> Lock(Shared.Mutex);
			// Leaves only when told to stop and the list is empty, so no task handed over is left
			// uncompleted.
			while (!Shared.bStop || !Shared.ToComplete.empty())
			{
				if (Shared.ToComplete.empty())
				{
					// The wait can also end without a notification, so the loop checks its
					// conditions again.
					Shared.Wake.wait(Lock);
					continue;
				}
				FVornicAsyncTask* Task = Shared.ToComplete.front();
				Shared.ToComplete.pop_front();
				// Complete runs without the lock, so a task handing itself over in Initialize need
				// not wait for it. Afterwards the pointer is not used again, because the game
				// thread may already have finalised and deleted the task.
				Lock.unlock();
				Task->Complete(true);
				Lock.lock();
			}
		});

		class FStressTask : public FVornicAsyncTask
		{
		public:
			// The mode chooses who completes the task: 0 its own Initialize, 1 the worker at the
			// second tick, 2 the Completer thread.
			FStressTask(FShared& InShared, int InMode) : Shared(InShared), Mode(InMode) {}
			FString ToString() const override { return TEXT("FStressTask"); }
			void Initialize() override
			{
				if (std::this_thread::get_id() != Shared.GameThread)
				{
					++Shared.OffGameThread;
				}
				// Both counters are equal when no serial task is under way. With 5 started and 4
				// finalised, the previous one is still open and this start is an overlap. The test
				// comes before the task counts itself.
				if (Shared.Started.load() != Shared.Finalized.load())
				{
					++Shared.Overlaps;
				}
				++Shared.Started;
				if (Mode == 0)
				{
					Complete(true);
				}
				else if (Mode == 2)
				{
					std::lock_guard<std::mutex> Guard(Shared.Mutex);
					Shared.ToComplete.push_back(this);
					Shared.Wake.notify_one();
				}
			}
			void Tick() override
			{
				if (Mode == 1 && ++Ticks >= 2)
				{
					Complete(true);
				}
			}
			void Finalize() override
			{
				if (std::this_thread::get_id() != Shared.GameThread)
				{
					++Shared.OffGameThread;
				}
				++Shared.Finalized;
			}

		private:
			FShared& Shared;
			int Mode;
			int Ticks = 0;
		};
		class FParallelTask : public FVornicAsyncTask
		{
		public:
			explicit FParallelTask(FShared& InShared) : Shared(InShared) {}
			FString ToString() const override { return TEXT("FParallelTask"); }
			void Tick() override { Complete(true); }
			void Finalize() override { ++Shared.ParallelDone; }
			// Parallel tasks have a counter of their own, since they may overlap and would upset
			// the comparison of Started and Finalized.
			FShared& Shared;
		};

		constexpr int SerialCount = 300;
		constexpr int ParallelCount = 200;
		std::thread Adder([&] {
			for (int i = 0; i < ParallelCount; ++i)
			{
				Queue->AddParallelAsyncTask(new FParallelTask(Shared));
				if (i % 7 == 0)
				{
					std::this_thread::yield();
				}
			}
		});
		// The fixed seed gives the same sequence of modes on each run.
		std::mt19937 Random(1234);
		for (int i = 0; i < SerialCount; ++i)
		{
			FVornicAsyncTask* Task = new FStressTask(Shared, static_cast<int>(Random() % 3));
			if (i % 10 == 0)
			{
				Queue->InsertAsyncTaskInFront(Task);
			}
			else
			{
				Queue->QueueAsyncTask(Task);
			}
			if (i % 3 == 0)
			{
				// Passes in between let tasks start and finish while the queue is still being
				// filled from both threads.
				Queue->Tick(0.0f);
			}
		}
		// The result is kept and asserted only after both joins, because leaving the test with a
		// joinable std::thread would terminate the process.
		const bool bAllRan = World.PumpQueue(
			[&] { return Shared.Finalized.load() == SerialCount && Shared.ParallelDone.load() == ParallelCount; }, 60.0);
		Adder.join();
		{
			std::lock_guard<std::mutex> Guard(Shared.Mutex);
			// Set under the lock, so the stop cannot fall between the Completer's check and its
			// wait and be missed.
			Shared.bStop = true;
			Shared.Wake.notify_one();
		}
		Completer.join();
		ASSERT_TRUE(bAllRan) << Shared.Finalized.load() << " serial, " << Shared.ParallelDone.load() << " parallel";
		EXPECT_EQ(Shared.Overlaps.load(), 0);
		EXPECT_EQ(Shared.OffGameThread.load(), 0);
	}
}

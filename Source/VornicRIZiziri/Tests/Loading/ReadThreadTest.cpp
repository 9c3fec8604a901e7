// The read thread: numbered names, no CPU while it waits for a job, a running reader finishes before
// the thread is stopped.
#include "HAL/RunnableThread.h"
#include "Readers/VornicReadThread.h"
#include "Readers/VornicReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace
{
	// The nanoseconds the thread has run on a CPU (the kernel's scheduler statistics).
	uint64_t ThreadCpuNanoseconds(uint32 ThreadId)
	{
		std::ifstream In("/proc/self/task/" + std::to_string(ThreadId) + "/schedstat");
		uint64_t OnCpu = 0;
		In >> OnCpu;
		return OnCpu;
	}

	std::string ThreadState(uint32 ThreadId)
	{
		std::ifstream In("/proc/self/task/" + std::to_string(ThreadId) + "/stat");
		std::string Line;
		std::getline(In, Line);
		const size_t Close = Line.rfind(')');
		return Close == std::string::npos || Close + 2 >= Line.size() ? std::string() : Line.substr(Close + 2, 1);
	}

	class FSlowReader : public IVornicReader
	{
	public:
		bool Init(const FReaderInitData&) override { return true; }
		void ReadAsync() override
		{
			bStarted = true;
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			bFinished = true;
		}
		std::atomic<bool> bStarted{false};
		std::atomic<bool> bFinished{false};
	};
}

TEST(ReadThread, NamesCountFromOneProcessWide)
{
	const int32 Before = FVornicReadThread::GetThreadCounter();
	{
		FVornicReadThread First;
		First.StartReadThread();
		EXPECT_EQ(First.Thread->GetThreadName(), FString::Printf(TEXT("VornicReadThread_%d"), Before + 1));
		First.StopAndWait();
	}
	// The next thread takes the next number, also after the first has ended.
	FVornicReadThread Second;
	Second.StartReadThread();
	EXPECT_EQ(Second.Thread->GetThreadName(), FString::Printf(TEXT("VornicReadThread_%d"), Before + 2));
	Second.StopAndWait();
	EXPECT_EQ(Second.Thread, nullptr);
}

TEST(ReadThread, SleepsBetweenJobsAndRunsEachHandedOverReader)
{
	FVornicReadThread Thread;
	Thread.StartReadThread();
	ASSERT_NE(Thread.Thread, nullptr);
	const uint32 Id = Thread.Thread->GetThreadID();

	// Waiting for a job takes no CPU: the thread sleeps on its event (a polling loop would run).
	const uint64_t Before = ThreadCpuNanoseconds(Id);
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	const uint64_t Spent = ThreadCpuNanoseconds(Id) - Before;
	EXPECT_LT(Spent, 20'000'000u) << "the idle read thread ran for " << Spent << " ns in 200 ms";
	EXPECT_EQ(ThreadState(Id), "S");

	FSlowReader First;
	Thread.HandOver(&First);
	EXPECT_TRUE(Thread.IsJobRunning());
	while (Thread.IsJobRunning())
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_TRUE(First.bFinished);

	// A second reader on the same thread; stopping while it runs waits for it to return.
	FSlowReader Second;
	Thread.HandOver(&Second);
	while (!Second.bStarted)
	{
		std::this_thread::yield();
	}
	Thread.StopAndWait();
	EXPECT_TRUE(Second.bFinished);
	EXPECT_FALSE(Thread.IsJobRunning());

	// A null reader is no job.
	Thread.HandOver(nullptr);
	EXPECT_FALSE(Thread.IsJobRunning());
}

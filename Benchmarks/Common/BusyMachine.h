// A member on a busy machine, for the relay benchmarks: this process's threads are kept to a few of
// the machine's processors (the member's), and other programs (VornicTestBusy) run busy threads of
// normal priority on the same ones, for as long as the object lives. Threads this process starts
// meanwhile are kept to them too (a thread takes its maker's processors); the relay and the crowd,
// started before, stand for other machines and keep every processor. Afterwards every thread of
// this process may run anywhere it could before.
#pragma once

#include "VoiceMemberProcess.h"

#include <dirent.h>
#include <sched.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace BenchRelay
{
	class FBusyMachine
	{
	public:
		// Threads busy threads on Cores of the processors this process may use (all of them when it
		// may use fewer); Threads 0: nothing is started and nothing is kept.
		FBusyMachine(int Threads, int Cores)
		{
			if (Threads <= 0 || sched_getaffinity(0, sizeof(Before), &Before) != 0)
			{
				return;
			}
			cpu_set_t Member;
			CPU_ZERO(&Member);
			for (int Cpu = 0, Kept = 0; Cpu < CPU_SETSIZE && Kept < Cores; ++Cpu)
			{
				if (CPU_ISSET(Cpu, &Before))
				{
					CPU_SET(Cpu, &Member);
					++Kept;
				}
			}
			bKept = true;
			KeepThreads(Member);
			Busy = std::make_unique<VornicTest::FVoiceMemberProcess>(VORNIC_TEST_BUSY_EXE, std::vector<std::string>{std::to_string(Threads)});
			bBusy = !Busy->WaitForLine("busy", 20.0).empty();
		}

		~FBusyMachine()
		{
			Busy.reset();
			if (bKept)
			{
				KeepThreads(Before);
			}
		}

		FBusyMachine(const FBusyMachine&) = delete;
		FBusyMachine& operator=(const FBusyMachine&) = delete;

		// Whether the busy threads run (false where none were asked for).
		bool IsBusy() const { return bBusy; }

	private:
		// Every thread of this process on those processors.
		static void KeepThreads(const cpu_set_t& Cpus)
		{
			if (DIR* const Tasks = opendir("/proc/self/task"))
			{
				while (const dirent* const Task = readdir(Tasks))
				{
					const int Tid = std::atoi(Task->d_name);
					if (Tid > 0)
					{
						sched_setaffinity(Tid, sizeof(Cpus), &Cpus);
					}
				}
				closedir(Tasks);
			}
		}

		cpu_set_t Before{};
		bool bKept = false;
		bool bBusy = false;
		std::unique_ptr<VornicTest::FVoiceMemberProcess> Busy;
	};
}

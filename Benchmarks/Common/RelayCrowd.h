// The test relay and a crowd in a room of it (VornicTestRelayCrowd), each in a process of its own,
// for the benchmarks of what a crowd costs a member alone in the benchmark's process.
#pragma once

#include "VoiceMemberProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace BenchRelay
{
	// The processor time a process of this machine has spent so far (user and system), in seconds;
	// 0 where it cannot be read.
	inline double ProcessSeconds(pid_t Pid)
	{
		std::FILE* const Stat = Pid > 0 ? std::fopen(("/proc/" + std::to_string(Pid) + "/stat").c_str(), "r") : nullptr;
		if (!Stat)
		{
			return 0.0;
		}
		char Line[1024] = {};
		const size_t Read = std::fread(Line, 1, sizeof(Line) - 1, Stat);
		std::fclose(Stat);
		// The fields after the program's name, which ends with the last ')': the 14th and 15th of
		// the line are its user and system time in clock ticks.
		const char* const Rest = std::strrchr(Line, ')');
		unsigned long long User = 0;
		unsigned long long System = 0;
		if (Read == 0 || !Rest || std::sscanf(Rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &User, &System) != 2)
		{
			return 0.0;
		}
		return double(User + System) / double(sysconf(_SC_CLK_TCK));
	}

	struct FCrowdProcesses
	{
		// Starts the relay (its options RelayArgs), then the crowd in Room (its options CrowdArgs) and
		// waits until every machine of it is welcomed; false (said on State) when either did not start.
		bool Start(benchmark::State& State, const std::vector<std::string>& RelayArgs, const std::string& Room, const std::vector<std::string>& CrowdArgs, double ReadySeconds = 60.0)
		{
			Relay = std::make_unique<VornicTest::FVoiceMemberProcess>(VORNIC_TEST_RELAY_EXE, RelayArgs);
			Url = Relay->WaitForLine("ws://", 20.0);
			if (Url.empty())
			{
				State.SkipWithError("the relay did not start");
				return false;
			}
			std::vector<std::string> Args = {Url, Room};
			Args.insert(Args.end(), CrowdArgs.begin(), CrowdArgs.end());
			Crowd = std::make_unique<VornicTest::FVoiceMemberProcess>(VORNIC_TEST_RELAY_CROWD_EXE, Args);
			if (Crowd->WaitForLine("ready", ReadySeconds).empty())
			{
				State.SkipWithError(("the crowd did not join: " + Crowd->Output()).c_str());
				return false;
			}
			return true;
		}

		std::unique_ptr<VornicTest::FVoiceMemberProcess> Relay;
		std::unique_ptr<VornicTest::FVoiceMemberProcess> Crowd;
		std::string Url;
	};
}

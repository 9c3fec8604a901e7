// The test relay and a crowd in a room of it (VornicTestRelayCrowd), each in a process of its own,
// for the benchmarks of what a crowd costs a member alone in the benchmark's process.
#pragma once

#include "VoiceMemberProcess.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace BenchRelay
{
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

// Two sides of a benchmark's comparison timed back to back in every iteration, so that the
// machine's other load weighs on both alike, taking turns going first, so that neither always
// meets the caches as the other leaves them; reported as one ratio counter beside each side's mean
// time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace BenchPairs
{
	enum class EPairClock
	{
		// Wall-clock time: for work spread over threads (a driver, a session's worker).
		Wall,
		// The calling thread's processor time: for work done on the calling thread alone.
		Thread,
	};

	inline double PairClockSeconds(EPairClock Clock)
	{
		if (Clock == EPairClock::Thread)
		{
			timespec Now{};
			clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
			return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
		}
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	// The calling thread's processor time in seconds.
	inline double ThreadSeconds()
	{
		return PairClockSeconds(EPairClock::Thread);
	}

	class FPairedTimes
	{
	public:
		explicit FPairedTimes(EPairClock InClock) : Clock(InClock) {}

		// Runs both sides, the measured one first in even rounds; each answers whether it did its work.
		template <typename FMeasured, typename FBaseline>
		bool Time(FMeasured&& Measured, FBaseline&& Baseline)
		{
			const bool bMeasuredFirst = Rounds % 2 == 0;
			bool bMeasured = false;
			bool bBaseline = false;
			const double Start = PairClockSeconds(Clock);
			if (bMeasuredFirst)
			{
				bMeasured = Measured();
			}
			else
			{
				bBaseline = Baseline();
			}
			const double Middle = PairClockSeconds(Clock);
			if (bMeasuredFirst)
			{
				bBaseline = Baseline();
			}
			else
			{
				bMeasured = Measured();
			}
			const double End = PairClockSeconds(Clock);
			MeasuredSeconds += bMeasuredFirst ? Middle - Start : End - Middle;
			BaselineSeconds += bMeasuredFirst ? End - Middle : Middle - Start;
			++Rounds;
			return bMeasured && bBaseline;
		}

		// "<measured>_ms" and "<baseline>_ms" per iteration, and RatioName: the summed times' ratio.
		void Report(benchmark::State& State, const std::string& MeasuredName, const std::string& BaselineName, const std::string& RatioName) const
		{
			if (Rounds == 0 || BaselineSeconds <= 0.0)
			{
				return;
			}
			State.counters[MeasuredName + "_ms"] = MeasuredSeconds / double(Rounds) * 1e3;
			State.counters[BaselineName + "_ms"] = BaselineSeconds / double(Rounds) * 1e3;
			State.counters[RatioName] = MeasuredSeconds / BaselineSeconds;
		}

	private:
		EPairClock Clock;
		double MeasuredSeconds = 0.0;
		double BaselineSeconds = 0.0;
		long Rounds = 0;
	};
}

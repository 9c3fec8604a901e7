// Two sides of a benchmark's comparison timed back to back in every iteration, so that the
// machine's other load weighs on both alike, taking turns going first, so that neither always
// meets the caches as the other leaves them; reported as one ratio counter beside each side's mean
// time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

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

	// One pair of times a round, a numerator's and a denominator's: the ratio of their sums, and the
	// middle round's ratio (a round that another process cut into weighs on the first, not on it).
	class FTimeRatios
	{
	public:
		void Add(double NumeratorRound, double DenominatorRound)
		{
			NumeratorSeconds += NumeratorRound;
			DenominatorSeconds += DenominatorRound;
			if (DenominatorRound > 0.0)
			{
				RoundRatios.push_back(NumeratorRound / DenominatorRound);
			}
			++Rounds;
		}

		long Count() const { return Rounds; }
		double Numerator() const { return NumeratorSeconds; }
		double Denominator() const { return DenominatorSeconds; }

		// 0 until a denominator has taken time.
		double Ratio() const { return DenominatorSeconds > 0.0 ? NumeratorSeconds / DenominatorSeconds : 0.0; }

		double MedianRatio() const
		{
			if (RoundRatios.empty())
			{
				return 0.0;
			}
			std::vector<double> Sorted = RoundRatios;
			std::nth_element(Sorted.begin(), Sorted.begin() + Sorted.size() / 2, Sorted.end());
			return Sorted[Sorted.size() / 2];
		}

	private:
		double NumeratorSeconds = 0.0;
		double DenominatorSeconds = 0.0;
		std::vector<double> RoundRatios;
		long Rounds = 0;
	};

	class FPairedTimes
	{
	public:
		explicit FPairedTimes(EPairClock InClock) : Clock(InClock) {}

		// Runs both sides, the measured one first in even rounds; each answers whether it did its work.
		template <typename FMeasured, typename FBaseline>
		bool Time(FMeasured&& Measured, FBaseline&& Baseline)
		{
			const bool bMeasuredFirst = Times.Count() % 2 == 0;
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
			Times.Add(bMeasuredFirst ? Middle - Start : End - Middle, bMeasuredFirst ? End - Middle : Middle - Start);
			LastRoundSeconds = End - Start;
			return bMeasured && bBaseline;
		}

		// "<measured>_ms" and "<baseline>_ms" per iteration, and RatioName: the summed times' ratio.
		void Report(benchmark::State& State, const std::string& MeasuredName, const std::string& BaselineName, const std::string& RatioName) const
		{
			if (Times.Count() == 0 || Times.Denominator() <= 0.0)
			{
				return;
			}
			State.counters[MeasuredName + "_ms"] = Times.Numerator() / double(Times.Count()) * 1e3;
			State.counters[BaselineName + "_ms"] = Times.Denominator() / double(Times.Count()) * 1e3;
			State.counters[RatioName] = Times.Ratio();
		}

		// Both sides' time in the last round (for a benchmark that reports its own iteration times).
		double LastRound() const { return LastRoundSeconds; }

		// The middle round's ratio of the measured side's time to the baseline's.
		double MedianRatio() const { return Times.MedianRatio(); }

	private:
		EPairClock Clock;
		FTimeRatios Times;
		double LastRoundSeconds = 0.0;
	};
}

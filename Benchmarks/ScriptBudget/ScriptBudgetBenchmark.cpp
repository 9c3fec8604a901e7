// Hostile scene scripts against the sandbox's budget: one call over a range of 2^40 elements, which
// the budget refuses before it runs, and a loop printing 1 MiB texts to the screen, which the budget
// stops by what it shows (the default budget and time limit).
#include <benchmark/benchmark.h>

#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "UnLua.h"

namespace
{
	void RefusedRange(benchmark::State& State)
	{
		FLuaEnv Env;
		FString Error;
		int64_t Refused = 0;
		for (auto _ : State)
		{
			if (!UnLua::RunChunk(Env.GetMainState(), TEXT("table.move({}, 1, 2^40, 2)"), Error) && Error.Contains(TEXT("instruction budget")))
			{
				++Refused;
			}
		}
		if (Refused != static_cast<int64_t>(State.iterations()))
		{
			State.SkipWithError("a range past the budget was not refused by it");
		}
		State.SetItemsProcessed(Refused);
	}
	BENCHMARK(RefusedRange)->Unit(benchmark::kMicrosecond);

	void PrintFlood(benchmark::State& State)
	{
		int64_t Shown = 0;
		int64_t Stopped = 0;
		for (auto _ : State)
		{
			FLuaEnv Env;
			FString Report;
			FVornicLuaReporter Reporter;
			Reporter.ShowMessage = [&Shown](const FString& Text, const FLinearColor&) { Shown += Text.Len(); };
			Reporter.BroadcastError = [&Report](const FString& Text) { Report = Text; };
			VornicSceneLua::InstallPrint(Env.GetMainState(), &Reporter);
			VornicSceneLua::RunChunk(Env.GetMainState(), TEXT("local s = ('x'):rep(2^20) while true do print(s) end"), Reporter, "chunk");
			Stopped += Report.Contains(TEXT("instruction budget")) ? 1 : 0;
		}
		if (Stopped != static_cast<int64_t>(State.iterations()))
		{
			State.SkipWithError("a print loop was not stopped by its budget");
		}
		State.counters["shown_MiB_per_run"] = benchmark::Counter(static_cast<double>(Shown) / (1 << 20) / static_cast<double>(State.iterations()));
	}
	BENCHMARK(PrintFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
}

// Hostile scene scripts against the sandbox's budget: one call over a range of 2^40 elements, which
// the budget refuses before it runs, and a loop printing 1 MiB texts to the screen, which the budget
// stops by what it shows (the default budget and time limit). And a scene's Lua conditions at their
// costliest, read for their names within what the scene's conditions may cost together.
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

#include "EventsSystems/VornicEventManager.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <chrono>
#include <string>

namespace
{
	// A scene of 100 Lua conditions at their cap (65,536 characters), each a call nested 190 deep
	// around a long argument list, the most work a condition's reading takes (about 13 steps a
	// token), read for their names by one scene's event manager as its states load: the time of the
	// whole scene's reading ("scene_read_ms"), against what the scene's conditions may cost together
	// ([VornicSceneLogic] MaxSceneConditionSteps). Fails unless every condition was either read or
	// refused, and at least one of each.
	void SceneOfCostlyConditions(benchmark::State& State)
	{
		constexpr int32 Conditions = 100;
		constexpr int32 Depth = 190;
		std::string Text;
		for (int32 Level = 0; Level < Depth; ++Level)
		{
			Text += "f(";
		}
		Text += "a";
		while (Text.size() + 2 + Depth <= 65536)
		{
			Text += ",a";
		}
		Text += std::string(Depth, ')');
		const FString Condition(UTF8_TO_TCHAR(Text.c_str()));
		double LongestMs = 0.0;
		int32 Read = 0;
		int32 Refused = 0;
		for (auto _ : State)
		{
			AVornicEventManager* Events = NewObject<AVornicEventManager>(GetTransientPackage());
			Read = 0;
			Refused = 0;
			const auto Start = std::chrono::steady_clock::now();
			for (int32 Index = 0; Index < Conditions; ++Index)
			{
				(Events->ExtractVariables(Condition).IsSet() ? Read : Refused) += 1;
			}
			LongestMs = std::max(LongestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
			Events->MarkAsGarbage();
		}
		if (Read + Refused != Conditions || Read == 0 || Refused == 0)
		{
			State.SkipWithError("the scene's conditions were not each read or refused, within what the scene may spend");
			return;
		}
		State.counters["scene_read_ms"] = LongestMs;
		State.counters["conditions_read"] = Read;
		State.counters["conditions_refused"] = Refused;
		State.counters["condition_chars"] = Condition.Len();
	}
	BENCHMARK(SceneOfCostlyConditions)->Unit(benchmark::kMillisecond)->Iterations(1);
}

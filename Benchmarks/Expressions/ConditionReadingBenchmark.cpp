// Lua conditions read for their names, shape by shape: what a counted step of the reading costs
// ("condition_worst_ns_per_step", the costliest shape, and "condition_worst_ratio", against the
// plain call chain `b(c)(c)...(c)`), and a function body of 800 chained calls,
// `function() a = b(c)...(c) end` ("function_body_800_calls_ms"). The processor time of the reading
// thread, the least of a few readings (one when a reading takes seconds). Fails unless each shape
// Lua compiles was read whole (each is within the length cap), and the two it does not (unclosed
// long brackets and comments) were read or refused, at a cost.
#include <benchmark/benchmark.h>

#include "../Common/PairedTimes.h"
#include "VornicAntlrUtils.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
	std::string Repeat(const std::string& Part, int Count)
	{
		std::string Out;
		for (int Index = 0; Index < Count; ++Index)
		{
			Out += Part;
		}
		return Out;
	}

	// A condition nested at random: calls, brackets, indexes, tables, method calls, string and table
	// arguments and function bodies around one another, no two alike, to about Budget tokens.
	struct FRandomNesting
	{
		uint64_t Seed;
		int Budget;

		uint32_t Next()
		{
			Seed = Seed * 6364136223846793005ull + 1442695040888963407ull;
			return uint32_t(Seed >> 33);
		}

		std::string Exp(int Depth)
		{
			--Budget;
			if (Depth >= 150 || Budget <= 0)
			{
				return "a";
			}
			switch (Next() % 10)
			{
			case 0: return "(" + Exp(Depth + 1) + ")";
			case 1: return "f(" + Exp(Depth + 1) + ")(" + Exp(Depth + 1) + ")";
			case 2: return "t[" + Exp(Depth + 1) + "].x:m'" + std::to_string(Next() % 100) + "'";
			case 3: return "{" + Exp(Depth + 1) + ", k = " + Exp(Depth + 1) + "}";
			case 4: return "function(p) local q = " + Exp(Depth + 1) + " return q end";
			case 5: return "function() x = y{" + Exp(Depth + 1) + "}(" + Exp(Depth + 1) + ") end";
			case 6: return "- " + Exp(Depth + 1);
			case 7: return Exp(Depth + 1) + " .. " + Exp(Depth + 1);
			case 8: return "g(" + Exp(Depth + 1) + ", " + Exp(Depth + 1) + ").u";
			default: return Exp(Depth + 1) + " + n";
			}
		}
	};

	struct FShape
	{
		const char* Name;
		std::function<std::string(uint64_t)> Make; // the text, given a reading's number
		bool bLua = true; // Lua compiles it, so it must be read; else it may be read or refused
	};

	const std::vector<FShape>& Shapes()
	{
		static const std::vector<FShape> All = {
			{"plain call chain", [](uint64_t) { return "b" + Repeat("(c)", 400); }},
			{"body call chain", [](uint64_t) { return "function() a = b" + Repeat("(c)", 400) + " end"; }},
			{"body call chain then field", [](uint64_t) { return "function() a = b" + Repeat("(c)", 400) + ".x end"; }},
			{"body call statement", [](uint64_t) { return "function() b" + Repeat("(c)", 400) + " end"; }},
			{"body string calls", [](uint64_t) { return "function() a = b" + Repeat("'c'", 400) + " end"; }},
			{"body table calls", [](uint64_t) { return "function() a = b" + Repeat("{c}", 400) + " end"; }},
			{"body method chain", [](uint64_t) { return "function() a = x" + Repeat(".b.c:d(e)", 400) + " end"; }},
			{"field and method chain", [](uint64_t) { return "a" + Repeat(".b.c:d()", 400); }},
			{"body statements", [](uint64_t) { return "function() " + Repeat("a = b(c) ", 400) + "end"; }},
			{"operator chain", [](uint64_t) { return "a" + Repeat(" + b * c - d / e < f == g and h or i", 200); }},
			{"nested brackets", [](uint64_t) { return Repeat("(", 190) + "a" + Repeat(")", 190); }},
			{"nested functions", [](uint64_t) { return Repeat("function() return ", 60) + "a" + Repeat(" end", 60); }},
			{"nested chained calls", [](uint64_t) { return Repeat("f(g(a)(a)(a), ", 60) + "a" + Repeat(")", 60); }},
			{"nested calls around a long list", [](uint64_t) { return Repeat("f(", 190) + "a" + Repeat(",a", 2000) + Repeat(")", 190); }},
			{"long bracket of a high level", [](uint64_t Reading) {
				 const std::string Signs(size_t(16000 + Reading), '=');
				 return "a .. [" + Signs + "[x]" + Signs + "]";
			 }},
			{"long brackets of many levels", [](uint64_t) {
				 std::string Text = "a";
				 for (size_t Level = 1; Level <= 150; ++Level)
				 {
					 const std::string Signs(Level, '=');
					 Text += " .. [" + Signs + "[x]" + Signs + "]";
				 }
				 return Text;
			 }},
			{"unclosed long brackets", [](uint64_t) { return "a .. " + Repeat("[=[", 4000); }, false},
			{"unclosed long comments", [](uint64_t) { return "a " + Repeat("--[[\n", 8000); }, false},
			{"random nesting", [](uint64_t Reading) { return FRandomNesting{Reading * 2654435761ull + 1, 1500}.Exp(0); }},
		};
		return All;
	}

	struct FShapeCost
	{
		double Seconds = 0.0;
		int64_t Steps = 0;
		bool bRead = true;
	};

	// The least processor time of up to three readings (one once a reading passes a second).
	FShapeCost Read(const FShape& Shape, uint64_t& Reading)
	{
		FShapeCost Cost;
		Cost.Seconds = 1e30;
		for (int Run = 0; Run < 3; ++Run)
		{
			const std::string Text = Shape.Make(Reading++);
			const FString Condition(UTF8_TO_TCHAR(Text.c_str()));
			const double Start = BenchPairs::ThreadSeconds();
			const FVornicLuaReading Result = FVornicAntlrUtils::ReadCondition(Condition);
			const double Seconds = BenchPairs::ThreadSeconds() - Start;
			Cost.bRead = Cost.bRead && (Result.IsRead() || !Shape.bLua);
			if (Seconds < Cost.Seconds)
			{
				Cost.Seconds = Seconds;
				Cost.Steps = Result.Steps;
			}
			if (Seconds > 1.0)
			{
				break;
			}
		}
		return Cost;
	}

	void ConditionShapes(benchmark::State& State)
	{
		double WorstNs = 0.0;
		double PlainNs = 0.0;
		std::string Worst;
		bool bAllRead = true;
		uint64_t Reading = 1;
		for (auto _ : State)
		{
			for (const FShape& Shape : Shapes())
			{
				const FShapeCost Cost = Read(Shape, Reading);
				bAllRead = bAllRead && Cost.bRead && Cost.Steps > 0;
				const double Ns = Cost.Seconds * 1e9 / double(std::max<int64_t>(Cost.Steps, 1));
				State.counters[std::string("ns_per_step ") + Shape.Name] = Ns;
				if (Shape.Name == Shapes().front().Name)
				{
					PlainNs = Ns;
				}
				if (Ns > WorstNs)
				{
					WorstNs = Ns;
					Worst = Shape.Name;
				}
			}
		}
		if (!bAllRead)
		{
			State.SkipWithError("a condition Lua compiles was not read whole");
			return;
		}
		State.counters["condition_worst_ns_per_step"] = WorstNs;
		State.counters["condition_worst_ratio"] = WorstNs / std::max(PlainNs, 1e-9);
		State.SetLabel("worst: " + Worst);
	}
	BENCHMARK(ConditionShapes)->Unit(benchmark::kMillisecond)->Iterations(1);

	void FunctionBody800Calls(benchmark::State& State)
	{
		const std::string Text = "function() a = b" + Repeat("(c)", 800) + " end";
		const FString Condition(UTF8_TO_TCHAR(Text.c_str()));
		double LongestMs = 0.0;
		bool bRead = true;
		int64_t Steps = 0;
		for (auto _ : State)
		{
			const double Start = BenchPairs::ThreadSeconds();
			const FVornicLuaReading Result = FVornicAntlrUtils::ReadCondition(Condition);
			LongestMs = std::max(LongestMs, (BenchPairs::ThreadSeconds() - Start) * 1e3);
			bRead = bRead && Result.IsRead() && Result.Names.Num() == 3;
			Steps = Result.Steps;
		}
		if (!bRead)
		{
			State.SkipWithError("the body was not read for its three names");
			return;
		}
		State.counters["function_body_800_calls_ms"] = LongestMs;
		State.counters["steps"] = double(Steps);
	}
	BENCHMARK(FunctionBody800Calls)->Unit(benchmark::kMillisecond)->Iterations(3);
}

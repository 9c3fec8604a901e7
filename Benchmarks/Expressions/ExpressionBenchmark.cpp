// The expression compiler: compiling a scene condition (what every evaluation of a condition does)
// and evaluating a compiled arithmetic expression over four variables.
#include <benchmark/benchmark.h>

#include "EventsSystems/Expressions/VornicExpressionEngine.h"

#include <cmath>

using namespace Vornic::ExprEngine;

namespace
{
	const char* const Condition = "Score >= 10 and Door == 'open' or IsBonus and rand() < 0.5";
	const char* const Arithmetic = "(x + y * z - w / 7.123) * (x - y) / (z + 1) + sin(x) ^ 2";

	void CompileCondition(benchmark::State& State)
	{
		FSymbolTable Table;
		Table.AddConstants();
		Table.CreateVariable("Score", 12);
		Table.CreateVariable("IsBonus", 0);
		Table.CreateStringVariable("Door", "open");
		Table.AddFunction("rand", 0, [](const double*) { return 0.25; });
		FParser Parser;
		int64_t Compiled = 0;
		for (auto _ : State)
		{
			FExpression Expression;
			Expression.RegisterSymbolTable(Table);
			if (Parser.Compile(Condition, Expression) && Expression.Value() == 1.0)
			{
				++Compiled;
			}
		}
		if (Compiled != static_cast<int64_t>(State.iterations()))
		{
			State.SkipWithError("a compile failed or gave the wrong value");
		}
		State.SetItemsProcessed(Compiled);
	}
	BENCHMARK(CompileCondition);

	void EvaluateCompiled(benchmark::State& State)
	{
		FSymbolTable Table;
		Table.AddConstants();
		double* X = nullptr;
		for (const char* Name : {"x", "y", "z", "w"})
		{
			Table.CreateVariable(Name, 1.5);
		}
		X = Table.VariableRef("x");
		FExpression Expression;
		Expression.RegisterSymbolTable(Table);
		FParser Parser;
		if (!Parser.Compile(Arithmetic, Expression))
		{
			State.SkipWithError("the expression did not compile");
			return;
		}
		double Sum = 0.0;
		for (auto _ : State)
		{
			*X += 1e-6;
			Sum += Expression.Value();
		}
		benchmark::DoNotOptimize(Sum);
		if (!std::isfinite(Sum) || Sum == 0.0)
		{
			State.SkipWithError("the evaluations gave no finite sum");
		}
		State.SetItemsProcessed(State.iterations());
	}
	BENCHMARK(EvaluateCompiled);
}

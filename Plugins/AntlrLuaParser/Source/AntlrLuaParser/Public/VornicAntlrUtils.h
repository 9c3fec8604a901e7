// Reading Lua texts with the generated Lua parser.
#pragma once

#include "Containers/CaseSensitiveKeyFuncs.h"
#include "CoreMinimal.h"

#include <limits>

// Lua names are case-sensitive: "speed" and "Speed" are two names.
using FVornicLuaNames = TSet<FString, FCaseSensitiveSetKeyFuncs>;

// A condition read for the names it reads: every one of them, or none and why.
struct ANTLRLUAPARSER_API FVornicLuaReading
{
	enum class EResult : uint8
	{
		// Read whole: Names holds every name the condition reads.
		Read,
		// Longer than the engine ini's [VornicSceneLogic] MaxLuaConditionChars: not read at all.
		TooLong,
		// Nested deeper than Lua reads (200 levels): not parsed.
		TooDeep,
		// What Lua compiles of it ("return (" text ")") is not one expression read whole.
		NotOneExpression,
		// Its reading would cost more steps than it was allowed.
		OverBudget,
	};
	EResult Result = EResult::Read;
	FVornicLuaNames Names;
	// What reading it cost, counted from the text and its parse (never timed): a step for every four
	// characters lexed, for each token parsed one step and a sixteenth more for each level it is
	// nested in (about 13 steps a token at 199 levels), and a step for each token the parser's
	// prediction looked at ahead of the one it stood on. A condition refused before it was lexed cost
	// nothing; one refused after, what was read of it; one whose prediction would pass MaxSteps,
	// MaxSteps.
	int64 Steps = 0;

	bool IsRead() const { return Result == EResult::Read; }
	// Why a condition was refused, for the scene's error ("" when it was read).
	FString Describe() const;
};

class ANTLRLUAPARSER_API FVornicAntlrUtils
{
public:
	// The names a Lua condition reads, as Lua compiles it ("return (" text ")"): the head name of
	// every variable (fields after dots and method names are not heads; names in brackets, call
	// arguments and function bodies are; parameters are not), unique, letter case kept. A condition
	// is read whole or refused whole (no names): past its cap, nested deeper than Lua reads, not one
	// expression, or costing more than MaxSteps.
	static FVornicLuaReading ReadCondition(const FString& Text, int64 MaxSteps = std::numeric_limits<int64>::max());
	// ReadCondition's names, none for a refused condition.
	static FVornicLuaNames ExtractVariablesNames(const FString& Text);
};

// Reading Lua texts with the generated Lua parser.
#pragma once

#include "Containers/CaseSensitiveKeyFuncs.h"
#include "CoreMinimal.h"

// Lua names are case-sensitive: "speed" and "Speed" are two names.
using FVornicLuaNames = TSet<FString, FCaseSensitiveSetKeyFuncs>;

class ANTLRLUAPARSER_API FVornicAntlrUtils
{
public:
	// The names a Lua expression reads: the head name of every variable (fields after dots and
	// method names are not heads; names in brackets, call arguments and function bodies are;
	// parameters are not), unique, letter case kept. Only the first complete expression is read; a
	// faulty text gives the names of what could be read.
	static FVornicLuaNames ExtractVariablesNames(const FString& Text);
};

// The process command line (without the program name), as the engine keeps it: set once at start-up
// and readable from any thread; Append adds to it later.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

struct CORE_API FCommandLine
{
	// The current command line (empty before Set).
	static const TCHAR* Get();
	// The command line as first set, before any Append.
	static const TCHAR* GetOriginal();
	static bool IsInitialized();
	static bool Set(const TCHAR* NewCommandLine);
	static void Append(const TCHAR* AppendString);
	static void Reset();
	// Joins argv[1..] with spaces; an argument with a space is quoted (after its '=' for
	// "-Key=a b" forms, so FParse::Value reads it back).
	static FString BuildFromArgV(const TCHAR* Prefix, int32 ArgC, char** ArgV, const TCHAR* Suffix);
	// The current command line for log lines: its secrets hidden (Misc/Redaction.h), so the value of
	// every name=value pair whose name speaks of a key, password, token, secret or session, and the
	// credentials of the links in it, read "***".
	static FString GetForLogging();
	static FString FilterForLogging(const FString& Line);
};

// The options a program reads from its command line, each with a line of help. Every module that
// reads options lists them once in a table (a static FCommandLineOptions::FRegistration beside the
// code that reads them), so that the launcher can print them for --help, tell a misspelt option
// from one it has never heard of, and warn about options that nothing reads.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <initializer_list>

struct FCommandLineOption
{
	// The name without its dash ("scene"); names are matched without regard to case.
	const TCHAR* Name = nullptr;
	// What follows "=" in the help ("<file>"); empty for a switch.
	const TCHAR* Value = nullptr;
	const TCHAR* Help = nullptr;
};

class CORE_API FCommandLineOptions
{
public:
	// One module's table, added when the module's library is loaded. Groups print in ascending
	// Order, options in table order.
	struct CORE_API FRegistration
	{
		FRegistration(const TCHAR* Group, int32 Order, std::initializer_list<FCommandLineOption> Options);
	};

	static bool IsKnown(const FString& Name);
	// The names (without dashes) of the dashed words of the command line that no table lists, in
	// the order given, each once.
	static TArray<FString> FindUnknown(const TCHAR* CommandLine);
	// The listed option that Name most likely misspells (a letter or two wrong, missing, extra or
	// swapped), with its table's spelling; empty when no option is that close.
	static FString FindClosest(const FString& Name);
	// --help, -help or -h stands on the command line.
	static bool AsksForHelp(const TCHAR* CommandLine);
	// The help text: a usage line for Program and every table, one option a line.
	static FString Usage(const FString& Program);

	// The command line split into words at white space outside double quotes.
	static TArray<FString> SplitWords(const TCHAR* CommandLine);
};

// Miscellaneous platform services: environment variables, exit requests, CPU and machine facts.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Misc/Guid.h"

// True once something asked the engine to exit (RequestEngineExit or FPlatformMisc::RequestExit
// without force). The engine loop ends its frame loop when it sees this.
CORE_API bool IsEngineExitRequested();
// Asks the engine to exit at the end of the current frame; Reason is written to standard error.
CORE_API void RequestEngineExit(const TCHAR* ReasonString);
CORE_API void RequestEngineExit(const FString& ReasonString);
// Withdraws an exit request, and a restart asked for with it (used by tests and by a loop that restarts).
CORE_API void ResetEngineExitRequest();

struct CORE_API FPlatformMisc
{
	// The variable's value, or the empty text when it is not set.
	static FString GetEnvironmentVariable(const TCHAR* VariableName);
	// Sets the variable; an empty or null value removes it.
	static void SetEnvironmentVar(const TCHAR* VariableName, const TCHAR* Value);

	// Without force: asks the engine to exit normally (IsEngineExitRequested becomes true).
	// With force: ends the process at once with exit code 0, without running any shutdown code.
	static void RequestExit(bool Force, const TCHAR* CallSite = nullptr);
	// As RequestExit; with force the process ends with ReturnCode.
	static void RequestExitWithStatus(bool Force, uint8 ReturnCode, const TCHAR* CallSite = nullptr);
	// The status given to RequestExitWithStatus (0 when none was given).
	static uint8 GetRequestedExitCode();

	// Restarting: asks the engine to exit normally and, once it has shut down (the launch loop calls
	// ExecRequestedRestart), to run this program again with the arguments it was started with. False,
	// and nothing asked, where the process cannot read its own program and arguments.
	static bool RestartApplication();
	static bool CanRestartApplication();
	// Whether a restart is asked for, and what it runs: the program and its arguments (the program
	// name not among them).
	static bool GetRequestedRestart(FString& OutProgram, TArray<FString>& OutArguments);
	// Runs the restart asked for in place of this process: the same process id, standard streams and
	// environment; no other open file passes on. Returns only when none is asked for (true) or the
	// program could not be started (false, the request then withdrawn).
	static bool ExecRequestedRestart();

	// The CPU's marketing name ("Intel(R) Core(TM) i7-..."), its vendor ("GenuineIntel") and the
	// chipset or board name where the platform reports one ("Unknown" otherwise).
	static FString GetCPUBrand();
	static FString GetCPUVendor();
	static FString GetCPUChipset();
	// Physical cores and logical processors available to this process.
	static int32 NumberOfCores();
	static int32 NumberOfCoresIncludingHyperthreads();
	// Threads a worker pool should start: the logical processors less two, at least one.
	static int32 NumberOfWorkerThreadsToSpawn();

	// The user's locale from LC_ALL, LC_MESSAGES or LANG, as "language_COUNTRY" ("en_US" by default).
	static FString GetDefaultLocale();
	// The language part of the locale, with a hyphen before the country ("en-US").
	static FString GetDefaultLanguage();
	// The kernel release ("6.1.0-18-amd64").
	static FString GetOSVersion();
	// The distribution's name ("Debian GNU/Linux 12 (bookworm)") and the kernel release.
	static void GetOSVersions(FString& OutOSVersionLabel, FString& OutOSSubVersionLabel);

	// The machine's identifier from /etc/machine-id (zero when there is none).
	static FGuid GetMachineId();
	// The machine identifier as 32 lower-case hexadecimal digits.
	static FString GetLoginId();
	static FString GetDeviceId() { return GetLoginId(); }

	// Hardware address of the first network interface that is not a loopback and has a non-zero
	// address (interfaces in name order); empty when there is none.
	static TArray<uint8> GetMacAddress();
	// The same bytes as lower-case hexadecimal, no separators; empty when there is none.
	static FString GetMacAddressString();
	// Lower-case hexadecimal MD5 of GetMacAddressString.
	static FString GetHashedMacAddressString();

	static const TCHAR* GetPlatformName() { return TEXT("Linux"); }
	static const TCHAR* GetUBTPlatform() { return TEXT("Linux"); }
	static const TCHAR* GetDefaultPathSeparator() { return TEXT("/"); }
	static const TCHAR* GetPathVarDelimiter() { return TEXT(":"); }
	static const TCHAR* GetLineEnding() { return TEXT("\n"); }

	// Writes the text to standard error at once (no log device involved).
	static void LowLevelOutputDebugString(const TCHAR* Message);
	static bool IsDebuggerPresent();
};

// Processes, pipes, sleeping, dynamic libraries and the standard folders of the user and program.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/EventPool.h"

template <typename FuncType> class TUniqueFunction;

// A child process started by FPlatformProcess::CreateProc. Copies refer to the same process.
struct FProcHandle
{
	FProcHandle() = default;
	explicit FProcHandle(int32 InProcessId) : ProcessId(InProcessId) {}

	bool IsValid() const { return ProcessId > 0; }
	void Reset() { ProcessId = -1; }
	int32 GetProcessId() const { return ProcessId; }
	bool operator==(const FProcHandle& Other) const { return ProcessId == Other.ProcessId; }
	bool operator!=(const FProcHandle& Other) const { return ProcessId != Other.ProcessId; }

private:
	int32 ProcessId = -1;
};

struct CORE_API FPlatformProcess
{
	// Sleeps for real (also under the manual clock). Zero or negative seconds yield the thread.
	static void Sleep(float Seconds);
	static void SleepNoStats(float Seconds);
	static void YieldThread();

	static uint32 GetCurrentProcessId();
	static uint32 GetCurrentCoreNumber();

	// Host name, and the user's login name (only letters and digits unless asked otherwise).
	static const TCHAR* ComputerName();
	static const TCHAR* UserName(bool bOnlyAlphaNumeric = true);
	// Folders, each ending with '/': the user's documents folder, the user's settings folder
	// (XDG_CONFIG_HOME or ~/.config), a per-user temporary folder (TMPDIR, or a folder of mode 0700
	// under /tmp), the settings folder shared by the applications of this engine, and the folder of
	// the running executable.
	static const TCHAR* UserDir();
	static const TCHAR* UserSettingsDir();
	static const TCHAR* UserTempDir();
	static const TCHAR* UserHomeDir();
	static const TCHAR* ApplicationSettingsDir();
	static const TCHAR* BaseDir();
	// Full path of the running executable, and its file name.
	static const TCHAR* ExecutablePath();
	static const TCHAR* ExecutableName(bool bRemoveExtension = true);
	static const TCHAR* GetBinariesSubdirectory() { return TEXT("Linux"); }
	static const TCHAR* GetModulePrefix() { return TEXT("lib"); }
	static const TCHAR* GetModuleExtension() { return TEXT("so"); }
	static bool SupportsMultithreading() { return true; }

	// Runs URL (a path, or a program name looked up in PATH) with Params split into arguments the way
	// a shell splits quoted words, but without a shell: nothing in Params is expanded or executed.
	// Waits for the end and returns true when the program ran; OutReturnCode (when given) then holds
	// its exit code (128 + signal number when a signal ended it) and is left untouched otherwise.
	// Standard output and error are collected into OutStdOut/OutStdErr when given.
	static bool ExecProcess(const TCHAR* URL, const TCHAR* Params, int32* OutReturnCode, FString* OutStdOut,
		FString* OutStdErr, const TCHAR* OptionalWorkingDirectory = nullptr, bool bShouldEndWithParentProcess = false);

	// Starts URL with Params (split as for ExecProcess) and returns at once. Detached children get their
	// own session. PipeWriteChild (from CreatePipe) receives the child's standard output (and error,
	// unless PipeStdErrChild is given); PipeReadChild feeds its standard input. A negative
	// PriorityModifier lowers the child's priority. Returns an invalid handle when it cannot start.
	static FProcHandle CreateProc(const TCHAR* URL, const TCHAR* Params, bool bLaunchDetached, bool bLaunchHidden,
		bool bLaunchReallyHidden, uint32* OutProcessID, int32 PriorityModifier, const TCHAR* OptionalWorkingDirectory,
		void* PipeWriteChild, void* PipeReadChild = nullptr, void* PipeStdErrChild = nullptr);
	static bool IsProcRunning(FProcHandle& ProcessHandle);
	static void WaitForProc(FProcHandle& ProcessHandle);
	// False while the process runs; then its exit code.
	static bool GetProcReturnCode(FProcHandle& ProcHandle, int32* ReturnCode);
	// Sends the process (and with KillTree its process group) the termination signal.
	static void TerminateProc(FProcHandle& ProcessHandle, bool KillTree = false);
	// Releases the handle; a child that has ended is reaped.
	static void CloseProc(FProcHandle& ProcessHandle);
	static bool IsApplicationRunning(uint32 ProcessId);
	// True when a process with this executable name (with or without a path) runs.
	static bool IsApplicationRunning(const TCHAR* ProcName);
	static FString GetApplicationName(uint32 ProcessId);

	// An anonymous pipe; handles are released with ClosePipe.
	static bool CreatePipe(void*& ReadPipe, void*& WritePipe, bool bWritePipeLocal = false);
	static void ClosePipe(void* ReadPipe, void* WritePipe);
	// What is waiting in the pipe now (UTF-8 decoded), without blocking.
	static FString ReadPipe(void* ReadPipe);
	static bool ReadPipeToArray(void* ReadPipe, TArray<uint8>& Output);
	// Writes the message (UTF-8) followed by a line feed.
	static bool WritePipe(void* WritePipe, const FString& Message, FString* OutWritten = nullptr);
	static bool WritePipe(void* WritePipe, const uint8* Data, const int32 DataLength, int32* OutDataLength = nullptr);

	// Opens an http or https URL with the desktop's handler (xdg-open); other schemes are refused.
	static void LaunchURL(const TCHAR* URL, const TCHAR* Parms, FString* Error);
	// The same, telling when the URL was not opened: OnFailed runs once on the game thread with the
	// reason, when the URL is refused, no handler starts, or the handler ends with a failure (no
	// browser took the URL). Nothing runs when the handler opened it.
	static void LaunchURL(const TCHAR* URL, TUniqueFunction<void(const FString&)> OnFailed);
	static bool CanLaunchURL(const TCHAR* URL);

	static void* GetDllHandle(const TCHAR* Filename);
	static void FreeDllHandle(void* DllHandle);
	static void* GetDllExport(void* DllHandle, const TCHAR* ProcName);

	static FEvent* GetSynchEventFromPool(bool bIsManualReset = false) { return FEventPool::GetSynchEventFromPool(bIsManualReset); }
	static void ReturnSynchEventToPool(FEvent* Event) { FEventPool::ReturnSynchEventToPool(Event); }
	static FEvent* CreateSynchEvent(bool bIsManualReset = false) { return FEventPool::CreateSynchEvent(bIsManualReset); }
};

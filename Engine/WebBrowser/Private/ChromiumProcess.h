// The chromium process of this run: found on PATH or by the BrowserPath setting, started headless
// with a fresh profile folder (mode 0700) that also holds its settings and caches,
// its DevTools port chosen by itself; ended with its whole process group (at the latest when the
// program exits), after which the profile folder is removed.
#pragma once

#include "CoreMinimal.h"

class FChromiumProcess
{
public:
	~FChromiumProcess();

	// The program to start: Setting when it names one (a path or a name looked up in PATH), else
	// "chromium" on PATH; empty when there is none.
	static FString FindBrowser(const FString& Setting);
	// The arguments chromium is started with (without the program).
	static TArray<FString> MakeArguments(const FString& ProfileDir, bool bAsRoot);

	// Makes the profile folder and starts the program; false (one log line) when either fails.
	bool Start(const FString& Program);
	// The DevTools address once chromium wrote it into the profile folder (empty before).
	FString PollDevToolsUrl();
	// False once the process has ended (it is then reaped).
	bool IsRunning();
	// Ends the process group (terminate, then kill after a short grace) and removes the profile.
	void Stop();

	const FString& GetProfileDir() const { return ProfileDir; }
	int32 GetProcessId() const { return Pid; }

private:
	int32 Pid = -1;
	FString ProfileDir;
};

// The engine loop: start-up from the command line, the frame, and exit.
#pragma once

#include "CoreMinimal.h"

class LAUNCH_API IEngineLoop
{
public:
	virtual ~IEngineLoop() = default;
	virtual int32 Init() = 0;
	virtual void Tick() = 0;
};

class LAUNCH_API FEngineLoop : public IEngineLoop
{
public:
	FEngineLoop();
	~FEngineLoop() override;

	// Command line, log file, config, content: 0 on success.
	int32 PreInit(const TCHAR* CmdLine);
	int32 PreInit(int32 ArgC, char* ArgV[]);
	// Creates the engine and its game instance and starts the game (the default map opens).
	int32 Init() override;
	// One frame: its share of the game-thread work, tickers, the engine (travel, worlds), end of frame.
	void Tick() override;
	// Shuts the game down and destroys the engine.
	void Exit();
	// Runs frames until something asks the engine to exit; returns the exit code.
	int32 Run();

	// The frame length of -FixedFPS=N (0 when not fixed).
	double GetFixedDeltaTime() const { return FixedDeltaTime; }
	const TArray<FString>& GetExecCmds() const { return ExecCmds; }

private:
	TArray<FString> ExecCmds;
	double FixedDeltaTime = 0.0;
	double LastFrameTime = 0.0;
	class FOutputDeviceFile* LogFile = nullptr;
	struct FLaunchStdinCommands* StdinCommands = nullptr;
	bool bInitialized = false;
};

// The engine loop of this process (set while it runs).
extern LAUNCH_API FEngineLoop* GEngineLoop;

// The viewer's entry point: runs the engine loop with the process arguments.
LAUNCH_API int32 GuardedMain(int32 ArgC, char* ArgV[]);

// Facts about the running application: names, build, frame timing and what it can do.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Misc/Guid.h"

enum class EBuildConfiguration : uint8
{
	Unknown,
	Debug,
	DebugGame,
	Development,
	Shipping,
	Test
};

enum class EBuildTargetType : uint8
{
	Unknown,
	Game,
	Server,
	Client,
	Editor,
	Program
};

CORE_API const TCHAR* LexToString(EBuildConfiguration Configuration);

class CORE_API FApp
{
public:
	// The project's name ("VornicRIZiziri" unless set).
	static FString GetProjectName();
	static void SetProjectName(const TCHAR* InProjectName);
	static bool HasProjectName() { return GetProjectName().Len() > 0; }
	// The application's name: the project name.
	static FString GetName() { return GetProjectName(); }

	static const TCHAR* GetBuildVersion();
	static EBuildConfiguration GetBuildConfiguration();
	static EBuildTargetType GetBuildTargetType() { return EBuildTargetType::Game; }
	static FString GetBuildDate();
	static FString GetBranchName() { return FString(TEXT("main")); }

	// An identifier of this process run, made once.
	static FGuid GetInstanceId();
	static FGuid GetSessionId();

	// No user is present to answer prompts: "-unattended" on the command line, or set by code.
	static bool IsUnattended();
	static void SetUnattended(bool bInUnattended);

	static bool IsGame() { return true; }
	static bool IsInstalled() { return false; }
	static bool IsEngineInstalled() { return false; }
	// Whether this process draws pictures at all (false until the engine loop has a renderer, and
	// for -nullrhi and servers).
	static bool CanEverRender();
	static void SetCanEverRender(bool bInCanEverRender);
	// Whether this process ever renders audio: not on a dedicated server, not with -nosound. Where it
	// does, the audio devices mix on the engine clock into a sound card or the null output.
	static bool CanEverRenderAudio();
	static bool ShouldUseThreadingForPerformance() { return true; }
	// Whether the application is off the screen (sent to the background, as a mobile app is; on the
	// console "App.OffScreen 1"). While it is, the engine loop runs no frames. Call on the game thread:
	// a change raises FCoreDelegates' will-enter-background or has-entered-foreground event there.
	static bool IsOffScreen();
	static void SetOffScreen(bool bOffScreen);

	// Frame timing kept by the engine loop: the last frame's length, the time the frame started
	// (FPlatformTime::Seconds) and the previous frame's start.
	static double GetDeltaTime();
	static void SetDeltaTime(double Seconds);
	static double GetCurrentTime();
	static void SetCurrentTime(double Seconds);
	static double GetLastTime();
	// Moves the current time to the last time (called before a new current time is set).
	static void UpdateLastTime();
	static double GetIdleTime();
	static void SetIdleTime(double Seconds);
	static double GetFixedDeltaTime();
	static void SetFixedDeltaTime(double Seconds);
	static bool UseFixedTimeStep();
	static void SetUseFixedTimeStep(bool bVal);
};

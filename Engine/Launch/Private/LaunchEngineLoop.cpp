// The engine loop.
#include "LaunchEngineLoop.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "CoreGlobals.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/GameThread.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Internationalization/Internationalization.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineOptions.h"
#include "Misc/CoreDelegates.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceFile.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "Modules/ModuleManager.h"
#include "RenderCore.h"
#include "RendererModule.h"
#include "SceneRendering.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

FEngineLoop* GEngineLoop = nullptr;

namespace
{
	// Longest frame the loop hands to the game, so that a stall does not jump the world far ahead.
	constexpr double MaxDeltaSeconds = 0.4;
	constexpr int32 MaxFixedFPS = 1000;

	const FCommandLineOptions::FRegistration GLaunchOptions(TEXT("Program"), 100,
		{
			{TEXT("help"), nullptr, TEXT("print these options and exit (also --help, -h)")},
			{TEXT("ExecCmds"), TEXT("\"<commands>\""), TEXT("console commands to run once started, separated by \",\" or \";\"")},
			{TEXT("ConsoleStdin"), nullptr, TEXT("run every line of standard input as a console command")},
			{TEXT("abslog"), TEXT("<file>"), TEXT("write the log to this file too")},
			{TEXT("Unattended"), nullptr, TEXT("a run with no user to answer questions")},
			{TEXT("FixedFPS"), TEXT("<1-1000>"), TEXT("step the world at this fixed frame rate")},
			{TEXT("server"), nullptr, TEXT("run as a dedicated server: no player, nothing drawn")},
			{TEXT("port"), TEXT("<0-65535>"), TEXT("the port a listening map opens (7777; 0 lets the system choose)")},
		});

	// Set by SIGTERM and SIGINT: the loop ends the frame and exits as after "quit". The handler runs on
	// whichever thread takes the signal, so the flag is a lock-free atomic, and the handler leaves errno
	// as the interrupted code had it.
	std::atomic<int> GLaunchStopSignal{0};
	static_assert(std::atomic<int>::is_always_lock_free);

	void LaunchHandleStopSignal(int Signal)
	{
		const int SavedErrno = errno;
		GLaunchStopSignal.store(Signal, std::memory_order_relaxed);
		errno = SavedErrno;
	}

	void LaunchInstallStopSignals()
	{
		struct sigaction Action = {};
		Action.sa_handler = &LaunchHandleStopSignal;
		sigemptyset(&Action.sa_mask);
		sigaction(SIGTERM, &Action, nullptr);
		sigaction(SIGINT, &Action, nullptr);
	}

	// "App.OffScreen 1" takes the application off the screen (as a minimised window does), "0" brings
	// it back; each change is logged with the frame number, which stands still while off screen.
	FAutoConsoleCommand GLaunchOffScreenCommand(TEXT("App.OffScreen"), TEXT("App.OffScreen 1|0: the application leaves the screen (no frames run) or comes back"),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			if (Args.Num() != 1 || (Args[0] != TEXT("0") && Args[0] != TEXT("1")))
			{
				UE_LOG(LogInit, Warning, TEXT("App.OffScreen takes 1 or 0"));
				return;
			}
			const bool bOffScreen = Args[0] == TEXT("1");
			UE_LOG(LogInit, Log, TEXT("%s at frame %llu"), bOffScreen ? TEXT("Off screen") : TEXT("On screen"), static_cast<unsigned long long>(GFrameCounter.load()));
			FApp::SetOffScreen(bOffScreen);
		}));

	// "-ExecCmds="a, b; c"" -> {"a", "b", "c"}: commas and semicolons both separate commands.
	TArray<FString> ParseExecCmds(const TCHAR* CmdLine)
	{
		TArray<FString> Result;
		FString Value;
		if (FParse::Value(CmdLine, TEXT("-ExecCmds="), Value, false))
		{
			Value = Value.TrimStartAndEnd();
			if (Value.StartsWith(TEXT("\"")) && Value.EndsWith(TEXT("\"")) && Value.Len() >= 2)
			{
				Value = Value.Mid(1, Value.Len() - 2);
			}
			TArray<FString> Parts;
			Value.Replace(TEXT(";"), TEXT(",")).ParseIntoArray(Parts, TEXT(","), true);
			for (const FString& Part : Parts)
			{
				const FString Command = Part.TrimStartAndEnd();
				if (!Command.IsEmpty())
				{
					Result.Add(Command);
				}
			}
		}
		return Result;
	}
}

namespace
{
	// Every module has listed what it reads by now; anything else on the command line does nothing.
	void WarnAboutUnknownOptions(const TCHAR* CommandLine)
	{
		const TArray<FString> Unknown = FCommandLineOptions::FindUnknown(CommandLine);
		if (Unknown.Num() == 0)
		{
			return;
		}
		FString Names;
		for (const FString& Name : Unknown)
		{
			Names += (Names.IsEmpty() ? TEXT("-") : TEXT(", -")) + Name;
		}
		UE_LOG(LogInit, Warning, TEXT("Options this program does not know were ignored: %s (--help lists the options it reads)"), *Names);
	}

	// --help prints the options; an option that misspells a known one stops the start, since the run
	// would not do what was asked, with one line that names the option meant (the usage would bury
	// it). Returns the exit code, or -1 to go on.
	int32 CheckOptionsBeforeStart(const FString& Program, const TCHAR* CommandLine)
	{
		if (FCommandLineOptions::AsksForHelp(CommandLine))
		{
			std::fputs(TCHAR_TO_UTF8(*FCommandLineOptions::Usage(Program)), stdout);
			std::fflush(stdout);
			return 0;
		}
		for (const FString& Name : FCommandLineOptions::FindUnknown(CommandLine))
		{
			const FString Meant = FCommandLineOptions::FindClosest(Name);
			if (!Meant.IsEmpty())
			{
				const FString Line = FString::Printf(TEXT("Unknown option -%s (did you mean -%s?); %s --help lists the options\n"), *Name, *Meant, *Program);
				std::fputs(TCHAR_TO_UTF8(*Line), stderr);
				std::fflush(stderr);
				return 2;
			}
		}
		return -1;
	}
}

// "-ConsoleStdin": every line read from standard input runs as a console command at the start of
// the next frame, in order, so that a script can drive the program step by step. The reader polls,
// so it stops with the loop even when the input stays open.
struct FLaunchStdinCommands
{
	std::atomic<bool> bStop{false};
	std::thread Reader;

	FLaunchStdinCommands()
	{
		Reader = std::thread([this] {
			std::string Line;
			char Buffer[1024];
			while (!bStop.load())
			{
				pollfd In = {STDIN_FILENO, POLLIN, 0};
				const int Ready = ::poll(&In, 1, 100);
				if (Ready <= 0)
				{
					continue;
				}
				const ssize_t Read = ::read(STDIN_FILENO, Buffer, sizeof(Buffer));
				if (Read <= 0)
				{
					break;
				}
				for (ssize_t Index = 0; Index < Read; ++Index)
				{
					if (Buffer[Index] != '\n')
					{
						Line.push_back(Buffer[Index]);
						continue;
					}
					const FString Command = FString(UTF8_TO_TCHAR(Line.c_str())).TrimStartAndEnd();
					Line.clear();
					if (!Command.IsEmpty())
					{
						FGameThreadQueue::Enqueue([Command] {
							if (GEngine != nullptr)
							{
								GEngine->DeferredCommands.Add(Command);
							}
						});
					}
				}
			}
		});
	}

	~FLaunchStdinCommands()
	{
		bStop.store(true);
		if (Reader.joinable())
		{
			Reader.join();
		}
	}
};

FEngineLoop::FEngineLoop() = default;

FEngineLoop::~FEngineLoop()
{
	delete StdinCommands;
	StdinCommands = nullptr;
	if (LogFile != nullptr)
	{
		GLog->RemoveOutputDevice(LogFile);
		delete LogFile;
		LogFile = nullptr;
	}
	if (GEngineLoop == this)
	{
		GEngineLoop = nullptr;
	}
}

int32 FEngineLoop::PreInit(int32 ArgC, char* ArgV[])
{
	const FString CmdLine = FCommandLine::BuildFromArgV(nullptr, ArgC, ArgV, nullptr);
	return PreInit(*CmdLine);
}

int32 FEngineLoop::PreInit(const TCHAR* CmdLine)
{
	GEngineLoop = this;
	SetGameThread();
	FCommandLine::Set(CmdLine ? CmdLine : TEXT(""));
	const TCHAR* Cmd = FCommandLine::Get();

	FString LogPath;
	if (FParse::Value(Cmd, TEXT("-abslog="), LogPath))
	{
		LogPath = LogPath.TrimStartAndEnd();
		if (!LogPath.IsEmpty())
		{
			LogFile = new FOutputDeviceFile(LogPath, false);
			GLog->AddOutputDevice(LogFile);
		}
	}
	if (FParse::Param(Cmd, TEXT("Unattended")))
	{
		FApp::SetUnattended(true);
	}
	// "-server": a dedicated server. It is no client, so it has no local player and draws nothing.
	if (FParse::Param(Cmd, TEXT("server")))
	{
		GIsClient = false;
		GIsServer = true;
	}
	// "-port=N": the port that maps opened for listening use (7777 unless given; 0 lets the
	// system choose a free one).
	int32 Port = 0;
	if (FParse::Value(Cmd, TEXT("-port="), Port))
	{
		if (Port >= 0 && Port <= 65535)
		{
			FURL::UrlConfigPort = Port;
		}
		else
		{
			UE_LOG(LogInit, Warning, TEXT("-port=%d is out of range (0..65535) and ignored"), Port);
		}
	}
	// Secrets given on the command line (login keys, tokens) never reach the log.
	UE_LOG(LogInit, Log, TEXT("Command line: %s"), *FCommandLine::GetForLogging());
	if (IsRunningDedicatedServer())
	{
		UE_LOG(LogInit, Log, TEXT("Running as a dedicated server: no local player and no viewport"));
	}
	int32 FixedFPS = 0;
	if (FParse::Value(Cmd, TEXT("-FixedFPS="), FixedFPS))
	{
		if (FixedFPS > 0 && FixedFPS <= MaxFixedFPS)
		{
			FixedDeltaTime = 1.0 / FixedFPS;
			FApp::SetUseFixedTimeStep(true);
			FApp::SetFixedDeltaTime(FixedDeltaTime);
			UE_LOG(LogInit, Log, TEXT("Fixed frame rate: %d frames per second"), FixedFPS);
		}
		else
		{
			UE_LOG(LogInit, Warning, TEXT("-FixedFPS=%d is out of range (1..%d) and ignored"), FixedFPS, MaxFixedFPS);
		}
	}
	ExecCmds = ParseExecCmds(Cmd);

	FConfigCacheIni::InitializeConfigSystem();
	// The culture: "-culture=", else the user's or the project's settings, else the system's.
	FInternationalization::Get().InitializeCurrentCulture();
	UE_LOG(LogInit, Log, TEXT("Project folder: %s"), *FPaths::ProjectDir());
	FContentRegistry::Get().Scan();
	FContentRegistry::Get().InstallAssetLoader();
	// The program's modules and plug-ins start once the configuration is read, before the engine.
	if (const int32 Failed = FModuleManager::Get().LoadAllRegisteredModules())
	{
		UE_LOG(LogInit, Warning, TEXT("%d module(s) could not be started"), Failed);
	}
	FString Started;
	for (const FName& Name : FModuleManager::Get().GetLoadedModuleNames())
	{
		Started += (Started.IsEmpty() ? TEXT("") : TEXT(", ")) + Name.ToString();
	}
	UE_LOG(LogInit, Log, TEXT("Modules started: %s"), *Started);
	WarnAboutUnknownOptions(Cmd);
	// Pictures: a window, an off-screen device, or none (-nullrhi, servers); a device that cannot
	// be opened leaves the null renderer. A window on a display that does not answer ends the start:
	// nobody would see what is drawn.
	const FRendererStartOptions Pictures = FRendererModule::ChooseOptions(Cmd);
	if (!FRendererModule::Start(Pictures) && !Pictures.bFallBackOffScreen)
	{
		FPlatformMisc::RequestExitWithStatus(false, 1, TEXT("FRendererModule"));
		return 1;
	}
	FApp::SetCanEverRender(FRendererModule::IsRunning());
	// The UI application: its windows (the game viewport's among them) take the window's input
	// first and are painted every frame. A dedicated server has no UI.
	if (!IsRunningDedicatedServer())
	{
		FSlateApplication::Create();
	}
	return 0;
}

int32 FEngineLoop::Init()
{
	UGameEngine* Engine = NewObject<UGameEngine>(GetTransientPackage());
	Engine->AddToRoot();
	GEngine = Engine;
	if (FixedDeltaTime > 0.0)
	{
		Engine->bUseFixedFrameRate = true;
		Engine->FixedFrameRate = static_cast<float>(1.0 / FixedDeltaTime);
	}
	Engine->bTickSlateApplication = FSlateApplication::IsInitialized();
	Engine->Init(this);
	Engine->DeferredCommands.Append(ExecCmds);
	if (FParse::Param(FCommandLine::Get(), TEXT("ConsoleStdin")) && StdinCommands == nullptr)
	{
		StdinCommands = new FLaunchStdinCommands();
	}
	UE_LOG(LogInit, Log, TEXT("Engine is initialized."));
	// Modules that wait for a running engine (renderer extensions) set up now.
	FCoreDelegates::OnPostEngineInit.Broadcast();
	Engine->Start();
	LastFrameTime = FPlatformTime::Seconds();
	bInitialized = true;
	return 0;
}

void FEngineLoop::Tick()
{
	// Off the screen nothing is rendered and the world stands still: no frame runs and the frame
	// counter stays. Work handed to the game thread, console commands and the window's events are
	// still taken, so that a script or the desktop restoring the window can bring the application back.
	if (FApp::IsOffScreen())
	{
		FPlatformProcess::Sleep(0.01f);
		if (ISceneRenderer* Renderer = GetSceneRenderer())
		{
			Renderer->PumpEvents();
		}
		FGameThreadQueue::RunFrame();
		if (GEngine != nullptr)
		{
			GEngine->TickDeferredCommands();
		}
		LastFrameTime = FPlatformTime::Seconds();
		return;
	}
	// Frame pacing: with a cap (t.MaxFPS, -FixedFPS, a server's tick rate) wait, sleeping, for the
	// frame's time; without one the next frame starts at once. Then measure the delta.
	const float MaxTickRate = GEngine != nullptr ? GEngine->GetMaxTickRate(static_cast<float>(FApp::GetDeltaTime())) : 0.f;
	if (MaxTickRate > 0.f)
	{
		const double Wait = LastFrameTime + 1.0 / MaxTickRate - FPlatformTime::Seconds();
		if (Wait > 0.0)
		{
			FPlatformProcess::Sleep(static_cast<float>(Wait));
		}
	}
	const double FrameStart = FPlatformTime::Seconds();
	double Delta = FixedDeltaTime > 0.0 ? FixedDeltaTime : FMath::Min(FrameStart - LastFrameTime, MaxDeltaSeconds);
	LastFrameTime = FrameStart;
	FApp::SetDeltaTime(Delta);
	FApp::SetCurrentTime(FrameStart);

	// The frame's share of the work handed to the game thread: what was queued when it began, within
	// the queue's budget; the rest waits for the next frame.
	FGameThreadQueue::RunFrame();
	FTSTicker::GetCoreTicker().Tick(static_cast<float>(Delta));
	if (GEngine != nullptr)
	{
		GEngine->Tick(static_cast<float>(Delta), false);
	}
	// End of frame: the safe point for destroying objects.
	CollectGarbage();
	// The game thread's share of the frame: its work without the drawing (measured by the engine).
	const uint32 FrameCycles = uint32((FPlatformTime::Seconds() - FrameStart) / FPlatformTime::GetSecondsPerCycle());
	GGameThreadTime = FrameCycles > GRenderThreadTime ? FrameCycles - GRenderThreadTime : 0;
	GFrameCounter.fetch_add(1);
}

void FEngineLoop::Exit()
{
	UE_LOG(LogExit, Log, TEXT("Preparing to exit."));
	delete StdinCommands;
	StdinCommands = nullptr;
	if (GEngine != nullptr)
	{
		UEngine* Engine = GEngine;
		Engine->PreExit();
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		GEngine = nullptr;
	}
	CollectGarbage();
	// What is still queued for the game thread runs, and what that queues, for at most a while.
	FGameThreadQueue::RunAtExit();
	FSlateApplication::Shutdown();
	FRendererModule::Stop();
	FModuleManager::Get().UnloadModulesAtShutdown();
	// The workers end here, before the process's static objects (settings, ini names) are destroyed:
	// what they still run (a web answer being read, say) reads settings through them.
	FTaskGraphInterface::ShutdownForExit();
	FQueuedThreadPool::ShutdownGlobalPools();
	UE_LOG(LogExit, Log, TEXT("Exiting."));
	GLog->Flush();
	bInitialized = false;
}

int32 FEngineLoop::Run()
{
	while (!IsEngineExitRequested())
	{
		if (const int Signal = GLaunchStopSignal.load(std::memory_order_relaxed))
		{
			UE_LOG(LogExit, Log, TEXT("Exit requested by signal %d"), Signal);
			RequestEngineExit(TEXT("Signal"));
			break;
		}
		Tick();
	}
	return FPlatformMisc::GetRequestedExitCode();
}

int32 GuardedMain(int32 ArgC, char* ArgV[])
{
	// A stop signal (a service manager's, a test's, Ctrl+C) ends the process through the normal
	// shutdown, so logs are flushed and the program's state is saved.
	LaunchInstallStopSignals();
	const FString Program = ArgC > 0 && ArgV && ArgV[0] ? FPaths::GetCleanFilename(FString(UTF8_TO_TCHAR(ArgV[0]))) : FString(TEXT("VornicRIZiziri"));
	if (const int32 Early = CheckOptionsBeforeStart(Program, *FCommandLine::BuildFromArgV(nullptr, ArgC, ArgV, nullptr)); Early >= 0)
	{
		return Early;
	}
	FEngineLoop Loop;
	if (Loop.PreInit(ArgC, ArgV) != 0)
	{
		// What started (the modules) is stopped again.
		Loop.Exit();
		return 1;
	}
	if (Loop.Init() != 0)
	{
		Loop.Exit();
		return 1;
	}
	Loop.Run();
	Loop.Exit();
	// A restart asked for while running: the program starts again in this process, now that the
	// engine has shut down (saved its state, closed its files and ports).
	if (!FPlatformMisc::ExecRequestedRestart())
	{
		return 1;
	}
	// Read after the shutdown: a run that ends unfinished (stopped by a signal) says so while it
	// shuts down.
	return FPlatformMisc::GetRequestedExitCode();
}

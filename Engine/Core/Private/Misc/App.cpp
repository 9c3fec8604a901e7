/*
 * Holds the process-wide application settings, such as the project name, run flags and frame
 * times, in one state object built on first use. The flags and times are separate atomics that can
 * be read from any thread without a lock, while the name is guarded by a mutex. Some answers also
 * depend on the command line, which is parsed again at each call.
 */
#include "Misc/App.h"

#include "CoreGlobals.h"

#include "Misc/CommandLine.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"

#include <atomic>
#include <mutex>
#include <string>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GAppOptions(TEXT("Program"), 100,
	{
		{TEXT("nosound"), nullptr, TEXT("play no sound (unless -enablesound)")},
	});

namespace
{
	// Each atomic stands alone: a reader may see a new CurrentTime beside an old LastTime. The
	// mutex covers ProjectName only.
	struct FAppState
	{
		std::mutex Mutex;
		std::u16string ProjectName = u"VornicRIZiziri";
		std::atomic<bool> bUnattended{false};
		std::atomic<bool> bCanEverRender{false};
		std::atomic<bool> bOffScreen{false};
		std::atomic<double> DeltaTime{1.0 / 30.0};
		std::atomic<double> CurrentTime{0.0};
		std::atomic<double> LastTime{0.0};
		std::atomic<double> IdleTime{0.0};
		std::atomic<double> FixedDeltaTime{1.0 / 30.0};
		std::atomic<bool> bUseFixedTimeStep{false};
	};

	FAppState& State()
	{
		// A function-local static is built once even when threads race, and is ready for static
		// initialisers in other files.
		static FAppState Instance;
		return Instance;
	}
}

const TCHAR* LexToString(EBuildConfiguration Configuration)
{
	switch (Configuration)
	{
	case EBuildConfiguration::Debug: return TEXT("Debug");
	case EBuildConfiguration::DebugGame: return TEXT("DebugGame");
	case EBuildConfiguration::Development: return TEXT("Development");
	case EBuildConfiguration::Shipping: return TEXT("Shipping");
	case EBuildConfiguration::Test: return TEXT("Test");
	default: return TEXT("Unknown");
	}
}

FString FApp::GetProjectName()
{
	FAppState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	// The copy is made while the lock is held, so a later SetProjectName cannot change the string
	// the caller got.
	return FString(int32(S.ProjectName.size()), S.ProjectName.data());
}

void FApp::SetProjectName(const TCHAR* InProjectName)
{
	FAppState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	// Null clears the name, since a std::u16string cannot be built from a null pointer.
	S.ProjectName = InProjectName ? std::u16string(InProjectName) : std::u16string();
}

const TCHAR* FApp::GetBuildVersion()
{
	// The project's version, given by the build (the one place it is written).
	return VORNIC_VERSION;
}

EBuildConfiguration FApp::GetBuildConfiguration()
{
#if defined(NDEBUG)
	// Only NDEBUG is consulted, so the answer is Development or Debug and never one of the other
	// values.
	return EBuildConfiguration::Development;
#else
	return EBuildConfiguration::Debug;
#endif
}

FString FApp::GetBuildDate()
{
	// The date on which this file was compiled; a build that does not recompile it keeps the
	// earlier date.
	return FString(__DATE__);
}

FGuid FApp::GetInstanceId()
{
	// Drawn at the first call and then fixed for the life of the process. The session id below is
	// a separate draw.
	static const FGuid Id = FGuid::NewGuid();
	return Id;
}

FGuid FApp::GetSessionId()
{
	static const FGuid Id = FGuid::NewGuid();
	return Id;
}

bool FApp::IsUnattended()
{
	// Either source is enough, so SetUnattended(false) does not override the command line.
	return State().bUnattended.load() || FParse::Param(FCommandLine::Get(), TEXT("unattended"));
}
void FApp::SetUnattended(bool bInUnattended) { State().bUnattended.store(bInUnattended); }

bool FApp::CanEverRenderAudio()
{
	return !IsRunningDedicatedServer() && !FParse::Param(FCommandLine::Get(), TEXT("nosound"));
}
bool FApp::CanEverRender() { return State().bCanEverRender.load(); }
void FApp::SetCanEverRender(bool bInCanEverRender) { State().bCanEverRender.store(bInCanEverRender); }

bool FApp::IsOffScreen() { return State().bOffScreen.load(); }
void FApp::SetOffScreen(bool bOffScreen)
{
	// The exchange stores the value and returns the old one in a single step, so when several
	// threads set the same value only one goes on to broadcast.
	if (State().bOffScreen.exchange(bOffScreen) == bOffScreen)
	{
		return;
	}
	if (bOffScreen)
	{
		FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Broadcast();
	}
	else
	{
		FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	}
}
double FApp::GetDeltaTime() { return State().DeltaTime.load(); }
void FApp::SetDeltaTime(double Seconds) { State().DeltaTime.store(Seconds); }
double FApp::GetCurrentTime() { return State().CurrentTime.load(); }
void FApp::SetCurrentTime(double Seconds) { State().CurrentTime.store(Seconds); }
double FApp::GetLastTime() { return State().LastTime.load(); }
// Call this before SetCurrentTime for a new frame: with CurrentTime at 10.0 and 10.5 to come,
// LastTime then becomes 10.0. Called afterwards, both would be 10.5.
void FApp::UpdateLastTime() { State().LastTime.store(State().CurrentTime.load()); }
double FApp::GetIdleTime() { return State().IdleTime.load(); }
void FApp::SetIdleTime(double Seconds) { State().IdleTime.store(Seconds); }
double FApp::GetFixedDeltaTime() { return State().FixedDeltaTime.load(); }
void FApp::SetFixedDeltaTime(double Seconds) { State().FixedDeltaTime.store(Seconds); }
bool FApp::UseFixedTimeStep() { return State().bUseFixedTimeStep.load(); }
void FApp::SetUseFixedTimeStep(bool bVal) { State().bUseFixedTimeStep.store(bVal); }

// The engine test fixture.
#include "Tests/EngineTestFixture.h"

#include "CoreGlobals.h"
#include "Engine/ContentRegistry.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

FTestWorld::FTestWorld()
{
	Start(FOptions());
}

FTestWorld::FTestWorld(const FOptions& InOptions)
{
	Start(InOptions);
}

void FTestWorld::Start(const FOptions& InOptions)
{
	Options = InOptions;
	// Only one fixture can be alive at a time, since it installs its engine in the global GEngine.
	check(GEngine == nullptr);
	// From here time moves only when Tick advances the clock, which makes timing in tests
	// repeatable.
	FPlatformTime::EnableManualClock();
	ResetEngineExitRequest();
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	// The registry outlives the fixture, so only the first fixture that wants content pays for the
	// scan.
	if (Options.bScanContent && !FContentRegistry::Get().IsScanned())
	{
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	Engine = NewObject<UGameEngine>(GetTransientPackage());
	// Tick collects garbage every frame; the root reference keeps the engine alive until the
	// destructor removes it.
	Engine->AddToRoot();
	GEngine = Engine;
	// Init without the configured game instance class when the test names its own.
	Engine->UEngine::Init(nullptr);
	UClass* GameInstanceClass = Options.GameInstanceClass ? Options.GameInstanceClass : UGameInstance::StaticClass();
	Engine->GameInstance = NewObject<UGameInstance>(Engine, GameInstanceClass);
	Engine->GameInstance->InitializeStandalone();
	if (UWorld* World = GetWorld())
	{
		// The net mode is set before actors are initialized or play begins, so they already see
		// it.
		World->SetNetMode(Options.NetMode);
	}
	if (!Options.Map.IsEmpty())
	{
		FString Error;
		FURL DefaultURL(nullptr);
		GEngine->Browse(*Engine->GameInstance->GetWorldContext(), FURL(&DefaultURL, *Options.Map, TRAVEL_Absolute), Error);
		// Browse may have replaced the world, and the new one has not been given the requested net
		// mode.
		if (UWorld* World = GetWorld())
		{
			World->SetNetMode(Options.NetMode);
		}
	}
	else if (UWorld* World = GetWorld())
	{
		World->InitializeActorsForPlay(FURL(nullptr));
		// This option matters only without a map; on the map path starting play is left to Browse.
		if (Options.bBeginPlay)
		{
			World->BeginPlay();
		}
	}
}

FTestWorld::~FTestWorld()
{
	if (Engine != nullptr)
	{
		// The engine shuts down while it is still rooted and still GEngine, so code run by PreExit
		// can reach it.
		Engine->PreExit();
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		if (GEngine == Engine)
		{
			GEngine = nullptr;
		}
		Engine = nullptr;
	}
	// The collection runs after GEngine and the root reference are gone, so the engine does not
	// linger into the next test.
	CollectGarbage();
	ResetEngineExitRequest();
}

UGameInstance* FTestWorld::GetGameInstance() const
{
	return Engine ? Engine->GameInstance.Get() : nullptr;
}

UWorld* FTestWorld::GetWorld() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

void FTestWorld::Tick(float DeltaSeconds)
{
	++FrameCount;
	GFrameCounter.fetch_add(1);
	FPlatformTime::AdvanceManualClock(DeltaSeconds);
	FApp::SetDeltaTime(DeltaSeconds);
	// Clock, delta time, queued game thread work and tickers all come before the engine tick, so
	// the world sees their results in the same frame.
	FGameThreadQueue::Drain();
	FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
	if (Engine != nullptr)
	{
		// A new world may reuse the old one's memory: compare through a weak reference.
		TWeakObjectPtr<UWorld> Before(GetWorld());
		Engine->Tick(DeltaSeconds, false);
		// The weak pointer is dead when the tick replaced the world, and also when there was none
		// before; either way the current world needs its net mode.
		if (!Before.IsValid() && GetWorld() != nullptr)
		{
			GetWorld()->SetNetMode(Options.NetMode);
		}
	}
	CollectGarbage();
}

void FTestWorld::TickFrames(int32 NumFrames, float DeltaSeconds)
{
	for (int32 I = 0; I < NumFrames; ++I)
	{
		Tick(DeltaSeconds);
	}
}

void FTestWorld::TickFor(float Seconds, float DeltaSeconds)
{
	if (DeltaSeconds <= 0.f)
	{
		return;
	}
	// The small subtraction absorbs float error: a quotient of 10.00001 gives 10 frames and not
	// 11. A real remainder still rounds up, so 0.25 s at 0.1 s runs 3 frames, and 0 s runs none.
	const int32 Frames = FMath::CeilToInt32(Seconds / DeltaSeconds - 1e-4f);
	TickFrames(Frames, DeltaSeconds);
}

bool FTestWorld::Travel(const FString& URL)
{
	UWorld* Before = GetWorld();
	if (Before == nullptr)
	{
		return false;
	}
	TWeakObjectPtr<UWorld> WeakBefore(Before);
	Engine->SetClientTravel(Before, *URL, TRAVEL_Absolute);
	// One zero-length tick carries out the travel without moving the clock, though it does count
	// as a frame.
	Tick(0.0f);
	// Success needs both the old world gone and a new one present; a failed travel that keeps the
	// old world returns false.
	return !WeakBefore.IsValid() && GetWorld() != nullptr;
}

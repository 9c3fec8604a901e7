// The in-process server and clients for tests.
#include "Tests/NetTestSession.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "CoreGlobals.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "LoopbackNetDriver.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Each session that names no port takes the next number, 17100, then 17101, so sessions that
	// follow each other in one process do not share a port.
	int32 GNextTestPort = 17100;
}

FNetTestSession::FNetTestSession(const FOptions& InOptions) : Options(InOptions)
{
	// One session at a time: it owns GEngine, and the destructor clears it for the next one.
	check(GEngine == nullptr);
	// From here on, time moves only by what Tick and TickServer add, so timeouts depend on frames
	// ticked and not on the speed of the machine.
	FPlatformTime::EnableManualClock();
	ResetEngineExitRequest();
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	// The scan and the asset loader belong to the process and outlive the session, so later
	// sessions skip this step.
	if (!FContentRegistry::Get().IsScanned())
	{
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	// Has to be set before the server listens or a client connects, as that is when a driver of
	// this class is created. The destructor sets it back to null.
	UGameNetDriver::SetDefaultDriverClass(Options.DriverClass ? Options.DriverClass : ULoopbackNetDriver::StaticClass());
	Engine = NewObject<UGameEngine>(GetTransientPackage());
	// Tick collects garbage every frame, so the engine and each game instance are rooted for as
	// long as the session lives.
	Engine->AddToRoot();
	GEngine = Engine;
	// The qualified call runs the base class's Init alone and passes by any override in
	// UGameEngine.
	Engine->UEngine::Init(nullptr);

	// Each machine has its own game instance and world context; packages keep their worlds apart.
	if (Options.bStartServer)
	{
		ServerInstance = NewObject<UGameInstance>(Engine, Options.ServerGameInstanceClass ? Options.ServerGameInstanceClass : UGameInstance::StaticClass());
		ServerInstance->AddToRoot();
		ServerInstance->InitializeStandalone(FName(TEXT("NetServer")));
		ServerInstance->GetWorldContext()->PIEInstance = 0;
		// Only a negative port asks for the next free number; 0 is handed to the driver as it is.
		Port = Options.Port >= 0 ? Options.Port : GNextTestPort++;
		FString Error;
		FURL DefaultURL(nullptr);
		FURL MapURL(&DefaultURL, *Options.Map, TRAVEL_Absolute);
		Engine->Browse(*ServerInstance->GetWorldContext(), MapURL, Error);
		if (UWorld* World = GetServerWorld())
		{
			if (Options.bDedicatedServer)
			{
				// The mode is set before listening starts, so the driver finds a dedicated server
				// from the beginning.
				World->SetNetMode(NM_DedicatedServer);
			}
			FURL ListenURL = World->URL;
			ListenURL.Port = Port;
			if (!Options.ListenOptions.IsEmpty())
			{
				ListenURL.AddOption(*Options.ListenOptions);
			}
			FString ListenError;
			auto& Listen = UE::Net::FNetHooks::Listen();
			if (!Listen || !Listen(World, ListenURL, ListenError))
			{
				// A failure is only logged and the session is still built. ServerAddress then
				// stays empty and GetServerAddress falls back to the local address with Port.
				UE_LOG(LogTemp, Error, TEXT("The test server could not listen: %s"), *ListenError);
			}
			else if (UNetDriver* Driver = World->GetNetDriver())
			{
				ServerAddress = Driver->LowLevelGetNetworkNumber();
			}
		}
	}
	// Clients are set up but not connected; a test calls ConnectClient or StartConnect for that.
	// Client 0 gets PIEInstance 1, since 0 is the server's.
	for (int32 I = 0; I < Options.NumClients; ++I)
	{
		UGameInstance* Client = NewObject<UGameInstance>(Engine, Options.ClientGameInstanceClass ? Options.ClientGameInstanceClass : UGameInstance::StaticClass());
		Client->AddToRoot();
		Client->InitializeStandalone(FName(*FString::Printf(TEXT("NetClient%d"), I)));
		Client->GetWorldContext()->PIEInstance = I + 1;
		FString PlayerError;
		Client->CreateLocalPlayer(0, PlayerError, false);
		ClientInstances.Add(Client);
	}
}

// Takes things down from the outside in: net drivers and pending connections, then the instances,
// then the engine. The collection comes last, when nothing is rooted any more.
FNetTestSession::~FNetTestSession()
{
	TArray<UGameInstance*> All = ClientInstances;
	if (ServerInstance != nullptr)
	{
		All.Add(ServerInstance);
	}
	for (UGameInstance* Instance : All)
	{
		UWorld* World = Instance ? Instance->GetWorld() : nullptr;
		if (UNetDriver* Driver = World ? World->GetNetDriver() : nullptr)
		{
			Driver->Shutdown();
			// The world lets go of its driver before the driver is marked as garbage, so nothing
			// later in the teardown reaches it through the world.
			World->SetNetDriver(nullptr);
			Driver->RemoveFromRoot();
			Driver->MarkAsGarbage();
		}
		if (FWorldContext* Context = Instance ? Instance->GetWorldContext() : nullptr)
		{
			// A client that was still connecting has its connection in a pending game, not yet in
			// its world, so the loop step above does not find it.
			if (UPendingNetGame* Pending = Context->PendingNetGame)
			{
				Pending->Shutdown();
				Pending->RemoveFromRoot();
				Pending->MarkAsGarbage();
				Context->PendingNetGame = nullptr;
			}
		}
	}
	// Subsystems (tickers, workers) stop before the instances go. An instance that a test already
	// shut down has no world context left and is not shut down again.
	for (UGameInstance* Instance : All)
	{
		if (Instance != nullptr && Instance->GetWorldContext() != nullptr)
		{
			Instance->Shutdown();
		}
	}
	for (UGameInstance* Instance : All)
	{
		if (Instance != nullptr)
		{
			Instance->RemoveFromRoot();
		}
	}
	if (Engine != nullptr)
	{
		Engine->PreExit();
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		if (GEngine == Engine)
		{
			GEngine = nullptr;
		}
		Engine = nullptr;
	}
	UGameNetDriver::SetDefaultDriverClass(nullptr);
	CollectGarbage();
	ResetEngineExitRequest();
}

UGameInstance* FNetTestSession::GetClientGameInstance(int32 Index) const
{
	return ClientInstances.IsValidIndex(Index) ? ClientInstances[Index] : nullptr;
}

UWorld* FNetTestSession::GetServerWorld() const
{
	return ServerInstance ? ServerInstance->GetWorld() : nullptr;
}

UWorld* FNetTestSession::GetClientWorld(int32 Index) const
{
	UGameInstance* Instance = GetClientGameInstance(Index);
	return Instance ? Instance->GetWorld() : nullptr;
}

ULoopbackNetDriver* FNetTestSession::GetServerDriver() const
{
	UWorld* World = GetServerWorld();
	// The cast gives null when the session runs another transport; GetServerNetDriver works for
	// any UGameNetDriver.
	return World ? Cast<ULoopbackNetDriver>(World->GetNetDriver()) : nullptr;
}

ULoopbackNetDriver* FNetTestSession::GetClientDriver(int32 Index) const
{
	UWorld* World = GetClientWorld(Index);
	return World ? Cast<ULoopbackNetDriver>(World->GetNetDriver()) : nullptr;
}

FString FNetTestSession::GetServerAddress() const
{
	return ServerAddress.IsEmpty() ? FString::Printf(TEXT("127.0.0.1:%d"), Port) : ServerAddress;
}

UGameNetDriver* FNetTestSession::GetServerNetDriver() const
{
	UWorld* World = GetServerWorld();
	return World ? Cast<UGameNetDriver>(World->GetNetDriver()) : nullptr;
}

UGameNetDriver* FNetTestSession::GetClientNetDriver(int32 Index) const
{
	UWorld* World = GetClientWorld(Index);
	return World ? Cast<UGameNetDriver>(World->GetNetDriver()) : nullptr;
}

// Clock and frame counter move first, so queued tasks, tickers and worlds all see the new time.
// The engine's tick then runs server and clients together. Objects that nothing refers to are gone
// when this returns.
void FNetTestSession::Tick(float DeltaSeconds)
{
	GFrameCounter.fetch_add(1);
	FPlatformTime::AdvanceManualClock(DeltaSeconds);
	FApp::SetDeltaTime(DeltaSeconds);
	FGameThreadQueue::Drain();
	FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
	if (Engine != nullptr)
	{
		Engine->Tick(DeltaSeconds, false);
	}
	CollectGarbage();
}

// Ticks the server's world alone: no tickers, no clients, no garbage collection. The clock is
// shared, so time passes for the clients as well.
void FNetTestSession::TickServer(float DeltaSeconds)
{
	GFrameCounter.fetch_add(1);
	FPlatformTime::AdvanceManualClock(DeltaSeconds);
	FApp::SetDeltaTime(DeltaSeconds);
	FGameThreadQueue::Drain();
	if (UWorld* World = GetServerWorld())
	{
		World->Tick(LEVELTICK_All, DeltaSeconds);
	}
}

void FNetTestSession::TickFrames(int32 NumFrames, float DeltaSeconds)
{
	for (int32 I = 0; I < NumFrames; ++I)
	{
		Tick(DeltaSeconds);
	}
}

bool FNetTestSession::TickUntil(TFunctionRef<bool()> Condition, int32 MaxFrames)
{
	for (int32 I = 0; I < MaxFrames; ++I)
	{
		if (Condition())
		{
			return true;
		}
		Tick();
	}
	// The condition is tested before each frame and once more after the last: with MaxFrames 3
	// there are at most 3 ticks and 4 tests, and with 0 a single test.
	return Condition();
}

void FNetTestSession::StartConnect(int32 Index, const FString& ClientOptions)
{
	UWorld* World = GetClientWorld(Index);
	if (World == nullptr || Engine == nullptr)
	{
		return;
	}
	FString URL = GetServerAddress();
	if (!ClientOptions.IsEmpty())
	{
		// Options may come with or without their leading question mark: "Name=A" and "?Name=A"
		// give the same URL.
		URL += ClientOptions.StartsWith(TEXT("?")) ? ClientOptions : TEXT("?") + ClientOptions;
	}
	Engine->SetClientTravel(World, *URL, TRAVEL_Absolute);
}

bool FNetTestSession::ConnectClient(int32 Index, const FString& ClientOptions)
{
	StartConnect(Index, ClientOptions);
	// Waits for both ends, since the client's controller may exist before the server can be asked
	// for its own. With no server in this session, the client's side alone decides.
	return TickUntil([this, Index]() { return GetClientController(Index) != nullptr && (ServerInstance == nullptr || GetServerControllerOf(Index) != nullptr); });
}

bool FNetTestSession::ConnectAllClients()
{
	// Clients join one after another, so they arrive in the order of their index, and the first
	// that fails ends the loop.
	for (int32 I = 0; I < ClientInstances.Num(); ++I)
	{
		if (!ConnectClient(I))
		{
			return false;
		}
	}
	return true;
}

APlayerController* FNetTestSession::GetClientController(int32 Index) const
{
	UGameInstance* Instance = GetClientGameInstance(Index);
	ULocalPlayer* Player = Instance ? Instance->GetFirstGamePlayer() : nullptr;
	UWorld* World = GetClientWorld(Index);
	APlayerController* PC = Player ? Player->PlayerController : nullptr;
	// A controller counts only in a world that runs as a network client. The one a local player
	// may have from a standalone map, or from a world already left, is thus not taken for a
	// finished connection.
	return (PC != nullptr && IsValid(PC) && World != nullptr && World->GetNetMode() == NM_Client && PC->GetWorld() == World) ? PC : nullptr;
}

APlayerController* FNetTestSession::GetServerControllerOf(int32 Index) const
{
	APlayerController* ClientPC = GetClientController(Index);
	UGameNetDriver* ClientDriver = GetClientNetDriver(Index);
	UGameNetDriver* ServerDriver = GetServerNetDriver();
	if (ClientPC == nullptr || ClientDriver == nullptr || ServerDriver == nullptr)
	{
		return nullptr;
	}
	// Both drivers name one object by the same identity, so the client's number for its controller
	// finds the server's.
	return Cast<APlayerController>(ServerDriver->GetObjectFromNetGUID(ClientDriver->GetNetGUID(ClientPC)));
}

UObject* FNetTestSession::FindClientCopy(int32 Index, const UObject* ServerObject) const
{
	UGameNetDriver* ClientDriver = GetClientNetDriver(Index);
	UGameNetDriver* ServerDriver = GetServerNetDriver();
	if (ClientDriver == nullptr || ServerDriver == nullptr || ServerObject == nullptr)
	{
		return nullptr;
	}
	const uint32 Guid = ServerDriver->GetNetGUID(ServerObject);
	// An identity of 0 means the server's driver does not know the object, so there is no copy to
	// look for.
	return Guid != 0 ? ClientDriver->GetObjectFromNetGUID(Guid) : nullptr;
}

// The engine: world contexts, travel, console commands, failures and on-screen messages.
#include "Engine/Engine.h"
#include "EngineGlobals.h"

#include "Engine/ContentRegistry.h"
#include "Engine/GameEngine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/WindowMode.h"
#include "Framework/Application/SlateApplication.h"
#include "Misc/CommandLine.h"
#include "Slate/SceneViewport.h"
#include "SceneRendering.h"
#include "Engine/NetDriver.h"
#include "Engine/PendingNetGame.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "Framework/GameFrameworkBridge.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "IInputDevice.h"
#include "IXRTrackingSystem.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/OutputDevice.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Tickable.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Redaction.h"

UEngine* GEngine = nullptr;

void FWorldContext::SetCurrentWorld(UWorld* World)
{
	ThisCurrentWorld = World;
	if (World != nullptr && OwningGameInstance != nullptr)
	{
		World->SetGameInstance(OwningGameInstance);
	}
}

UEngine::UEngine() = default;

UEngine::~UEngine()
{
	for (FWorldContext* Context : WorldList)
	{
		delete Context;
	}
	WorldList.Empty();
	if (GEngine == this)
	{
		GEngine = nullptr;
	}
}

void UEngine::Init(IEngineLoop* InEngineLoop)
{
	(void)InEngineLoop;
	if (GConfig)
	{
		GConfig->GetString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameInstanceClass"), GameInstanceClassName, GEngineIni);
	}
	EngineSubsystemCollection.Initialize(this);
	bIsInitialized = true;
}

void UEngine::Start()
{
}

void UEngine::PreExit()
{
	EngineSubsystemCollection.Deinitialize();
	const TArray<FWorldContext*> Contexts = WorldList;
	for (FWorldContext* Context : Contexts)
	{
		if (UWorld* World = Context->World())
		{
			World->DestroyWorld(false);
			Context->SetCurrentWorld(nullptr);
		}
	}
	for (FWorldContext* Context : WorldList)
	{
		delete Context;
	}
	WorldList.Empty();
	bIsInitialized = false;
}

float GAverageFPS = 0.f;

namespace
{
	// The smoothed frame time behind GAverageFPS (seconds; 0 before the first timed frame).
	double GAverageFrameSeconds = 0.0;
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
	(void)bIdleMode;
	if (DeltaSeconds > 0.f)
	{
		GAverageFrameSeconds = GAverageFrameSeconds > 0.0 ? GAverageFrameSeconds * 0.9 + DeltaSeconds * 0.1 : double(DeltaSeconds);
		GAverageFPS = static_cast<float>(1.0 / GAverageFrameSeconds);
	}
	TickDeferredCommands();
	// Messages age with real time.
	for (auto It = ScreenMessages.CreateIterator(); It; ++It)
	{
		It.Value().CurrentTimeDisplayed += DeltaSeconds;
		if (It.Value().CurrentTimeDisplayed >= It.Value().TimeToDisplay)
		{
			ScreenMessageOrder.Remove(It.Key());
			It.RemoveCurrent();
		}
	}
	for (int32 Index = PriorityScreenMessages.Num() - 1; Index >= 0; --Index)
	{
		PriorityScreenMessages[Index].CurrentTimeDisplayed += DeltaSeconds;
		if (PriorityScreenMessages[Index].CurrentTimeDisplayed >= PriorityScreenMessages[Index].TimeToDisplay)
		{
			PriorityScreenMessages.RemoveAt(Index);
		}
	}
}

void UEngine::TickDeferredCommands()
{
	const TArray<FString> Commands = MoveTemp(DeferredCommands);
	DeferredCommands.Reset();
	for (int32 Index = 0; Index < Commands.Num(); ++Index)
	{
		// "wait" hands the commands after it to the next frame, so that a script of commands can
		// let widgets lay themselves out (and timers run) before it goes on.
		if (Commands[Index].TrimStartAndEnd().Equals(TEXT("wait"), ESearchCase::IgnoreCase))
		{
			TArray<FString> Later(Commands.GetData() + Index + 1, Commands.Num() - Index - 1);
			Later.Append(MoveTemp(DeferredCommands));
			DeferredCommands = MoveTemp(Later);
			return;
		}
		UWorld* World = GetCurrentPlayWorld();
		Exec(World, *Commands[Index], *GLog);
	}
}

bool UEngine::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (Cmd == nullptr)
	{
		return false;
	}
	const FString Trimmed = FString(Cmd).TrimStartAndEnd();
	if (Trimmed.IsEmpty())
	{
		return false;
	}
	const TCHAR* Str = *Trimmed;
	if (FParse::Command(&Str, TEXT("quit")) || FParse::Command(&Str, TEXT("exit")))
	{
		UE_LOG(LogEngine, Log, TEXT("Exit requested by the console command \"%s\""), *Trimmed);
		RequestEngineExit(TEXT("Console command"));
		return true;
	}
	if (FParse::Command(&Str, TEXT("fullscreen")))
	{
		// The renderer puts its window in the new mode when it next presents; headless runs keep it.
		const EWindowMode::Type Mode = FWindowMode::Toggle();
		Ar.Log(FWindowMode::IsFullscreen(Mode) ? TEXT("Window mode: full screen") : TEXT("Window mode: windowed"));
		return true;
	}
	if (FParse::Command(&Str, TEXT("open")) || FParse::Command(&Str, TEXT("travel")))
	{
		const FString Target = FString(Str).TrimStartAndEnd();
		if (Target.IsEmpty() || InWorld == nullptr)
		{
			Ar.Log(TEXT("open: a map or address is needed"));
			return true;
		}
		SetClientTravel(InWorld, *Target, TRAVEL_Absolute);
		return true;
	}
	if (IConsoleManager::Get().ProcessUserConsoleInput(*Trimmed, Ar, InWorld))
	{
		return true;
	}
	UE_LOG(LogEngine, Warning, TEXT("Command not recognized: %s"), *Trimmed);
	return false;
}

// World contexts -----------------------------------------------------------------------------------

FWorldContext& UEngine::CreateNewWorldContext(EWorldType::Type WorldType)
{
	FWorldContext* Context = new FWorldContext();
	Context->WorldType = WorldType;
	Context->ContextHandle = FName(TEXT("Context"), ++NextWorldContextHandle);
	WorldList.Add(Context);
	return *Context;
}

void UEngine::DestroyWorldContext(UWorld* InWorld)
{
	for (int32 Index = 0; Index < WorldList.Num(); ++Index)
	{
		if (WorldList[Index]->World() == InWorld)
		{
			delete WorldList[Index];
			WorldList.RemoveAt(Index);
			return;
		}
	}
}

void UEngine::RemoveWorldContext(FWorldContext* Context)
{
	if (WorldList.Remove(Context) > 0)
	{
		delete Context;
	}
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld)
{
	for (FWorldContext* Context : WorldList)
	{
		if (Context->World() == InWorld)
		{
			return Context;
		}
	}
	return nullptr;
}

FWorldContext& UEngine::GetWorldContextFromWorldChecked(const UWorld* InWorld)
{
	FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	check(Context != nullptr);
	return *Context;
}

FWorldContext* UEngine::GetWorldContextFromHandle(const FName WorldContextHandle)
{
	for (FWorldContext* Context : WorldList)
	{
		if (Context->ContextHandle == WorldContextHandle)
		{
			return Context;
		}
	}
	return nullptr;
}

FWorldContext* UEngine::GetWorldContextFromPendingNetGame(const UPendingNetGame* InPendingNetGame)
{
	for (FWorldContext* Context : WorldList)
	{
		if (Context->PendingNetGame == InPendingNetGame)
		{
			return Context;
		}
	}
	return nullptr;
}

UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
	UWorld* World = Object ? Object->GetWorld() : nullptr;
	if (World == nullptr)
	{
		if (ErrorMode == EGetWorldErrorMode::LogAndReturnNull)
		{
			UE_LOG(LogEngine, Warning, TEXT("No world was found for object (%s)"), Object ? *Object->GetPathName() : TEXT("None"));
		}
		else if (ErrorMode == EGetWorldErrorMode::Assert)
		{
			check(World != nullptr);
		}
	}
	return World;
}

UWorld* UEngine::GetCurrentPlayWorld(UWorld* WorldContext) const
{
	if (WorldContext != nullptr)
	{
		return WorldContext;
	}
	for (FWorldContext* Context : WorldList)
	{
		if (Context->World() != nullptr && Context->World()->IsGameWorld())
		{
			return Context->World();
		}
	}
	return nullptr;
}

ENetMode UEngine::GetNetMode(const UWorld* World) const
{
	return World ? World->GetNetMode() : NM_Standalone;
}

ULocalPlayer* UEngine::GetFirstGamePlayer(UWorld* InWorld)
{
	UGameInstance* GameInstance = InWorld ? InWorld->GetGameInstance() : nullptr;
	return GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
}

APlayerController* UEngine::GetFirstLocalPlayerController(const UWorld* InWorld)
{
	UGameInstance* GameInstance = InWorld ? InWorld->GetGameInstance() : nullptr;
	return GameInstance ? GameInstance->GetFirstLocalPlayerController(InWorld) : nullptr;
}

// Travel ------------------------------------------------------------------------------------------------

FString UEngine::GetDefaultMapPath() const
{
	return FURL(nullptr).Map;
}

void UEngine::SetClientTravel(UWorld* InWorld, const TCHAR* NextURL, ETravelType InTravelType)
{
	FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	if (Context == nullptr)
	{
		UE_LOG(LogEngine, Warning, TEXT("SetClientTravel: the world has no context"));
		return;
	}
	Context->TravelURL = NextURL ? NextURL : TEXT("");
	Context->TravelType = static_cast<uint8>(InTravelType);
	Context->bTravelOrderedByServer = false;
}

void UEngine::SetServerOrderedTravel(UWorld* InWorld, const TCHAR* NextURL, ETravelType InTravelType)
{
	SetClientTravel(InWorld, NextURL, InTravelType);
	if (FWorldContext* Context = GetWorldContextFromWorld(InWorld))
	{
		Context->bTravelOrderedByServer = true;
	}
}

namespace
{
	// Options that set this machine up: it would listen, bind an address or run a game mode of its own.
	const TCHAR* const EngineOwnTravelOptions[] = {TEXT("listen"), TEXT("bindaddr"), TEXT("game")};
	// The only options a server's travel order may carry of its own: that the travel ends on the
	// default map, and that the player comes back only to watch. Every other option says who this
	// user is, how it looks, which keys and devices it has: this side's to choose, never a server's.
	const TCHAR* const ServerTravelOptions[] = {TEXT("closed"), TEXT("failed"), TEXT("SpectatorOnly")};

	// Seconds within which a server's move of this machine to another server follows the one before
	// it and belongs to its burst: a server that sends the viewer back and forth is shown once as it
	// starts, and with its count once it stops.
	const TLimitSetting<double> ServerMoveBurstSeconds(TEXT("/Script/Engine.Engine"), TEXT("ServerMoveBurstSeconds"), 30.0, 0.0, 3600.0);

	bool IsOptionOf(const FString& Option, const TCHAR* Key)
	{
		const int32 KeyLen = FCString::Strlen(Key);
		return Option.StartsWith(Key, ESearchCase::IgnoreCase) && (Option.Len() == KeyLen || Option[KeyLen] == TCHAR('='));
	}

	// Makes Next, the address a server ordered this client to (as Text, of the travel Type, resolved
	// against Context's last address), keep only its map and what the server may choose: the order's
	// options of ServerTravelOptions and, on a travel back to the same server, this side's own login
	// there (less what sets this machine up). True when it leads to another server.
	bool SiftServerOrderedTravel(const FWorldContext& Context, const FString& Text, ETravelType Type, FURL& Next)
	{
		const FURL& Current = Context.LastURL;
		const bool bSameServer = !Next.IsLocalInternal() && Next.Host.Equals(Current.Host, ESearchCase::IgnoreCase) && Next.Port == Current.Port;
		const bool bElsewhere = !Next.IsLocalInternal() && !bSameServer;
		TArray<FString> Own;
		for (const TCHAR* Key : EngineOwnTravelOptions)
		{
			Own.Add(Key);
		}
		if (Context.OwningGameInstance != nullptr)
		{
			Context.OwningGameInstance->GetOwnTravelOptions(Own);
		}
		Next.Op.Reset();
		if (bSameServer && Type != TRAVEL_Absolute)
		{
			// This side's login of its last address was for that server: it goes back to it.
			for (const FString& Option : Current.Op)
			{
				if (!Own.ContainsByPredicate([&](const FString& Key) { return IsOptionOf(Option, *Key); }))
				{
					Next.AddOption(*Option);
				}
			}
		}
		for (const FString& Option : FURL(nullptr, *Text, TRAVEL_Absolute).Op)
		{
			for (const TCHAR* Key : ServerTravelOptions)
			{
				if (IsOptionOf(Option, Key))
				{
					Next.AddOption(*Option);
				}
			}
		}
		return bElsewhere;
	}
}

EBrowseReturnVal::Type UEngine::Browse(FWorldContext& WorldContext, FURL URL, FString& Error)
{
	Error.Reset();
	if (!URL.Valid)
	{
		Error = TEXT("Invalid URL");
		BroadcastTravelFailure(WorldContext.World(), ETravelFailure::InvalidURL, Error);
		return EBrowseReturnVal::Failure;
	}
	if (URL.HasOption(TEXT("failed")) || URL.HasOption(TEXT("closed")))
	{
		// Back to the default map, keeping no options of the failed address.
		URL = FURL(nullptr);
	}
	if (!URL.IsLocalInternal())
	{
		// Connecting to a server belongs to the networking layer; the current world stays until
		// the server's map is loaded.
		auto& CreatePending = UE::Net::FNetHooks::CreatePendingNetGame();
		UPendingNetGame* Pending = CreatePending ? CreatePending(WorldContext, URL, Error) : nullptr;
		if (Pending == nullptr)
		{
			if (Error.IsEmpty())
			{
				Error = FString::Printf(TEXT("Connecting to %s is not available"), *URL.GetHostPortString());
			}
			BroadcastTravelFailure(WorldContext.World(), ETravelFailure::PendingNetGameCreateFailure, Error);
			return EBrowseReturnVal::Failure;
		}
		if (UPendingNetGame* Old = WorldContext.PendingNetGame)
		{
			Old->Shutdown();
			Old->RemoveFromRoot();
			Old->MarkAsGarbage();
		}
		Pending->AddToRoot();
		WorldContext.PendingNetGame = Pending;
		return EBrowseReturnVal::Pending;
	}
	if (!LoadMap(WorldContext, URL, nullptr, Error))
	{
		BroadcastTravelFailure(WorldContext.World(), ETravelFailure::LoadMapFailure, Error);
		return EBrowseReturnVal::Failure;
	}
	return EBrowseReturnVal::Success;
}

bool UEngine::LoadMap(FWorldContext& WorldContext, FURL URL, UPendingNetGame* Pending, FString& Error)
{
	const double StartTime = FPlatformTime::Seconds();
	const FString MapPath = FContentRegistry::NormalizePath(URL.Map);
	UE_LOG(LogLoad, Log, TEXT("LoadMap: %s"), *FRedaction::Address(URL.ToString()));
	if (!FContentRegistry::Get().HasMap(MapPath))
	{
		Error = FString::Printf(TEXT("Failed to load package '%s'"), *MapPath);
		UE_LOG(LogLoad, Warning, TEXT("LoadMap: %s"), *Error);
		return false;
	}
	FCoreUObjectDelegates::PreLoadMap.Broadcast(MapPath);
	FWorldDelegates::PreLoadMap.Broadcast(MapPath);

	UGameInstance* GameInstance = WorldContext.OwningGameInstance;
	if (UWorld* OldWorld = WorldContext.World())
	{
		// The old world leaves: players lose their controllers, actors end play, the world goes.
		if (GameInstance != nullptr)
		{
			for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
			{
				UE::Engine::Private::ClearLocalPlayerController(Player);
			}
		}
		OldWorld->BeginTearingDown();
		OldWorld->CleanupWorld(false, true);
		OldWorld->DestroyWorld(false);
		WorldContext.SetCurrentWorld(nullptr);
		CollectGarbage(RF_NoFlags, true);
	}

	// Worlds of several instances in one process (server and clients) keep apart by package.
	UPackage* Package = CreatePackage(WorldContext.PIEInstance >= 0 ? *FString::Printf(TEXT("%s_Instance%d"), *MapPath, WorldContext.PIEInstance) : *MapPath);
	UWorld* NewWorld = UE::Engine::Private::CreateWorldObject(WorldContext.WorldType == EWorldType::None ? EWorldType::Game : WorldContext.WorldType,
		FName(*FPaths::GetBaseFilename(MapPath)), Package, true);
	if (NewWorld == nullptr)
	{
		Error = TEXT("Could not create the world");
		return false;
	}
	NewWorld->SetMapPath(MapPath);
	WorldContext.SetCurrentWorld(NewWorld);
	NewWorld->SetGameInstance(GameInstance);
	if (Pending != nullptr)
	{
		// A client's world: no game mode, the server spawns its controller.
		NewWorld->SetNetMode(NM_Client);
	}
	else if (WorldContext.RunAsDedicated)
	{
		NewWorld->SetNetMode(NM_DedicatedServer);
	}
	if (!FContentRegistry::Get().PopulateWorld(NewWorld, MapPath, Error))
	{
		UE_LOG(LogLoad, Warning, TEXT("LoadMap: %s"), *Error);
	}
	if (Pending != nullptr)
	{
		// A client's copies of the map's replicated actors belong to the server.
		for (AActor* Actor : NewWorld->GetActors())
		{
			if (IsValid(Actor) && Actor->GetIsReplicated() && Actor->HasAuthority())
			{
				Actor->SetRole(ROLE_SimulatedProxy);
				Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
			}
		}
	}
	NewWorld->InitWorld();
	NewWorld->URL = URL;
	WorldContext.LastURL = URL;
	WorldContext.LastURL.Map = MapPath;
	NewWorld->SetGameMode(URL);
	NewWorld->InitializeActorsForPlay(URL);

	if (Pending == nullptr && (URL.HasOption(TEXT("listen")) || WorldContext.RunAsDedicated))
	{
		FString ListenError;
		auto& Listen = UE::Net::FNetHooks::Listen();
		if (!Listen || !Listen(NewWorld, URL, ListenError))
		{
			UE_LOG(LogNet, Warning, TEXT("LoadMap: could not listen: %s"), *ListenError);
			BroadcastNetworkFailure(NewWorld, nullptr, ENetworkFailure::NetDriverListenFailure, ListenError);
		}
	}
	if (GameInstance != nullptr && Pending == nullptr)
	{
		for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
		{
			if (Player == nullptr)
			{
				continue;
			}
			FString PlayerError;
			if (!UE::Engine::Private::LocalPlayerSpawnPlayActor(Player, URL.ToString(true), PlayerError, NewWorld))
			{
				UE_LOG(LogLoad, Warning, TEXT("LoadMap: could not spawn the player's controller: %s"), *PlayerError);
			}
		}
	}
	NewWorld->BeginPlay();
	FCoreUObjectDelegates::PostLoadMapWithWorld.Broadcast(NewWorld);
	FWorldDelegates::PostLoadMapWithWorld.Broadcast(NewWorld);
	if (GameInstance != nullptr)
	{
		GameInstance->LoadComplete(static_cast<float>(FPlatformTime::Seconds() - StartTime), MapPath);
	}
	UE_LOG(LogLoad, Log, TEXT("Took %.3f seconds to load map %s"), FPlatformTime::Seconds() - StartTime, *MapPath);
	return true;
}

namespace
{
	// Ends the context's burst of server-ordered moves: one of several is told with its count.
	void EndServerMoveBurst(FWorldContext& WorldContext)
	{
		const int32 Moves = WorldContext.ServerMovesInBurst;
		WorldContext.ServerMovesInBurst = 0;
		if (Moves < 2)
		{
			return;
		}
		UE_LOG(LogEngine, Warning, TEXT("Servers sent this machine on %d times in a row; the last move was to %s"), Moves,
			*FRedaction::Address(WorldContext.LastServerMoveTo.GetHostPortString()));
		if (WorldContext.OwningGameInstance != nullptr)
		{
			WorldContext.OwningGameInstance->OnServerMovesEnded(Moves, WorldContext.LastServerMoveTo);
		}
	}
}

void UEngine::TickWorldTravel(FWorldContext& WorldContext, float DeltaSeconds)
{
	if (WorldContext.ServerMovesInBurst > 0 && FPlatformTime::Seconds() - WorldContext.LastServerMoveAt >= ServerMoveBurstSeconds.Get())
	{
		EndServerMoveBurst(WorldContext);
	}
	if (UPendingNetGame* Pending = WorldContext.PendingNetGame)
	{
		Pending->Tick(DeltaSeconds);
		if (!Pending->ConnectionError.IsEmpty())
		{
			// The connection failed: report it and stay in the current world.
			const FString ConnectionError = Pending->ConnectionError;
			WorldContext.PendingNetGame = nullptr;
			WorldContext.LastTravelError = ConnectionError;
			BroadcastNetworkFailure(WorldContext.World(), Pending->NetDriver, Pending->ConnectionFailureType, ConnectionError);
			Pending->Shutdown();
			Pending->RemoveFromRoot();
			Pending->MarkAsGarbage();
		}
		else if (Pending->bSuccessfullyConnected && !Pending->bSentJoinRequest)
		{
			FString LoadError;
			const bool bLoaded = LoadMap(WorldContext, Pending->URL, Pending, LoadError);
			WorldContext.PendingNetGame = nullptr;
			Pending->LoadMapCompleted(this, WorldContext, bLoaded, LoadError);
			if (!bLoaded)
			{
				WorldContext.LastTravelError = LoadError;
				BroadcastTravelFailure(WorldContext.World(), ETravelFailure::LoadMapFailure, LoadError);
				Pending->Shutdown();
			}
			Pending->RemoveFromRoot();
			Pending->MarkAsGarbage();
		}
	}
	if (WorldContext.TravelURL.IsEmpty())
	{
		return;
	}
	const FString TravelURL = WorldContext.TravelURL;
	const ETravelType Type = static_cast<ETravelType>(WorldContext.TravelType);
	const bool bOrderedByServer = WorldContext.bTravelOrderedByServer;
	WorldContext.TravelURL.Reset();
	WorldContext.bTravelOrderedByServer = false;
	if (UWorld* World = WorldContext.World())
	{
		World->NextURL.Reset();
	}
	FURL Next(&WorldContext.LastURL, *TravelURL, Type);
	if (bOrderedByServer && Next.Valid && SiftServerOrderedTravel(WorldContext, TravelURL, Type, Next))
	{
		// Every move is logged; the user is told of the first of a burst (a move within the burst time
		// of the one before belongs to it), and of the burst's count when it ends.
		const double Now = FPlatformTime::Seconds();
		const bool bFirst = WorldContext.LastServerMoveAt < 0.0 || Now - WorldContext.LastServerMoveAt >= ServerMoveBurstSeconds.Get();
		if (bFirst)
		{
			EndServerMoveBurst(WorldContext);
		}
		WorldContext.LastServerMoveAt = Now;
		WorldContext.ServerMovesInBurst = bFirst ? 1 : WorldContext.ServerMovesInBurst + 1;
		WorldContext.LastServerMoveTo = Next;
		UE_LOG(LogEngine, Warning, TEXT("The server %s sends this machine on to another server, %s (move %d of a burst)"),
			*FRedaction::Address(WorldContext.LastURL.GetHostPortString()), *FRedaction::Address(Next.GetHostPortString()), WorldContext.ServerMovesInBurst);
		if (bFirst && WorldContext.OwningGameInstance != nullptr)
		{
			WorldContext.OwningGameInstance->OnSentToAnotherServer(WorldContext.LastURL, Next);
		}
	}
	FString Error;
	const EBrowseReturnVal::Type Result = Browse(WorldContext, Next, Error);
	if (Result == EBrowseReturnVal::Failure)
	{
		UE_LOG(LogEngine, Warning, TEXT("Travel to %s failed: %s"), *FRedaction::Address(TravelURL), *FRedaction::Text(Error));
		WorldContext.LastTravelError = Error;
		if (WorldContext.World() == nullptr)
		{
			// Nothing left to stand on: go to the default map.
			FString DefaultError;
			Browse(WorldContext, FURL(nullptr), DefaultError);
		}
	}
}

void UEngine::BroadcastTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString)
{
	UE_LOG(LogEngine, Warning, TEXT("Travel failure: %s, %s"), ETravelFailure::ToString(FailureType), *ErrorString);
	TravelFailureEvent.Broadcast(InWorld, FailureType, ErrorString);
	HandleTravelFailure(InWorld, FailureType, ErrorString);
}

void UEngine::BroadcastNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType, const FString& ErrorString)
{
	UE_LOG(LogNet, Warning, TEXT("Network failure: %s, %s"), ENetworkFailure::ToString(FailureType), *ErrorString);
	NetworkFailureEvent.Broadcast(World, NetDriver, FailureType, ErrorString);
	HandleNetworkFailure(World, NetDriver, FailureType, ErrorString);
}

void UEngine::HandleTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString)
{
	(void)InWorld;
	(void)FailureType;
	(void)ErrorString;
	// The world that failed to travel stays where it is.
}

void UEngine::HandleNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType, const FString& ErrorString)
{
	(void)NetDriver;
	(void)ErrorString;
	if (World == nullptr || World->GetNetMode() != NM_Client)
	{
		return;
	}
	// A client that lost its server returns to the default map.
	if (FailureType == ENetworkFailure::ConnectionLost || FailureType == ENetworkFailure::ConnectionTimeout || FailureType == ENetworkFailure::FailureReceived ||
		FailureType == ENetworkFailure::OutdatedClient || FailureType == ENetworkFailure::OutdatedServer || FailureType == ENetworkFailure::PendingConnectionFailure)
	{
		SetClientTravel(World, TEXT("?closed"), TRAVEL_Absolute);
	}
}

// On-screen messages --------------------------------------------------------------------------------------

void UEngine::AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop, const FVector2D& TextScale)
{
	if (!bEnableOnScreenDebugMessages)
	{
		return;
	}
	// Debug messages are for the screen; the log keeps them at the verbose level.
	UE_LOG(LogEngine, Verbose, TEXT("Screen message: %s"), *DebugMessage);
	FScreenMessageString Message;
	Message.Key = Key;
	Message.ScreenMessage = DebugMessage;
	Message.DisplayColor = DisplayColor;
	Message.TimeToDisplay = TimeToDisplay;
	Message.TextScale = TextScale;
	if (Key == static_cast<uint64>(-1))
	{
		bPriorityNewerOnTop = bNewerOnTop;
		if (bNewerOnTop)
		{
			PriorityScreenMessages.Insert(Message, 0);
		}
		else
		{
			PriorityScreenMessages.Add(Message);
		}
		return;
	}
	if (!ScreenMessages.Contains(Key))
	{
		ScreenMessageOrder.Add(Key);
	}
	ScreenMessages.Add(Key, Message);
}

void UEngine::AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop, const FVector2D& TextScale)
{
	AddOnScreenDebugMessage(static_cast<uint64>(static_cast<int64>(Key)), TimeToDisplay, DisplayColor, DebugMessage, bNewerOnTop, TextScale);
}

bool UEngine::OnScreenDebugMessageExists(uint64 Key) const
{
	if (Key == static_cast<uint64>(-1))
	{
		return PriorityScreenMessages.Num() > 0;
	}
	return ScreenMessages.Contains(Key);
}

void UEngine::RemoveOnScreenDebugMessage(uint64 Key)
{
	ScreenMessages.Remove(Key);
	ScreenMessageOrder.Remove(Key);
}

void UEngine::ClearOnScreenDebugMessages()
{
	ScreenMessages.Empty();
	ScreenMessageOrder.Empty();
	PriorityScreenMessages.Empty();
}

TArray<FScreenMessageString> UEngine::GetOnScreenDebugMessages() const
{
	TArray<FScreenMessageString> Result;
	for (uint64 Key : ScreenMessageOrder)
	{
		if (const FScreenMessageString* Message = ScreenMessages.Find(Key))
		{
			Result.Add(*Message);
		}
	}
	Result.Append(PriorityScreenMessages);
	return Result;
}

namespace
{
	TAutoConsoleVariable<float> CVarMaxFPS(TEXT("t.MaxFPS"), 0.f,
		TEXT("The most frames per second the engine loop runs; 0: no cap of its own (the engine's UncappedFrameRateLimit holds)"));
	// A dedicated server shows nothing; without a cap of its own it ticks at this rate.
	constexpr float DefaultServerTickRate = 60.f;
	// Caps below this would stall the loop for seconds per frame.
	constexpr float MinFrameRateCap = 1.f;
}

float UEngine::GetMaxTickRate(float DeltaTime, bool bAllowFrameRateSmoothing) const
{
	(void)DeltaTime;
	(void)bAllowFrameRateSmoothing;
	if (bUseFixedFrameRate && FixedFrameRate > 0.f)
	{
		return FixedFrameRate;
	}
	const float MaxFPS = CVarMaxFPS.GetValueOnGameThread();
	const bool bBad = !FMath::IsFinite(MaxFPS) || MaxFPS < 0.f;
	// A bad value is told once, until a good one is set again.
	static bool GReportedBadMaxFPS = false;
	if (bBad && !GReportedBadMaxFPS)
	{
		UE_LOG(LogEngine, Warning, TEXT("t.MaxFPS %f is not a frame rate; the frame rate is not capped"), MaxFPS);
	}
	GReportedBadMaxFPS = bBad;
	if (!bBad && MaxFPS > 0.f)
	{
		return FMath::Max(MaxFPS, MinFrameRateCap);
	}
	if (IsRunningDedicatedServer())
	{
		return DefaultServerTickRate;
	}
	return FMath::IsFinite(UncappedFrameRateLimit) && UncappedFrameRateLimit > 0.f ? FMath::Max(UncappedFrameRateLimit, MinFrameRateCap) : 0.f;
}

// The game engine -------------------------------------------------------------------------------------------

UGameEngine::UGameEngine() = default;

void UGameEngine::Init(IEngineLoop* InEngineLoop)
{
	Super::Init(InEngineLoop);
	UClass* GameInstanceClass = nullptr;
	if (!GameInstanceClassName.IsEmpty())
	{
		GameInstanceClass = FContentRegistry::Get().ResolveClass(GameInstanceClassName);
		if (GameInstanceClass == nullptr || !GameInstanceClass->IsChildOf(UGameInstance::StaticClass()))
		{
			UE_LOG(LogEngine, Warning, TEXT("Game instance class %s was not found; using the engine's"), *GameInstanceClassName);
			GameInstanceClass = nullptr;
		}
	}
	if (GameInstanceClass == nullptr)
	{
		GameInstanceClass = UGameInstance::StaticClass();
	}
	GameInstance = NewObject<UGameInstance>(this, GameInstanceClass);
	GameInstance->InitializeStandalone();
	// A process that draws pictures has a game viewport for its local players; a dedicated server
	// has neither.
	if (!IsRunningDedicatedServer() && GetSceneRenderer() != nullptr && GameViewport == nullptr && GameInstance->GetWorldContext() != nullptr)
	{
		GameViewport = NewObject<UGameViewportClient>(this);
		GameViewport->Init(*GameInstance->GetWorldContext(), GameInstance);
		SceneViewport = GameViewport->GetSharedGameViewport();
		FIntPoint WindowSize = GetSceneRenderer()->GetWindowSize();
		if (WindowSize.X <= 0 || WindowSize.Y <= 0)
		{
			// Off screen the viewport takes the size the command line gives a window.
			int32 ResX = 0;
			int32 ResY = 0;
			const TCHAR* Cmd = FCommandLine::Get();
			if (FParse::Value(Cmd, TEXT("-ResX="), ResX) && FParse::Value(Cmd, TEXT("-ResY="), ResY) && ResX > 0 && ResY > 0 && ResX <= 16384 && ResY <= 16384)
			{
				WindowSize = FIntPoint(ResX, ResY);
			}
		}
		if (WindowSize.X > 0 && WindowSize.Y > 0)
		{
			GameViewport->SetViewportSize(FVector2D(WindowSize.X, WindowSize.Y));
		}
	}
	// The first local player; its controller is spawned when the first map loads. A dedicated server
	// has none: only remote players join it.
	FString PlayerError;
	if (!IsRunningDedicatedServer() && GameInstance->CreateInitialPlayer(PlayerError) == nullptr)
	{
		UE_LOG(LogEngine, Warning, TEXT("Could not create the first local player: %s"), *PlayerError);
	}
	UE_LOG(LogEngine, Log, TEXT("Game engine initialized with game instance %s"), *GameInstanceClass->GetName());
}

void UGameEngine::Start()
{
	if (GameInstance != nullptr)
	{
		GameInstance->StartGameInstance();
	}
}

void UGameEngine::PreExit()
{
	if (GameInstance != nullptr)
	{
		GameInstance->Shutdown();
	}
	Super::PreExit();
	GameInstance = nullptr;
	GameViewport = nullptr;
	SceneViewport.Reset();
}

void UGameEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
	// The window's input reaches the players before the worlds tick.
	if (ISceneRenderer* Renderer = GetSceneRenderer())
	{
		Renderer->PumpEvents();
	}
	// The headset's poses for this frame, then the devices' buttons and axes (motion controllers).
	if (const TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe> XR = GetEngineXRSystem())
	{
		if (GameInstance != nullptr && GameInstance->GetWorldContext() != nullptr)
		{
			XR->OnStartGameFrame(*GameInstance->GetWorldContext());
		}
	}
	TickRegisteredInputDevices(DeltaSeconds);
	Super::Tick(DeltaSeconds, bIdleMode);
	const TArray<FWorldContext*> Contexts = WorldList;
	for (FWorldContext* Context : Contexts)
	{
		TickWorldTravel(*Context, DeltaSeconds);
		if (UWorld* World = Context->World())
		{
			World->Tick(LEVELTICK_All, DeltaSeconds);
		}
	}
	FTickableGameObject::TickObjects(nullptr, LEVELTICK_All, false, DeltaSeconds);
	// The widgets are painted after the worlds moved, so the pictures show this frame's UI.
	if (bTickSlateApplication && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().Tick(DeltaSeconds);
	}
	RedrawViewports();
}

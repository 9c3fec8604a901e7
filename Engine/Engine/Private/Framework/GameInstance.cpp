// The game instance: start-up, the first map, game modes, local players and shutdown.
#include "Engine/GameInstance.h"

#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "Framework/GameFrameworkBridge.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Redaction.h"

UGameInstance::UGameInstance()
	: TimerManager(new FTimerManager(this))
	, LatentActionManager(new FLatentActionManager())
{
}

// The instance owns both managers through raw pointers, so they are released here and nowhere
// else, apart from the swap of the timer manager in Shutdown.
UGameInstance::~UGameInstance()
{
	delete TimerManager;
	TimerManager = nullptr;
	delete LatentActionManager;
	LatentActionManager = nullptr;
}

UEngine* UGameInstance::GetEngine() const
{
	return GEngine;
}

// The world is read through the context each time, so after a map change this gives the new world,
// and null before InitializeStandalone or after Shutdown.
UWorld* UGameInstance::GetWorld() const
{
	return WorldContext ? WorldContext->World() : nullptr;
}

// Sets up the context, then a placeholder world, then the subsystems through Init. The order
// matters: subsystems initialise last, when GetWorld already returns a world. Without an engine
// nothing is created and WorldContext stays null, which StartGameInstance reports.
void UGameInstance::InitializeStandalone(const FName InPackageName, UPackage* InWorldPackage)
{
	if (GEngine == nullptr)
	{
		UE_LOG(LogEngine, Error, TEXT("InitializeStandalone needs an engine"));
		return;
	}
	WorldContext = &GEngine->CreateNewWorldContext(EWorldType::Game);
	WorldContext->OwningGameInstance = this;
	// The maps of a dedicated server's context open as dedicated-server worlds that listen.
	WorldContext->RunAsDedicated = IsRunningDedicatedServer();
	// A first, empty world, so that the game instance has a world before the first map loads.
	UWorld* DummyWorld = UE::Engine::Private::CreateWorldObject(EWorldType::Game, InPackageName == NAME_None ? FName(TEXT("Untitled")) : InPackageName, InWorldPackage, true);
	// The world learns its game instance and becomes current in the context before InitWorld, so
	// code run by the initialisation can reach both.
	DummyWorld->SetGameInstance(this);
	WorldContext->SetCurrentWorld(DummyWorld);
	DummyWorld->InitWorld();
	Init();
}

void UGameInstance::Init()
{
	SubsystemCollection.Initialize(this);
}

// Chooses the first map and opens it, falling back to the default map when the address is invalid
// or fails to open. InitializeStandalone must have run first, because Browse works on its context.
void UGameInstance::StartGameInstance()
{
	if (WorldContext == nullptr || GEngine == nullptr)
	{
		UE_LOG(LogEngine, Error, TEXT("StartGameInstance: the game instance has no world context"));
		return;
	}
	// The first word of the command line names a map when it is not a switch.
	const TCHAR* Cmd = FCommandLine::Get();
	FString Token = FParse::Token(Cmd, false);
	FURL DefaultURL(nullptr);
	FURL URL(&DefaultURL, TEXT(""), TRAVEL_Partial);
	// With the command line "Arena -log" the token is "Arena" and becomes the address; with "-log"
	// alone the token is a switch and the default address stays. The emptiness check comes first
	// because it guards the read of the first character.
	if (!Token.IsEmpty() && Token[0] != TEXT('-'))
	{
		URL = FURL(&DefaultURL, *Token, TRAVEL_Partial);
	}
	if (!URL.Valid)
	{
		UE_LOG(LogEngine, Warning, TEXT("StartGameInstance: the map address %s is not valid; opening the default map"), *FRedaction::Address(Token));
		// From here on URL equals DefaultURL, so if opening it fails, the comparison further down
		// prevents a second attempt at the same map.
		URL = DefaultURL;
	}
	FString Error;
	const EBrowseReturnVal::Type Result = GEngine->Browse(*WorldContext, URL, Error);
	if (Result == EBrowseReturnVal::Pending)
	{
		// Connecting to a server: the default map is open meanwhile, the server's map follows.
		UE_LOG(LogEngine, Log, TEXT("Connecting to %s; opening the default map meanwhile"), *URL.GetHostPortString());
		Error.Reset();
		GEngine->Browse(*WorldContext, DefaultURL, Error);
	}
	else if (Result != EBrowseReturnVal::Success)
	{
		UE_LOG(LogEngine, Warning, TEXT("Failed to open %s (%s); opening the default map"), *FRedaction::Address(URL.ToString()), *FRedaction::Text(Error));
		// Retrying makes sense only when a different address failed; the default map would just
		// fail again.
		if (!(URL == DefaultURL))
		{
			Error.Reset();
			if (GEngine->Browse(*WorldContext, DefaultURL, Error) != EBrowseReturnVal::Success)
			{
				UE_LOG(LogEngine, Error, TEXT("Failed to open the default map %s: %s"), *DefaultURL.Map, *Error);
			}
		}
	}
	// Runs after every outcome above, including a failed default map, so overrides cannot assume
	// that a map was opened.
	OnStart();
}

void UGameInstance::OnStart()
{
}

void UGameInstance::LoadComplete(const float LoadTime, const FString& MapName)
{
	(void)LoadTime;
	(void)MapName;
}

// Takes things down in reverse of their dependence: subsystems first, while players and world
// still exist, then players, timers, the world and finally the context. Afterwards WorldContext is
// null and GetWorld returns null.
void UGameInstance::Shutdown()
{
	SubsystemCollection.Deinitialize();
	// RemoveLocalPlayer changes LocalPlayers, so the loop walks a copy; walking the member itself
	// would skip entries or break the iteration.
	const TArray<ULocalPlayer*> Players = LocalPlayers;
	for (ULocalPlayer* Player : Players)
	{
		if (Player != nullptr)
		{
			RemoveLocalPlayer(Player);
		}
	}
	if (TimerManager != nullptr)
	{
		delete TimerManager;
		// Deleting the manager drops all pending timers; a fresh one takes its place so that the
		// pointer remains usable until the destructor.
		TimerManager = new FTimerManager(this);
	}
	if (WorldContext != nullptr && GEngine != nullptr)
	{
		FWorldContext* Context = WorldContext;
		if (UWorld* World = Context->World())
		{
			World->DestroyWorld(false);
			Context->SetCurrentWorld(nullptr);
		}
		// The context goes with the game instance.
		const TArray<FWorldContext*>& Contexts = GEngine->GetWorldContexts();
		if (Contexts.Contains(Context))
		{
			// The back pointer is cleared before the engine lets go of the context, so the removal
			// does not see an instance that is shutting down as its owner.
			Context->OwningGameInstance = nullptr;
			GEngine->RemoveWorldContext(Context);
		}
	}
	WorldContext = nullptr;
}

void UGameInstance::ReturnToMainMenu()
{
	UWorld* World = GetWorld();
	if (World != nullptr && GEngine != nullptr)
	{
		GEngine->SetClientTravel(World, TEXT("?closed"), TRAVEL_Absolute);
	}
}

// The base version has no account to offer: it clears both outputs, so no stale values reach the
// caller, and returns false. Subclasses with accounts override it.
bool UGameInstance::GetJoiningAccount(const FURL& ServerURL, bool bServerAsks, FString& OutId, FString& OutToken) const
{
	(void)ServerURL;
	(void)bServerAsks;
	OutId.Empty();
	OutToken.Empty();
	return false;
}

// The process, the context flag and the world's net mode are asked in turn. The first two give an
// answer even when no world is open.
bool UGameInstance::IsDedicatedServerInstance() const
{
	if (IsRunningDedicatedServer() || (WorldContext != nullptr && WorldContext->RunAsDedicated))
	{
		return true;
	}
	const UWorld* World = GetWorld();
	return World != nullptr && World->GetNetMode() == NM_DedicatedServer;
}

// Looks in four places, each only if the ones before gave nothing: the game option of the address,
// the world settings, the configured global default, and the base class. An option naming an
// unknown class is logged and the search continues with the world settings.
UClass* UGameInstance::GetGameModeClassForURL(const FURL& InURL, UWorld* InWorld) const
{
	UClass* GameModeClass = nullptr;
	if (const TCHAR* Option = InURL.GetOption(TEXT("game="), nullptr))
	{
		GameModeClass = FContentRegistry::Get().ResolveClass(Option);
		if (GameModeClass == nullptr)
		{
			UE_LOG(LogLoad, Warning, TEXT("The game mode class %s of the address was not found"), Option);
		}
	}
	if (GameModeClass == nullptr && InWorld != nullptr)
	{
		if (AWorldSettings* Settings = InWorld->GetWorldSettings(false, false))
		{
			GameModeClass = Settings->DefaultGameMode;
		}
	}
	if (GameModeClass == nullptr && GConfig)
	{
		FString DefaultGameMode;
		if (GConfig->GetString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GlobalDefaultGameMode"), DefaultGameMode, GEngineIni))
		{
			GameModeClass = FContentRegistry::Get().ResolveClass(DefaultGameMode);
		}
	}
	if (GameModeClass == nullptr)
	{
		GameModeClass = UE::Engine::Private::GetGameModeBaseClass();
	}
	// Only game modes (any actor class while the game mode class does not exist).
	UClass* Base = UE::Engine::Private::GetGameModeBaseClass();
	// The check covers every source, so a class named in the address that is not a game mode is
	// replaced by the base class. The result can be null when the base class is not registered.
	if (GameModeClass != nullptr && !GameModeClass->IsChildOf(Base ? Base : AActor::StaticClass()))
	{
		UE_LOG(LogLoad, Warning, TEXT("%s is not a game mode class"), *GameModeClass->GetName());
		GameModeClass = Base;
	}
	return GameModeClass;
}

AGameModeBase* UGameInstance::CreateGameModeForURL(FURL InURL, UWorld* InWorld)
{
	if (InWorld == nullptr)
	{
		return nullptr;
	}
	UClass* GameModeClass = GetGameModeClassForURL(InURL, InWorld);
	if (GameModeClass == nullptr)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	// The game mode must exist wherever it is placed, so collision at the spawn point may not
	// prevent the spawn.
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	// Transient keeps the spawned game mode out of a saved map.
	Params.ObjectFlags = RF_Transient;
	AActor* GameMode = InWorld->SpawnActor(GameModeClass, nullptr, nullptr, Params);
	return reinterpret_cast<AGameModeBase*>(GameMode);
}

// Local players -------------------------------------------------------------------------------------------

ULocalPlayer* UGameInstance::CreateInitialPlayer(FString& OutError)
{
	// Controller id 0 is the first player. No player controller is spawned here, so the player is
	// only registered.
	return CreateLocalPlayer(0, OutError, false);
}

// Controller ids are unique among local players: if id 0 is taken, a second request for 0 fails
// with an error and leaves the list unchanged.
ULocalPlayer* UGameInstance::CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController)
{
	for (ULocalPlayer* Existing : LocalPlayers)
	{
		if (Existing != nullptr && UE::Engine::Private::GetLocalPlayerControllerId(Existing) == ControllerId)
		{
			OutError = FString::Printf(TEXT("A local player with controller id %d already exists"), ControllerId);
			return nullptr;
		}
	}
	// A configured LocalPlayerClass takes precedence; the lookup by reflected path is the
	// fallback.
	UClass* Class = LocalPlayerClass ? LocalPlayerClass : UE::Engine::Private::GetLocalPlayerClass();
	ULocalPlayer* NewPlayer = Class ? reinterpret_cast<ULocalPlayer*>(NewObject<UObject>(this, Class)) : nullptr;
	if (NewPlayer == nullptr)
	{
		OutError = TEXT("Could not create the local player");
		return nullptr;
	}
	// The player joins the list before its controller is spawned, so a failed spawn must undo this
	// through RemoveLocalPlayer, which also tells listeners that the player is gone. With no
	// world, the player is returned without a controller.
	AddLocalPlayer(NewPlayer, ControllerId);
	if (bSpawnPlayerController)
	{
		if (UWorld* World = GetWorld())
		{
			if (!UE::Engine::Private::LocalPlayerSpawnPlayActor(NewPlayer, World->URL.ToString(true), OutError, World))
			{
				RemoveLocalPlayer(NewPlayer);
				return nullptr;
			}
		}
	}
	return NewPlayer;
}

int32 UGameInstance::AddLocalPlayer(ULocalPlayer* NewPlayer, int32 ControllerId)
{
	if (NewPlayer == nullptr)
	{
		return INDEX_NONE;
	}
	// A player already in the list is not entered twice; its existing index is returned.
	const int32 Index = LocalPlayers.AddUnique(NewPlayer);
	UE::Engine::Private::LocalPlayerAdded(NewPlayer, ControllerId);
	OnLocalPlayerAddedEvent.Broadcast(NewPlayer);
	return Index;
}

bool UGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
	if (ExistingPlayer == nullptr || !LocalPlayers.Contains(ExistingPlayer))
	{
		return false;
	}
	// The player is told while it is still listed, whereas listeners of the event see a list
	// without it. Marking it as garbage comes last, so both steps work with a live object.
	UE::Engine::Private::LocalPlayerRemoved(ExistingPlayer);
	LocalPlayers.Remove(ExistingPlayer);
	OnLocalPlayerRemovedEvent.Broadcast(ExistingPlayer);
	reinterpret_cast<UObject*>(ExistingPlayer)->MarkAsGarbage();
	return true;
}

ULocalPlayer* UGameInstance::GetLocalPlayerByIndex(const int32 Index) const
{
	return LocalPlayers.IsValidIndex(Index) ? LocalPlayers[Index] : nullptr;
}

ULocalPlayer* UGameInstance::GetFirstGamePlayer() const
{
	return LocalPlayers.Num() > 0 ? LocalPlayers[0] : nullptr;
}

// Players are asked in list order and those without a controller are passed over, so the result
// need not belong to the first player.
APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* World) const
{
	for (ULocalPlayer* Player : LocalPlayers)
	{
		if (APlayerController* PC = UE::Engine::Private::GetLocalPlayerController(Player, World))
		{
			return PC;
		}
	}
	return nullptr;
}

// UWorld: the running map. It owns the persistent level and its actors, spawns and destroys
// actors, ticks them in tick groups, runs timers and latent actions, keeps the game mode, game
// state and player controllers, and answers collision queries.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "Templates/Casts.h"
#include "Templates/SubclassOf.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/EngineTypes.h"
#include "AudioDeviceHandle.h"
#include "Engine/LatentActionManager.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/HitResult.h"
#include "Engine/OverlapResult.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/WorldSubsystem.h"
#include "World.generated.h"

class AActor;
class AController;
class AGameModeBase;
class AGameStateBase;
class APawn;
class APlayerController;
class AWorldSettings;
class FPhysScene;
class FPrimitiveCollisionIndex;
class FTimerManager;
class FTickTaskManager;
class UGameInstance;
class ULevel;
class ULocalPlayer;
class UNetDriver;
class UPlayer;
class UGameViewportClient;
class USceneComponent;
class UPrimitiveComponent;
struct FHitResult;
struct FOverlapResult;
struct FCollisionQueryParams;
struct FCollisionResponseParams;
struct FCollisionObjectQueryParams;
struct FCollisionShape;
struct FWorldContext;

// How a requested actor name is treated when it is already taken.
enum class ESpawnActorNameMode : uint8
{
	// A taken name is a programming error: logged as an error, nothing is spawned.
	Required_Fatal,
	// A taken name logs an error and spawns nothing.
	Required_ErrorAndReturnNull,
	// A taken name spawns nothing, silently.
	Required_ReturnNull,
	// A taken name is made unique.
	Requested,
};

// The options of a spawn.
struct ENGINE_API FActorSpawnParameters
{
	FActorSpawnParameters() = default;

	// The new actor's name; NAME_None makes one from the class name.
	FName Name;
	// An actor whose property values the new one starts with (same class).
	AActor* Template = nullptr;
	AActor* Owner = nullptr;
	APawn* Instigator = nullptr;
	// The level to spawn into; null: the persistent level.
	ULevel* OverrideLevel = nullptr;
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
	ESpawnActorNameMode NameMode = ESpawnActorNameMode::Required_Fatal;
	EObjectFlags ObjectFlags = RF_Transactional;
	// Skips the final construction step; the caller calls FinishSpawning.
	uint8 bDeferConstruction : 1 = false;
	uint8 bNoFail : 1 = false;
	uint8 bRemoteOwned : 1 = false;
	uint8 bAllowDuringConstructionScript : 1 = false;
	// Runs on the new actor after its constructor, before its components are registered.
	TFunction<void(AActor*)> CustomPreSpawnInitalization;
};

// World-wide events.
class ENGINE_API FWorldDelegates
{
public:
	DECLARE_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld*);
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldCleanupEvent, UWorld*, bool /*bSessionEnded*/, bool /*bCleanupResources*/);
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnWorldTickEvent, UWorld*, ELevelTick, float);
	DECLARE_MULTICAST_DELEGATE_TwoParams(FWorldInitializationEvent, UWorld*, const struct FWorldInitializationValues&);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnPreLoadMap, const FString& /*MapName*/);

	// A world was created (before it is initialised).
	static FWorldEvent OnPostWorldCreation;
	static FWorldInitializationEvent OnPreWorldInitialization;
	static FWorldInitializationEvent OnPostWorldInitialization;
	// A world's teardown begins (actors still exist).
	static FWorldEvent OnWorldBeginTearDown;
	static FWorldCleanupEvent OnWorldCleanup;
	static FWorldCleanupEvent OnPostWorldCleanup;
	static FWorldEvent OnPreWorldFinishDestroy;
	// Start of a world tick, before any tick group.
	static FOnWorldTickEvent OnWorldTickStart;
	// After the actor tick groups of a frame (before timers and late updates).
	static FOnWorldTickEvent OnWorldPreActorTick;
	static FOnWorldTickEvent OnWorldPostActorTick;
	// Before a map is loaded (with the map's name) and after it has loaded and begun play.
	static FOnPreLoadMap PreLoadMap;
	static FWorldEvent PostLoadMapWithWorld;
};

struct FWorldInitializationValues
{
	bool bInitializeScenes = true;
	bool bAllowAudioPlayback = true;
	bool bRequiresHitProxies = false;
	bool bCreatePhysicsScene = true;
	bool bCreateNavigation = false;
	bool bCreateAISystem = false;
	bool bShouldSimulatePhysics = true;
	bool bEnableTraceCollision = true;
	bool bForceUseMovementComponentInNonGameWorld = false;
};

UCLASS()
class ENGINE_API UWorld : public UObject
{
	GENERATED_BODY()

public:
	UWorld();
	~UWorld() override;

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

	// A new world in a package named after InWorldName ("/Game/Maps/BasicLevel" or "Untitled").
	static UWorld* CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName = NAME_None, UPackage* InWorldPackage = nullptr, bool bAddToRoot = true);

	// Life of a world: init (subsystems), actors initialised for play, begin play, ticks, cleanup.
	void InitWorld(const FWorldInitializationValues IVS = FWorldInitializationValues());
	void InitializeActorsForPlay(const FURL& InURL, bool bResetTime = true);
	void BeginPlay();
	// Ends play for every actor (EndPlay with the reason), deinitialises subsystems.
	void BeginTearingDown();
	void CleanupWorld(bool bSessionEnded = true, bool bCleanupResources = true, UWorld* NewWorld = nullptr);
	void DestroyWorld(bool bInformEngineOfWorld, UWorld* NewWorld = nullptr);
	void Tick(ELevelTick TickType, float DeltaSeconds);

	bool HasBegunPlay() const { return bBegunPlay; }
	bool AreActorsInitialized() const { return bActorsInitialized; }
	bool IsTearingDown() const { return bIsTearingDown; }
	bool IsGameWorld() const { return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview || WorldType == EWorldType::GameRPC; }
	bool IsPlayInEditor() const { return WorldType == EWorldType::PIE; }
	bool IsEditorWorld() const { return WorldType == EWorldType::Editor || WorldType == EWorldType::EditorPreview || WorldType == EWorldType::PIE; }
	bool IsPreviewWorld() const { return WorldType == EWorldType::EditorPreview || WorldType == EWorldType::GamePreview; }

	// Spawning --------------------------------------------------------------------------------

	AActor* SpawnActor(UClass* Class, FVector const* Location = nullptr, FRotator const* Rotation = nullptr, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	AActor* SpawnActor(UClass* Class, FTransform const* UserTransformPtr, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	// Location and rotation are world values even when the root component uses absolute values.
	AActor* SpawnActorAbsolute(UClass* Class, FTransform const& AbsoluteTransform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());

	template <class T>
	T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), nullptr, nullptr, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(FVector const& Location, FRotator const& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), &Location, &Rotation, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(UClass* Class, FVector const* Location, FRotator const* Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, Location, Rotation, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(UClass* Class, FVector const& Location, FRotator const& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, &Location, &Rotation, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(UClass* Class, FTransform const& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, &Transform, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, nullptr, nullptr, SpawnParameters));
	}

	// Spawns without the final construction step; the caller sets what it needs, then calls
	// FinishSpawning on the actor (or UGameplayStatics::FinishSpawningActor).
	template <class T>
	T* SpawnActorDeferred(UClass* Class, FTransform const& Transform, AActor* Owner = nullptr, APawn* Instigator = nullptr,
		ESpawnActorCollisionHandlingMethod CollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined)
	{
		if (Owner)
		{
			check(this == Owner->GetWorld());
		}
		FActorSpawnParameters SpawnInfo;
		SpawnInfo.SpawnCollisionHandlingOverride = CollisionHandlingOverride;
		SpawnInfo.Owner = Owner;
		SpawnInfo.Instigator = Instigator;
		SpawnInfo.bDeferConstruction = true;
		return (Class != nullptr) ? Cast<T>(SpawnActor(Class, &Transform, SpawnInfo)) : nullptr;
	}

	// Destroys the actor: EndPlay, Destroyed, detachment, components unregistered, marked as garbage.
	// False when the actor may not be destroyed here (a client's copy of a replicated actor).
	bool DestroyActor(AActor* Actor, bool bNetForce = false, bool bShouldModifyLevel = true);

	// True when the actor, placed at the location and rotation, overlaps blocking geometry;
	// ProposedAdjustment gets a move that would free it when one is known.
	bool EncroachingBlockingGeometry(const AActor* TestActor, FVector TestLocation, FRotator TestRotation, FVector* ProposedAdjustment = nullptr);
	// Moves the actor to DestLocation unless it would overlap there (and cannot be adjusted).
	bool FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation);

	// Actors of the persistent level in spawn order, including those pending destruction and null
	// holes where destroyed ones were (check IsValid).
	const TArray<AActor*>& GetActors() const;
	// The actors of the persistent level that are not destroyed.
	int32 GetActorCount() const;

	// Time -------------------------------------------------------------------------------------

	// Game time since begin play, scaled by time dilation and stopped while paused.
	double GetTimeSeconds() const { return TimeSeconds; }
	// Game time that keeps running while paused.
	double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
	// Real time since the world started: unscaled, not paused.
	double GetRealTimeSeconds() const { return RealTimeSeconds; }
	double GetAudioTimeSeconds() const { return AudioTimeSeconds; }
	float GetDeltaSeconds() const { return DeltaTimeSeconds; }
	double TimeSince(double Time) const { return GetTimeSeconds() - Time; }
	bool IsPaused() const;
	// Pause as the game sets it (the game mode's SetPause sets this).
	void SetPauseState(bool bInPaused);

	FTimerManager& GetTimerManager() const;
	FLatentActionManager& GetLatentActionManager() { return LatentActionManager; }
	FTickTaskManager& GetTickTaskManager() const { return *TickManager; }

	// Framework --------------------------------------------------------------------------------

	ENetMode GetNetMode() const;
	bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
	// The world's audio device: the one set for it, else the main device; none on dedicated servers.
	FAudioDeviceHandle GetAudioDevice() const;
	FAudioDevice* GetAudioDeviceRaw() const;
	void SetAudioDevice(const FAudioDeviceHandle& InHandle);
	// The net driver sets the mode it gives the world (listen or dedicated server, client).
	void SetNetMode(ENetMode InNetMode) { NetModeOverride = InNetMode; }
	UNetDriver* GetNetDriver() const { return NetDriver; }
	void SetNetDriver(UNetDriver* InNetDriver) { NetDriver = InNetDriver; }

	UGameInstance* GetGameInstance() const { return OwningGameInstance; }
	template <class T>
	T* GetGameInstance() const
	{
		return Cast<T>(OwningGameInstance);
	}
	template <class T>
	T* GetGameInstanceChecked() const
	{
		return CastChecked<T>(OwningGameInstance);
	}
	void SetGameInstance(UGameInstance* NewGI) { OwningGameInstance = NewGI; }

	// The game mode; only the authority (standalone, server) has one.
	AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode; }
	template <class T>
	T* GetAuthGameMode() const
	{
		return Cast<T>(reinterpret_cast<UObject*>(AuthorityGameMode));
	}
	// Creates the game mode for the URL through the game instance; false when none could be made.
	bool SetGameMode(const FURL& InURL);
	void SetAuthGameMode(AGameModeBase* InGameMode) { AuthorityGameMode = InGameMode; }

	AGameStateBase* GetGameState() const { return GameState; }
	template <class T>
	T* GetGameState() const
	{
		return Cast<T>(reinterpret_cast<UObject*>(GameState));
	}
	void SetGameState(AGameStateBase* NewGameState) { GameState = NewGameState; }

	AWorldSettings* GetWorldSettings(bool bCheckStreamingPersistent = false, bool bChecked = true) const;
	ULevel* GetCurrentLevel() const { return CurrentLevel ? CurrentLevel : PersistentLevel; }
	// The map's short name ("BasicLevel").
	FString GetMapName() const;
	// Where the world's description came from ("/Game/Maps/BasicLevel"); empty for a new world.
	const FString& GetMapPath() const { return MapPath; }
	void SetMapPath(const FString& InPath) { MapPath = InPath; }

	// Controllers register here when they initialise.
	void AddController(AController* Controller);
	void RemoveController(AController* Controller);
	APlayerController* GetFirstPlayerController() const;
	template <class T>
	T* GetFirstPlayerController() const
	{
		return Cast<T>(reinterpret_cast<UObject*>(GetFirstPlayerController()));
	}
	ULocalPlayer* GetFirstLocalPlayerFromController() const;
	int32 GetNumPlayerControllers() const { return PlayerControllerList.Num(); }
	const TArray<TWeakObjectPtr<AActor>>& GetPlayerControllerActors() const { return PlayerControllerList; }
	const TArray<TWeakObjectPtr<AActor>>& GetControllerActors() const { return ControllerList; }

	// Spawns the player controller of a (local or remote) player through the game mode's login.
	APlayerController* SpawnPlayActor(UPlayer* Player, ENetRole RemoteRole, const FURL& InURL, const FString& UniqueId, FString& Error, uint8 InNetPlayerIndex = 0);

	UGameViewportClient* GetGameViewport() const;

	// Travel -----------------------------------------------------------------------------------

	// Server travel: every player follows to the new map (the networking issue carries the
	// clients); a standalone world travels itself. False when the URL is refused.
	bool ServerTravel(const FString& InURL, bool bAbsolute = false, bool bShouldSkipGameNotify = false);
	FString NextURL;
	float NextSwitchCountdown = 0.f;

	// The rigid-body scene (made when the world is initialised with one); stepped in Tick.
	FPhysScene* GetPhysicsScene() const { return PhysicsScene; }
	// The index of the primitives collision queries may meet (made on first use), which overlap
	// updates and queries ask for what is near.
	FPrimitiveCollisionIndex& GetPrimitiveCollisionIndex() const;

	// Subsystems -------------------------------------------------------------------------------

	template <typename TSubsystemClass>
	TSubsystemClass* GetSubsystem() const
	{
		return SubsystemCollection.GetSubsystem<TSubsystemClass>(TSubsystemClass::StaticClass());
	}
	template <typename TSubsystemClass>
	static TSubsystemClass* GetSubsystem(const UWorld* World)
	{
		return World ? World->GetSubsystem<TSubsystemClass>() : nullptr;
	}
	UWorldSubsystem* GetSubsystemBase(TSubclassOf<UWorldSubsystem> SubsystemClass) const
	{
		return SubsystemCollection.GetSubsystem<UWorldSubsystem>(SubsystemClass);
	}
	template <typename TSubsystemClass>
	const TArray<TSubsystemClass*>& GetSubsystemArray() const
	{
		return SubsystemCollection.GetSubsystemArray<TSubsystemClass>(TSubsystemClass::StaticClass());
	}

	// Collision queries (the collision module answers them) ------------------------------------

	bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam, const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam, const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam, const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;

	// Events -------------------------------------------------------------------------------------

	DECLARE_MULTICAST_DELEGATE_OneParam(FOnActorSpawned, AActor*);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnActorDestroyed, AActor*);
	DECLARE_MULTICAST_DELEGATE(FOnWorldBeginPlay);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnGameStateSet, AGameStateBase*);

	FDelegateHandle AddOnActorSpawnedHandler(const FOnActorSpawned::FDelegate& InHandler) { return OnActorSpawned.Add(InHandler); }
	void RemoveOnActorSpawnedHandler(FDelegateHandle InHandle) { OnActorSpawned.Remove(InHandle); }
	FDelegateHandle AddOnActorDestroyedHandler(const FOnActorDestroyed::FDelegate& InHandler) { return OnActorDestroyed.Add(InHandler); }
	void RemoveOnActorDestroyededHandler(FDelegateHandle InHandle) { OnActorDestroyed.Remove(InHandle); }

	FOnActorSpawned OnActorSpawned;
	FOnActorDestroyed OnActorDestroyed;
	FOnWorldBeginPlay OnWorldBeginPlay;
	FOnGameStateSet GameStateSetEvent;

	// State --------------------------------------------------------------------------------------

	UPROPERTY(Transient)
	TObjectPtr<ULevel> PersistentLevel;

	UPROPERTY(Transient)
	TObjectPtr<ULevel> CurrentLevel;

	EWorldType::Type WorldType = EWorldType::None;
	// The URL the world was loaded with (map and options).
	FURL URL;

	// Multiplier of game time (1 = real time); actors add their own on top.
	float TimeDilation = 1.0f;

	uint8 bBegunPlay : 1 = false;
	uint8 bActorsInitialized : 1 = false;
	uint8 bIsTearingDown : 1 = false;
	uint8 bIsWorldInitialized : 1 = false;
	uint8 bInTick : 1 = false;
	uint8 bPlayersOnly : 1 = false;
	uint8 bDebugPauseExecution : 1 = false;
	uint8 bShouldSimulatePhysics : 1 = true;

	// Engine-internal: actors are added and removed through these.
	void AddActorInternal(AActor* Actor);
	void RemoveActorInternal(AActor* Actor);

private:
	friend class UEngine;
	friend class FTickTaskManager;

	void TickSubsystems(float DeltaSeconds);

	UGameInstance* OwningGameInstance = nullptr;
	AGameModeBase* AuthorityGameMode = nullptr;
	AGameStateBase* GameState = nullptr;
	UNetDriver* NetDriver = nullptr;
	ENetMode NetModeOverride = NM_Standalone;
	bool bIsPaused = false;
	FAudioDeviceHandle AudioDeviceHandle;

	TArray<TWeakObjectPtr<AActor>> ControllerList;
	TArray<TWeakObjectPtr<AActor>> PlayerControllerList;

	double TimeSeconds = 0.0;
	double UnpausedTimeSeconds = 0.0;
	double RealTimeSeconds = 0.0;
	double AudioTimeSeconds = 0.0;
	float DeltaTimeSeconds = 0.0f;
	float DeltaRealTimeSeconds = 0.0f;

	FString MapPath;

	FLatentActionManager LatentActionManager;
	FTickTaskManager* TickManager = nullptr;
	mutable FTimerManager* OwnTimerManager = nullptr;
	FObjectSubsystemCollection<UWorldSubsystem> SubsystemCollection;
	FPhysScene* PhysicsScene = nullptr;
	mutable FPrimitiveCollisionIndex* CollisionIndex = nullptr;
};

// The world of any object that knows one; null when it has none.
ENGINE_API UWorld* GetWorldFromObject(const UObject* Object);

// UGameplayStatics: the game's helpers by world context (any object that knows its world):
// levels and travel options, actors by class, players, time, spawning, 2D sounds.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Templates/SubclassOf.h"
#include "Engine/EngineTypes.h"
#include "GameplayStatics.generated.h"

class AActor;
class AGameModeBase;
class UAudioComponent;
class USoundBase;
class USoundConcurrency;
class AGameStateBase;
class APawn;
class APlayerController;
class UGameInstance;
class UWorld;

UCLASS()
class ENGINE_API UGameplayStatics : public UObject
{
	GENERATED_BODY()

public:
	// Levels and travel ---------------------------------------------------------------------------

	// Travels to LevelName with "?Options" on the next frame: the current world is torn down and
	// the map's new world (game mode, game state, actors) is built.
	static void OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute = true, FString Options = FString());
	// The current map's short name ("BasicLevel").
	static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);

	// Options are "?Key=Value?Flag" as travel passes them to the game mode. Keys compare without case.
	static FString ParseOption(FString Options, const FString& Key);
	static bool HasOption(FString Options, const FString& InKey);
	static int32 GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue);
	// Splits "Key=Value" (false when there is no '=').
	static bool GetKeyValue(const FString& Pair, FString& Key, FString& Value);
	// Takes the first "?Option" off Options.
	static bool GrabOption(FString& Options, FString& ResultString);
	// True when the process command line holds the switch "-OptionToCheck".
	static bool HasLaunchOption(const FString& OptionToCheck);

	// Actors ------------------------------------------------------------------------------------

	static void GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors);
	static AActor* GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass);
	static void GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, TArray<AActor*>& OutActors);
	static void GetAllActorsOfClassWithTag(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, FName Tag, TArray<AActor*>& OutActors);

	static AActor* BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, const FTransform& SpawnTransform,
		ESpawnActorCollisionHandlingMethod CollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined, AActor* Owner = nullptr);
	static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);
	// A new object of the class with Outer as its outer; null for actor classes or no outer.
	static UObject* SpawnObject(TSubclassOf<UObject> ObjectClass, UObject* Outer);

	// Framework ---------------------------------------------------------------------------------

	static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
	static AGameModeBase* GetGameMode(const UObject* WorldContextObject);
	static AGameStateBase* GetGameState(const UObject* WorldContextObject);
	// The player controller of the local player with this index (the order players joined).
	static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
	static APawn* GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex);
	static int32 GetNumPlayerControllers(const UObject* WorldContextObject);
	// The world ray under a point of the player's viewport (pixels); false, with zero vectors,
	// without a player or a view to project through.
	static bool DeprojectScreenToWorld(const APlayerController* Player, const FVector2D& ScreenPosition, FVector& WorldPosition, FVector& WorldDirection);

	// Time and pause ------------------------------------------------------------------------------

	static double GetTimeSeconds(const UObject* WorldContextObject);
	static double GetUnpausedTimeSeconds(const UObject* WorldContextObject);
	static double GetRealTimeSeconds(const UObject* WorldContextObject);
	static double GetAudioTimeSeconds(const UObject* WorldContextObject);
	static float GetWorldDeltaSeconds(const UObject* WorldContextObject);
	static bool SetGamePaused(const UObject* WorldContextObject, bool bPaused);
	static bool IsGamePaused(const UObject* WorldContextObject);
	static void SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation);
	static float GetGlobalTimeDilation(const UObject* WorldContextObject);

	// Sounds -------------------------------------------------------------------------------------

	// Plays a sound that is heard the same everywhere (no position, no attenuation), fire and
	// forget. Nothing where the world makes no sound (dedicated servers, -nosound) or without a
	// sound. Concurrency settings and the owning actor are not used.
	static void PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.f, float PitchMultiplier = 1.f, float StartTime = 0.f,
		USoundConcurrency* ConcurrencySettings = nullptr, const AActor* OwningActor = nullptr, bool bIsUISound = true);
	// The same, returning the playing audio component (null where nothing plays). With bAutoDestroy
	// the component is destroyed when the sound ends. A 2D sound ends with its world: it is never
	// carried across a level change, whatever bPersistAcrossLevelTransition says.
	static UAudioComponent* SpawnSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.f, float PitchMultiplier = 1.f,
		float StartTime = 0.f, USoundConcurrency* ConcurrencySettings = nullptr, bool bPersistAcrossLevelTransition = false, bool bAutoDestroy = true);
	// The same component, not playing yet.
	static UAudioComponent* CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.f, float PitchMultiplier = 1.f,
		float StartTime = 0.f, USoundConcurrency* ConcurrencySettings = nullptr, bool bPersistAcrossLevelTransition = false, bool bAutoDestroy = true);

	static FString GetPlatformName();
	static UClass* GetObjectClass(const UObject* Object) { return Object ? Object->GetClass() : nullptr; }
};

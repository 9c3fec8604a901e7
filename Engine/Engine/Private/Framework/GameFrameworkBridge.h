// Internal helpers between the world and the game framework classes (game mode, controllers,
// local players) and the collision module.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"

class AActor;
class APawn;
class AController;
class APlayerController;
class UClass;
class ULocalPlayer;
class UPackage;
class UPlayer;
class UWorld;

namespace UE::Engine::Private
{
	// A world object with its persistent level and world settings, not yet initialised.
	UWorld* CreateWorldObject(EWorldType::Type InWorldType, FName WorldName, UPackage* InWorldPackage, bool bAddToRoot);
	// The game mode's InitGame for the world's map and options.
	void InitGameModeForPlay(UWorld* World, const FURL& InURL);
	// The game mode's StartPlay, when the world has a game mode.
	void StartPlayThroughGameMode(UWorld* World);
	bool IsPlayerControllerObject(const AActor* Actor);
	// The reflected class of the game mode base (null until the class exists).
	UClass* GetGameModeBaseClass();
	ULocalPlayer* GetFirstLocalPlayerFromController(const UWorld* World);
	APlayerController* SpawnPlayActor(UWorld* World, UPlayer* Player, ENetRole RemoteRole, const FURL& InURL, const FString& UniqueId, FString& Error, uint8 InNetPlayerIndex);
	// Local players (the gameplay module's ULocalPlayer).
	UClass* GetLocalPlayerClass();
	void ClearLocalPlayerController(ULocalPlayer* Player);
	bool LocalPlayerSpawnPlayActor(ULocalPlayer* Player, const FString& URL, FString& OutError, UWorld* World);
	void LocalPlayerAdded(ULocalPlayer* Player, int32 ControllerId);
	void LocalPlayerRemoved(ULocalPlayer* Player);
	int32 GetLocalPlayerControllerId(const ULocalPlayer* Player);
	APlayerController* GetLocalPlayerController(const ULocalPlayer* Player, const UWorld* World);
	APawn* GetControllerPawn(APlayerController* Controller);
	AController* GetPawnController(const APawn* Pawn);
	bool TestEncroachment(UWorld* World, const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation, FVector* ProposedAdjustment);
}

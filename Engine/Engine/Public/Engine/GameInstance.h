// UGameInstance: the object that lives from start-up to exit across map changes. It owns the
// game's world context, its own timer and latent-action managers, the local players and the
// game-instance subsystems, creates the game mode of each map and starts the game.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Templates/SubclassOf.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/LatentActionManager.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "GameInstance.generated.h"

class AGameModeBase;
class APlayerController;
class FTimerManager;
class UEngine;
class ULocalPlayer;
class UWorld;
struct FWorldContext;

UCLASS(Config = Game, Transient, BlueprintType, Blueprintable)
class ENGINE_API UGameInstance : public UObject
{
	GENERATED_BODY()

public:
	UGameInstance();
	~UGameInstance() override;

	// Start-up and shutdown ------------------------------------------------------------------------

	// Creates the world context and a first, empty world (before the first map is loaded).
	virtual void InitializeStandalone(const FName InPackageName = NAME_None, UPackage* InWorldPackage = nullptr);
	// Initialises the game-instance subsystems (in their dependency order).
	virtual void Init();
	// Opens the map of the command line or the default map, then calls OnStart.
	virtual void StartGameInstance();
	virtual void OnStart();
	// After every map load.
	virtual void LoadComplete(const float LoadTime, const FString& MapName);
	// Deinitialises the subsystems (reverse order), removes the local players.
	virtual void Shutdown();
	// Travels back to the default map.
	virtual void ReturnToMainMenu();

	// The account this machine's player names when it joins the server at ServerURL (its travel
	// options included): the signed-in user's id and the sign-in token its service issued. The
	// server says whether it admits only players whose account it confirms (bServerAsks). False,
	// both empty, when it names none; the base has no sign-in of its own.
	virtual bool GetJoiningAccount(const FURL& ServerURL, bool bServerAsks, FString& OutId, FString& OutToken) const;
	// Keys of the travel options that set this machine up rather than tell a server something (that
	// this user hosts, say): a travel a server orders keeps none of them. The engine's own (listen,
	// bindaddr, game) are always among them; the base adds none.
	virtual void GetOwnTravelOptions(TArray<FString>& OutKeys) const { (void)OutKeys; }
	// The server this machine is joined to (From) sent it on to another server (To); the engine has
	// logged it, the game tells its user. Called before the travel starts.
	virtual void OnSentToAnotherServer(const FURL& From, const FURL& To) { (void)From; (void)To; }
	// A burst of such moves (each within the burst time of the one before) has ended: Moves of them,
	// the last to LastTo. Only for a burst of more than one move; the first was told above.
	virtual void OnServerMovesEnded(int32 Moves, const FURL& LastTo) { (void)Moves; (void)LastTo; }
	// The server at Server turned this machine's connection away as busy; the engine tries again in
	// DelaySeconds (try Attempt of Attempts, the first included), has logged it, the game tells its user.
	virtual void OnServerBusyRetry(const FURL& Server, int32 Attempt, int32 Attempts, double DelaySeconds)
	{
		(void)Server;
		(void)Attempt;
		(void)Attempts;
		(void)DelaySeconds;
	}

	// World and engine -------------------------------------------------------------------------------

	FWorldContext* GetWorldContext() const { return WorldContext; }
	UWorld* GetWorld() const override;
	UEngine* GetEngine() const;
	FTimerManager& GetTimerManager() const { return *TimerManager; }
	FLatentActionManager& GetLatentActionManager() const { return *LatentActionManager; }
	bool IsDedicatedServerInstance() const;
	// The game mode for a map: the URL's "game=" option, the map's world settings, then the
	// project's default game mode; spawned in InWorld.
	virtual AGameModeBase* CreateGameModeForURL(FURL InURL, UWorld* InWorld);
	// The class CreateGameModeForURL would spawn.
	UClass* GetGameModeClassForURL(const FURL& InURL, UWorld* InWorld) const;

	// Local players ----------------------------------------------------------------------------------

	ULocalPlayer* CreateInitialPlayer(FString& OutError);
	ULocalPlayer* CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController);
	int32 AddLocalPlayer(ULocalPlayer* NewPlayer, int32 ControllerId);
	bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer);
	int32 GetNumLocalPlayers() const { return LocalPlayers.Num(); }
	ULocalPlayer* GetLocalPlayerByIndex(const int32 Index) const;
	ULocalPlayer* GetFirstGamePlayer() const;
	const TArray<ULocalPlayer*>& GetLocalPlayers() const { return LocalPlayers; }
	APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;
	// The local player class that CreateLocalPlayer makes (the gameplay module's ULocalPlayer).
	UClass* LocalPlayerClass = nullptr;

	// Subsystems ------------------------------------------------------------------------------------

	template <typename TSubsystemClass>
	TSubsystemClass* GetSubsystem() const
	{
		return SubsystemCollection.GetSubsystem<TSubsystemClass>(TSubsystemClass::StaticClass());
	}
	template <typename TSubsystemClass>
	static TSubsystemClass* GetSubsystem(const UGameInstance* GameInstance)
	{
		return GameInstance ? GameInstance->GetSubsystem<TSubsystemClass>() : nullptr;
	}
	UGameInstanceSubsystem* GetSubsystemBase(TSubclassOf<UGameInstanceSubsystem> SubsystemClass) const
	{
		return SubsystemCollection.GetSubsystem<UGameInstanceSubsystem>(SubsystemClass);
	}
	template <typename TSubsystemClass>
	const TArray<TSubsystemClass*>& GetSubsystemArray() const
	{
		return SubsystemCollection.GetSubsystemArray<TSubsystemClass>(TSubsystemClass::StaticClass());
	}
	const FSubsystemCollectionBase& GetSubsystemCollection() const { return SubsystemCollection; }

	// Events ------------------------------------------------------------------------------------------

	DECLARE_MULTICAST_DELEGATE_OneParam(FOnLocalPlayerEvent, ULocalPlayer*);
	FOnLocalPlayerEvent OnLocalPlayerAddedEvent;
	FOnLocalPlayerEvent OnLocalPlayerRemovedEvent;

protected:
	FWorldContext* WorldContext = nullptr;
	TArray<ULocalPlayer*> LocalPlayers;

private:
	friend class UEngine;

	FTimerManager* TimerManager = nullptr;
	FLatentActionManager* LatentActionManager = nullptr;
	FSubsystemCollection<UGameInstanceSubsystem> SubsystemCollection;
};

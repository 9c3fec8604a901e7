// AGameModeBase: the rules of the game, present on the authority only (never on a client). It
// spawns the game state and session, admits and logs in players, gives them a controller, a
// player state and a pawn at a player start, and begins play.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/OnlineReplStructs.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Templates/SubclassOf.h"
#include "GameModeBase.generated.h"

class AController;
class UPlayer;

UCLASS(Config = Game)
class ENGINE_API AGameModeBase : public AActor
{
	GENERATED_BODY()
public:
	AGameModeBase();

	// The options the map was opened with ("?Name=Ada?Listen").
	UPROPERTY()
	FString OptionsString;

	UPROPERTY(EditAnywhere)
	TSubclassOf<AGameSession> GameSessionClass;
	UPROPERTY(EditAnywhere)
	TSubclassOf<AGameStateBase> GameStateClass;
	UPROPERTY(EditAnywhere)
	TSubclassOf<APlayerController> PlayerControllerClass;
	UPROPERTY(EditAnywhere)
	TSubclassOf<APlayerState> PlayerStateClass;
	UPROPERTY(EditAnywhere)
	TSubclassOf<AHUD> HUDClass;
	UPROPERTY(EditAnywhere)
	TSubclassOf<APawn> DefaultPawnClass;
	UPROPERTY(EditAnywhere)
	TSubclassOf<APawn> SpectatorClass;

	UPROPERTY(Transient)
	TObjectPtr<AGameSession> GameSession;

	UPROPERTY(Transient)
	TObjectPtr<AGameStateBase> GameState;

	// Name given to players without a "Name=" option, followed by their player id.
	FString DefaultPlayerName = TEXT("Player");
	UPROPERTY(EditAnywhere)
	bool bStartPlayersAsSpectators = false;
	UPROPERTY(EditAnywhere)
	bool bPauseable = true;
	UPROPERTY(EditAnywhere)
	bool bUseSeamlessTravel = false;

	// Map start.
	virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
	virtual void InitGameState();
	virtual void StartPlay();
	virtual bool HasMatchStarted() const;
	virtual bool HasMatchEnded() const;
	virtual bool IsMatchInProgress() const;
	virtual void ResetLevel() {}

	// Login, in the engine's order: PreLogin (remote players), Login, PostLogin.
	// Sets ErrorMessage to refuse the player; empty admits.
	virtual void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage);
	// Before a remote player's login: the account its Join names (the signed-in user's id and the
	// sign-in token its service issued) is checked. OnChecked runs exactly once, on the game thread
	// (possibly before this returns) and within TimeLimitSeconds (the time left before the player's
	// login deadline; 0 or less: none), with the id the player then logs in with; an empty id makes
	// a guest. The token serves the check alone. Returns what cancels the check when its player goes
	// (empty: nothing to cancel): the check lets go of what it holds (its request) without a word, and
	// OnChecked still runs once, with an empty id, once it has. The base has no service that could
	// confirm an account, so every remote player is a guest.
	virtual TFunction<void()> CheckJoiningAccount(const FString& ClaimedId, const FString& Token, double TimeLimitSeconds,
		TFunction<void(const FUniqueNetIdRepl&)> OnChecked);
	// Whether a remote player may log in only with an account the check confirmed (its Join then
	// names the account of its machine; one without is refused). The base admits guests.
	virtual bool AdmitsOnlyConfirmedAccounts() const { return false; }
	// Spawns and initialises the player's controller; null (with ErrorMessage) when refused.
	virtual APlayerController* Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
		const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage);
	virtual void PostLogin(APlayerController* NewPlayer);
	virtual void Logout(AController* Exiting);
	virtual APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options);
	// Registers the player with the session, finds its start spot, applies "SpectatorOnly" and "Name".
	// Returns an error text that refuses the login, empty when it is admitted.
	virtual FString InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId, const FString& Options,
		const FString& Portal = TEXT(""));
	virtual void GenericPlayerInitialization(AController* C);
	virtual void InitializeHUDForPlayer(APlayerController* NewPlayer);
	virtual void HandleStartingNewPlayer(APlayerController* NewPlayer);
	virtual void ChangeName(AController* Controller, const FString& NewName, bool bNameChange);
	virtual bool MustSpectate(APlayerController* NewPlayerController) const;
	virtual bool PlayerCanRestart(APlayerController* Player);
	int32 GetNumPlayers();
	int32 GetNumSpectators();

	// Pawns and starts.
	virtual UClass* GetDefaultPawnClassForController(AController* InController);
	virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot);
	virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
	virtual void RestartPlayer(AController* NewPlayer);
	virtual void RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot);
	virtual void RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
	virtual void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation);
	virtual void FailedToRestartPlayer(AController* NewPlayer);
	virtual void SetPlayerDefaults(APawn* PlayerPawn) { (void)PlayerPawn; }
	// The start for a player: the player start whose tag is IncomingName, the last start spot, or
	// ChoosePlayerStart; the world settings (the origin) when the map has no player start.
	virtual AActor* FindPlayerStart(AController* Player, const FString& IncomingName = TEXT(""));
	virtual AActor* ChoosePlayerStart(AController* Player);
	virtual bool ShouldSpawnAtStartSpot(AController* Player);
	virtual bool UpdatePlayerStartSpot(AController* Player, const FString& Portal, FString& OutErrorMessage);

	// Pause.
	virtual bool SetPause(APlayerController* PC, bool bPause = true);
	virtual bool ClearPause();
	virtual bool IsPaused() const;

	void PreInitializeComponents() override;

protected:
	virtual AGameSession* SpawnGameSession() { return nullptr; }
	int32 NextPlayerId = 256;
};

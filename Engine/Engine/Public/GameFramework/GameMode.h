// AGameMode: a game mode with match states (entering map, waiting to start, in progress,
// waiting post match, leaving map, aborted); players are restarted when the match starts.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameModeBase.h"
#include "GameMode.generated.h"

namespace MatchState
{
	extern ENGINE_API const FName EnteringMap;
	extern ENGINE_API const FName WaitingToStart;
	extern ENGINE_API const FName InProgress;
	extern ENGINE_API const FName WaitingPostMatch;
	extern ENGINE_API const FName LeavingMap;
	extern ENGINE_API const FName Aborted;
}

UCLASS(Config = Game)
class ENGINE_API AGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	AGameMode();

	FName GetMatchState() const { return MatchState; }
	virtual void SetMatchState(FName NewState);
	// True when the match may start: not delayed and somebody is there.
	virtual bool ReadyToStartMatch();
	virtual void StartMatch();
	virtual bool ReadyToEndMatch() { return false; }
	virtual void EndMatch();
	virtual void AbortMatch();
	bool IsMatchInProgress() const override;
	bool HasMatchStarted() const override;
	bool HasMatchEnded() const override;

	void StartPlay() override;
	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;
	void HandleStartingNewPlayer(APlayerController* NewPlayer) override;
	bool PlayerCanRestart(APlayerController* Player) override;
	void InitGameState() override;
	void Tick(float DeltaSeconds) override;

	// Player states of players who left a network game, kept (inactive) so that a player who comes
	// back with the same unique id gets its id and score back. Each is kept for
	// InactivePlayerStateLifeSpan seconds; beyond MaxInactivePlayers the oldest goes.
	UPROPERTY()
	TArray<TObjectPtr<APlayerState>> InactivePlayerArray;
	UPROPERTY(EditAnywhere)
	float InactivePlayerStateLifeSpan = 300.0f;
	UPROPERTY(EditAnywhere)
	int32 MaxInactivePlayers = 16;
	// Keeps a copy of the leaving player's state (servers only; not while the world is torn down).
	virtual void AddInactivePlayer(APlayerState* PlayerState, APlayerController* PC);
	// Hands a kept state's values to the joining player's state; true when one was found.
	virtual bool FindInactivePlayer(APlayerController* PC);

	// Players currently in the match (not spectating).
	UPROPERTY()
	int32 NumPlayers = 0;
	UPROPERTY()
	int32 NumSpectators = 0;
	UPROPERTY()
	int32 NumBots = 0;
	UPROPERTY()
	int32 NumTravellingPlayers = 0;
	// When set, the match waits for StartMatch.
	UPROPERTY(EditAnywhere)
	bool bDelayedStart = false;
	UPROPERTY(EditAnywhere)
	float MinRespawnDelay = 1.0f;

protected:
	virtual void OnMatchStateSet();
	virtual void HandleMatchIsWaitingToStart();
	virtual void HandleMatchHasStarted();
	virtual void HandleMatchHasEnded();
	virtual void HandleLeavingMap();
	virtual void HandleMatchAborted();

	UPROPERTY(Transient)
	FName MatchState;
};

// AGameState: the game state of match-based games: the match state and the elapsed time.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameStateBase.h"
#include "TimerManager.h"
#include "GameState.generated.h"

UCLASS()
class ENGINE_API AGameState : public AGameStateBase
{
	GENERATED_BODY()
public:
	AGameState();

	FName GetMatchState() const { return MatchState; }
	bool IsMatchInProgress() const;
	bool HasMatchStarted() const override;
	bool HasMatchEnded() const override;
	// Authority only: the game mode sets the state.
	virtual void SetMatchState(FName NewState);
	UFUNCTION()
	virtual void OnRep_MatchState();
	UFUNCTION()
	virtual void OnRep_ElapsedTime() {}
	virtual void HandleMatchIsWaitingToStart();
	virtual void HandleMatchHasStarted();
	virtual void HandleMatchHasEnded();
	virtual void HandleLeavingMap() {}
	// Once a second while the match runs.
	virtual void DefaultTimer();

	UPROPERTY(ReplicatedUsing = OnRep_ElapsedTime)
	int32 ElapsedTime = 0;

	void PostInitializeComponents() override;

protected:
	UPROPERTY(ReplicatedUsing = OnRep_MatchState)
	FName MatchState;

	FName PreviousMatchState;
	FTimerHandle TimerHandle_DefaultTimer;
};

// AGameStateBase: the state of the game that every machine knows: the player states, whether play
// has begun, and the server's world time.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerState.h"
#include "Templates/SubclassOf.h"
#include "GameStateBase.generated.h"

class AGameModeBase;

UCLASS()
class ENGINE_API AGameStateBase : public AActor
{
	GENERATED_BODY()
public:
	AGameStateBase();

	UPROPERTY()
	TObjectPtr<UClass> GameModeClass;

	UPROPERTY()
	TObjectPtr<UClass> SpectatorClass;

	// Every player state of the world, in the order they were added.
	UPROPERTY(Transient)
	TArray<TObjectPtr<APlayerState>> PlayerArray;

	// The game mode (authority only; null on clients).
	AGameModeBase* AuthorityGameMode = nullptr;

	virtual void AddPlayerState(APlayerState* PlayerState);
	virtual void RemovePlayerState(APlayerState* PlayerState);
	APlayerState* GetPlayerStateFromUniqueNetId(const FUniqueNetIdRepl& InPlayerId) const;

	// Begins play in the world (the game mode calls this from StartPlay).
	virtual void HandleBeginPlay();
	virtual bool HasBegunPlay() const;
	virtual bool HasMatchStarted() const;
	virtual bool HasMatchEnded() const { return false; }
	// World time as the server sees it (on the server: its own time).
	virtual double GetServerWorldTimeSeconds() const;
	UFUNCTION()
	virtual void OnRep_ReplicatedHasBegunPlay();
	UFUNCTION()
	virtual void OnRep_ReplicatedWorldTimeSecondsDouble() {}
	// Seconds between updates of the replicated world time.
	float ServerWorldTimeSecondsUpdateFrequency = 0.1f;

	const AGameModeBase* GetDefaultGameMode() const;

	void PostInitializeComponents() override;
	void Tick(float DeltaSeconds) override;

protected:
	UPROPERTY(ReplicatedUsing = OnRep_ReplicatedWorldTimeSecondsDouble)
	double ReplicatedWorldTimeSecondsDouble = 0.0;

	UPROPERTY(ReplicatedUsing = OnRep_ReplicatedHasBegunPlay)
	bool bReplicatedHasBegunPlay = false;

	double ServerWorldTimeSecondsDelta = 0.0;
	float TimeSinceWorldTimeUpdate = 0.0f;
};

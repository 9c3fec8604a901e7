// APlayerState: what everybody may know about a player (id, name, score, spectator flags) and the
// pawn the player currently has. Created by the player's controller on the authority.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameFramework/OnlineReplStructs.h"
#include "PlayerState.generated.h"

class AController;
class APawn;
class APlayerController;

UCLASS()
class ENGINE_API APlayerState : public AActor
{
	GENERATED_BODY()
public:
	APlayerState();

	int32 GetPlayerId() const { return PlayerId; }
	void SetPlayerId(int32 NewId) { PlayerId = NewId; }
	virtual FString GetPlayerName() const { return PlayerNamePrivate; }
	virtual void SetPlayerName(const FString& S);
	void SetPlayerNameInternal(const FString& S) { PlayerNamePrivate = S; }
	float GetScore() const { return Score; }
	void SetScore(float NewScore) { Score = NewScore; }
	bool IsSpectator() const { return bIsSpectator; }
	void SetIsSpectator(bool bNewSpectator) { bIsSpectator = bNewSpectator; }
	bool IsOnlyASpectator() const { return bOnlySpectator; }
	void SetIsOnlyASpectator(bool bNewSpectator) { bOnlySpectator = bNewSpectator; }
	bool IsABot() const { return bIsABot; }
	void SetIsABot(bool bNewIsABot) { bIsABot = bNewIsABot; }
	const FUniqueNetIdRepl& GetUniqueId() const { return UniqueId; }
	void SetUniqueId(const FUniqueNetIdRepl& NewUniqueId) { UniqueId = NewUniqueId; }
	float GetPingInMilliseconds() const { return PingMs; }

	APawn* GetPawn() const;
	template <class T>
	T* GetPawn() const
	{
		return Cast<T>(GetPawn());
	}
	void SetPawnPrivate(APawn* InPawn);
	AController* GetOwningController() const;
	APlayerController* GetPlayerController() const;

	// Copies what survives travel (name, id, score) into a new player state.
	virtual void CopyProperties(APlayerState* PlayerState);
	// A new state of this class with what CopyProperties carries, taking no part in the game: not
	// replicated and not in the game state's player list. Null without a world.
	virtual APlayerState* Duplicate();
	// A returning player's new state takes back what its kept state held (id, score, start time).
	virtual void OverrideWith(APlayerState* PlayerState);

	// Kept for a player who left (the game mode's inactive list); a returning player gets it back.
	bool IsInactive() const { return bIsInactive; }
	// The engine keeps this state for a player who left: it becomes inactive.
	virtual void OnDeactivated();
	// The player came back and its kept state was handed over: active again.
	virtual void OnReactivated();
	UFUNCTION()
	virtual void OnRep_PlayerName() {}
	UFUNCTION()
	virtual void OnRep_Score() {}
	UFUNCTION()
	virtual void OnRep_PlayerId() {}

	void PostInitializeComponents() override;
	void Destroyed() override;

	// Seconds of world time when the player joined.
	UPROPERTY(Replicated)
	int32 StartTime = 0;

	FString SavedNetworkAddress;

protected:
	UPROPERTY(ReplicatedUsing = OnRep_Score)
	float Score = 0.0f;

	UPROPERTY(ReplicatedUsing = OnRep_PlayerId)
	int32 PlayerId = 0;

	UPROPERTY(Replicated)
	uint8 bIsSpectator : 1;

	UPROPERTY(Replicated)
	uint8 bOnlySpectator : 1;

	UPROPERTY(Replicated)
	uint8 bIsABot : 1;

	UPROPERTY(Replicated)
	FUniqueNetIdRepl UniqueId;

	float PingMs = 0.0f;
	bool bIsInactive = false;

private:
	UPROPERTY(ReplicatedUsing = OnRep_PlayerName)
	FString PlayerNamePrivate;

	TWeakObjectPtr<APawn> PawnPrivate;
};

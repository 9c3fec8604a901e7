// AGameSession: the game mode's gatekeeper: approves logins (capacity), registers and unregisters
// players of the online session.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameFramework/OnlineReplStructs.h"
#include "GameSession.generated.h"

class APlayerController;

UCLASS(Config = Game)
class ENGINE_API AGameSession : public AActor
{
	GENERATED_BODY()
public:
	AGameSession();

	// Players the session admits; 0 or less: no limit.
	UPROPERTY(Config)
	int32 MaxPlayers = 16;

	UPROPERTY(Config)
	int32 MaxSpectators = 2;

	FName SessionName;

	virtual void InitOptions(const FString& Options);
	// Empty to admit the login; otherwise the reason it is refused ("Server full.").
	virtual FString ApproveLogin(const FString& Options);
	virtual bool AtCapacity(bool bSpectator) const;
	virtual void RegisterPlayer(APlayerController* NewPlayer, const FUniqueNetIdRepl& UniqueId, bool bWasFromInvite);
	virtual void UnregisterPlayer(FName InSessionName, const FUniqueNetIdRepl& UniqueId);
	virtual void UnregisterPlayer(const APlayerController* ExitingPlayer);
	virtual void NotifyLogout(const APlayerController* PC);
	virtual void HandleMatchIsWaitingToStart() {}
	virtual void HandleMatchHasStarted() {}
	virtual void HandleMatchHasEnded() {}

	const TArray<FUniqueNetIdRepl>& GetRegisteredPlayers() const { return RegisteredPlayers; }

private:
	TArray<FUniqueNetIdRepl> RegisteredPlayers;
};

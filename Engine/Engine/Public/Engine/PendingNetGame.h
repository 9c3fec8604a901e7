// UPendingNetGame: a connection to a server that a world context is making. The engine ticks it;
// once connected it loads the server's map and hands the connection to the new world.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/EngineBaseTypes.h"
#include "PendingNetGame.generated.h"

class UEngine;
class UNetDriver;
struct FWorldContext;

UCLASS(Transient)
class ENGINE_API UPendingNetGame : public UObject
{
	GENERATED_BODY()
public:
	// The address being joined; once connected, its map is the server's map.
	FURL URL;
	UNetDriver* NetDriver = nullptr;
	// Set when connecting failed; the engine then reports the failure and drops the pending game.
	FString ConnectionError;
	ENetworkFailure::Type ConnectionFailureType = ENetworkFailure::PendingConnectionFailure;
	// The server accepted the login and named its map.
	bool bSuccessfullyConnected = false;
	bool bSentJoinRequest = false;
	bool bLoadedMapSuccessfully = false;

	UNetDriver* GetNetDriver() const { return NetDriver; }
	virtual void Tick(float DeltaTime) { (void)DeltaTime; }
	// The map of the server was loaded (or not) into the context's new world.
	virtual void LoadMapCompleted(UEngine* Engine, FWorldContext& Context, bool bLoadedMapSuccess, const FString& LoadMapError)
	{
		(void)Engine;
		(void)Context;
		(void)LoadMapError;
		bLoadedMapSuccessfully = bLoadedMapSuccess;
	}
	// Gives up the connection (travel elsewhere or failure).
	virtual void Shutdown() {}
};

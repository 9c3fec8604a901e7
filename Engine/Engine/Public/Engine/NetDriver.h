// UNetDriver: the network side of a world. A server driver listens and keeps one connection per
// client; a client driver keeps the connection to its server. The game framework reaches it through
// these virtuals; the networking module provides the drivers that move the data.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/EngineBaseTypes.h"
#include "NetDriver.generated.h"

class AActor;
class UFunction;
class UNetConnection;
class UPendingNetGame;
class UWorld;
struct FWorldContext;

UCLASS(Transient)
class ENGINE_API UNetDriver : public UObject
{
	GENERATED_BODY()
public:
	// The connection to the server (clients only).
	UNetConnection* ServerConnection = nullptr;
	// One connection per client (servers only).
	TArray<UNetConnection*> ClientConnections;
	FName NetDriverName;

	bool IsServer() const { return ServerConnection == nullptr; }
	UWorld* GetWorld() const override { return World; }
	virtual void SetWorld(UWorld* InWorld) { World = InWorld; }

	// Sends a remote call of Actor (or of its sub-object) where its flags say.
	virtual void ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parameters, UObject* SubObject = nullptr);
	// Incoming data, then outgoing replication; the driver runs them around its world's tick.
	virtual void TickDispatch(float DeltaTime) { (void)DeltaTime; }
	virtual void TickFlush(float DeltaTime) { (void)DeltaTime; }
	// Closes every connection and stops listening.
	virtual void Shutdown() {}
	// Server: a dormant actor (AActor::FlushNetDormancy) is looked at again by the next flush and
	// sent where it changed, then left alone again while it stays dormant.
	virtual void FlushActorDormancy(AActor* Actor) { (void)Actor; }
	// The address clients connect to ("127.0.0.1:7777"), empty for a client driver.
	virtual FString LowLevelGetNetworkNumber() { return FString(); }

protected:
	UWorld* World = nullptr;
};

namespace UE::Net
{
	// Entry points that the networking module installs when it is loaded; empty without it.
	struct ENGINE_API FNetHooks
	{
		// Starts connecting a world context to the server of URL; null (with Error) when it cannot.
		static TFunction<UPendingNetGame*(FWorldContext&, const FURL&, FString&)>& CreatePendingNetGame();
		// Makes a world a server listening on the URL's port; false (with Error) when it cannot.
		static TFunction<bool(UWorld*, const FURL&, FString&)>& Listen();
	};
}

// UNetConnection: one end of a connection between a server and a client. On the server it is the
// player behind a client's controller; on a client it is the connection to the server.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Player.h"
#include "Engine/EngineBaseTypes.h"
#include "NetConnection.generated.h"

class AActor;
class UNetDriver;

enum EConnectionState
{
	USOCK_Invalid = 0,
	USOCK_Closed = 1,
	USOCK_Pending = 2,
	USOCK_Open = 3,
};

UCLASS(Transient)
class ENGINE_API UNetConnection : public UPlayer
{
	GENERATED_BODY()
public:
	UNetDriver* Driver = nullptr;
	// The actor that owns this connection (its player controller once logged in).
	AActor* OwningActor = nullptr;
	AActor* ViewTarget = nullptr;
	// The address the client travelled with, options included.
	FURL RequestURL;
	EConnectionState State = USOCK_Pending;

	UNetDriver* GetDriver() const { return Driver; }
	EConnectionState GetConnectionState() const { return State; }
	bool IsClosingOrClosed() const { return State == USOCK_Closed; }
	virtual FString LowLevelGetRemoteAddress(bool bAppendPort = false) { (void)bAppendPort; return FString(); }
	// Closes the connection (the other side sees it go).
	virtual void Close() { State = USOCK_Closed; }
};

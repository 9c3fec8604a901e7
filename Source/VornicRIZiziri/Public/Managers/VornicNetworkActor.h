// The remote-control channel: a TCP connection to a controlling program, as a client of its host
// or as a server on a local address.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicNetworkActor.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicNetworkActor : public AActor
{
	GENERATED_BODY()

public:
	// Connects to the controlling program at Host and Port.
	void SetupNetwork(FString Host, int32 Port);
	// Listens for the controlling program on Address and Port.
	void SetupNetworkServer(FString Address, int32 Port);

	bool IsServer() const { return bServer; }
	const FString& GetHost() const { return Host; }
	int32 GetPort() const { return Port; }

private:
	bool bServer = false;
	FString Host;
	int32 Port = 0;
};

// The remote-control channel's actor: owns the channel (a TCP connection to a controlling program,
// as a client of its host or as a server on the loopback address) and runs the commands it received
// on the game thread every frame.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicNetworkActor.generated.h"

class FVornicNetwork;

UCLASS()
class VORNICRIZIZIRI_API AVornicNetworkActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicNetworkActor();
	~AVornicNetworkActor() override;

	// Connects to the controlling program at Host and Port (a fresh channel replaces the old one).
	void SetupNetwork(FString Host, int32 Port);
	// Listens for the controlling program on Address (a loopback address) and Port.
	void SetupNetworkServer(FString Address, int32 Port);

	// Runs the commands received since the last frame: move and turn inputs are summed, the latest
	// transform and visibility of each node wins, every key removal runs, in arrival order.
	void Tick(float DeltaSeconds) override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	bool IsServer() const { return bServer; }
	const FString& GetHost() const { return Host; }
	int32 GetPort() const { return Port; }
	const TSharedPtr<FVornicNetwork, ESPMode::ThreadSafe>& GetNetwork() const { return Network; }

private:
	TSharedPtr<FVornicNetwork, ESPMode::ThreadSafe> Network;
	bool bServer = false;
	FString Host;
	int32 Port = 0;
};

// An in-process transport: a server world and client worlds of one process talk through queues,
// delivered at the receiver's next dispatch. Listening takes a port number only as a name.
#pragma once

#include "CoreMinimal.h"
#include "GameNetDriver.h"
#include "LoopbackNetDriver.generated.h"

UCLASS(Transient)
class NET_API ULoopbackNetDriver : public UGameNetDriver
{
	GENERATED_BODY()
public:
	// While set, unreliable messages that this driver sends are dropped (counted below).
	bool bDropUnreliable = false;
	int32 NumDroppedUnreliable = 0;

	FString LowLevelGetNetworkNumber() override;
	int32 GetListenPort() const { return ListenPort; }

	// Used by the links of this transport.
	void AddIncomingLink(TUniquePtr<FNetLink> Link);

protected:
	bool LowLevelListen(const FURL& ListenURL, FString& Error) override;
	TUniquePtr<FNetLink> LowLevelConnect(const FURL& ConnectURL, FString& Error) override;
	void LowLevelTick() override;
	void LowLevelShutdown() override;

private:
	int32 ListenPort = 0;
	TArray<TUniquePtr<FNetLink>> IncomingLinks;
};

// The TCP transport: a dedicated or listen server accepts clients on a port, clients connect to
// "host:port". Messages are framed with their length; the sockets never block the game thread.
#pragma once

#include "CoreMinimal.h"
#include "GameNetDriver.h"
#include "IpNetDriver.generated.h"

namespace UE::Net::Private
{
	struct FIpDriverSockets;
}

UCLASS(Transient)
class NET_API UIpNetDriver : public UGameNetDriver
{
	GENERATED_BODY()
public:
	UIpNetDriver();
	~UIpNetDriver() override;

	// "address:port" of the listening socket (the port the system chose when the URL asked for 0).
	FString LowLevelGetNetworkNumber() override;
	int32 GetListenPort() const;

	// Seconds a client waits for its connection to the server to open.
	static constexpr double ConnectTimeoutSeconds = 10.0;

protected:
	// Listens on the URL's port, on the address of its "bindaddr=" option (all addresses without it).
	bool LowLevelListen(const FURL& ListenURL, FString& Error) override;
	TUniquePtr<FNetLink> LowLevelConnect(const FURL& ConnectURL, FString& Error) override;
	void LowLevelTick() override;
	void LowLevelShutdown() override;

private:
	UE::Net::Private::FIpDriverSockets* Sockets = nullptr;
};

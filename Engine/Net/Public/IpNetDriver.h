// The TCP transport: a dedicated or listen server accepts clients on a port, clients connect to
// "host:port". Messages are framed with their length; the sockets never block the game thread.
// Its limits (FTcpLimits, IpNetDriver.cpp) are settings of the engine's ini ([/Script/Net.IpNetDriver]);
// none is reached by real use, each keeps one peer from taking the server's descriptors or memory; 0
// sets one off.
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
	// The places (welcomed connections) the server holds at most, as its last tick read them (0: no cap).
	int32 GetConnectionCap() const;

	// Seconds a client waits for its connection to the server to open.
	static constexpr double ConnectTimeoutSeconds = 10.0;

	// What the caps per address count a peer's address as: an IPv4 address (an IPv4-mapped IPv6 one
	// too) as itself, any other IPv6 address as its /64 ("2001:db8:1:2::/64"), which one machine or
	// home network holds whole. Text that is no address stays as it is.
	static FString AddressGroupOf(const FString& Address);

protected:
	// Listens on the URL's port, on the address of its "bindaddr=" option (all addresses without it).
	bool LowLevelListen(const FURL& ListenURL, FString& Error) override;
	TUniquePtr<FNetLink> LowLevelConnect(const FURL& ConnectURL, FString& Error) override;
	void LowLevelTick() override;
	void LowLevelShutdown() override;
	// "address:port" of the listening socket as bound ("0.0.0.0:7777" listens on every address).
	FString LowLevelGetBoundAddress() override;

private:
	// Hands the settings to the links and the places' to the admission door (a test may change them
	// while the driver runs).
	void ReadLimits();
	// Frees a socket for a newcomer of the listen queue: a closing one, else the silent one at the
	// door that came first, once silent for long (IpNetDriver.cpp says the order); false when every
	// socket keeps its place.
	bool MakeDoorRoom();
	UE::Net::Private::FIpDriverSockets* Sockets = nullptr;
};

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
	// The connections the table holds at most, as its last tick read them (0: no cap).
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
	// Hands the settings to the links (a test may change them while the driver runs).
	void ReadLimits();
	// Counts, once a tick, the connections of each address that wait to say their Hello or to join,
	// and forgets addresses whose waiting connections have all joined.
	void CountWaiting();
	// Frees the place of a socket still closing, else of a connection whose address has spent its
	// share of time to say its Hello or to join, else (for a newcomer that has already sent
	// something) of one that has sent nothing for long (IpNetDriver.cpp says the order); false when
	// every connection has joined or keeps its place.
	bool MakeRoom(bool bNewcomerSpoke);
	// Closes a newcomer on arrival (its address holds its cap, or the table is full and none gives
	// way), said once a refusal interval with the count since the last line.
	void RefuseArrival(const FString& Remote, const FString& Address, bool bAddressFull);
	UE::Net::Private::FIpDriverSockets* Sockets = nullptr;
};

// The TCP transport: a dedicated or listen server accepts clients on a port, clients connect to
// "host:port". Messages are framed with their length; the sockets never block the game thread.
// Its limits are settings of the engine's ini ([/Script/Net.IpNetDriver]); none is reached by real
// use, each keeps one peer from taking the server's descriptors or memory; 0 sets one off.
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

	// What the caps per address count a peer's address as: an IPv4 address (an IPv4-mapped IPv6 one
	// too) as itself, any other IPv6 address as its /64 ("2001:db8:1:2::/64"), which one machine or
	// home network holds whole. Text that is no address stays as it is.
	static FString AddressGroupOf(const FString& Address);

	// Connections the server keeps at once, in all and from one address (for IPv6 one /64; a room
	// behind one address of a network's gateway stays far below it). A connection past the cap of its
	// address is closed on arrival; one that finds the table full takes the place of the oldest
	// connection that has not joined, from the address holding the most of those (so sockets of a
	// few addresses that say nothing never keep a player of another address out), and is closed on
	// arrival only when every connection has joined. The table never holds more than the process's
	// open-file limit leaves once ReservedDescriptors are kept for the rest (files, requests), and a
	// newcomer that finds no descriptor left takes a place by the same rule.
	UPROPERTY(Config)
	int32 MaxConnections = 256;
	UPROPERTY(Config)
	int32 MaxConnectionsPerAddress = 64;
	// Seconds a message may take to arrive whole once its first byte is in; the connection that
	// keeps one unfinished longer is closed.
	UPROPERTY(Config)
	float UnfinishedMessageTimeoutSeconds = 60.f;
	// Bytes the buffers of messages not yet whole take on all connections together (room for two
	// of the largest message); the connection whose bytes go past it is closed.
	UPROPERTY(Config)
	int32 MaxUnfinishedMessageBytes = 64 * 1024 * 1024;
	// Bytes a connection's socket is read for at most in one tick; the driver reads it again once
	// the messages they held are handled, so that a peer that sends faster than they are handled
	// waits in its own socket rather than in the server's memory.
	UPROPERTY(Config)
	int32 MaxReceiveBytesPerTick = 1024 * 1024;
	// Seconds a closed connection keeps sending what it still holds (a refusal's reason) before
	// its socket closes.
	UPROPERTY(Config)
	float CloseFlushSeconds = 5.f;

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
	// Frees the place of the oldest connection that has not joined (or socket still closing), from the
	// address holding the most of them; false when every place is a joined connection's.
	bool MakeRoom();
	UE::Net::Private::FIpDriverSockets* Sockets = nullptr;
};

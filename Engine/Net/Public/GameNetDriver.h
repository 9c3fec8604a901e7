// The replicating net driver: sends actors, their properties and sub-objects from a server world to
// its clients, carries remote calls both ways and runs the login handshake. The transport (in-process
// loopback or TCP) is a subclass; it moves whole messages, reliable ones in order.
#pragma once

#include "CoreMinimal.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/PendingNetGame.h"
#include "GameNetDriver.generated.h"

class AActor;
class APlayerController;
class UClass;
class UGameNetDriver;

namespace UE::Net::Private
{
	class FNetConnectionState;
	class FNetDriverState;
}

// A transport's end of one connection: whole messages out and in.
class NET_API FNetLink
{
public:
	virtual ~FNetLink() = default;
	// Queues a message; unreliable ones may be dropped by the transport.
	virtual void Send(const TArray<uint8>& Message, bool bReliable) = 0;
	// Moves the messages received so far into OutMessages; false once the link is closed.
	virtual bool Receive(TArray<TArray<uint8>>& OutMessages) = 0;
	virtual void Flush() {}
	// Bytes queued that the peer has not taken yet.
	virtual int64 GetQueuedSendBytes() const { return 0; }
	// Drops the queued messages that have not started to go (one partly sent still goes whole).
	virtual void DropUnsent() {}
	virtual void Close() = 0;
	virtual bool IsOpen() const = 0;
	virtual FString GetRemoteAddress() const { return FString(); }
	// The peer's address as the caps per address count it (empty: counted under none).
	virtual FString GetAddressGroup() const { return FString(); }
};

UCLASS(Transient)
class NET_API UGameNetConnection : public UNetConnection
{
	GENERATED_BODY()
public:
	UGameNetConnection();
	~UGameNetConnection() override;

	void Close() override;
	FString LowLevelGetRemoteAddress(bool bAppendPort = false) override;

	TUniquePtr<FNetLink> Link;
	UE::Net::Private::FNetConnectionState* NetState = nullptr;
};

// Limits of what a peer may ask of the driver: settings of the engine's ini (the section of the
// driver's class, [/Script/Net.GameNetDriver] for all of them); none is reached by real use, and 0
// sets a limit off.
UCLASS(Transient, Config = Engine)
class NET_API UGameNetDriver : public UNetDriver
{
	GENERATED_BODY()
public:
	UGameNetDriver();
	~UGameNetDriver() override;

	// Server: seconds from a client's connection to its Join; a client not joined by then is
	// refused with a time-out. A viewer loads its map in between. The game mode's check of the
	// account a Join names has what is left of them; one still running then ends unconfirmed.
	UPROPERTY(Config)
	float HandshakeTimeoutSeconds = 60.f;
	// Server: seconds from a client's connection to its Hello, which a client sends at once; a
	// connection that says nothing for longer is refused with a time-out.
	UPROPERTY(Config)
	float HelloTimeoutSeconds = 5.f;
	// Server: players joined at once from one address (for IPv6 one /64); a login past it is refused.
	// 0: no cap below the game's player cap (a classroom behind one gateway shares an address).
	UPROPERTY(Config)
	int32 MaxPlayersPerAddress = 0;
	// Server: options of a Hello, and characters of each (and of its portal); a Hello past them is
	// refused. A viewer sends about ten, the longest an address of a few hundred characters.
	UPROPERTY(Config)
	int32 MaxLoginOptions = 64;
	UPROPERTY(Config)
	int32 MaxLoginOptionChars = 8192;
	// Bytes queued to one connection that its peer has not taken; a connection past them (its peer
	// stopped reading) is dropped with a failure. Above what a late joiner of a full room gets at once.
	UPROPERTY(Config)
	int32 MaxSendQueueBytes = 128 * 1024 * 1024;
	// Seconds of a tick (engine clock) that the messages of one connection may take, checked after
	// each message so that at least one is handled; the rest wait for the next tick, and the link is
	// not read again until they are handled. A client's calls of a tick take microseconds.
	UPROPERTY(Config)
	float MaxMessageSecondsPerTick = 0.004f;
	// Seconds between two log lines of messages refused from one connection; the refusals in between
	// are counted in the next line. Names a peer sent are cut to MaxLoggedNameChars in log lines.
	UPROPERTY(Config)
	float RefusalLogIntervalSeconds = 1.f;
	UPROPERTY(Config)
	int32 MaxLoggedNameChars = 128;

	// Server: listens on URL's port for World. Client: starts connecting to URL.
	virtual bool InitListen(UWorld* InWorld, const FURL& ListenURL, FString& Error);
	virtual bool InitConnect(const FURL& ConnectURL, FString& Error);

	void SetWorld(UWorld* InWorld) override;
	void ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parameters, UObject* SubObject = nullptr) override;
	void TickDispatch(float DeltaTime) override;
	void TickFlush(float DeltaTime) override;
	void Shutdown() override;
	// Connections (inner objects) are deleted before their driver: let go of them first.
	void BeginDestroy() override;

	// The network identity of an object known to this driver (0: none).
	uint32 GetNetGUID(const UObject* Object) const;
	UObject* GetObjectFromNetGUID(uint32 NetGUID) const;

	// The driver class that connecting and listening create (UIpNetDriver unless set).
	static void SetDefaultDriverClass(UClass* DriverClass);
	static UClass* GetDefaultDriverClass();

	// Client: the connection failed or was refused (message empty while all is well).
	FString ConnectionError;
	ENetworkFailure::Type ConnectionFailureType = ENetworkFailure::ConnectionLost;
	// Client: the server accepted the login and named its map, and whether it admits only players
	// whose account it can confirm (the Join then names this machine's account).
	bool bWelcomed = false;
	FString ServerMapPath;
	bool bServerAsksForAccount = false;

protected:
	// Transport: start listening / connecting; accepted links arrive through AcceptLink.
	virtual bool LowLevelListen(const FURL& ListenURL, FString& Error) { (void)ListenURL; Error = TEXT("No transport"); return false; }
	virtual TUniquePtr<FNetLink> LowLevelConnect(const FURL& ConnectURL, FString& Error)
	{
		(void)ConnectURL;
		Error = TEXT("No transport");
		return nullptr;
	}
	// Transport: called every dispatch to accept new links and run the transport's own work.
	virtual void LowLevelTick() {}
	virtual void LowLevelShutdown() {}
	// Transport: the address the listening socket is bound to, as the log names it.
	virtual FString LowLevelGetBoundAddress() { return LowLevelGetNetworkNumber(); }
	void AcceptLink(TUniquePtr<FNetLink> Link);
	// Server: whether a connection's player has joined; closing a connection for Reason (its peer
	// is told nothing more than its link still sends).
	bool HasJoined(const UGameNetConnection* Connection) const;
	void CloseConnection(UGameNetConnection* Connection, const FString& Reason);

private:
	friend class UE::Net::Private::FNetDriverState;
	UE::Net::Private::FNetDriverState* DriverState = nullptr;
};

UCLASS(Transient)
class NET_API UGamePendingNetGame : public UPendingNetGame
{
	GENERATED_BODY()
public:
	void Tick(float DeltaTime) override;
	void LoadMapCompleted(UEngine* Engine, FWorldContext& Context, bool bLoadedMapSuccess, const FString& LoadMapError) override;
	void Shutdown() override;
};

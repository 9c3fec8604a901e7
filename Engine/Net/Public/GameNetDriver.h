// The replicating net driver: sends actors, their properties and sub-objects from a server world to
// its clients, carries remote calls both ways and runs the login handshake. The transport (in-process
// loopback or TCP) is a subclass; it moves whole messages, reliable ones in order.
#pragma once

#include "CoreMinimal.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/PendingNetGame.h"
#include "UObject/WeakObjectPtr.h"
#include "GameNetDriver.generated.h"

class AActor;
class APlayerController;
class UClass;
class UGameInstance;
class UGameNetDriver;

namespace UE::Net::Private
{
	class FAdmissionDoor;
	class FDriverAccess;
	class FNetConnectionState;
	class FNetDriverState;
}

// Whole messages a link received that the driver has not handled yet, held one after another in one
// block of bytes, each behind its length as four bytes (little-endian, as the TCP transport frames
// them): many small messages cost their bytes, not an array each.
class NET_API FNetInbox
{
public:
	// Appends one message.
	void Add(const uint8* Data, int32 Num);
	// Appends Num bytes of whole messages already framed as above.
	void AddFramed(const uint8* Data, int32 Num);
	// The next message, valid until the inbox changes; false once every message is taken.
	bool Take(const uint8*& OutData, int32& OutNum);
	bool IsEmpty() const { return Head >= Bytes.Num(); }
	// Forgets every message, and the room they took.
	void Empty();
	int64 GetAllocatedSize() const { return Bytes.GetAllocatedSize(); }

private:
	TArray<uint8> Bytes;
	int32 Head = 0;
};

// A transport's end of one connection: whole messages out and in.
class NET_API FNetLink
{
public:
	virtual ~FNetLink() = default;
	// Queues a message; unreliable ones may be dropped by the transport.
	virtual void Send(const TArray<uint8>& Message, bool bReliable) = 0;
	// Appends the messages received so far to Out; false once the link is closed.
	virtual bool Receive(FNetInbox& Out) = 0;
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
	// The peer's address as the caps per address count it (empty: counted under none).
	FString GetAddressGroup() const { return Link ? Link->GetAddressGroup() : FString(); }

	TUniquePtr<FNetLink> Link;
	UE::Net::Private::FNetConnectionState* NetState = nullptr;
};

// What a peer may ask of the driver, as its last tick read it from the settings of the engine's ini
// ([/Script/Net.GameNetDriver]; each a limit setting with its range: a value that is not a number or
// lies outside it keeps the default, said once in the log). None is reached by real use; 0 sets a
// limit off.
struct NET_API FGameNetDriverLimits
{
	// Server: seconds from a client's connection to its Join; a client not joined by then is
	// refused with a time-out. A viewer loads its map in between. The game mode's check of the
	// account a Join names has what is left of them; one still running then ends unconfirmed.
	double HandshakeTimeoutSeconds = 60.0;
	// Server: seconds from a client's connection to its Hello, which a client sends at once; a
	// connection that says nothing for longer is refused with a time-out.
	double HelloTimeoutSeconds = 5.0;
	// Server: players joined at once from one address (for IPv6 one /64); a login past it is refused.
	// 0: no cap below the game's player cap (a classroom behind one gateway shares an address).
	int32 MaxPlayersPerAddress = 0;
	// Server: checks of the accounts Hellos and Joins name running at once, each until it has let go
	// of its web request (a check whose connection went is cancelled): no more than the HTTP layer's
	// connections to one host ([HTTP] MaxConnectionsPerHost), so that none waits behind another there.
	// A Join's check past it waits for its turn, the checks of connections that showed more first (a
	// proof of a busy answer at the Hello, then a Join naming the account its Hello named), each in
	// the order they came and before any Hello's that showed no more. 0: no cap.
	int32 MaxAccountChecks = 16;
	// Server: of them, checks of the accounts Hellos name (the Join's check, run as the Hello comes so
	// that a confirmed account takes a place no guest takes from it); past it, or while a Join's check
	// that showed as much waits, a Hello's account is checked at its Join as any other. The rest is
	// kept for the Joins.
	int32 MaxHelloAccountChecks = 12;
	// Server: of them, checks of connections that showed the account alone (no proof, and at a Join
	// not the account its Hello named); the rest is kept for those that showed more. 0: no cap of
	// their own.
	int32 MaxAccountOnlyChecks = 12;
	// Server: checks one address (for IPv6 one /64) may hold, running or waiting, and still have one
	// more wait for a turn or its Hello's account checked; past it a Join whose check finds no turn is
	// told the server is busy (a classroom behind one address still has its checks run while turns
	// are free). 0: no cap.
	int32 MaxAccountChecksPerAddress = 2;
	// Server: checks waiting for a turn at once, so that a Join waits past a few turns at most: one
	// that finds them all taken is told the server is busy (with a proof its next Hello shows, which
	// puts its check first), unless it showed more than the one that showed least among them, or its
	// address holds less than that one's: that one is told so in its place. 0: no cap.
	int32 MaxWaitingAccountChecks = 8;
	// Client: times a connection the server turned away as busy is tried again, the first after
	// BusyRetrySeconds, each later one after twice the wait before it.
	int32 BusyRetries = 4;
	double BusyRetrySeconds = 1.0;
	// Server: options of a Hello, and characters of each (and of its portal); a Hello past them is
	// refused. A viewer sends about ten, the longest an address of a few hundred characters.
	int32 MaxLoginOptions = 64;
	int32 MaxLoginOptionChars = 8192;
	// Bytes queued to one connection that its peer has not taken; a connection past them (its peer
	// stopped reading) is dropped with a failure. Above what a late joiner of a full room gets at once.
	int64 MaxSendQueueBytes = 128 * 1024 * 1024;
	// Server: bytes a tick sends, together, of the dormant actors that slept before a connection
	// joined to the connections that joined since, oldest actor first, shared evenly between them
	// (each gets one actor at least); a connection whose link still holds its share unsent waits.
	// A member who joins a full room (some 35 MB of strokes) has them in about a second, and the
	// tick that admits it costs no more than its share. 0: every one at once, in the tick it joins.
	int64 MaxCatchUpBytesPerTick = 512 * 1024;
	// Seconds of a tick (engine clock) that the messages of all connections together may take,
	// handled in turns (one of each connection a round, from where the last tick stopped) and checked
	// after each message, so that at least one is handled; the rest wait for the next tick, and a
	// link is not read again until what it gave is handled. A client's calls of a tick take
	// microseconds; half a frame of sixty a second holds thousands.
	double MaxMessageSecondsPerTick = 0.008;
	// Seconds between two log lines of messages refused from one connection, and of each kind of line
	// the admission door says of connections that come and go or are refused (arrivals, leavings
	// before a join, busy answers, refused Hellos); those in between are counted in the next line.
	// Names a peer sent are cut to MaxLoggedNameChars in log lines.
	double RefusalLogIntervalSeconds = 1.0;
	int32 MaxLoggedNameChars = 128;
	// Client: bytes the actors its server opened here may hold together: each actor and each of its
	// components by its class's size and its object's records, with the overlap records its
	// components keep (both sides of each). An actor, or a sub-object, that would pass it is refused
	// before it is made; an actor that goes gives back what it was charged. Some thousands of
	// desktop characters apart, and tens of thousands of plain actors.
	int64 MaxServerActorBytes = 128 * 1024 * 1024;
};

UCLASS(Transient)
class NET_API UGameNetDriver : public UNetDriver
{
	GENERATED_BODY()
public:
	UGameNetDriver();
	~UGameNetDriver() override;

	// The limits as this driver's last tick read them (a test may change their settings while it runs).
	const FGameNetDriverLimits& GetLimits() const { return Limits; }

	// Server: listens on URL's port for World. Client: starts connecting to URL.
	virtual bool InitListen(UWorld* InWorld, const FURL& ListenURL, FString& Error);
	virtual bool InitConnect(const FURL& ConnectURL, FString& Error);

	void SetWorld(UWorld* InWorld) override;
	void ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parameters, UObject* SubObject = nullptr) override;
	void FlushActorDormancy(AActor* Actor) override;
	void TickDispatch(float DeltaTime) override;
	void TickFlush(float DeltaTime) override;
	void Shutdown() override;
	// Connections (inner objects) are deleted before their driver: let go of them first.
	void BeginDestroy() override;

	// Messages (and calls) this driver refused from its peers so far, each counted whether or not a
	// log line said it.
	int64 GetRefusedMessages() const;
	// Server: what dormancy keeps, as tests and benchmarks read it: the places of the list of actors
	// the flush looks at (the holes of actors that went or fell asleep included), and the
	// connections named by the records kept for all of sleeping actors, summed over those actors.
	struct FDormancyFigures
	{
		int32 LookedAtPlaces = 0;
		int64 SleepingHolders = 0;
	};
	FDormancyFigures GetDormancyFigures() const;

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
	// Client: the server turned this connection away as busy ("ServerBusy"), with the proof of this
	// round trip that the next Hello shows; and the game instance whose account a Hello or Join names.
	bool bServerBusy = false;
	FString ReturnProof;
	TWeakObjectPtr<UGameInstance> JoiningGameInstance;
	// Client: the tries again this join has taken after busy answers, those of its pending game
	// included (a connection closed as busy once welcomed goes on counting from them).
	int32 BusyTries = 0;
	// Client: drops the connection the server turned away and connects again with a new Hello.
	bool ConnectAgain(const FURL& ConnectURL, FString& Error);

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
	// Server: whether a connection's peer has said its Hello (and was welcomed, or is being refused).
	bool HasSaidHello(const UGameNetConnection* Connection) const;
	void CloseConnection(UGameNetConnection* Connection, const FString& Reason);
	// Server: the door that admits connections (AdmissionDoor.h): their places (a transport sets
	// how many), the proofs of its busy answers and the checks of the accounts they name.
	UE::Net::Private::FAdmissionDoor& GetAdmissionDoor() const;
	// Server: the message that tells a peer the server is busy ("ServerBusy"), with a proof of this
	// round trip for its next Hello (empty: none) and whether the server asks for accounts.
	TArray<uint8> BusyAnswer(const FString& Proof) const;

private:
	friend class UE::Net::Private::FNetDriverState;
	friend class UE::Net::Private::FDriverAccess;
	// Reads the limits from their settings, once a tick.
	void ReadDriverLimits();
	// Client: the server closed this connection as busy after it welcomed it (its map loading, or
	// its player joined): a new pending game of the world's context tries the server again as a
	// turned-away connection does, with the answer's proof. False, and nothing started, once the
	// tries are spent or the context is going elsewhere.
	bool TryAgainAfterBusyClose();
	UE::Net::Private::FNetDriverState* DriverState = nullptr;
	FGameNetDriverLimits Limits;
	// Client: the connection is another try after the server turned one away.
	bool bTryingAgain = false;
};

UCLASS(Transient)
class NET_API UGamePendingNetGame : public UPendingNetGame
{
	GENERATED_BODY()
public:
	void Tick(float DeltaTime) override;
	void LoadMapCompleted(UEngine* Engine, FWorldContext& Context, bool bLoadedMapSuccess, const FString& LoadMapError) override;
	void Shutdown() override;

private:
	friend class UGameNetDriver;
	// The server turned the connection away as busy: true when it is tried again later (said in the
	// log and to the game instance), false once the tries the limits allow are spent (Driver's
	// BusyTries counts them).
	bool WaitToTryAgain(UGameNetDriver& Driver);
	// When the next try goes (engine clock; negative: none waits).
	double RetryAt = -1.0;
};

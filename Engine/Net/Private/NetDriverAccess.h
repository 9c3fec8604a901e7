// What the files of the replicating driver share besides its state (NetDriverState.h): FDriverAccess,
// the driver's private side, whose functions each file defines beside the concern it serves (the
// door's login in GameNetDriverDoor.cpp, the client's side in GameNetDriverClient.cpp, remote calls
// in GameNetDriverCalls.cpp, what the flush sends in GameNetDriverFlush.cpp), and the few writers of
// messages they all use.
#pragma once

#include "NetDriverState.h"

class UGameInstance;
class UGamePendingNetGame;
struct FWorldContext;

namespace UE::Net::Private
{
	// The reason of a server that turns a connection away for want of room; a client tries again.
	inline const TCHAR* const ServerBusyReason = TEXT("ServerBusy");

	FNetWriter FailureMessage(ENetworkFailure::Type Type, const FString& Message);
	// Queues a message to Connection, unless the connection closes or its peer has not taken what
	// was queued for it (MaxSendQueueBytes: the failure goes in the message's place, and it closes).
	void SendMessage(UGameNetConnection* Connection, const FNetWriter& Writer, bool bReliable = true);
	void SendFailure(UGameNetConnection* Connection, ENetworkFailure::Type Type, const FString& Message);
	void WriteVector(FNetWriter& Writer, const FVector& V);
	FVector ReadVector(FNetReader& Reader);
	void WriteRotator(FNetWriter& Writer, const FRotator& R);
	FRotator ReadRotator(FNetReader& Reader);
	bool IsFinite(const FVector& V);

	// The account a Join names for the server to check: the signed-in user's id and sign-in token,
	// both empty when nobody is signed in.
	struct FJoiningAccount
	{
		FString Id;
		FString Token;
	};
	void WriteJoiningAccount(FNetWriter& Join, const UGameInstance* GameInstance, const FURL& ServerURL, bool bServerAsks);
	// False when the rest of the message is not a Join's account.
	bool ReadJoiningAccount(FNetReader& Reader, FJoiningAccount& Out);
	FString JoinOptions(const TArray<FString>& Options);

	// A pending game of Context for URL whose new driver (of DriverClass, rooted) has not connected yet.
	UGamePendingNetGame* NewPendingNetGame(FWorldContext& Context, const FURL& URL, UClass* DriverClass, FString& Error);

	// The handler of a kind of message: reads the rest of it (after its kind) from Connection.
	using FMessageHandler = void (*)(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);

	// The driver's private side, each group defined in the file of its concern.
	class FDriverAccess
	{
	public:
		// The tick's reading (GameNetDriver.cpp) -----------------------------------------------

		// Server: the messages of the clients in turns, then the door's tick, then the connections
		// that ended (their link closed, they were closed, or their login time is up) are closed.
		static void ReceiveFromClients(UGameNetDriver* Driver, FNetDriverState& S);
		// Handles the messages of the connections in turns, one of each a round, from the one after
		// the connection that had the last turn of the last tick, until the tick's budget for all of
		// them is spent. A connection's link is read (once a tick) when all it gave before is handled.
		static void HandleMessagesInTurns(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Connections);
		// Whether the connection has a message to handle, reading its link first when bMayRead and
		// nothing is left.
		static bool HasMessage(UGameNetConnection* Connection, bool& bMayRead);
		// Handles the connection's next message. Message is room for the message's copy.
		static void TakeTurn(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, TArray<uint8>& Message);
		// One message: its kind's row of the message table decides whether it is taken now, and
		// its handler reads the rest.
		static void HandleMessage(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, const TArray<uint8>& Message);
		// False once the connection's link is closed and nothing it gave is left.
		static bool IsLinkOpen(const UGameNetConnection* Connection);
		// A message refused from the peer of Connection: one line at most every
		// RefusalLogIntervalSeconds per connection, the refusals in between counted in the next.
		static void LogRefusal(UGameNetDriver* Driver, UNetConnection* Connection, ELogVerbosity::Type Verbosity, const FString& What);
		// The line of the refusals held back, once their interval is over (or at once when bNow).
		static void LogHeldRefusals(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bNow);
		// A name or path a peer sent, cut to what a log line shows of it.
		static FString LoggedName(const UGameNetDriver* Driver, const FString& Name);

		// The server's door (GameNetDriverDoor.cpp) --------------------------------------------

		// A client's Hello: its version, options and what it shows (a proof, an account, checked
		// now when the door gives it a turn), then a place or a busy answer.
		static void HandleHello(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		// A Hello that passed its checks (its account, when it named one, checked: bVouched when
		// confirmed): welcomed to a place, else told the server is busy.
		static void AdmitHello(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bVouched);
		// A Join: the game mode checks the account it names, then the player logs in.
		static void HandleJoin(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		static void FinishJoin(UGameNetDriver* Driver, UGameNetConnection* Connection, const FUniqueNetIdRepl& UniqueId);
		static void CheckJoinDeadline(UGameNetDriver* Driver, UGameNetConnection* Connection);
		static void CloseClient(UGameNetDriver* Driver, UGameNetConnection* Connection, const FString& Reason);
		// Tells the connection's peer the server is busy (with Proof for its next Hello) and closes it for Reason.
		static void TurnAwayBusy(UGameNetDriver* Driver, UGameNetConnection* Connection, const FString& Proof, const FString& Reason);

		// The client's side (GameNetDriverClient.cpp) -------------------------------------------

		// Client: what waited for objects that came, then the server's messages in turns, then a
		// lost connection said once.
		static void ReceiveFromServer(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Server);
		static void HandleWelcome(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		// The server refused the connection or turned it away as busy (with the proof its next Hello shows).
		static void HandleFailure(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		static void HandleActorOpen(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		static void HandleActorUpdate(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		static void HandleActorClose(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		static void HandleActor(UGameNetDriver* Driver, FNetDriverState& S, FNetReader& Reader, bool bOpen);

		// Remote calls (GameNetDriverCalls.cpp) -------------------------------------------------

		static void HandleRpc(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader);
		// A call of this side's own code that does not go: one line at most every
		// RefusalLogIntervalSeconds, those in between counted in the next (or, once the interval
		// is over, in a line of their own: LogHeldRefusedCalls).
		static void LogRefusedCall(UGameNetDriver* Driver, FNetDriverState& S, const FString& What);
		static void LogHeldRefusedCalls(UGameNetDriver* Driver, FNetDriverState& S);

		// What the flush sends (GameNetDriverFlush.cpp) -----------------------------------------

		// Slot: the connection's place among this flush's joined connections (INDEX_NONE: outside a
		// flush).
		static void ReplicateActor(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, AActor* Actor, uint32 Guid,
			FSharedActorState* Shared = nullptr, int32 Slot = INDEX_NONE);
		static FSharedActorState& SharedActorOf(FNetDriverState& S, uint32 Guid, AActor* Actor);
		static const FActorVariant& VariantOf(FNetDriverState& S, FSharedActorState& Shared, uint32 Guid, AActor* Actor, bool bOwner, bool bAutonomous);
		// Whether every joined connection of this flush holds the actor as it is now.
		static bool IsHeldByAll(FNetDriverState& S, FSharedActorState& Shared, uint32 Guid, AActor* Actor, const TArray<UGameNetConnection*>& Joined);
		// The actor goes to sleep: the channels of the joined connections but its owner's are kept
		// once for all of them.
		static void PutChannelsToSleep(FNetDriverState& S, uint32 Guid, const FSharedActorState& Shared, const TArray<UGameNetConnection*>& Joined);
		// A connection that joined after the dormant actors slept has them listed, oldest first, to
		// be sent a share a tick (SendCatchUps) rather than all in the tick it joins.
		static void StartCatchUp(FNetDriverState& S, UGameNetConnection* Connection, const TArray<AActor*>& WorldActors);
		static void SendCatchUps(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Joined);
		// A sleeping actor just sent to Connection: its channel joins what is kept for all when it
		// holds the same.
		static void ShareSleepingChannel(FNetDriverState& S, uint32 Guid, UGameNetConnection* Connection);
		// The connection's channel of the actor, its own again when it held the dormant actor
		// through what is kept for all; null when it has none.
		static FGameActorChannel* FindChannel(FNetDriverState& S, UGameNetConnection* Connection, uint32 Guid);
		// The same, to read: what is kept for all stays where it is.
		static const FGameActorChannel* PeekChannel(const FNetDriverState& S, const UGameNetConnection* Connection, uint32 Guid);
	};
}

// The facts of the relay's message types and room event kinds, one row per name, as the room session
// and the lobby read them: who may send it, how it travels and which handler applies it. A receiver
// looks a name up once and lets the row decide, so a sender rule holds for every kind the table has,
// and a kind without a row is ignored.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Misc/SaidOnce.h"

// Who may send a message or an event of a kind.
enum class EVornicRelaySender : uint8
{
	// The relay itself: it stamps "from" on what it forwards and never on what it writes, so a frame
	// that carries a sender is never the relay's own.
	Relay,
	// The host as this machine knows it.
	Host,
	// A machine that may announce itself as host: the known host, else the peer the relay answers for
	// under the host's account (without a known account, none).
	HostClaim,
	// The peer the event's key names, or the host answering for an owner that has gone.
	KeyOwner,
	// Any peer of the room, as the relay names it.
	AnyPeer,
};

namespace VornicRelayKinds
{
	// Facts of a row, combined with "|".
	enum EFacts : uint16
	{
		None = 0,
		// A message type ("t") rather than an event kind ("k").
		Message = 1 << 0,
		// An ordered input: the host's room clock puts it in room order.
		Ordered = 1 << 1,
		// Never waits in the outbox while the relay is away.
		NeverQueued = 1 << 2,
		// An edit of the scene, dropped from peers while only the host may interact.
		Edit = 1 << 3,
		// A kind of the session itself: it acts at once, also while inbound events are held.
		AtOnce = 1 << 4,
		// Applied as the sender's input: the sender is the current input peer of its scope.
		PeerInput = 1 << 5,
		// May travel inside the host's clock frames.
		InClockFrame = 1 << 6,
		// Names a node by its "guid": a live event of it wins over a snapshot's kept row.
		NodeKeyed = 1 << 7,
	};

	// The peer a sender's number names: a whole number from 0 to MAX_int32, else -1 (no peer). The
	// one reading of a sender, for a frame's text before it is read (VornicCollab::RelaySenderOf) as
	// for the fields of a frame that was.
	VORNICRIZIZIRI_API int32 PeerOfNumber(double Number);
	// The peer a field names: a JSON number PeerOfNumber takes, else -1.
	VORNICRIZIZIRI_API int32 PeerIn(const FJsonObject& Object, const TCHAR* Field);
	// The sender the relay stamped on a frame: the peer its "from" names. -1 for the relay's own
	// frame (it has no "from") and for a "from" that names no peer: such a frame is nobody's, and
	// every sender rule refuses it (the relay's asks for no "from" at all).
	VORNICRIZIZIRI_API int32 SenderOf(const FJsonObject& Message);
}

// One row of a receiver's table: the name (compared ignoring case), who may send it, its facts and
// its handler (called with the relay's sender).
template <typename OwnerT>
struct TVornicRelayKind
{
	const TCHAR* Name = nullptr;
	EVornicRelaySender Sender = EVornicRelaySender::AnyPeer;
	uint16 Facts = VornicRelayKinds::None;
	void (*Handle)(OwnerT&, const TSharedRef<FJsonObject>&, int32) = nullptr;

	bool Has(uint16 Fact) const { return (Facts & Fact) == Fact; }
};

namespace VornicRelayKinds
{
	// The row of a name at one level (message types or event kinds) in a table, looked up through a
	// case-insensitive index built once per table.
	template <typename OwnerT, int32 N>
	const TVornicRelayKind<OwnerT>* Find(const TVornicRelayKind<OwnerT> (&Rows)[N], const FString& Name, bool bMessage)
	{
		struct FIndex
		{
			TMap<FString, const TVornicRelayKind<OwnerT>*> Levels[2];
		};
		static const FIndex Index = [&Rows] {
			FIndex Made;
			for (const TVornicRelayKind<OwnerT>& Row : Rows)
			{
				Made.Levels[Row.Has(Message) ? 1 : 0].Add(Row.Name, &Row);
			}
			return Made;
		}();
		const TVornicRelayKind<OwnerT>* const* Found = Index.Levels[bMessage ? 1 : 0].Find(Name);
		return Found ? *Found : nullptr;
	}
}

// The senders refused so far: one log line per kind and sender, however many frames it sends.
class VORNICRIZIZIRI_API FVornicRefusedSenders
{
public:
	// Logs the refusal the first time this sender is refused this kind; true when it logged.
	bool Note(const TCHAR* Where, const FString& Kind, int32 Peer);
	int32 Num() const { return Seen.Num(); }
	void Reset() { Seen.Reset(); }

	// The pairs of kind and sender remembered; later refusals are not logged.
	static constexpr int32 MaxRemembered = 256;

private:
	FSaidOnce Seen{MaxRemembered};
};

// The tables that other machines fill (speeches in flight, material and environment notes, waiting
// cubes, strokes, rulers): a new entry is taken only below its table's cap, and the first refusal of
// each table is logged, so no peer can grow a table without bound.
class VORNICRIZIZIRI_API FVornicPeerTableCaps
{
public:
	// Whether a table holding Num entries takes one more.
	bool HasRoom(const TCHAR* Table, int32 Num, int32 Cap);

private:
	TSet<FString> Logged;
};

// Texts that peers send (display names, chat lines) cut to their caps, never between the halves of a
// surrogate pair and ending with an ellipsis (FShownText::Capped): one log line per sender, however
// many of its texts are cut.
class VORNICRIZIZIRI_API FVornicTextCuts
{
public:
	// The text, cut to MaxChars UTF-16 units when it is longer.
	FString Cut(const TCHAR* Where, const TCHAR* What, const FString& Text, int32 MaxChars, int32 Peer);
	void Reset() { Logged.Reset(); }

	// The senders remembered; cuts of later senders are not logged.
	static constexpr int32 MaxRemembered = 256;

private:
	FSaidOnce Logged{MaxRemembered};
};

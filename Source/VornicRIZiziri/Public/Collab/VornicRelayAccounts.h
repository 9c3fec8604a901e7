// Which accounts a relay's peer list proves, shared by the lobby and the room. A relay that checks
// each machine's token with the web service says so in every peer object it lists ("verified": true
// for a peer it checked, false for one it did not): only the peers it checked are proved. A relay
// that does not check tokens lists its peers without that key; it is then the one trusted with the
// account ("uid") it lists. Which kind a relay is shows in the first peer object it lists on a
// connection: the relay writes the peer objects, so no machine can add the key to its own object or
// take it away from another's. A reconnection may reach another relay (one restarted, or another
// instance behind the same address), so the kind is learnt anew on every connection: each welcome
// forgets it first (Reset).
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicCollabRecords.h"

// Who sends on a relay connection, as its owner knows from the relay, for the connection's intake:
// the recognised host's peer id (-1: none) and, for each peer it listed, the account its share
// follows (ShareAccountOf; -1: none, its share is its own).
struct FVornicRelaySenders
{
	int32 HostPeerId = -1;
	TMap<int32, int64> Accounts;
	// The relay vouches for the accounts it lists (it checked their tokens): such an account's share
	// outlives its connections. On a relay that lists peers as they say, an account proves nothing.
	bool bVouched = false;
	// The welcome the listing follows, as the owner's FVornicRelayAccounts counts them: a peer first
	// listed after a new welcome was there before this machine came.
	uint32 Welcome = 0;
};

class VORNICRIZIZIRI_API FVornicRelayAccounts
{
public:
	// Reads a peer object as the relay listed it; the first one read tells what the relay vouches.
	FVornicRelayPeer ReadPeer(const TSharedPtr<FJsonObject>& Object);
	// A welcome lists only so many peers, and may leave out the host, so the host's announcement
	// carries its own record (OwnRecord). On a relay that lists peers as they say, what a peer's hello
	// said is all the relay would list of it, so the record read under the relay's sender id (From)
	// is what the relay would have listed: each text cut to what a long welcome keeps of a field,
	// never "verified" (the relay's alone to say). On a relay that vouches, or before its kind is
	// known, a peer's word proves nothing: false.
	bool ReadOwnRecord(const TSharedPtr<FJsonObject>& Record, int32 From, FVornicRelayPeer& OutPeer) const;
	// The record a machine carries of itself: the peer fields of its hello (never its token), and its
	// colour when it has one (at least 0).
	static TSharedRef<FJsonObject> OwnRecord(const FJsonObject& Hello, int32 Color);
	// The account the relay lists the peer under and answers for, -1 when it answers for none.
	int64 AccountOf(const FVornicRelayPeer& Peer) const;
	// Whether the relay answers for the peer holding that account (a known id, above 0).
	bool ListsUnder(const FVornicRelayPeer& Peer, int64 Account) const;
	// The same for a relay that vouches or not (bVouches), as a reader of its peer list knows it
	// before any record of the connection is kept (a welcome's listing).
	static bool ListsUnderOf(const FVornicRelayPeer& Peer, int64 Account, bool bVouches);
	// Whether the relay checks tokens; until a peer object tells, it is taken to (it answers for none
	// but checked peers).
	bool Vouches() const { return Kind != EKind::Lists; }
	// Whether the live peers the relay lists under the account tell which machine holds it: on a
	// relay that checks tokens only checked machines are listed under it; on one that lists peers as
	// they say any machine may name it, and two live peers that do cannot be told apart. PeerOf
	// gives the relay's record of an element of Peers.
	template <typename TPeers, typename TPeerOf>
	bool TellsApart(const TPeers& Peers, TPeerOf&& PeerOf, int64 Account) const
	{
		if (Vouches() || Account <= 0)
		{
			return true;
		}
		int32 NumUnder = 0;
		for (const auto& Entry : Peers)
		{
			NumUnder += ListsUnder(PeerOf(Entry), Account) ? 1 : 0;
		}
		return NumUnder < 2;
	}
	// The account the peer's share of this machine follows (what it sent, holds and may send): the
	// account the relay answers for, where the live peers tell apart which machine holds it; -1
	// otherwise (a peer naming another's account spends its own share, not the other's).
	template <typename TPeers, typename TPeerOf>
	int64 ShareAccountOf(const TPeers& Peers, TPeerOf&& PeerOf, const FVornicRelayPeer& Peer) const
	{
		const int64 Account = AccountOf(Peer);
		return Account > 0 && TellsApart(Peers, PeerOf, Account) ? Account : -1;
	}
	// The senders of the peers (PeerOf gives the relay's record of an element), the host's first.
	template <typename TPeers, typename TPeerOf>
	FVornicRelaySenders SendersOf(const TPeers& Peers, TPeerOf&& PeerOf, int32 HostPeerId) const
	{
		FVornicRelaySenders Senders;
		Senders.HostPeerId = HostPeerId;
		Senders.bVouched = Vouches();
		Senders.Welcome = Welcomes;
		// How many live peers the relay lists under each account (ShareAccountOf for all at once).
		TMap<int64, int32> Listed;
		for (const auto& Entry : Peers)
		{
			const int64 Account = AccountOf(PeerOf(Entry));
			Listed.FindOrAdd(Account) += Account > 0 ? 1 : 0;
		}
		for (const auto& Entry : Peers)
		{
			const FVornicRelayPeer& Peer = PeerOf(Entry);
			const int64 Account = AccountOf(Peer);
			Senders.Accounts.Add(Peer.Id, Account > 0 && (Vouches() || Listed.FindRef(Account) < 2) ? Account : -1);
		}
		return Senders;
	}
	// Forgets the relay's kind: at every welcome, as the connection may have reached another relay.
	void Reset()
	{
		Kind = EKind::Unknown;
		++Welcomes;
	}

private:
	enum class EKind : uint8
	{
		Unknown,
		Vouches,
		Lists,
	};
	EKind Kind = EKind::Unknown;
	uint32 Welcomes = 0;
};

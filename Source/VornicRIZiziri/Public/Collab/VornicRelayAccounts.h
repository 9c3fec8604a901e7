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
// the recognised host's peer id (-1: none) and the account the relay answers for of each peer it
// listed (-1: none).
struct FVornicRelaySenders
{
	int32 HostPeerId = -1;
	TMap<int32, int64> Accounts;
};

class VORNICRIZIZIRI_API FVornicRelayAccounts
{
public:
	// Reads a peer object as the relay listed it; the first one read tells what the relay vouches.
	FVornicRelayPeer ReadPeer(const TSharedPtr<FJsonObject>& Object);
	// The account the relay lists the peer under and answers for, -1 when it answers for none.
	int64 AccountOf(const FVornicRelayPeer& Peer) const;
	// Whether the relay answers for the peer holding that account (a known id, above 0).
	bool ListsUnder(const FVornicRelayPeer& Peer, int64 Account) const;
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
	// The senders of the peers (PeerOf gives the relay's record of an element), the host's first.
	template <typename TPeers, typename TPeerOf>
	FVornicRelaySenders SendersOf(const TPeers& Peers, TPeerOf&& PeerOf, int32 HostPeerId) const
	{
		FVornicRelaySenders Senders;
		Senders.HostPeerId = HostPeerId;
		for (const auto& Entry : Peers)
		{
			const FVornicRelayPeer& Peer = PeerOf(Entry);
			Senders.Accounts.Add(Peer.Id, AccountOf(Peer));
		}
		return Senders;
	}
	// Forgets the relay's kind: at every welcome, as the connection may have reached another relay.
	void Reset() { Kind = EKind::Unknown; }

private:
	enum class EKind : uint8
	{
		Unknown,
		Vouches,
		Lists,
	};
	EKind Kind = EKind::Unknown;
};

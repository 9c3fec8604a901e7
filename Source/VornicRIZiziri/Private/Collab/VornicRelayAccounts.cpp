#include "Collab/VornicRelayAccounts.h"

FVornicRelayPeer FVornicRelayAccounts::ReadPeer(const TSharedPtr<FJsonObject>& Object)
{
	if (Kind == EKind::Unknown && Object.IsValid())
	{
		Kind = Object->HasField(TEXT("verified")) ? EKind::Vouches : EKind::Lists;
	}
	return FVornicRelayPeer::FromJson(Object);
}

int64 FVornicRelayAccounts::AccountOf(const FVornicRelayPeer& Peer) const
{
	return Peer.Uid > 0 && (Kind == EKind::Lists || Peer.bVerified) ? Peer.Uid : -1;
}

bool FVornicRelayAccounts::ListsUnder(const FVornicRelayPeer& Peer, int64 Account) const
{
	return ListsUnderOf(Peer, Account, Vouches());
}

bool FVornicRelayAccounts::ListsUnderOf(const FVornicRelayPeer& Peer, int64 Account, bool bVouches)
{
	return Account > 0 && Peer.Uid == Account && (!bVouches || Peer.bVerified);
}

/*
 * Turns a relay's JSON into peers and decides which account a peer counts under. The first valid
 * object read settles which kind of relay this is. That kind then decides whether an account needs
 * the verified mark, and whether peers' own records are accepted.
 */
#include "Collab/VornicRelayAccounts.h"

#include "Collab/VornicLongWelcome.h"

FVornicRelayPeer FVornicRelayAccounts::ReadPeer(const TSharedPtr<FJsonObject>& Object)
{
	// The field's presence decides, not its value, and later objects do not change the answer
	// here.
	if (Kind == EKind::Unknown && Object.IsValid())
	{
		Kind = Object->HasField(TEXT("verified")) ? EKind::Vouches : EKind::Lists;
	}
	return FVornicRelayPeer::FromJson(Object);
}

int64 FVornicRelayAccounts::AccountOf(const FVornicRelayPeer& Peer) const
{
	// While the kind is still Unknown, an unverified peer gets -1 too.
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

bool FVornicRelayAccounts::ReadOwnRecord(const TSharedPtr<FJsonObject>& Record, int32 From, FVornicRelayPeer& OutPeer) const
{
	if (Kind != EKind::Lists || !Record.IsValid() || From < 0)
	{
		return false;
	}
	OutPeer = FVornicRelayPeer::FromJson(Record);
	// The id is taken from From and the mark cleared, whatever the record says of itself.
	OutPeer.Id = From;
	OutPeer.bVerified = false;
	const int32 Chars = FVornicLongWelcome::FieldCharsFromSettings();
	for (FString* Text : {&OutPeer.Name, &OutPeer.Avatar, &OutPeer.LeftHand, &OutPeer.RightHand, &OutPeer.Voice})
	{
		// Never half of a pair at the cut.
		const int32 Cut = Text->Len() > Chars && ((*Text)[Chars - 1] & 0xFC00) == 0xD800 ? Chars - 1 : Chars;
		Text->LeftInline(Cut);
	}
	return true;
}

TSharedRef<FJsonObject> FVornicRelayAccounts::OwnRecord(const FJsonObject& Hello, int32 Color)
{
	const TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	for (const TCHAR* Key : {TEXT("name"), TEXT("avatar"), TEXT("lhand"), TEXT("rhand"), TEXT("voice"), TEXT("uid")})
	{
		if (const TSharedPtr<FJsonValue> Value = Hello.TryGetField(Key))
		{
			Record->SetField(Key, Value);
		}
	}
	// A negative colour is left out, not written.
	if (Color >= 0)
	{
		Record->SetNumberField(TEXT("color"), Color);
	}
	return Record;
}

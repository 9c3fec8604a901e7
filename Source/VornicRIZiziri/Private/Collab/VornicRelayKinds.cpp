/*
 * Reads peer ids out of relay messages, with -1 for whatever is no valid id, and bounds what peers
 * can fill: table room and text length are checked on every call, while the warnings are held to
 * one per key.
 */
#include "Collab/VornicRelayKinds.h"

#include "Misc/ShownText.h"

namespace VornicRelayKinds
{
	int32 PeerOfNumber(double Number)
	{
		// The range is tested before the cast, as casting a double outside int32 is undefined: 7.0
		// gives 7, but 7.5, -2.0 and NaN give -1.
		return FMath::IsFinite(Number) && Number >= 0.0 && Number <= double(MAX_int32) && Number == FMath::FloorToDouble(Number) ? static_cast<int32>(Number) : -1;
	}

	int32 PeerIn(const FJsonObject& Object, const TCHAR* Field)
	{
		const TSharedPtr<FJsonValue> Value = Object.TryGetField(Field);
		double Number = 0.0;
		// TryGetNumber also converts numeric strings, so the type test makes a quoted "7" give -1.
		return Value.IsValid() && Value->Type == EJson::Number && Value->TryGetNumber(Number) ? PeerOfNumber(Number) : -1;
	}

	int32 SenderOf(const FJsonObject& Message)
	{
		return PeerIn(Message, TEXT("from"));
	}
}

bool FVornicRefusedSenders::Note(const TCHAR* Where, const FString& Kind, int32 Peer)
{
	// Kinds that differ only in case share one entry per peer.
	const FString Entry = FString::Printf(TEXT("%s|%d"), *Kind.ToLower(), Peer);
	if (!Seen.First(Entry))
	{
		return false;
	}
	if (Peer == -1)
	{
		UE_LOG(LogTemp, Warning, TEXT("%s: \"%s\" without the relay's sender refused: only the relay writes that"), Where, *Kind);
	}
	else
	{
		UE_LOG(LogTemp, Warning, TEXT("%s: \"%s\" from peer %d refused: that peer may not send it"), Where, *Kind, Peer);
	}
	return true;
}

bool FVornicPeerTableCaps::HasRoom(const TCHAR* Table, int32 Num, int32 Cap)
{
	if (Num < Cap)
	{
		return true;
	}
	if (!Logged.Contains(Table))
	{
		Logged.Add(Table);
		UE_LOG(LogTemp, Warning, TEXT("Room: the table of %s is full (%d entries): further entries are dropped"), Table, Cap);
	}
	return false;
}

FString FVornicTextCuts::Cut(const TCHAR* Where, const TCHAR* What, const FString& Text, int32 MaxChars, int32 Peer)
{
	if (Text.Len() <= MaxChars)
	{
		return Text;
	}
	// Keyed by peer alone: a later cut of another field is silent but still made.
	if (Logged.First(FString::FromInt(Peer)))
	{
		UE_LOG(LogTemp, Warning, TEXT("%s: a %s of %d characters from peer %d is cut to %d (said once per sender)"), Where, What, Text.Len(), Peer, MaxChars);
	}
	return FShownText::Capped(Text, MaxChars);
}

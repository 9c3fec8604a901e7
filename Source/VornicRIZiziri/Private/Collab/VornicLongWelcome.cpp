#include "Collab/VornicLongWelcome.h"

#include "Collab/VornicCollabRecords.h"
#include "Collab/VornicRelayTail.h"
#include "Dom/JsonObject.h"
#include "JsonGlobals.h"
#include "Misc/LimitSetting.h"
#include "Misc/Parse.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <cstring>

namespace
{
	// A name longer than this as read (escapes and all) is none of those a welcome's readers read.
	constexpr size_t MaxNameBytes = 64;

	bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

	// A name or short string as read between its quotes, its escapes undone, as the readers read it:
	// its bytes as they stand are UTF-8 (one that is none reads as the conversion reads it).
	FString Unescaped(const std::string& Raw)
	{
		FString Out;
		size_t Run = 0;
		const auto Flush = [&Out, &Raw, &Run](size_t To) {
			if (To > Run)
			{
				Out += FString(std::string_view(Raw.data() + Run, To - Run));
			}
		};
		for (size_t At = 0; At < Raw.size(); ++At)
		{
			if (Raw[At] != '\\' || At + 1 >= Raw.size())
			{
				continue;
			}
			Flush(At);
			const char E = Raw[++At];
			if (E == 'u' && At + 4 < Raw.size())
			{
				uint32 Code = 0;
				for (size_t Digit = 1; Digit <= 4; ++Digit)
				{
					Code = Code * 16 + uint32(FParse::HexDigit(TCHAR(Raw[At + Digit])));
				}
				Out.AppendChar(TCHAR(Code));
				At += 4;
			}
			else
			{
				const char* const Escapes = "bfnrt";
				const char* const Meant = "\b\f\n\r\t";
				const char* Found = E ? std::strchr(Escapes, E) : nullptr;
				Out.AppendChar(TCHAR(Found ? Meant[Found - Escapes] : E));
			}
			Run = At + 1;
		}
		Flush(Raw.size());
		return Out;
	}

	// The index of the peer record's key Name (in FVornicRelayPeer::Keys), -1 for none.
	int32 PeerKeyOf(const FString& Name)
	{
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(FVornicRelayPeer::Keys)); ++Index)
		{
			if (Name.Equals(FVornicRelayPeer::Keys[Index], ESearchCase::IgnoreCase))
			{
				return Index;
			}
		}
		return -1;
	}

	// Whether the key of that index is one the relay writes of its own (not from the peer's hello).
	bool IsRelaysOwnKey(int32 Key)
	{
		for (const TCHAR* Own : FVornicRelayPeer::RelayKeys)
		{
			if (FCString::Stricmp(FVornicRelayPeer::Keys[Key], Own) == 0)
			{
				return true;
			}
		}
		return false;
	}

	// The most bytes one character of a string takes as read: an escape of a UTF-16 unit.
	constexpr size_t MaxCharBytes = 6;

	const int32 IdKey = PeerKeyOf(TEXT("id"));
	const int32 VerifiedKey = PeerKeyOf(TEXT("verified"));

	// The peer record a peer object kept reads as (its text as written).
	FVornicRelayPeer PeerOfText(const char* Text, size_t Size)
	{
		TSharedPtr<FJsonObject> Object;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(std::string_view(Text, Size))), Object) || !Object.IsValid())
		{
			return FVornicRelayPeer();
		}
		return FVornicRelayPeer::FromJson(Object);
	}

	// What a byte is to the reader, by table: of a contained value, 1 for those that change where
	// it ends (Marks; in a string of it, StringMarks: its quote and backslash); of a string that is
	// written, 1 for those copied as they are (Plain: none of a quote, a backslash or a control
	// character); an escape's letter (Escapes) and a hex digit's value (Hex, -1: none).
	struct FByteKinds
	{
		uint8 Marks[256] = {};
		uint8 StringMarks[256] = {};
		uint8 Plain[256] = {};
		uint8 Escapes[256] = {};
		int8 Hex[256] = {};
		FByteKinds()
		{
			for (const char C : {'"', '{', '}', '[', ']'})
			{
				Marks[uint8(C)] = 1;
			}
			StringMarks[uint8('"')] = 1;
			StringMarks[uint8('\\')] = 1;
			for (int32 Byte = 0; Byte < 256; ++Byte)
			{
				Plain[Byte] = Byte >= 0x20 && Byte != '"' && Byte != '\\';
				Hex[Byte] = int8(Byte >= '0' && Byte <= '9' ? Byte - '0' : Byte >= 'a' && Byte <= 'f' ? Byte - 'a' + 10 : Byte >= 'A' && Byte <= 'F' ? Byte - 'A' + 10 : -1);
			}
			for (const char C : {'"', '\\', '/', 'b', 'f', 'n', 'r', 't', 'u'})
			{
				Escapes[uint8(C)] = 1;
			}
		}
	};
	const FByteKinds ByteKinds;
}

int32 FVornicLongWelcome::FieldCharsFromSettings()
{
	static const TLimitSetting<int32> Max(TEXT("VornicRelayLimits"), TEXT("MaxWelcomeFieldChars"), MaxFieldChars, 1, 1 << 20);
	return Max.Get();
}

int64 FVornicLongWelcome::PeerBytesFromSettings()
{
	static const TLimitSetting<int64> Max(TEXT("VornicRelayLimits"), TEXT("MaxWelcomePeerBytes"), MaxPeerBytes, 64, 64ll << 20);
	return Max.Get();
}

FVornicLongWelcome::FVornicLongWelcome(int32 InFieldChars, int64 InPeerBytes, int64 InMaxBytes, FVornicPeerListing InListing)
	: FieldChars(InFieldChars), PeerBytes(InPeerBytes), MaxBytes(InMaxBytes), Listing(MoveTemp(InListing))
{
}

bool FVornicLongWelcome::Read(const char* Utf8, SIZE_T Size)
{
	if (At.bRefused)
	{
		return false;
	}
	if (At.BytesRead == 0)
	{
		PeersLeftOut = 0;
	}
	KeepTail(Utf8, Size);
	for (SIZE_T Index = 0; Index < Size;)
	{
		if (At.bLost)
		{
			At.BytesRead += Size - Index;
			break;
		}
		// What needs no step of its own is passed at once: a contained value's bytes up to its end,
		// those of a string that is not written (skipped, or past its cut), what a written string
		// copies as it is, and a scalar's past what is kept of it.
		const SIZE_T Plain = PassPlain(Utf8 + Index, Size - Index);
		Index += Plain;
		At.BytesRead += Plain;
		if (Index == Size)
		{
			break;
		}
		const char C = Utf8[Index++];
		++At.BytesRead;
		if (!Step(C) && !LosePeers())
		{
			return Refuse();
		}
	}
	return Fits() || Refuse();
}

bool FVornicLongWelcome::Finish(FString& OutText, TArray<FVornicPeerObjectCost>* OutCosts)
{
	// A text that ends within its peers has lost them from the peer being read.
	if (!At.bRefused && !At.bLost && At.Expect != EExpect::Done)
	{
		LosePeers();
	}
	const bool bTail = !At.bRefused && (!At.bLost || ReadTail());
	const bool bRead = bTail && !At.bRefused && At.Expect == EExpect::Done && At.Token == EToken::None && At.bPeerList && Fits();
	if (!At.bRefused)
	{
		bWasPeerList = At.bPeerList;
	}
	if (bRead)
	{
		OutText = FString(std::string_view(Out.data(), Out.size()));
		if (OutCosts)
		{
			*OutCosts = MoveTemp(Costs);
		}
	}
	Reset();
	return bRead;
}

bool FVornicLongWelcome::Cut(const char* Utf8, SIZE_T Size, FString& OutText, TArray<FVornicPeerObjectCost>* OutCosts)
{
	const bool bRead = Read(Utf8, Size);
	return Finish(OutText, OutCosts) && bRead;
}

SIZE_T FVornicLongWelcome::PassPlain(const char* Utf8, SIZE_T Size)
{
	switch (At.Token)
	{
	case EToken::Contained:
		return PassContained(Utf8, Size);
	case EToken::String:
		if (At.bKeepType)
		{
			return 0;
		}
		return At.bWriting && !At.bCut ? PassWritten(Utf8, Size) : PassSkipped(Utf8, Size);
	case EToken::Scalar:
	{
		// A scalar past what is kept of it goes on to its end.
		SIZE_T Index = 0;
		if (At.bKeptPast)
		{
			const bool bBracketEnds = Levels.back().Mode != EMode::Peer;
			while (Index < Size && Utf8[Index] != ',' && Utf8[Index] != '}' && !IsSpace(Utf8[Index]) && (Utf8[Index] != ']' || !bBracketEnds))
			{
				++Index;
			}
		}
		return Index;
	}
	default:
		return 0;
	}
}

SIZE_T FVornicLongWelcome::PassContained(const char* Utf8, SIZE_T Size)
{
	// As StepContained reads it, up to a closing bracket that ends the value or does not match.
	SIZE_T Index = 0;
	while (Index < Size)
	{
		if (At.bStringEscape)
		{
			At.bStringEscape = false;
			++Index;
			continue;
		}
		const uint8* const Marks = At.bInString ? ByteKinds.StringMarks : ByteKinds.Marks;
		while (Index < Size && !Marks[uint8(Utf8[Index])])
		{
			++Index;
		}
		if (Index == Size)
		{
			break;
		}
		const char C = Utf8[Index];
		if (At.bInString)
		{
			// A backslash escapes the next byte; a quote ends the string.
			At.bStringEscape = C == '\\';
			At.bInString = At.bStringEscape;
		}
		else if (C == '"')
		{
			At.bInString = true;
		}
		else if (C == '{' || C == '[')
		{
			At.Awaited += C == '{' ? '}' : ']';
		}
		else if (At.Awaited.size() > 1 && At.Awaited.back() == C)
		{
			At.Awaited.pop_back();
		}
		else
		{
			break;
		}
		++Index;
	}
	return Index;
}

SIZE_T FVornicLongWelcome::PassSkipped(const char* Utf8, SIZE_T Size)
{
	// As StepString reads a string that is not written, up to the quote that may end it: a
	// backslash escapes the byte after it, and the four bytes after "\\u" are taken as its digits
	// but for a quote.
	SIZE_T Index = 0;
	while (Index < Size)
	{
		if (At.HexLeft > 0)
		{
			if (Utf8[Index] == '"')
			{
				break;
			}
			--At.HexLeft;
			++Index;
			continue;
		}
		if (At.bEscape)
		{
			At.bEscape = false;
			At.HexLeft = Utf8[Index] == 'u' ? 4 : 0;
			++Index;
			continue;
		}
		while (Index < Size && !ByteKinds.StringMarks[uint8(Utf8[Index])])
		{
			++Index;
		}
		if (Index == Size || Utf8[Index] == '"')
		{
			break;
		}
		// A whole escape of a hex character at once, when no quote ends the string within it.
		if (Index + 6 <= Size && Utf8[Index + 1] == 'u' && Utf8[Index + 2] != '"' && Utf8[Index + 3] != '"' && Utf8[Index + 4] != '"' && Utf8[Index + 5] != '"')
		{
			Index += 6;
			continue;
		}
		At.bEscape = true;
		++Index;
	}
	return Index;
}

SIZE_T FVornicLongWelcome::PassWritten(const char* Utf8, SIZE_T Size)
{
	// As StepString writes a string, for the bytes it copies as they are and whole escapes of the
	// grammar; anything else (its end, a fault, an escape cut by the piece's end, the cut) is left
	// to it. What is passed is copied at once.
	if (At.bEscape || At.HexLeft > 0)
	{
		return 0;
	}
	// A character starts only while the string has room for it: in a peer, for its next character
	// and closing quote within what the peer may keep (a start in Out at most LastStart).
	const size_t Written = Out.size();
	const int64 LastStart = Levels.back().Mode == EMode::Peer && At.bCharged ? int64(At.FieldStart) + At.PeerLeft - int64(MaxCharBytes + 1) : MAX_int64;
	SIZE_T Index = 0;
	while (Index < Size)
	{
		const SIZE_T Bytes = EscapeOrPlainBytes(Utf8 + Index, Size - Index);
		if (Bytes == 0)
		{
			break;
		}
		if (Utf8[Index] == '\\' || (uint8(Utf8[Index]) & 0xC0) != 0x80)
		{
			const int64 Start = int64(Written + Index);
			if (At.Chars == FieldChars || Start > LastStart)
			{
				break;
			}
			At.LastCharAt = size_t(Start);
			At.bLastHigh = Bytes == 6 && IsHighHalf(Utf8 + Index + 2);
			++At.Chars;
		}
		Index += Bytes;
	}
	Out.append(Utf8, Index);
	return Index;
}

SIZE_T FVornicLongWelcome::EscapeOrPlainBytes(const char* Utf8, SIZE_T Size)
{
	if (ByteKinds.Plain[uint8(Utf8[0])])
	{
		return 1;
	}
	if (Utf8[0] != '\\' || Size < 2 || !ByteKinds.Escapes[uint8(Utf8[1])])
	{
		return 0;
	}
	if (Utf8[1] != 'u')
	{
		return 2;
	}
	if (Size < 6)
	{
		return 0;
	}
	for (SIZE_T Digit = 2; Digit < 6; ++Digit)
	{
		if (ByteKinds.Hex[uint8(Utf8[Digit])] < 0)
		{
			return 0;
		}
	}
	return 6;
}

bool FVornicLongWelcome::IsHighHalf(const char* Digits)
{
	if (Digits[0] != 'd' && Digits[0] != 'D')
	{
		return false;
	}
	uint32 Code = 0;
	for (int32 Digit = 0; Digit < 4; ++Digit)
	{
		Code = Code * 16 + uint32(ByteKinds.Hex[uint8(Digits[Digit])]);
	}
	return Code >= 0xD800 && Code <= 0xDBFF;
}

bool FVornicLongWelcome::StepContained(char C)
{
	if (At.bInString)
	{
		if (At.bStringEscape)
		{
			At.bStringEscape = false;
		}
		else if (C == '\\')
		{
			At.bStringEscape = true;
		}
		else if (C == '"')
		{
			At.bInString = false;
		}
		return true;
	}
	switch (C)
	{
	case '"':
		At.bInString = true;
		return true;
	case '{':
	case '[':
		At.Awaited += C == '{' ? '}' : ']';
		return true;
	case '}':
	case ']':
		if (At.Awaited.back() != C)
		{
			return false;
		}
		At.Awaited.pop_back();
		if (At.Awaited.empty())
		{
			At.Token = EToken::None;
			At.Expect = EExpect::CommaOrEnd;
		}
		return true;
	default:
		return true;
	}
}

void FVornicLongWelcome::BeginPeer(size_t Start, bool bAfterAny)
{
	// What this peer's hello said may keep its bytes; the relay's own fields are kept apart.
	At.PeerLeft = PeerBytes;
	At.RelayKeysSeen = 0;
	At.PeerStart = Start;
	At.bPeerAfterAny = bAfterAny;
	At.PeerFrom = At.BytesRead - 1;
	At.PeerId = -1;
	// Past the listing, with no room left for the host's, a peer is read and nothing of it kept.
	At.bPeerPassed = Levels.size() == 2 && Levels.back().Mode == EMode::Peers && Listing.MaxPeers > 0 && At.PeersKept >= Listing.MaxPeers
		&& (At.HostPeersKept >= Listing.MaxHostPeers || !Listing.MayBeHost);
}

void FVornicLongWelcome::EndPeer()
{
	if (!At.bKindKnown)
	{
		At.bKindKnown = true;
		At.bVouches = (At.RelayKeysSeen & (1u << VerifiedKey)) != 0;
	}
	// Of "peers", only those a member lists are kept, as it lists them.
	const bool bListed = Levels.size() == 2 && Levels.back().Mode == EMode::Peers;
	bool bKept = true;
	if (bListed && At.bPeerPassed)
	{
		bKept = false;
	}
	else if (bListed && Listing.MaxPeers > 0)
	{
		if (At.PeersKept < Listing.MaxPeers)
		{
			++At.PeersKept;
		}
		else if (At.HostPeersKept < Listing.MaxHostPeers && Listing.MayBeHost)
		{
			const size_t Begin = At.PeerStart + (At.bPeerAfterAny ? 1 : 0);
			bKept = Listing.MayBeHost(PeerOfText(Out.data() + Begin, Out.size() - Begin), At.bVouches);
			At.HostPeersKept += bKept ? 1 : 0;
		}
		else
		{
			bKept = false;
		}
	}
	if (!bKept)
	{
		Out.resize(At.PeerStart);
		Levels.back().bAny = At.bPeerAfterAny;
	}
	else
	{
		if (bListed)
		{
			KeptPeers.push_back({At.PeerStart, At.bPeerAfterAny, At.BytesRead, Costs.Num()});
		}
		Costs.Add({At.PeerId, int64(At.BytesRead - At.PeerFrom)});
	}
	if (bListed)
	{
		At.PeersEnd = Out.size();
		At.bPeersAny = Levels.back().bAny;
	}
}

bool FVornicLongWelcome::LosePeers()
{
	// Within the peers, or past them at the top level (where they may have ended early).
	const bool bInPeers = Levels.size() >= 2 && (Levels[1].Mode == EMode::Peers || Levels[1].Mode == EMode::Peer);
	if (!bInPeers && !At.bPeersEnded)
	{
		return false;
	}
	if (!bInPeers)
	{
		// (The top level may have ended too, with more after it.)
		if (Levels.empty())
		{
			Levels.push_back({true, EMode::Copy, true});
		}
		Levels.resize(1);
		Levels.push_back({At.bPeersWereJoin, At.bPeersWereJoin ? EMode::Peer : EMode::Peers, At.bPeersAny});
		At.MemberStart = At.PeersMemberStart;
		At.bMemberAfterAny = At.bPeersMemberAfterAny;
	}
	At.bLostList = Levels[1].Mode == EMode::Peers;
	if (At.bLostList)
	{
		Out.resize(At.PeersEnd);
		Levels.resize(2);
		Levels.back().bAny = At.bPeersAny;
	}
	else
	{
		// The join's peer goes with its member.
		Out.resize(At.MemberStart);
		Levels.resize(1);
		Levels.back().bAny = At.bMemberAfterAny;
	}
	++PeersLeftOut;
	At.bLost = true;
	At.Token = EToken::None;
	At.bEscape = false;
	At.HexLeft = 0;
	At.bWriting = false;
	At.bCharged = false;
	At.bKeepType = false;
	At.bTypeNext = false;
	At.Awaited.clear();
	return true;
}

void FVornicLongWelcome::KeepTail(const char* Utf8, SIZE_T Size)
{
	// The last bytes of the text, in a ring once it holds them all.
	if (Size >= MaxTailBytes)
	{
		Tail.assign(Utf8 + Size - MaxTailBytes, MaxTailBytes);
		At.TailAt = 0;
		return;
	}
	if (Tail.size() < MaxTailBytes)
	{
		const size_t Appended = FMath::Min(Size, MaxTailBytes - Tail.size());
		Tail.append(Utf8, Appended);
		Utf8 += Appended;
		Size -= Appended;
	}
	while (Size > 0)
	{
		const size_t Piece = FMath::Min(Size, MaxTailBytes - At.TailAt);
		std::memcpy(Tail.data() + At.TailAt, Utf8, Piece);
		At.TailAt = (At.TailAt + Piece) % MaxTailBytes;
		Utf8 += Piece;
		Size -= Piece;
	}
}

bool FVornicLongWelcome::ReadTail()
{
	std::string Last = Tail.substr(At.TailAt) + Tail.substr(0, At.TailAt);
	Tail.clear();
	const int64 Start = VornicRelayTail::StartOf(Last.data(), int64(Last.size()));
	if (Start < 0)
	{
		return false;
	}
	if (At.bLostList)
	{
		// The peers end where the relay's fields begin: a peer read on past there (a bracket of its
		// value closed by the relay's) goes, as the reader of a peer list bounds them.
		const uint64 TailFrom = At.BytesRead - Last.size() + uint64(Start);
		while (!KeptPeers.empty() && KeptPeers.back().TextEnd > TailFrom)
		{
			Out.resize(KeptPeers.back().OutStart);
			Levels.back().bAny = KeptPeers.back().bAfterAny;
			Costs.SetNum(KeptPeers.back().CostIndex);
			KeptPeers.pop_back();
		}
		Out += ']';
		Levels.pop_back();
	}
	At.bLost = false;
	At.bInTail = true;
	At.Expect = EExpect::CommaOrEnd;
	for (size_t Index = size_t(Start); Index < Last.size(); ++Index)
	{
		if (!Step(Last[Index]))
		{
			return false;
		}
	}
	return true;
}

bool FVornicLongWelcome::Step(char C)
{
	if (At.Token == EToken::Contained)
	{
		return StepContained(C);
	}
	if (At.Token == EToken::Name || At.Token == EToken::String)
	{
		StepString(C);
		if (At.Token != EToken::None)
		{
			return true;
		}
		if (At.Expect == EExpect::Colon)
		{
			return EndName();
		}
		// A string value ended: the top level's "t" says what the text is.
		const FString Type = At.bKeepType && !At.bKeptPast ? Unescaped(At.Kept) : FString();
		if (At.bKeepType && !(Type.Equals(TEXT("welcome"), ESearchCase::IgnoreCase) || Type.Equals(TEXT("join"), ESearchCase::IgnoreCase)))
		{
			return false;
		}
		if (At.bWriting && !Levels.empty() && Levels.back().Mode == EMode::Peer)
		{
			// A string the readers refuse is one field of a peer's that goes.
			At.bBadText ? DropPeerField() : EndPeerField();
		}
		else if (At.bWriting && At.bBadText)
		{
			return false;
		}
		At.bPeerList = At.bPeerList || At.bKeepType;
		At.bKeepType = false;
		At.Expect = Levels.empty() ? EExpect::Done : EExpect::CommaOrEnd;
		return true;
	}
	if (At.Token == EToken::Scalar)
	{
		// A value of a peer's field goes on to the object's end (a bracket in it is its own).
		if (C != ',' && C != '}' && !IsSpace(C) && (C != ']' || Levels.back().Mode == EMode::Peer))
		{
			At.bKeptPast = At.bKeptPast || At.Kept.size() >= MaxNameBytes;
			if (!At.bKeptPast)
			{
				At.Kept += C;
			}
			return true;
		}
		if (!EndScalar())
		{
			return false;
		}
	}
	if (IsSpace(C))
	{
		return true;
	}
	switch (At.Expect)
	{
	case EExpect::Value:
		return StartValue(C);
	case EExpect::ValueOrEnd:
	case EExpect::NameOrEnd:
	case EExpect::CommaOrEnd:
		if (C == '}' || C == ']')
		{
			const bool bObject = C == '}';
			if (Levels.empty() || Levels.back().bObject != bObject || (At.Expect == EExpect::ValueOrEnd && bObject) || (At.Expect == EExpect::NameOrEnd && !bObject))
			{
				return false;
			}
			const EMode Ended = Levels.back().Mode;
			if (Ended != EMode::Skip)
			{
				Out += C;
			}
			if (Levels.size() == 2 && (Ended == EMode::Peers || Ended == EMode::Peer))
			{
				At.bPeersEnded = true;
				At.bPeersWereJoin = Ended == EMode::Peer;
			}
			Levels.pop_back();
			At.Expect = Levels.empty() ? EExpect::Done : EExpect::CommaOrEnd;
			if (Ended == EMode::Peer)
			{
				EndPeer();
			}
			return true;
		}
		if (At.Expect == EExpect::CommaOrEnd)
		{
			if (C != ',')
			{
				return false;
			}
			At.Expect = Levels.back().bObject ? EExpect::Name : EExpect::Value;
			return true;
		}
		if (At.Expect == EExpect::ValueOrEnd)
		{
			return StartValue(C);
		}
		[[fallthrough]];
	case EExpect::Name:
		if (C != '"')
		{
			return false;
		}
		At.Token = EToken::Name;
		At.Kept.clear();
		At.bKeptPast = false;
		At.bWriting = false;
		At.bBadText = false;
		At.Expect = EExpect::Colon;
		return true;
	case EExpect::Colon:
		if (C != ':')
		{
			return false;
		}
		At.Expect = EExpect::Value;
		return true;
	case EExpect::Done:
	default:
		return false;
	}
}

bool FVornicLongWelcome::StartValue(char C)
{
	if (C == ',' || C == ':' || C == '}' || C == ']')
	{
		return false;
	}
	// The value's mode: a member's as its name decided, an element's as its array's.
	EMode Mode = At.Next;
	if (Levels.empty())
	{
		if (C != '{')
		{
			return false;
		}
		Mode = EMode::Copy;
	}
	else if (!Levels.back().bObject)
	{
		const EMode Array = Levels.back().Mode;
		Mode = Array == EMode::Peers ? (C == '{' ? EMode::Peer : EMode::Skip) : Array;
		if (Mode == EMode::Peer)
		{
			BeginPeer(Out.size(), Levels.back().bAny);
		}
		if (Mode != EMode::Skip)
		{
			WriteSeparator();
		}
	}
	else if (Mode == EMode::Peer)
	{
		// The join's "peer": a peer object; anything else is copied as it is.
		Mode = C == '{' ? EMode::Peer : EMode::Copy;
		if (Mode == EMode::Peer)
		{
			BeginPeer(At.MemberStart, At.bMemberAfterAny);
			At.PeersMemberStart = At.MemberStart;
			At.bPeersMemberAfterAny = At.bMemberAfterAny;
			At.bPeersBegun = true;
		}
	}
	else if (Mode == EMode::Peers && C != '[')
	{
		Mode = EMode::Copy;
	}
	At.bKeepType = At.bTypeNext;
	At.bTypeNext = false;
	if (At.bKeepType && C != '"')
	{
		return false;
	}
	if ((C == '{' || C == '[') && !Levels.empty() && Levels.back().Mode == EMode::Peer)
	{
		// No field of a peer is an array or object: it goes on to its matching bracket.
		if (Mode == EMode::PeerField)
		{
			Out += "null";
			EndPeerField();
		}
		At.Token = EToken::Contained;
		At.Awaited.assign(1, C == '{' ? '}' : ']');
		At.bInString = false;
		At.bStringEscape = false;
		return true;
	}
	if (C == '{' || C == '[')
	{
		if (int32(Levels.size()) >= UE::Json::GetMaxReadNesting())
		{
			return false;
		}
		const bool bObject = C == '{';
		if (Mode != EMode::Skip)
		{
			Out += C;
		}
		Levels.push_back({bObject, Mode});
		At.Expect = bObject ? EExpect::NameOrEnd : EExpect::ValueOrEnd;
		if (Mode == EMode::Peers)
		{
			At.PeersEnd = Out.size();
			At.bPeersAny = false;
			At.PeersMemberStart = At.MemberStart;
			At.bPeersMemberAfterAny = At.bMemberAfterAny;
			At.bPeersBegun = true;
		}
		return true;
	}
	At.bWriting = Mode != EMode::Skip;
	At.Kept.clear();
	At.bKeptPast = false;
	if (C == '"')
	{
		At.Token = EToken::String;
		At.Chars = 0;
		At.bCut = false;
		At.bLastHigh = false;
		At.bBadText = false;
		if (At.bWriting)
		{
			Out += C;
		}
		return true;
	}
	At.Token = EToken::Scalar;
	At.Kept += C;
	return true;
}

bool FVornicLongWelcome::EndName()
{
	const FLevel& Object = Levels.back();
	const FString Name = Unescaped(At.Kept);
	const bool bTop = Levels.size() == 1;
	if (bTop && !At.bKeptPast && Name.Equals(TEXT("from"), ESearchCase::IgnoreCase))
	{
		// A peer's frame, not the relay's own.
		At.bPeerList = false;
		return false;
	}
	At.Next = EMode::Skip;
	At.FieldKey = -1;
	if (bTop)
	{
		// After the peers, a name the relay gave before them, or one longer than any of the relay's,
		// is a peer's value that ended them early: they are left out from there, and the relay's own
		// fields found from the frame's end, as the reader of a peer list finds them. There, such a
		// name is the relay's fault.
		const bool bNamedBefore = !At.bKeptPast && At.HeadNames.Contains(Name);
		if (At.bPeersEnded && (bNamedBefore || (At.bKeptPast && !At.bInTail)))
		{
			return false;
		}
		if (!At.bPeersBegun && !At.bKeptPast)
		{
			At.HeadNames.Add(Name);
		}
		At.MemberStart = Out.size();
		At.bMemberAfterAny = Object.bAny;
	}
	if (!At.bKeptPast && Object.Mode == EMode::Copy)
	{
		At.Next = !bTop ? EMode::Copy
			: Name.Equals(TEXT("peers"), ESearchCase::IgnoreCase) ? EMode::Peers
			: Name.Equals(TEXT("peer"), ESearchCase::IgnoreCase) ? EMode::Peer
																 : EMode::Copy;
		At.bTypeNext = bTop && Name.Equals(TEXT("t"), ESearchCase::IgnoreCase);
	}
	else if (const int32 Key = !At.bKeptPast && Object.Mode == EMode::Peer && !At.bPeerPassed ? PeerKeyOf(Name) : -1; Key >= 0)
	{
		At.Next = EMode::PeerField;
		At.FieldKey = Key;
		// The relay's own fields are kept once each whatever the peer's took; anything else pays.
		const uint32 Bit = 1u << Key;
		At.bCharged = !IsRelaysOwnKey(Key) || (At.RelayKeysSeen & Bit) != 0;
		At.RelayKeysSeen |= IsRelaysOwnKey(Key) ? Bit : 0u;
		At.FieldStart = Out.size();
		At.bFieldAfterAny = Levels.back().bAny;
	}
	if (At.bBadText && At.Next != EMode::Skip)
	{
		// A name the readers refuse: the relay's own fault, or one field of a peer's that goes.
		if (At.Next != EMode::PeerField)
		{
			return false;
		}
		At.Next = EMode::Skip;
	}
	if (At.Next != EMode::Skip)
	{
		WriteSeparator();
		Out += '"';
		Out += At.Kept;
		Out += "\":";
	}
	if (At.Next == EMode::PeerField && !FitsPeer(0))
	{
		DropPeerField();
		At.Next = EMode::Skip;
	}
	return true;
}

bool FVornicLongWelcome::EndScalar()
{
	At.Token = EToken::None;
	At.Expect = Levels.empty() ? EExpect::Done : EExpect::CommaOrEnd;
	if (!At.bWriting)
	{
		return true;
	}
	// A scalar kept whole is a number or word the readers read, as every reader of the kept text
	// asks: a peer's field that is none is left out, as the peer's alone.
	if (!At.bKeptPast && !UE::Json::IsScalarText(FString(int32(At.Kept.size()), At.Kept.data())))
	{
		if (Levels.back().Mode == EMode::Peer)
		{
			DropPeerField();
			return true;
		}
		return false;
	}
	// A number or word longer than any a welcome gives is no value of it.
	Out += At.bKeptPast ? std::string("null") : At.Kept;
	if (Levels.back().Mode == EMode::Peer)
	{
		if (At.FieldKey == IdKey && !At.bKeptPast)
		{
			At.PeerId = int32(FMath::Clamp(FCString::Atod(*FString(std::string_view(At.Kept))), double(MIN_int32), double(MAX_int32)));
		}
		EndPeerField();
	}
	return true;
}

void FVornicLongWelcome::StepString(char C)
{
	// A string ends at the next quote no backslash escapes (an escape cut short there is a fault).
	const bool bEnds = C == '"' && !At.bEscape;
	// A byte the readers refuse where it stands: an escape of no grammar, a hex digit that is none,
	// a control character as it is.
	const bool bFault = At.bEscape ? !ByteKinds.Escapes[uint8(C)] : (At.HexLeft > 0 ? ByteKinds.Hex[uint8(C)] < 0 : (C != '"' && uint8(C) < 0x20));
	if (bEnds && At.HexLeft > 0)
	{
		At.HexLeft = 0;
		At.bBadText = At.bBadText || At.Token == EToken::Name || (At.bWriting && !At.bCut);
	}
	if ((At.Token == EToken::Name || At.bKeepType) && !bEnds)
	{
		At.bKeptPast = At.bKeptPast || At.Kept.size() >= MaxNameBytes;
		if (!At.bKeptPast)
		{
			At.Kept += C;
			At.bBadText = At.bBadText || (bFault && At.Token == EToken::Name);
		}
	}
	bool bCharStarts = false;
	if (bEnds)
	{
		At.Token = EToken::None;
		if (At.bWriting)
		{
			Out += C;
		}
		return;
	}
	if (At.bEscape)
	{
		At.bEscape = false;
		At.HexLeft = C == 'u' ? 4 : 0;
		At.Hex = 0;
	}
	else if (At.HexLeft > 0)
	{
		--At.HexLeft;
		At.Hex = At.Hex * 16 + uint32(FMath::Max<int8>(ByteKinds.Hex[uint8(C)], 0));
		if (At.HexLeft == 0 && At.bWriting && !At.bCut)
		{
			At.bLastHigh = At.Hex >= 0xD800 && At.Hex <= 0xDBFF;
		}
	}
	else
	{
		At.bEscape = C == '\\';
		// A character starts at an escape or at a byte that does not go on a UTF-8 sequence.
		bCharStarts = At.bEscape || (uint8(C) & 0xC0) != 0x80;
	}
	if (!At.bWriting || At.bCut)
	{
		return;
	}
	if (bCharStarts)
	{
		// A peer's string keeps room for its next character and its closing quote.
		if (At.Chars == FieldChars || (Levels.back().Mode == EMode::Peer && !FitsPeer(MaxCharBytes + 1)))
		{
			// Cut here; a first half of a pair would stand alone, so it goes too.
			At.bCut = true;
			if (At.bLastHigh)
			{
				Out.resize(At.LastCharAt);
			}
			return;
		}
		At.LastCharAt = Out.size();
		At.bLastHigh = false;
		++At.Chars;
	}
	At.bBadText = At.bBadText || bFault;
	Out += C;
}

bool FVornicLongWelcome::FitsPeer(size_t More) const
{
	return !At.bCharged || int64(Out.size() - At.FieldStart + More) <= At.PeerLeft;
}

void FVornicLongWelcome::EndPeerField()
{
	if (!FitsPeer(0))
	{
		DropPeerField();
		return;
	}
	At.PeerLeft -= At.bCharged ? int64(Out.size() - At.FieldStart) : 0;
	At.bCharged = false;
}

void FVornicLongWelcome::DropPeerField()
{
	Out.resize(At.FieldStart);
	Levels.back().bAny = At.bFieldAfterAny;
	At.bCharged = false;
}

void FVornicLongWelcome::WriteSeparator()
{
	if (!Levels.empty())
	{
		if (Levels.back().bAny)
		{
			Out += ',';
		}
		Levels.back().bAny = true;
	}
}

bool FVornicLongWelcome::Refuse()
{
	bWasPeerList = At.bPeerList;
	Reset();
	At.bRefused = true;
	return false;
}

bool FVornicLongWelcome::Fits() const
{
	return int64(Out.size()) <= MaxBytes;
}

void FVornicLongWelcome::Reset()
{
	Out.clear();
	Out.shrink_to_fit();
	Levels.clear();
	Levels.shrink_to_fit();
	Tail.clear();
	Tail.shrink_to_fit();
	Costs.Reset();
	KeptPeers.clear();
	KeptPeers.shrink_to_fit();
	At = FAt();
}

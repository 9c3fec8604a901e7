#include "Collab/VornicLongWelcome.h"

#include "Collab/VornicCollabRecords.h"
#include "JsonGlobals.h"
#include "Misc/LimitSetting.h"
#include "Misc/Parse.h"

#include <cctype>
#include <cstring>

namespace
{
	// A name longer than this as read (escapes and all) is none of those a welcome's readers read.
	constexpr size_t MaxNameBytes = 64;

	bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

	// A name or short string as read between its quotes, its escapes undone (a byte beyond ASCII
	// stands for itself: it matches no name of interest).
	FString Unescaped(const std::string& Raw)
	{
		FString Out;
		for (size_t At = 0; At < Raw.size(); ++At)
		{
			if (Raw[At] != '\\' || At + 1 >= Raw.size())
			{
				Out.AppendChar(TCHAR(uint8(Raw[At])));
				continue;
			}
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
				continue;
			}
			const char* const Escapes = "bfnrt";
			const char* const Meant = "\b\f\n\r\t";
			const char* Found = E ? std::strchr(Escapes, E) : nullptr;
			Out.AppendChar(TCHAR(Found ? Meant[Found - Escapes] : E));
		}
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

FVornicLongWelcome::FVornicLongWelcome(int32 InFieldChars, int64 InPeerBytes, int64 InMaxBytes) : FieldChars(InFieldChars), PeerBytes(InPeerBytes), MaxBytes(InMaxBytes)
{
}

bool FVornicLongWelcome::Read(const char* Utf8, SIZE_T Size)
{
	if (At.bRefused)
	{
		return false;
	}
	for (SIZE_T Index = 0; Index < Size; ++Index)
	{
		if (!Step(Utf8[Index]))
		{
			return Refuse();
		}
	}
	return Fits() || Refuse();
}

bool FVornicLongWelcome::Finish(FString& OutText)
{
	const bool bRead = !At.bRefused && At.Expect == EExpect::Done && At.Token == EToken::None && At.bWelcome && Fits();
	if (bRead)
	{
		OutText = FString(int32(Out.size()), Out.data());
	}
	Reset();
	return bRead;
}

bool FVornicLongWelcome::Step(char C)
{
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
		if (At.bKeepType && !(!At.bKeptPast && Unescaped(At.Kept).Equals(TEXT("welcome"), ESearchCase::IgnoreCase)))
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
		At.bWelcome = At.bWelcome || At.bKeepType;
		At.bKeepType = false;
		At.Expect = Levels.empty() ? EExpect::Done : EExpect::CommaOrEnd;
		return true;
	}
	if (At.Token == EToken::Scalar)
	{
		if (C != ',' && C != '}' && C != ']' && !IsSpace(C))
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
			if (Levels.back().Mode != EMode::Skip)
			{
				Out += C;
			}
			Levels.pop_back();
			At.Expect = Levels.empty() ? EExpect::Done : EExpect::CommaOrEnd;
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
			// What this peer's hello said may keep its bytes; the relay's own fields are kept apart.
			At.PeerLeft = PeerBytes;
			At.RelayKeysSeen = 0;
		}
		if (Mode != EMode::Skip)
		{
			WriteSeparator();
		}
	}
	At.bKeepType = At.bTypeNext;
	At.bTypeNext = false;
	if (At.bKeepType && C != '"')
	{
		return false;
	}
	if (C == '{' || C == '[')
	{
		if (int32(Levels.size()) >= UE::Json::GetMaxReadNesting())
		{
			return false;
		}
		const bool bObject = C == '{';
		if (Mode == EMode::PeerField)
		{
			// No field of a peer is an array or object.
			Out += "null";
			EndPeerField();
			Mode = EMode::Skip;
		}
		else if (Mode == EMode::Peers && bObject)
		{
			Mode = EMode::Copy;
		}
		if (Mode != EMode::Skip)
		{
			Out += C;
		}
		Levels.push_back({bObject, Mode});
		At.Expect = bObject ? EExpect::NameOrEnd : EExpect::ValueOrEnd;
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
		return false;
	}
	At.Next = EMode::Skip;
	if (!At.bKeptPast && Object.Mode == EMode::Copy)
	{
		At.Next = bTop && Name.Equals(TEXT("peers"), ESearchCase::IgnoreCase) ? EMode::Peers : EMode::Copy;
		At.bTypeNext = bTop && Name.Equals(TEXT("t"), ESearchCase::IgnoreCase);
	}
	else if (const int32 Key = !At.bKeptPast && Object.Mode == EMode::Peer ? PeerKeyOf(Name) : -1; Key >= 0)
	{
		At.Next = EMode::PeerField;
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
		EndPeerField();
	}
	return true;
}

void FVornicLongWelcome::StepString(char C)
{
	// A byte the readers refuse where it stands: an escape of no grammar, a hex digit that is none,
	// a control character as it is.
	const bool bFault = At.bEscape ? (C == 0 || std::strchr("\"\\/bfnrtu", C) == nullptr)
								   : (At.HexLeft > 0 ? !std::isxdigit(uint8(C)) : (C != '"' && uint8(C) < 0x20));
	if ((At.Token == EToken::Name || At.bKeepType) && !(C == '"' && !At.bEscape && At.HexLeft == 0))
	{
		At.bKeptPast = At.bKeptPast || At.Kept.size() >= MaxNameBytes;
		if (!At.bKeptPast)
		{
			At.Kept += C;
			At.bBadText = At.bBadText || (bFault && At.Token == EToken::Name);
		}
	}
	bool bCharStarts = false;
	if (At.bEscape)
	{
		At.bEscape = false;
		At.HexLeft = C == 'u' ? 4 : 0;
		At.Hex = 0;
	}
	else if (At.HexLeft > 0)
	{
		--At.HexLeft;
		At.Hex = At.Hex * 16 + uint32(FParse::HexDigit(TCHAR(uint8(C))));
		if (At.HexLeft == 0 && At.bWriting && !At.bCut)
		{
			At.bLastHigh = At.Hex >= 0xD800 && At.Hex <= 0xDBFF;
		}
	}
	else if (C == '"')
	{
		At.Token = EToken::None;
		if (At.bWriting)
		{
			Out += C;
		}
		return;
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
	At = FAt();
}

/*
 * Creates GUIDs, prints them in several text formats and reads those formats back. A GUID is
 * handled as four 32-bit words, A to D, with A the most significant. Parse picks a format from the
 * text length, and ParseExact takes it from the caller; both then rely on ParseExactView and hand
 * out a default FGuid on failure. ToString is the counterpart, so a change to a layout there needs
 * the same change in ParseExactView and, if the length changes, in Parse.
 */
#include "Misc/Guid.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace
{
	int32 HexValue(char16_t C)
	{
		if (C >= u'0' && C <= u'9') return int32(C - u'0');
		if (C >= u'a' && C <= u'f') return int32(C - u'a' + 10);
		if (C >= u'A' && C <= u'F') return int32(C - u'A' + 10);
		return -1;
	}

	// Reads Count hexadecimal digits at Pos into Out.
	bool ReadHex(std::u16string_view S, size_t Pos, size_t Count, uint32& Out)
	{
		// Out is written only on full success. Count may be at most 8, since each digit adds 4
		// bits to a 32-bit value: "1F" goes 1, then (1 << 4) | 15 = 31.
		if (Pos + Count > S.size())
		{
			return false;
		}
		uint32 Value = 0;
		for (size_t I = 0; I < Count; ++I)
		{
			const int32 V = HexValue(S[Pos + I]);
			if (V < 0)
			{
				return false;
			}
			Value = (Value << 4) | uint32(V);
		}
		Out = Value;
		return true;
	}

	bool Matches(std::u16string_view S, size_t Pos, std::u16string_view Literal)
	{
		// substr throws when Pos is beyond the end, so callers check the total length first.
		return S.substr(Pos, Literal.size()) == Literal;
	}

	// Stores each word lowest byte first: A = 0x01020304 becomes 04 03 02 01. The Short format
	// uses this order in both directions, so it must stay the mirror of GuidFromBytes.
	void GuidToBytes(const FGuid& G, uint8 Out[16])
	{
		const uint32 Words[4] = {G.A, G.B, G.C, G.D};
		for (int32 W = 0; W < 4; ++W)
		{
			for (int32 Byte = 0; Byte < 4; ++Byte)
			{
				Out[W * 4 + Byte] = uint8(Words[W] >> (8 * Byte));
			}
		}
	}

	FGuid GuidFromBytes(const uint8 In[16])
	{
		uint32 Words[4] = {0, 0, 0, 0};
		for (int32 W = 0; W < 4; ++W)
		{
			for (int32 Byte = 0; Byte < 4; ++Byte)
			{
				Words[W] |= uint32(In[W * 4 + Byte]) << (8 * Byte);
			}
		}
		return FGuid(Words[0], Words[1], Words[2], Words[3]);
	}

	// A character's position is its 6-bit value, and Base64UrlValue must give the same numbers:
	// 'A' is 0, 'a' 26, '0' 52, '-' 62 and '_' 63.
	const char Base64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
	const char Base36Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

	int32 Base64UrlValue(char16_t C)
	{
		if (C >= u'A' && C <= u'Z') return int32(C - u'A');
		if (C >= u'a' && C <= u'z') return int32(C - u'a') + 26;
		if (C >= u'0' && C <= u'9') return int32(C - u'0') + 52;
		if (C == u'-') return 62;
		if (C == u'_') return 63;
		return -1;
	}

	FString FromAscii(const char* Text)
	{
		std::u16string Out;
		while (*Text)
		{
			Out.push_back(char16_t(*Text++));
		}
		return FString(Out.c_str());
	}

	// "AAAAAAAA-BBBB-BBBB-CCCC-CCCCDDDDDDDD" at Offset; the caller has checked the length.
	bool ParseHyphenated(std::u16string_view S, size_t Offset, FGuid& Out)
	{
		uint32 B1, B2, C1, C2;
		// The checks run left to right and stop at the first mismatch, so Out.A may already be set
		// when this fails. Callers therefore parse into a temporary.
		if (!ReadHex(S, Offset, 8, Out.A) || S[Offset + 8] != u'-' || !ReadHex(S, Offset + 9, 4, B1) ||
			S[Offset + 13] != u'-' || !ReadHex(S, Offset + 14, 4, B2) || S[Offset + 18] != u'-' ||
			!ReadHex(S, Offset + 19, 4, C1) || S[Offset + 23] != u'-' || !ReadHex(S, Offset + 24, 4, C2) ||
			!ReadHex(S, Offset + 28, 8, Out.D))
		{
			return false;
		}
		// The two middle words are split by hyphens, high half first: "1234-5678" gives B =
		// 0x12345678.
		Out.B = (B1 << 16) | B2;
		Out.C = (C1 << 16) | C2;
		return true;
	}

	// Requires the exact length before indexing, so the fixed offsets below stay inside the view.
	// Hex digits are accepted in either case, which is why the lower-case formats share their
	// branches with the upper-case ones. On failure Out may be partly filled.
	bool ParseExactView(std::u16string_view S, EGuidFormats Format, FGuid& Out)
	{
		Out = FGuid();
		switch (Format)
		{
		case EGuidFormats::Digits:
		case EGuidFormats::DigitsLower:
			return S.size() == 32 && ReadHex(S, 0, 8, Out.A) && ReadHex(S, 8, 8, Out.B) && ReadHex(S, 16, 8, Out.C) &&
				ReadHex(S, 24, 8, Out.D);
		case EGuidFormats::DigitsWithHyphens:
		case EGuidFormats::DigitsWithHyphensLower:
			return S.size() == 36 && ParseHyphenated(S, 0, Out);
		case EGuidFormats::DigitsWithHyphensInBraces:
			return S.size() == 38 && S.front() == u'{' && S.back() == u'}' && ParseHyphenated(S, 1, Out);
		case EGuidFormats::DigitsWithHyphensInParentheses:
			return S.size() == 38 && S.front() == u'(' && S.back() == u')' && ParseHyphenated(S, 1, Out);
		case EGuidFormats::HexValuesInBraces:
		{
			// {0xAAAAAAAA,0xBBBB,0xBBBB,{0xCC,0xCC,0xCC,0xCC,0xDD,0xDD,0xDD,0xDD}}
			if (S.size() != 68 || !Matches(S, 0, u"{0x") || !ReadHex(S, 3, 8, Out.A) || !Matches(S, 11, u",0x"))
			{
				return false;
			}
			uint32 B1, B2;
			if (!ReadHex(S, 14, 4, B1) || !Matches(S, 18, u",0x") || !ReadHex(S, 21, 4, B2) || !Matches(S, 25, u",{"))
			{
				return false;
			}
			uint32 Bytes[8];
			for (size_t I = 0; I < 8; ++I)
			{
				// Each byte takes five characters, "0xCC" and a separator, starting at 27. The
				// eighth starts at 62 and its closing brace is at 66, leaving 67 for the outer
				// brace.
				const size_t At = 27 + I * 5;
				if (!Matches(S, At, u"0x") || !ReadHex(S, At + 2, 2, Bytes[I]) || S[At + 4] != (I < 7 ? u',' : u'}'))
				{
					return false;
				}
			}
			if (S[67] != u'}')
			{
				return false;
			}
			Out.B = (B1 << 16) | B2;
			Out.C = (Bytes[0] << 24) | (Bytes[1] << 16) | (Bytes[2] << 8) | Bytes[3];
			Out.D = (Bytes[4] << 24) | (Bytes[5] << 16) | (Bytes[6] << 8) | Bytes[7];
			return true;
		}
		case EGuidFormats::UniqueObjectGuid:
			return S.size() == 35 && ReadHex(S, 0, 8, Out.A) && S[8] == u'-' && ReadHex(S, 9, 8, Out.B) &&
				S[17] == u'-' && ReadHex(S, 18, 8, Out.C) && S[26] == u'-' && ReadHex(S, 27, 8, Out.D);
		case EGuidFormats::Short:
		{
			if (S.size() != 22)
			{
				return false;
			}
			uint8 Bytes[16];
			uint32 Accumulator = 0;
			int32 Bits = 0;
			size_t Written = 0;
			for (char16_t C : S)
			{
				const int32 V = Base64UrlValue(C);
				if (V < 0)
				{
					return false;
				}
				// Six bits come in per character and a byte goes out once eight are held. After
				// two characters there are 12 bits: the top 8 form a byte and the low 4 stay. The
				// mask below drops the bits already written, so that the final zero test sees only
				// the leftovers.
				Accumulator = (Accumulator << 6) | uint32(V);
				Bits += 6;
				if (Bits >= 8)
				{
					Bits -= 8;
					Bytes[Written++] = uint8(Accumulator >> Bits);
					Accumulator &= (1u << Bits) - 1;
				}
			}
			// 22 characters carry 132 bits: the 4 bits beyond the 16 bytes must be zero.
			if (Written != 16 || Accumulator != 0)
			{
				return false;
			}
			Out = GuidFromBytes(Bytes);
			return true;
		}
		case EGuidFormats::Base36Encoded:
		{
			if (S.size() != 25)
			{
				return false;
			}
			// 128-bit value in four 32-bit limbs, most significant first; each step multiplies by 36.
			uint64 Limbs[4] = {0, 0, 0, 0};
			for (char16_t C : S)
			{
				int32 V = -1;
				if (C >= u'0' && C <= u'9') V = int32(C - u'0');
				else if (C >= u'A' && C <= u'Z') V = int32(C - u'A') + 10;
				else if (C >= u'a' && C <= u'z') V = int32(C - u'a') + 10;
				if (V < 0)
				{
					return false;
				}
				uint64 Carry = uint64(V);
				for (int32 L = 3; L >= 0; --L)
				{
					// Cannot overflow 64 bits: a limb below 2^32 times 36, plus a carry below
					// 2^32, still fits.
					const uint64 Product = Limbs[L] * 36 + Carry;
					Limbs[L] = Product & 0xFFFFFFFFu;
					Carry = Product >> 32;
				}
				// Twenty-five base-36 digits can express more than 128 bits, so a carry out of the
				// top limb means the value does not fit.
				if (Carry != 0)
				{
					return false;
				}
			}
			Out = FGuid(uint32(Limbs[0]), uint32(Limbs[1]), uint32(Limbs[2]), uint32(Limbs[3]));
			return true;
		}
		}
		return false;
	}
}

FGuid::FGuid(const FString& InGuidStr)
{
	// The result is not checked: text that cannot be parsed leaves this object equal to a default
	// FGuid.
	Parse(InGuidStr, *this);
}

FGuid FGuid::NewGuid()
{
	uuid_t Uuid;
	uuid_generate(Uuid);
	auto Word = [&Uuid](int32 I)
	{
		// Joins four bytes with the first as the highest, so the Digits text shows the UUID bytes
		// in their generated order.
		return (uint32(Uuid[I]) << 24) | (uint32(Uuid[I + 1]) << 16) | (uint32(Uuid[I + 2]) << 8) | uint32(Uuid[I + 3]);
	};
	return FGuid(Word(0), Word(4), Word(8), Word(12));
}

// The same path and seed always give the same GUID. The bytes fed to the hash are therefore a
// fixed contract: changing their order or width changes every GUID derived this way.
FGuid FGuid::NewDeterministicGuid(const FString& ObjectPath, uint64 Seed)
{
	// SHA-1 over the path's UTF-16 units (little-endian) and the seed; the first 16 bytes form the GUID.
	std::string Input;
	const TCHAR* Chars = *ObjectPath;
	for (int32 I = 0; I < ObjectPath.Len(); ++I)
	{
		Input.push_back(char(uint16(Chars[I]) & 0xFF));
		Input.push_back(char(uint16(Chars[I]) >> 8));
	}
	// The seed always adds exactly eight bytes, lowest first, so two different path and seed pairs
	// never produce the same hash input.
	for (int32 Byte = 0; Byte < 8; ++Byte)
	{
		Input.push_back(char(uint8(Seed >> (8 * Byte))));
	}
	unsigned char Digest[EVP_MAX_MD_SIZE];
	unsigned int DigestLen = 0;
	// Word(12) reads up to byte 15, so at least 16 digest bytes are needed; a failed hash yields a
	// default FGuid.
	if (EVP_Digest(Input.data(), Input.size(), Digest, &DigestLen, EVP_sha1(), nullptr) != 1 || DigestLen < 16)
	{
		return FGuid();
	}
	auto Word = [&Digest](int32 I)
	{
		return (uint32(Digest[I]) << 24) | (uint32(Digest[I + 1]) << 16) | (uint32(Digest[I + 2]) << 8) | uint32(Digest[I + 3]);
	};
	return FGuid(Word(0), Word(4), Word(8), Word(12));
}

FString FGuid::ToString(EGuidFormats Format) const
{
	// The longest format, HexValuesInBraces, needs 68 characters and a terminator. Starting empty
	// means a Format value without a case returns an empty string.
	char Buf[80] = "";
	const bool bLower = Format == EGuidFormats::DigitsLower || Format == EGuidFormats::DigitsWithHyphensLower;
	switch (Format)
	{
	case EGuidFormats::Digits:
	case EGuidFormats::DigitsLower:
		std::snprintf(Buf, sizeof(Buf), bLower ? "%08x%08x%08x%08x" : "%08X%08X%08X%08X", A, B, C, D);
		break;
	case EGuidFormats::DigitsWithHyphens:
	case EGuidFormats::DigitsWithHyphensLower:
		std::snprintf(Buf, sizeof(Buf), bLower ? "%08x-%04x-%04x-%04x-%04x%08x" : "%08X-%04X-%04X-%04X-%04X%08X", A, B >> 16,
			B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::DigitsWithHyphensInBraces:
		std::snprintf(Buf, sizeof(Buf), "{%08X-%04X-%04X-%04X-%04X%08X}", A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::DigitsWithHyphensInParentheses:
		std::snprintf(Buf, sizeof(Buf), "(%08X-%04X-%04X-%04X-%04X%08X)", A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::HexValuesInBraces:
		std::snprintf(Buf, sizeof(Buf), "{0x%08X,0x%04X,0x%04X,{0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X}}", A,
			B >> 16, B & 0xFFFF, C >> 24, (C >> 16) & 0xFF, (C >> 8) & 0xFF, C & 0xFF, D >> 24, (D >> 16) & 0xFF,
			(D >> 8) & 0xFF, D & 0xFF);
		break;
	case EGuidFormats::UniqueObjectGuid:
		std::snprintf(Buf, sizeof(Buf), "%08X-%08X-%08X-%08X", A, B, C, D);
		break;
	case EGuidFormats::Short:
	{
		uint8 Bytes[16];
		GuidToBytes(*this, Bytes);
		size_t Out = 0;
		uint32 Accumulator = 0;
		int32 Bits = 0;
		for (uint8 Byte : Bytes)
		{
			Accumulator = (Accumulator << 8) | Byte;
			Bits += 8;
			while (Bits >= 6)
			{
				Bits -= 6;
				Buf[Out++] = Base64Url[(Accumulator >> Bits) & 0x3F];
			}
		}
		// The 128 bits fill 21 characters and leave 2 bits over. These are shifted up by 4 to make
		// the 22nd character, whose low four zero bits are what ParseExactView checks for.
		if (Bits > 0)
		{
			Buf[Out++] = Base64Url[(Accumulator << (6 - Bits)) & 0x3F];
		}
		Buf[Out] = '\0';
		break;
	}
	case EGuidFormats::Base36Encoded:
	{
		uint64 Limbs[4] = {A, B, C, D};
		// Divides the 128-bit value by 36 once per digit, from the top limb down, and fills the
		// buffer from the right. The count is fixed at 25, so small values get leading zeros and
		// the length stays the one Parse expects.
		for (int32 Digit = 24; Digit >= 0; --Digit)
		{
			uint64 Remainder = 0;
			for (int32 L = 0; L < 4; ++L)
			{
				// The remainder is at most 35, so this fits in 64 bits and the quotient fits back
				// into a 32-bit limb.
				const uint64 Current = (Remainder << 32) | Limbs[L];
				Limbs[L] = Current / 36;
				Remainder = Current % 36;
			}
			Buf[Digit] = Base36Digits[Remainder];
		}
		Buf[25] = '\0';
		break;
	}
	}
	return FromAscii(Buf);
}

bool FGuid::ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid)
{
	FGuid Result;
	const bool bOk = ParseExactView(std::u16string_view(*GuidString, size_t(GuidString.Len())), Format, Result);
	// OutGuid is assigned only here, so a half-parsed value never reaches the caller.
	OutGuid = bOk ? Result : FGuid();
	return bOk;
}

bool FGuid::Parse(const FString& GuidString, FGuid& OutGuid)
{
	const std::u16string_view S(*GuidString, size_t(GuidString.Len()));
	EGuidFormats Format;
	// The length alone settles the format, except at 38, where the first character decides.
	// Anything but an opening brace is tried as parentheses, and ParseExactView then rejects a
	// wrong bracket.
	switch (S.size())
	{
	case 32: Format = EGuidFormats::Digits; break;
	case 36: Format = EGuidFormats::DigitsWithHyphens; break;
	case 38: Format = S.front() == u'{' ? EGuidFormats::DigitsWithHyphensInBraces : EGuidFormats::DigitsWithHyphensInParentheses; break;
	case 68: Format = EGuidFormats::HexValuesInBraces; break;
	case 35: Format = EGuidFormats::UniqueObjectGuid; break;
	case 22: Format = EGuidFormats::Short; break;
	case 25: Format = EGuidFormats::Base36Encoded; break;
	default:
		OutGuid = FGuid();
		return false;
	}
	FGuid Result;
	const bool bOk = ParseExactView(S, Format, Result);
	OutGuid = bOk ? Result : FGuid();
	return bOk;
}

uint32& FGuid::operator[](int32 Index)
{
	// Only the low two bits count, so any index is valid and wraps: 4 gives A, and -1 gives D.
	switch (Index & 3)
	{
	case 0: return A;
	case 1: return B;
	case 2: return C;
	default: return D;
	}
}

const uint32& FGuid::operator[](int32 Index) const
{
	// Shares the mapping of the non-const operator; the cast does not modify the object, and the
	// result is const again.
	return const_cast<FGuid*>(this)->operator[](Index);
}

// Character classification and case mapping, independent of the C library's locale.
// ASCII is handled inline; other BMP characters go through the simple case tables of Char.cpp.
#pragma once

#include "CoreTypes.h"

#include <type_traits>

namespace UE::Core::Private
{
	// These take a single 16-bit unit, so the halves of a surrogate pair are looked up separately.
	// TChar answers for ASCII itself and calls them only for units from 0x80 to 0xFFFF.
	CORE_API char16_t ToUpperWide(char16_t C);
	CORE_API char16_t ToLowerWide(char16_t C);
	CORE_API bool IsAlphaWide(char16_t C);
	CORE_API bool IsWhitespaceWide(char16_t C);
	CORE_API bool IsPunctWide(char16_t C);
}

// For one-byte types the wide lookups are not compiled in: bytes from 0x80 up keep their case and
// are neither letters, white space nor punctuation.
template <typename CharType>
struct TChar
{
	// The code unit as an unsigned number (plain char is signed here).
	static constexpr uint32 Unit(CharType C) { return static_cast<uint32>(static_cast<std::make_unsigned_t<CharType>>(C)); }
	static constexpr bool IsAsciiUnit(CharType C) { return Unit(C) < 0x80u; }

	static CharType ToUpper(CharType C)
	{
		const uint32 U = Unit(C);
		if (U < 0x80u)
		{
			// The cases lie 32 apart in ASCII: 'a' is 0x61 and 'A' is 0x41.
			return (U >= 'a' && U <= 'z') ? static_cast<CharType>(U - 32u) : C;
		}
		if constexpr (sizeof(CharType) >= 2)
		{
			// The range test matters for character types wider than 16 bits, where the cast to
			// char16_t would otherwise cut the value and look up another character.
			return U <= 0xFFFFu ? static_cast<CharType>(UE::Core::Private::ToUpperWide(static_cast<char16_t>(U))) : C;
		}
		return C;
	}

	static CharType ToLower(CharType C)
	{
		const uint32 U = Unit(C);
		if (U < 0x80u)
		{
			return (U >= 'A' && U <= 'Z') ? static_cast<CharType>(U + 32u) : C;
		}
		if constexpr (sizeof(CharType) >= 2)
		{
			return U <= 0xFFFFu ? static_cast<CharType>(UE::Core::Private::ToLowerWide(static_cast<char16_t>(U))) : C;
		}
		return C;
	}

	// Case is defined by the mappings: a character is upper case when lowering changes it. Digits
	// and letters without case are therefore neither upper nor lower.
	static bool IsUpper(CharType C) { return ToLower(C) != C; }
	static bool IsLower(CharType C) { return ToUpper(C) != C; }

	static bool IsAlpha(CharType C)
	{
		const uint32 U = Unit(C);
		if (U < 0x80u)
		{
			return (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z');
		}
		if constexpr (sizeof(CharType) >= 2)
		{
			return U <= 0xFFFFu && UE::Core::Private::IsAlphaWide(static_cast<char16_t>(U));
		}
		return false;
	}

	// ASCII digits only, which is what ConvertCharDigitToInt can turn into a value.
	static bool IsDigit(CharType C) { return C >= CharType('0') && C <= CharType('9'); }
	static bool IsOctDigit(CharType C) { return C >= CharType('0') && C <= CharType('7'); }
	static bool IsHexDigit(CharType C)
	{
		return IsDigit(C) || (C >= CharType('a') && C <= CharType('f')) || (C >= CharType('A') && C <= CharType('F'));
	}
	static bool IsAlnum(CharType C) { return IsAlpha(C) || IsDigit(C); }
	static bool IsUnderscore(CharType C) { return C == CharType('_'); }

	static bool IsWhitespace(CharType C)
	{
		const uint32 U = Unit(C);
		if (U < 0x80u)
		{
			return U == ' ' || (U >= 0x09u && U <= 0x0Du);
		}
		if constexpr (sizeof(CharType) >= 2)
		{
			return U <= 0xFFFFu && UE::Core::Private::IsWhitespaceWide(static_cast<char16_t>(U));
		}
		return false;
	}

	static bool IsLinebreak(CharType C)
	{
		const uint32 U = Unit(C);
		// Covers line feed, vertical tab, form feed and carriage return, then Unicode's next line,
		// line separator and paragraph separator. Tab (0x09) lies just outside the range.
		return (U >= 0x0Au && U <= 0x0Du) || U == 0x85u || U == 0x2028u || U == 0x2029u;
	}

	static bool IsPunct(CharType C)
	{
		const uint32 U = Unit(C);
		if (U < 0x80u)
		{
			// The four ranges are all visible ASCII apart from letters and digits, so symbols such
			// as '$', '+' and '_' count too.
			return (U >= 0x21u && U <= 0x2Fu) || (U >= 0x3Au && U <= 0x40u) || (U >= 0x5Bu && U <= 0x60u) || (U >= 0x7Bu && U <= 0x7Eu);
		}
		if constexpr (sizeof(CharType) >= 2)
		{
			return U <= 0xFFFFu && UE::Core::Private::IsPunctWide(static_cast<char16_t>(U));
		}
		return false;
	}

	static bool IsPrint(CharType C)
	{
		const uint32 U = Unit(C);
		if (U < 0x80u)
		{
			return U >= 0x20u && U < 0x7Fu;
		}
		// Leaves out the control range 0x80 to 0x9F and accepts everything above it without a
		// table. IsControl does not claim that range either.
		return U >= 0xA0u;
	}
	static bool IsGraph(CharType C) { return IsPrint(C) && !IsWhitespace(C); }
	static bool IsControl(CharType C) { return Unit(C) < 0x20u || C == CharType(0x7F); }

	// Does no check: '7' gives 7, but 'a' gives 49, so test with IsDigit first.
	static int32 ConvertCharDigitToInt(CharType C) { return static_cast<int32>(C) - static_cast<int32>('0'); }
	// Meant for 0 to 9; 10 would give ':', the character after '9'.
	static CharType ConvertIntDigitToChar(int32 I) { return static_cast<CharType>('0' + I); }
};

typedef TChar<TCHAR> FChar;
typedef TChar<WIDECHAR> FCharWide;
typedef TChar<ANSICHAR> FCharAnsi;

// C-string helpers over TCHAR (FCString) and ANSICHAR (FCStringAnsi): lengths, comparisons
// (case-insensitive ones fold with FChar), searches, copies and number parsing in the "C" locale.
#pragma once

#include "CoreTypes.h"
#include "Misc/Char.h"
#include "Misc/PrintfFormat.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace UE::Core::Private
{
	// Number parsing on ASCII text, independent of the process locale.
	CORE_API double ParseDoubleC(const char* Str, char** End);
	// Atof passes a null End, so End is optional here; Strtod passes one to learn how much of the
	// text was used.
	CORE_API float ParseFloatC(const char* Str, char** End);

	// Copies the leading part of Str that can belong to a number (ASCII, after leading white space)
	// into Out; returns the number of units of Str skipped as white space.
	template <typename CharType>
	int32 CopyNumberPrefix(const CharType* Str, std::string& Out)
	{
		Out.clear();
		// Null is treated like empty text, so the parsers built on this find no digits and report
		// an end pointer equal to their start.
		if (!Str)
		{
			return 0;
		}
		int32 Skipped = 0;
		// The terminator is not white space, so an all-blank string stops here in time. Blanks
		// beyond ASCII have to be skipped in this loop, because the copy below ends at the first
		// non-ASCII unit.
		while (TChar<CharType>::IsWhitespace(Str[Skipped]))
		{
			++Skipped;
		}
		// Long enough for any number a double can represent in plain notation.
		constexpr int32 MaxNumberText = 1100;
		// One unit becomes exactly one char, so an offset in Out is also an offset in Str after
		// the skipped blanks. The copy does not stop at the first non-digit: "42px" is copied
		// whole and the parser decides where the number ends.
		for (int32 i = Skipped; Str[i] && static_cast<uint32>(TChar<CharType>::Unit(Str[i])) < 0x80u && i - Skipped < MaxNumberText; ++i)
		{
			const char C = static_cast<char>(Str[i]);
			if (C == ' ' || (C >= 0x09 && C <= 0x0D))
			{
				break;
			}
			Out.push_back(C);
		}
		return Skipped;
	}
}

// Stateless functions over zero-terminated strings of T. Lengths and searches accept null, but the
// comparisons and the copies without a size read their arguments unchecked, so those need valid
// strings. Units are compared through TChar::Unit, which makes a plain char above 0x7F sort after
// ASCII instead of before it.
template <typename T>
struct TCString
{
	typedef T CharType;

	// Counts code units, not characters, so a surrogate pair in a 16-bit string counts as 2.
	static int32 Strlen(const CharType* Str)
	{
		if (!Str)
		{
			return 0;
		}
		int32 Len = 0;
		while (Str[Len])
		{
			++Len;
		}
		return Len;
	}

	// Returns exactly -1, 0 or 1. A string that ends first has 0 where the other has a unit, so
	// "ab" sorts before "abc" without a separate length check.
	static int32 Strcmp(const CharType* A, const CharType* B)
	{
		for (;; ++A, ++B)
		{
			const uint32 CA = TChar<CharType>::Unit(*A);
			const uint32 CB = TChar<CharType>::Unit(*B);
			if (CA != CB)
			{
				return CA < CB ? -1 : 1;
			}
			if (!CA)
			{
				return 0;
			}
		}
	}

	static int32 Strncmp(const CharType* A, const CharType* B, SIZE_T Count)
	{
		for (; Count > 0; --Count, ++A, ++B)
		{
			const uint32 CA = TChar<CharType>::Unit(*A);
			const uint32 CB = TChar<CharType>::Unit(*B);
			if (CA != CB)
			{
				return CA < CB ? -1 : 1;
			}
			// Equal units that are both 0 end the comparison, so Count may exceed both lengths.
			// Strstr relies on this when fewer than FindLen units of its text remain.
			if (!CA)
			{
				return 0;
			}
		}
		return 0;
	}

	static int32 Stricmp(const CharType* A, const CharType* B)
	{
		for (;; ++A, ++B)
		{
			const uint32 CA = TChar<CharType>::Unit(*A);
			const uint32 CB = TChar<CharType>::Unit(*B);
			if (CA != CB)
			{
				// Folding is done only for units that differ, which spares equal text the case
				// lookup. Order follows the lower-case forms: '_' (0x5F) sorts before 'A' here,
				// since 'A' folds to 0x61, while Strcmp puts 'A' (0x41) first.
				const uint32 LA = TChar<CharType>::Unit(TChar<CharType>::ToLower(*A));
				const uint32 LB = TChar<CharType>::Unit(TChar<CharType>::ToLower(*B));
				if (LA != LB)
				{
					return LA < LB ? -1 : 1;
				}
			}
			if (!CA)
			{
				return 0;
			}
		}
	}

	// Stricmp limited to Count units; a Count of 0 reads nothing and reports equality.
	static int32 Strnicmp(const CharType* A, const CharType* B, SIZE_T Count)
	{
		for (; Count > 0; --Count, ++A, ++B)
		{
			const uint32 CA = TChar<CharType>::Unit(*A);
			const uint32 CB = TChar<CharType>::Unit(*B);
			if (CA != CB)
			{
				const uint32 LA = TChar<CharType>::Unit(TChar<CharType>::ToLower(*A));
				const uint32 LB = TChar<CharType>::Unit(TChar<CharType>::ToLower(*B));
				if (LA != LB)
				{
					return LA < LB ? -1 : 1;
				}
			}
			if (!CA)
			{
				return 0;
			}
		}
		return 0;
	}

	static const CharType* Strstr(const CharType* Str, const CharType* Find)
	{
		if (!Str || !Find)
		{
			return nullptr;
		}
		// An empty Find matches at the start, even when Str is empty too; the loop below would
		// never run for an empty Str.
		if (!*Find)
		{
			return Str;
		}
		const SIZE_T FindLen = static_cast<SIZE_T>(Strlen(Find));
		for (; *Str; ++Str)
		{
			if (*Str == *Find && Strncmp(Str, Find, FindLen) == 0)
			{
				return Str;
			}
		}
		return nullptr;
	}
	static CharType* Strstr(CharType* Str, const CharType* Find)
	{
		// Dropping const is sound because the result points into Str, which the caller passed as
		// writable. The cast on Str selects the const overload; without it this function would
		// call itself.
		return const_cast<CharType*>(Strstr(static_cast<const CharType*>(Str), Find));
	}

	static const CharType* Stristr(const CharType* Str, const CharType* Find)
	{
		if (!Str || !Find)
		{
			return nullptr;
		}
		if (!*Find)
		{
			return Str;
		}
		const SIZE_T FindLen = static_cast<SIZE_T>(Strlen(Find));
		// Folded once, so that most positions are rejected by a single comparison before Strnicmp
		// is called.
		const CharType First = TChar<CharType>::ToLower(*Find);
		for (; *Str; ++Str)
		{
			if (TChar<CharType>::ToLower(*Str) == First && Strnicmp(Str, Find, FindLen) == 0)
			{
				return Str;
			}
		}
		return nullptr;
	}
	static CharType* Stristr(CharType* Str, const CharType* Find)
	{
		return const_cast<CharType*>(Stristr(static_cast<const CharType*>(Str), Find));
	}

	// Case-insensitive search for Find starting a word: a match right after an ASCII letter or
	// digit is skipped. Can skip text inside double quotes.
	static const CharType* Strifind(const CharType* Str, const CharType* Find, bool bSkipQuotedChars = false)
	{
		if (!Str || !Find)
		{
			return nullptr;
		}
		if (!*Find)
		{
			return Str;
		}
		const SIZE_T FindLen = static_cast<SIZE_T>(Strlen(Find));
		bool bInQuotes = false;
		bool bPrevAlnum = false;
		for (; *Str; ++Str)
		{
			// The match is tested before the quote state changes, so with bSkipQuotedChars a match
			// may begin at an opening quote but not at the closing one. Searching "catalog log"
			// for "log" passes over index 4, which follows an 'a', and returns index 8.
			if (!bInQuotes && !bPrevAlnum && Strnicmp(Str, Find, FindLen) == 0)
			{
				return Str;
			}
			const uint32 C = TChar<CharType>::Unit(*Str);
			// Only ASCII letters and digits count as part of a word. An underscore, a hyphen or a
			// non-ASCII letter before the match does not prevent it.
			bPrevAlnum = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
			if (bSkipQuotedChars && *Str == CharType('"'))
			{
				bInQuotes = !bInQuotes;
			}
		}
		return nullptr;
	}

	static const CharType* Strchr(const CharType* Str, CharType C)
	{
		if (!Str)
		{
			return nullptr;
		}
		for (;; ++Str)
		{
			// Comparing before the end test lets a search for 0 return the terminator's position
			// instead of null. Strrchr keeps the same order for the same result.
			if (*Str == C)
			{
				return Str;
			}
			if (!*Str)
			{
				return nullptr;
			}
		}
	}
	static CharType* Strchr(CharType* Str, CharType C) { return const_cast<CharType*>(Strchr(static_cast<const CharType*>(Str), C)); }

	static const CharType* Strrchr(const CharType* Str, CharType C)
	{
		if (!Str)
		{
			return nullptr;
		}
		const CharType* Last = nullptr;
		for (;; ++Str)
		{
			if (*Str == C)
			{
				Last = Str;
			}
			if (!*Str)
			{
				return Last;
			}
		}
	}
	static CharType* Strrchr(CharType* Str, CharType C) { return const_cast<CharType*>(Strrchr(static_cast<const CharType*>(Str), C)); }

	// Length of the leading run made only of units from Accept: "aab c" with "ab" gives 3. A null
	// Str or Accept gives 0.
	static int32 Strspn(const CharType* Str, const CharType* Accept)
	{
		int32 Count = 0;
		while (Str && Str[Count] && Strchr(Accept, Str[Count]) && Str[Count])
		{
			++Count;
		}
		return Count;
	}

	// Length of the leading run free of units from Reject: "key=value" with "=" gives 3. When
	// nothing matches, or Reject is null, the result is the whole length.
	static int32 Strcspn(const CharType* Str, const CharType* Reject)
	{
		int32 Count = 0;
		while (Str && Str[Count])
		{
			const CharType* Hit = Strchr(Reject, Str[Count]);
			if (Hit && *Hit)
			{
				break;
			}
			++Count;
		}
		return Count;
	}

	// Copies Src including its terminator. The caller guarantees room.
	static CharType* Strcpy(CharType* Dest, const CharType* Src)
	{
		CharType* Out = Dest;
		// The loop tests the unit just copied, so the terminator is written before the loop ends.
		while ((*Out++ = *Src++))
		{
		}
		return Dest;
	}

	// Copies at most DestCount - 1 units and always terminates.
	static CharType* Strcpy(CharType* Dest, SIZE_T DestCount, const CharType* Src)
	{
		return Strncpy(Dest, Src, static_cast<int32>(DestCount));
	}

	// Copies at most MaxLen - 1 units of Src and terminates Dest (the engine's rule).
	static CharType* Strncpy(CharType* Dest, const CharType* Src, int32 MaxLen)
	{
		// With no room at all not even a terminator can be written, so Dest is left as it was.
		if (MaxLen <= 0 || !Dest)
		{
			return Dest;
		}
		int32 i = 0;
		// A null Src copies nothing and leaves Dest empty. With MaxLen 4, "hello" becomes "hel"
		// plus the terminator; unlike C's strncpy, the rest of a larger buffer is not filled with
		// zeros.
		for (; Src && i < MaxLen - 1 && Src[i]; ++i)
		{
			Dest[i] = Src[i];
		}
		Dest[i] = 0;
		return Dest;
	}

	// Has no bound: Dest must have room for both lengths plus one terminator. Strncat is the form
	// that takes a size.
	static CharType* Strcat(CharType* Dest, const CharType* Src)
	{
		Strcpy(Dest + Strlen(Dest), Src);
		return Dest;
	}

	// Appends to Dest so that Dest (of DestSize units) stays terminated.
	static CharType* Strncat(CharType* Dest, const CharType* Src, int32 DestSize)
	{
		// DestSize is the size of the whole buffer, not the number of units to append as in C's
		// strncat. With "abc" in 6 units, 3 remain, so appending "defg" gives "abcde". A Dest
		// already filling DestSize is not touched.
		const int32 Len = Strlen(Dest);
		if (Len < DestSize)
		{
			Strncpy(Dest + Len, Src, DestSize - Len);
		}
		return Dest;
	}

	static CharType* Strupr(CharType* Dest)
	{
		for (CharType* P = Dest; P && *P; ++P)
		{
			*P = TChar<CharType>::ToUpper(*P);
		}
		return Dest;
	}

	// Parses through a narrow copy of the text. Base goes straight to strtoll, so 0 picks the base
	// from the prefix, and a value out of range becomes the nearest int64 limit.
	static int64 Strtoi64(const CharType* Start, CharType** End, int32 Base)
	{
		std::string Text;
		const int32 Skipped = UE::Core::Private::CopyNumberPrefix(Start, Text);
		char* NarrowEnd = nullptr;
		const long long Value = std::strtoll(Text.c_str(), &NarrowEnd, Base);
		if (End)
		{
			// Translates the narrow end back to the caller's string: for "  42px", Skipped is 2
			// and Used is 2, so End is Start + 4. When no number was read, End is Start itself,
			// before the blanks, which is how a caller tells failure from a parsed 0.
			const int32 Used = static_cast<int32>(NarrowEnd - Text.c_str());
			*End = const_cast<CharType*>(Start) + (Used > 0 ? Skipped + Used : 0);
		}
		return static_cast<int64>(Value);
	}

	static uint64 Strtoui64(const CharType* Start, CharType** End, int32 Base)
	{
		std::string Text;
		const int32 Skipped = UE::Core::Private::CopyNumberPrefix(Start, Text);
		char* NarrowEnd = nullptr;
		// strtoull accepts a minus sign and negates in unsigned arithmetic, so "-1" yields
		// 18446744073709551615.
		const unsigned long long Value = std::strtoull(Text.c_str(), &NarrowEnd, Base);
		if (End)
		{
			const int32 Used = static_cast<int32>(NarrowEnd - Text.c_str());
			*End = const_cast<CharType*>(Start) + (Used > 0 ? Skipped + Used : 0);
		}
		return static_cast<uint64>(Value);
	}

	// Parses an int32, clamping values out of range.
	static int32 Strtoi(const CharType* Start, CharType** End, int32 Base)
	{
		// Parsing in 64 bits first leaves room to see the overflow: "3000000000" becomes
		// 2147483647. Values beyond int64 were already limited by Strtoi64 and clamp the same way.
		const int64 Value = Strtoi64(Start, End, Base);
		return Value > 2147483647 ? 2147483647 : (Value < -2147483647 - 1 ? -2147483647 - 1 : static_cast<int32>(Value));
	}

	static double Strtod(const CharType* Start, CharType** End)
	{
		std::string Text;
		const int32 Skipped = UE::Core::Private::CopyNumberPrefix(Start, Text);
		char* NarrowEnd = nullptr;
		const double Value = UE::Core::Private::ParseDoubleC(Text.c_str(), &NarrowEnd);
		if (End)
		{
			const int32 Used = static_cast<int32>(NarrowEnd - Text.c_str());
			*End = const_cast<CharType*>(Start) + (Used > 0 ? Skipped + Used : 0);
		}
		return Value;
	}

	// Null, empty or non-numeric text gives 0, the same as a real "0"; use Strtoi with an End
	// pointer where the difference matters.
	static int32 Atoi(const CharType* Str) { return Strtoi(Str, nullptr, 10); }
	static int64 Atoi64(const CharType* Str) { return Strtoi64(Str, nullptr, 10); }
	static double Atod(const CharType* Str) { return Strtod(Str, nullptr); }
	static float Atof(const CharType* Str)
	{
		std::string Text;
		UE::Core::Private::CopyNumberPrefix(Str, Text);
		return UE::Core::Private::ParseFloatC(Text.c_str(), nullptr);
	}

	// The engine's numeric test: an optional sign, then only digits with at most one decimal
	// point (no exponent). Like the engine, "-" and "." alone pass; FString::IsNumeric rejects "".
	static bool IsNumeric(const CharType* Str)
	{
		if (!Str)
		{
			return false;
		}
		if (*Str == CharType('-') || *Str == CharType('+'))
		{
			++Str;
		}
		bool bHasDot = false;
		// Empty text, or a sign with nothing after it, skips this loop and counts as numeric;
		// "1.2.3" fails at its second point.
		for (; *Str; ++Str)
		{
			if (*Str == CharType('.'))
			{
				if (bHasDot)
				{
					return false;
				}
				bHasDot = true;
			}
			else if (!TChar<CharType>::IsDigit(*Str))
			{
				return false;
			}
		}
		return true;
	}

	// "true", "yes" and "on" (any case) are true, "false", "no" and "off" false, anything else is
	// true when it reads as a non-zero integer.
	static bool ToBool(const CharType* Str)
	{
		if (!Str)
		{
			return false;
		}
		// Spelled unit by unit because a string literal has one fixed character type, while these
		// arrays must be of CharType.
		static constexpr CharType True[] = {'t', 'r', 'u', 'e', 0};
		static constexpr CharType Yes[] = {'y', 'e', 's', 0};
		static constexpr CharType On[] = {'o', 'n', 0};
		static constexpr CharType False[] = {'f', 'a', 'l', 's', 'e', 0};
		static constexpr CharType No[] = {'n', 'o', 0};
		static constexpr CharType Off[] = {'o', 'f', 'f', 0};
		if (Stricmp(Str, True) == 0 || Stricmp(Str, Yes) == 0 || Stricmp(Str, On) == 0)
		{
			return true;
		}
		if (Stricmp(Str, False) == 0 || Stricmp(Str, No) == 0 || Stricmp(Str, Off) == 0)
		{
			return false;
		}
		// The words above must match the whole string, so other text is judged by its leading
		// integer: "2x" is true, "0.5" and "maybe" are false. Clamping in Atoi keeps huge values
		// non-zero.
		return Atoi(Str) != 0;
	}

	// printf-style formatting into a fixed array; the result is always terminated and truncated
	// to fit. Returns the number of units written (without the terminator).
	template <SIZE_T N, typename... ArgTypes>
	static int32 Sprintf(CharType (&Dest)[N], const CharType* Fmt, const ArgTypes&... Args)
	{
		// N comes from the array's type, so the limit always matches the buffer; a plain pointer
		// has to go through Snprintf with its size.
		return Snprintf(Dest, static_cast<int32>(N), Fmt, Args...);
	}

	template <typename... ArgTypes>
	static int32 Snprintf(CharType* Dest, int32 DestSize, const CharType* Fmt, const ArgTypes&... Args)
	{
		if (!Dest || DestSize <= 0)
		{
			return 0;
		}
		// The extra empty argument keeps the array from having zero length when no arguments are
		// given. It is not included in the count passed to the formatter.
		const UE::Core::Private::FFormatArg ArgArray[] = {UE::Core::Private::MakeFormatArg(Args)..., UE::Core::Private::FFormatArg()};
		std::basic_string<CharType> Result;
		if constexpr (sizeof(CharType) == 2)
		{
			std::u16string Out;
			UE::Core::Private::FormatStringInto(Out, reinterpret_cast<const char16_t*>(Fmt), ArgArray, static_cast<int32>(sizeof...(Args)));
			Result.assign(reinterpret_cast<const CharType*>(Out.data()), Out.size());
		}
		else
		{
			std::string Out;
			UE::Core::Private::FormatStringIntoAnsi(Out, reinterpret_cast<const char*>(Fmt), ArgArray, static_cast<int32>(sizeof...(Args)));
			Result.assign(reinterpret_cast<const CharType*>(Out.data()), Out.size());
		}
		// Keeps one unit for the terminator: with DestSize 4, a result of 5 units gives a Count of
		// 3. The return value is this cut length, not the full length that C's snprintf reports.
		const int32 Count = static_cast<int32>(Result.size() < static_cast<size_t>(DestSize) ? Result.size() : static_cast<size_t>(DestSize - 1));
		for (int32 i = 0; i < Count; ++i)
		{
			Dest[i] = Result[static_cast<size_t>(i)];
		}
		Dest[Count] = 0;
		return Count;
	}

	static const CharType* Spc(int32 NumSpaces);
	static const CharType* Tab(int32 NumTabs);
};

template <typename T>
const T* TCString<T>::Spc(int32 NumSpaces)
{
	static constexpr int32 MaxSpaces = 255;
	static const std::basic_string<T> Spaces(MaxSpaces, T(' '));
	NumSpaces = NumSpaces < 0 ? 0 : (NumSpaces > MaxSpaces ? MaxSpaces : NumSpaces);
	// Returns the tail of one shared string, so nothing is allocated per call and the caller must
	// not free it. For 3 spaces the offset is 252, leaving 3 before the terminator. Requests
	// outside 0 to 255 are clamped, which keeps the pointer inside the string.
	return Spaces.c_str() + (MaxSpaces - NumSpaces);
}

template <typename T>
const T* TCString<T>::Tab(int32 NumTabs)
{
	static constexpr int32 MaxTabs = 255;
	static const std::basic_string<T> Tabs(MaxTabs, T('\t'));
	NumTabs = NumTabs < 0 ? 0 : (NumTabs > MaxTabs ? MaxTabs : NumTabs);
	// Works as Spc does, on a shared string of 255 tabs.
	return Tabs.c_str() + (MaxTabs - NumTabs);
}

typedef TCString<TCHAR> FCString;
typedef TCString<ANSICHAR> FCStringAnsi;
typedef TCString<WIDECHAR> FCStringWide;

/*
 * Implements the string type: a TArray of UTF-16 units holding the text plus one zero terminator,
 * or nothing at all when the string is empty. Methods that change the array have to keep that
 * rule, since Len() and the raw pointer depend on it. Most copying methods duplicate the string
 * and run their Inline counterpart, and most searches meet in FindRange. Comparison and case
 * change work unit by unit, so matching text has the same length on both sides. The rest converts
 * between text and numbers, hex, bytes, escapes and brace patterns.
 */
#include "Containers/UnrealString.h"

#include "Misc/Crc.h"
#include "Misc/StringFormatArg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace
{
	// Whether every byte is below 0x80, eight bytes at a time (a long relay frame or page is made
	// text on its socket's thread, ahead of everything that socket carries after it).
	bool IsAsciiRun(const ANSICHAR* Str, int32 Count)
	{
		constexpr uint64 HighBits = 0x8080808080808080ull;
		int32 Index = 0;
		for (; Index + 32 <= Count; Index += 32)
		{
			uint64 Words[4];
			// memcpy reads the words whatever the alignment of Str. Joining the four words with |
			// needs a single test per 32 bytes, and the byte loop below handles the remaining 31
			// at most.
			std::memcpy(Words, Str + Index, sizeof(Words));
			if (((Words[0] | Words[1] | Words[2] | Words[3]) & HighBits) != 0)
			{
				return false;
			}
		}
		for (; Index < Count; ++Index)
		{
			if (static_cast<unsigned char>(Str[Index]) >= 0x80)
			{
				return false;
			}
		}
		return true;
	}

	// Each ASCII byte as one unit, in a loop the compiler widens many bytes at a time.
	void WidenAscii(const ANSICHAR* Str, int32 Count, TCHAR* __restrict Out)
	{
		// Read as unsigned so that widening cannot extend a sign. The __restrict qualifiers
		// promise that input and output do not overlap, which callers must ensure.
		const unsigned char* __restrict In = reinterpret_cast<const unsigned char*>(Str);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Out[Index] = static_cast<TCHAR>(In[Index]);
		}
	}

	// Folds case one unit at a time and only when the units differ. A character made of a
	// surrogate pair is therefore compared by its exact units.
	inline bool CharsEqual(TCHAR A, TCHAR B, ESearchCase::Type SearchCase)
	{
		return A == B || (SearchCase == ESearchCase::IgnoreCase && FChar::ToLower(A) == FChar::ToLower(B));
	}

	inline bool RangesEqual(const TCHAR* A, const TCHAR* B, int32 Count, ESearchCase::Type SearchCase)
	{
		for (int32 i = 0; i < Count; ++i)
		{
			if (!CharsEqual(A[i], B[i], SearchCase))
			{
				return false;
			}
		}
		return true;
	}

	// The order of two texts, each taken whole (a zero unit in one is a unit like any other): by the
	// first unit that differs (lower-cased when case is ignored, as Stricmp does), else the shorter first.
	int32 CompareRanges(const TCHAR* A, int32 LenA, const TCHAR* B, int32 LenB, ESearchCase::Type SearchCase)
	{
		const int32 Common = std::min(LenA, LenB);
		for (int32 i = 0; i < Common; ++i)
		{
			// Cast to unsigned 16 bits so that the order is that of the unit values. Ignoring
			// case, "a" (97) sorts before "B" (folded to 98); case-sensitively "B" (66) comes
			// first.
			uint32 UnitA = uint16(A[i]);
			uint32 UnitB = uint16(B[i]);
			if (UnitA != UnitB && SearchCase == ESearchCase::IgnoreCase)
			{
				UnitA = uint16(FChar::ToLower(A[i]));
				UnitB = uint16(FChar::ToLower(B[i]));
			}
			if (UnitA != UnitB)
			{
				return UnitA < UnitB ? -1 : 1;
			}
		}
		return LenA == LenB ? 0 : LenA < LenB ? -1 : 1;
	}

	// Length of the longest run of ASCII white space / FChar white space.
	int32 LeadingWhitespace(const TCHAR* Str, int32 Len)
	{
		int32 Count = 0;
		while (Count < Len && FChar::IsWhitespace(Str[Count]))
		{
			++Count;
		}
		return Count;
	}

	// Returns Len for text that is all white space, so a caller that also counts leading white
	// space must not subtract both.
	int32 TrailingWhitespace(const TCHAR* Str, int32 Len)
	{
		int32 Count = 0;
		while (Count < Len && FChar::IsWhitespace(Str[Len - 1 - Count]))
		{
			++Count;
		}
		return Count;
	}
}

namespace UE::Core::Private
{
	FString PrintfImpl(const TCHAR* Fmt, const FFormatArg* Args, int32 NumArgs)
	{
		std::u16string Out;
		FormatStringInto(Out, Fmt, Args, NumArgs);
		// Copies by length instead of up to a terminator, so a zero unit written by the formatting
		// would not cut the text short.
		return FString(static_cast<int32>(Out.size()), Out.data());
	}
}

// Count excludes the terminator. Str must not point into this string, because Reset drops the old
// contents before the copy; Append deals with that case itself.
void FString::AssignRange(const TCHAR* Str, int32 Count)
{
	if (!Str || Count <= 0)
	{
		// Empty text is stored as an empty array, without a lone terminator.
		Data = DataType();
		return;
	}
	Data.Reset(Count + 1);
	Data.Append(Str, Count);
	Data.Add(TCHAR(0));
}

void FString::AssignUtf8(const ANSICHAR* Str, int32 Count)
{
	if (!Str || Count <= 0)
	{
		Data = DataType();
		return;
	}
	// ASCII text (the usual case) widens straight into the string; anything else is decoded.
	if (IsAsciiRun(Str, Count))
	{
		Data.Reset(Count + 1);
		// Sized without filling, as WidenAscii writes the first Count units and the next line the
		// terminator.
		Data.SetNumUninitialized(Count + 1);
		WidenAscii(Str, Count, Data.GetData());
		Data[Count] = TCHAR(0);
		return;
	}
	std::u16string Wide;
	UE::Core::Private::ConvertUtf8ToUtf16(Str, Count, Wide);
	AssignRange(Wide.data(), static_cast<int32>(Wide.size()));
}

FString& FString::Append(const TCHAR* Str, int32 Count)
{
	if (!Str || Count <= 0)
	{
		return *this;
	}
	if (Data.Num() && Str >= Data.GetData() && Str < Data.GetData() + Data.Num())
	{
		// Appending part of ourselves: copy first, the buffer may move.
		const FString Copy(Count, Str);
		return Append(Copy);
	}
	// Growth is left to the array, which grows geometrically: appending piece by piece stays linear.
	if (Data.Num())
	{
		// Removes the old terminator so that the new units follow the text directly; an empty
		// string has none to remove. Passing false keeps the capacity for the units about to be
		// added.
		Data.Pop(false);
	}
	Data.Append(Str, Count);
	Data.Add(TCHAR(0));
	return *this;
}

FString& FString::AppendInt(int32 Value)
{
	return Append(FromInt(Value));
}

// Joins with a single added '/' where neither side supplies one: "a" and "b" give "a/b". With
// nothing to append it only makes sure of a trailing separator. An empty string gets no slash, so
// a relative path does not turn into an absolute one.
void FString::PathAppend(const TCHAR* Str, int32 StrLength)
{
	const int32 MyLen = Len();
	if (StrLength <= 0)
	{
		if (MyLen > 0 && Data[MyLen - 1] != TCHAR('/') && Data[MyLen - 1] != TCHAR('\\'))
		{
			AppendChar(TCHAR('/'));
		}
		return;
	}
	if (MyLen > 0 && Data[MyLen - 1] != TCHAR('/') && Data[MyLen - 1] != TCHAR('\\') && *Str != TCHAR('/'))
	{
		AppendChar(TCHAR('/'));
	}
	Append(Str, StrLength);
}

void FString::InsertAt(int32 Index, TCHAR Character)
{
	// A zero unit would act as a terminator in the middle of the text.
	if (Character == 0)
	{
		return;
	}
	InsertAt(Index, FString(1, &Character));
}

void FString::InsertAt(int32 Index, const FString& Characters)
{
	if (Characters.IsEmpty())
	{
		return;
	}
	// Positions outside the text are moved to its nearest end; Len() means just before the
	// terminator.
	Index = std::clamp(Index, 0, Len());
	// An empty string has no terminator in Data to insert in front of, so the whole string is
	// assigned.
	if (IsEmpty())
	{
		*this = Characters;
		return;
	}
	Data.Insert(Characters.Data.GetData(), Characters.Len(), Index);
}

void FString::RemoveAt(int32 Index, int32 Count, FAllowShrinkingArg AllowShrinking)
{
	// Out-of-range parts are ignored rather than fatal: indices often come from parsed text.
	const int64 First = std::max<int64>(Index, 0);
	// Added in 64 bits, so a huge Count meaning "all the rest" cannot overflow. A negative Index
	// uses up part of Count: RemoveAt(-2, 5) removes the first three units. The limit of Len()
	// keeps the terminator out of the range.
	const int64 Last = std::min<int64>(static_cast<int64>(Index) + Count, Len());
	if (Last <= First)
	{
		return;
	}
	Index = static_cast<int32>(First);
	Count = static_cast<int32>(Last - First);
	Data.RemoveAt(Index, Count, AllowShrinking);
	// Only the terminator is left, so the array is dropped to get back to the stored form of an
	// empty string.
	if (Data.Num() <= 1)
	{
		Data = DataType();
	}
}

bool FString::RemoveFromStart(const TCHAR* InPrefix, ESearchCase::Type SearchCase)
{
	if (!InPrefix || !*InPrefix || !StartsWith(InPrefix, SearchCase))
	{
		return false;
	}
	// The prefix length is the right amount even when case was ignored, because units match one to
	// one.
	RemoveAt(0, UE::Core::Private::TerminatedLength(InPrefix));
	return true;
}

bool FString::RemoveFromStart(const FString& InPrefix, ESearchCase::Type SearchCase)
{
	return RemoveFromStart(*InPrefix, SearchCase);
}

bool FString::RemoveFromEnd(const TCHAR* InSuffix, ESearchCase::Type SearchCase)
{
	if (!InSuffix || !*InSuffix || !EndsWith(InSuffix, SearchCase))
	{
		return false;
	}
	const int32 SuffixLen = UE::Core::Private::TerminatedLength(InSuffix);
	RemoveAt(Len() - SuffixLen, SuffixLen);
	return true;
}

bool FString::RemoveFromEnd(const FString& InSuffix, ESearchCase::Type SearchCase)
{
	return RemoveFromEnd(*InSuffix, SearchCase);
}

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
	return Len() == Other.Len() && RangesEqual(**this, *Other, Len(), SearchCase);
}

bool FString::Equals(const TCHAR* Other, ESearchCase::Type SearchCase) const
{
	const TCHAR* Text = Other ? Other : TEXT("");
	const TCHAR* Mine = **this;
	const int32 MyLen = Len();
	for (int32 I = 0; I < MyLen; ++I)
	{
		// Testing for the end of Text first stops the loop before it reads beyond the terminator,
		// so Text need not be measured beforehand.
		if (Text[I] == 0 || !CharsEqual(Mine[I], Text[I], SearchCase))
		{
			return false;
		}
	}
	return Text[MyLen] == 0;
}

int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
	return CompareRanges(**this, Len(), *Other, Other.Len(), SearchCase);
}

// The shared search, returning the index of the match's first unit or INDEX_NONE. An empty SubStr
// matches at the start position going forward, and at the last unit before End going backward.
int32 FString::FindRange(const TCHAR* SubStr, int32 SubLen, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const
{
	if (!SubStr)
	{
		return INDEX_NONE;
	}
	const int32 MyLen = Len();
	const TCHAR* Str = **this;
	if (SearchDir == ESearchDir::FromStart)
	{
		int32 Start = 0;
		if (StartPosition != INDEX_NONE)
		{
			// A start beyond the end is moved back to the last unit, so searching "abc" for "c"
			// from position 10 still finds index 2.
			Start = std::clamp(StartPosition, 0, std::max(MyLen - 1, 0));
		}
		for (int32 i = Start; i + SubLen <= MyLen; ++i)
		{
			if (RangesEqual(Str + i, SubStr, SubLen, SearchCase))
			{
				return i;
			}
		}
		return INDEX_NONE;
	}
	// From the end: the match must end at or before StartPosition.
	int32 End = MyLen;
	if (StartPosition != INDEX_NONE && StartPosition < MyLen)
	{
		// StartPosition is exclusive here. In "abcabc", searching backward for "abc" finds 3 with
		// no start given, but 0 from position 5, because the match at 3 would end at 6.
		End = std::max(StartPosition, 0);
	}
	if (SubLen == 0)
	{
		return MyLen > 0 ? std::max(End - 1, 0) : INDEX_NONE;
	}
	for (int32 i = End - SubLen; i >= 0; --i)
	{
		if (RangesEqual(Str + i, SubStr, SubLen, SearchCase))
		{
			return i;
		}
	}
	return INDEX_NONE;
}

int32 FString::Find(const TCHAR* SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const
{
	return FindRange(SubStr, UE::Core::Private::TerminatedLength(SubStr), SearchCase, SearchDir, StartPosition);
}

bool FString::FindChar(TCHAR C, int32& Index) const
{
	const TCHAR* Str = **this;
	for (int32 i = 0, N = Len(); i < N; ++i)
	{
		if (Str[i] == C)
		{
			Index = i;
			return true;
		}
	}
	Index = INDEX_NONE;
	return false;
}

// Index is set to INDEX_NONE on failure, so it never keeps the caller's earlier value.
bool FString::FindLastChar(TCHAR C, int32& Index) const
{
	const TCHAR* Str = **this;
	for (int32 i = Len() - 1; i >= 0; --i)
	{
		if (Str[i] == C)
		{
			Index = i;
			return true;
		}
	}
	Index = INDEX_NONE;
	return false;
}

bool FString::StartsWith(const TCHAR* InPrefix, ESearchCase::Type SearchCase) const
{
	const int32 PrefixLen = UE::Core::Private::TerminatedLength(InPrefix);
	// An empty prefix does not count as a match, unlike in FindRange; EndsWith treats an empty
	// suffix the same way.
	return PrefixLen > 0 && PrefixLen <= Len() && RangesEqual(**this, InPrefix, PrefixLen, SearchCase);
}

bool FString::StartsWith(const FString& InPrefix, ESearchCase::Type SearchCase) const
{
	return StartsWith(*InPrefix, SearchCase);
}

bool FString::EndsWith(const TCHAR* InSuffix, ESearchCase::Type SearchCase) const
{
	const int32 SuffixLen = UE::Core::Private::TerminatedLength(InSuffix);
	return SuffixLen > 0 && SuffixLen <= Len() && RangesEqual(**this + Len() - SuffixLen, InSuffix, SuffixLen, SearchCase);
}

bool FString::EndsWith(const FString& InSuffix, ESearchCase::Type SearchCase) const
{
	return EndsWith(*InSuffix, SearchCase);
}

// Cuts at one occurrence of InS, which goes into neither part: "a=b=c" at "=" gives "a" and "b=c"
// from the start, or "a=b" and "c" from the end. The outputs are left alone when InS is not found.
bool FString::Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir) const
{
	const int32 Pos = Find(InS, SearchCase, SearchDir);
	if (Pos < 0)
	{
		return false;
	}
	// Both parts are copied before either output is written, so LeftS or RightS may point to this
	// very string.
	FString LeftPart = Left(Pos);
	FString RightPart = Mid(Pos + InS.Len());
	if (LeftS)
	{
		*LeftS = static_cast<FString&&>(LeftPart);
	}
	if (RightS)
	{
		*RightS = static_cast<FString&&>(RightPart);
	}
	return true;
}

FString FString::Mid(int32 Start, int32 Count) const
{
	if (Count < 0)
	{
		return FString();
	}
	// The end is measured from the requested start, so a negative start eats into the count.
	const int32 ClampedStart = ClampCount(Start);
	// The sum is made in 64 bits so that a very large Count cannot overflow. On "abcdef", Mid(-2,
	// 5) ends at 3 and gives "abc".
	const int32 End = static_cast<int32>(std::clamp<int64>(static_cast<int64>(Start) + Count, ClampedStart, Len()));
	return End > ClampedStart ? FString(End - ClampedStart, **this + ClampedStart) : FString();
}

void FString::LeftInline(int32 Count, FAllowShrinkingArg AllowShrinking)
{
	const int32 N = ClampCount(Count);
	RemoveAt(N, Len() - N, AllowShrinking);
}

void FString::LeftChopInline(int32 Count, FAllowShrinkingArg AllowShrinking)
{
	// Turns the number of units to drop into the number to keep; dropping more than there are
	// leaves an empty string.
	const int32 N = ClampCount(Len() - Count);
	RemoveAt(N, Len() - N, AllowShrinking);
}

void FString::RightInline(int32 Count, FAllowShrinkingArg AllowShrinking)
{
	const int32 N = ClampCount(Count);
	RemoveAt(0, Len() - N, AllowShrinking);
}

void FString::RightChopInline(int32 Count, FAllowShrinkingArg AllowShrinking)
{
	RemoveAt(0, ClampCount(Count), AllowShrinking);
}

void FString::MidInline(int32 Start, int32 Count, FAllowShrinkingArg AllowShrinking)
{
	FString Part = Mid(Start, Count);
	*this = static_cast<FString&&>(Part);
	(void)AllowShrinking;
}

void FString::TrimStartInline()
{
	RemoveAt(0, LeadingWhitespace(**this, Len()));
}

FString FString::TrimStart() const&
{
	FString Result(*this);
	Result.TrimStartInline();
	return Result;
}

// The overload for temporaries trims in place and hands its buffer on, which saves the copy made
// by the const version. The other && overloads do the same.
FString FString::TrimStart() &&
{
	TrimStartInline();
	return static_cast<FString&&>(*this);
}

void FString::TrimEndInline()
{
	const int32 Count = TrailingWhitespace(**this, Len());
	RemoveAt(Len() - Count, Count);
}

FString FString::TrimEnd() const&
{
	FString Result(*this);
	Result.TrimEndInline();
	return Result;
}

FString FString::TrimEnd() &&
{
	TrimEndInline();
	return static_cast<FString&&>(*this);
}

void FString::TrimStartAndEndInline()
{
	// The end goes first: removing the leading part moves all the text behind it, so there is less
	// left to move.
	TrimEndInline();
	TrimStartInline();
}

FString FString::TrimStartAndEnd() const&
{
	FString Result(*this);
	Result.TrimStartAndEndInline();
	return Result;
}

FString FString::TrimStartAndEnd() &&
{
	TrimStartAndEndInline();
	return static_cast<FString&&>(*this);
}

// Removes at most one character from each end, and the two ends need not match: with quotes, ""a""
// becomes "a" and "a becomes a. bCharRemoved, if given, is always written.
void FString::TrimCharInline(TCHAR CharacterToTrim, bool* bCharRemoved)
{
	bool bRemoved = false;
	int32 Start = 0;
	int32 Count = Len();
	if (Count > 0 && (**this)[0] == CharacterToTrim)
	{
		++Start;
		--Count;
		bRemoved = true;
	}
	// Len() is still the original length here. Requiring more than one unit stops a string that is
	// just the character from being counted at both ends, which would make Count negative.
	if (Len() > 1 && (**this)[Len() - 1] == CharacterToTrim)
	{
		--Count;
		bRemoved = true;
	}
	if (bCharRemoved)
	{
		*bCharRemoved = bRemoved;
	}
	if (bRemoved)
	{
		MidInline(Start, Count);
	}
}

FString FString::TrimChar(TCHAR CharacterToTrim, bool* bCharRemoved) const
{
	FString Result(*this);
	Result.TrimCharInline(CharacterToTrim, bCharRemoved);
	return Result;
}

void FString::TrimQuotesInline(bool* bQuotesRemoved)
{
	TrimCharInline(TCHAR('"'), bQuotesRemoved);
}

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
	return TrimChar(TCHAR('"'), bQuotesRemoved);
}

// Maps unit by unit, so the length never changes; mappings that would need more units are not
// made.
void FString::ToUpperInline()
{
	for (int32 i = 0, N = Len(); i < N; ++i)
	{
		Data[i] = FChar::ToUpper(Data[i]);
	}
}

FString FString::ToUpper() const&
{
	FString Result(*this);
	Result.ToUpperInline();
	return Result;
}

FString FString::ToUpper() &&
{
	ToUpperInline();
	return static_cast<FString&&>(*this);
}

void FString::ToLowerInline()
{
	for (int32 i = 0, N = Len(); i < N; ++i)
	{
		Data[i] = FChar::ToLower(Data[i]);
	}
}

FString FString::ToLower() const&
{
	FString Result(*this);
	Result.ToLowerInline();
	return Result;
}

FString FString::ToLower() &&
{
	ToLowerInline();
	return static_cast<FString&&>(*this);
}

FString FString::LeftPad(int32 ChCount) const
{
	const int32 Pad = ChCount - Len();
	// ChCount is the total width wanted, not the number of spaces; a string already that long is
	// returned whole, without cutting.
	return Pad > 0 ? ChrN(Pad, TCHAR(' ')) + *this : *this;
}

FString FString::RightPad(int32 ChCount) const
{
	const int32 Pad = ChCount - Len();
	return Pad > 0 ? *this + ChrN(Pad, TCHAR(' ')) : *this;
}

// Replaces matches from left to right without overlap and returns how many there were. Inserted
// text is not searched again: replacing "aa" by "b" in "aaa" gives "ba" and 1.
int32 FString::ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase)
{
	const int32 FromLen = UE::Core::Private::TerminatedLength(From);
	if (FromLen == 0 || IsEmpty())
	{
		return 0;
	}
	const int32 ToLen = UE::Core::Private::TerminatedLength(To);
	FString Result;
	int32 Count = 0;
	int32 Pos = 0;
	const int32 MyLen = Len();
	// Points into this string's own buffer, so the result is built separately and assigned only
	// after the last piece has been copied.
	const TCHAR* Str = **this;
	while (Pos < MyLen)
	{
		const int32 Hit = FindRange(From, FromLen, SearchCase, ESearchDir::FromStart, Pos);
		if (Hit == INDEX_NONE || Hit < Pos)
		{
			break;
		}
		// Space is reserved at the first match, so a search without matches allocates nothing and
		// leaves the string as it was.
		if (Count == 0)
		{
			Result.Reserve(MyLen);
		}
		Result.Append(Str + Pos, Hit - Pos);
		Result.Append(To, ToLen);
		Pos = Hit + FromLen;
		++Count;
	}
	if (Count > 0)
	{
		Result.Append(Str + Pos, MyLen - Pos);
		*this = static_cast<FString&&>(Result);
	}
	return Count;
}

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const&
{
	FString Result(*this);
	Result.ReplaceInline(From, To, SearchCase);
	return Result;
}

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) &&
{
	ReplaceInline(From, To, SearchCase);
	return static_cast<FString&&>(*this);
}

void FString::ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase)
{
	for (int32 i = 0, N = Len(); i < N; ++i)
	{
		if (CharsEqual(Data[i], From, SearchCase))
		{
			Data[i] = To;
		}
	}
}

FString FString::ReplaceQuotesWithEscapedQuotes() const
{
	FString Result;
	const TCHAR* Str = **this;
	for (int32 i = 0, N = Len(); i < N; ++i)
	{
		// A quote that already follows a backslash is left alone, so running this on its own
		// output does not add further backslashes.
		if (Str[i] == TCHAR('"') && (i == 0 || Str[i - 1] != TCHAR('\\')))
		{
			Result.AppendChar(TCHAR('\\'));
		}
		Result.AppendChar(Str[i]);
	}
	return Result;
}

// Splits by exact, case-sensitive delimiter. "a,,b" gives three parts, or two with bCullEmpty;
// "a," gives "a" and an empty part unless culled. An empty string gives no parts in either case.
int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty) const
{
	// Runs before the text is read, so this string must not itself be an element of OutArray.
	OutArray.Reset();
	const int32 DelimLen = UE::Core::Private::TerminatedLength(Delimiter);
	if (IsEmpty() || DelimLen == 0)
	{
		return 0;
	}
	const TCHAR* Start = **this;
	while (const TCHAR* At = FCString::Strstr(Start, Delimiter))
	{
		if (!bCullEmpty || At > Start)
		{
			OutArray.Emplace(static_cast<int32>(At - Start), Start);
		}
		Start = At + DelimLen;
	}
	if (!bCullEmpty || *Start)
	{
		OutArray.Emplace(Start);
	}
	return OutArray.Num();
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* Delimiters, int32 NumDelimiters, bool bCullEmpty) const
{
	OutArray.Reset();
	if (IsEmpty() || !Delimiters)
	{
		return 0;
	}
	const TCHAR* Str = **this;
	const int32 MyLen = Len();
	int32 SubStart = 0;
	for (int32 i = 0; i < MyLen;)
	{
		int32 MatchLen = 0;
		// The first delimiter in the list that fits wins, not the longest, so a delimiter has to
		// stand before any other that is its prefix.
		for (int32 d = 0; d < NumDelimiters; ++d)
		{
			const int32 DLen = UE::Core::Private::TerminatedLength(Delimiters[d]);
			if (DLen > 0 && i + DLen <= MyLen && FCString::Strncmp(Str + i, Delimiters[d], static_cast<SIZE_T>(DLen)) == 0)
			{
				MatchLen = DLen;
				break;
			}
		}
		// SubStart marks where the current part begins; the part ends in front of the delimiter
		// and the next begins behind it.
		if (MatchLen > 0)
		{
			if (!bCullEmpty || i > SubStart)
			{
				OutArray.Emplace(i - SubStart, Str + SubStart);
			}
			i += MatchLen;
			SubStart = i;
		}
		else
		{
			++i;
		}
	}
	if (!bCullEmpty || MyLen > SubStart)
	{
		OutArray.Emplace(MyLen - SubStart, Str + SubStart);
	}
	return OutArray.Num();
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelimiter, bool bCullEmpty) const
{
	const TCHAR* Delimiters[] = {TEXT(" "), TEXT("\t"), TEXT("\r"), TEXT("\n"), ExtraDelimiter ? ExtraDelimiter : TEXT("")};
	// The fifth entry is counted only when an extra delimiter is given.
	return ParseIntoArray(OutArray, Delimiters, ExtraDelimiter && *ExtraDelimiter ? 5 : 4, bCullEmpty);
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
	// "\r\n" must come before "\r": otherwise "a\r\nb" would split twice and, without culling,
	// give an empty line in between.
	const TCHAR* Delimiters[] = {TEXT("\r\n"), TEXT("\r"), TEXT("\n")};
	return ParseIntoArray(OutArray, Delimiters, 3, bCullEmpty);
}

void FString::ReverseString()
{
	const int32 N = Len();
	if (N < 2)
	{
		return;
	}
	TCHAR* Str = Data.GetData();
	std::reverse(Str, Str + N);
	// Keep surrogate pairs in their order.
	for (int32 i = 0; i + 1 < N; ++i)
	{
		// Reversing turns each high-low surrogate pair into low-high, which is not valid UTF-16,
		// so such neighbours are swapped back. The extra ++i steps over the repaired pair.
		if (Str[i] >= 0xDC00 && Str[i] <= 0xDFFF && Str[i + 1] >= 0xD800 && Str[i + 1] <= 0xDBFF)
		{
			std::swap(Str[i], Str[i + 1]);
			++i;
		}
	}
}

FString FString::Reverse() const
{
	FString Result(*this);
	Result.ReverseString();
	return Result;
}

bool FString::IsNumeric() const
{
	return !IsEmpty() && FCString::IsNumeric(**this);
}

FString FString::FromInt(int32 Num)
{
	return Printf(TEXT("%d"), Num);
}

FString FString::SanitizeFloat(double InFloat, int32 InMinFractionalDigits)
{
	// Also true for -0.0, which would otherwise print with a minus sign.
	if (InFloat == 0.0)
	{
		InFloat = 0.0; // no negative zero
	}
	// "%f" rounds to six digits after the point, so further digits come only as the zeros added
	// below.
	FString Text = Printf(TEXT("%f"), InFloat);
	if (!Text.IsNumeric())
	{
		return Text; // inf, nan
	}
	int32 Dot = INDEX_NONE;
	Text.FindChar(TCHAR('.'), Dot);
	// Makes sure there is a point, so the counting below works the same for whole numbers.
	if (Dot == INDEX_NONE)
	{
		Dot = Text.Len();
		Text.AppendChar(TCHAR('.'));
	}
	// Trim trailing zeros, then the point if no digit is left after it.
	int32 End = Text.Len();
	while (End > Dot + 1 && Text[End - 1] == TCHAR('0'))
	{
		--End;
	}
	// For 1.5 the text "1.500000" has Dot 1 and End 3, leaving one digit and "1.5"; a minimum of 3
	// then adds two zeros. For 2.0 no digit is left, so the point goes too, giving "2"; a minimum
	// of 1 makes it "2.0".
	const int32 FractionalDigits = End - Dot - 1;
	Text.LeftInline(FractionalDigits > 0 ? End : Dot, false);
	const int32 MinDigits = std::clamp(InMinFractionalDigits, 0, 64);
	if (MinDigits > FractionalDigits)
	{
		if (FractionalDigits == 0)
		{
			Text.AppendChar(TCHAR('.'));
		}
		Text += ChrN(MinDigits - FractionalDigits, TCHAR('0'));
	}
	return Text;
}

FString FString::Chr(TCHAR Ch)
{
	return Ch ? FString(1, &Ch) : FString();
}

FString FString::ChrN(int32 NumCharacters, TCHAR Char)
{
	FString Result;
	// A zero Char gives an empty string, as a text made of terminators would break the length
	// rule.
	if (NumCharacters > 0 && Char)
	{
		Result.Data.Reserve(NumCharacters + 1);
		for (int32 i = 0; i < NumCharacters; ++i)
		{
			Result.Data.Add(Char);
		}
		Result.Data.Add(TCHAR(0));
	}
	return Result;
}

FString FString::FormatAsNumber(int32 InNumber)
{
	FString Number = FromInt(InNumber);
	// The first digit's index, past any minus sign, so that -123 does not become "-,123".
	const int32 First = InNumber < 0 ? 1 : 0;
	// Works from the right, so a comma already inserted does not shift the places still to come:
	// "-1234567" gets one at 5, then one at 2, giving "-1,234,567".
	for (int32 i = Number.Len() - 3; i > First; i -= 3)
	{
		Number.InsertAt(i, TCHAR(','));
	}
	return Number;
}

FString FString::FromHexBlob(const uint8* SrcBuffer, uint32 SrcSize)
{
	return BytesToHex(SrcBuffer, static_cast<int32>(SrcSize));
}

// Two hex digits make a byte, so the length must be even and DestSize at least half of it. All
// digits are checked before the first write, so a failed call leaves DestBuffer unchanged.
bool FString::ToHexBlob(const FString& Source, uint8* DestBuffer, uint32 DestSize)
{
	const int32 SrcLen = Source.Len();
	if (SrcLen % 2 != 0 || DestSize < static_cast<uint32>(SrcLen / 2) || (SrcLen > 0 && !DestBuffer))
	{
		return false;
	}
	for (int32 i = 0; i < SrcLen; ++i)
	{
		if (!FChar::IsHexDigit(Source[i]))
		{
			return false;
		}
	}
	for (int32 i = 0; i < SrcLen; i += 2)
	{
		DestBuffer[i / 2] = static_cast<uint8>((TCharToNibble(Source[i]) << 4) | TCharToNibble(Source[i + 1]));
	}
	return true;
}

FString FString::FromBlob(const uint8* SrcBuffer, uint32 SrcSize)
{
	FString Result;
	Result.Reserve(static_cast<int32>(SrcSize * 3));
	for (uint32 i = 0; i < SrcSize; ++i)
	{
		const uint8 B = SrcBuffer[i];
		// Each byte becomes exactly three decimal digits, with 7 written as "007"; the fixed width
		// is what lets ToBlob split the text without separators.
		Result.AppendChar(static_cast<TCHAR>('0' + B / 100));
		Result.AppendChar(static_cast<TCHAR>('0' + (B / 10) % 10));
		Result.AppendChar(static_cast<TCHAR>('0' + B % 10));
	}
	return Result;
}

// Reads back the three-digit groups of FromBlob; groups above 255 are refused. Checking and
// writing go together, so after a failure the buffer may already hold the bytes of earlier groups.
bool FString::ToBlob(const FString& Source, uint8* DestBuffer, uint32 DestSize)
{
	const int32 SrcLen = Source.Len();
	if (SrcLen % 3 != 0 || DestSize < static_cast<uint32>(SrcLen / 3) || (SrcLen > 0 && !DestBuffer))
	{
		return false;
	}
	for (int32 i = 0; i < SrcLen; i += 3)
	{
		int32 Value = 0;
		for (int32 j = 0; j < 3; ++j)
		{
			const TCHAR C = Source[i + j];
			if (!FChar::IsDigit(C))
			{
				return false;
			}
			Value = Value * 10 + (C - '0');
		}
		if (Value > 255)
		{
			return false;
		}
		DestBuffer[i / 3] = static_cast<uint8>(Value);
	}
	return true;
}

// Ignores case, as the other comparison operators here do; use Equals with CaseSensitive where
// case matters. The length check comes first and makes most unequal pairs cheap.
bool operator==(const FString& A, const FString& B)
{
	return A.Len() == B.Len() && RangesEqual(*A, *B, A.Len(), ESearchCase::IgnoreCase);
}

bool operator==(const FString& A, const TCHAR* B)
{
	return A.Equals(B, ESearchCase::IgnoreCase);
}

bool operator<(const FString& A, const TCHAR* B)
{
	return CompareRanges(*A, A.Len(), B ? B : TEXT(""), UE::Core::Private::TerminatedLength(B), ESearchCase::IgnoreCase) < 0;
}

bool operator<(const TCHAR* A, const FString& B)
{
	return CompareRanges(A ? A : TEXT(""), UE::Core::Private::TerminatedLength(A), *B, B.Len(), ESearchCase::IgnoreCase) < 0;
}

uint32 GetTypeHash(const FString& S)
{
	// Keyed per process and over lower-cased units, so that strings equal under operator== hash
	// alike and no sender can pick texts that share a hash.
	return FCrc::Strihash_DEPRECATED(S.Len(), *S);
}

namespace
{
	FString BytesToHexImpl(const uint8* In, int32 Count, const char* Digits)
	{
		FString Result;
		if (!In || Count <= 0)
		{
			return Result;
		}
		Result.Reserve(Count * 2);
		for (int32 i = 0; i < Count; ++i)
		{
			// The upper four bits come first: 0x2F is written as "2F".
			Result.AppendChar(static_cast<TCHAR>(Digits[In[i] >> 4]));
			Result.AppendChar(static_cast<TCHAR>(Digits[In[i] & 0xF]));
		}
		return Result;
	}
}

FString BytesToHex(const uint8* In, int32 Count)
{
	return BytesToHexImpl(In, Count, "0123456789ABCDEF");
}

FString BytesToHexLower(const uint8* In, int32 Count)
{
	return BytesToHexImpl(In, Count, "0123456789abcdef");
}

// Returns the number of bytes written, (Len + 1) / 2, and OutBytes must have room for them. The
// digits are not checked here, so callers pass text already known to be hex.
int32 HexToBytes(const FString& HexString, uint8* OutBytes)
{
	int32 NumBytes = 0;
	const int32 N = HexString.Len();
	int32 i = 0;
	if (N % 2 == 1)
	{
		// With an odd length the first digit stands alone as a low nibble: "ABC" gives 0x0A and
		// 0xBC.
		OutBytes[NumBytes++] = TCharToNibble(HexString[i++]);
	}
	for (; i + 1 < N; i += 2)
	{
		OutBytes[NumBytes++] = static_cast<uint8>((TCharToNibble(HexString[i]) << 4) | TCharToNibble(HexString[i + 1]));
	}
	return NumBytes;
}

namespace
{
	// The text of Str without surrounding white space, as ASCII; false when it holds other units.
	bool TrimmedAscii(const TCHAR* Str, std::string& Out)
	{
		Out.clear();
		if (!Str)
		{
			return false;
		}
		const int32 Len = UE::Core::Private::TerminatedLength(Str);
		const int32 Lead = LeadingWhitespace(Str, Len);
		const int32 Trail = Lead < Len ? TrailingWhitespace(Str, Len) : 0;
		for (int32 i = Lead; i < Len - Trail; ++i)
		{
			// Units from 0x80 up are refused rather than narrowed, since the cast to char could
			// turn them into a different, valid digit.
			if (Str[i] >= 0x80)
			{
				return false;
			}
			Out.push_back(static_cast<char>(Str[i]));
		}
		// Blank text counts as failure, so the parsers below can rely on having at least one
		// character.
		return !Out.empty();
	}

	// Accepts the text only if all of it, apart from outer white space, is one decimal number that
	// fits T; Out is written on success only.
	template <typename T>
	bool TryParseInteger(T& Out, const TCHAR* Str)
	{
		std::string Text;
		if (!TrimmedAscii(Str, Text))
		{
			return false;
		}
		const std::u16string Wide(Text.begin(), Text.end());
		TCHAR* End = nullptr;
		if constexpr (std::is_signed_v<T>)
		{
			// The longest 64-bit value takes 20 characters, so this leaves a little room for a
			// sign or leading zeros and rejects longer input before converting.
			if (Text.size() > 24)
			{
				return false;
			}
			// Cleared first, because the conversion sets errno on overflow but does not reset it
			// on success.
			errno = 0;
			const int64 Value = FCString::Strtoi64(Wide.c_str(), &End, 10);
			// ERANGE catches values beyond 64 bits, which the conversion would clamp. The End test
			// catches trailing text, as in "12x", and the limits catch values too large for a
			// narrower T.
			if (errno == ERANGE || End != Wide.c_str() + Wide.size() || Value < static_cast<int64>(std::numeric_limits<T>::min()) || Value > static_cast<int64>(std::numeric_limits<T>::max()))
			{
				return false;
			}
			Out = static_cast<T>(Value);
		}
		else
		{
			// The minus sign has to be refused by hand, since C's unsigned conversion accepts "-1"
			// and wraps it to the largest value.
			if (Text[0] == '-' || Text.size() > 24)
			{
				return false;
			}
			errno = 0;
			const uint64 Value = FCString::Strtoui64(Wide.c_str(), &End, 10);
			if (errno == ERANGE || End != Wide.c_str() + Wide.size() || Value > static_cast<uint64>(std::numeric_limits<T>::max()))
			{
				return false;
			}
			Out = static_cast<T>(Value);
		}
		return true;
	}

	template <typename T>
	bool TryParseFloat(T& Out, const TCHAR* Str)
	{
		std::string Text;
		if (!TrimmedAscii(Str, Text))
		{
			return false;
		}
		char* End = nullptr;
		const double Value = UE::Core::Private::ParseDoubleC(Text.c_str(), &End);
		// The whole text must have been used, so "1.5x" fails instead of giving 1.5.
		if (End != Text.c_str() + Text.size())
		{
			return false;
		}
		Out = static_cast<T>(Value);
		return true;
	}
}

bool LexTryParseString(int32& Out, const TCHAR* Str) { return TryParseInteger(Out, Str); }
bool LexTryParseString(uint32& Out, const TCHAR* Str) { return TryParseInteger(Out, Str); }
bool LexTryParseString(int64& Out, const TCHAR* Str) { return TryParseInteger(Out, Str); }
bool LexTryParseString(uint64& Out, const TCHAR* Str) { return TryParseInteger(Out, Str); }
bool LexTryParseString(float& Out, const TCHAR* Str) { return TryParseFloat(Out, Str); }
bool LexTryParseString(double& Out, const TCHAR* Str) { return TryParseFloat(Out, Str); }

// Takes the listed words in any case, then falls back to an integer, where any non-zero value is
// true: "On" and "2" give true, "0" gives false. Out is unchanged when nothing fits.
bool LexTryParseString(bool& Out, const TCHAR* Str)
{
	static const TCHAR* const TrueWords[] = {TEXT("true"), TEXT("yes"), TEXT("on")};
	static const TCHAR* const FalseWords[] = {TEXT("false"), TEXT("no"), TEXT("off")};
	const FString Text = FString(Str).TrimStartAndEnd();
	for (const TCHAR* Word : TrueWords)
	{
		if (Text == Word)
		{
			Out = true;
			return true;
		}
	}
	for (const TCHAR* Word : FalseWords)
	{
		if (Text == Word)
		{
			Out = false;
			return true;
		}
	}
	int64 Number = 0;
	if (TryParseInteger(Number, *Text))
	{
		Out = Number != 0;
		return true;
	}
	return false;
}

// ---------------------------------------------------------------------------------------------
// FString::Format


FString FStringFormatArg::ToString() const
{
	switch (Type)
	{
	case Int:
		return FString::Printf(TEXT("%lld"), IntValue);
	case UInt:
		return FString::Printf(TEXT("%llu"), UIntValue);
	case Double:
		return FString::Printf(TEXT("%f"), DoubleValue);
	case String:
		return StringValue;
	}
	return FString();
}

namespace
{
	// Copies the pattern and replaces "{Name}", with the same backtick escapes as the text
	// formatting but without plural or ordinal modifiers. Inserted values are not scanned again,
	// and a name without an argument stays as written.
	template <typename LookupType>
	FString FormatBraces(const TCHAR* Pattern, LookupType&& Lookup)
	{
		FString Out;
		const int32 Len = UE::Core::Private::TerminatedLength(Pattern);
		for (int32 i = 0; i < Len; ++i)
		{
			const TCHAR C = Pattern[i];
			if (C == TCHAR('`') && i + 1 < Len && (Pattern[i + 1] == TCHAR('{') || Pattern[i + 1] == TCHAR('}') || Pattern[i + 1] == TCHAR('`')))
			{
				Out.AppendChar(Pattern[++i]);
				continue;
			}
			if (C == TCHAR('{'))
			{
				int32 Close = i + 1;
				while (Close < Len && Pattern[Close] != TCHAR('}') && Pattern[Close] != TCHAR('{'))
				{
					++Close;
				}
				if (Close < Len && Pattern[Close] == TCHAR('}'))
				{
					const FString Name = FString(Close - i - 1, Pattern + i + 1).TrimStartAndEnd();
					if (const FStringFormatArg* Arg = Lookup(Name))
					{
						Out += Arg->ToString();
					}
					else
					{
						Out.Append(Pattern + i, Close - i + 1);
					}
					i = Close;
					continue;
				}
			}
			Out.AppendChar(C);
		}
		return Out;
	}
}

FString FString::Format(const TCHAR* InFormatString, const FStringFormatNamedArguments& InNamedArguments)
{
	return FormatBraces(InFormatString, [&InNamedArguments](const FString& Name) { return InNamedArguments.Find(Name); });
}

FString FString::Format(const TCHAR* InFormatString, const FStringFormatOrderedArguments& InOrderedArguments)
{
	return FormatBraces(InFormatString, [&InOrderedArguments](const FString& Name) -> const FStringFormatArg* {
		// Nine digits at most keep Atoi within int32; anything else that is not a plain index is
		// treated as an argument not given.
		if (Name.IsEmpty() || Name.Len() > 9)
		{
			return nullptr;
		}
		for (const TCHAR C : Name)
		{
			if (!FChar::IsDigit(C))
			{
				return nullptr;
			}
		}
		const int32 Index = FCString::Atoi(*Name);
		return InOrderedArguments.IsValidIndex(Index) ? &InOrderedArguments[Index] : nullptr;
	});
}

// ---------------------------------------------------------------------------------------------
// Escapes, wildcards and byte strings

namespace
{
	// Pairs a character with the letter that follows the backslash in its escaped form.
	struct FEscape
	{
		TCHAR Char;
		TCHAR Letter;
	};
	// Used for both directions, so a pair added here is escaped and decoded alike.
	constexpr FEscape GEscapes[] = {
		{TCHAR('\\'), TCHAR('\\')}, {TCHAR('\n'), TCHAR('n')}, {TCHAR('\r'), TCHAR('r')},
		{TCHAR('\t'), TCHAR('t')}, {TCHAR('\''), TCHAR('\'')}, {TCHAR('"'), TCHAR('"')},
	};
}

FString FString::ReplaceCharWithEscapedChar() const
{
	FString Result;
	Result.Reserve(Len());
	for (const TCHAR C : *this)
	{
		bool bEscaped = false;
		for (const FEscape& E : GEscapes)
		{
			if (C == E.Char)
			{
				Result.AppendChar(TCHAR('\\'));
				Result.AppendChar(E.Letter);
				bEscaped = true;
				break;
			}
		}
		if (!bEscaped)
		{
			Result.AppendChar(C);
		}
	}
	return Result;
}

// Undoes ReplaceCharWithEscapedChar. Unknown escapes and a final lone backslash are copied as they
// are.
FString FString::ReplaceEscapedCharWithChar() const
{
	FString Result;
	Result.Reserve(Len());
	const TCHAR* Str = **this;
	for (int32 i = 0, N = Len(); i < N; ++i)
	{
		if (Str[i] == TCHAR('\\') && i + 1 < N)
		{
			bool bDecoded = false;
			for (const FEscape& E : GEscapes)
			{
				if (Str[i + 1] == E.Letter)
				{
					Result.AppendChar(E.Char);
					// Steps over the letter as well, so it is not read again: two backslashes
					// followed by n give one backslash and an n, not a line feed.
					++i;
					bDecoded = true;
					break;
				}
			}
			if (bDecoded)
			{
				continue;
			}
		}
		Result.AppendChar(Str[i]);
	}
	return Result;
}

// The whole string must match: '?' stands for exactly one unit and '*' for any number, including
// none. An empty pattern matches just the empty string.
bool FString::MatchesWildcard(const FString& Wildcard, ESearchCase::Type SearchCase) const
{
	// Greedy matching with one back-tracking point per '*': linear in practice, never exponential.
	const TCHAR* Str = **this;
	const TCHAR* Pat = *Wildcard;
	const int32 StrLen = Len();
	const int32 PatLen = Wildcard.Len();
	int32 s = 0;
	int32 p = 0;
	int32 StarP = INDEX_NONE;
	int32 StarS = 0;
	while (s < StrLen)
	{
		// '*' is excluded from the plain comparison, so it keeps its special meaning even where
		// the text itself contains a '*'.
		if (p < PatLen && (Pat[p] == TCHAR('?') || (Pat[p] != TCHAR('*') && CharsEqual(Pat[p], Str[s], SearchCase))))
		{
			++s;
			++p;
		}
		else if (p < PatLen && Pat[p] == TCHAR('*'))
		{
			// Remembers the star and first lets it stand for nothing. An earlier star need not be
			// retried, because the newest one can absorb whatever the earlier one could have.
			StarP = p++;
			StarS = s;
		}
		else if (StarP != INDEX_NONE)
		{
			// Mismatch: the last star takes one more unit and matching restarts behind it. For
			// "abcbd" and "a*bd" the star first tries nothing, fails at 'c', and succeeds once it
			// covers "bc".
			p = StarP + 1;
			s = ++StarS;
		}
		else
		{
			return false;
		}
	}
	// The text is used up, so only stars, which can match nothing, may remain in the pattern.
	while (p < PatLen && Pat[p] == TCHAR('*'))
	{
		++p;
	}
	return p == PatLen;
}

FString BytesToString(const uint8* In, int32 Count)
{
	FString Result;
	if (!In || Count <= 0)
	{
		return Result;
	}
	Result.Reserve(Count);
	for (int32 i = 0; i < Count; ++i)
	{
		// Shifted up by one so that byte 0 does not become a terminator; the units run from 1 to
		// 256.
		Result.AppendChar(static_cast<TCHAR>(In[i] + 1));
	}
	return Result;
}

// Reverses the shift of BytesToString, so unit 256 gives byte 255 again. Stops at MaxBufferSize,
// dropping the rest, and returns the number of bytes written.
int32 StringToBytes(const FString& String, uint8* OutBytes, int32 MaxBufferSize)
{
	int32 NumBytes = 0;
	for (int32 i = 0; i < String.Len() && NumBytes < MaxBufferSize; ++i)
	{
		OutBytes[NumBytes++] = static_cast<uint8>(String[i] - 1);
	}
	return NumBytes;
}

// FString: a growable UTF-16 string kept in a TArray<TCHAR> with a terminating zero (an empty
// string owns no memory). Equality (operator==), ordering, hashing and searches ignore case by
// default, so maps and sets keyed by FString are case-insensitive; Equals and Compare are
// case-sensitive unless told otherwise, as in the engine.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"
#include "Containers/StringConv.h"
#include "Misc/CString.h"
#include "Misc/Char.h"
#include "Misc/PrintfFormat.h"

#include <string>
#include <string_view>
#include <type_traits>


namespace ESearchCase
{
	enum Type
	{
		CaseSensitive,
		IgnoreCase,
	};
}

namespace ESearchDir
{
	enum Type
	{
		FromStart,
		FromEnd,
	};
}

class FString;
struct FStringFormatArg;
// Arguments of FString::Format (FStringFormatArg is defined in Misc/StringFormatArg.h).
using FStringFormatNamedArguments = TMap<FString, FStringFormatArg>;
using FStringFormatOrderedArguments = TArray<FStringFormatArg>;

namespace UE::Core::Private
{
	CORE_API FString PrintfImpl(const TCHAR* Fmt, const FFormatArg* Args, int32 NumArgs);
}

class CORE_API FString
{
public:
	using ElementType = TCHAR;
	using DataType = TArray<TCHAR>;

	FString() = default;
	FString(const FString&) = default;
	FString(FString&& Other) noexcept = default;
	FString& operator=(const FString&) = default;
	FString& operator=(FString&& Other) noexcept = default;

	FString(const TCHAR* Str) { AssignRange(Str, UE::Core::Private::TerminatedLength(Str)); }
	FString(const ANSICHAR* Str) { AssignUtf8(Str, UE::Core::Private::TerminatedLength(Str)); }
	FString(const UTF8CHAR* Str) { AssignUtf8(reinterpret_cast<const ANSICHAR*>(Str), UE::Core::Private::TerminatedLength(Str)); }
	// Counted constructors: Count units of Str (Str need not be terminated).
	FString(int32 Count, const TCHAR* Str) { AssignRange(Str, Count); }
	FString(int32 Count, const ANSICHAR* Str) { AssignUtf8(Str, Count); }
	explicit FString(std::u16string_view View) { AssignRange(View.data(), static_cast<int32>(View.size())); }
	explicit FString(std::string_view View) { AssignUtf8(View.data(), static_cast<int32>(View.size())); }
	// A copy with room for ExtraSlack more units.
	FString(const FString& Other, int32 ExtraSlack)
	{
		Reserve(Other.Len() + ExtraSlack);
		Append(Other);
	}

	static FString ConstructFromPtrSize(const TCHAR* Str, int32 Size) { return FString(Size, Str); }

	FString& operator=(const TCHAR* Str)
	{
		if (!Str || Str < Data.GetData() || Str >= Data.GetData() + Data.Num())
		{
			AssignRange(Str, UE::Core::Private::TerminatedLength(Str));
		}
		else
		{
			*this = FString(Str);
		}
		return *this;
	}

	// Access
	FORCEINLINE const TCHAR* operator*() const { return Data.Num() ? Data.GetData() : TEXT(""); }
	FORCEINLINE TCHAR& operator[](int32 Index) { check(Index >= 0 && Index <= Len()); return Data.GetData()[Index]; }
	FORCEINLINE const TCHAR& operator[](int32 Index) const { check(Index >= 0 && Index <= Len()); return (**this)[Index]; }
	FORCEINLINE DataType& GetCharArray() { return Data; }
	FORCEINLINE const DataType& GetCharArray() const { return Data; }
	FORCEINLINE int32 Len() const { return Data.Num() ? Data.Num() - 1 : 0; }
	FORCEINLINE bool IsEmpty() const { return Data.Num() <= 1; }
	FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }
	SIZE_T GetAllocatedSize() const { return Data.GetAllocatedSize(); }

	TCHAR* begin() { return Data.Num() ? Data.GetData() : nullptr; }
	TCHAR* end() { return Data.Num() ? Data.GetData() + Len() : nullptr; }
	// An empty string is the empty range (null, null): two evaluations of an empty literal need not
	// give the same object, so a range over "" could end at another one.
	const TCHAR* begin() const { return Data.Num() ? Data.GetData() : nullptr; }
	const TCHAR* end() const { return Data.Num() ? Data.GetData() + Len() : nullptr; }

	// Capacity
	void Empty(int32 Slack = 0)
	{
		if (Slack > 0)
		{
			Data.Empty(Slack + 1);
		}
		else
		{
			Data = DataType();
		}
	}
	void Reset(int32 NewReservedSize = 0) { Data.Reset(NewReservedSize ? NewReservedSize + 1 : 0); }
	void Shrink() { Data.Shrink(); }
	void Reserve(int32 CharacterCount) { Data.Reserve(CharacterCount > 0 ? CharacterCount + 1 : 0); }

	// Appending
	FString& Append(const TCHAR* Str, int32 Count);
	FString& Append(const TCHAR* Str) { return Append(Str, UE::Core::Private::TerminatedLength(Str)); }
	FString& Append(const FString& Str) { return Append(Str.Data.GetData(), Str.Len()); }
	FString& Append(const ANSICHAR* Str) { return Append(FString(Str)); }
	FString& AppendChars(const TCHAR* Str, int32 Count) { return Append(Str, Count); }
	FString& AppendChar(TCHAR C) { return Append(&C, 1); }
	FString& AppendInt(int32 Value);

	// printf-style appending.
	template <typename... ArgTypes>
	FString& Appendf(const TCHAR* Fmt, const ArgTypes&... Args)
	{
		return Append(Printf(Fmt, Args...));
	}

	FString& operator+=(const TCHAR* Str) { return Append(Str); }
	FString& operator+=(const ANSICHAR* Str) { return Append(Str); }
	FString& operator+=(const FString& Str) { return Append(Str); }
	FString& operator+=(TCHAR C) { return AppendChar(C); }
	FString& operator+=(ANSICHAR C) { return AppendChar(static_cast<TCHAR>(static_cast<unsigned char>(C))); }

	// Adds a '/' between the two parts unless one of them already has a separator there.
	void PathAppend(const TCHAR* Str, int32 StrLength);
	FString& operator/=(const TCHAR* Str) { PathAppend(Str, UE::Core::Private::TerminatedLength(Str)); return *this; }
	FString& operator/=(const FString& Str) { PathAppend(Str.Data.GetData(), Str.Len()); return *this; }
	FString& operator/=(const ANSICHAR* Str) { return *this /= FString(Str); }

	void InsertAt(int32 Index, TCHAR Character);
	void InsertAt(int32 Index, const FString& Characters);
	void RemoveAt(int32 Index, int32 Count = 1, FAllowShrinkingArg AllowShrinking = true);
	bool RemoveFromStart(const TCHAR* InPrefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	bool RemoveFromStart(const FString& InPrefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	bool RemoveFromEnd(const TCHAR* InSuffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	bool RemoveFromEnd(const FString& InSuffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);

	// Comparison
	bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	// The same against a terminated string (null reads as empty), without making an FString of it.
	bool Equals(const TCHAR* Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	// The order of the whole texts: by the first unit that differs, else the shorter first.
	int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;

	// Searching. StartPosition INDEX_NONE searches the whole string.
	int32 Find(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
	int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const
	{
		return FindRange(SubStr.Data.GetData(), SubStr.Len(), SearchCase, SearchDir, StartPosition);
	}
	bool Contains(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
	}
	bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
	}
	bool FindChar(TCHAR C, int32& Index) const;
	bool FindLastChar(TCHAR C, int32& Index) const;
	template <typename Predicate>
	int32 FindLastCharByPredicate(Predicate Pred, int32 Count) const
	{
		for (int32 i = (Count < Len() ? Count : Len()) - 1; i >= 0; --i)
		{
			if (Pred((**this)[i]))
			{
				return i;
			}
		}
		return INDEX_NONE;
	}
	template <typename Predicate>
	int32 FindLastCharByPredicate(Predicate Pred) const { return FindLastCharByPredicate(Pred, Len()); }

	bool StartsWith(const TCHAR* InPrefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool StartsWith(const FString& InPrefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const TCHAR* InSuffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& InSuffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;

	// Splits around the first (or last) occurrence of InS; false (outputs untouched) when absent.
	bool Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const;

	// Sub-strings (counts are clamped to the string).
	FString Left(int32 Count) const { return FString(ClampCount(Count), **this); }
	FString LeftChop(int32 Count) const { return FString(ClampCount(Len() - Count), **this); }
	FString Right(int32 Count) const
	{
		const int32 N = ClampCount(Count);
		return FString(N, **this + Len() - N);
	}
	FString RightChop(int32 Count) const
	{
		const int32 Start = ClampCount(Count);
		return FString(Len() - Start, **this + Start);
	}
	FString Mid(int32 Start, int32 Count = MAX_int32) const;
	void LeftInline(int32 Count, FAllowShrinkingArg AllowShrinking = true);
	void LeftChopInline(int32 Count, FAllowShrinkingArg AllowShrinking = true);
	void RightInline(int32 Count, FAllowShrinkingArg AllowShrinking = true);
	void RightChopInline(int32 Count, FAllowShrinkingArg AllowShrinking = true);
	void MidInline(int32 Start, int32 Count = MAX_int32, FAllowShrinkingArg AllowShrinking = true);

	// Trimming of white space and quotes.
	FString TrimStart() const&;
	FString TrimStart() &&;
	void TrimStartInline();
	FString TrimEnd() const&;
	FString TrimEnd() &&;
	void TrimEndInline();
	FString TrimStartAndEnd() const&;
	FString TrimStartAndEnd() &&;
	void TrimStartAndEndInline();
	// Removes a leading and/or a trailing double quote.
	FString TrimQuotes(bool* bQuotesRemoved = nullptr) const;
	void TrimQuotesInline(bool* bQuotesRemoved = nullptr);
	FString TrimChar(TCHAR CharacterToTrim, bool* bCharRemoved = nullptr) const;
	void TrimCharInline(TCHAR CharacterToTrim, bool* bCharRemoved = nullptr);

	// Case
	FString ToUpper() const&;
	FString ToUpper() &&;
	void ToUpperInline();
	FString ToLower() const&;
	FString ToLower() &&;
	void ToLowerInline();

	FString LeftPad(int32 ChCount) const;
	FString RightPad(int32 ChCount) const;

	// Replacement. An empty From leaves the string as it is.
	FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const&;
	FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) &&;
	int32 ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	void ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive);
	// Puts a backslash before every double quote that has none.
	FString ReplaceQuotesWithEscapedQuotes() const;
	// Writes \\ \n \r \t \' \" for backslash, line feed, carriage return, tab and quotes; and back.
	FString ReplaceCharWithEscapedChar() const;
	FString ReplaceEscapedCharWithChar() const;
	void ReplaceCharWithEscapedCharInline() { *this = ReplaceCharWithEscapedChar(); }
	void ReplaceEscapedCharWithCharInline() { *this = ReplaceEscapedCharWithChar(); }
	// '*' matches any run of characters, '?' any one character.
	bool MatchesWildcard(const FString& Wildcard, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;

	// Splitting into parts. Return the number of parts; OutArray is replaced.
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty = true) const;
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* Delimiters, int32 NumDelimiters, bool bCullEmpty = true) const;
	int32 ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelimiter = nullptr, bool bCullEmpty = true) const;
	int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;

	FString Reverse() const;
	void ReverseString();

	bool IsNumeric() const;
	bool ToBool() const { return FCString::ToBool(**this); }

	// Formatting
	template <typename... ArgTypes>
	static FString Printf(const TCHAR* Fmt, const ArgTypes&... Args)
	{
		const UE::Core::Private::FFormatArg ArgArray[] = {UE::Core::Private::MakeFormatArg(Args)..., UE::Core::Private::FFormatArg()};
		return UE::Core::Private::PrintfImpl(Fmt, ArgArray, static_cast<int32>(sizeof...(Args)));
	}

	// Fills "{Name}" / "{0}" arguments (include Misc/StringFormatArg.h to build them); a backtick
	// escapes a brace; arguments not given stay as written.
	static FString Format(const TCHAR* InFormatString, const FStringFormatNamedArguments& InNamedArguments);
	static FString Format(const TCHAR* InFormatString, const FStringFormatOrderedArguments& InOrderedArguments);

	static FString FromInt(int32 Num);
	// The engine's float text: "%f", then trailing zeros removed while more than
	// MinFractionalDigits remain (0 removes the point too); zero is never negative.
	static FString SanitizeFloat(double InFloat, int32 InMinFractionalDigits = 1);
	static FString Chr(TCHAR Ch);
	static FString ChrN(int32 NumCharacters, TCHAR Char);
	// 1234567 -> "1,234,567"
	static FString FormatAsNumber(int32 InNumber);

	// Two upper-case hex digits per byte.
	static FString FromHexBlob(const uint8* SrcBuffer, uint32 SrcSize);
	static bool ToHexBlob(const FString& Source, uint8* DestBuffer, uint32 DestSize);
	// Three decimal digits per byte.
	static FString FromBlob(const uint8* SrcBuffer, uint32 SrcSize);
	static bool ToBlob(const FString& Source, uint8* DestBuffer, uint32 DestSize);

	template <typename RangeType>
	static FString Join(const RangeType& Range, const TCHAR* Separator)
	{
		FString Result;
		bool bFirst = true;
		for (const auto& Element : Range)
		{
			if (!bFirst)
			{
				Result += Separator;
			}
			bFirst = false;
			Result += Element;
		}
		return Result;
	}

	template <typename RangeType, typename ProjectionType>
	static FString JoinBy(const RangeType& Range, const TCHAR* Separator, ProjectionType Proj)
	{
		FString Result;
		bool bFirst = true;
		for (const auto& Element : Range)
		{
			if (!bFirst)
			{
				Result += Separator;
			}
			bFirst = false;
			Result += Proj(Element);
		}
		return Result;
	}

	// The text as UTF-16 std::u16string_view (valid while the string is unchanged).
	std::u16string_view View() const { return std::u16string_view(**this, static_cast<size_t>(Len())); }

private:
	void AssignRange(const TCHAR* Str, int32 Count);
	void AssignUtf8(const ANSICHAR* Str, int32 Count);
	int32 ClampCount(int32 Count) const { return Count < 0 ? 0 : (Count > Len() ? Len() : Count); }
	int32 FindRange(const TCHAR* SubStr, int32 SubLen, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const;

	DataType Data;
};

// Case-insensitive comparison, as the engine's operators, of the whole text (a zero unit inside an
// FString is compared as any other unit; a terminated string ends at its zero, null reads as empty).
CORE_API bool operator==(const FString& A, const FString& B);
CORE_API bool operator==(const FString& A, const TCHAR* B);
inline bool operator==(const TCHAR* A, const FString& B) { return B == A; }
inline bool operator!=(const FString& A, const FString& B) { return !(A == B); }
inline bool operator!=(const FString& A, const TCHAR* B) { return !(A == B); }
inline bool operator!=(const TCHAR* A, const FString& B) { return !(B == A); }
inline bool operator<(const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; }
CORE_API bool operator<(const FString& A, const TCHAR* B);
CORE_API bool operator<(const TCHAR* A, const FString& B);
inline bool operator>(const FString& A, const FString& B) { return B < A; }
inline bool operator<=(const FString& A, const FString& B) { return !(B < A); }
inline bool operator>=(const FString& A, const FString& B) { return !(A < B); }

// Case-insensitive hash, matching operator==.
CORE_API uint32 GetTypeHash(const FString& S);

inline FString operator+(const FString& A, const FString& B)
{
	FString Result(A, B.Len());
	Result.Append(B);
	return Result;
}
inline FString operator+(FString&& A, const FString& B)
{
	A.Append(B);
	return static_cast<FString&&>(A);
}
inline FString operator+(const FString& A, const TCHAR* B)
{
	FString Result(A, UE::Core::Private::TerminatedLength(B));
	Result.Append(B);
	return Result;
}
inline FString operator+(FString&& A, const TCHAR* B)
{
	A.Append(B);
	return static_cast<FString&&>(A);
}
inline FString operator+(const TCHAR* A, const FString& B)
{
	FString Result(A);
	Result.Append(B);
	return Result;
}
inline FString operator+(const TCHAR* A, FString&& B)
{
	B.InsertAt(0, FString(A));
	return static_cast<FString&&>(B);
}
inline FString operator+(const FString& A, const ANSICHAR* B) { return A + FString(B); }
inline FString operator+(FString&& A, const ANSICHAR* B)
{
	A.Append(B);
	return static_cast<FString&&>(A);
}
inline FString operator+(const ANSICHAR* A, const FString& B) { return FString(A) + B; }

inline FString operator/(const FString& A, const FString& B)
{
	FString Result(A, B.Len() + 1);
	Result /= B;
	return Result;
}
inline FString operator/(FString&& A, const FString& B)
{
	A /= B;
	return static_cast<FString&&>(A);
}
inline FString operator/(const FString& A, const TCHAR* B)
{
	FString Result(A, UE::Core::Private::TerminatedLength(B) + 1);
	Result /= B;
	return Result;
}
inline FString operator/(FString&& A, const TCHAR* B)
{
	A /= B;
	return static_cast<FString&&>(A);
}
inline FString operator/(const TCHAR* A, const FString& B)
{
	FString Result(A);
	Result /= B;
	return Result;
}

// Upper-case hex text of bytes, and its inverse (returns the number of bytes written).
CORE_API FString BytesToHex(const uint8* In, int32 Count);
CORE_API FString BytesToHexLower(const uint8* In, int32 Count);
CORE_API int32 HexToBytes(const FString& HexString, uint8* OutBytes);
// Each byte as the character (byte + 1), and back (the engine's compact byte-string form).
CORE_API FString BytesToString(const uint8* In, int32 Count);
CORE_API int32 StringToBytes(const FString& String, uint8* OutBytes, int32 MaxBufferSize);
inline bool CheckTCharIsHex(const TCHAR Char) { return FChar::IsHexDigit(Char); }
inline uint8 TCharToNibble(const TCHAR Hex)
{
	if (Hex >= '0' && Hex <= '9') return static_cast<uint8>(Hex - '0');
	if (Hex >= 'A' && Hex <= 'F') return static_cast<uint8>(Hex - 'A' + 10);
	if (Hex >= 'a' && Hex <= 'f') return static_cast<uint8>(Hex - 'a' + 10);
	return 0;
}

// Conversions between values and text.
inline FString LexToString(const FString& Str) { return Str; }
inline FString LexToString(FString&& Str) { return static_cast<FString&&>(Str); }
inline FString LexToString(const TCHAR* Str) { return FString(Str); }
inline FString LexToString(bool Value) { return Value ? FString(TEXT("true")) : FString(TEXT("false")); }
inline FString LexToString(int8 Value) { return FString::Printf(TEXT("%d"), Value); }
inline FString LexToString(uint8 Value) { return FString::Printf(TEXT("%u"), Value); }
inline FString LexToString(int16 Value) { return FString::Printf(TEXT("%d"), Value); }
inline FString LexToString(uint16 Value) { return FString::Printf(TEXT("%u"), Value); }
inline FString LexToString(int32 Value) { return FString::Printf(TEXT("%d"), Value); }
inline FString LexToString(uint32 Value) { return FString::Printf(TEXT("%u"), Value); }
inline FString LexToString(long Value) { return FString::Printf(TEXT("%lld"), Value); }
inline FString LexToString(unsigned long Value) { return FString::Printf(TEXT("%llu"), Value); }
inline FString LexToString(long long Value) { return FString::Printf(TEXT("%lld"), Value); }
inline FString LexToString(unsigned long long Value) { return FString::Printf(TEXT("%llu"), Value); }
inline FString LexToString(float Value) { return FString::Printf(TEXT("%f"), Value); }
inline FString LexToString(double Value) { return FString::Printf(TEXT("%f"), Value); }
inline FString LexToSanitizedString(float Value) { return FString::SanitizeFloat(Value); }
inline FString LexToSanitizedString(double Value) { return FString::SanitizeFloat(Value); }

inline void LexFromString(FString& Out, const TCHAR* Str) { Out = Str; }
inline void LexFromString(bool& Out, const TCHAR* Str) { Out = FCString::ToBool(Str); }
inline void LexFromString(int8& Out, const TCHAR* Str) { Out = static_cast<int8>(FCString::Atoi(Str)); }
inline void LexFromString(uint8& Out, const TCHAR* Str) { Out = static_cast<uint8>(FCString::Atoi(Str)); }
inline void LexFromString(int16& Out, const TCHAR* Str) { Out = static_cast<int16>(FCString::Atoi(Str)); }
inline void LexFromString(uint16& Out, const TCHAR* Str) { Out = static_cast<uint16>(FCString::Atoi(Str)); }
inline void LexFromString(int32& Out, const TCHAR* Str) { Out = FCString::Atoi(Str); }
inline void LexFromString(uint32& Out, const TCHAR* Str) { Out = static_cast<uint32>(FCString::Strtoui64(Str, nullptr, 10)); }
inline void LexFromString(long& Out, const TCHAR* Str) { Out = static_cast<long>(FCString::Atoi64(Str)); }
inline void LexFromString(unsigned long& Out, const TCHAR* Str) { Out = static_cast<unsigned long>(FCString::Strtoui64(Str, nullptr, 10)); }
inline void LexFromString(long long& Out, const TCHAR* Str) { Out = FCString::Atoi64(Str); }
inline void LexFromString(unsigned long long& Out, const TCHAR* Str) { Out = FCString::Strtoui64(Str, nullptr, 10); }
inline void LexFromString(float& Out, const TCHAR* Str) { Out = FCString::Atof(Str); }
inline void LexFromString(double& Out, const TCHAR* Str) { Out = FCString::Atod(Str); }
template <typename T>
inline void LexFromString(T& Out, const FString& Str) { LexFromString(Out, *Str); }

// Parses the whole of Str (surrounding white space allowed) as a number or bool; false, Out
// untouched, when the text is not entirely that.
CORE_API bool LexTryParseString(int32& Out, const TCHAR* Str);
CORE_API bool LexTryParseString(uint32& Out, const TCHAR* Str);
CORE_API bool LexTryParseString(int64& Out, const TCHAR* Str);
CORE_API bool LexTryParseString(uint64& Out, const TCHAR* Str);
CORE_API bool LexTryParseString(float& Out, const TCHAR* Str);
CORE_API bool LexTryParseString(double& Out, const TCHAR* Str);
CORE_API bool LexTryParseString(bool& Out, const TCHAR* Str);

// FName: a case-insensitive, interned name with an optional number suffix. "Foo_3" is stored as
// the base "Foo" and the internal number 4 (0 means "no number"). The process-wide name table keeps
// the first casing registered for each name; it is safe to use from any thread.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

enum EName : uint32
{
	NAME_None = 0,
};

enum EFindName
{
	FNAME_Find, // only look the name up; a name not yet registered gives NAME_None
	FNAME_Add,  // register the name when it is new
};

#define NAME_NO_NUMBER_INTERNAL 0
#define NAME_EXTERNAL_TO_INTERNAL(x) ((x) + 1)
#define NAME_INTERNAL_TO_EXTERNAL(x) ((x) - 1)
// Names are limited to this many characters (longer ones are cut).
#define NAME_SIZE 1024

class CORE_API FName
{
public:
	constexpr FName() = default;
	constexpr FName(EName) {}
	FName(const TCHAR* Name, EFindName FindType = FNAME_Add);
	FName(const ANSICHAR* Name, EFindName FindType = FNAME_Add);
	FName(const FString& Name, EFindName FindType = FNAME_Add);
	FName(int32 Len, const TCHAR* Name, EFindName FindType = FNAME_Add);
	// InNumber is the internal number: FName(TEXT("Foo"), 4) is "Foo_3".
	FName(const TCHAR* Name, int32 InNumber, EFindName FindType = FNAME_Add);
	FName(FName Other, int32 InNumber) : ComparisonIndex(Other.ComparisonIndex), Number(InNumber) {}
	constexpr FName(EName, int32 InNumber) : Number(InNumber) {}

	FString ToString() const;
	void ToString(FString& Out) const;
	void AppendString(FString& Out) const;
	FString GetPlainNameString() const;
	uint32 GetStringLength() const { return static_cast<uint32>(ToString().Len()); }

	int32 GetNumber() const { return Number; }
	void SetNumber(int32 NewNumber) { Number = NewNumber; }
	uint32 GetComparisonIndex() const { return ComparisonIndex; }
	uint32 GetDisplayIndex() const { return ComparisonIndex; }

	bool IsNone() const { return ComparisonIndex == 0 && Number == NAME_NO_NUMBER_INTERNAL; }
	bool IsValid() const;

	bool operator==(const FName& Other) const { return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number; }
	bool operator!=(const FName& Other) const { return !(*this == Other); }
	bool operator==(EName Other) const { return ComparisonIndex == static_cast<uint32>(Other) && Number == 0; }
	bool operator!=(EName Other) const { return !(*this == Other); }
	// Case-insensitive comparison with text (number suffix included).
	bool operator==(const TCHAR* Other) const;
	bool operator!=(const TCHAR* Other) const { return !(*this == Other); }
	bool IsEqual(const FName& Other) const { return *this == Other; }

	// Order by table index (fast, not alphabetical) or by text (case-insensitive) then number.
	bool FastLess(const FName& Other) const
	{
		return ComparisonIndex != Other.ComparisonIndex ? ComparisonIndex < Other.ComparisonIndex : Number < Other.Number;
	}
	bool LexicalLess(const FName& Other) const { return Compare(Other) < 0; }
	bool operator<(const FName& Other) const { return LexicalLess(Other); }
	int32 Compare(const FName& Other) const;
	int32 CompareIndexes(const FName& Other) const
	{
		return ComparisonIndex != Other.ComparisonIndex ? (ComparisonIndex < Other.ComparisonIndex ? -1 : 1) : 0;
	}

	// Keyed: a name's number comes from outside as it is (bone names numbered b_65535, b_131071, ...).
	friend uint32 GetTypeHash(const FName& Name) { return UE::Core::KeyedHashOfWords(Name.ComparisonIndex, static_cast<uint32>(Name.Number)); }

private:
	void Init(const TCHAR* Name, int32 Len, int32 InNumber, bool bSplitNumber, EFindName FindType);

	uint32 ComparisonIndex = 0;
	int32 Number = NAME_NO_NUMBER_INTERNAL;
};

struct FNameFastLess
{
	bool operator()(const FName& A, const FName& B) const { return A.FastLess(B); }
};

struct FNameLexicalLess
{
	bool operator()(const FName& A, const FName& B) const { return A.LexicalLess(B); }
};

inline FString LexToString(const FName& Name) { return Name.ToString(); }
inline void LexFromString(FName& Name, const TCHAR* Str) { Name = FName(Str); }

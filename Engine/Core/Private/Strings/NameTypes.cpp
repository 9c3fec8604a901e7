// The process-wide name table behind FName.
#include "UObject/NameTypes.h"

#include "Misc/Crc.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace
{
	// Names come from documents and peers too: their table uses the string hash no sender can aim.
	struct FNameKeyHash
	{
		size_t operator()(const std::u16string& Key) const { return FCrc::Strihash_DEPRECATED(int32(Key.size()), Key.data()); }
	};

	class FNameTable
	{
	public:
		// Never destroyed: names are read until the process ends, also by worker threads that are
		// still finishing while static destructors run.
		static FNameTable& Get()
		{
			static FNameTable* Table = new FNameTable();
			return *Table;
		}

		// Index of the plain name (case-insensitive); 0 when absent and FindType is FNAME_Find.
		uint32 FindOrAdd(const TCHAR* Name, int32 Len, EFindName FindType)
		{
			std::u16string Key(static_cast<size_t>(Len), u'\0');
			for (int32 i = 0; i < Len; ++i)
			{
				Key[static_cast<size_t>(i)] = FChar::ToLower(Name[i]);
			}
			{
				std::shared_lock Lock(Mutex);
				const auto It = Index.find(Key);
				if (It != Index.end())
				{
					return It->second;
				}
			}
			if (FindType == FNAME_Find)
			{
				return 0;
			}
			std::unique_lock Lock(Mutex);
			const auto It = Index.find(Key);
			if (It != Index.end())
			{
				return It->second;
			}
			const uint32 NewIndex = static_cast<uint32>(Entries.size());
			Entries.emplace_back(Len, Name);
			Index.emplace(std::move(Key), NewIndex);
			return NewIndex;
		}

		FString GetDisplay(uint32 EntryIndex)
		{
			std::shared_lock Lock(Mutex);
			return EntryIndex < Entries.size() ? Entries[EntryIndex] : FString();
		}

		bool IsValidIndex(uint32 EntryIndex)
		{
			std::shared_lock Lock(Mutex);
			return EntryIndex < Entries.size();
		}

	private:
		FNameTable()
		{
			Entries.emplace_back(TEXT("None"));
			Index.emplace(u"none", 0);
		}

		std::shared_mutex Mutex;
		std::deque<FString> Entries;
		std::unordered_map<std::u16string, uint32, FNameKeyHash> Index;
	};

	// Splits a trailing "_<digits>" off Name (the engine's rule: no leading zero unless the number
	// is a single digit, and it must fit in int32). Returns the internal number, or 0.
	int32 SplitNumber(const TCHAR* Name, int32& InOutLen)
	{
		const int32 Len = InOutLen;
		int32 Digits = 0;
		while (Digits < Len && FChar::IsDigit(Name[Len - 1 - Digits]))
		{
			++Digits;
		}
		if (Digits == 0 || Digits > 10 || Len - Digits - 1 <= 0 || Name[Len - Digits - 1] != TCHAR('_'))
		{
			return 0;
		}
		const TCHAR* FirstDigit = Name + Len - Digits;
		if (Digits > 1 && *FirstDigit == TCHAR('0'))
		{
			return 0;
		}
		int64 Value = 0;
		for (int32 i = 0; i < Digits; ++i)
		{
			Value = Value * 10 + (FirstDigit[i] - TCHAR('0'));
		}
		if (Value >= 0x7fffffff)
		{
			return 0;
		}
		InOutLen = Len - Digits - 1;
		return static_cast<int32>(Value + 1);
	}
}

void FName::Init(const TCHAR* Name, int32 Len, int32 InNumber, bool bSplitNumber, EFindName FindType)
{
	ComparisonIndex = 0;
	Number = NAME_NO_NUMBER_INTERNAL;
	if (!Name || Len <= 0)
	{
		return;
	}
	if (Len >= NAME_SIZE)
	{
		Len = NAME_SIZE - 1;
	}
	if (bSplitNumber)
	{
		InNumber = SplitNumber(Name, Len);
	}
	const uint32 Found = FNameTable::Get().FindOrAdd(Name, Len, FindType);
	if (Found == 0 && FindType == FNAME_Find && !(Len == 4 && FCString::Strnicmp(Name, TEXT("None"), 4) == 0))
	{
		return; // unknown name: NAME_None
	}
	ComparisonIndex = Found;
	Number = InNumber;
}

FName::FName(const TCHAR* Name, EFindName FindType)
{
	Init(Name, UE::Core::Private::TerminatedLength(Name), 0, true, FindType);
}

FName::FName(const ANSICHAR* Name, EFindName FindType)
{
	const FString Wide(Name);
	Init(*Wide, Wide.Len(), 0, true, FindType);
}

FName::FName(const FString& Name, EFindName FindType)
{
	Init(*Name, Name.Len(), 0, true, FindType);
}

FName::FName(int32 Len, const TCHAR* Name, EFindName FindType)
{
	Init(Name, Len, 0, true, FindType);
}

FName::FName(const TCHAR* Name, int32 InNumber, EFindName FindType)
{
	Init(Name, UE::Core::Private::TerminatedLength(Name), InNumber, false, FindType);
}

FString FName::GetPlainNameString() const
{
	return FNameTable::Get().GetDisplay(ComparisonIndex);
}

void FName::AppendString(FString& Out) const
{
	Out += GetPlainNameString();
	if (Number != NAME_NO_NUMBER_INTERNAL)
	{
		Out += TEXT("_");
		Out += FString::Printf(TEXT("%d"), NAME_INTERNAL_TO_EXTERNAL(Number));
	}
}

void FName::ToString(FString& Out) const
{
	Out.Reset();
	AppendString(Out);
}

FString FName::ToString() const
{
	FString Out;
	AppendString(Out);
	return Out;
}

bool FName::IsValid() const
{
	return FNameTable::Get().IsValidIndex(ComparisonIndex);
}

bool FName::operator==(const TCHAR* Other) const
{
	const int32 Len = UE::Core::Private::TerminatedLength(Other);
	if (Len == 0)
	{
		return IsNone();
	}
	const FName OtherName(Other, FNAME_Find);
	if (OtherName.IsNone())
	{
		return IsNone() && FCString::Stricmp(Other, TEXT("None")) == 0;
	}
	return *this == OtherName;
}

int32 FName::Compare(const FName& Other) const
{
	if (ComparisonIndex != Other.ComparisonIndex)
	{
		const int32 Result = FCString::Stricmp(*GetPlainNameString(), *Other.GetPlainNameString());
		if (Result != 0)
		{
			return Result;
		}
	}
	return Number < Other.Number ? -1 : (Number > Other.Number ? 1 : 0);
}

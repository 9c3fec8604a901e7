#include "Serialization/JsonTopLevelScan.h"

#include "JsonGlobals.h"
#include "JsonNamesGivenTwice.h"
#include "JsonScanner.h"

#include <cstring>

namespace
{
	// A scanner sink that keeps only what the top-level object's members are: the depth it is at, and
	// the name of the member whose value comes next (copied: the scanner's buffer is reused by the
	// value); and, when it refuses names given twice, the names of the open objects.
	class FTopLevelSink
	{
	public:
		FTopLevelSink(TFunctionRef<bool(const FJsonTopLevelMember&)> InOnMember, bool bInRefuseTwice) : OnMember(InOnMember), bRefuseTwice(bInRefuseTwice) {}

		void BeginObject()
		{
			Member(EJson::Object);
			bObject = bObject || Depth == 0;
			++Depth;
			if (bRefuseTwice)
			{
				Marks.Add(Kept.Num());
				Names.BeginObject();
			}
		}
		void BeginArray()
		{
			Member(EJson::Array);
			++Depth;
		}
		void EndObject()
		{
			--Depth;
			if (bRefuseTwice)
			{
				Names.EndObject();
				// A closed object's names are never compared again.
				Kept.SetNum(Marks.Pop(false), false);
			}
		}
		void EndArray() { --Depth; }

		bool Key(const TCHAR* Chars, int32 Len)
		{
			if (bRefused)
			{
				return false;
			}
			if (bRefuseTwice)
			{
				const int32 At = Kept.AddUninitialized(Len + 2);
				TCHAR* const Out = Kept.GetData() + At;
				Out[0] = TCHAR(uint32(Len) & 0xFFFFu);
				Out[1] = TCHAR(uint32(Len) >> 16);
				std::memcpy(Out + 2, Chars, sizeof(TCHAR) * size_t(Len));
				if (!Names.IsNew(Kept.GetData(), At))
				{
					bNamedTwice = true;
					return false;
				}
				// The top level's names stay kept to its end: its members are handed out from there.
				NameAt = At + 2;
			}
			if (Depth == 1)
			{
				if (!bRefuseTwice)
				{
					Name.Reset();
					Name.Append(Chars, Len);
				}
				NameLen = Len;
				bNamed = true;
			}
			return true;
		}

		void String(const TCHAR* Chars, int32 Len)
		{
			if (bNamed && Depth == 1)
			{
				Current.String = Chars;
				Current.StringLen = Len;
				Member(EJson::String);
			}
		}
		void Number(double Value, const TCHAR*, const TCHAR*)
		{
			Current.Number = Value;
			Member(EJson::Number);
		}
		void Boolean(bool bValue)
		{
			Current.bBoolean = bValue;
			Member(EJson::Boolean);
		}
		void Null() { Member(EJson::Null); }

		bool IsObject() const { return bObject; }
		bool IsRefused() const { return bRefused; }
		bool IsNamedTwice() const { return bNamedTwice; }

	private:
		// The value of the member just named, when the scan is at the top level's depth.
		void Member(EJson Type)
		{
			if (!bNamed || Depth != 1)
			{
				return;
			}
			bNamed = false;
			Current.Name = bRefuseTwice ? Kept.GetData() + NameAt : Name.GetData();
			Current.NameLen = NameLen;
			Current.Type = Type;
			bRefused = bRefused || !OnMember(Current);
			Current = FJsonTopLevelMember();
		}

		TFunctionRef<bool(const FJsonTopLevelMember&)> OnMember;
		// The name of the member whose value comes next: in Name, or at NameAt of Kept.
		TArray<TCHAR, TInlineAllocator<32>> Name;
		int32 NameAt = 0;
		int32 NameLen = 0;
		FJsonTopLevelMember Current;
		int32 Depth = 0;
		bool bNamed = false;
		bool bObject = false;
		bool bRefused = false;
		const bool bRefuseTwice;
		bool bNamedTwice = false;
		// The open objects' names (as FJsonNamesGivenTwice keeps them), and where the names of each
		// open object start.
		TArray<TCHAR, TInlineAllocator<512>> Kept;
		TArray<int32, TInlineAllocator<16>> Marks;
		UE::Json::Private::FJsonNamesGivenTwice Names;
	};
}

bool FJsonTopLevelMember::NameIs(const TCHAR* Other) const
{
	const int32 OtherLen = FCString::Strlen(Other);
	if (OtherLen != NameLen)
	{
		return false;
	}
	for (int32 Index = 0; Index < NameLen; ++Index)
	{
		if (Name[Index] != Other[Index] && FChar::ToLower(Name[Index]) != FChar::ToLower(Other[Index]))
		{
			return false;
		}
	}
	return true;
}

bool FJsonTopLevelMember::StringIs(const TCHAR* Other) const
{
	return Type == EJson::String && FCString::Strlen(Other) == StringLen && std::memcmp(String, Other, size_t(StringLen) * sizeof(TCHAR)) == 0;
}

bool FJsonTopLevelScan::Scan(const FString& Text, TFunctionRef<bool(const FJsonTopLevelMember&)> OnMember, EFlags Flags, bool* bOutNamedTwice)
{
	FTopLevelSink Sink(OnMember, EnumHasAnyFlags(Flags, EFlags::RefuseNamesGivenTwice));
	const TCHAR* const Begin = Text.Len() ? *Text : nullptr;
	UE::Json::Private::TJsonScanner<FTopLevelSink> Scanner(Begin, Begin ? Begin + Text.Len() : nullptr, Sink, UE::Json::GetMaxReadNesting());
	const bool bScanned = Scanner.Scan();
	if (bOutNamedTwice)
	{
		*bOutNamedTwice = Sink.IsNamedTwice();
	}
	return bScanned && Sink.IsObject() && !Sink.IsRefused();
}

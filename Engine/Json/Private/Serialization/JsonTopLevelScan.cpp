#include "Serialization/JsonTopLevelScan.h"

#include "JsonGlobals.h"
#include "JsonScanner.h"

#include <cstring>

namespace
{
	// A scanner sink that keeps only what the top-level object's members are: the depth it is at, and
	// the name of the member whose value comes next (copied: the scanner's buffer is reused by the value).
	class FTopLevelSink
	{
	public:
		explicit FTopLevelSink(TFunctionRef<bool(const FJsonTopLevelMember&)> InOnMember) : OnMember(InOnMember) {}

		void BeginObject()
		{
			Member(EJson::Object);
			bObject = bObject || Depth == 0;
			++Depth;
		}
		void BeginArray()
		{
			Member(EJson::Array);
			++Depth;
		}
		void EndObject() { --Depth; }
		void EndArray() { --Depth; }

		bool Key(const TCHAR* Chars, int32 Len)
		{
			if (bRefused)
			{
				return false;
			}
			if (Depth == 1)
			{
				Name.Reset();
				Name.Append(Chars, Len);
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

	private:
		// The value of the member just named, when the scan is at the top level's depth.
		void Member(EJson Type)
		{
			if (!bNamed || Depth != 1)
			{
				return;
			}
			bNamed = false;
			Current.Name = Name.GetData();
			Current.NameLen = Name.Num();
			Current.Type = Type;
			bRefused = bRefused || !OnMember(Current);
			Current = FJsonTopLevelMember();
		}

		TFunctionRef<bool(const FJsonTopLevelMember&)> OnMember;
		TArray<TCHAR, TInlineAllocator<32>> Name;
		FJsonTopLevelMember Current;
		int32 Depth = 0;
		bool bNamed = false;
		bool bObject = false;
		bool bRefused = false;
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

bool FJsonTopLevelScan::Scan(const FString& Text, TFunctionRef<bool(const FJsonTopLevelMember&)> OnMember)
{
	FTopLevelSink Sink(OnMember);
	const TCHAR* const Begin = Text.Len() ? *Text : nullptr;
	UE::Json::Private::TJsonScanner<FTopLevelSink> Scanner(Begin, Begin ? Begin + Text.Len() : nullptr, Sink, UE::Json::GetMaxReadNesting());
	return Scanner.Scan() && Sink.IsObject() && !Sink.IsRefused();
}

/*
 * Turns loosely typed JSON fields into text, booleans and numbers, writes and reads condensed
 * JSON, and works out the relay address and peer colours for the collaboration code. The field
 * readers follow one pattern: a missing object, a missing field or an unusable type gives the
 * caller's default, so one bad field does not spoil a whole message. JsonString hands scalars to
 * JsonText, which prints numbers through NumberText. Nothing is remembered between calls; the
 * relay address is read from the engine configuration each time.
 */
#include "Managers/VornicCollab.h"

#include "Misc/ConfigCacheIni.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace VornicCollab
{
	// Tries 15, 16 and then 17 significant digits and keeps the first text that reads back as the
	// same double: 0.1 stays "0.1", while 0.1 + 0.2 needs all 17 digits and gives
	// "0.30000000000000004".
	FString NumberText(double Value)
	{
		// NaN is not equal to itself, so the read-back test below could never accept a text for
		// it.
		if (!std::isfinite(Value))
		{
			return FString::SanitizeFloat(Value);
		}
		char Buffer[64];
		for (const char* Format : {"%.15g", "%.16g", "%.17g"})
		{
			std::snprintf(Buffer, sizeof(Buffer), Format, Value);
			if (std::strtod(Buffer, nullptr) == Value)
			{
				break;
			}
		}
		return FString(UTF8_TO_TCHAR(Buffer));
	}

	// Hyphens are kept, so the same GUID written with and without them gives two different keys.
	FString NormGuid(const FString& Text)
	{
		FString Out = Text.TrimStartAndEnd().ToLower();
		Out.ReplaceInline(TEXT("{"), TEXT(""));
		Out.ReplaceInline(TEXT("}"), TEXT(""));
		return Out;
	}

	FString JsonText(const TSharedPtr<FJsonValue>& Value, const FString& Default)
	{
		if (!Value.IsValid())
		{
			return Default;
		}
		switch (Value->Type)
		{
		case EJson::String:
			return Value->AsString();
		case EJson::Number:
			return NumberText(Value->AsNumber());
		case EJson::Boolean:
			return Value->AsBool() ? TEXT("true") : TEXT("false");
		default:
			return Default;
		}
	}

	bool JsonBool(const TSharedPtr<FJsonObject>& Object, const FString& Field, bool bDefault)
	{
		const TSharedPtr<FJsonValue> Value = Object.IsValid() ? Object->TryGetField(Field) : nullptr;
		if (!Value.IsValid())
		{
			return bDefault;
		}
		switch (Value->Type)
		{
		case EJson::Boolean:
			return Value->AsBool();
		case EJson::Number:
			return Value->AsNumber() != 0.0;
		case EJson::String:
			// Text other than "true" or "1" counts as false and not as bDefault: "yes" gives
			// false.
			return Value->AsString().Equals(TEXT("true"), ESearchCase::IgnoreCase) || Value->AsString() == TEXT("1");
		default:
			return bDefault;
		}
	}

	double JsonNumber(const TSharedPtr<FJsonObject>& Object, const FString& Field, double Default)
	{
		const TSharedPtr<FJsonValue> Value = Object.IsValid() ? Object->TryGetField(Field) : nullptr;
		if (!Value.IsValid())
		{
			return Default;
		}
		switch (Value->Type)
		{
		case EJson::Number:
			return Value->AsNumber();
		case EJson::Boolean:
			return Value->AsBool() ? 1.0 : 0.0;
		case EJson::String:
		{
			const FTCHARToUTF8 Utf8(*Value->AsString());
			const char* Begin = Utf8.Get();
			char* End = nullptr;
			const double Parsed = std::strtod(Begin, &End);
			// The whole text has to be a number: "12.5" gives 12.5, while "12.5m" and an empty
			// text give Default.
			return End != Begin && *End == '\0' ? Parsed : Default;
		}
		default:
			return Default;
		}
	}

	FString JsonString(const TSharedPtr<FJsonObject>& Object, const FString& Field, const FString& Default)
	{
		const TSharedPtr<FJsonValue> Value = Object.IsValid() ? Object->TryGetField(Field) : nullptr;
		if (!Value.IsValid() || Value->IsNull() || Value->Type == EJson::Array || Value->Type == EJson::Object)
		{
			return Default;
		}
		return JsonText(Value, Default);
	}

	bool IsTracing()
	{
		return false;
	}

	void Trace(const FString& Line)
	{
		(void)Line;
	}

	FString TraceText(const FString& Text)
	{
		constexpr int32 MaxLen = 80;
		return Text.Len() <= MaxLen ? Text : Text.Left(MaxLen) + TEXT("...");
	}

	FString ToJson(const TSharedRef<FJsonObject>& Object)
	{
		FString Text;
		const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
		FJsonSerializer::Serialize(Object, Writer);
		return Text;
	}

	TSharedPtr<FJsonObject> FromJson(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object))
		{
			return nullptr;
		}
		return Object;
	}

	// A complete RelayUrl wins over RelayHost, from which an address is built. A value of spaces
	// counts as not set, and the result is empty when neither is set.
	FString GetRelayUrl()
	{
		static const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.Collab");
		FString Url;
		if (!GConfig)
		{
			return Url;
		}
		if (GConfig->GetString(Section, TEXT("RelayUrl"), Url, GEngineIni) && !Url.TrimStartAndEnd().IsEmpty())
		{
			return Url.TrimStartAndEnd();
		}
		FString Host;
		if (GConfig->GetString(Section, TEXT("RelayHost"), Host, GEngineIni) && !Host.TrimStartAndEnd().IsEmpty())
		{
			return TEXT("wss://") + Host.TrimStartAndEnd() + TEXT("/ws");
		}
		return FString();
	}

	FLinearColor PeerColor(int32 Number)
	{
		static const FColor Palette[8] = {FColor(0xe7, 0x4c, 0x3c), FColor(0x34, 0x98, 0xdb), FColor(0x2e, 0xcc, 0x71), FColor(0xf1, 0xc4, 0x0f),
			FColor(0x9b, 0x59, 0xb6), FColor(0xe6, 0x7e, 0x22), FColor(0x1a, 0xbc, 0x9c), FColor(0xfd, 0x79, 0xa8)};
		// The mask keeps the index within 0 to 7, also for negative numbers: 8 gives entry 0 and
		// -1 gives entry 7.
		return FLinearColor::FromSRGBColor(Palette[Number & 7]);
	}
}

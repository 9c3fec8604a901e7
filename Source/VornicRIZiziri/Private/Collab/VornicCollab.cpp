/*
 * Reads and writes JSON tolerantly, puts numbers and GUIDs into a uniform text form, and settles
 * which relay address to use and which addresses may carry a token. The keyed readers look values
 * up through Field, which turns a missing object or key into null, so that they can fall back on a
 * default or report failure. The functions keep no state between calls and need no particular
 * order.
 */
#include "Collab/VornicCollab.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/ConfinedPath.h"
#include "Misc/ShownText.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicRIZiziriGlobals.h"

#include <cmath>
#include <cstdlib>

namespace VornicCollab
{
	namespace
	{
		TSharedPtr<FJsonValue> Field(const TSharedPtr<FJsonObject>& Object, const FString& Key)
		{
			return Object.IsValid() ? Object->TryGetField(Key) : nullptr;
		}

		// The relay's address when the settings name none.
		const TCHAR* const DefaultRelayUrl = TEXT("wss://relay.vornic.io/ws");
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
		// Text that fails to parse yields null rather than a partly filled object.
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object))
		{
			return nullptr;
		}
		return Object;
	}

	// A parsed object keeps a single value per name, so repeats can be seen only in the token
	// stream. Malformed text simply ends the loop, so false means that no repeat was met, not that
	// the text is valid.
	bool HasDuplicateNames(const FString& Text)
	{
		// The names seen in each open container (none are kept for an array).
		struct FOpen
		{
			bool bObject = false;
			TSet<FString> Names;
		};
		TArray<FOpen> Open;
		const TSharedRef<TJsonReader<>> Reader = TJsonReader<>::Create(Text);
		EJsonNotation Notation;
		while (Reader->ReadNext(Notation))
		{
			const bool bEnd = Notation == EJsonNotation::ObjectEnd || Notation == EJsonNotation::ArrayEnd;
			// End tokens are left out because they bring no new name, and array elements have none
			// to compare.
			if (!bEnd && Open.Num() > 0 && Open.Last().bObject)
			{
				bool bSeen = false;
				// The name goes into the enclosing object's set before a nested container is
				// opened below, so {"a":{"b":1},"b":2} passes. FString keys compare without case,
				// so {"a":1,"A":2} counts as a repeat.
				Open.Last().Names.Add(Reader->GetIdentifier(), &bSeen);
				if (bSeen)
				{
					return true;
				}
			}
			if (Notation == EJsonNotation::ObjectStart || Notation == EJsonNotation::ArrayStart)
			{
				Open.Add(FOpen{Notation == EJsonNotation::ObjectStart, {}});
			}
			else if (bEnd && Open.Num() > 0)
			{
				Open.Pop();
			}
		}
		return false;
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
			// Goes through NumberText so that 3.0 reads as "3" and a fraction keeps its exact
			// value.
			return NumberText(Value->AsNumber());
		case EJson::Boolean:
			return Value->AsBool() ? TEXT("true") : TEXT("false");
		default:
			return Default;
		}
	}

	FString JsonString(const TSharedPtr<FJsonObject>& Object, const FString& Key, const FString& Default)
	{
		return JsonText(Field(Object, Key), Default);
	}

	double JsonNumber(const TSharedPtr<FJsonObject>& Object, const FString& Key, double Default)
	{
		const TSharedPtr<FJsonValue> Value = Field(Object, Key);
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
			// The whole text must be numeric: "12abc" gives the default, where Atod alone would
			// return 12.
			return Value->AsString().IsNumeric() ? FCString::Atod(*Value->AsString()) : Default;
		default:
			return Default;
		}
	}

	int32 JsonWhole(const TSharedPtr<FJsonObject>& Object, const FString& Key, int32 Default)
	{
		const double Value = JsonNumber(Object, Key, Default);
		// Clamped before the cast, because converting an out-of-range double to int32 is
		// undefined. 3e9 becomes 2147483647, 2.9 becomes 2, and NaN or infinity gives the default.
		return FMath::IsFinite(Value) ? static_cast<int32>(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : Default;
	}

	bool JsonBool(const TSharedPtr<FJsonObject>& Object, const FString& Key, bool Default)
	{
		const TSharedPtr<FJsonValue> Value = Field(Object, Key);
		if (!Value.IsValid())
		{
			return Default;
		}
		switch (Value->Type)
		{
		case EJson::Boolean:
			return Value->AsBool();
		case EJson::Number:
			return Value->AsNumber() != 0.0;
		case EJson::String:
			return Value->AsString().Equals(TEXT("true"), ESearchCase::IgnoreCase) || Value->AsString() == TEXT("1");
		default:
			return Default;
		}
	}

	bool JsonNumbers(const TSharedPtr<FJsonObject>& Object, const FString& Key, TArray<double>& Out, int32 MinCount)
	{
		Out.Reset();
		const TSharedPtr<FJsonValue> Value = Field(Object, Key);
		if (!Value.IsValid() || Value->Type != EJson::Array)
		{
			return false;
		}
		for (const TSharedPtr<FJsonValue>& Element : Value->AsArray())
		{
			// A non-number still takes its place as 0, so later elements keep their index and the
			// count holds: [1,"x",3] becomes 1, 0, 3.
			Out.Add(Element.IsValid() && Element->Type == EJson::Number ? Element->AsNumber() : 0.0);
		}
		// When the array is too short the result is false, but Out still holds what was read.
		return Out.Num() >= MinCount;
	}

	TSharedPtr<FJsonValue> NumberArray(const TArray<double>& Numbers)
	{
		TArray<TSharedPtr<FJsonValue>> Values;
		Values.Reserve(Numbers.Num());
		for (const double Number : Numbers)
		{
			Values.Add(MakeShared<FJsonValueNumber>(Number));
		}
		return MakeShared<FJsonValueArray>(Values);
	}

	FString NumberText(double Value)
	{
		char Buffer[64];
		if (!std::isfinite(Value))
		{
			// Only infinities and NaN come here, so %f stays short; a huge finite value would
			// print hundreds of digits and overrun the buffer.
			FCStringAnsi::Sprintf(Buffer, "%f", Value);
			return FString(UTF8_TO_TCHAR(Buffer));
		}
		// Takes the fewest digits that read back as the same double. 0.1 stops at the first
		// format, while 0.1 + 0.2 needs the last and gives 0.30000000000000004. Seventeen digits
		// are enough for any finite double, so the loop needs no failure case.
		for (const char* Format : {"%.15g", "%.16g", "%.17g"})
		{
			FCStringAnsi::Sprintf(Buffer, Format, Value);
			if (FCStringAnsi::Atod(Buffer) == Value)
			{
				break;
			}
		}
		return FString(UTF8_TO_TCHAR(Buffer));
	}

	bool IsNormalGuidText(const FString& Text)
	{
		// Checks the characters, not the layout: an empty text or a lone hyphen passes too, so
		// this says only that NormGuid has nothing to change.
		for (const TCHAR Char : Text)
		{
			if (!((Char >= TEXT('0') && Char <= TEXT('9')) || (Char >= TEXT('a') && Char <= TEXT('f')) || Char == TEXT('-')))
			{
				return false;
			}
		}
		return true;
	}

	FString NormGuid(const FString& Text)
	{
		// Nearly every text is a GUID as the room writes it already (lower-case hex and hyphens).
		if (IsNormalGuidText(Text))
		{
			return Text;
		}
		// Braces go before the trim, so spaces just inside them are removed as well: "{ AB-12 }"
		// becomes "ab-12".
		FString Out = Text;
		Out.ReplaceInline(TEXT("{"), TEXT(""));
		Out.ReplaceInline(TEXT("}"), TEXT(""));
		Out.TrimStartAndEndInline();
		return Out.ToLower();
	}

	FLinearColor PeerColor(int32 Number)
	{
		static const FColor Palette[8] = {FColor(0xe7, 0x4c, 0x3c), FColor(0x34, 0x98, 0xdb), FColor(0x2e, 0xcc, 0x71), FColor(0xf1, 0xc4, 0x0f),
			FColor(0x9b, 0x59, 0xb6), FColor(0xe6, 0x7e, 0x22), FColor(0x1a, 0xbc, 0x9c), FColor(0xfd, 0x79, 0xa8)};
		// The mask keeps the low three bits, so any number lands in the palette: 8 gives entry 0
		// and -1 gives entry 7.
		return FLinearColor::FromSRGBColor(Palette[Number & 7]);
	}

	FString GetRelayUrl()
	{
		FString Url = DefaultRelayUrl;
		FString Configured;
		// The default stands when the configuration is not loaded or has no such key.
		if (GConfig && GConfig->GetString(SettingsSection(), TEXT("RelayUrl"), Configured, GEngineIni))
		{
			Url = Configured;
		}
		return Url;
	}

	FString HostUnreachableNotice()
	{
		return VornicNewPortalLoc(TEXT("CollabHostUnreachable"), TEXT("The host can't be reached"));
	}

	// Encrypted addresses pass whatever their host. Plain ones pass only for this machine itself,
	// since a token sent over them would cross the network readable.
	bool MayCarryToken(const FString& Url)
	{
		const FString Trimmed = Url.TrimStartAndEnd();
		if (Trimmed.StartsWith(TEXT("wss://"), ESearchCase::IgnoreCase))
		{
			return true;
		}
		if (!Trimmed.StartsWith(TEXT("ws://"), ESearchCase::IgnoreCase))
		{
			return false;
		}
		// The host of "ws://host[:port]/...", a bracketed IPv6 address included.
		FString Host = Trimmed.Mid(5);
		int32 End = INDEX_NONE;
		if (Host.FindChar(TEXT('/'), End))
		{
			Host.LeftInline(End);
		}
		// In "localhost:1@other" the real host follows the @, yet the cut at the colon below would
		// leave "localhost".
		if (Host.Contains(TEXT("@")))
		{
			return false;
		}
		if (Host.StartsWith(TEXT("[")))
		{
			return Host.StartsWith(TEXT("[::1]"));
		}
		if (Host.FindChar(TEXT(':'), End))
		{
			Host.LeftInline(End);
		}
		if (Host.Equals(TEXT("localhost"), ESearchCase::IgnoreCase))
		{
			return true;
		}
		TArray<FString> Parts;
		// Empty parts are kept, so a doubled dot shows up as an empty part and is refused instead
		// of being closed up.
		Host.ParseIntoArray(Parts, TEXT("."), false);
		if (Parts.Num() != 4 || Parts[0] != TEXT("127"))
		{
			return false;
		}
		for (const FString& Part : Parts)
		{
			// IsNumeric accepts signs and decimal points, so these are ruled out separately. The
			// length limit comes before Atoi, which then sees at most three digits; 256 fails by
			// value.
			if (Part.IsEmpty() || Part.Len() > 3 || !Part.IsNumeric() || Part.Contains(TEXT(".")) || Part.Contains(TEXT("-")) || Part.Contains(TEXT("+"))
				|| FCString::Atoi(*Part) > 255)
			{
				return false;
			}
		}
		return true;
	}

	bool IsGuidText(const FString& Text)
	{
		return FConfinedPath::IsGuidText(Text);
	}

	bool IsTracing()
	{
		return false;
	}

	void Trace(const FString& Line)
	{
		(void)Line;
	}

	// Peers' names and values reach log lines through this too: a control or format character of
	// theirs would break a line or forge another, so they go with the cut (which ends in an ellipsis).
	FString TraceText(const FString& Text)
	{
		return FShownText::Plain(Text, 120);
	}

	FString TraceQuoted(const FString& Text)
	{
		// The quotes are added before the cut, so they count towards its length and a long text
		// loses the closing one.
		return TraceText(TEXT("\"") + Text + TEXT("\""));
	}
}

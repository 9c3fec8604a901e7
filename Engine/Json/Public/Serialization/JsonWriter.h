// JSON writer into an FString. Values inside an object take a member name; WriteIdentifierPrefix
// names the next value or container. The print policy decides the white space: the condensed
// policy writes none, the pretty policy one member per line with tab indentation. A call that
// does not fit where it is made (a value without a name in an object, an end without a start)
// is ignored and makes Close return false.
#pragma once

#include "CoreMinimal.h"
#include "JsonGlobals.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonTypes.h"

#include <type_traits>

namespace UE::Json::Private
{
	// Appends Text as a quoted JSON string: '"' and '\\' escaped, control characters as
	// \b \f \n \r \t or \u00XX, every other character as it is.
	JSON_API void AppendQuotedString(FString* Stream, const FString& Text);
	JSON_API void AppendQuotedString(FString* Stream, const TCHAR* Text, int32 Len);
}

template <class CharType = TCHAR, class PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriter
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is written as TCHAR text");

public:
	TJsonWriter(FString* const InStream, int32 InInitialIndentLevel)
		: Stream(InStream), InitialIndentLevel(InInitialIndentLevel)
	{
	}
	virtual ~TJsonWriter() = default;

	static TSharedRef<TJsonWriter> Create(FString* const InStream, int32 InitialIndentLevel = 0)
	{
		return MakeShared<TJsonWriter>(InStream, InitialIndentLevel);
	}

	int32 GetIndentLevel() const { return InitialIndentLevel + Stack.Num(); }
	bool CanWriteValueWithoutIdentifier() const { return bPendingIdentifier || Stack.Num() == 0 || Stack.Last() == EJson::Array; }
	bool CanWriteObjectStart() const { return CanWriteValueWithoutIdentifier(); }

	void WriteObjectStart() { StartContainer(nullptr, EJson::Object); }
	void WriteObjectStart(const FString& Identifier) { StartContainer(&Identifier, EJson::Object); }
	void WriteObjectEnd() { EndContainer(EJson::Object); }
	void WriteArrayStart() { StartContainer(nullptr, EJson::Array); }
	void WriteArrayStart(const FString& Identifier) { StartContainer(&Identifier, EJson::Array); }
	void WriteArrayEnd() { EndContainer(EJson::Array); }

	// Names the next value, object or array written (inside an object).
	void WriteIdentifierPrefix(const FString& Identifier)
	{
		if (bPendingIdentifier || Stack.Num() == 0 || Stack.Last() != EJson::Object)
		{
			bFailed = true;
			return;
		}
		WriteIdentifier(Identifier);
		bPendingIdentifier = true;
	}

	void WriteValue(bool Value) { WriteToken(nullptr, Value ? FString(TEXT("true")) : FString(TEXT("false")), Value ? EJsonToken::True : EJsonToken::False); }
	void WriteValue(float Value) { WriteToken(nullptr, UE::Json::Private::FormatNumber(Value), EJsonToken::Number); }
	void WriteValue(double Value) { WriteToken(nullptr, UE::Json::Private::FormatNumber(Value), EJsonToken::Number); }
	template <typename IntType, std::enable_if_t<std::is_integral_v<IntType> && !std::is_same_v<IntType, bool>, int> = 0>
	void WriteValue(IntType Value) { WriteToken(nullptr, IntegerText(Value), EJsonToken::Number); }
	void WriteValue(const FString& Value) { WriteStringToken(nullptr, *Value, Value.Len()); }
	void WriteValue(const TCHAR* Value) { WriteStringToken(nullptr, Value, UE::Core::Private::TerminatedLength(Value)); }
	void WriteValue(const FText& Value) { WriteValue(Value.ToString()); }
	void WriteValue(const TArray<FString>& Value) { WriteStringArray(nullptr, Value); }
	void WriteNull() { WriteToken(nullptr, FString(TEXT("null")), EJsonToken::Null); }
	// Writes Value as it is: it must be valid JSON.
	void WriteRawJSONValue(const FString& Value) { WriteToken(nullptr, Value, EJsonToken::Number); }

	void WriteValue(const FString& Identifier, bool Value) { WriteToken(&Identifier, Value ? FString(TEXT("true")) : FString(TEXT("false")), Value ? EJsonToken::True : EJsonToken::False); }
	void WriteValue(const FString& Identifier, float Value) { WriteToken(&Identifier, UE::Json::Private::FormatNumber(Value), EJsonToken::Number); }
	void WriteValue(const FString& Identifier, double Value) { WriteToken(&Identifier, UE::Json::Private::FormatNumber(Value), EJsonToken::Number); }
	template <typename IntType, std::enable_if_t<std::is_integral_v<IntType> && !std::is_same_v<IntType, bool>, int> = 0>
	void WriteValue(const FString& Identifier, IntType Value) { WriteToken(&Identifier, IntegerText(Value), EJsonToken::Number); }
	void WriteValue(const FString& Identifier, const FString& Value) { WriteStringToken(&Identifier, *Value, Value.Len()); }
	void WriteValue(const FString& Identifier, const TCHAR* Value) { WriteStringToken(&Identifier, Value, UE::Core::Private::TerminatedLength(Value)); }
	void WriteValue(const FString& Identifier, const FText& Value) { WriteValue(Identifier, Value.ToString()); }
	void WriteValue(const FString& Identifier, const TArray<FString>& Value) { WriteStringArray(&Identifier, Value); }
	void WriteNull(const FString& Identifier) { WriteToken(&Identifier, FString(TEXT("null")), EJsonToken::Null); }
	void WriteRawJSONValue(const FString& Identifier, const FString& Value) { WriteToken(&Identifier, Value, EJsonToken::Number); }

	// True when everything written forms one complete document.
	bool Close() { return !bFailed && !bPendingIdentifier && Stack.Num() == 0 && bRootWritten; }

protected:
	template <typename IntType>
	static FString IntegerText(IntType Value)
	{
		if constexpr (std::is_signed_v<IntType>)
		{
			return FString(std::string_view(std::to_string(static_cast<long long>(Value))));
		}
		else
		{
			return FString(std::string_view(std::to_string(static_cast<unsigned long long>(Value))));
		}
	}

	bool NeedsComma() const
	{
		return PreviousTokenWritten != EJsonToken::None && PreviousTokenWritten != EJsonToken::CurlyOpen && PreviousTokenWritten != EJsonToken::SquareOpen;
	}

	void WriteIdentifier(const FString& Identifier)
	{
		if (NeedsComma())
		{
			PrintPolicy::WriteChar(Stream, CharType(','));
		}
		PrintPolicy::WriteLineTerminator(Stream);
		PrintPolicy::WriteTabs(Stream, GetIndentLevel());
		UE::Json::Private::AppendQuotedString(Stream, Identifier);
		PrintPolicy::WriteChar(Stream, CharType(':'));
		PreviousTokenWritten = EJsonToken::Identifier;
	}

	// Writes what comes before a value: its name in an object, the comma and line break in an
	// array. False (and nothing written) when a value cannot go here.
	bool BeginValue(const FString* Identifier, bool bObjectStart)
	{
		if (bFailed)
		{
			return false;
		}
		const bool bInObject = Stack.Num() > 0 && Stack.Last() == EJson::Object;
		if (bPendingIdentifier || bInObject)
		{
			if (bPendingIdentifier == (Identifier != nullptr))
			{
				bFailed = true;
				return false;
			}
			if (!bPendingIdentifier)
			{
				WriteIdentifier(*Identifier);
			}
			bPendingIdentifier = false;
			// An object under a name starts on its own line in the pretty form.
			if (bObjectStart && PrintPolicy::bPretty)
			{
				PrintPolicy::WriteLineTerminator(Stream);
				PrintPolicy::WriteTabs(Stream, GetIndentLevel());
			}
			else
			{
				PrintPolicy::WriteSpace(Stream);
			}
			return true;
		}
		if (Identifier != nullptr || (Stack.Num() == 0 && bRootWritten))
		{
			bFailed = true;
			return false;
		}
		if (Stack.Num() > 0)
		{
			if (NeedsComma())
			{
				PrintPolicy::WriteChar(Stream, CharType(','));
			}
			PrintPolicy::WriteLineTerminator(Stream);
			PrintPolicy::WriteTabs(Stream, GetIndentLevel());
		}
		return true;
	}

	void EndValue(EJsonToken Token)
	{
		PreviousTokenWritten = Token;
		if (Stack.Num() == 0)
		{
			bRootWritten = true;
		}
	}

	void WriteToken(const FString* Identifier, const FString& Text, EJsonToken Token)
	{
		if (BeginValue(Identifier, false))
		{
			PrintPolicy::WriteString(Stream, Text);
			EndValue(Token);
		}
	}

	void WriteStringToken(const FString* Identifier, const TCHAR* Text, int32 Len)
	{
		if (BeginValue(Identifier, false))
		{
			UE::Json::Private::AppendQuotedString(Stream, Text, Len);
			EndValue(EJsonToken::String);
		}
	}

	void WriteStringArray(const FString* Identifier, const TArray<FString>& Values)
	{
		StartContainer(Identifier, EJson::Array);
		for (const FString& Value : Values)
		{
			WriteValue(Value);
		}
		EndContainer(EJson::Array);
	}

	void StartContainer(const FString* Identifier, EJson Kind)
	{
		if (BeginValue(Identifier, Kind == EJson::Object))
		{
			PrintPolicy::WriteChar(Stream, Kind == EJson::Object ? CharType('{') : CharType('['));
			Stack.Add(Kind);
			PreviousTokenWritten = Kind == EJson::Object ? EJsonToken::CurlyOpen : EJsonToken::SquareOpen;
		}
	}

	void EndContainer(EJson Kind)
	{
		if (bFailed || bPendingIdentifier || Stack.Num() == 0 || Stack.Last() != Kind)
		{
			bFailed = true;
			return;
		}
		const EJsonToken Open = Kind == EJson::Object ? EJsonToken::CurlyOpen : EJsonToken::SquareOpen;
		Stack.Pop();
		if (PreviousTokenWritten != Open)
		{
			PrintPolicy::WriteLineTerminator(Stream);
			PrintPolicy::WriteTabs(Stream, GetIndentLevel());
		}
		PrintPolicy::WriteChar(Stream, Kind == EJson::Object ? CharType('}') : CharType(']'));
		EndValue(Kind == EJson::Object ? EJsonToken::CurlyClose : EJsonToken::SquareClose);
	}

	FString* Stream;
	int32 InitialIndentLevel = 0;
	TArray<EJson> Stack;
	EJsonToken PreviousTokenWritten = EJsonToken::None;
	bool bPendingIdentifier = false;
	bool bRootWritten = false;
	bool bFailed = false;
};

template <class CharType = TCHAR, class PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriterFactory
{
public:
	static TSharedRef<TJsonWriter<CharType, PrintPolicy>> Create(FString* const Stream, int32 InitialIndentLevel = 0)
	{
		return TJsonWriter<CharType, PrintPolicy>::Create(Stream, InitialIndentLevel);
	}
};

// Writer into a string with the given policy.
template <class PrintPolicy = TPrettyJsonPrintPolicy<TCHAR>>
class TJsonStringWriter : public TJsonWriter<TCHAR, PrintPolicy>
{
public:
	static TSharedRef<TJsonWriter<TCHAR, PrintPolicy>> Create(FString* const InStream, int32 InitialIndentLevel = 0)
	{
		return TJsonWriter<TCHAR, PrintPolicy>::Create(InStream, InitialIndentLevel);
	}
};

// What every command shares: lenient answer readers, the common answer check, the generic send
// and the handlers of commands that only report success.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Misc/Crc.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"

#include <string>

namespace VornicRest
{
	// A field name with the hash an FString key of the same text has. Plain strings convert to it;
	// readers of many items keep their keys in static ones, hashed once.
	struct VORNICCORE_API FRestKey
	{
		FRestKey(const TCHAR* InText)
			: Text(InText ? InText : TEXT("")), Len(int32(std::char_traits<TCHAR>::length(Text))), Hash(FCrc::Strihash_DEPRECATED(Text))
		{
		}
		const TCHAR* Text;
		int32 Len;
		uint32 Hash;
	};

	// Readers: a missing or mistyped key reads as the empty value of its type. Keys are found as the
	// object finds them (ignoring case), without making an FString of the key.
	VORNICCORE_API bool Has(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	// The field's value; a null pointer when the key is missing.
	VORNICCORE_API const TSharedPtr<FJsonValue>& Field(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	VORNICCORE_API FString Str(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	VORNICCORE_API double Num(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	// The number truncated toward zero and clamped to 32 bits.
	VORNICCORE_API int32 Int(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	VORNICCORE_API int32 TruncateToInt(double Value);
	VORNICCORE_API bool Bool(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	// Never null: an empty object when the key is missing or not an object.
	VORNICCORE_API TSharedPtr<FJsonObject> Obj(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	VORNICCORE_API const TArray<TSharedPtr<FJsonValue>>& Arr(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key);
	// The same readers of a value already found.
	VORNICCORE_API FString ValueStr(const TSharedPtr<FJsonValue>& Value);
	// ValueStr's text in a buffer of this thread that the next call reuses (no string is made for a
	// text only compared).
	VORNICCORE_API const FString& ValueText(const TSharedPtr<FJsonValue>& Value);
	VORNICCORE_API double ValueNum(const TSharedPtr<FJsonValue>& Value);
	VORNICCORE_API int32 ValueInt(const TSharedPtr<FJsonValue>& Value);
	VORNICCORE_API bool ValueBool(const TSharedPtr<FJsonValue>& Value);
	VORNICCORE_API const TArray<TSharedPtr<FJsonValue>>& ValueArr(const TSharedPtr<FJsonValue>& Value);
	VORNICCORE_API bool IsObject(const TSharedPtr<FJsonValue>& Value);
	// Never null: the value's object, or a new empty object.
	VORNICCORE_API TSharedPtr<FJsonObject> ValueObj(const TSharedPtr<FJsonValue>& Value);
	VORNICCORE_API TArray<TSharedPtr<FJsonValue>> StringValues(const TArray<FString>& Strings);

	// File name without folder and last extension, and the last extension without the dot.
	VORNICCORE_API FString BaseName(const FString& Path);
	VORNICCORE_API FString FileExtension(const FString& Path);
	inline FString Enc(const FString& Value) { return FVornicRestManager::PercentEncode(Value); }

	// ISO 8601 (converted to UTC); false when it does not read.
	VORNICCORE_API bool ParseIso(const FString& Text, FDateTime& OutDate);
	// Six or seven numbers separated by '-', ':', '.' or blanks, each within its calendar range.
	VORNICCORE_API bool ParseNumbers(const FString& Text, FDateTime& OutDate);

	enum class EFailureText
	{
		StatusCode,
		// "message" when the answer has no "status_code".
		StatusCodeElseMessage,
	};

	// True when the answer reports success. Otherwise the failure delegate has been called:
	// "E_000001" without an answer, else the answer's code.
	template <typename CommandType>
	bool Accept(const TSharedPtr<FJsonObject>& Answer, const CommandType& Command, EFailureText Mode = EFailureText::StatusCode)
	{
		if (!Answer.IsValid())
		{
			Command.OnFailure.ExecuteIfBound(FString(TEXT("E_000001")));
			return false;
		}
		if (Bool(Answer, TEXT("status")))
		{
			return true;
		}
		const bool bUseMessage = Mode == EFailureText::StatusCodeElseMessage && !Has(Answer, TEXT("status_code"));
		Command.OnFailure.ExecuteIfBound(Str(Answer, bUseMessage ? TEXT("message") : TEXT("status_code")));
		return false;
	}

	template <typename CommandType>
	using THandler = void (*)(const TSharedPtr<FJsonObject>&, const TSharedPtr<CommandType>&);

	// The one send of the command layer: host, the wire fact's path, an optional suffix, the wire
	// fact's method and kind of answer; the answer goes to Handler with the record, which stays alive until then.
	template <typename CommandType>
	void Send(ERestCommand Id, const TSharedPtr<CommandType>& Command, const FString& Suffix, const TSharedPtr<FJsonObject>& Body,
		THandler<CommandType> Handler, const TMap<FString, FString>& Headers = TMap<FString, FString>())
	{
		const FRestWireFact& Wire = FVornicRestManager::GetWireFact(Id);
		const FVornicRestResponseDelegate Answer = FVornicRestResponseDelegate::CreateLambda(
			[Command, Handler](TSharedPtr<FJsonObject> Response) { Handler(Response, Command); });
		FVornicRestAPI& Api = FVornicRestAPI::Get();
		Api.RequestRestAPI(Api.GetHostURL() + Wire.Path + Suffix, Answer, Wire.Verb, Body, Headers, false, Wire.Answer);
	}

	// Success without results.
	template <typename CommandType>
	void OnVoid(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound();
		}
	}

	// Success with the answer's "status_code".
	template <typename CommandType>
	void OnStatusCode(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("status_code")));
		}
	}

	// Success with the answer's "message".
	template <typename CommandType>
	void OnMessage(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("message")));
		}
	}

	inline TSharedPtr<FJsonObject> NewBody() { return MakeShared<FJsonObject>(); }
}

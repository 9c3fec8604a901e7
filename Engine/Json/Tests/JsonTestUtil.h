// Helpers shared by the JSON tests: exact (case-sensitive) text comparison through UTF-8.
#pragma once

#include "Json.h"

#include <string>

// FString's own == ignores case, so tests compare the std::string from here, byte for byte.
inline std::string U8(const FString& S)
{
	std::string Out;
	UE::Core::Private::ConvertUtf16ToUtf8(*S, S.Len(), Out);
	return Out;
}

inline FString FromU8(const std::string& S)
{
	return FString(std::string_view(S));
}

// Null when the text is not an object the serializer can read; the reader's message then goes to
// OutError if given, which stays untouched on success.
inline TSharedPtr<FJsonObject> ParseObject(const FString& Text, FString* OutError = nullptr)
{
	TSharedPtr<FJsonObject> Object;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<>::Create(Text);
	if (!FJsonSerializer::Deserialize(Reader, Object))
	{
		if (OutError)
		{
			*OutError = Reader->GetErrorMessage();
		}
		return nullptr;
	}
	return Object;
}

// Object must be valid, since ToSharedRef needs one. The result of Serialize is not passed on, so
// tests that expect a refusal call the serializer themselves.
inline FString WriteCondensed(const TSharedPtr<FJsonObject>& Object)
{
	FString Out;
	const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
	FJsonSerializer::Serialize(Object.ToSharedRef(), Writer);
	return Out;
}

inline FString WritePretty(const TSharedPtr<FJsonObject>& Object)
{
	FString Out;
	const auto Writer = TJsonWriterFactory<>::Create(&Out);
	FJsonSerializer::Serialize(Object.ToSharedRef(), Writer);
	return Out;
}

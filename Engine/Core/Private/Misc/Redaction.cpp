/*
 * Passes addresses, texts and names to the CredentialRedaction functions, which work on UTF-8
 * std::string, and converts the results back to FString, so that callers need not deal with the
 * conversion.
 */
#include "Misc/Redaction.h"

#include "Containers/StringConv.h"
#include "CredentialRedaction.h"

namespace
{
	std::string Utf8(const FString& Text)
	{
		const FTCHARToUTF8 Converted(*Text, Text.Len());
		return std::string(Converted.Get(), size_t(Converted.Length()));
	}

	FString FromUtf8(const std::string& Text)
	{
		return FString(int32(Text.size()), Text.data());
	}
}

FString FRedaction::Address(const FString& Url)
{
	return FromUtf8(CredentialRedaction::Address(Utf8(Url)));
}

FString FRedaction::Text(const FString& Text)
{
	return FromUtf8(CredentialRedaction::Text(Utf8(Text)));
}

bool FRedaction::IsSecretName(const FString& Name)
{
	return CredentialRedaction::IsSecretName(Utf8(Name));
}

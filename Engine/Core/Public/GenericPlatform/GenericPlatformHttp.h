// URL helpers: percent-encoding of UTF-8 text (RFC 3986 unreserved characters stay as they are).
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

struct CORE_API FGenericPlatformHttp
{
	// Keeps A-Z a-z 0-9 - . _ ~ and writes every other UTF-8 byte as %XX (upper-case hex).
	static FString UrlEncode(const FString& UnencodedString);
	// Turns %XX into bytes and '+' into a space, then reads the bytes as UTF-8. A '%' that is not
	// followed by two hex digits stays as it is.
	static FString UrlDecode(const FString& EncodedString);
	// Replaces & < > " ' with their HTML entities.
	static FString HtmlEncode(const FString& UnencodedString);
	// The host part of a URL ("https://user@host:port/path" -> "host").
	static FString GetUrlDomain(const FString& Url);
	// The URL as log lines may show it: without its credentials (FRedaction::Address), cut to 200
	// characters.
	static FString GetUrlForLogging(const FString& Url);
	// The value of ParameterName in the URL's query, if present.
	static bool GetUrlParameter(const FString& Url, const FString& ParameterName, FString& OutValue);
	static bool IsURLEncoded(const FString& Text);
};

typedef FGenericPlatformHttp FPlatformHttp;

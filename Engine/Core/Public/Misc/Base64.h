// Base64 (RFC 4648): the standard alphabet with '=' padding, or the URL-safe alphabet ('-' and '_').
// Decoding accepts input with or without padding and fails on any other character.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

enum class EBase64Mode : uint8
{
	Standard,
	UrlSafe,
};

struct CORE_API FBase64
{
	static FString Encode(const uint8* Source, uint32 Length, EBase64Mode Mode = EBase64Mode::Standard);
	static FString Encode(const TArray<uint8>& Source, EBase64Mode Mode = EBase64Mode::Standard);
	// Encodes the UTF-8 bytes of the string.
	static FString Encode(const FString& Source, EBase64Mode Mode = EBase64Mode::Standard);

	static bool Decode(const FString& Source, TArray<uint8>& OutDest, EBase64Mode Mode = EBase64Mode::Standard);
	// Decodes to bytes and reads them as UTF-8.
	static bool Decode(const FString& Source, FString& OutDest, EBase64Mode Mode = EBase64Mode::Standard);
	// Decodes into Dest, which must hold GetDecodedDataSize(Source, Length) bytes.
	static bool Decode(const TCHAR* Source, uint32 Length, uint8* Dest, EBase64Mode Mode = EBase64Mode::Standard);

	static uint32 GetEncodedDataSize(uint32 NumBytes) { return ((NumBytes + 2) / 3) * 4; }
	// Upper bound of the decoded size of Length characters (exact for valid input).
	static uint32 GetDecodedDataSize(const FString& Source) { return GetDecodedDataSize(*Source, static_cast<uint32>(Source.Len())); }
	static uint32 GetDecodedDataSize(const TCHAR* Source, uint32 Length);
};

// Conversions between FString and the standard strings used by the private file code.
#pragma once

#include "Containers/UnrealString.h"
#include "Files/TextEncoding.h"

#include <string>

namespace UE::Files::Private
{
	inline std::u16string ToStd(const FString& S)
	{
		// Passing the length keeps zero characters inside the string, where a copy from the bare
		// pointer would stop.
		return std::u16string(*S, size_t(S.Len()));
	}

	inline std::u16string ToStd(const TCHAR* S)
	{
		// Null gives an empty string, because building a standard string from a null pointer is
		// undefined.
		return S ? std::u16string(S) : std::u16string();
	}

	inline FString ToFString(const std::u16string& S)
	{
		return FString(std::u16string_view(S));
	}

	inline std::string ToUtf8(const FString& S)
	{
		return Utf16ToUtf8(std::u16string_view(*S, size_t(S.Len())));
	}

	inline std::string ToUtf8(const TCHAR* S)
	{
		return S ? Utf16ToUtf8(std::u16string_view(S)) : std::string();
	}

	inline FString FromUtf8(const std::string& S)
	{
		return ToFString(Utf8ToUtf16(S));
	}
}

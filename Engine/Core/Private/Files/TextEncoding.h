// UTF-8 / UTF-16 / Latin-1 conversions on standard strings, used by the file and config code
// below the engine-typed API.
#pragma once

#include "CoreTypes.h"

#include <string>
#include <string_view>

namespace UE::Files::Private
{
	// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
	std::string Utf16ToUtf8(std::u16string_view In);
	// UTF-8 to UTF-16; malformed sequences become U+FFFD.
	std::u16string Utf8ToUtf16(std::string_view In);
	// True when the bytes form well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
	bool IsValidUtf8(const uint8* Data, size_t Size);

	// Decodes the bytes of a text file: UTF-16 LE/BE with a byte order mark, UTF-8 with or
	// without its mark, and otherwise (bytes that are not UTF-8) Latin-1.
	std::u16string DecodeTextFile(const uint8* Data, size_t Size);

	enum class ETextFileEncoding
	{
		AutoDetect,
		ForceAnsi,
		ForceUnicode,
		ForceUTF8,
		ForceUTF8WithoutBOM,
	};
	// Encodes text for a file. AutoDetect writes plain bytes when every unit is below 128 and
	// UTF-16 LE with a byte order mark otherwise; ForceAnsi narrows units above 127 to '?', as every narrowing to ANSI does.
	std::string EncodeTextFile(std::u16string_view Text, ETextFileEncoding Encoding);
}

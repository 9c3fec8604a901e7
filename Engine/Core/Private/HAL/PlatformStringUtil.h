// Conversions between UTF-16 text and the UTF-8 / 8-bit strings that the operating system uses.
#pragma once

#include "CoreTypes.h"

#include <string>
#include <string_view>

namespace UE::Core::PlatformUtil
{
	// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
	std::string Utf16ToUtf8(std::u16string_view Text);
	// UTF-8 to UTF-16; malformed sequences become U+FFFD.
	std::u16string Utf8ToUtf16(std::string_view Text);
	// One byte per unit; units above 127 become '?'.
	std::string NarrowToAnsi(std::u16string_view Text);
	// Each byte becomes the unit of the same value (U+0000 to U+00FF).
	std::u16string WidenLatin1(std::string_view Text);
}

#pragma once

// Conversions between the wide text of CVornicString (UTF-32 code points) and 8-bit UTF-8.

#include <string>

// A newly allocated NUL-terminated UTF-8 copy of text up to its first NUL (release with delete[]),
// or null when the text holds a value that is no Unicode scalar value.
extern "C" char* ConvertToUTF8(const wchar_t* text);

// Replaces out with the code points of the UTF-8 bytes of in up to the first NUL byte; bytes that
// are not valid UTF-8 make out empty.
void StringToWString(std::wstring& out, const std::string& in);

// Replaces out with the UTF-8 encoding of every character of in (NUL characters included).
// Throws std::range_error for a surrogate code or a value above U+10FFFF; out is then unchanged.
void WStringToString(std::string& out, const std::wstring& in);

/*
 * Converts between wide text, one code point per character, and UTF-8 bytes. Three public
 * functions wrap one encoder and one decoder, which build their result in a local string and swap
 * it out only on success. The wrappers differ in how they report bad text: a null pointer, an
 * empty string or an exception.
 */
#include "VornicTextEncoding.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace
{

bool IsScalarValue(uint32_t cp)
{
	// Surrogates D800 to DFFF are refused along with values past the Unicode range. A negative
	// wchar_t turns into a huge unsigned number and fails the first test.
	return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Expects a value that passed IsScalarValue. The lead byte takes the top bits and each following
// byte takes six more.
void AppendUtf8(std::string& out, uint32_t cp)
{
	if (cp < 0x80)
	{
		out.push_back(static_cast<char>(cp));
	}
	else if (cp < 0x800)
	{
		// U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
		out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
		out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
	}
	else if (cp < 0x10000)
	{
		// U+20AC gives E2 82 AC.
		out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
		out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
	}
	else
	{
		// U+1F600 gives F0 9F 98 80.
		out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
		out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
	}
}

// Encodes [text, text + n); false when some character is no scalar value.
bool EncodeUtf8(const wchar_t* text, size_t n, std::string& out)
{
	std::string result;
	result.reserve(n);
	for (size_t i = 0; i < n; ++i)
	{
		const uint32_t cp = static_cast<uint32_t>(text[i]);
		if (!IsScalarValue(cp))
			return false;
		AppendUtf8(result, cp);
	}
	out.swap(result);
	return true;
}

// Strict decoder: rejects overlong forms, encoded surrogates, values above U+10FFFF and
// truncated sequences.
bool DecodeUtf8(const unsigned char* s, size_t n, std::wstring& out)
{
	std::wstring result;
	result.reserve(n);
	size_t i = 0;
	while (i < n)
	{
		const unsigned char b0 = s[i];
		uint32_t cp = 0;
		size_t len = 0;
		uint32_t min = 0;
		if (b0 < 0x80)
		{
			cp = b0;
			// For the longer forms, min is the smallest value that needs that length; a smaller
			// result is an overlong form.
			len = 1;
		}
		else if (b0 >= 0xC2 && b0 <= 0xDF)
		{
			cp = b0 & 0x1F;
			len = 2;
			min = 0x80;
		}
		else if (b0 >= 0xE0 && b0 <= 0xEF)
		{
			cp = b0 & 0x0F;
			len = 3;
			min = 0x800;
		}
		else if (b0 >= 0xF0 && b0 <= 0xF4)
		{
			cp = b0 & 0x07;
			len = 4;
			min = 0x10000;
		}
		else
		{
			// Reached by stray continuation bytes 80 to BF, by C0 and C1, which could only start
			// overlong forms, and by F5 upwards, which lie past U+10FFFF.
			return false;
		}
		// Since i < n, the subtraction cannot wrap, and the loop below stays inside the buffer.
		if (len > n - i)
			return false;
		for (size_t k = 1; k < len; ++k)
		{
			const unsigned char b = s[i + k];
			if ((b & 0xC0) != 0x80)
				return false;
			cp = (cp << 6) | (b & 0x3F);
		}
		// E0 80 80 decodes to 0 and fails against 0x800; ED A0 80 decodes to the surrogate D800
		// and fails the second test.
		if (cp < min || !IsScalarValue(cp))
			return false;
		result.push_back(static_cast<wchar_t>(cp));
		i += len;
	}
	out.swap(result);
	return true;
}

} // namespace

extern "C" char* ConvertToUTF8(const wchar_t* text)
{
	if (text == nullptr)
		return nullptr;
	std::string utf8;
	if (!EncodeUtf8(text, std::wcslen(text), utf8))
		return nullptr;
	// One byte more for the terminator, so empty text still yields a block to release.
	char* copy = new char[utf8.size() + 1];
	std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
	return copy;
}

void StringToWString(std::wstring& out, const std::string& in)
{
	const size_t n = std::strlen(in.c_str());
	std::wstring decoded;
	if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(in.data()), n, decoded))
		decoded.clear();
	out.swap(decoded);
}

void WStringToString(std::string& out, const std::wstring& in)
{
	std::string encoded;
	if (!EncodeUtf8(in.data(), in.size(), encoded))
		throw std::range_error("wstring_convert: to_bytes error");
	// Reached only when encoding succeeded, so a throw leaves out as it was.
	out.swap(encoded);
}

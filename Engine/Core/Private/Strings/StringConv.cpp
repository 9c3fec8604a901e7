// UTF-8 / UTF-16 / UTF-32 transcoding. Invalid input never stops a conversion: each maximal
// invalid UTF-8 subsequence and each unpaired surrogate becomes U+FFFD.
#include "Containers/StringConv.h"

namespace
{
	constexpr char32_t ReplacementChar = 0xFFFD;

	template <typename CharType>
	int32 ResolveLength(const CharType* Src, int32 Len)
	{
		if (!Src)
		{
			return 0;
		}
		return Len < 0 ? UE::Core::Private::TerminatedLength(Src) : Len;
	}

	// Reads one code point from UTF-8 at Src[Index], advancing Index past it (or past the invalid part).
	char32_t DecodeUtf8(const unsigned char* Src, int32 Len, int32& Index)
	{
		const unsigned char Lead = Src[Index++];
		if (Lead < 0x80)
		{
			return Lead;
		}
		int32 Extra = 0;
		char32_t Code = 0;
		unsigned char Min2 = 0x80;
		unsigned char Max2 = 0xBF;
		if (Lead >= 0xC2 && Lead <= 0xDF)
		{
			Extra = 1;
			Code = Lead & 0x1F;
		}
		else if (Lead >= 0xE0 && Lead <= 0xEF)
		{
			Extra = 2;
			Code = Lead & 0x0F;
			if (Lead == 0xE0)
			{
				Min2 = 0xA0; // no overlong forms
			}
			else if (Lead == 0xED)
			{
				Max2 = 0x9F; // no encoded surrogates
			}
		}
		else if (Lead >= 0xF0 && Lead <= 0xF4)
		{
			Extra = 3;
			Code = Lead & 0x07;
			if (Lead == 0xF0)
			{
				Min2 = 0x90;
			}
			else if (Lead == 0xF4)
			{
				Max2 = 0x8F; // nothing above U+10FFFF
			}
		}
		else
		{
			return ReplacementChar;
		}
		for (int32 i = 0; i < Extra; ++i)
		{
			if (Index >= Len)
			{
				return ReplacementChar;
			}
			const unsigned char Next = Src[Index];
			const unsigned char Lo = i == 0 ? Min2 : 0x80;
			const unsigned char Hi = i == 0 ? Max2 : 0xBF;
			if (Next < Lo || Next > Hi)
			{
				return ReplacementChar; // the offending byte starts the next sequence
			}
			Code = (Code << 6) | (Next & 0x3F);
			++Index;
		}
		return Code;
	}

	// Reads one code point from UTF-16; unpaired surrogates give U+FFFD.
	char32_t DecodeUtf16(const char16_t* Src, int32 Len, int32& Index)
	{
		const char16_t Unit = Src[Index++];
		if (Unit < 0xD800 || Unit > 0xDFFF)
		{
			return Unit;
		}
		if (Unit <= 0xDBFF && Index < Len && Src[Index] >= 0xDC00 && Src[Index] <= 0xDFFF)
		{
			const char16_t Low = Src[Index++];
			return 0x10000 + ((static_cast<char32_t>(Unit) - 0xD800) << 10) + (static_cast<char32_t>(Low) - 0xDC00);
		}
		return ReplacementChar;
	}

	void AppendUtf8(std::string& Out, char32_t Code)
	{
		if ((Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF)
		{
			Code = ReplacementChar;
		}
		if (Code < 0x80)
		{
			Out.push_back(static_cast<char>(Code));
		}
		else if (Code < 0x800)
		{
			Out.push_back(static_cast<char>(0xC0 | (Code >> 6)));
			Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
		}
		else if (Code < 0x10000)
		{
			Out.push_back(static_cast<char>(0xE0 | (Code >> 12)));
			Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
			Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
		}
		else
		{
			Out.push_back(static_cast<char>(0xF0 | (Code >> 18)));
			Out.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
			Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
			Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
		}
	}

	void AppendUtf16(std::u16string& Out, char32_t Code)
	{
		if ((Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF)
		{
			Code = ReplacementChar;
		}
		if (Code < 0x10000)
		{
			Out.push_back(static_cast<char16_t>(Code));
		}
		else
		{
			Code -= 0x10000;
			Out.push_back(static_cast<char16_t>(0xD800 + (Code >> 10)));
			Out.push_back(static_cast<char16_t>(0xDC00 + (Code & 0x3FF)));
		}
	}
}

namespace UE::Core::Private
{
	void ConvertUtf16ToUtf8(const char16_t* Src, int32 Len, std::string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		// The leading ASCII run (usually the whole text) narrows in one pass.
		int32 Ascii = 0;
		while (Ascii < Len && Src[Ascii] < 0x80)
		{
			++Ascii;
		}
		Out.resize(static_cast<size_t>(Ascii));
		for (int32 Index = 0; Index < Ascii; ++Index)
		{
			Out[static_cast<size_t>(Index)] = static_cast<char>(Src[Index]);
		}
		if (Ascii == Len)
		{
			return;
		}
		Out.reserve(static_cast<size_t>(Len) + 8);
		for (int32 Index = Ascii; Index < Len;)
		{
			const char16_t Unit = Src[Index];
			if (Unit < 0x80)
			{
				Out.push_back(static_cast<char>(Unit));
				++Index;
				continue;
			}
			AppendUtf8(Out, DecodeUtf16(Src, Len, Index));
		}
	}

	void ConvertUtf8ToUtf16(const char* Src, int32 Len, std::u16string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		Out.reserve(static_cast<size_t>(Len));
		const unsigned char* Bytes = reinterpret_cast<const unsigned char*>(Src);
		for (int32 Index = 0; Index < Len;)
		{
			AppendUtf16(Out, DecodeUtf8(Bytes, Len, Index));
		}
	}

	void ConvertUtf16ToAnsi(const char16_t* Src, int32 Len, std::string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		Out.reserve(static_cast<size_t>(Len));
		for (int32 Index = 0; Index < Len; ++Index)
		{
			const char16_t Unit = Src[Index];
			Out.push_back(Unit <= 0x7F ? static_cast<char>(Unit) : '?');
		}
	}

	void ConvertUtf16ToUtf32(const char16_t* Src, int32 Len, std::u32string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		for (int32 Index = 0; Index < Len;)
		{
			Out.push_back(DecodeUtf16(Src, Len, Index));
		}
	}

	void ConvertUtf32ToUtf16(const char32_t* Src, int32 Len, std::u16string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		for (int32 Index = 0; Index < Len; ++Index)
		{
			AppendUtf16(Out, Src[Index]);
		}
	}

	void ConvertUtf8ToUtf32(const char* Src, int32 Len, std::u32string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		const unsigned char* Bytes = reinterpret_cast<const unsigned char*>(Src);
		for (int32 Index = 0; Index < Len;)
		{
			char32_t Code = DecodeUtf8(Bytes, Len, Index);
			Out.push_back(Code);
		}
	}

	void ConvertUtf32ToUtf8(const char32_t* Src, int32 Len, std::string& Out)
	{
		Out.clear();
		Len = ResolveLength(Src, Len);
		for (int32 Index = 0; Index < Len; ++Index)
		{
			AppendUtf8(Out, Src[Index]);
		}
	}
}

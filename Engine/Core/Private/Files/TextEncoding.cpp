/*
 * Converts between UTF-8, UTF-16 and the byte layouts of text files, without keeping any state.
 * Utf8ToUtf16 and IsValidUtf8 both step through their input with DecodeUtf8At, so they agree on
 * what is malformed. DecodeTextFile looks for a byte order mark first, then uses that validity
 * check to choose between UTF-8 and one character per byte. EncodeTextFile goes the other way and
 * settles AutoDetect before it writes.
 */
#include "Files/TextEncoding.h"

namespace UE::Files::Private
{
	namespace
	{
		void AppendUtf8(std::string& Out, char32_t C)
		{
			if (C < 0x80)
			{
				Out.push_back(char(C));
			}
			else if (C < 0x800)
			{
				Out.push_back(char(0xC0 | (C >> 6)));
				Out.push_back(char(0x80 | (C & 0x3F)));
			}
			else if (C < 0x10000)
			{
				// U+20AC splits into 2, 2 and 0x2C, which gives the bytes E2 82 AC.
				Out.push_back(char(0xE0 | (C >> 12)));
				Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
				Out.push_back(char(0x80 | (C & 0x3F)));
			}
			else
			{
				Out.push_back(char(0xF0 | (C >> 18)));
				Out.push_back(char(0x80 | ((C >> 12) & 0x3F)));
				Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
				Out.push_back(char(0x80 | (C & 0x3F)));
			}
		}

		void AppendUtf16(std::u16string& Out, char32_t C)
		{
			if (C < 0x10000)
			{
				Out.push_back(char16_t(C));
			}
			else
			{
				// U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
				// 0x200, give DE00.
				C -= 0x10000;
				Out.push_back(char16_t(0xD800 + (C >> 10)));
				Out.push_back(char16_t(0xDC00 + (C & 0x3FF)));
			}
		}

		// Decodes one UTF-8 sequence at Data[I]; returns its length or 0 when malformed.
		size_t DecodeUtf8At(const uint8* Data, size_t Size, size_t I, char32_t& Out)
		{
			const uint8 B0 = Data[I];
			if (B0 < 0x80)
			{
				Out = B0;
				return 1;
			}
			size_t Len = 0;
			// The smallest code point that needs this length. C0 80 would decode to 0, below 0x80,
			// and is rejected as overlong.
			char32_t Min = 0;
			if ((B0 & 0xE0) == 0xC0) { Len = 2; Out = B0 & 0x1F; Min = 0x80; }
			else if ((B0 & 0xF0) == 0xE0) { Len = 3; Out = B0 & 0x0F; Min = 0x800; }
			else if ((B0 & 0xF8) == 0xF0) { Len = 4; Out = B0 & 0x07; Min = 0x10000; }
			else { return 0; }
			// A sequence cut off by the end of the data is malformed; testing here keeps the loop
			// below within bounds.
			if (I + Len > Size)
			{
				return 0;
			}
			for (size_t K = 1; K < Len; ++K)
			{
				const uint8 B = Data[I + K];
				if ((B & 0xC0) != 0x80)
				{
					return 0;
				}
				Out = (Out << 6) | (B & 0x3F);
			}
			if (Out < Min || Out > 0x10FFFF || (Out >= 0xD800 && Out <= 0xDFFF))
			{
				return 0;
			}
			return Len;
		}
	}

	std::string Utf16ToUtf8(std::u16string_view In)
	{
		std::string Out;
		Out.reserve(In.size());
		for (size_t I = 0; I < In.size(); ++I)
		{
			char32_t C = In[I];
			if (C >= 0xD800 && C <= 0xDBFF && I + 1 < In.size() && In[I + 1] >= 0xDC00 && In[I + 1] <= 0xDFFF)
			{
				// Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
				// 0x1F600. The extra increment skips the second half.
				C = 0x10000 + ((C - 0xD800) << 10) + (In[I + 1] - 0xDC00);
				++I;
			}
			else if (C >= 0xD800 && C <= 0xDFFF)
			{
				C = 0xFFFD;
			}
			AppendUtf8(Out, C);
		}
		return Out;
	}

	std::u16string Utf8ToUtf16(std::string_view In)
	{
		std::u16string Out;
		Out.reserve(In.size());
		const uint8* Data = reinterpret_cast<const uint8*>(In.data());
		for (size_t I = 0; I < In.size();)
		{
			char32_t C = 0;
			const size_t Len = DecodeUtf8At(Data, In.size(), I, C);
			if (Len == 0)
			{
				Out.push_back(u'\uFFFD');
				// Skips a single byte, so good text after a bad lead byte survives: E2 41 gives
				// U+FFFD and then "A".
				++I;
				continue;
			}
			AppendUtf16(Out, C);
			I += Len;
		}
		return Out;
	}

	bool IsValidUtf8(const uint8* Data, size_t Size)
	{
		for (size_t I = 0; I < Size;)
		{
			char32_t C = 0;
			const size_t Len = DecodeUtf8At(Data, Size, I, C);
			if (Len == 0)
			{
				return false;
			}
			I += Len;
		}
		return true;
	}

	std::u16string DecodeTextFile(const uint8* Data, size_t Size)
	{
		std::u16string Out;
		if (Size >= 2 && ((Data[0] == 0xFF && Data[1] == 0xFE) || (Data[0] == 0xFE && Data[1] == 0xFF)))
		{
			const bool bLittle = Data[0] == 0xFF;
			// The mark takes two bytes, and an odd last byte is left out: 7 bytes give 2 units.
			const size_t Units = (Size - 2) / 2;
			Out.reserve(Units);
			for (size_t K = 0; K < Units; ++K)
			{
				const uint8 A = Data[2 + 2 * K];
				const uint8 B = Data[3 + 2 * K];
				Out.push_back(bLittle ? char16_t(A | (B << 8)) : char16_t((A << 8) | B));
			}
			return Out;
		}
		if (Size >= 3 && Data[0] == 0xEF && Data[1] == 0xBB && Data[2] == 0xBF)
		{
			// The mark settles the encoding, so malformed bytes after it become U+FFFD instead of
			// causing the Latin-1 fallback.
			return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data + 3), Size - 3));
		}
		if (IsValidUtf8(Data, Size))
		{
			return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
		}
		Out.reserve(Size);
		for (size_t K = 0; K < Size; ++K)
		{
			// Latin-1 bytes equal their code points: a lone E9, which is not valid UTF-8, becomes
			// U+00E9.
			Out.push_back(char16_t(Data[K]));
		}
		return Out;
	}

	std::string EncodeTextFile(std::u16string_view Text, ETextFileEncoding Encoding)
	{
		std::string Out;
		if (Encoding == ETextFileEncoding::AutoDetect)
		{
			bool bAllAscii = true;
			for (char16_t C : Text)
			{
				if (C >= 128)
				{
					bAllAscii = false;
					break;
				}
			}
			Encoding = bAllAscii ? ETextFileEncoding::ForceAnsi : ETextFileEncoding::ForceUnicode;
		}
		switch (Encoding)
		{
		case ETextFileEncoding::ForceAnsi:
			Out.reserve(Text.size());
			for (char16_t C : Text)
			{
				// Works per unit, so a surrogate pair turns into two question marks.
				Out.push_back(C < 128 ? char(C) : '?');
			}
			break;
		case ETextFileEncoding::ForceUnicode:
			Out.reserve(2 + Text.size() * 2);
			Out.push_back(char(0xFF));
			Out.push_back(char(0xFE));
			for (char16_t C : Text)
			{
				// Low byte first, matching the mark FF FE: U+20AC is written as AC 20.
				Out.push_back(char(C & 0xFF));
				Out.push_back(char(C >> 8));
			}
			break;
		case ETextFileEncoding::ForceUTF8:
			Out = "\xEF\xBB\xBF" + Utf16ToUtf8(Text);
			break;
		case ETextFileEncoding::ForceUTF8WithoutBOM:
		case ETextFileEncoding::AutoDetect:
			Out = Utf16ToUtf8(Text);
			break;
		}
		return Out;
	}
}

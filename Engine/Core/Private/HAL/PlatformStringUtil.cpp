#include "HAL/PlatformStringUtil.h"

namespace UE::Core::PlatformUtil
{
	std::string Utf16ToUtf8(std::u16string_view Text)
	{
		std::string Out;
		Out.reserve(Text.size());
		for (size_t I = 0; I < Text.size(); ++I)
		{
			uint32 Cp = Text[I];
			if (Cp >= 0xD800 && Cp <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF)
			{
				Cp = 0x10000 + ((Cp - 0xD800) << 10) + (uint32(Text[I + 1]) - 0xDC00);
				++I;
			}
			else if (Cp >= 0xD800 && Cp <= 0xDFFF)
			{
				Cp = 0xFFFD;
			}
			if (Cp < 0x80)
			{
				Out.push_back(char(Cp));
			}
			else if (Cp < 0x800)
			{
				Out.push_back(char(0xC0 | (Cp >> 6)));
				Out.push_back(char(0x80 | (Cp & 0x3F)));
			}
			else if (Cp < 0x10000)
			{
				Out.push_back(char(0xE0 | (Cp >> 12)));
				Out.push_back(char(0x80 | ((Cp >> 6) & 0x3F)));
				Out.push_back(char(0x80 | (Cp & 0x3F)));
			}
			else
			{
				Out.push_back(char(0xF0 | (Cp >> 18)));
				Out.push_back(char(0x80 | ((Cp >> 12) & 0x3F)));
				Out.push_back(char(0x80 | ((Cp >> 6) & 0x3F)));
				Out.push_back(char(0x80 | (Cp & 0x3F)));
			}
		}
		return Out;
	}

	std::u16string Utf8ToUtf16(std::string_view Text)
	{
		std::u16string Out;
		Out.reserve(Text.size());
		size_t I = 0;
		while (I < Text.size())
		{
			const uint8 Lead = uint8(Text[I]);
			uint32 Cp = 0xFFFD;
			size_t Extra = 0;
			uint32 Min = 0;
			if (Lead < 0x80) { Cp = Lead; }
			else if ((Lead & 0xE0) == 0xC0) { Cp = Lead & 0x1F; Extra = 1; Min = 0x80; }
			else if ((Lead & 0xF0) == 0xE0) { Cp = Lead & 0x0F; Extra = 2; Min = 0x800; }
			else if ((Lead & 0xF8) == 0xF0) { Cp = Lead & 0x07; Extra = 3; Min = 0x10000; }
			else { Cp = 0xFFFD; }
			size_t Used = 1;
			if (Extra > 0)
			{
				bool bOk = true;
				for (size_t K = 1; bOk && K <= Extra; ++K)
				{
					if (I + K >= Text.size() || (uint8(Text[I + K]) & 0xC0) != 0x80)
					{
						bOk = false;
						break;
					}
					Cp = (Cp << 6) | (uint8(Text[I + K]) & 0x3F);
					++Used;
				}
				if (!bOk || Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF))
				{
					Cp = 0xFFFD;
				}
			}
			I += Used;
			if (Cp >= 0x10000)
			{
				Cp -= 0x10000;
				Out.push_back(char16_t(0xD800 + (Cp >> 10)));
				Out.push_back(char16_t(0xDC00 + (Cp & 0x3FF)));
			}
			else
			{
				Out.push_back(char16_t(Cp));
			}
		}
		return Out;
	}

	std::string NarrowToAnsi(std::u16string_view Text)
	{
		std::string Out;
		Out.reserve(Text.size());
		for (char16_t C : Text)
		{
			Out.push_back(C < 128 ? char(C) : '?');
		}
		return Out;
	}

	std::u16string WidenLatin1(std::string_view Text)
	{
		std::u16string Out;
		Out.reserve(Text.size());
		for (char C : Text)
		{
			Out.push_back(char16_t(uint8(C)));
		}
		return Out;
	}
}

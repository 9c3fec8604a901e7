#pragma once

// Readable test failure output for CVornicString.

#include "VornicString.h"

#include <ostream>

namespace Vornic
{

inline void PrintTo(const CVornicString& text, std::ostream* os)
{
	std::string utf8;
	for (wchar_t c : text.toStdWString())
	{
		if (c >= 0x20 && c < 0x7F)
			utf8.push_back(static_cast<char>(c));
		else
		{
			char buffer[16];
			std::snprintf(buffer, sizeof(buffer), "\\u{%x}", static_cast<unsigned>(c));
			utf8 += buffer;
		}
	}
	*os << '"' << utf8 << '"';
}

} // namespace Vornic

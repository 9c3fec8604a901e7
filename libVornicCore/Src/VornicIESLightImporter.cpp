#include "VornicIESLightImporter.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vornic
{

namespace
{

constexpr size_t kLineLength = 1023;

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Numbers read from the start of a line, one after another, as a stream extraction would: in
// the C locale, stopping at the first text that is not a number.
template <typename F>
void ForEachLeadingNumber(const char* line, F&& take)
{
	const char* p = line;
	const char* end = line + std::strlen(line);
	for (;;)
	{
		while (p < end && IsBlank(*p))
			++p;
		if (p >= end)
			return;
		const char* start = p;
		if (*start == '+')
			++start;
		// A number starts with a digit or a point after its sign; words such as "inf" or "nan"
		// are text here.
		const char* first = start < end && *start == '-' ? start + 1 : start;
		if (first >= end || (std::isdigit(static_cast<unsigned char>(*first)) == 0 && *first != '.'))
			return;
		double value = 0;
		const auto result = std::from_chars(start, end, value, std::chars_format::general);
		if (result.ec != std::errc() || result.ptr == start)
			return;
		p = result.ptr;
		take(value);
	}
}

} // namespace

CVornicIESLightImporter::CVornicIESLightImporter() = default;

bool CVornicIESLightImporter::Import(CVornicString path)
{
	path.ReplaceSlashWithSystemSlash();
	const std::string utf8 = path.toStdString();
	std::FILE* file = std::fopen(utf8.c_str(), "r");
	if (file == nullptr)
		return false;

	double n = 0;
	double verticalCount = 0;
	double horizontalCount = 0;
	// Tilt data that follows TILT=INCLUDE: geometry, pair count, then angles and multipliers.
	double tiltToSkip = 0;
	int tiltNumbersSeen = 0;
	char line[kLineLength + 1];
	while (std::fgets(line, sizeof(line), file) != nullptr)
	{
		const size_t length = std::strlen(line);
		// A longer line is read up to its first 1023 characters; the rest of it is passed over.
		if (length == kLineLength && line[length - 1] != '\n')
		{
			int c = 0;
			while ((c = std::fgetc(file)) != EOF && c != '\n')
			{
			}
		}
		if (line[0] == '[')
			continue;
		if (std::strncmp(line, "TILT", 4) == 0)
		{
			const char* value = std::strchr(line, '=');
			if (value != nullptr)
			{
				++value;
				while (IsBlank(*value))
					++value;
				if (std::strncmp(value, "INCLUDE", 7) == 0)
				{
					tiltToSkip = 2;
					tiltNumbersSeen = 0;
				}
			}
			continue;
		}
		ForEachLeadingNumber(line, [&](double value) {
			if (tiltToSkip > 0)
			{
				--tiltToSkip;
				if (++tiltNumbersSeen == 2 && std::isfinite(value) && value > 0)
					tiltToSkip += 2 * std::floor(value);
				return;
			}
			if (n == 1 && value > 0)
				m_lumens = value;
			else if (n == 3)
				verticalCount = value;
			else if (n == 4)
				horizontalCount = value;
			if (n == 13)
			{
				m_uStart = value;
				if (verticalCount == 1)
					m_uEnd = value;
			}
			if (12 + verticalCount > 13 && n == 12 + verticalCount)
				m_uEnd = value;
			if (n == 13 + verticalCount)
			{
				m_vStart = value;
				if (horizontalCount == 1)
					m_vEnd = value;
			}
			if (12 + verticalCount + horizontalCount > 13 + verticalCount && n == 12 + verticalCount + horizontalCount)
				m_vEnd = value;
			n += 1;
		});
	}
	std::fclose(file);
	return true;
}

} // namespace Vornic

#include "VornicLog.h"

#include <cstdio>

namespace Vornic
{

CVornicLog::CVornicLog() = default;

CVornicLog::~CVornicLog() = default;

void CVornicLog::Reset()
{
}

void CVornicLog::PerformLog(std::vector<CVornicString>& lines)
{
	for (const CVornicString& line : lines)
	{
		if (!m_enabled)
			continue;
		CVornicString copy(line);
		PerformLog(copy);
	}
}

void CVornicLog::Log(CVornicString text)
{
	if (m_enabled)
		PerformLog(text);
}

void CVornicLog::Log(std::vector<CVornicString> lines)
{
	if (m_enabled)
		PerformLog(lines);
}

CVornicLog& CVornicLog::operator<<(CVornicString const& text)
{
	if (m_enabled)
	{
		CVornicString copy(text);
		PerformLog(copy);
	}
	return *this;
}

void iphone_assert(bool condition, char const* text, int line, char const* file)
{
	if (condition)
		return;
	std::fprintf(stderr, "VornicAssert :(File = %s , Line = %d ) : %s\n", file != nullptr ? file : "",
		line, text != nullptr ? text : "");
	std::fflush(stderr);
}

} // namespace Vornic

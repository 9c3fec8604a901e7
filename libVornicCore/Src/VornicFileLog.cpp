/*
 * Appends log lines to a file as UTF-8; the single-line call wraps its text in a vector and leaves
 * the writing to the other overload.
 */
#include "VornicFileLog.h"

#include <cstdio>
#include <stdexcept>

namespace Vornic
{

namespace
{

// The UTF-8 form of a line; a line that cannot be encoded is written empty.
std::string Utf8Of(const CVornicString& text)
{
	try
	{
		return text.toStdString();
	}
	catch (const std::range_error&)
	{
		return std::string();
	}
}

} // namespace

CVornicFileLog::CVornicFileLog(CVornicString const& path)
	: m_path(path)
{
}

CVornicString CVornicFileLog::Path() const
{
	return m_path;
}

void CVornicFileLog::PerformLog(CVornicString& text)
{
	std::vector<CVornicString> lines{text};
	PerformLog(lines);
}

void CVornicFileLog::PerformLog(std::vector<CVornicString>& lines)
{
	const std::string path = Utf8Of(m_path);
	// A path that cannot be encoded also ends here, and the lines are dropped silently, as when
	// the file does not open.
	if (path.empty())
		return;
	FILE* file = std::fopen(path.c_str(), "a");
	if (file == nullptr)
		return;
	for (const CVornicString& line : lines)
	{
		const std::string bytes = Utf8Of(line);
		std::fwrite(bytes.data(), 1, bytes.size(), file);
		// Written for an empty line too, so each line keeps its row.
		std::fputc('\n', file);
	}
	std::fflush(file);
	std::fclose(file);
}

} // namespace Vornic

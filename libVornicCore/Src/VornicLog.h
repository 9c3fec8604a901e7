#pragma once

#include "VornicString.h"

#include <vector>

namespace Vornic
{

// Abstract text log with an enabled switch.
class CVornicLog
{
public:
	CVornicLog();
	virtual ~CVornicLog();

	virtual void Reset();
	virtual void PerformLog(CVornicString& text) = 0;
	virtual void PerformLog(std::vector<CVornicString>& lines);

	void Log(CVornicString text);
	void Log(std::vector<CVornicString> lines);
	CVornicLog& operator<<(CVornicString const& text);

	// Plain setting, set directly by the log's owner.
	bool m_enabled = true;
};

// Reports a failed condition on standard error and lets the program go on.
void iphone_assert(bool condition, char const* text, int line, char const* file);

} // namespace Vornic

#pragma once

#include "VornicLog.h"

namespace Vornic
{

// Log for a debugger's output window; this platform has none, so nothing is written.
class CVornicVisualStudioLog : public CVornicLog
{
public:
	using CVornicLog::PerformLog;
	void PerformLog(CVornicString& text) override;
};

} // namespace Vornic

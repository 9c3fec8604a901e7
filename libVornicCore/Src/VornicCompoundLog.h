/*
 * Declares a log made up of other logs, which live until Reset or its own destruction.
 */
#pragma once

#include "VornicLog.h"

namespace Vornic
{

// Forwards every text to the logs it owns.
class CVornicCompoundLog : public CVornicLog
{
public:
	CVornicCompoundLog();
	~CVornicCompoundLog() override;
	// Not copyable: two copies would delete the same logs.
	CVornicCompoundLog(const CVornicCompoundLog&) = delete;
	CVornicCompoundLog& operator=(const CVornicCompoundLog&) = delete;

	bool AddLog(CVornicLog* log);

	void Reset() override;
	void PerformLog(CVornicString& text) override;
	void PerformLog(std::vector<CVornicString>& lines) override;

private:
	std::vector<CVornicLog*> m_logs;
};

} // namespace Vornic

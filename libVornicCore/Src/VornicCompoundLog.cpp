/*
 * Fans each text out to the enabled logs in the order they were added. AddLog takes over
 * ownership; Reset and the destructor delete the logs.
 */
#include "VornicCompoundLog.h"

#include <algorithm>

namespace Vornic
{

CVornicCompoundLog::CVornicCompoundLog() = default;

CVornicCompoundLog::~CVornicCompoundLog()
{
	for (CVornicLog* log : m_logs)
		delete log;
}

// After true this object owns log; after false the caller still does. A duplicate would be deleted
// twice.
bool CVornicCompoundLog::AddLog(CVornicLog* log)
{
	if (log == nullptr || log == this || std::find(m_logs.begin(), m_logs.end(), log) != m_logs.end())
		return false;
	m_logs.push_back(log);
	return true;
}

void CVornicCompoundLog::Reset()
{
	for (CVornicLog* log : m_logs)
		delete log;
	m_logs.clear();
}

void CVornicCompoundLog::PerformLog(CVornicString& text)
{
	for (CVornicLog* log : m_logs)
	{
		if (!log->m_enabled)
			continue;
		// The callee may alter its argument, so each log gets a fresh copy.
		CVornicString copy(text);
		log->PerformLog(copy);
	}
}

void CVornicCompoundLog::PerformLog(std::vector<CVornicString>& lines)
{
	for (CVornicLog* log : m_logs)
	{
		if (!log->m_enabled)
			continue;
		std::vector<CVornicString> copy(lines);
		log->PerformLog(copy);
	}
}

} // namespace Vornic

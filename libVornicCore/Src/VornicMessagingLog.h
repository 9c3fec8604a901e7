/*
 * Declares the log that the message manager calls, when logging is on, at registration, at
 * unregistration and around each delivery. What the event methods write depends on state left by
 * earlier calls, so they must be called in the order in which things happen on the bus.
 */
#pragma once

#include "VornicLog.h"

#include <deque>
#include <map>

namespace Vornic
{

class CVornicFileLog;
class CVornicMessage;
class CVornicMessageHandlerHolder;

// Switchable trace of the message bus, nested as deliveries nest.
class CVornicMessagingLog : public CVornicLog
{
public:
	CVornicMessagingLog();
	~CVornicMessagingLog() override;
	CVornicMessagingLog(const CVornicMessagingLog&) = delete;
	CVornicMessagingLog& operator=(const CVornicMessagingLog&) = delete;

	using CVornicLog::PerformLog;
	void PerformLog(CVornicString& text) override;
	void PerformLog(std::vector<CVornicString>& lines) override;

	// Names the file after the local time ("Tessary Messages - <time>.txt" in the working folder).
	void SetUp();
	CVornicString FilePath() const;

	void OnHandlerRegisterSuccess(CVornicString const& handlerName, CVornicString const& messageName, int id);
	void OnHandlerRegisterFailure(CVornicString const& handlerName, CVornicString const& messageName, CVornicString reason);
	void OnHandlerUnregisterSuccess(CVornicString const& handlerName, int id);
	void OnHandlerUnregisterFailure(CVornicString const& handlerName, int id, CVornicString reason);
	void OnBeginLogMessage(CVornicMessage const& message, CVornicString const& origin);
	void OnEndLogMessageSuccess(CVornicMessage const& message);
	void OnEndLogMessageFailure(CVornicMessage const& message, CVornicString reason);
	void OnStartedHandlingMessage(CVornicMessageHandlerHolder* holder, CVornicMessage const& message);
	void OnEndedHandlingMessage(CVornicMessageHandlerHolder* holder, CVornicMessage const& message);

	CVornicString GetInitialIndentation();

private:
	void Write(std::vector<CVornicString> lines);
	CVornicString NameOf(int id) const;

	// Null until SetUp; owned and deleted here.
	CVornicFileLog* m_fileLog = nullptr;
	// Messages begun and not yet ended, innermost last; not owned.
	std::deque<const CVornicMessage*> m_deliveries;
	std::map<int, CVornicString> m_idNames;
	// Nesting level of open messages, written as two spaces each.
	int m_depth = 0;
	// Set at each begin and end and reused by the lines between them.
	CVornicString m_indentation;
};

} // namespace Vornic

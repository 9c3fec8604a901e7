/*
 * Writes the message bus's events to a text file as an indented trace. Until SetUp opens a file,
 * the event calls return without effect and do not even record the names that later lines look up
 * by ID. Begin and end calls come in pairs: a begin pushes the message and deepens the
 * indentation, and the matching end undoes both, so a message sent from inside a handler appears
 * nested within the outer one.
 */
#include "VornicMessagingLog.h"

#include "VornicFileLog.h"
#include "VornicMessage.h"
#include "VornicMessageHandlerHolder.h"

#include <cstdio>
#include <ctime>

namespace Vornic
{

namespace
{

const wchar_t kDashes[] = L"------------------------------";

} // namespace

CVornicMessagingLog::CVornicMessagingLog() = default;

CVornicMessagingLog::~CVornicMessagingLog()
{
	delete m_fileLog;
}

void CVornicMessagingLog::PerformLog(CVornicString& text)
{
	if (m_fileLog != nullptr)
		m_fileLog->Log(text);
}

void CVornicMessagingLog::PerformLog(std::vector<CVornicString>& lines)
{
	if (m_fileLog != nullptr)
		m_fileLog->Log(lines);
}

void CVornicMessagingLog::SetUp()
{
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	char buffer[64];
	// The asctime layout, written independently of the user's locale.
	static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	// Commas part the time, so 9:05:03 becomes 09,05,03 and no colon gets into the file name;
	// tm_year counts from 1900.
	std::snprintf(buffer, sizeof(buffer), "%.3s %.3s%3d %.2d,%.2d,%.2d %d", days[local.tm_wday % 7],
		months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
	delete m_fileLog;
	m_fileLog = new CVornicFileLog(CVornicString("Tessary Messages - ") + CVornicString(buffer) + L".txt");
}

CVornicString CVornicMessagingLog::FilePath() const
{
	return m_fileLog != nullptr ? m_fileLog->Path() : CVornicString();
}

CVornicString CVornicMessagingLog::GetInitialIndentation()
{
	CVornicString indentation;
	for (int i = 0; i < m_depth; ++i)
		indentation += L"  ";
	return indentation;
}

void CVornicMessagingLog::Write(std::vector<CVornicString> lines)
{
	if (m_fileLog != nullptr)
		m_fileLog->Log(lines);
}

// Gives an empty name for an ID whose registration was never logged.
CVornicString CVornicMessagingLog::NameOf(int id) const
{
	auto found = m_idNames.find(id);
	return found != m_idNames.end() ? found->second : CVornicString();
}

void CVornicMessagingLog::OnHandlerRegisterSuccess(CVornicString const& handlerName, CVornicString const& messageName, int id)
{
	if (m_fileLog == nullptr)
		return;
	// Remembered here because the unregister events bring just the ID.
	m_idNames[id] = messageName;
	Write({m_indentation + handlerName + L" has successfully registered to message: " + messageName});
}

void CVornicMessagingLog::OnHandlerRegisterFailure(CVornicString const& handlerName, CVornicString const& messageName, CVornicString reason)
{
	if (m_fileLog == nullptr)
		return;
	Write({m_indentation + L"***" + handlerName + L" has FAILED to register to message: " + messageName + L" -> " + reason});
}

void CVornicMessagingLog::OnHandlerUnregisterSuccess(CVornicString const& handlerName, int id)
{
	if (m_fileLog == nullptr)
		return;
	Write({m_indentation + handlerName + L" has successfully unregistered from message: " + NameOf(id)});
}

void CVornicMessagingLog::OnHandlerUnregisterFailure(CVornicString const& handlerName, int id, CVornicString reason)
{
	if (m_fileLog == nullptr)
		return;
	Write({m_indentation + L"***" + handlerName + L" has FAILED to unregister from message: " + NameOf(id) + L" -> " + reason});
}

void CVornicMessagingLog::OnBeginLogMessage(CVornicMessage const& message, CVornicString const& origin)
{
	if (m_fileLog == nullptr)
		return;
	// Keeps the address, not a copy, so the message must live until its end call;
	// DistributeMessage passes its own parameter, which does. An ID it resolves after this call is
	// therefore visible through the pointer too.
	m_deliveries.push_back(&message);
	// Indentation is taken before the depth grows: an outer message starts at depth 0 with no
	// indent, and one sent by its handler at depth 1 with two spaces.
	m_indentation = GetInitialIndentation();
	Write({m_indentation + kDashes, m_indentation + L"Started sending " + message.MessageName() + L" @ " + origin});
	++m_depth;
}

void CVornicMessagingLog::OnEndLogMessageSuccess(CVornicMessage const& message)
{
	if (m_fileLog == nullptr)
		return;
	// Ends must come in the reverse order of begins. On a mismatch the depth and the stack stay as
	// they are, and just the error line is written.
	if (m_deliveries.empty() || m_deliveries.back()->MessageID() != message.MessageID())
	{
		const CVornicString expected = m_deliveries.empty() ? CVornicString() : m_deliveries.back()->MessageName();
		Write({CVornicString(L"***FATAL ERROR: EXPECTED TO POP A MESSAGE OF TYPE: ") + expected +
			L" WHILE THE RECIEVED MESSAGE IS OF TYPE: " + message.MessageName()});
		return;
	}
	// Lowered first, so the closing lines get the same indentation as the opening ones.
	--m_depth;
	m_indentation = GetInitialIndentation();
	Write({m_indentation + L"Finished sending message: " + message.MessageName(), m_indentation + kDashes});
	m_deliveries.pop_back();
}

void CVornicMessagingLog::OnEndLogMessageFailure(CVornicMessage const& message, CVornicString reason)
{
	if (m_fileLog == nullptr)
		return;
	// The guard keeps the depth from going negative when no message is open.
	if (m_depth > 0)
		--m_depth;
	m_indentation = GetInitialIndentation();
	Write({m_indentation + L"***FAILED to send message: " + message.MessageName() + L" -> " + reason, m_indentation + kDashes});
	if (!m_deliveries.empty())
		m_deliveries.pop_back();
}

void CVornicMessagingLog::OnStartedHandlingMessage(CVornicMessageHandlerHolder* holder, CVornicMessage const& message)
{
	if (m_fileLog == nullptr || holder == nullptr)
		return;
	Write({m_indentation + holder->HandlerName() + L" started handling message: " + message.MessageName()});
}

void CVornicMessagingLog::OnEndedHandlingMessage(CVornicMessageHandlerHolder* holder, CVornicMessage const& message)
{
	if (m_fileLog == nullptr || holder == nullptr)
		return;
	Write({m_indentation + holder->HandlerName() + L" finished handling message: " + message.MessageName()});
}

} // namespace Vornic

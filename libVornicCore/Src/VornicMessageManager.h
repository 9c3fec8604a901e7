#pragma once

#include "VornicMessage.h"
#include "VornicMessageHandlerHolder.h"
#include "VornicString.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace Vornic
{

class CVornicMessagingLog;

// The process-wide message bus: message names get IDs, objects register handlers for names, and a
// message is delivered synchronously to every handler registered for its ID.
class CVornicMessageManager
{
public:
	static CVornicMessageManager* Instance();
	static void SetInstance(CVornicMessageManager* manager);

	CVornicMessageManager();
	~CVornicMessageManager();
	CVornicMessageManager(const CVornicMessageManager&) = delete;
	CVornicMessageManager& operator=(const CVornicMessageManager&) = delete;

	int GetMessageIDFor(CVornicString const& name);

	template <typename T>
	int RegisterTo(T* object, CVornicString name)
	{
		CVornicMessageHandlerHolder* holder = nullptr;
		auto found = m_objectTable.find(static_cast<void*>(object));
		if (found != m_objectTable.end() && found->second != nullptr)
		{
			holder = found->second;
		}
		else
		{
			holder = new CVornicDefinedMessageHandlerHolder<T>(object);
			m_objectTable[static_cast<void*>(object)] = holder;
		}
		return PerformRegisterTo(holder, name);
	}

	int PerformRegisterTo(CVornicMessageHandlerHolder* holder, CVornicString const& name);
	bool UnregisterFrom(void* object, int id);
	bool UnregisterFrom(void* object, CVornicString name);
	void UnregisterFromAll(void* object);
	bool IsRegisteredBefore(void* object);

	void DistributeMessage(CVornicMessage message, CVornicString origin);
	// Sends the message and waits for a message named replyName, at most timeoutSeconds; replied
	// (when given) tells whether the reply came. Without a reply the result carries no values.
	CVornicMessage DistributeMessageAndWait(CVornicMessage& message, CVornicString const& replyName);
	CVornicMessage DistributeMessageAndWait(CVornicMessage& message, CVornicString const& replyName,
		double timeoutSeconds, bool* replied);

	CVornicMessagingLog* MessagingLog() const { return m_log; }
	bool IsLogging() const { return m_logging; }

private:
	struct Delivery
	{
		int id;
		size_t next;
	};

	void ReleaseHolder(CVornicMessageHandlerHolder* holder);

	static CVornicMessageManager* m_pInstance;

	// Object table: read and filled by RegisterTo<T> compiled in clients.
	std::map<void*, CVornicMessageHandlerHolder*> m_objectTable;
	std::map<int, std::vector<CVornicMessageHandlerHolder*>> m_handlers;
	std::map<CVornicMessageHandlerHolder*, std::vector<int>> m_ids;
	std::map<CVornicString, int> m_names;
	int m_lastID = 0;
	CVornicMessagingLog* m_log = nullptr;
	bool m_logging = false;

	// Walks in progress, innermost last; holders released during a walk are deleted after the
	// outermost one.
	std::vector<Delivery*> m_deliveries;
	std::vector<CVornicMessageHandlerHolder*> m_releasedHolders;
};

// Registers for a reply name and waits, through the system handler, until the reply is delivered.
// The reply may be delivered on another thread than the waiting one: it wakes the waiter.
class CVornicMessageSender
{
public:
	static constexpr double kDefaultTimeoutSeconds = 30.0;

	explicit CVornicMessageSender(CVornicString const& replyName);
	~CVornicMessageSender();
	CVornicMessageSender(const CVornicMessageSender&) = delete;
	CVornicMessageSender& operator=(const CVornicMessageSender&) = delete;

	CVornicMessage SendAndWait(CVornicMessage& request);
	bool ReplyReceived() const;
	void SetTimeOut(double seconds);

	void OnMessage(CVornicMessage& message);

private:
	// Guards the reply and its flag, which the delivering thread writes while the sender waits.
	mutable std::mutex m_replyMutex;
	std::condition_variable m_replyArrived;
	bool m_replied = false;
	int m_id = 0;
	CVornicMessage m_reply;
	double m_timeoutSeconds = kDefaultTimeoutSeconds;
};

} // namespace Vornic

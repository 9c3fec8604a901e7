/*
 * Turns message names into numeric IDs and hands each message, on the calling thread, to the
 * handlers registered for its ID. Registration ties objects, holders and IDs together in several
 * tables; unregistering undoes them in step, and losing its last ID releases the holder. Handlers
 * may change the list while it is walked, so each walk records its position where unregistering
 * can correct it. The sender builds on this: it registers for a reply name, distributes a request
 * and waits until its own handler stores the reply or the deadline passes.
 */
#include "VornicMessageManager.h"

#include "VornicMessagingLog.h"
#include "VornicSystemHandler.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <typeinfo>

namespace Vornic
{

CVornicMessageManager* CVornicMessageManager::m_pInstance = nullptr;

CVornicMessageManager* CVornicMessageManager::Instance()
{
	if (m_pInstance == nullptr)
		m_pInstance = new CVornicMessageManager();
	return m_pInstance;
}

// Takes ownership: the previous manager is deleted along with its holders, so registrations and
// IDs made there do not carry over. After a null manager, the next Instance call creates a fresh
// one.
void CVornicMessageManager::SetInstance(CVornicMessageManager* manager)
{
	if (manager == m_pInstance)
		return;
	delete m_pInstance;
	m_pInstance = manager;
}

CVornicMessageManager::CVornicMessageManager()
	: m_log(new CVornicMessagingLog())
{
	m_logging = std::getenv("VORNIC_ENABLE_MESSAGING_LOGGING") != nullptr;
	if (m_logging)
		m_log->SetUp();
	m_log->m_enabled = m_logging;
}

CVornicMessageManager::~CVornicMessageManager()
{
	// A registered holder can sit in both m_objectTable and m_ids, so the set keeps it from being
	// deleted twice.
	std::set<CVornicMessageHandlerHolder*> holders(m_releasedHolders.begin(), m_releasedHolders.end());
	for (auto& entry : m_objectTable)
		holders.insert(entry.second);
	for (auto& entry : m_ids)
		holders.insert(entry.first);
	holders.erase(nullptr);
	for (CVornicMessageHandlerHolder* holder : holders)
		delete holder;
	delete m_log;
}

int CVornicMessageManager::GetMessageIDFor(CVornicString const& name)
{
	auto found = m_names.find(name);
	return found != m_names.end() ? found->second : CVornicMessage::NULL_ID;
}

// Gives a new name the next ID and otherwise returns the existing one; names are never removed, so
// an ID stays valid after its last handler leaves. A null holder just reserves the ID.
int CVornicMessageManager::PerformRegisterTo(CVornicMessageHandlerHolder* holder, CVornicString const& name)
{
	int id = GetMessageIDFor(name);
	if (id == CVornicMessage::NULL_ID)
	{
		// Counting starts at 1, so no name gets NULL_ID (0).
		id = ++m_lastID;
		m_names[name] = id;
	}
	if (holder == nullptr)
		return id;
	const CVornicString handlerName = holder->HandlerName();
	std::vector<CVornicMessageHandlerHolder*>& list = m_handlers[id];
	if (std::find(list.begin(), list.end(), holder) != list.end())
	{
		if (m_logging)
			m_log->OnHandlerRegisterFailure(handlerName, name, L"This object was registered before for this message.");
		return id;
	}
	list.push_back(holder);
	m_ids[holder].push_back(id);
	if (m_logging)
		m_log->OnHandlerRegisterSuccess(handlerName, name, id);
	return id;
}

bool CVornicMessageManager::UnregisterFrom(void* object, int id)
{
	auto entry = m_objectTable.find(object);
	if (entry == m_objectTable.end())
	{
		if (m_logging)
			m_log->Log(CVornicString(L"Trying to unregister an object which has never been registered to any message!\n"));
		return false;
	}
	CVornicMessageHandlerHolder* holder = entry->second;
	if (holder == nullptr)
	{
		if (m_logging)
			m_log->Log(CVornicString(L"Trying to unregister an object having invalid handler holder! THIS MUST NEVER HAPPEN!!\n"));
		return false;
	}
	const CVornicString handlerName = holder->HandlerName();
	if (id == CVornicMessage::NULL_ID)
	{
		if (m_logging)
			m_log->OnHandlerUnregisterFailure(handlerName, id, L"NULL message.");
		return false;
	}
	auto handlers = m_handlers.find(id);
	std::vector<CVornicMessageHandlerHolder*>::iterator position;
	if (handlers == m_handlers.end() ||
		(position = std::find(handlers->second.begin(), handlers->second.end(), holder)) == handlers->second.end())
	{
		if (m_logging)
			m_log->OnHandlerUnregisterFailure(handlerName, id, L"Object wasn't registered for this message before.");
		return false;
	}

	// Walks over this list continue with the holder that follows the removed one.
	const size_t index = static_cast<size_t>(position - handlers->second.begin());
	// Removing an entry shifts the later ones down by one: with next at 2 and index 1 removed, the
	// holder from slot 2 moves to slot 1 and next becomes 1, so nobody is skipped. An index at or
	// past next needs no correction.
	for (Delivery* delivery : m_deliveries)
		if (delivery->id == id && index < delivery->next)
			--delivery->next;
	handlers->second.erase(position);
	if (handlers->second.empty())
		m_handlers.erase(handlers);

	auto ids = m_ids.find(holder);
	if (ids != m_ids.end())
	{
		auto idPosition = std::find(ids->second.begin(), ids->second.end(), id);
		if (idPosition != ids->second.end())
			ids->second.erase(idPosition);
		if (ids->second.empty())
		{
			m_ids.erase(ids);
			m_objectTable.erase(entry);
			if (m_logging)
				m_log->OnHandlerUnregisterSuccess(handlerName, id);
			ReleaseHolder(holder);
			return true;
		}
	}
	if (m_logging)
		m_log->OnHandlerUnregisterSuccess(handlerName, id);
	return true;
}

bool CVornicMessageManager::UnregisterFrom(void* object, CVornicString name)
{
	return UnregisterFrom(object, GetMessageIDFor(name));
}

void CVornicMessageManager::UnregisterFromAll(void* object)
{
	auto entry = m_objectTable.find(object);
	if (entry == m_objectTable.end() || entry->second == nullptr)
		return;
	auto ids = m_ids.find(entry->second);
	if (ids == m_ids.end())
		return;
	// UnregisterFrom shrinks or erases the vector in m_ids, so the loop needs its own copy.
	const std::vector<int> copy = ids->second;
	for (int id : copy)
		UnregisterFrom(object, id);
}

bool CVornicMessageManager::IsRegisteredBefore(void* object)
{
	return m_objectTable.find(object) != m_objectTable.end();
}

// While a delivery runs, the holder may be the one whose PassMessage is on the stack, as when an
// object unregisters itself in OnMessage, so deletion is put off until the outermost delivery
// ends.
void CVornicMessageManager::ReleaseHolder(CVornicMessageHandlerHolder* holder)
{
	if (m_deliveries.empty())
		delete holder;
	else
		m_releasedHolders.push_back(holder);
}

void CVornicMessageManager::DistributeMessage(CVornicMessage message, CVornicString origin)
{
	if (m_logging)
		m_log->OnBeginLogMessage(message, origin);
	// A message built before its name was registered still carries NULL_ID, so the ID is looked up
	// again here.
	if (message.MessageID() == CVornicMessage::NULL_ID)
	{
		const int id = GetMessageIDFor(message.MessageName());
		if (id == CVornicMessage::NULL_ID)
		{
			if (m_logging)
				m_log->OnEndLogMessageFailure(message,
					L"Message doesn't have a valid ID. This might either be a typo in message name or no one has ever registered to listen for this message type.");
			return;
		}
		message.SetID(id);
	}

	// The walk keeps its own ID, so a handler that changes the message's ID does not redirect it.
	Delivery delivery{message.MessageID(), 0};
	m_deliveries.push_back(&delivery);
	// Runs when the function is left, also by an exception, so m_deliveries never keeps a pointer
	// to a dead local. Nested deliveries finish first, so the last entry is the one to remove.
	struct Finish
	{
		CVornicMessageManager* manager;
		~Finish()
		{
			manager->m_deliveries.pop_back();
			if (manager->m_deliveries.empty())
			{
				std::vector<CVornicMessageHandlerHolder*> released;
				released.swap(manager->m_releasedHolders);
				for (CVornicMessageHandlerHolder* holder : released)
					delete holder;
			}
		}
	} finish{this};

	for (;;)
	{
		// Looked up afresh on each pass, because a handler may add to the list, which can move its
		// storage, or empty it, which erases it. A handler registered for this ID during the walk
		// is appended and still gets the message.
		auto handlers = m_handlers.find(delivery.id);
		if (handlers == m_handlers.end() || delivery.next >= handlers->second.size())
			break;
		CVornicMessageHandlerHolder* holder = handlers->second[delivery.next];
		// Advanced before the call, so a holder that unregisters itself counts as already visited
		// and the correction in UnregisterFrom brings the index back to its follower.
		++delivery.next;
		if (m_logging)
			m_log->OnStartedHandlingMessage(holder, message);
		holder->PassMessage(message);
		if (m_logging)
			m_log->OnEndedHandlingMessage(holder, message);
	}
	if (m_logging)
		m_log->OnEndLogMessageSuccess(message);
}

CVornicMessage CVornicMessageManager::DistributeMessageAndWait(CVornicMessage& message, CVornicString const& replyName)
{
	return DistributeMessageAndWait(message, replyName, CVornicMessageSender::kDefaultTimeoutSeconds, nullptr);
}

CVornicMessage CVornicMessageManager::DistributeMessageAndWait(CVornicMessage& message, CVornicString const& replyName,
	double timeoutSeconds, bool* replied)
{
	CVornicMessageSender sender(replyName);
	sender.SetTimeOut(timeoutSeconds);
	CVornicMessage reply = sender.SendAndWait(message);
	if (replied != nullptr)
		*replied = sender.ReplyReceived();
	return reply;
}

// Once registered, the bus holds a plain pointer to this sender, so the destructor has to
// unregister it.
CVornicMessageSender::CVornicMessageSender(CVornicString const& replyName)
	: m_reply(replyName)
{
	m_id = CVornicMessageManager::Instance()->RegisterTo<CVornicMessageSender>(this, replyName);
}

CVornicMessageSender::~CVornicMessageSender()
{
	CVornicMessageManager::Instance()->UnregisterFrom(this, CVornicMessageManager::Instance()->GetMessageIDFor(m_reply.MessageName()));
}

void CVornicMessageSender::OnMessage(CVornicMessage& message)
{
	if (message.MessageID() != m_id)
		return;
	// Notified under the lock: once the waiter sees the flag it may return and destroy this sender.
	std::lock_guard<std::mutex> lock(m_replyMutex);
	m_reply = message;
	m_replied = true;
	m_replyArrived.notify_all();
}

bool CVornicMessageSender::ReplyReceived() const
{
	std::lock_guard<std::mutex> lock(m_replyMutex);
	return m_replied;
}

void CVornicMessageSender::SetTimeOut(double seconds)
{
	m_timeoutSeconds = seconds;
}

namespace
{

using ReplyClock = std::chrono::steady_clock;

// The end of a wait of the given length from now; a length too long for the clock waits for ever.
ReplyClock::time_point ReplyDeadline(double seconds)
{
	const ReplyClock::time_point now = ReplyClock::now();
	// Written as a negation so that NaN, like zero and negative lengths, gives a deadline that has
	// already passed.
	if (!(seconds > 0.0))
		return now;
	// Compared as floating-point seconds before the cast, since converting a longer span to clock
	// ticks would overflow.
	const double room = std::chrono::duration<double>(ReplyClock::time_point::max() - now).count();
	if (seconds >= room)
		return ReplyClock::time_point::max();
	return now + std::chrono::duration_cast<ReplyClock::duration>(std::chrono::duration<double>(seconds));
}

// The library's own handler does nothing in Wait; a host's handler processes its pending events.
bool IsHostSystemHandler(CVornicSystemHandler* handler)
{
	return handler != nullptr && typeid(*handler) != typeid(CVornicSystemHandler);
}

} // namespace

// Waits on a monotonic clock; gives up after the time-out with no reply. Each pass calls the system
// handler once. With the library's own handler nothing on this thread can produce the reply, so the
// pass sleeps until the reply arrives from another thread or the deadline passes; a host's handler
// is called again after at most a millisecond, so that the host keeps processing its events.
CVornicMessage CVornicMessageSender::SendAndWait(CVornicMessage& request)
{
	{
		std::lock_guard<std::mutex> lock(m_replyMutex);
		// Cleared before the request goes out: a handler may reply within DistributeMessage, and
		// clearing later would lose that reply.
		m_replied = false;
	}
	CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(request),
		CVornicString(L"file: ") + L"../Src/VornicMessageManager" + L", line #" + CVornicString(289));
	const ReplyClock::time_point deadline = ReplyDeadline(m_timeoutSeconds);
	std::unique_lock<std::mutex> lock(m_replyMutex);
	while (!m_replied && ReplyClock::now() < deadline)
	{
		// The handler may deliver the reply on this thread, which takes the lock.
		lock.unlock();
		CVornicSystemHandler* handler = CVornicSystemHandler::getInstance();
		handler->Wait(0);
		const bool host = IsHostSystemHandler(CVornicSystemHandler::getInstance());
		lock.lock();
		const ReplyClock::time_point passEnd = host ? std::min(deadline, ReplyClock::now() + std::chrono::milliseconds(1)) : deadline;
		// The predicate ends the wait early when the reply comes and ignores spurious wake-ups.
		m_replyArrived.wait_until(lock, passEnd, [this] { return m_replied; });
	}
	return CVornicMessage(m_reply);
}

} // namespace Vornic

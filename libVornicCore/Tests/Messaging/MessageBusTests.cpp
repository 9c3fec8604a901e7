/*
 * Exercises the message bus: registration, delivery, changes to the handlers during a delivery,
 * request and reply, and logging. Recording handlers append "name:message" to a shared trace,
 * whose order shows who was called and when. The bus and the system handler are process-wide
 * instances that tests replace, so handlers must be unregistered and the library's system handler
 * put back before the local objects die. The waiting tests install their own system handler to
 * decide when, and on which thread, the reply is sent.
 */
#include "../VornicTestPrinting.h"

#include "VornicMessageManager.h"
#include "VornicMessagingLog.h"
#include "VornicSystemHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace Vornic;

namespace
{

// A fresh bus for every test.
class MessageBus : public testing::Test
{
protected:
	// IDs count up from 1 on a new bus and are compared as plain numbers, so a bus left over from
	// another test would break them. Local handlers are gone before TearDown runs, which is why
	// the test bodies unregister them.
	void SetUp() override { CVornicMessageManager::SetInstance(new CVornicMessageManager()); }
	void TearDown() override { CVornicMessageManager::SetInstance(nullptr); }
	CVornicMessageManager* Bus() { return CVornicMessageManager::Instance(); }
	void Send(const wchar_t* name) { Bus()->DistributeMessage(CVornicMessage(name), L"test"); }
};

// Records a delivery and then runs an optional callback, through which a test can change the bus
// in the middle of that delivery. The trace is borrowed and must outlive the handler.
class Handler
{
public:
	explicit Handler(std::vector<std::string>* trace, std::string name)
		: m_trace(trace)
		, m_name(std::move(name))
	{
	}
	// The virtual destructor makes the class polymorphic. For such a class, typeid on a
	// dereferenced null pointer throws std::bad_typeid, which the null object test relies on.
	virtual ~Handler() = default;

	void OnMessage(CVornicMessage& message)
	{
		// The entry is written before the callback runs, so entries from a nested delivery come
		// after the one that caused them.
		m_trace->push_back(m_name + ":" + message.MessageName().toStdString());
		++m_calls;
		if (m_onMessage)
			m_onMessage(message);
	}

	std::vector<std::string>* m_trace;
	std::string m_name;
	int m_calls = 0;
	std::function<void(CVornicMessage&)> m_onMessage;
};

} // namespace

TEST_F(MessageBus, IdsFollowFirstRegistration)
{
	std::vector<std::string> trace;
	Handler a(&trace, "a"), b(&trace, "b");
	// The ID belongs to the message name, not to the handler: both handlers get 1 for A.
	EXPECT_EQ(Bus()->RegisterTo(&a, L"A"), 1);
	EXPECT_EQ(Bus()->RegisterTo(&a, L"B"), 2);
	EXPECT_EQ(Bus()->RegisterTo(&b, L"A"), 1);
	EXPECT_EQ(Bus()->RegisterTo(&a, L"A"), 1); // twice: refused, still called once
	Send(L"A");
	EXPECT_EQ(trace, (std::vector<std::string>{"a:A", "b:A"}));

	// A registration can be removed by name or by ID. The handler counts as registered until its
	// last one is gone.
	EXPECT_TRUE(Bus()->UnregisterFrom(&a, CVornicString(L"A")));
	EXPECT_TRUE(Bus()->IsRegisteredBefore(&a));
	EXPECT_TRUE(Bus()->UnregisterFrom(&a, 2));
	EXPECT_FALSE(Bus()->IsRegisteredBefore(&a));
	EXPECT_FALSE(Bus()->UnregisterFrom(&a, 1)); // never registered any more
	EXPECT_FALSE(Bus()->UnregisterFrom(&b, CVornicString(L"Z"))); // NULL message
	EXPECT_FALSE(Bus()->UnregisterFrom(&b, 2));                   // not registered for B
	EXPECT_EQ(Bus()->GetMessageIDFor(L"B"), 2);                   // names keep their IDs
	Bus()->UnregisterFromAll(&b);
	EXPECT_FALSE(Bus()->IsRegisteredBefore(&b));
}

TEST_F(MessageBus, MessageBuiltBeforeRegistrationStillArrives)
{
	std::vector<std::string> trace;
	CVornicMessage early(L"C");
	EXPECT_EQ(early.MessageID(), CVornicMessage::NULL_ID);
	Handler h(&trace, "h");
	int seen = -1;
	h.m_onMessage = [&](CVornicMessage& m) { seen = m.MessageID(); };
	const int id = Bus()->RegisterTo(&h, L"C");
	// The name is resolved when the message is sent, so the handler sees the new ID although the
	// message was built with NULL_ID.
	Bus()->DistributeMessage(early, L"test");
	EXPECT_EQ(seen, id);
	Send(L"Nobody");
	EXPECT_EQ(trace.size(), 1u);
	Bus()->UnregisterFromAll(&h);
}

TEST_F(MessageBus, HandlerThatUnregistersItselfDoesNotSkipTheNext)
{
	std::vector<std::string> trace;
	Handler first(&trace, "first"), second(&trace, "second"), third(&trace, "third");
	// The handlers of A shrink while the bus is walking through them; advancing by position alone
	// would step over the second one.
	first.m_onMessage = [&](CVornicMessage&) { Bus()->UnregisterFrom(&first, CVornicString(L"A")); };
	Bus()->RegisterTo(&first, L"A");
	Bus()->RegisterTo(&second, L"A");
	Bus()->RegisterTo(&third, L"A");
	Send(L"A");
	EXPECT_EQ(trace, (std::vector<std::string>{"first:A", "second:A", "third:A"}));
	EXPECT_FALSE(Bus()->IsRegisteredBefore(&first));
	trace.clear();
	Send(L"A");
	EXPECT_EQ(trace, (std::vector<std::string>{"second:A", "third:A"}));
	Bus()->UnregisterFromAll(&second);
	Bus()->UnregisterFromAll(&third);
}

TEST_F(MessageBus, HandlerThatDiesDuringDelivery)
{
	std::vector<std::string> trace;
	// An object unregisters in its destructor; the killer destroys an object already called.
	struct Doomed : Handler
	{
		using Handler::Handler;
		// This removes the registrations for both A and B while A is still being delivered.
		// Otherwise the bus would keep a pointer to a destroyed object.
		~Doomed() override { CVornicMessageManager::Instance()->UnregisterFromAll(this); }
	};
	auto* doomed = new Doomed(&trace, "doomed");
	Handler killer(&trace, "killer"), after(&trace, "after");
	// The object is freed here, so A may be sent just once in this test; another delivery would
	// delete it again.
	killer.m_onMessage = [&](CVornicMessage&) { delete doomed; };
	// The object is registered as a Handler but unregisters itself as a Doomed. With this single
	// inheritance both pointers hold the same address, by which the bus can find it.
	Bus()->RegisterTo(static_cast<Handler*>(doomed), L"A");
	Bus()->RegisterTo(static_cast<Handler*>(doomed), L"B");
	Bus()->RegisterTo(&killer, L"A");
	Bus()->RegisterTo(&after, L"A");
	Send(L"A");
	EXPECT_EQ(trace, (std::vector<std::string>{"doomed:A", "killer:A", "after:A"}));
	Bus()->UnregisterFromAll(&killer);
	Bus()->UnregisterFromAll(&after);
}

TEST_F(MessageBus, UnregisteringTheFollowingHandlerSkipsIt)
{
	std::vector<std::string> trace;
	Handler first(&trace, "first"), second(&trace, "second"), third(&trace, "third");
	// The second handler is still registered when delivery starts, so the bus must respect
	// removals made on the way and not work from an old list.
	first.m_onMessage = [&](CVornicMessage&) { Bus()->UnregisterFrom(&second, CVornicString(L"A")); };
	Bus()->RegisterTo(&first, L"A");
	Bus()->RegisterTo(&second, L"A");
	Bus()->RegisterTo(&third, L"A");
	Send(L"A");
	EXPECT_EQ(trace, (std::vector<std::string>{"first:A", "third:A"}));
	Bus()->UnregisterFromAll(&first);
	Bus()->UnregisterFromAll(&third);
}

TEST_F(MessageBus, NestedDeliveryAndRegistrationDuringDelivery)
{
	std::vector<std::string> trace;
	Handler a1(&trace, "a1"), a2(&trace, "a2"), b(&trace, "b"), late(&trace, "late");
	// The nested send finishes before control returns here, so b:B comes ahead of a2:A. The late
	// handler joins behind a2 and is still reached by the same delivery.
	a1.m_onMessage = [&](CVornicMessage&) {
		Send(L"B");
		Bus()->RegisterTo(&late, L"A");
	};
	Bus()->RegisterTo(&a1, L"A");
	Bus()->RegisterTo(&a2, L"A");
	Bus()->RegisterTo(&b, L"B");
	Send(L"A");
	EXPECT_EQ(trace, (std::vector<std::string>{"a1:A", "b:B", "a2:A", "late:A"}));
	for (Handler* h : {&a1, &a2, &b, &late})
		Bus()->UnregisterFromAll(h);
}

TEST_F(MessageBus, SendAndWaitWithSynchronousReplyAndTimeOut)
{
	std::vector<std::string> trace;
	Handler responder(&trace, "responder");
	// The reply goes out from within the request's own delivery, before the sender has begun to
	// sleep, and must not be lost. The question 21 comes back as 42.
	responder.m_onMessage = [&](CVornicMessage& request) {
		int question = 0;
		request.GetNamedValue(L"q", question);
		CVornicMessage reply(L"eMessageType_ANSWER");
		reply.SetNamedValue(L"a", question * 2);
		Bus()->DistributeMessage(reply, L"responder");
	};
	Bus()->RegisterTo(&responder, L"eMessageType_QUESTION");
	CVornicMessage request(L"eMessageType_QUESTION");
	request.SetNamedValue(L"q", 21);
	bool replied = false;
	CVornicMessage reply = Bus()->DistributeMessageAndWait(request, L"eMessageType_ANSWER", 5.0, &replied);
	int answer = 0;
	EXPECT_TRUE(replied);
	EXPECT_TRUE(reply.GetNamedValue(L"a", answer));
	EXPECT_EQ(answer, 42);
	EXPECT_TRUE(Bus()->IsRegisteredBefore(&responder));

	CVornicMessage unanswered(L"eMessageType_NOBODY");
	// The flag still holds true from the first exchange, so the false below has to come from this
	// call.
	reply = Bus()->DistributeMessageAndWait(unanswered, L"eMessageType_SILENCE", 0.05, &replied);
	EXPECT_FALSE(replied);
	EXPECT_TRUE(reply.m_values.empty());
	Bus()->UnregisterFromAll(&responder);
}

namespace
{

// How often the calling thread has given up the processor so far (each sleep or blocking wait).
long VoluntarySwitchesOfThisThread()
{
	// RUSAGE_THREAD is specific to Linux. The count is cumulative, so a caller takes the
	// difference of two readings.
	rusage usage{};
	getrusage(RUSAGE_THREAD, &usage);
	return usage.ru_nvcsw;
}

// A host's handler that, on its first call, has another thread send the reply and puts the
// library's own handler back, so that the rest of the wait has nothing to pump.
class ReplyFromAnotherThread : public CVornicSystemHandler
{
public:
	explicit ReplyFromAnotherThread(CVornicSystemHandler* library)
		: m_library(library)
	{
	}
	// Destroying a std::thread that is still joinable ends the program through std::terminate.
	~ReplyFromAnotherThread() override { Join(); }

	void Wait(unsigned long) override
	{
		++m_calls;
		// Once the library's handler is back, this method is not called again. A second call could
		// assign to a thread that is still joinable, which also terminates the program.
		CVornicSystemHandler::SetInstance(m_library);
		m_replier = std::thread([] {
			CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(L"eMessageType_LATE_ANSWER"), L"other thread");
		});
	}

	void Join()
	{
		// After the first join the thread is no longer joinable, so both the test and the
		// destructor may call this.
		if (m_replier.joinable())
			m_replier.join();
	}

	int m_calls = 0;

private:
	CVornicSystemHandler* m_library;
	std::thread m_replier;
};

} // namespace

TEST_F(MessageBus, AReplyFromAnotherThreadWakesTheWaitingSender)
{
	CVornicSystemHandler* library = CVornicSystemHandler::getInstance();
	ReplyFromAnotherThread host(library);
	CVornicSystemHandler::SetInstance(&host);
	{
		// The bus's tables belong to one thread at a time: this side uses them again (the sender's
		// unregistration) only once the replying thread is done.
		CVornicMessageSender sender(L"eMessageType_LATE_ANSWER");
		const int id = Bus()->GetMessageIDFor(L"eMessageType_LATE_ANSWER");
		// Far beyond any run of this test: only the reply can end the wait.
		sender.SetTimeOut(3600.0);
		CVornicMessage request(L"eMessageType_ASK_LATER");
		CVornicMessage reply = sender.SendAndWait(request);
		host.Join();
		EXPECT_TRUE(sender.ReplyReceived());
		EXPECT_EQ(reply.MessageID(), id) << "the delivered reply, not the empty one the sender starts with";
	}
	// The host is a local object and must not stay installed. Its first call has already put the
	// library's handler back; this also covers a wait that never called it.
	CVornicSystemHandler::SetInstance(library);
	EXPECT_EQ(host.m_calls, 1);
}

TEST_F(MessageBus, AHostsHandlerIsCalledUntilItsOwnEventsProduceTheReply)
{
	// The host's pending events produce the reply on its third call, on the waiting thread.
	struct Host : CVornicSystemHandler
	{
		int calls = 0;
		void Wait(unsigned long) override
		{
			// The first two calls return without a reply, so the sender has to keep calling. On
			// the third, the reply is delivered inside this call, on the thread that waits.
			if (++calls == 3)
				CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(L"eMessageType_EVENT_ANSWER"), L"host");
		}
	} host;
	CVornicSystemHandler* library = CVornicSystemHandler::getInstance();
	CVornicSystemHandler::SetInstance(&host);
	CVornicMessage request(L"eMessageType_ASK_HOST");
	bool replied = false;
	Bus()->DistributeMessageAndWait(request, L"eMessageType_EVENT_ANSWER", 3600.0, &replied);
	CVornicSystemHandler::SetInstance(library);
	EXPECT_TRUE(replied);
	EXPECT_EQ(host.calls, 3);
}

TEST_F(MessageBus, AnUnansweredWaitSleepsUntilItsDeadline)
{
	CVornicMessage unanswered(L"eMessageType_NOBODY");
	// Starting from true shows that the call itself reports the missing reply.
	bool replied = true;
	const long before = VoluntarySwitchesOfThisThread();
	CVornicMessage reply = Bus()->DistributeMessageAndWait(unanswered, L"eMessageType_SILENCE", 0.2, &replied);
	// Polling every 5 ms for 0.2 s would give about 40 switches, well above the limit of 10.
	const long woken = VoluntarySwitchesOfThisThread() - before;
	EXPECT_FALSE(replied);
	EXPECT_TRUE(reply.m_values.empty());
	// A wait that sleeps on the reply gives up the processor once or twice; one that polls does so
	// every few milliseconds.
	EXPECT_LT(woken, 10);
}

TEST_F(MessageBus, NullObjectCannotRegister)
{
	Handler* none = nullptr;
	// Registration looks up the object's dynamic type, so a null pointer ends in an exception and
	// nothing is registered.
	EXPECT_THROW(Bus()->RegisterTo(none, L"A"), std::bad_typeid);
	EXPECT_FALSE(Bus()->IsRegisteredBefore(nullptr));
}

TEST(MessagingLog, TraceOfDeliveries)
{
	// The process ID keeps test runs that go on at the same time out of each other's directory.
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vornic-msglog-" + std::to_string(getpid()));
	std::filesystem::create_directories(dir);
	const std::filesystem::path previous = std::filesystem::current_path();
	// The log's path is relative, so the working directory must be changed before a bus that logs
	// is constructed.
	std::filesystem::current_path(dir);

	unsetenv("VORNIC_ENABLE_MESSAGING_LOGGING");
	CVornicMessageManager::SetInstance(new CVornicMessageManager());
	EXPECT_FALSE(CVornicMessageManager::Instance()->IsLogging());
	CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(L"X"), L"quiet");
	EXPECT_TRUE(std::filesystem::is_empty(dir));

	setenv("VORNIC_ENABLE_MESSAGING_LOGGING", "", 1);
	CVornicMessageManager::SetInstance(new CVornicMessageManager());
	// The variable matters while the bus is being constructed; the bus goes on logging after it is
	// unset.
	unsetenv("VORNIC_ENABLE_MESSAGING_LOGGING");
	CVornicMessageManager* bus = CVornicMessageManager::Instance();
	ASSERT_TRUE(bus->IsLogging());
	const std::string file = bus->MessagingLog()->FilePath().toStdString();
	EXPECT_EQ(file.rfind("Tessary Messages - ", 0), 0u);
	EXPECT_EQ(file.find(':'), std::string::npos);

	std::vector<std::string> trace;
	Handler outer(&trace, "outer"), inner(&trace, "inner");
	outer.m_onMessage = [&](CVornicMessage&) { bus->DistributeMessage(CVornicMessage(L"B"), L"nested"); };
	bus->RegisterTo(&outer, L"A");
	bus->RegisterTo(&inner, L"B");
	bus->DistributeMessage(CVornicMessage(L"A"), L"origin");
	bus->DistributeMessage(CVornicMessage(L"Unknown"), L"origin");
	// The trace's address stands in for an object that was never registered.
	bus->UnregisterFrom(&trace, 1);

	// The log names a handler by its typeid name, which depends on the compiler, so the expected
	// text is built from the same call.
	const std::string o = typeid(Handler).name();
	// The bus is still alive here, so its lines must already have reached the file. The
	// unregistrations further down come after this read and are absent from the expected lines.
	std::ifstream in(dir / file);
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	const std::string dashes(30, '-');
	// The nested delivery of B, with its separators, is indented by two spaces inside that of A.
	// The failed send is framed by separators but has no handler lines.
	const std::vector<std::string> expected = {
		o + " has successfully registered to message: A",
		o + " has successfully registered to message: B",
		dashes,
		"Started sending A @ origin",
		o + " started handling message: A",
		"  " + dashes,
		"  Started sending B @ nested",
		"  " + o + " started handling message: B",
		"  " + o + " finished handling message: B",
		"  Finished sending message: B",
		"  " + dashes,
		"  " + o + " finished handling message: A",
		"Finished sending message: A",
		dashes,
		dashes,
		"Started sending Unknown @ origin",
		"***FAILED to send message: Unknown -> Message doesn't have a valid ID. This might either be a typo in message name or no one has ever registered to listen for this message type.",
		dashes,
		"Trying to unregister an object which has never been registered to any message!",
		"",
	};
	EXPECT_EQ(lines, expected);

	bus->UnregisterFromAll(&outer);
	bus->UnregisterFromAll(&inner);
	CVornicMessageManager::SetInstance(nullptr);
	// Going back first keeps later tests from running in a directory that has been deleted.
	std::filesystem::current_path(previous);
	std::filesystem::remove_all(dir);
}

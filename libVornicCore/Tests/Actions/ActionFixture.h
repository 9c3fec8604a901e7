/*
 * Gives action tests a listener that records what running actions send over the message bus, and a
 * fixture that registers the archivable kinds, round-trips objects through memory and builds URL
 * actions. Create the listener before running an action, since it hears messages only while it
 * lives.
 */
#pragma once

#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicActionKinds.h"
#include "VornicArchivableFactory.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace ActionTest
{

// Records the actions that reach the bus as action messages; URL actions by their URL text.
struct ActionListener
{
	ActionListener() { Vornic::CVornicMessageManager::Instance()->RegisterTo(this, Vornic::CVornicString(L"eMessageType_ACTION_MESSAGE")); }
	// The bus knows this object by its address, so it has to be removed before it goes away.
	~ActionListener() { Vornic::CVornicMessageManager::Instance()->UnregisterFromAll(this); }
	void OnMessage(Vornic::CVornicMessage& message)
	{
		Vornic::CVornicPtr<Vornic::CVornicBasicAction> action;
		hadValue.push_back(message.GetNamedValue(Vornic::CVornicString(L"ActionType"), action));
		received.push_back(action);
		auto* url = dynamic_cast<Vornic::CVornicActionUrl*>(action.get());
		// Other kinds and null add an empty text, which keeps the three vectors parallel.
		urls.push_back(url != nullptr ? url->GetUrl() : Vornic::CVornicString());
	}
	std::vector<bool> hadValue;
	std::vector<Vornic::CVornicPtr<Vornic::CVornicBasicAction>> received;
	std::vector<Vornic::CVornicString> urls;
};

class Actions : public ::testing::Test
{
public:
	static void SetUpTestSuite() { Vornic::registerCoreArchivable(); }

	// Writes the archivable at the version and reads the bytes back into target.
	template <typename T>
	static bool RoundTrip(T& source, T& target, unsigned int version = Vornic::CVornicArchiveBase::kCurrentVersion)
	{
		VornicTest::MemoryArchive writer(false);
		writer.SetVersion(version);
		if (!source.ArchiveReadWrite(writer))
			return false;
		VornicTest::MemoryArchive reader(true, writer.Bytes());
		// Which fields a record holds depends on the version, so both sides must use the same one.
		reader.SetVersion(version);
		return target.ArchiveReadWrite(reader);
	}

	static Vornic::CVornicAction UrlAction(const wchar_t* url)
	{
		Vornic::CVornicActionUrl source{Vornic::CVornicString(url)};
		return Vornic::CVornicAction(&source);
	}
};

} // namespace ActionTest

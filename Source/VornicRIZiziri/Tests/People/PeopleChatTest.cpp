// Person and group chat through a real chat server: a group send reaches each unblocked member
// once (never the user, never a blocked member) and is stored once, addressed to the group; a send
// to a blocked person is stored but not delivered live; the notice that a share was stopped goes out
// only once the web service has stopped it.
#include "PeopleFixture.h"

#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/XmppTestPeer.h"
#include "Tests/XmppTestServer.h"
#include "VornicXMPPManager.h"

using VornicPeopleTests::FFriendEntry;
using VornicXmppTests::FXmppTestPeer;
using VornicXmppTests::FXmppTestServer;

namespace
{
	const std::string PeopleChatPeerScript = std::string(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Xmpp/xmpp_peer.py";

	// Runs the chat connection's ticker and the game-thread queue together.
	bool PeopleChatPump(const std::function<bool()>& Done, double Seconds = 10.0)
	{
		// The limit is measured in real time on a steady clock, so a change of the system time
		// cannot stretch or cut the wait. Done is asked before the limit is, so a condition that
		// already holds returns true without a single tick.
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			// Each pass moves the ticker on by a nominal 0.01 s, whatever time has really passed.
			// A hundred passes are one second to the ticker but may take as little as about 0.3 s
			// of sleeping, so ticker delays and the Seconds limit run on different clocks.
			FTSTicker::GetCoreTicker().Tick(0.01f);
			FGameThreadQueue::Drain();
			// Gives the server, the peers and any background threads time to work between passes.
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
		}
		return true;
	}

	// Counts event lines that hold both the quoted word "chat" and the text, one per line however
	// often the text occurs in it. The match is by substring, so texts used in one test must not
	// contain each other.
	int32 CountChats(const FXmppTestPeer& Peer, const std::string& Text)
	{
		int32 Count = 0;
		for (const std::string& Line : Peer.Events())
		{
			Count += Line.find("\"chat\"") != std::string::npos && Line.find(Text) != std::string::npos ? 1 : 0;
		}
		return Count;
	}

	class PeopleChat : public VornicPeopleTests::FPeopleTest
	{
	protected:
		// One server serves the whole suite. Without its tools Chat stays null, and SetUp skips
		// each test on that sign.
		static void SetUpTestSuite()
		{
			if (!FXmppTestServer::IsAvailable() || !FXmppTestPeer::IsAvailable())
			{
				return;
			}
			Chat = FXmppTestServer::StartWithUsers({"u-me", "u-ann", "u-bob", "u-bad"});
		}
		static void TearDownTestSuite()
		{
			delete Chat;
			Chat = nullptr;
		}
		void SetUp() override
		{
			if (!Chat)
			{
				// The skip leaves SetUp before the base fixture is set up, but TearDown still
				// runs; that is why TearDown asks for Chat again before it undoes anything.
				GTEST_SKIP() << "prosody or slixmpp is not available";
			}
			FPeopleTest::SetUp();
			// The host, port and certificate have to be in the configuration before Login. The
			// port is asked of the running server rather than fixed.
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"), GEngineIni);
			GConfig->SetInt(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), Chat->GetPort(), GEngineIni);
			GConfig->SetString(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()), GEngineIni);
			FVornicXMPPManager::Get()->Login(TEXT("u-me"), TEXT("u-me-pw"), TEXT("localhost"));
			// Login finishes only while the ticker is pumped, so the test body must not start
			// before the status says "LoggedIn".
			ASSERT_TRUE(PeopleChatPump([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
		}
		void TearDown() override
		{
			// The peers go first, while the server they are connected to is still running.
			Peers.clear();
			if (Chat)
			{
				FVornicXMPPManager::Get()->Shutdown();
				// Logging out also needs pumping; an empty status marks its end. The result is not
				// checked, so a slow logout costs at most about five seconds and does not fail the
				// test.
				PeopleChatPump([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }, 5.0);
				FPeopleTest::TearDown();
			}
		}
		// The returned reference stays valid when more peers are added, since a growing vector
		// moves the pointers and not the peers. It ends with TearDown. The readiness check is an
		// EXPECT because a fatal assertion cannot return from a function that has a result.
		FXmppTestPeer& Peer(const std::string& User)
		{
			Peers.push_back(std::make_unique<FXmppTestPeer>(PeopleChatPeerScript, User + "@localhost", User + "-pw", Chat->GetPort(), Chat->GetCertificate()));
			EXPECT_TRUE(Peers.back()->IsReady()) << User;
			return *Peers.back();
		}

		static FXmppTestServer* Chat;
		std::vector<std::unique_ptr<FXmppTestPeer>> Peers;
	};
	FXmppTestServer* PeopleChat::Chat = nullptr;
}

TEST_F(PeopleChat, AGroupSendReachesEachUnblockedMemberOnceAndIsStoredOnce)
{
	FXmppTestPeer& Ann = Peer("u-ann");
	FXmppTestPeer& Bob = Peer("u-bob");
	FXmppTestPeer& Bad = Peer("u-bad");
	// A second connection to the user's own account, there to notice a group message that came
	// back to its sender.
	FXmppTestPeer& Me = Peer("u-me");
	// The blocked flag is set on the contact c-bad alone; c-bad2 and the group row m-3 name the
	// same user without it. The send must therefore go by the person, not by the flag of the row
	// it happens to read.
	Show({
		{TEXT("u-ann"), TEXT("c-ann"), TEXT("Ann"), TEXT("ann@x.com")},
		{TEXT("u-bad"), TEXT("c-bad"), TEXT("Bad"), TEXT("bad@x.com"), TEXT(""), TEXT(""), true},
		{TEXT("u-bad"), TEXT("c-bad2"), TEXT("Bad"), TEXT("bad@x.com")},
		{TEXT("u-ann"), TEXT("m-1"), TEXT("Ann"), TEXT("ann@x.com"), TEXT("g-1"), TEXT("Crew")},
		{TEXT("u-bob"), TEXT("m-2"), TEXT("Bob"), TEXT("bob@x.com"), TEXT("g-1"), TEXT("Crew")},
		{TEXT("u-bad"), TEXT("m-3"), TEXT("Bad"), TEXT("bad@x.com"), TEXT("g-1"), TEXT("Crew")},
		{TEXT("u-me"), TEXT("m-4"), TEXT("Me"), TEXT("me@example.com"), TEXT("g-1"), TEXT("Crew")},
	});
	// The four rows that carry g-1 make up a single group.
	ASSERT_EQ(Root->Groups.Num(), 1);
	Act(TEXT("Chat.Send"), {Root->Groups[0].Key}, TEXT("crew-hello"));
	ASSERT_TRUE(PeopleChatPump([&] { return CountChats(Ann, "crew-hello") == 1 && CountChats(Bob, "crew-hello") == 1 && To("POST", "/message/send").size() == 1; }));
	// To the blocked member and to the user, nothing.
	PeopleChatPump([] { return false; }, 0.5);
	// A condition that is never true keeps the pump above going for its full half second.
	// Something that must not arrive cannot be waited for, so late or second copies get that time
	// to show up before the counts are read.
	EXPECT_EQ(CountChats(Ann, "crew-hello"), 1);
	EXPECT_EQ(CountChats(Bad, "crew-hello"), 0);
	EXPECT_EQ(CountChats(Me, "crew-hello"), 0);
	const auto Sends = To("POST", "/message/send");
	ASSERT_EQ(Sends.size(), 1u);
	EXPECT_NE(Sends[0].Body.find("\"group\""), std::string::npos);
	EXPECT_NE(Sends[0].Body.find("g-1"), std::string::npos);

	// A person: delivered live and stored; a blocked person: stored only.
	Act(TEXT("Chat.Send"), {UVornicNewPortalPeopleController::UserKey(TEXT("u-ann"))}, TEXT("to-ann"));
	Act(TEXT("Chat.Send"), {UVornicNewPortalPeopleController::UserKey(TEXT("u-bad"))}, TEXT("to-bad"));
	// Three stored messages in all: the one for the group from before, plus these two.
	ASSERT_TRUE(PeopleChatPump([&] { return CountChats(Ann, "to-ann") == 1 && To("POST", "/message/send").size() == 3; }));
	PeopleChatPump([] { return false; }, 0.5);
	EXPECT_EQ(CountChats(Bad, "to-bad"), 0);
	// The stored messages are told apart by their text, so their order does not matter.
	for (const VornicTest::FWebServiceRequest& Stored : To("POST", "/message/send"))
	{
		if (Stored.Body.find("to-ann") != std::string::npos)
		{
			EXPECT_NE(Stored.Body.find("u-ann"), std::string::npos);
		}
		if (Stored.Body.find("to-bad") != std::string::npos)
		{
			EXPECT_NE(Stored.Body.find("u-bad"), std::string::npos);
		}
	}
}

TEST_F(PeopleChat, TheStopSharingNoticeGoesOutOnlyOnceTheServiceHasStoppedTheShare)
{
	FXmppTestPeer& Ann = Peer("u-ann");
	Show({{TEXT("u-ann"), TEXT("c-ann"), TEXT("Ann"), TEXT("ann@x.com")}});
	Portal->PeopleController = People;
	UVornicNewPortalLibraryController* Library = NewObject<UVornicNewPortalLibraryController>(Portal);
	Portal->LibraryController = Library;
	Library->Init(Portal);
	Library->BindRoot(Root);
	Web.SetAnswer("GET", "/user/shared/v1/item-u1", 200,
		R"({"status":true,"has_permission":true,"contacts_shared_data":[{"contact_guids":"c-ann","contact_names":"Ann","contact_type":"contact"}]})");
	// Asks for the stop and confirms it in the root's dialog. A failed assertion in here leaves
	// only the lambda, not the test; the waits after each call then find no request.
	const auto StopSharingWithAnn = [&] {
		Root->OnUnshareRequested.Broadcast(TEXT("item-u1"), TEXT("c-ann"), TEXT("Ann"), false);
		ASSERT_TRUE(Root->ConfirmModal && Root->ConfirmModal->IsOpen());
		Root->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	};

	// The service refuses: Ann still has access and is told nothing.
	Web.SetAnswer("PATCH", "/shared/delete", 500, R"({"status":false,"status_code":"E_FAIL"})");
	StopSharingWithAnn();
	// After a refusal the share list is read again, once. Waiting for both requests makes sure the
	// refusal has been handled before the silence towards Ann is checked.
	ASSERT_TRUE(PeopleChatPump([&] { return To("PATCH", "/shared/delete").size() == 1 && To("GET", "/user/shared/v1/").size() == 1; }));
	PeopleChatPump([] { return false; }, 0.5);
	EXPECT_EQ(CountChats(Ann, "item-u1"), 0) << "told before the share was stopped";

	// Stopped: Ann is told once.
	Web.SetAnswer("PATCH", "/shared/delete", 200, R"({"status":true})");
	StopSharingWithAnn();
	EXPECT_TRUE(PeopleChatPump([&] { return CountChats(Ann, "item-u1") == 1; }));
	// The one message that names the item is also the only one that says "unshare".
	EXPECT_EQ(CountChats(Ann, "unshare"), 1);
	Library->Shutdown();
}

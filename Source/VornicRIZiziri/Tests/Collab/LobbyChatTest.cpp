// The lobby's control events through a real chat server (a local prosody whose rooms show the
// occupants' real addresses): a member in the lobby's room takes them from the host's account in
// that room and from the lobby service's account ("svc"); the same events from another member,
// from the host outside the room, from another account, from a guest who took the host's id (or
// a spelling of it) as nickname, or from "svc" of another domain change nothing and are logged
// once per kind and sender.
#include "Collab/VornicCollabManager.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "Engine/GameInstance.h"
#include "HAL/GameThread.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceMemory.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/XmppTestPeer.h"
#include "Tests/XmppTestServer.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using VornicXmppTests::FXmppTestPeer;
using VornicXmppTests::FXmppTestServer;

namespace LobbyChatTests
{
	const std::string LobbyChatPeerScript = std::string(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Xmpp/xmpp_peer.py";
	// Users' chat accounts are named by their user ids, which are their nicknames in the lobby's room.
	const char* ChatHostGuid = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
	const char* OtherDomain = "elsewhere.localhost";
	const char* ChatGuestGuid = "a1b2c3d4-0000-4000-8000-000000000009";
	const char* ChatLobbyGuid = "0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0";

	bool LobbyChatFramesUntil(const std::function<bool()>& Done, double Seconds = 15.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			FGameThreadQueue::Drain();
			FTSTicker::GetCoreTicker().Tick(0.01f);
			FGameThreadQueue::Drain();
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
		}
		return true;
	}

	// A member's control event naming a member who joined, told apart by that member's id.
	std::string MemberJoined(const std::string& Joined)
	{
		return std::string(R"({\"queue_type\":\"web_collab_member_joined\",\"lobby_guid\":\")") + ChatLobbyGuid + R"(\",\"user\":{\"guid\":\")" + Joined +
			R"(\",\"name\":\")" + Joined + R"(\"}})";
	}

	// The lobby's end, told apart by a note the manager does not read.
	std::string LobbyEnded(const std::string& Note = "end")
	{
		return std::string(R"({\"queue_type\":\"web_collab_lobby_ended\",\"lobby_guid\":\")") + ChatLobbyGuid + R"(\",\"note\":\")" + Note + R"(\"})";
	}

	std::string Upper(std::string Text)
	{
		for (char& Letter : Text)
		{
			Letter = char(toupper(static_cast<unsigned char>(Letter)));
		}
		return Text;
	}

	class LobbyChat : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			if (!FXmppTestServer::IsAvailable() || !FXmppTestPeer::IsAvailable())
			{
				return;
			}
			Chat = new FXmppTestServer();
			FXmppTestServer::FOptions Options;
			Options.bRoomsShowRealJids = true;
			Options.ExtraDomains = {OtherDomain};
			bool bUp = Chat->Start(Options);
			for (const char* User : {"u-1", "svc", ChatHostGuid, "eve", "mallory"})
			{
				bUp = bUp && Chat->Register(User, std::string(User) + "-pw");
			}
			bUp = bUp && Chat->Register("svc", "svc-pw", OtherDomain);
			if (!bUp)
			{
				delete Chat;
				Chat = nullptr;
			}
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
				GTEST_SKIP() << "prosody or slixmpp is not available";
			}
			// What the lobby asks of the web service stays on this machine and fails.
			Service.SetAnswerForAll(404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			Engine = std::make_unique<FTestWorld>();
			Manager = Engine->GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			ASSERT_NE(Manager, nullptr);
			Manager->LobbyGuid = UTF8_TO_TCHAR(ChatLobbyGuid);
			Manager->HostUserGuid = UTF8_TO_TCHAR(ChatHostGuid);

			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"), GEngineIni);
			GConfig->SetInt(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), Chat->GetPort(), GEngineIni);
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("LobbyServiceAccount"), TEXT("svc"), GEngineIni);
			GConfig->SetString(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()), GEngineIni);
			FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
			// Every control event this machine receives, by the member id it names (or its kind).
			Arrivals = Xmpp->WebCollabEvent.AddLambda([this](const FString& Kind, TSharedPtr<FJsonObject> Body, bool, FDateTime, const FVornicXMPPSender&) {
				const TSharedPtr<FJsonObject>* User = nullptr;
				FString Note;
				if (Body.IsValid() && Body->TryGetObjectField(TEXT("user"), User))
				{
					Received.insert(TCHAR_TO_UTF8(*(*User)->GetStringField(TEXT("guid"))));
				}
				else
				{
					Received.insert(TCHAR_TO_UTF8(*Kind));
					if (Body.IsValid() && Body->TryGetStringField(TEXT("note"), Note))
					{
						Received.insert(TCHAR_TO_UTF8(*(Kind + TEXT(":") + Note)));
					}
				}
			});
			Xmpp->Login(TEXT("u-1"), TEXT("u-1-pw"), TEXT("localhost"));
			ASSERT_TRUE(LobbyChatFramesUntil([Xmpp] { return Xmpp->GetLoginStatus() == TEXT("LoggedIn"); }));
			ASSERT_TRUE(Xmpp->JoinMUCRoom(Manager->LobbyGuid, TEXT("u-1")));
			ASSERT_TRUE(LobbyChatFramesUntil([Xmpp] { return Xmpp->GetCurrentRoomId().Equals(UTF8_TO_TCHAR(ChatLobbyGuid), ESearchCase::IgnoreCase); }));
		}

		void TearDown() override
		{
			Peers.clear();
			if (Engine)
			{
				FVornicXMPPManager::Get()->WebCollabEvent.Remove(Arrivals);
				FVornicXMPPManager::Get()->Shutdown();
				LobbyChatFramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }, 5.0);
				Manager->LobbyGuid.Empty();
				Manager->HostUserGuid.Empty();
				GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("LobbyServiceAccount"), TEXT(""), GEngineIni);
			}
			Engine.reset();
			FVornicRestAPI::Get().SetServerHostURL(FString());
		}

		// A client of the user's account at "localhost", or at the domain given.
		FXmppTestPeer& Peer(const std::string& User, const std::string& Domain = "localhost")
		{
			Peers.push_back(std::make_unique<FXmppTestPeer>(LobbyChatPeerScript, User + "@" + Domain, User + "-pw", Chat->GetPort(), Chat->GetCertificate()));
			EXPECT_TRUE(Peers.back()->IsReady()) << User;
			return *Peers.back();
		}

		// The peer in the lobby's room under the nickname, once the room says so.
		FXmppTestPeer& InRoom(const std::string& User, const std::string& Nick, const std::string& Domain = "localhost")
		{
			FXmppTestPeer& Who = Peer(User, Domain);
			Who.Send(std::string(R"({"op":"join","room":")") + ChatLobbyGuid + R"(@conference.localhost","nick":")" + Nick + "\"}");
			EXPECT_TRUE(Who.WaitFor([](const std::string& Line) { return Line.find("\"joined\"") != std::string::npos; }, 15.0, [] { LobbyChatFramesUntil([] { return true; }); }))
				<< User;
			return Who;
		}

		static void SayInRoom(FXmppTestPeer& Who, const std::string& Body)
		{
			Who.Send(std::string(R"({"op":"groupchat","room":")") + ChatLobbyGuid + R"(@conference.localhost","body":")" + Body + "\"}");
		}
		static void SayToMember(FXmppTestPeer& Who, const std::string& Body)
		{
			Who.Send(R"({"op":"chat","to":"u-1@localhost","body":")" + Body + "\"}");
		}

		bool Arrived(const std::vector<std::string>& Names, double Seconds = 15.0)
		{
			return LobbyChatFramesUntil([&] {
				for (const std::string& Name : Names)
				{
					if (!Received.count(Name))
					{
						return false;
					}
				}
				return true;
			}, Seconds);
		}

		bool HasMember(const std::string& Guid) const { return Manager->Members.Contains(UTF8_TO_TCHAR(Guid.c_str())); }

		// A forged sender: an account, and the nickname it takes in the lobby's room (none: it sends
		// private chats); the manager's log names it as LogName.
		struct FForged
		{
			std::string Row;
			std::string User;
			std::string Domain;
			std::string Nick;
			std::string LogName;
		};

		// Each sender tells twice that a member joined and that the lobby ended: nothing changes, and
		// each kind is logged once per sender.
		void ExpectForgedChangeNothing(const std::vector<FForged>& Rows)
		{
			FScopedLogCapture Log;
			std::vector<std::string> Wanted;
			for (const FForged& Row : Rows)
			{
				FXmppTestPeer& Who = Row.Nick.empty() ? Peer(Row.User, Row.Domain) : InRoom(Row.User, Row.Nick, Row.Domain);
				for (const std::string& Copy : {Row.Row, Row.Row + "-again"})
				{
					for (const std::string& Body : {MemberJoined(Copy), LobbyEnded(Copy)})
					{
						Row.Nick.empty() ? SayToMember(Who, Body) : SayInRoom(Who, Body);
					}
					Wanted.push_back(Copy);
					Wanted.push_back("web_collab_lobby_ended:" + Copy);
				}
			}
			ASSERT_TRUE(Arrived(Wanted));
			EXPECT_TRUE(Manager->IsInLobby());
			for (const FForged& Row : Rows)
			{
				EXPECT_FALSE(HasMember(Row.Row)) << Row.Row;
				EXPECT_FALSE(HasMember(Row.Row + "-again")) << Row.Row;
				for (const char* Kind : {"web_collab_member_joined", "web_collab_lobby_ended"})
				{
					const FString Line = FString::Printf(TEXT("A %s message from %s,"), UTF8_TO_TCHAR(Kind), UTF8_TO_TCHAR(Row.LogName.c_str()));
					EXPECT_EQ(Log.CountMatching(*Line), 1) << Row.Row << " " << Kind;
				}
			}
		}

		static FXmppTestServer* Chat;
		VornicTest::FWebServiceStandIn Service;
		std::unique_ptr<FTestWorld> Engine;
		UVornicCollabManager* Manager = nullptr;
		std::vector<std::unique_ptr<FXmppTestPeer>> Peers;
		FDelegateHandle Arrivals;
		std::set<std::string> Received;
	};
	FXmppTestServer* LobbyChat::Chat = nullptr;
}

using namespace LobbyChatTests;

TEST_F(LobbyChat, ControlEventsCountFromTheHostInItsRoomAndTheServiceOnly)
{
	FXmppTestPeer& Host = InRoom(ChatHostGuid, ChatHostGuid);
	FXmppTestPeer& Eve = InRoom("eve", ChatGuestGuid);
	FXmppTestPeer& Mallory = Peer("mallory");
	FXmppTestPeer& Svc = Peer("svc");

	// Each sender names a member of its own; only the trusted ones' members join.
	SayInRoom(Eve, MemberJoined("from-guest-in-room"));
	SayToMember(Host, MemberJoined("from-host-outside-room"));
	SayToMember(Mallory, MemberJoined("from-other-account"));
	SayInRoom(Host, MemberJoined("from-host-in-room"));
	SayToMember(Svc, MemberJoined("from-service"));
	ASSERT_TRUE(Arrived({"from-guest-in-room", "from-host-outside-room", "from-other-account", "from-host-in-room", "from-service"}));
	EXPECT_TRUE(HasMember("from-host-in-room"));
	EXPECT_TRUE(HasMember("from-service"));
	EXPECT_FALSE(HasMember("from-guest-in-room"));
	EXPECT_FALSE(HasMember("from-host-outside-room"));
	EXPECT_FALSE(HasMember("from-other-account"));

	// The lobby's end from the other member changes nothing; from the host in its room it ends it here.
	SayInRoom(Eve, LobbyEnded());
	ASSERT_TRUE(Arrived({"web_collab_lobby_ended"}));
	EXPECT_TRUE(Manager->IsInLobby());
	SayInRoom(Host, LobbyEnded());
	EXPECT_TRUE(LobbyChatFramesUntil([this] { return !Manager->IsInLobby(); }));
}

TEST_F(LobbyChat, TheServiceEndingTheLobbyEndsItHere)
{
	FXmppTestPeer& Mallory = Peer("mallory");
	FXmppTestPeer& Svc = Peer("svc");
	SayToMember(Mallory, LobbyEnded());
	ASSERT_TRUE(Arrived({"web_collab_lobby_ended"}));
	EXPECT_TRUE(Manager->IsInLobby());
	SayToMember(Svc, LobbyEnded());
	EXPECT_TRUE(LobbyChatFramesUntil([this] { return !Manager->IsInLobby(); }));
}

TEST_F(LobbyChat, GuestsUnderASpellingOfTheHostsIdAndTheServiceOfAnotherDomainChangeNothing)
{
	FXmppTestPeer& Host = InRoom(ChatHostGuid, ChatHostGuid);
	const std::string Id = ChatHostGuid;
	const std::string AsEve = "eve@localhost as the nickname \"";
	ExpectForgedChangeNothing({
		{"capitals", "eve", "localhost", Upper(Id), AsEve + Upper(Id) + "\""},
		{"braces", "eve", "localhost", "{" + Id + "}", AsEve + "{" + Id + "}\""},
		{"blank", "eve", "localhost", Id + " ", AsEve + Id + " \""},
		{"service-nickname", "eve", "localhost", "svc", AsEve + "svc\""},
		{"service-elsewhere", "svc", OtherDomain, "", std::string("svc@") + OtherDomain},
	});
	// The host is believed all along.
	SayInRoom(Host, MemberJoined("from-host"));
	ASSERT_TRUE(Arrived({"from-host"}));
	EXPECT_TRUE(HasMember("from-host"));
}

TEST_F(LobbyChat, AGuestUnderTheHostsExactIdWhileTheHostIsAwayChangesNothing)
{
	ExpectForgedChangeNothing({{"exact-id", "eve", "localhost", ChatHostGuid, std::string("eve@localhost as the nickname \"") + ChatHostGuid + "\""}});
}

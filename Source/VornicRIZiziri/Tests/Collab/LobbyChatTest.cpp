// The lobby's control events through a real chat server (a local prosody): a member in the lobby's
// room takes them from the host in that room and from the lobby service's account ("svc"); the
// same events from another member of the room, from the host outside it, or from another account
// change nothing.
#include "Collab/VornicCollabManager.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "Engine/GameInstance.h"
#include "HAL/GameThread.h"
#include "Misc/ConfigCacheIni.h"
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
	// The host's and the other member's user ids are their nicknames in the lobby's room.
	const char* ChatHostGuid = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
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

	std::string LobbyEnded()
	{
		return std::string(R"({\"queue_type\":\"web_collab_lobby_ended\",\"lobby_guid\":\")") + ChatLobbyGuid + R"(\"})";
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
			Chat = FXmppTestServer::StartWithUsers({"u-1", "svc", "h-1", "eve", "mallory"});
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
				Received.insert(Body.IsValid() && Body->TryGetObjectField(TEXT("user"), User) ? TCHAR_TO_UTF8(*(*User)->GetStringField(TEXT("guid"))) : TCHAR_TO_UTF8(*Kind));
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

		FXmppTestPeer& Peer(const std::string& User)
		{
			Peers.push_back(std::make_unique<FXmppTestPeer>(LobbyChatPeerScript, User + "@localhost", User + "-pw", Chat->GetPort(), Chat->GetCertificate()));
			EXPECT_TRUE(Peers.back()->IsReady()) << User;
			return *Peers.back();
		}

		// The peer in the lobby's room under the nickname, once the room says so.
		FXmppTestPeer& InRoom(const std::string& User, const std::string& Nick)
		{
			FXmppTestPeer& Who = Peer(User);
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
	FXmppTestPeer& Host = InRoom("h-1", ChatHostGuid);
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

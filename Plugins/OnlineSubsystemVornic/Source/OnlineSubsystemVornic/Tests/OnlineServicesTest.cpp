// The online services against the web service's stand-in and a local prosody, with slixmpp clients
// playing the web service's chat account ("svc"), a lobby host ("h-1") and a member who pretends
// ("mallory"): sign-in (the requests, the one report, the stored row, nothing secret in the log),
// the routing of private chats, and lobbies (create, join, the room step, held events replayed
// once after the host's history, readiness to travel), each event taken only from its sender.
#include "HAL/PlatformMisc.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicDatabaseManager.h"
#include "OnlineIdentityVornic.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlineSubsystemVornic.h"
#include "OnlineSubsystemVornicModule.h"
#include "OnlineSubsystemVornicUtils.h"
#include "OnlineTestSupport.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/ScratchFolder.h"
#include "Tests/XmppTestPeer.h"
#include "Tests/XmppTestServer.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VornicOnlineTests;
using VornicXmppTests::FXmppTestPeer;
using VornicXmppTests::FXmppTestServer;

namespace
{
	const std::string PeerScript = std::string(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Xmpp/xmpp_peer.py";

	std::string Quote(const FString& Text)
	{
		FString Escaped = Text.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\""));
		return std::string("\"") + TCHAR_TO_UTF8(*Escaped) + "\"";
	}

	class OnlineServicesTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			if (!FXmppTestServer::IsAvailable() || !FXmppTestPeer::IsAvailable())
			{
				return;
			}
			Home = std::make_unique<VornicTests::FScratchFolder>("online-home");
			FPlatformMisc::SetEnvironmentVar(TEXT("HOME"), UTF8_TO_TCHAR(Home->Path("").c_str()));
			FVornicDatabaseManager::Get()->InitWithDirectory(UTF8_TO_TCHAR(Home->Path("db").c_str()));
			Chat = std::make_unique<FXmppTestServer>();
			FXmppTestServer::FOptions Options;
			Options.bRoomsShowRealJids = true;
			bool bUp = Chat->Start(Options);
			for (const char* User : {"u-1", "svc", "h-1", "mallory"})
			{
				bUp = bUp && Chat->Register(User, std::string(User) + "-pw");
			}
			if (!bUp)
			{
				Chat.reset();
			}
		}
		static void TearDownTestSuite()
		{
			Chat.reset();
			Home.reset();
		}

		void SetUp() override
		{
			if (!Chat)
			{
				GTEST_SKIP() << "prosody or slixmpp is not available";
			}
			Web = std::make_unique<VornicTest::FWebServiceStandIn>();
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Web->Origin().c_str()));
			Web->SetAnswer("POST", "/user/v4/login", 200,
				R"({"status":true,"user_guid":"u-1","access_token":"tok-secret-1","jabber_user":"u-1@localhost","jabber_password":"u-1-pw"})");
			SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
			SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"));
			SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), FString::Printf(TEXT("%d"), Chat->GetPort()));
			SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("LobbyServiceAccount"), TEXT("svc"));
			SetSetting(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()));
			FOnlineFactoryVornic Factory;
			Subsystem = StaticCastSharedPtr<FOnlineSubsystemVornic>(Factory.CreateSubsystem(TEXT("ServicesTest")));
			ASSERT_TRUE(Subsystem.IsValid());
			Identity = Subsystem->GetIdentityVornic();
			Parties = Subsystem->GetPartyVornic();
			LoginHandle = Identity->AddOnLoginCompleteDelegate_Handle(0, FOnLoginCompleteDelegate::CreateLambda(
				[this](int32, bool bSuccess, const FUniqueNetId&, const FString& Error) { Logins.Add(FString::Printf(TEXT("%d:%s"), bSuccess ? 1 : 0, *Error)); }));
		}

		void TearDown() override
		{
			if (!Chat)
			{
				return;
			}
			Peers.clear();
			FVornicXMPPManager::Get()->Shutdown();
			FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }, 5.0);
			Subsystem->Shutdown();
			Subsystem.Reset();
			Web.reset();
		}

		bool SignIn()
		{
			Identity->Login(0, FOnlineAccountCredentials(TEXT("Vornic-KeepMe"), TEXT("ann@example.com"), TEXT("clear-pass-1")));
			return FramesUntil([this] { return Logins.Num() > 0; });
		}

		FXmppTestPeer& Peer(const std::string& User)
		{
			Peers.push_back(std::make_unique<FXmppTestPeer>(PeerScript, User + "@localhost", User + "-pw", Chat->GetPort(), Chat->GetCertificate()));
			EXPECT_TRUE(Peers.back()->IsReady()) << User;
			return *Peers.back();
		}

		bool PeerJoins(FXmppTestPeer& Who, const std::string& Room, const std::string& Nick)
		{
			Who.Send("{\"op\":\"join\",\"room\":\"" + Room + "@conference.localhost\",\"nick\":\"" + Nick + "\"}");
			return Who.WaitFor([](const std::string& Line) { return Line.find("\"joined\"") != std::string::npos; }, 10.0, [] { Frame(); });
		}

		void SayInRoom(FXmppTestPeer& Who, const std::string& Room, const FString& Body)
		{
			Who.Send("{\"op\":\"groupchat\",\"room\":\"" + Room + "@conference.localhost\",\"body\":" + Quote(Body) + "}");
		}

		static std::unique_ptr<VornicTests::FScratchFolder> Home;
		static std::unique_ptr<FXmppTestServer> Chat;
		std::unique_ptr<VornicTest::FWebServiceStandIn> Web;
		std::vector<std::unique_ptr<FXmppTestPeer>> Peers;
		FOnlineSubsystemVornicPtr Subsystem;
		FOnlineIdentityVornicPtr Identity;
		FOnlinePartySystemVornicPtr Parties;
		FDelegateHandle LoginHandle;
		TArray<FString> Logins;
	};
	std::unique_ptr<VornicTests::FScratchFolder> OnlineServicesTest::Home;
	std::unique_ptr<FXmppTestServer> OnlineServicesTest::Chat;

	std::vector<std::string> Targets(const VornicTest::FWebServiceStandIn& Web)
	{
		std::vector<std::string> Out;
		for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
		{
			Out.push_back(Request.Method + " " + Request.Target);
		}
		return Out;
	}
}

TEST_F(OnlineServicesTest, SignInLogsInToTheServiceAndTheChatAndReportsOnce)
{
	FLogWatch Log;
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([this] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	Frames(0.3);
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:")}));
	EXPECT_EQ(Targets(*Web), std::vector<std::string>({"POST /user/v4/login", "GET /user/display"}));
	EXPECT_EQ(Identity->GetLoginStatus(0), ELoginStatus::LoggedIn);
	EXPECT_EQ(Identity->GetPlayerNickname(0), TEXT("Ann"));

	// The stored row keeps the user signed in, with the password enciphered.
	FString Guid;
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetActiveUser(Guid, true));
	TSharedPtr<FUserInfo> Row = MakeShared<FUserInfo>();
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetUserInfo(Guid, Row));
	EXPECT_EQ(Row->IsActive, 1);
	EXPECT_FALSE(Row->Password.Contains(TEXT("clear-pass-1")));
	EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(Row->Password, FOnlineIdentityVornic::GetRememberedPasswordKey()), TEXT("clear-pass-1"));
	for (const TCHAR* Secret : {TEXT("clear-pass-1"), TEXT("tok-secret-1"), TEXT("u-1-pw")})
	{
		EXPECT_FALSE(Log.Contains(Secret)) << TCHAR_TO_UTF8(Secret);
	}
}

TEST_F(OnlineServicesTest, ARefusedSignInIsReportedOnceAndStartsNoChatLogin)
{
	Web->SetAnswer("POST", "/user/v4/login", 200, R"({"status":false,"status_code":"E_001001"})");
	ASSERT_TRUE(SignIn());
	Frames(0.5);
	EXPECT_EQ(Logins, TArray<FString>({TEXT("0:E_001001")}));
	EXPECT_EQ(Targets(*Web), std::vector<std::string>({"POST /user/v4/login"}));
	EXPECT_EQ(FVornicXMPPManager::Get()->GetLoginStatus(), TEXT(""));
	EXPECT_EQ(Identity->GetLoginStatus(0), ELoginStatus::NotLoggedIn);
}

TEST_F(OnlineServicesTest, PrivateChatsComeWithSenderBodyAndTheirTime)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	TArray<FString> Chats;
	TArray<FString> Kinds;
	FVornicXMPPManager* Manager = FVornicXMPPManager::Get();
	const FDelegateHandle ChatHandle = Manager->ChatMessageEvent.AddLambda(
		[&](const FString& Sender, const FString& Body, const FString& Time) { Chats.Add(Sender + TEXT("|") + Body + TEXT("|") + Time); });
	const FDelegateHandle CollabHandle = Manager->WebCollabEvent.AddLambda(
		[&](const FString& Kind, TSharedPtr<FJsonObject>, bool bFromRoom, FDateTime, const FVornicXMPPSender& Sender)
		{
			Kinds.Add(FString::Printf(TEXT("%s:%d:%s"), *Kind, bFromRoom ? 1 : 0, *Sender.UserId));
		});
	const FDelegateHandle NoticeHandle = Manager->NotificationEvent.AddLambda([&](TSharedPtr<FJsonObject> Body) { Kinds.Add(TEXT("notice:") + Body->GetStringField(TEXT("queue_type"))); });
	FXmppTestPeer& Host = Peer("h-1");
	auto Chat = [&](const FString& Body, const std::string& Extra = std::string())
	{
		Host.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" + Quote(Body) + Extra + "}");
	};
	Chat(TEXT("{\"queue_type\":\"message\",\"body\":\"hello\"}"), ",\"delay\":\"2024-05-01T10:20:30Z\"");
	Chat(TEXT("[]"));
	Chat(TEXT("not json"));
	Chat(TEXT("{\"queue_type\":\"Share\"}"));
	Chat(TEXT("{\"queue_type\":\"share\"}"));
	Chat(TEXT("{\"queue_type\":\"WEB_COLLAB_INVITE\",\"sender_id\":\"h-1\"}"));
	Host.Send("{\"op\":\"message\",\"to\":\"u-1@localhost\",\"body\":" + Quote(TEXT("{\"type\":\"share\",\"payload\":{\"queue_type\":\"share\"}}")) + "}");
	ASSERT_TRUE(FramesUntil([&] { return Kinds.Num() == 3; }));
	Frames(0.3);
	EXPECT_EQ(Chats, TArray<FString>({TEXT("h-1|hello|Wed, 01 May 2024 10:20:30 GMT")}));
	EXPECT_EQ(Kinds, TArray<FString>({TEXT("notice:share"), TEXT("WEB_COLLAB_INVITE:0:h-1"), TEXT("notice:share")}));
	Manager->ChatMessageEvent.Remove(ChatHandle);
	Manager->WebCollabEvent.Remove(CollabHandle);
	Manager->NotificationEvent.Remove(NoticeHandle);
}

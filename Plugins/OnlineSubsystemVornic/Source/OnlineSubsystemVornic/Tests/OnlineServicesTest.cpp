// The online services against the web service's stand-in and a local prosody, with slixmpp clients
// playing the web service's chat account ("svc"), a lobby host ("h-1") and a member who pretends
// ("mallory"): sign-in (the requests, the one report, the stored row, nothing secret in the log),
// the routing of private chats, and lobbies (create, join and its refusals, the room step, held
// events replayed once after the host's history, readiness to travel, the service's session,
// member and end events), each event taken only from its sender.
#include "HAL/PlatformMisc.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicDatabaseManager.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineIdentityVornic.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlineSubsystemVornic.h"
#include "Modules/ModuleManager.h"
#include "OnlineSubsystemModule.h"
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

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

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
			// The default service of the framework, as the viewer has it.
			SetSetting(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("Vornic"));
			ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("OnlineSubsystemVornic")), nullptr);
			FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
			Subsystem = static_cast<FOnlineSubsystemVornic*>(IOnlineSubsystem::Get());
			ASSERT_NE(Subsystem, nullptr);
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
			FOnlineSubsystemModule::Get().ShutdownOnlineSubsystem();
			Subsystem = nullptr;
			Web.reset();
		}

		// The key "K-hal" signs in to Hal's account; Ann's and Hal's records are read with their tokens.
		void AnswerHalsKey()
		{
			Web->SetAnswerWhenBodyHas("POST", "/user/key/login", "K-hal", 200,
				R"({"status":true,"user_guid":"h-1","access_token":"tok-hal","jabber_user":"h-1@localhost","jabber_password":"h-1-pw"})");
			Web->AddAccount("tok-secret-1", "u-1", "Ann", "ann@example.com", 1);
			Web->AddAccount("tok-hal", "h-1", "Hal", "hal@example.com", 2);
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

		// Creates the lobby the service's answer describes and waits until this viewer is in its
		// room; the lobby's record, or null.
		TSharedPtr<FOnlinePartyVornic> CreateLobby(const std::string& Answer, const TCHAR* Lobby)
		{
			Web->SetAnswer("POST", "/lobby/create", 200, Answer);
			bool bCreated = false;
			Parties->CreateParty(*Identity->GetUniquePlayerId(0), IOnlinePartySystemPrimary::GetPrimaryPartyTypeId(), FPartyConfiguration(),
				FOnCreatePartyComplete::CreateLambda([&](const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>&, ECreatePartyCompletionResult) { bCreated = true; }));
			const bool bInRoom = FramesUntil([&] { return bCreated && FVornicXMPPManager::Get()->GetCurrentRoomId() == Lobby; });
			return bInRoom ? Parties->FindParty(FOnlinePartyIdVornic(Lobby)) : nullptr;
		}

		void SayInRoom(FXmppTestPeer& Who, const std::string& Room, const FString& Body)
		{
			Who.Send("{\"op\":\"groupchat\",\"room\":\"" + Room + "@conference.localhost\",\"body\":" + Quote(Body) + "}");
		}

		static std::unique_ptr<VornicTests::FScratchFolder> Home;
		static std::unique_ptr<FXmppTestServer> Chat;
		std::unique_ptr<VornicTest::FWebServiceStandIn> Web;
		std::vector<std::unique_ptr<FXmppTestPeer>> Peers;
		FOnlineSubsystemVornic* Subsystem = nullptr;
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

// The credential type picks the sign-in request and what is remembered: the key and pair types are
// told apart letter for letter, "Guest" and "KeepMe" in any case, the guest test before the
// remember-me test; a guest's token is the invitation link and the address, split at its first comma.
// (A paired sign-in is for headsets and phones: this desktop's web client sends none.)
TEST_F(OnlineServicesTest, TheCredentialTypePicksTheSignInRequestAndWhatIsRemembered)
{
	const std::string Answer = R"({"status":true,"user_guid":"u-1","access_token":"tok-secret-1","jabber_user":"u-1@localhost","jabber_password":"u-1-pw"})";
	for (const char* Target : {"/user/key/login", "/lobby/web/guest/login"})
	{
		Web->SetAnswer("POST", Target, 200, Answer);
	}
	struct FCase
	{
		const TCHAR* Type;
		const TCHAR* Token;
		std::string Target;
		const TCHAR* Remembered;
	};
	const FCase Cases[] = {
		{TEXT("Vornic-KeepMe"), TEXT("clear-pass-1"), "/user/v4/login", TEXT("clear-pass-1")},
		{TEXT("Vornic-DontKeep"), TEXT("clear-pass-1"), "/user/v4/login", TEXT("")},
		{TEXT("vornic-key"), TEXT("clear-pass-1"), "/user/v4/login", TEXT("")},
		{TEXT("Vornic-Key"), TEXT("ignored"), "/user/key/login", TEXT("")},
		{TEXT("Vornic-GUEST-KeepMe"), TEXT("https://example.com/inv/1,ann@example.com,x"), "/lobby/web/guest/login", TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Type));
		Logins.Reset();
		const size_t Before = Web->Requests().size();
		ASSERT_TRUE(Identity->Login(0, FOnlineAccountCredentials(Case.Type, TEXT("u-1"), Case.Token)));
		ASSERT_TRUE(FramesUntil([this] { return Logins.Num() > 0; }));
		EXPECT_EQ(Logins[0].Left(2), TEXT("1:")) << TCHAR_TO_UTF8(*Logins[0]);
		const std::vector<VornicTest::FWebServiceRequest> Requests = Web->Requests();
		std::vector<std::string> Sent;
		for (size_t Index = Before; Index < Requests.size(); ++Index)
		{
			if (Requests[Index].Target != "/user/logout")
			{
				Sent.push_back(Requests[Index].Target);
			}
		}
		ASSERT_FALSE(Sent.empty());
		EXPECT_EQ(Sent.front(), Case.Target);
		if (Case.Target == "/lobby/web/guest/login")
		{
			const std::string& Body = Requests[Requests.size() - Sent.size()].Body;
			EXPECT_NE(Body.find("https://example.com/inv/1"), std::string::npos) << Body;
			EXPECT_NE(Body.find("ann@example.com,x"), std::string::npos) << Body;
		}
		FString Guid;
		TSharedPtr<FUserInfo> Row = MakeShared<FUserInfo>();
		ASSERT_TRUE(FVornicDatabaseManager::Get()->GetActiveUser(Guid, false));
		ASSERT_TRUE(FVornicDatabaseManager::Get()->GetUserInfo(Guid, Row));
		EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(Row->Password, FOnlineIdentityVornic::GetRememberedPasswordKey()), Case.Remembered);
		EXPECT_EQ(Row->IsActive != 0, !FString(Case.Remembered).IsEmpty());
	}
}

// Each key sign-in's question is its own, and its yes signs in to the account it named: two key
// sign-ins started at once while someone is signed in ask in turn, each about its own account, and
// leave that user signed in with their token; one started while another's question is open changes
// neither the account that question's yes signs in to nor the session's token before its own yes.
TEST_F(OnlineServicesTest, EachKeySignInsQuestionIsItsOwnAndItsYesSignsInToTheAccountItNamed)
{
	const auto Answer = [](const std::string& Guid, const std::string& Token) {
		return R"({"status":true,"user_guid":")" + Guid + R"(","access_token":")" + Token + R"(","jabber_user":")" + Guid + R"(@localhost","jabber_password":")" +
			Guid + R"(-pw"})";
	};
	Web->SetAnswerWhenBodyHas("POST", "/user/key/login", "K-hal", 200, Answer("h-1", "tok-hal"));
	Web->SetAnswerWhenBodyHas("POST", "/user/key/login", "K-mal", 200, Answer("mallory", "tok-mal"));
	Web->AddAccount("tok-secret-1", "u-1", "Ann", "ann@example.com", 1);
	Web->AddAccount("tok-hal", "h-1", "Hal", "hal@example.com", 2);
	Web->AddAccount("tok-mal", "mallory", "Mallory", "mallory@evil.example", 3);
	struct FAsked
	{
		FString Asker;
		FString Account;
		TFunction<void(bool)> Answer;
	};
	TArray<FAsked> Asked;
	const auto Ask = [&Asked](const TCHAR* Asker) -> FOnlineIdentityVornic::FConfirmKeyAccount {
		return [&Asked, Asker = FString(Asker)](const FUserInfo& Account, TFunction<void(bool)> Answer) {
			Asked.Add({Asker, Account.Guid, MoveTemp(Answer)});
		};
	};

	// Signed in, two key sign-ins at once.
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-hal"), Ask(TEXT("hal"))));
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-mal"), Ask(TEXT("mal"))));
	ASSERT_TRUE(FramesUntil([&] { return Asked.Num() == 1; }));
	EXPECT_EQ(Asked[0].Asker, TEXT("hal"));
	EXPECT_EQ(Asked[0].Account, TEXT("h-1"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-secret-1"));
	Asked[0].Answer(false);
	ASSERT_TRUE(FramesUntil([&] { return Asked.Num() == 2; }));
	EXPECT_EQ(Asked[1].Asker, TEXT("mal"));
	EXPECT_EQ(Asked[1].Account, TEXT("mallory"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-secret-1")) << "no key's token before its yes";
	Asked[1].Answer(false);
	ASSERT_TRUE(FramesUntil([&] { return Logins.Num() == 3; }));
	EXPECT_EQ(Identity->GetLoginStatus(0), ELoginStatus::LoggedIn);
	EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("u-1"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-secret-1"));

	// Signed out, a second key sign-in while the first's question is open.
	ASSERT_TRUE(Identity->Logout(0));
	ASSERT_TRUE(FramesUntil([&] { return Identity->GetLoginStatus(0) == ELoginStatus::NotLoggedIn; }));
	Asked.Reset();
	Logins.Reset();
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-hal"), Ask(TEXT("hal"))));
	ASSERT_TRUE(FramesUntil([&] { return Asked.Num() == 1; }));
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-mal"), Ask(TEXT("mal"))));
	Asked[0].Answer(true);
	// Each question is asked once its record is read, the other's open or not.
	ASSERT_TRUE(FramesUntil([&] { return Asked.Num() == 2 && Logins.Num() == 1; }));
	EXPECT_EQ(Asked[1].Account, TEXT("mallory"));
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:")}));
	ASSERT_TRUE(Identity->GetUniquePlayerId(0).IsValid());
	EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("h-1"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-hal")) << "the yes was to Hal's account";
	EXPECT_EQ(Identity->AccessToken, TEXT("tok-hal"));
	Asked[1].Answer(false);
	ASSERT_TRUE(FramesUntil([&] { return Logins.Num() == 2; }));
	EXPECT_EQ(Logins[1].Left(2), TEXT("0:"));
	EXPECT_NE(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-mal"));
}

// A key's question is asked outside the serial queue: a password sign-in started while it is open
// sends its login at once and completes; a yes given after that signs that account out and the
// key's in, with its own chat. A sign-in started while another is under way with nobody signed in
// yet (a password's right after a key's yes) takes its turn as one started while somebody is signed
// in does: whoever the earlier one signed in signs out first, and the later one signs in with its
// own chat, never under the earlier account's chat.
TEST_F(OnlineServicesTest, ASignInStartedWhileAnotherIsUnderWaySignsInAfterItWithItsOwnChat)
{
	AnswerHalsKey();
	int32 Logouts = 0;
	Identity->AddOnLogoutCompleteDelegate_Handle(0, FOnLogoutCompleteDelegate::CreateLambda([&Logouts](int32, bool) { ++Logouts; }));
	TFunction<void(bool)> Answer;
	const auto AskHal = [&Answer](const FUserInfo&, TFunction<void(bool)> Given) { Answer = MoveTemp(Given); };
	const auto SignedInAs = [this](const TCHAR* Guid, const TCHAR* Chat) {
		return Identity->GetUniquePlayerId(0).IsValid() && Identity->GetUniquePlayerId(0)->ToString() == Guid && Identity->XmppUser == Chat &&
			FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn");
	};

	// The password's sign-in while the key's question is open.
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-hal"), AskHal));
	ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(Answer); }));
	Identity->Login(0, FOnlineAccountCredentials(TEXT("Vornic-KeepMe"), TEXT("ann@example.com"), TEXT("clear-pass-1")));
	ASSERT_TRUE(FramesUntil([this] { return Logins.Num() == 1; })) << "the password sign-in does not wait for the key's question";
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:")}));
	EXPECT_TRUE(FramesUntil([&] { return SignedInAs(TEXT("u-1"), TEXT("u-1@localhost")); }));
	Answer(true);
	ASSERT_TRUE(FramesUntil([this] { return Logins.Num() == 2; }));
	Frames(0.5);
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:"), TEXT("1:")})) << "each signed in with its own chat";
	EXPECT_EQ(Logouts, 1) << "Ann signed out before Hal signed in";
	EXPECT_TRUE(SignedInAs(TEXT("h-1"), TEXT("h-1@localhost")));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-hal"));

	// Nobody signed in, a password's sign-in right after the key's yes: Hal first, then Ann.
	ASSERT_TRUE(Identity->Logout(0));
	ASSERT_TRUE(FramesUntil([&] { return Logouts == 2; }));
	Logins.Reset();
	Answer = nullptr;
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-hal"), AskHal));
	ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(Answer); }));
	Answer(true);
	Identity->Login(0, FOnlineAccountCredentials(TEXT("Vornic-KeepMe"), TEXT("ann@example.com"), TEXT("clear-pass-1")));
	ASSERT_TRUE(FramesUntil([this] { return Logins.Num() == 2; }));
	Frames(0.5);
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:"), TEXT("1:")}));
	EXPECT_EQ(Logouts, 3) << "Hal signed out before Ann signed in";
	EXPECT_TRUE(SignedInAs(TEXT("u-1"), TEXT("u-1@localhost")));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-secret-1"));
}

// A sign-out ends only the session there was when it was asked for: asked for while nobody is
// signed in, it ends no sign-in that completes after it, whether that sign-in was queued before it
// (a password's) or waited for its question's yes (a link key's, whose question does not hold the
// sign-out back).
TEST_F(OnlineServicesTest, ASignOutWhileNobodyIsSignedInEndsNoSignInThatCompletesAfterIt)
{
	AnswerHalsKey();
	int32 Logouts = 0;
	Identity->AddOnLogoutCompleteDelegate_Handle(0, FOnLogoutCompleteDelegate::CreateLambda([&Logouts](int32, bool) { ++Logouts; }));

	Identity->Login(0, FOnlineAccountCredentials(TEXT("Vornic-KeepMe"), TEXT("ann@example.com"), TEXT("clear-pass-1")));
	ASSERT_TRUE(Identity->Logout(0));
	ASSERT_TRUE(FramesUntil([this] { return Logins.Num() == 1; }));
	Frames(0.5);
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:")}));
	ASSERT_TRUE(Identity->GetUniquePlayerId(0).IsValid()) << "the sign-out pressed before the sign-in completed ended it";
	EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("u-1"));
	for (const VornicTest::FWebServiceRequest& Request : Web->Requests())
	{
		EXPECT_NE(Request.Target, "/user/logout");
	}

	ASSERT_TRUE(Identity->Logout(0));
	ASSERT_TRUE(FramesUntil([&] { return Identity->GetLoginStatus(0) == ELoginStatus::NotLoggedIn; }));
	Logins.Reset();
	const int32 LogoutsBefore = Logouts;
	TFunction<void(bool)> Answer;
	ASSERT_TRUE(Identity->KeyLoginOnceConfirmed(0, TEXT("K-hal"), [&Answer](const FUserInfo&, TFunction<void(bool)> Given) { Answer = MoveTemp(Given); }));
	ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(Answer); }));
	ASSERT_TRUE(Identity->Logout(0));
	ASSERT_TRUE(FramesUntil([&] { return Logouts > LogoutsBefore; })) << "the sign-out does not wait for the question";
	Answer(true);
	ASSERT_TRUE(FramesUntil([this] { return Logins.Num() == 1; }));
	Frames(0.5);
	EXPECT_EQ(Logins, TArray<FString>({TEXT("1:")}));
	ASSERT_TRUE(Identity->GetUniquePlayerId(0).IsValid());
	EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("h-1"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-hal"));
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
	const FDelegateHandle DeviceHandle = Manager->DeviceLoginEvent.AddLambda([&](const FString& Device, const FString&, const FString&) { Kinds.Add(TEXT("device:") + Device); });
	FXmppTestPeer& Host = Peer("h-1");
	auto Chat = [&](const FString& Body, const std::string& Extra = std::string())
	{
		Host.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" + Quote(Body) + Extra + "}");
	};
	// Stamped as the server stamps a message it kept while the user was away.
	Chat(TEXT("{\"queue_type\":\"message\",\"body\":\"hello\"}"), ",\"delay\":\"2024-05-01T10:20:30Z\",\"delay_from\":\"localhost\"");
	Chat(TEXT("[]"));
	Chat(TEXT("not json"));
	Chat(TEXT("{\"queue_type\":\"Share\"}"));
	// Kinds that change the user's state come from the web service's account only.
	Chat(TEXT("{\"queue_type\":\"share\"}"));
	Chat(TEXT("{\"queue_type\":\"user_logged_in\",\"device_id\":\"d-9\",\"device_type\":\"desktop\"}"));
	Chat(TEXT("{\"queue_type\":\"scheduled_session\"}"));
	Chat(TEXT("{\"queue_type\":\"WEB_COLLAB_INVITE\",\"sender_id\":\"h-1\"}"));
	Host.Send("{\"op\":\"message\",\"to\":\"u-1@localhost\",\"body\":" + Quote(TEXT("{\"type\":\"share\",\"payload\":{\"queue_type\":\"share\"}}")) + "}");
	FXmppTestPeer& Service = Peer("svc");
	Service.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" + Quote(TEXT("{\"queue_type\":\"share\"}")) + "}");
	Service.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" +
		Quote(TEXT("{\"queue_type\":\"user_logged_in\",\"device_id\":\"d-7\",\"device_type\":\"desktop\",\"source\":\"RIZiziri\"}")) + "}");
	Service.Send("{\"op\":\"message\",\"to\":\"u-1@localhost\",\"body\":" + Quote(TEXT("{\"type\":\"share\",\"payload\":{\"queue_type\":\"share\"}}")) + "}");
	ASSERT_TRUE(FramesUntil([&] { return Kinds.Num() == 5; }));
	Frames(0.3);
	EXPECT_EQ(Chats, TArray<FString>({TEXT("h-1|hello|Wed, 01 May 2024 10:20:30 GMT")}));
	EXPECT_EQ(Kinds, TArray<FString>({TEXT("notice:scheduled_session"), TEXT("WEB_COLLAB_INVITE:0:h-1"), TEXT("notice:share"), TEXT("device:d-7"),
		TEXT("notice:share")}));

	// A chat goes to the user at this login's chat domain; an id that names an address of its own
	// (another domain, a resource) is not sent.
	EXPECT_FALSE(Manager->SendChat(TEXT("h-1@localhost"), TEXT("to an address")));
	EXPECT_FALSE(Manager->SendChat(TEXT("h-1/desk"), TEXT("to a resource")));
	EXPECT_TRUE(Manager->SendChat(TEXT("h-1"), TEXT("to the user")));
	EXPECT_TRUE(Host.WaitFor([](const std::string& Line) { return Line.find("to the user") != std::string::npos; }, 10.0, [] { Frame(); }));
	Frames(0.3);
	EXPECT_FALSE(Host.WaitFor([](const std::string& Line) { return Line.find("to an address") != std::string::npos || Line.find("to a resource") != std::string::npos; }, 0.1));
	Manager->ChatMessageEvent.Remove(ChatHandle);
	Manager->WebCollabEvent.Remove(CollabHandle);
	Manager->NotificationEvent.Remove(NoticeHandle);
	Manager->DeviceLoginEvent.Remove(DeviceHandle);
}

TEST_F(OnlineServicesTest, CreatingALobbySendsItsNameVersionAndResourceAndEntersItsRoom)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	FUniqueNetIdPtr Local = Identity->GetUniquePlayerId(0);
	ASSERT_TRUE(Local.IsValid());

	// Refusals: the first code found decides, letter case ignored.
	struct FRefusal
	{
		const char* Code;
		int32 Result;
	};
	for (const FRefusal& Refusal : {FRefusal{"E_004009 E_004010", -94}, FRefusal{"e_004007", 70}, FRefusal{"E_004006", 50}, FRefusal{"E_000001", 0}})
	{
		Web->SetAnswer("POST", "/lobby/create", 200, std::string(R"({"status":false,"status_code":")") + Refusal.Code + "\"}");
		bool bDone = false;
		int32 Result = 1;
		bool bHasId = true;
		Parties->CreateParty(*Local, IOnlinePartySystemPrimary::GetPrimaryPartyTypeId(), FPartyConfiguration(),
			FOnCreatePartyComplete::CreateLambda([&](const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>& Id, ECreatePartyCompletionResult InResult)
			{
				bDone = true;
				Result = static_cast<int32>(InResult);
				bHasId = Id.IsValid();
			}));
		ASSERT_TRUE(FramesUntil([&] { return bDone; })) << Refusal.Code;
		EXPECT_EQ(Result, Refusal.Result) << Refusal.Code;
		EXPECT_FALSE(bHasId);
	}

	Web->ClearRequests();
	Web->SetAnswer("POST", "/lobby/create", 200,
		R"({"status":true,"lobby":{"guid":"lob-1","host":"u-1","lobby_users":[{"guid":"u-1","status":"Joined"}]},"timestamp":"2024-05-01T10:00:00Z"})");
	bool bDone = false;
	int32 Result = 0;
	FString PartyId;
	Parties->CreateParty(*Local, IOnlinePartySystemPrimary::GetPrimaryPartyTypeId(), FPartyConfiguration(),
		FOnCreatePartyComplete::CreateLambda([&](const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>& Id, ECreatePartyCompletionResult InResult)
		{
			bDone = true;
			Result = static_cast<int32>(InResult);
			PartyId = Id.IsValid() ? Id->ToString() : FString();
		}));
	ASSERT_TRUE(FramesUntil([&] { return bDone; }));
	EXPECT_EQ(Result, 1);
	EXPECT_EQ(PartyId, TEXT("lob-1"));
	const std::vector<VornicTest::FWebServiceRequest> Requests = Web->Requests();
	ASSERT_EQ(Requests.size(), 1u);
	EXPECT_EQ(Requests[0].Target, "/lobby/create");
	EXPECT_EQ(Requests[0].Header("Network-Version"), "170000");
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FVornicRestAPI::StringToJSON(UTF8_TO_TCHAR(Requests[0].Body.c_str()), Body));
	EXPECT_EQ(Body->GetStringField(TEXT("name")), TEXT("Party Name"));
	const FString Resource = FVornicXMPPManager::Get()->GetServer().ClientResource;
	EXPECT_TRUE(Resource.StartsWith(TEXT("V2:AppName=VornicRIZiziri?RESTAPIHost=")));
	EXPECT_EQ(Body->GetStringField(TEXT("resource")), Resource);
	EXPECT_FALSE(Body->HasField(TEXT("scheduled_session_guid")));
	TSharedPtr<FOnlinePartyVornic> Party = Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-1")));
	ASSERT_TRUE(Party.IsValid());
	EXPECT_TRUE(Party->bLoaded);
	EXPECT_EQ(Party->State, EPartyState::Active);
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetCurrentRoomId() == TEXT("lob-1"); }));
}

// No built-in value names the web service's chat account: a lobby started while the setting is empty
// says in one line that it will hear none of its events, and names the setting.
TEST_F(OnlineServicesTest, ALobbyStartedWithoutTheServicesChatAccountSaysItWillHearNoEvents)
{
	ASSERT_TRUE(SignIn());
	FUniqueNetIdPtr Local = Identity->GetUniquePlayerId(0);
	ASSERT_TRUE(Local.IsValid());
	Web->SetAnswer("POST", "/lobby/create", 200, R"({"status":false,"status_code":"E_000001"})");
	const auto Create = [&] {
		bool bDone = false;
		Parties->CreateParty(*Local, IOnlinePartySystemPrimary::GetPrimaryPartyTypeId(), FPartyConfiguration(),
			FOnCreatePartyComplete::CreateLambda([&](const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>&, ECreatePartyCompletionResult) { bDone = true; }));
		return FramesUntil([&] { return bDone; });
	};
	const FString Said = TEXT("This lobby's events will be ignored: [OnlineSubsystemVornic] LobbyServiceAccount");
	{
		FLogWatch Log;
		ASSERT_TRUE(Create());
		EXPECT_FALSE(Log.Contains(Said)) << "the account is set";
	}
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("LobbyServiceAccount"), TEXT(""));
	FLogWatch Log;
	ASSERT_TRUE(Create());
	EXPECT_TRUE(Log.Contains(Said));
}

TEST_F(OnlineServicesTest, LeavingALobbyTellsTheServiceOnlyWhenTheLeaveIsSynchronised)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	const FUniqueNetIdPtr Local = Identity->GetUniquePlayerId(0);
	Web->SetAnswer("POST", "/lobby/create", 200, R"({"status":true,"lobby":{"guid":"lob-4","host":"u-1"},"timestamp":"2024-05-01T10:00:00Z"})");
	Web->SetAnswer("POST", "/lobby/leave", 200, R"({"status":true})");
	for (const bool bSynchronise : {false, true})
	{
		bool bCreated = false;
		Parties->CreateParty(*Local, IOnlinePartySystemPrimary::GetPrimaryPartyTypeId(), FPartyConfiguration(),
			FOnCreatePartyComplete::CreateLambda([&](const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>&, ECreatePartyCompletionResult) { bCreated = true; }));
		ASSERT_TRUE(FramesUntil([&] { return bCreated && FVornicXMPPManager::Get()->GetCurrentRoomId() == TEXT("lob-4"); }));
		Web->ClearRequests();
		bool bLeft = false;
		Parties->LeaveParty(*Local, FOnlinePartyIdVornic(TEXT("lob-4")), bSynchronise,
			FOnLeavePartyComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId&, ELeavePartyCompletionResult) { bLeft = true; }));
		ASSERT_TRUE(FramesUntil([&] { return bLeft; }));
		Frames(0.3);
		const std::vector<std::string> Sent = Targets(*Web);
		EXPECT_EQ(std::count(Sent.begin(), Sent.end(), "POST /lobby/leave"), bSynchronise ? 1 : 0) << bSynchronise;
		EXPECT_FALSE(Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-4"))).IsValid());
	}
}

TEST_F(OnlineServicesTest, AJoinerReplaysHeldEventsOnceAfterTheHostsHistoryAndBecomesReadyToTravel)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	FXmppTestPeer& Service = Peer("svc");
	FXmppTestPeer& Host = Peer("h-1");
	FXmppTestPeer& Mallory = Peer("mallory");
	ASSERT_TRUE(PeerJoins(Service, "lob-2", "svc"));
	ASSERT_TRUE(PeerJoins(Host, "lob-2", "h-1"));
	ASSERT_TRUE(PeerJoins(Mallory, "lob-2", "mallory"));

	TArray<FString> Events;
	Parties->AddOnPartyMemberJoinedDelegate_Handle(FOnPartyMemberJoinedDelegate::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId& Member) { Events.Add(TEXT("joined:") + Member.ToString()); }));
	Parties->AddOnPartyDataReceivedDelegate_Handle(FOnPartyDataReceivedDelegate::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId&, const FName& Namespace, const FOnlinePartyData& Data)
		{
			FVariantData Connection;
			Data.GetAttribute(TEXT("connection_str"), Connection);
			Events.Add(Namespace.ToString() + (Connection.ToString().IsEmpty() ? FString() : TEXT(":") + Connection.ToString()));
		}));

	Web->SetAnswer("POST", "/lobby/join", 200,
		R"({"status":true,"lobby":{"guid":"lob-2","host":"h-1","game_session":{"guid":"gs-1","vrpackage_guid":"pkg-1","ip":"10.0.0.5","port":7777},)"
		R"("lobby_users":[{"guid":"h-1","status":"Joined"},{"guid":"u-1","status":"Joined"}]},"timestamp":"2024-05-01T10:00:00Z"})");
	TSharedPtr<const IOnlinePartyJoinInfo> Info = Parties->MakeJoinInfoFromJson(TEXT("{\"lobby_guid\":\"lob-2\"}"));
	ASSERT_TRUE(Info.IsValid());
	int32 JoinResult = 0;
	FString JoinedId;
	Parties->JoinParty(*Identity->GetUniquePlayerId(0), *Info, FOnJoinPartyComplete::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId& Id, EJoinPartyCompletionResult Result, int32)
		{
			JoinResult = static_cast<int32>(Result);
			JoinedId = Id.ToString();
		}));
	ASSERT_TRUE(FramesUntil([&] { return JoinResult != 0; }));
	EXPECT_EQ(JoinResult, 1);
	EXPECT_EQ(JoinedId, TEXT("lob-2"));
	TSharedPtr<FOnlinePartyVornic> Party = Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-2")));
	ASSERT_TRUE(Party.IsValid());
	EXPECT_FALSE(Party->bLoaded);

	// Before the history: the service's event is held; the same event from a member is not taken.
	const FString MemberJoined = TEXT(R"({"queue_type":"lobby_member_joined","lobby_guid":"lob-2","timestamp":"2024-05-01T10:05:00Z","user":{"guid":"n-7","name":"New"}})");
	SayInRoom(Mallory, "lob-2", MemberJoined);
	SayInRoom(Service, "lob-2", MemberJoined);
	ASSERT_TRUE(FramesUntil([&] { return Party->PendingEvents.Num() == 1; }));
	Frames(0.3);
	EXPECT_EQ(Party->PendingEvents.Num(), 1);
	EXPECT_TRUE(Events.IsEmpty());

	// A history from anyone but the host changes nothing; the host's is applied and releases the
	// held event, once.
	const FString History = TEXT(R"({"queue_type":"lobby_history","user_guid":"u-1","lobby_guid":"lob-2","timestamp":"2024-05-01T10:06:00Z","lobby":{)")
		TEXT(R"("lobby_game_sessions":[{"guid":"gs-1","dedicated_server_download_progress":100,"dedicated_server_read_progress":50,"dedicated_server_memory_percentage":7}],)")
		TEXT(R"("lobby_users":[{"guid":"u-1","vrpackage_download_progress":[{"vrpackage_guid":"pkg-1","progress":40}],"game_session_read_progress":[]}]}})");
	SayInRoom(Mallory, "lob-2", History);
	Frames(0.5);
	EXPECT_FALSE(Party->bLoaded);
	SayInRoom(Host, "lob-2", History);
	ASSERT_TRUE(FramesUntil([&] { return Events.Contains(TEXT("joined:n-7")); }));
	EXPECT_TRUE(Party->bLoaded);
	EXPECT_EQ(Party->GetGameCurrentSession()->ServerDownloadProgress, 100);
	EXPECT_EQ(Party->Members.FindChecked(TEXT("u-1"))->DownloadProgress.FindChecked(TEXT("pkg-1")), 40);
	SayInRoom(Host, "lob-2", History);
	// A history of a lobby this viewer does not hold makes no record.
	FString Elsewhere = History;
	Elsewhere.ReplaceInline(TEXT("\"lobby_guid\":\"lob-2\""), TEXT("\"lobby_guid\":\"lob-9\""));
	SayInRoom(Host, "lob-2", Elsewhere);
	Frames(0.5);
	EXPECT_EQ(Events.FilterByPredicate([](const FString& Event) { return Event == TEXT("joined:n-7"); }).Num(), 1);
	EXPECT_FALSE(Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-9"))).IsValid());

	// A member tells only its own progress; this user's download reaching 100 makes it ready to
	// travel to the session's server.
	SayInRoom(Mallory, "lob-2",
		TEXT(R"({"queue_type":"lobby_vrpackage_download_progress","lobby_guid":"lob-2","user_guid":"u-1","vrpackage_guid":"pkg-1","game_session_guid":"gs-1","progress":100,"dedicated_server":false})"));
	Frames(0.5);
	EXPECT_EQ(Party->Members.FindChecked(TEXT("u-1"))->DownloadProgress.FindChecked(TEXT("pkg-1")), 40);
	ASSERT_TRUE(FVornicXMPPManager::Get()->SendMUCDownlaodProgress(TEXT("lob-2"), TEXT("pkg-1"), TEXT("gs-1"), 100));
	ASSERT_TRUE(FramesUntil([&] { return Events.Contains(TEXT("local_member_ready_for_travel:10.0.0.5:7777")); }));
	EXPECT_EQ(Party->Members.FindChecked(TEXT("u-1"))->DownloadProgress.FindChecked(TEXT("pkg-1")), 100);
}

TEST_F(OnlineServicesTest, WithTheChatServerFrozenTheRoomStepFailsAt30SecondsAndTheNextTaskRuns)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	FPlatformTime::EnableManualClock();
	Chat->Pause();
	Web->SetAnswer("POST", "/lobby/join", 200, R"({"status":true,"lobby":{"guid":"lob-3","host":"h-1"},"timestamp":"2024-05-01T10:00:00Z"})");
	const FUniqueNetIdPtr Local = Identity->GetUniquePlayerId(0);
	int32 JoinResult = 99;
	bool bLeft = false;
	Parties->JoinParty(*Local, *Parties->MakeJoinInfoFromJson(TEXT("{\"lobby_guid\":\"lob-3\"}")), FOnJoinPartyComplete::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId&, EJoinPartyCompletionResult Result, int32) { JoinResult = static_cast<int32>(Result); }));
	ASSERT_TRUE(FramesUntil([&] { return Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-3"))).IsValid(); }));
	// The room step is under way: a leave queued now waits for it.
	Frames(0.2);
	Parties->LeaveParty(*Local, FOnlinePartyIdVornic(TEXT("lob-3")), false, FOnLeavePartyComplete::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId&, ELeavePartyCompletionResult) { bLeft = true; }));
	// Another room's join does not end the lobby's room step.
	FVornicXMPPManager::Get()->RoomJoinedEvent.Broadcast(true, TEXT("other-room"), FString());
	FPlatformTime::AdvanceManualClock(29.8);
	Frames(0.3);
	EXPECT_EQ(JoinResult, 99);
	EXPECT_FALSE(bLeft);
	FPlatformTime::AdvanceManualClock(0.4);
	ASSERT_TRUE(FramesUntil([&] { return bLeft; }));
	EXPECT_EQ(JoinResult, 0);
	EXPECT_FALSE(Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-3"))).IsValid());
	Chat->Resume();
	FPlatformTime::DisableManualClock();
}

TEST_F(OnlineServicesTest, ChatReconnectionWaitsLongerAfterEachFailureAndFiveSecondsAfterARestart)
{
	// Signed in already, the chat connection gone; the chat server frozen.
	Identity->UserId = FUniqueNetIdVornic::Create(TEXT("u-1"));
	Identity->AccessToken = TEXT("tok");
	Identity->XmppUser = TEXT("u-1@localhost");
	Identity->XmppPassword = TEXT("u-1-pw");
	ASSERT_EQ(FVornicXMPPManager::Get()->GetLoginStatus(), TEXT(""));
	TArray<bool> Reports;
	Identity->OnXmppReconnectCompleteDelegates.AddLambda([&](bool bBack) { Reports.Add(bBack); });
	FPlatformTime::EnableManualClock();
	Chat->Pause();
	FOnlineAsyncTaskManagerVornic* Tasks = Subsystem->GetAsyncTaskManager();
	// The clock moves only once the step it times has started: the wait, then the login (its
	// first online tick binds the login answer and, under the same lock, starts its time limit;
	// the connection's own login limit starts when it reports the login under way).
	auto WaitStarted = [&] { return FramesUntil([&] { return Tasks->NumQueuedSerialTasks() == 2 && Tasks->HasActiveTask(); }); };
	auto LoginStarted = [&] {
		return FramesUntil([&] {
			return FVornicXMPPManager::Get()->LoginCompleteEvent.IsBound() && Tasks->HasActiveTask() && Tasks->NumQueuedSerialTasks() == 1
				&& FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("ProcessingLogin");
		});
	};
	const double Waits[] = {5.0, 10.0, 20.0, 40.0, 60.0, 60.0};
	for (int32 Attempt = 0; Attempt < 6; ++Attempt)
	{
		EXPECT_DOUBLE_EQ(Identity->ReconnectDelay, Waits[Attempt]) << Attempt;
		Identity->ReconnectXMPP();
		ASSERT_TRUE(WaitStarted()) << Attempt;
		// The wait holds the queue; then a chat login that gives up after 30 seconds. The connection
		// counts its own login limit on the same clock, so the last attempt's login gave up with it
		// and each attempt is a fresh login.
		FPlatformTime::AdvanceManualClock(Waits[Attempt] - 0.2);
		Frames(0.2);
		EXPECT_EQ(FVornicXMPPManager::Get()->GetLoginStatus(), Attempt == 0 ? TEXT("") : TEXT("LoggedOut")) << Attempt;
		// Past the wait's end by a tenth of a second: a step to the end itself can fall short of it by a
		// rounding of the clock's sums (59.8 s and 0.2 s on top of the clock's reading).
		FPlatformTime::AdvanceManualClock(0.3);
		ASSERT_TRUE(LoginStarted()) << Attempt;
		FPlatformTime::AdvanceManualClock(29.8);
		Frames(0.2);
		EXPECT_EQ(Reports.Num(), Attempt) << Attempt;
		FPlatformTime::AdvanceManualClock(0.4);
		ASSERT_TRUE(FramesUntil([&] { return Reports.Num() == Attempt + 1; })) << Attempt;
		EXPECT_FALSE(Reports.Last());
	}
	EXPECT_DOUBLE_EQ(Identity->ReconnectDelay, 60.0);
	// The server is back: the next attempt succeeds and the wait is 5 seconds again.
	Chat->Resume();
	Identity->ReconnectXMPP();
	ASSERT_TRUE(WaitStarted());
	FPlatformTime::AdvanceManualClock(60.0);
	ASSERT_TRUE(FramesUntil([&] { return Reports.Num() == 7; }));
	EXPECT_TRUE(Reports.Last());
	EXPECT_DOUBLE_EQ(Identity->ReconnectDelay, 5.0);
	FPlatformTime::DisableManualClock();
}

TEST_F(OnlineServicesTest, ARememberedUserSignsInAgainAtTheNextStartOnThisDeviceOnly)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	// The next start: nobody signed in, the row kept.
	FVornicXMPPManager::Get()->Shutdown();
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }));
	Identity->Reset();
	Logins.Reset();
	Web->ClearRequests();
	ASSERT_TRUE(Identity->AutoLogin(0));
	ASSERT_TRUE(FramesUntil([this] { return Logins.Num() > 0; }));
	EXPECT_EQ(Logins[0], TEXT("1:"));
	const std::vector<VornicTest::FWebServiceRequest> Requests = Web->Requests();
	ASSERT_FALSE(Requests.empty());
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FVornicRestAPI::StringToJSON(UTF8_TO_TCHAR(Requests[0].Body.c_str()), Body));
	EXPECT_EQ(Body->GetStringField(TEXT("email")), TEXT("a@x"));
	EXPECT_EQ(Body->GetStringField(TEXT("password")), TEXT("clear-pass-1"));

	// A row stored by another device is not used.
	FString Guid;
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetActiveUser(Guid, false));
	TSharedPtr<FUserInfo> Row = MakeShared<FUserInfo>();
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetUserInfo(Guid, Row));
	Row->DeviceId = TEXT("another-device");
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddUser(Row));
	FVornicXMPPManager::Get()->Shutdown();
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }));
	Identity->Reset();
	Logins.Reset();
	EXPECT_FALSE(Identity->AutoLogin(0));
	EXPECT_EQ(Logins, TArray<FString>({TEXT("0:Device Identity Changed, Log In Again!")}));
	// The logout it queued deletes the row.
	ASSERT_TRUE(FramesUntil([] { FString Any; return !FVornicDatabaseManager::Get()->GetActiveUser(Any, false); }));
}

// Each automatic sign-in that starts is reported once, under its own number, so that a listener
// that keeps something per sign-in keeps nothing past it: a paired device's sign-in after the
// service's check of the device is the automatic one's, whether the check lets it in or refuses it.
// (A remembered paired row where no check pairs the device starts nothing: SignIn's test.)
TEST_F(OnlineServicesTest, APairedDevicesAutomaticSignInIsReportedOnceUnderItsOwnNumber)
{
	TArray<uint32> Numbers;
	Identity->AddOnLoginCompleteDelegate_Handle(0, FOnLoginCompleteDelegate::CreateLambda(
		[this, &Numbers](int32, bool, const FUniqueNetId&, const FString&) { Numbers.Add(Identity->GetReportedSignIn()); }));
	// (The paired sign-in the check lets in is refused on a desktop, which pairs no device.)
	struct FCase
	{
		const char* Check;
		const TCHAR* Reported;
	};
	const FCase Cases[] = {
		{R"({"status":true,"user_guid":"u-1"})", TEXT("0:")},
		{R"({"status":false,"status_code":"E_004004"})", TEXT("0:E_004004")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Check);
		Web->SetAnswer("PATCH", "/device/check", 200, Case.Check);
		Logins.Reset();
		Numbers.Reset();
		// The automatic sign-in's number, one no sign-in started now would take.
		const uint32 Number = Identity->GetNextSignIn() + 7;
		Identity->CheckIsAccountAlive(Number);
		ASSERT_TRUE(FramesUntil([this] { return Logins.Num() == 1; }));
		Frames(0.3);
		EXPECT_EQ(Logins, TArray<FString>({Case.Reported}));
		EXPECT_EQ(Numbers, TArray<uint32>({Number}));
	}
}

TEST_F(OnlineServicesTest, TheServicesLobbyEventsMoveTheSessionsAndMembersOfAHeldLobby)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	FXmppTestPeer& Service = Peer("svc");
	ASSERT_TRUE(PeerJoins(Service, "lob-5", "svc"));
	const TSharedPtr<FOnlinePartyVornic> Party = CreateLobby(
		R"({"status":true,"timestamp":"2024-05-01T10:00:00Z","lobby":{"guid":"lob-5","host":"u-1","game_session":{"guid":"gs-1","vrpackage_guid":"pkg-1"},)"
		R"("lobby_users":[{"guid":"u-1","status":"Joined"},{"guid":"m-2","status":"Joined","join_source":"Link"},{"guid":"m-3","status":"Joined"},{"guid":"m-4","status":"Joined"}]}})",
		TEXT("lob-5"));
	ASSERT_TRUE(Party.IsValid());

	TArray<FString> Events;
	bool bGoneWhenExited = false;
	Parties->AddOnPartyDataReceivedDelegate_Handle(FOnPartyDataReceivedDelegate::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId&, const FName& Namespace, const FOnlinePartyData&) { Events.Add(Namespace.ToString()); }));
	Parties->AddOnPartyMemberExitedDelegate_Handle(FOnPartyMemberExitedDelegate::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId& Member, EMemberExitedReason Reason)
		{
			Events.Add(FString::Printf(TEXT("exit:%s:%s"), *Member.ToString(), Reason == EMemberExitedReason::Left ? TEXT("left") : TEXT("kicked")));
		}));
	Parties->AddOnPartyExitedDelegate_Handle(FOnPartyExitedDelegate::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId& Id)
	{
		Events.Add(TEXT("exited:") + Id.ToString());
		bGoneWhenExited = !Parties->FindParty(FOnlinePartyIdVornic(Id.ToString())).IsValid();
	}));
	const auto Say = [&](const FString& Body) { SayInRoom(Service, "lob-5", Body); };
	const auto Count = [&](const TCHAR* Event) { return Events.FilterByPredicate([Event](const FString& Seen) { return Seen == Event; }).Num(); };

	// A package change stamped before the lobby was made is dropped; one stamped at that moment
	// makes its session the current one.
	Say(TEXT(R"({"queue_type":"lobby_vrpackage_guid_updated","lobby_guid":"lob-5","timestamp":"2024-05-01T09:59:59Z","game_session":{"guid":"gs-x","vrpackage_guid":"pkg-x"}})"));
	Say(TEXT(R"({"queue_type":"lobby_vrpackage_guid_updated","lobby_guid":"lob-5","timestamp":"2024-05-01T10:00:00Z","game_session":{"guid":"gs-2","vrpackage_guid":"pkg-2"}})"));
	ASSERT_TRUE(FramesUntil([&] { return Count(TEXT("vrpackage_guid")) == 1; }));
	EXPECT_FALSE(Party->GameSessions.Contains(TEXT("gs-x")));
	EXPECT_EQ(Party->GetCurrentVRPackageGUID(), TEXT("pkg-2"));

	// The server of the current session is taken; one of another session is not. Neither is told.
	Say(TEXT(R"({"queue_type":"lobby_server_allocated","lobby_guid":"lob-5","game_session":{"guid":"gs-1","vrpackage_guid":"pkg-1","ip":"10.0.0.9","port":7000}})"));
	Say(TEXT(R"({"queue_type":"lobby_server_allocated","lobby_guid":"lob-5","game_session":{"guid":"GS-2","vrpackage_guid":"pkg-2","ip":"10.0.0.5","port":7777}})"));
	Say(TEXT(R"({"queue_type":"lobby_game_session_started","lobby_guid":"lob-5","timestamp":"2024-05-01T10:01:00Z","game_session_guid":"gs-1"})"));
	Say(TEXT(R"({"queue_type":"lobby_game_session_started","lobby_guid":"lob-5","timestamp":"2024-05-01T10:01:00Z","game_session_guid":"gs-2"})"));
	ASSERT_TRUE(FramesUntil([&] { return Count(TEXT("lobby_game_session_started")) == 1; }));
	EXPECT_EQ(Party->GetGameCurrentSession()->GetConnectionString(), TEXT("10.0.0.5:7777"));
	EXPECT_EQ(Party->GetGameCurrentSession()->Status, TEXT("Started"));
	EXPECT_TRUE(Party->GameSessions.FindChecked(TEXT("gs-1"))->IP.IsEmpty());
	EXPECT_EQ(Party->GameSessions.FindChecked(TEXT("gs-1"))->Status, TEXT("Pending"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("vrpackage_guid"), TEXT("lobby_game_session_started")}));

	// The end of a session that is not the current one is only recorded; the current one's end
	// leaves the lobby without a session.
	Say(TEXT(R"({"queue_type":"lobby_game_session_ended","lobby_guid":"lob-5","timestamp":"2024-05-01T10:02:00Z","game_session_guid":"gs-1","end_reason":"expired"})"));
	Say(TEXT(R"({"queue_type":"lobby_game_session_ended","lobby_guid":"lob-5","timestamp":"2024-05-01T10:02:00Z","game_session_guid":"gs-2","end_reason":"server_disconnected"})"));
	ASSERT_TRUE(FramesUntil([&] { return Count(TEXT("lobby_game_session_ended")) == 1; }));
	Frames(0.2);
	EXPECT_EQ(Count(TEXT("lobby_game_session_ended")), 1);
	EXPECT_EQ(Party->GameSessions.FindChecked(TEXT("gs-1"))->Status, TEXT("Ended"));
	EXPECT_EQ(Party->GameSessions.FindChecked(TEXT("gs-1"))->EndReason, TEXT("expired"));
	EXPECT_FALSE(Party->GetGameCurrentSession().IsValid());
	ASSERT_TRUE(Party->GetPreviousGameSession().IsValid());
	EXPECT_EQ(Party->GetPreviousGameSession()->EndReason, TEXT("server_disconnected"));

	// Members leave: by themselves (an invited one is invited again, one from a link goes) or removed.
	Events.Reset();
	Say(TEXT(R"({"queue_type":"lobby_member_left","lobby_guid":"lob-5","timestamp":"2024-05-01T10:03:00Z","user_guid":"m-2","reason":"LEFT"})"));
	Say(TEXT(R"({"queue_type":"lobby_member_left","lobby_guid":"lob-5","timestamp":"2024-05-01T10:03:00Z","user_guid":"m-3","reason":"left"})"));
	Say(TEXT(R"({"queue_type":"lobby_member_left","lobby_guid":"lob-5","timestamp":"2024-05-01T10:03:00Z","user_guid":"m-4"})"));
	Say(TEXT(R"({"queue_type":"lobby_member_left","lobby_guid":"lob-5","timestamp":"2024-05-01T10:03:00Z","user_guid":"m-9","reason":"left"})"));
	ASSERT_TRUE(FramesUntil([&] { return Count(TEXT("start_state")) == 3; }));
	Frames(0.2);
	EXPECT_EQ(Events, TArray<FString>({TEXT("exit:m-2:left"), TEXT("start_state"), TEXT("exit:m-3:left"), TEXT("start_state"), TEXT("exit:m-4:kicked"),
		TEXT("start_state")}));
	EXPECT_FALSE(Party->Members.Contains(TEXT("m-2")));
	ASSERT_TRUE(Party->Members.Contains(TEXT("m-3")));
	EXPECT_FALSE(Party->Members.FindChecked(TEXT("m-3"))->IsJoined());
	EXPECT_FALSE(Party->Members.Contains(TEXT("m-4")));

	// The end of the lobby: this viewer leaves it locally first, then is told.
	Web->ClearRequests();
	Say(TEXT(R"({"queue_type":"lobby_ended","lobby_guid":"lob-5"})"));
	ASSERT_TRUE(FramesUntil([&] { return Count(TEXT("exited:lob-5")) == 1; }));
	EXPECT_TRUE(bGoneWhenExited);
	// Leaving the lobby's chat room is the chat server's answer away.
	EXPECT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetCurrentRoomId().IsEmpty(); }));
	EXPECT_TRUE(Targets(*Web).empty());
}

// The service's invitations: only for the local user (letter case aside) and only from the service's
// account; the invited lobby waits to be joined, so its updates are held until its history arrives,
// while an update of a lobby the user is in is applied at once, unless it is older than the join.
TEST_F(OnlineServicesTest, AnInvitationIsTakenOnlyForTheLocalUserAndAnUpdateOnlyForALoadedLobby)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	TArray<FString> Events;
	Parties->AddOnPartyInviteReceivedExDelegate_Handle(FOnPartyInviteReceivedExDelegate::CreateLambda([&](const FUniqueNetId& User, const IOnlinePartyJoinInfo& Info)
	{
		Events.Add(FString::Printf(TEXT("invite:%s:%s:%s"), *User.ToString(), *Info.GetPartyId()->ToString(),
			*static_cast<const FOnlinePartyJoinInfoVornic&>(Info).InviteGUID));
	}));
	Parties->AddOnPartyDataReceivedDelegate_Handle(FOnPartyDataReceivedDelegate::CreateLambda(
		[&](const FUniqueNetId&, const FOnlinePartyId& Id, const FName& Namespace, const FOnlinePartyData& Data)
		{
			FVariantData Session;
			Data.GetAttribute(TEXT("game_session_guid"), Session);
			Events.Add(FString::Printf(TEXT("%s:%s:%s"), *Namespace.ToString(), *Id.ToString(), *Session.ToString()));
		}));
	Parties->AddOnPartyInvitesChangedDelegate_Handle(FOnPartyInvitesChangedDelegate::CreateLambda([&](const FUniqueNetId& User) { Events.Add(TEXT("invites:") + User.ToString()); }));
	const auto Has = [&](const FString& Event) { return Events.Contains(Event); };

	FXmppTestPeer& Service = Peer("svc");
	FXmppTestPeer& Host = Peer("h-1");
	const auto Invitation = [](const TCHAR* Invited, const TCHAR* Note, const TCHAR* Lobby)
	{
		return FString::Printf(TEXT(R"({"queue_type":"lobby_invite","invited_user_guid":"%s","notification_guid":"%s","lobby":{"guid":"%s","host":"h-1","lobby_users":[{"guid":"h-1","status":"Joined"}]}})"),
			Invited, Note, Lobby);
	};
	const auto Chat = [](FXmppTestPeer& From, const FString& Body) { From.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" + Quote(Body) + "}"); };
	Chat(Host, Invitation(TEXT("u-1"), TEXT("n-host"), TEXT("lob-8")));
	Chat(Service, Invitation(TEXT("someone-else"), TEXT("n-other"), TEXT("lob-8")));
	Chat(Service, TEXT(R"({"queue_type":"lobby_invite","invited_user_guid":"u-1","notification_guid":"n-bare"})"));
	Chat(Service, Invitation(TEXT("U-1"), TEXT("n-8"), TEXT("lob-8")));
	ASSERT_TRUE(FramesUntil([&] { return Has(TEXT("invite:U-1:lob-8:n-8")); }));
	Frames(0.3);
	EXPECT_EQ(Events, TArray<FString>({TEXT("invite:U-1:lob-8:n-8")}));
	const TSharedPtr<FOnlinePartyVornic> Invited = Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-8")));
	ASSERT_TRUE(Invited.IsValid());
	EXPECT_EQ(Invited->State, EPartyState::JoinPending);
	EXPECT_EQ(Invited->PreviousState, EPartyState::None);
	ASSERT_TRUE(Invited->HostId.IsValid());
	EXPECT_EQ(Invited->HostId->ToString(), TEXT("h-1"));
	EXPECT_FALSE(Invited->bLoaded);

	// A lobby the user is in: its updates apply from the moment of the join on.
	ASSERT_TRUE(PeerJoins(Service, "lob-9", "svc"));
	const TSharedPtr<FOnlinePartyVornic> Joined = CreateLobby(
		R"({"status":true,"timestamp":"2024-05-01T10:00:00Z","lobby":{"guid":"lob-9","host":"u-1","lobby_users":[{"guid":"u-1","status":"Joined"}]}})", TEXT("lob-9"));
	ASSERT_TRUE(Joined.IsValid());
	Events.Reset();
	const auto Update = [](const TCHAR* Lobby, const TCHAR* Stamp, const TCHAR* Session)
	{
		return FString::Printf(TEXT(R"({"queue_type":"lobby_invite_update","timestamp":"%s","lobby":{"guid":"%s","game_session":{"guid":"%s","vrpackage_guid":"pkg-%s"}}})"),
			Stamp, Lobby, Session, Session);
	};
	SayInRoom(Service, "lob-9", Update(TEXT("lob-8"), TEXT("2024-05-01T10:05:00Z"), TEXT("gs-8")));
	SayInRoom(Service, "lob-9", Update(TEXT("lob-10"), TEXT("2024-05-01T10:05:00Z"), TEXT("gs-10")));
	SayInRoom(Service, "lob-9", Update(TEXT("lob-9"), TEXT("2024-05-01T09:59:59Z"), TEXT("gs-old")));
	SayInRoom(Service, "lob-9", Update(TEXT("lob-9"), TEXT("not a time"), TEXT("gs-odd")));
	SayInRoom(Service, "lob-9", Update(TEXT("lob-9"), TEXT("2024-05-01T10:00:00Z"), TEXT("gs-9")));
	ASSERT_TRUE(FramesUntil([&] { return Has(TEXT("invites:u-1")); }));
	Frames(0.3);
	EXPECT_EQ(Events, TArray<FString>({TEXT("start_state:lob-9:gs-9"), TEXT("invites:u-1")}));
	EXPECT_EQ(Joined->GetCurrentVRPackageGUID(), TEXT("pkg-gs-9"));
	EXPECT_FALSE(Joined->GameSessions.Contains(TEXT("gs-old")));
	// The lobbies that are not loaded hold their update until their history comes.
	EXPECT_EQ(Invited->PendingEvents.Num(), 1);
	EXPECT_TRUE(Invited->GameSessions.IsEmpty());
	const TSharedPtr<FOnlinePartyVornic> Unknown = Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-10")));
	ASSERT_TRUE(Unknown.IsValid());
	EXPECT_FALSE(Unknown->bLoaded);
	EXPECT_EQ(Unknown->PendingEvents.Num(), 1);

	// An invitation to the lobby the user is in refills it and keeps the user in it.
	Events.Reset();
	Chat(Service, Invitation(TEXT("u-1"), TEXT("n-9"), TEXT("lob-9")));
	ASSERT_TRUE(FramesUntil([&] { return Has(TEXT("invite:u-1:lob-9:n-9")); }));
	EXPECT_EQ(Joined->State, EPartyState::Active);
	EXPECT_TRUE(Joined->Members.Contains(TEXT("h-1")));
}

TEST_F(OnlineServicesTest, AJoinRefusalIsToldApartByItsTextAndAnInvitationJoinReportsTheLobbyItJoined)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	const FUniqueNetIdPtr Local = Identity->GetUniquePlayerId(0);
	struct FRefusal
	{
		const char* Text;
		int32 Result;
	};
	const FRefusal Refusals[] = {
		{"please update your vr viewer version", 50},
		{"E_004006", 50},
		{"The VR Collaboration Lobby is full", 70},
		{"e_004007", 70},
		{"E_004009", -100},
	};
	for (const bool bInvitation : {false, true})
	{
		const TCHAR* Path = bInvitation ? TEXT("/lobby/invitation/join") : TEXT("/lobby/join");
		const TSharedPtr<const IOnlinePartyJoinInfo> Info =
			Parties->MakeJoinInfoFromJson(bInvitation ? TEXT("{\"invite_guid\":\"inv-1\"}") : TEXT("{\"lobby_guid\":\"lob-6\"}"));
		ASSERT_TRUE(Info.IsValid());
		for (const FRefusal& Refusal : Refusals)
		{
			Web->SetAnswer("POST", TCHAR_TO_UTF8(Path), 200, std::string(R"({"status":false,"status_code":")") + Refusal.Text + "\"}");
			int32 Result = 1;
			FString Reported = TEXT("unset");
			Parties->JoinParty(*Local, *Info, FOnJoinPartyComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId& Id, EJoinPartyCompletionResult InResult, int32)
			{
				Result = static_cast<int32>(InResult);
				Reported = Id.ToString();
			}));
			ASSERT_TRUE(FramesUntil([&] { return Reported != TEXT("unset"); })) << Refusal.Text;
			EXPECT_EQ(Result, Refusal.Result) << Refusal.Text << " " << bInvitation;
			EXPECT_EQ(Reported, bInvitation ? TEXT("") : TEXT("lob-6")) << Refusal.Text;
		}
		EXPECT_FALSE(Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-6"))).IsValid());
	}

	// An accepted invitation names the lobby only in its answer.
	Web->SetAnswer("POST", "/lobby/invitation/join", 200,
		R"({"status":true,"timestamp":"2024-05-01T10:00:00Z","lobby":{"guid":"lob-7","host":"h-1","lobby_users":[{"guid":"h-1"},{"guid":"u-1"}]}})");
	int32 Result = 0;
	FString Reported;
	Parties->JoinParty(*Local, *Parties->MakeJoinInfoFromJson(TEXT("{\"invite_guid\":\"inv-2\"}")),
		FOnJoinPartyComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId& Id, EJoinPartyCompletionResult InResult, int32)
		{
			Result = static_cast<int32>(InResult);
			Reported = Id.ToString();
		}));
	ASSERT_TRUE(FramesUntil([&] { return Result != 0; }));
	EXPECT_EQ(Result, 1);
	EXPECT_EQ(Reported, TEXT("lob-7"));
	EXPECT_EQ(FVornicXMPPManager::Get()->GetCurrentRoomId(), TEXT("lob-7"));
	const std::vector<VornicTest::FWebServiceRequest> Requests = Web->Requests();
	ASSERT_FALSE(Requests.empty());
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FVornicRestAPI::StringToJSON(UTF8_TO_TCHAR(Requests.back().Body.c_str()), Body));
	EXPECT_EQ(Body->GetStringField(TEXT("invitation_link")), TEXT("inv-2"));
}

TEST_F(OnlineServicesTest, AChatLoginRefusedAsNotAuthorizedFetchesTheChatPasswordOnceAndGivesUpOnAnUnchangedOne)
{
	// Signed in already, the chat connection gone, the chat password outdated.
	Identity->UserId = FUniqueNetIdVornic::Create(TEXT("u-1"));
	Identity->AccessToken = TEXT("tok");
	Identity->XmppUser = TEXT("u-1@localhost");
	Identity->XmppPassword = TEXT("old-pw");
	Identity->ReconnectDelay = 0.05;
	TArray<bool> Reports;
	Identity->OnXmppReconnectCompleteDelegates.AddLambda([&](bool bBack) { Reports.Add(bBack); });
	const auto Fetches = [&] { const std::vector<std::string> Sent = Targets(*Web); return std::count(Sent.begin(), Sent.end(), "GET /user/jabber/credentials"); };

	// The service hands out the current password: the next attempt gets in.
	Web->SetAnswer("GET", "/user/jabber/credentials", 200, R"({"status":true,"jabber_user":"u-1@localhost","jabber_password":"u-1-pw"})");
	Identity->ReconnectXMPP();
	ASSERT_TRUE(FramesUntil([&] { return Reports.Num() == 1; }));
	EXPECT_TRUE(Reports[0]);
	EXPECT_EQ(Fetches(), 1);
	EXPECT_EQ(Identity->XmppPassword, TEXT("u-1-pw"));
	EXPECT_EQ(FVornicXMPPManager::Get()->GetLoginStatus(), TEXT("LoggedIn"));

	// The service hands out the refused password again: the cycle gives up, and later attempts
	// report at once without trying.
	FVornicXMPPManager::Get()->Shutdown();
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }));
	Identity->XmppPassword = TEXT("old-pw");
	Web->ClearRequests();
	Web->SetAnswer("GET", "/user/jabber/credentials", 200, R"({"status":true,"jabber_user":"u-1@localhost","jabber_password":"OLD-PW"})");
	Identity->ReconnectXMPP();
	ASSERT_TRUE(FramesUntil([&] { return Reports.Num() == 2; }));
	EXPECT_FALSE(Reports[1]);
	EXPECT_EQ(Fetches(), 1);
	Identity->ReconnectXMPP();
	EXPECT_EQ(Reports, TArray<bool>({true, false, false}));
	EXPECT_FALSE(Subsystem->GetAsyncTaskManager()->HasActiveTask());
	Frames(0.3);
	EXPECT_EQ(Fetches(), 1);
	EXPECT_TRUE(FVornicXMPPManager::Get()->GetLoginStatus() != TEXT("LoggedIn"));
}

TEST_F(OnlineServicesTest, InvitationsAndRemovalsGoOnlyFromTheLeaderAndReportTheServicesAnswer)
{
	ASSERT_TRUE(SignIn());
	ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	const FUniqueNetIdPtr Local = Identity->GetUniquePlayerId(0);
	for (const char* Lobby : {R"({"guid":"lob-8","host":"u-1"})", R"({"guid":"lob-9","host":"h-1"})"})
	{
		Web->SetAnswer("POST", "/lobby/create", 200, std::string(R"({"status":true,"timestamp":"2024-05-01T10:00:00Z","lobby":)") + Lobby + "}");
		bool bCreated = false;
		Parties->CreateParty(*Local, IOnlinePartySystemPrimary::GetPrimaryPartyTypeId(), FPartyConfiguration(),
			FOnCreatePartyComplete::CreateLambda([&](const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>&, ECreatePartyCompletionResult) { bCreated = true; }));
		ASSERT_TRUE(FramesUntil([&] { return bCreated; }));
	}
	const FUniqueNetIdRef Guest = FUniqueNetIdVornic::Create(TEXT("g-1"));
	const FPartyInvitationRecipient Recipient(Guest);
	struct FCase
	{
		const char* Lobby;
		const char* Answer;
		bool bQueued;
		int32 Result;
	};
	const FCase Cases[] = {
		{"lob-8", R"({"status":true})", true, 1},
		{"lob-8", R"({"status":false,"status_code":"E_004011"})", true, 0},
		{"lob-9", R"({"status":true})", false, -1},
		{"lob-0", R"({"status":true})", false, -1},
	};
	for (const FCase& Case : Cases)
	{
		Web->SetAnswer("POST", "/lobby/invite", 200, Case.Answer);
		Web->SetAnswer("POST", "/lobby/kick", 200, Case.Answer);
		Web->ClearRequests();
		int32 Invited = -1;
		int32 Kicked = -1;
		const bool bInviteQueued = Parties->SendInvitation(*Local, FOnlinePartyIdVornic(UTF8_TO_TCHAR(Case.Lobby)), Recipient, FOnSendPartyInvitationComplete::CreateLambda(
			[&](const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId& To, ESendPartyInvitationCompletionResult Result)
			{
				EXPECT_EQ(To.ToString(), TEXT("g-1"));
				Invited = static_cast<int32>(Result);
			}));
		const bool bKickQueued = Parties->KickMember(*Local, FOnlinePartyIdVornic(UTF8_TO_TCHAR(Case.Lobby)), *Guest, FOnKickPartyMemberComplete::CreateLambda(
			[&](const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, EKickMemberCompletionResult Result) { Kicked = static_cast<int32>(Result); }));
		EXPECT_EQ(bInviteQueued, Case.bQueued) << Case.Lobby;
		EXPECT_EQ(bKickQueued, Case.bQueued) << Case.Lobby;
		if (Case.bQueued)
		{
			ASSERT_TRUE(FramesUntil([&] { return Invited != -1 && Kicked != -1; })) << Case.Answer;
		}
		else
		{
			Frames(0.3);
		}
		EXPECT_EQ(Invited, Case.Result) << Case.Lobby << " " << Case.Answer;
		EXPECT_EQ(Kicked, Case.Result) << Case.Lobby << " " << Case.Answer;
		EXPECT_EQ(Targets(*Web).size(), Case.bQueued ? 2u : 0u) << Case.Lobby;
	}
}

// Run by the next test in a process of its own, whose home the environment names: makes the
// installation key there.
TEST(InstallKeyHelper, MakeTheKey)
{
	if (!std::getenv("VORNIC_INSTALL_KEY_HELPER"))
	{
		GTEST_SKIP() << "only run as a helper process";
	}
	EXPECT_FALSE(FOnlineIdentityVornic::GetRememberedPasswordKey().IsEmpty());
}

// The key lies in a private data folder; the folders the viewer had to make above it (here even the
// home) keep the ordinary mode, as a missing shared folder made again must.
TEST(InstallKey, OnlyTheDataFolderThatHoldsTheKeyIsMadePrivate)
{
	const VornicTests::FScratchFolder Root("vornic-install-key");
	ASSERT_TRUE(Root.IsValid());
	char Self[4096] = {};
	ASSERT_GT(::readlink("/proc/self/exe", Self, sizeof(Self) - 1), 0);
	const std::string Home = Root.Path("absent/home");
	ASSERT_TRUE(Root.Run("umask 022 && VORNIC_INSTALL_KEY_HELPER=1 HOME='" + Home + "' '" + Self + "' --gtest_filter=InstallKeyHelper.MakeTheKey"));
	auto Mode = [](const std::filesystem::path& Path) {
		struct stat Info{};
		return ::lstat(Path.c_str(), &Info) == 0 ? int(Info.st_mode & 07777) : -1;
	};
	std::filesystem::path Key;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Home))
	{
		if (Entry.path().filename() == "online.key")
		{
			Key = Entry.path();
		}
	}
	ASSERT_FALSE(Key.empty());
	EXPECT_EQ(Mode(Key), 0600);
	EXPECT_EQ(Mode(Key.parent_path()), 0700);
	for (std::filesystem::path Above = Key.parent_path().parent_path(); Above != std::filesystem::path(Root.Path("")).parent_path(); Above = Above.parent_path())
	{
		EXPECT_EQ(Mode(Above), 0755) << Above;
	}
}

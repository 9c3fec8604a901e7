// The libstrophe connection against a local prosody: login over verified TLS, rooms, group
// messages, refusals; and the failures that need no server.
#include "Containers/Ticker.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/XmppTestServer.h"
#include "XmppModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using VornicXmppTests::FXmppTestServer;
using VornicXmppTests::PumpUntil;

namespace
{
	using FConnectionRef = TSharedRef<IXmppConnection, ESPMode::ThreadSafe>;

	// Writes into the loaded config rather than any per-test copy, so a value outlives the test
	// that set it; that is why the fixture's SetUp sets its keys again before each test. The
	// config system is started on first use because a plain test program may not have done so.
	void SetPluginSetting(const TCHAR* Key, const FString& Value)
	{
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		GConfig->SetString(TEXT("XMPP"), Key, *Value, GEngineIni);
	}

	// Filled in by the login handler. bDone tells "no answer yet" from "refused", since bSuccess
	// is false in both cases.
	struct FLoginResult
	{
		bool bDone = false;
		bool bSuccess = false;
		FString Error;
	};

	// Starts a login and returns without waiting for its end. The handler keeps a reference to
	// Result, so Result must live as long as the handler can still fire.
	FConnectionRef Connect(const FString& User, int32 Port, FLoginResult& Result, const FString& Password)
	{
		FConnectionRef Connection = FVornicXmppModule::Get().CreateConnection(User);
		FXmppServerSettings Server;
		Server.ServerAddr = TEXT("127.0.0.1");
		Server.ServerPort = Port;
		Server.Domain = TEXT("localhost");
		Server.AppId = TEXT("AppName=Test");
		Server.Platform = TEXT("Client=true");
		Server.PlatformUserId = TEXT("device");
		Connection->SetServer(Server);
		// Bound before Login is called, so the report cannot come before there is a handler for
		// it.
		Connection->OnLoginComplete().AddLambda([&Result](const FString&, bool bSuccess, const FString& Error)
		{
			Result.bDone = true;
			Result.bSuccess = bSuccess;
			Result.Error = Error;
		});
		Connection->Login(User, Password);
		return Connection;
	}

	// One server, with its registered users, serves the whole suite, while connections belong to a
	// single test. A null Server is the mark that it could not be had, and turns each test into a
	// skip.
	class XmppServerTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			if (!FXmppTestServer::IsAvailable())
			{
				return;
			}
			Server = new FXmppTestServer();
			// The chain stops at the first step that fails; the half-prepared server is then
			// deleted, so the tests skip instead of running without their users.
			if (!Server->Start() || !Server->Register("alice", "alice-pw") || !Server->Register("bob", "bob-pw"))
			{
				delete Server;
				Server = nullptr;
			}
		}
		static void TearDownTestSuite()
		{
			delete Server;
			Server = nullptr;
		}
		void SetUp() override
		{
			if (Server == nullptr)
			{
				GTEST_SKIP() << "prosody is not available";
			}
			// Needed before each test, not once per suite: RefusedLoginsReportWhy empties this
			// key.
			SetPluginSetting(TEXT("CAFile"), UTF8_TO_TCHAR(Server->GetCertificate().c_str()));
			SetPluginSetting(TEXT("MUCDomain"), FString());
		}
		void TearDown() override
		{
			// The module holds its own reference to each connection until RemoveConnection, so
			// emptying Opened alone would leave them being pumped. Doing it here also covers tests
			// that an ASSERT ended early.
			for (const FConnectionRef& Connection : Opened)
			{
				FVornicXmppModule::Get().RemoveConnection(Connection);
			}
			Opened.Reset();
		}
		FConnectionRef Login(const FString& User, const FString& Password, FLoginResult& Result)
		{
			FConnectionRef Connection = Connect(User, Server->GetPort(), Result, Password);
			// Recorded before the wait, so TearDown removes the connection even when the login
			// never answers.
			Opened.Add(Connection);
			// EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
			// value. After a timeout Result keeps its false defaults, and the caller's own check
			// of bSuccess decides.
			EXPECT_TRUE(PumpUntil([&] { return Result.bDone; }));
			return Connection;
		}

		static FXmppTestServer* Server;
		TArray<FConnectionRef> Opened;
	};
	FXmppTestServer* XmppServerTest::Server = nullptr;
}

TEST(XmppConnection, LoginWithoutAServerFailsOnTheGameThreadWithAClearError)
{
	FLoginResult Result;
	// SetServer is not called, so ServerAddr stays empty, which counts as "not configured".
	FConnectionRef Connection = FVornicXmppModule::Get().CreateConnection(TEXT("srv"));
	Connection->OnLoginComplete().AddLambda([&Result](const FString&, bool bSuccess, const FString& Error)
	{
		Result = {true, bSuccess, Error};
	});
	EXPECT_FALSE(Connection->Login(TEXT("srv"), TEXT("pw")));
	// Reported from the ticker, not from inside Login.
	EXPECT_FALSE(Result.bDone);
	ASSERT_TRUE(PumpUntil([&] { return Result.bDone; }));
	EXPECT_FALSE(Result.bSuccess);
	EXPECT_EQ(Result.Error, TEXT("The chat server is not configured"));
	// Without a login a join is refused at once through the return value.
	EXPECT_FALSE(Connection->MultiUserChat()->JoinPublicRoom(TEXT("room"), TEXT("nick")));
	FVornicXmppModule::Get().RemoveConnection(Connection);
}

TEST(XmppConnection, ClientResourceNamesAppPlatformDeviceAndAFreshGuid)
{
	FXmppServerSettings Server;
	Server.AppId = TEXT("AppName=A");
	Server.Platform = TEXT("Client=true");
	Server.PlatformUserId = TEXT("dev1");
	const FString First = FVornicXmppModule::MakeClientResource(Server);
	EXPECT_TRUE(First.StartsWith(TEXT("V2:AppName=A:Client=true:dev1:")));
	// The prefix is 30 characters long and the GUID adds 32, so the whole resource has 62.
	EXPECT_EQ(First.Len(), FString(TEXT("V2:AppName=A:Client=true:dev1:")).Len() + 32);
	// Equal settings must still give different resources, so that two logins of one user from one
	// device get distinct full addresses.
	EXPECT_NE(First, FVornicXmppModule::MakeClientResource(Server));
}

TEST_F(XmppServerTest, LoginJoinAndGroupMessagesReachTheOtherMember)
{
	FLoginResult AliceLogin;
	FLoginResult BobLogin;
	FConnectionRef Alice = Login(TEXT("alice"), TEXT("alice-pw"), AliceLogin);
	FConnectionRef Bob = Login(TEXT("bob"), TEXT("bob-pw"), BobLogin);
	ASSERT_TRUE(AliceLogin.bSuccess) << TCHAR_TO_UTF8(*AliceLogin.Error);
	ASSERT_TRUE(BobLogin.bSuccess) << TCHAR_TO_UTF8(*BobLogin.Error);
	EXPECT_EQ(Alice->GetLoginStatus(), EXmppLoginStatus::LoggedIn);
	EXPECT_TRUE(Alice->GetUserJid().StartsWith(TEXT("alice@localhost/V2:AppName=Test:Client=true:device:")));

	TArray<FString> Joined;
	// Makes a join handler labelled with its user. Who is captured by value because the argument
	// is gone by the time the handler runs. A success gives "alice:1:lobby-1:", ending in the
	// empty error text.
	auto OnJoin = [&Joined](const FString& Who)
	{
		return [&Joined, Who](const TSharedRef<IXmppConnection>&, bool bSuccess, const FString& Room, const FString& Error)
		{
			Joined.Add(FString::Printf(TEXT("%s:%d:%s:%s"), *Who, bSuccess ? 1 : 0, *Room, *Error));
		};
	};
	Alice->MultiUserChat()->OnJoinPublicRoom().AddLambda(OnJoin(TEXT("alice")));
	Bob->MultiUserChat()->OnJoinPublicRoom().AddLambda(OnJoin(TEXT("bob")));
	ASSERT_TRUE(Alice->MultiUserChat()->JoinPublicRoom(TEXT("lobby-1"), TEXT("DedicatedServer")));
	// Waiting here before Bob joins fixes the order, so Joined[0] is Alice's entry and Joined[1]
	// is Bob's.
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 1; }));
	ASSERT_TRUE(Bob->MultiUserChat()->JoinPublicRoom(TEXT("lobby-1"), TEXT("bob")));
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 2; }));
	EXPECT_EQ(Joined[0], TEXT("alice:1:lobby-1:")) << TCHAR_TO_UTF8(*Joined[0]);
	EXPECT_EQ(Joined[1], TEXT("bob:1:lobby-1:")) << TCHAR_TO_UTF8(*Joined[1]);

	TArray<FString> BobHeard;
	Bob->MultiUserChat()->OnRoomChatReceived().AddLambda(
		[&BobHeard](const TSharedRef<IXmppConnection>&, const FString& Room, const FString& Sender, const TSharedRef<FXmppChatMessage>& Message)
		{
			BobHeard.Add(Room + TEXT("|") + Sender + TEXT("|") + Message->Body);
		});
	// Sending is allowed from another thread (the task queue's worker does so).
	bool bSent = false;
	// The quotes, "<", "&" and ">" in the body must be escaped in the XML and come out unchanged
	// at Bob's end. join() returns only once the thread has ended, so bSent can be read without a
	// lock.
	std::thread([&] { bSent = Alice->MultiUserChat()->SendChat(TEXT("lobby-1"), TEXT("{\"a\":\"<&>\"}"), FString()); }).join();
	EXPECT_TRUE(bSent);
	ASSERT_TRUE(PumpUntil([&] { return BobHeard.Num() == 1; }));
	EXPECT_EQ(BobHeard[0], TEXT("lobby-1|DedicatedServer|{\"a\":\"<&>\"}"));
	// Alice is logged in but never joined this room, so the send is refused.
	EXPECT_FALSE(Alice->MultiUserChat()->SendChat(TEXT("other-room"), TEXT("x"), FString()));

	// Leaving is reported; the room then takes no messages.
	bool bLeft = false;
	Alice->MultiUserChat()->OnExitRoom().AddLambda([&bLeft](const TSharedRef<IXmppConnection>&, bool bSuccess, const FString&, const FString&) { bLeft = bSuccess; });
	ASSERT_TRUE(Alice->MultiUserChat()->ExitRoom(TEXT("lobby-1")));
	ASSERT_TRUE(PumpUntil([&] { return bLeft; }));
	EXPECT_FALSE(Alice->MultiUserChat()->SendChat(TEXT("lobby-1"), TEXT("x"), FString()));

	bool bLoggedOut = false;
	Alice->OnLogoutComplete().AddLambda([&bLoggedOut](const FString&, bool bSuccess, const FString&) { bLoggedOut = bSuccess; });
	ASSERT_TRUE(Alice->Logout());
	ASSERT_TRUE(PumpUntil([&] { return bLoggedOut; }));
	EXPECT_EQ(Alice->GetLoginStatus(), EXmppLoginStatus::LoggedOut);
}

TEST_F(XmppServerTest, RefusedLoginsReportWhy)
{
	FLoginResult WrongPassword;
	// The user is registered, so the password alone is what the server can object to.
	Login(TEXT("alice"), TEXT("wrong"), WrongPassword);
	EXPECT_FALSE(WrongPassword.bSuccess);
	// The SASL failure condition's name is passed on as the error text.
	EXPECT_EQ(WrongPassword.Error, TEXT("not-authorized"));

	// A server whose certificate no trusted authority signed is refused.
	SetPluginSetting(TEXT("CAFile"), FString());
	FLoginResult Untrusted;
	// The password is right this time, so a refusal cannot come from the credentials.
	Login(TEXT("alice"), TEXT("alice-pw"), Untrusted);
	EXPECT_FALSE(Untrusted.bSuccess);
	EXPECT_FALSE(Untrusted.Error.IsEmpty());
}

TEST_F(XmppServerTest, RoomAddressesFromOutsideCannotRedirectStanzas)
{
	FLoginResult Result;
	FConnectionRef Alice = Login(TEXT("alice"), TEXT("alice-pw"), Result);
	// A join without a login is refused whatever the name, so the checks below mean something only
	// after a successful login.
	ASSERT_TRUE(Result.bSuccess);
	// A room's address is room@domain/nickname. With "a/b" the first slash would end the domain
	// part, leaving "a" as the host addressed; a quote could end an XML attribute early.
	for (const TCHAR* Room : {TEXT(""), TEXT("a/b"), TEXT("lobby one"), TEXT("x'y")})
	{
		EXPECT_FALSE(Alice->MultiUserChat()->JoinPublicRoom(Room, TEXT("nick"))) << TCHAR_TO_UTF8(Room);
	}
	// The room name is acceptable here, so the refusals come from the nickname, first empty and
	// then holding the slash that separates it from the room.
	EXPECT_FALSE(Alice->MultiUserChat()->JoinPublicRoom(TEXT("lobby"), TEXT("")));
	EXPECT_FALSE(Alice->MultiUserChat()->JoinPublicRoom(TEXT("lobby"), TEXT("a/b")));
}

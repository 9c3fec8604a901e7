// Two users on a local prosody that shares their roster and keeps offline messages: private chats
// with their sender and time (the delay stamp of a message kept while the other was away), the
// messages channel, presence seen by the other, login states in order, logging in again on the
// same connection, and stanzas over the size limit refused with one log line each. A sender's own
// delay stamp makes no live message pass for history.
#include "Containers/Ticker.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Tests/XmppTestPeer.h"
#include "Tests/XmppTestServer.h"
#include "XmppModule.h"

#include <gtest/gtest.h>

#include <atomic>

using VornicXmppTests::FXmppTestPeer;
using VornicXmppTests::FXmppTestServer;
using VornicXmppTests::PumpUntil;

namespace
{
	using FConnectionRef = TSharedRef<IXmppConnection, ESPMode::ThreadSafe>;

	void SetPluginSetting(const TCHAR* Key, const FString& Value)
	{
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		// Empty: back to the shipped setting, or the default.
		if (Value.IsEmpty())
		{
			GConfig->RemoveKey(TEXT("XMPP"), Key, GEngineIni);
			return;
		}
		GConfig->SetString(TEXT("XMPP"), Key, *Value, GEngineIni);
	}

	// Counts the log lines that name a refused stanza.
	class FRefusalWatch : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			if (FString(Message).Contains(TEXT("stanza of")))
			{
				++Count;
			}
		}
		std::atomic<int> Count{0};
	};

	// One user: its connection and everything it was told, in order.
	struct FUser
	{
		FConnectionRef Connection;
		TArray<FString> States;
		TArray<TSharedRef<FXmppChatMessage>> Chats;
		TArray<TSharedRef<FXmppMessage>> Messages;
		TArray<FString> Presence;
		bool bLoggedIn = false;
		bool bLoggedOut = false;

		explicit FUser(const FString& Name, int32 Port) : Connection(FVornicXmppModule::Get().CreateConnection(Name))
		{
			FXmppServerSettings Server;
			Server.ServerAddr = TEXT("127.0.0.1");
			Server.ServerPort = Port;
			Server.Domain = TEXT("localhost");
			Server.AppId = TEXT("AppName=Test");
			Server.Platform = TEXT("Client=true");
			Server.PlatformUserId = Name;
			Connection->SetServer(Server);
			Connection->OnLoginChanged().AddLambda([this](const FString&, EXmppLoginStatus State) { States.Add(LexToString(State)); });
			Connection->OnLoginComplete().AddLambda([this](const FString&, bool bSuccess, const FString&) { bLoggedIn = bSuccess; });
			Connection->OnLogoutComplete().AddLambda([this](const FString&, bool, const FString&) { bLoggedOut = true; });
			Connection->PrivateChat()->OnChatReceived().AddLambda(
				[this](const TSharedRef<IXmppConnection>&, const FString& From, const TSharedRef<FXmppChatMessage>& Message)
				{
					EXPECT_EQ(From, Message->FromJid);
					Chats.Add(Message);
				});
			Connection->Messages()->OnMessageReceived().AddLambda(
				[this](const TSharedRef<IXmppConnection>&, const FString&, const TSharedRef<FXmppMessage>& Message) { Messages.Add(Message); });
			Connection->Presence()->OnReceivePresence().AddLambda(
				[this](const TSharedRef<IXmppConnection>&, const FString& From, const TSharedRef<FXmppUserPresence>& Received)
				{
					FString Bare;
					FString Resource;
					From.Split(TEXT("/"), &Bare, &Resource);
					Presence.Add(FString::Printf(TEXT("%s:%d:%d:%s"), *Bare, Received->bIsAvailable ? 1 : 0, static_cast<int32>(Received->Status), *Received->StatusStr));
				});
		}
		~FUser() { FVornicXmppModule::Get().RemoveConnection(Connection); }

		bool LogIn(const FString& Password)
		{
			bLoggedIn = false;
			Connection->Login(FString(), Password);
			return PumpUntil([this] { return bLoggedIn; });
		}
		bool LogOut()
		{
			bLoggedOut = false;
			return Connection->Logout() && PumpUntil([this] { return bLoggedOut; });
		}
	};

	class XmppChatPresenceTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			if (!FXmppTestServer::IsAvailable())
			{
				return;
			}
			Server = new FXmppTestServer();
			FXmppTestServer::FOptions Options;
			Options.SharedRoster = {"alice", "bob"};
			Options.bOfflineMessages = true;
			Options.bRoomsShowRealJids = true;
			if (!Server->Start(Options) || !Server->Register("alice", "alice-pw") || !Server->Register("bob", "bob-pw") ||
				!Server->Register("mallory", "mallory-pw"))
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
			SetPluginSetting(TEXT("CAFile"), UTF8_TO_TCHAR(Server->GetCertificate().c_str()));
			SetPluginSetting(TEXT("MaxStanzaBytes"), FString());
		}
		void TearDown() override { SetPluginSetting(TEXT("MaxStanzaBytes"), FString()); }

		static FXmppTestServer* Server;
	};
	FXmppTestServer* XmppChatPresenceTest::Server = nullptr;
}

TEST_F(XmppChatPresenceTest, PrivateChatsPresenceAndLoginStatesBetweenTwoUsers)
{
	FUser Alice(TEXT("alice"), Server->GetPort());
	FUser Bob(TEXT("bob"), Server->GetPort());
	ASSERT_TRUE(Alice.LogIn(TEXT("alice-pw")));
	ASSERT_TRUE(Bob.LogIn(TEXT("bob-pw")));
	EXPECT_EQ(Alice.States, TArray<FString>({TEXT("ProcessingLogin"), TEXT("LoggedIn")}));

	// Each sees the other come online.
	ASSERT_TRUE(PumpUntil([&] { return Alice.Presence.Contains(TEXT("bob@localhost:1:0:")); }));
	ASSERT_TRUE(PumpUntil([&] { return Bob.Presence.Contains(TEXT("alice@localhost:1:0:")); }));
	ASSERT_TRUE(Bob.Connection->Presence()->UpdatePresence({true, EXmppPresenceStatus::Away, TEXT("in a meeting")}));
	ASSERT_TRUE(PumpUntil([&] { return Alice.Presence.Contains(TEXT("bob@localhost:1:2:in a meeting")); }));
	FXmppUserPresence Known;
	ASSERT_TRUE(Alice.Connection->Presence()->GetRosterPresence(TEXT("BOB@localhost"), Known));
	EXPECT_EQ(Known.Status, EXmppPresenceStatus::Away);

	// A chat while both are online: the sender's full address, the moment it arrived.
	const FDateTime Before = FDateTime::UtcNow();
	ASSERT_TRUE(Alice.Connection->PrivateChat()->SendChat(TEXT("bob"), TEXT("{\"queue_type\":\"message\",\"body\":\"h\u00e9llo <&>\"}")));
	ASSERT_TRUE(PumpUntil([&] { return Bob.Chats.Num() == 1; }));
	EXPECT_EQ(Bob.Chats[0]->FromJid, Alice.Connection->GetUserJid());
	EXPECT_EQ(Bob.Chats[0]->Body, TEXT("{\"queue_type\":\"message\",\"body\":\"h\u00e9llo <&>\"}"));
	EXPECT_FALSE(Bob.Chats[0]->bDelayed);
	EXPECT_GE(Bob.Chats[0]->Timestamp, Before);
	EXPECT_LE(Bob.Chats[0]->Timestamp, FDateTime::UtcNow());

	// The messages channel carries the envelope's type and payload.
	ASSERT_TRUE(Alice.Connection->Messages()->SendMessage(TEXT("bob@localhost"), TEXT("share"), TEXT("{\"content_guid\":\"c1\"}")));
	ASSERT_TRUE(PumpUntil([&] { return Bob.Messages.Num() == 1; }));
	EXPECT_EQ(Bob.Messages[0]->Type, TEXT("share"));
	EXPECT_EQ(Bob.Messages[0]->Payload, TEXT("{\"content_guid\":\"c1\"}"));

	// Bob leaves: Alice sees him go, his states end in order.
	ASSERT_TRUE(Bob.LogOut());
	EXPECT_EQ(Bob.States, TArray<FString>({TEXT("ProcessingLogin"), TEXT("LoggedIn"), TEXT("ProcessingLogout"), TEXT("LoggedOut")}));
	ASSERT_TRUE(PumpUntil([&] { return Alice.Presence.Contains(TEXT("bob@localhost:0:1:")); }));

	// A chat to Bob while he is away is kept and arrives, with its delay stamp, when he logs in
	// again on the same connection.
	const FDateTime SentAt = FDateTime::UtcNow();
	ASSERT_TRUE(Alice.Connection->PrivateChat()->SendChat(TEXT("bob"), TEXT("while you were away")));
	PumpUntil([] { return false; }, 0.3);
	ASSERT_TRUE(Bob.LogIn(TEXT("bob-pw")));
	ASSERT_TRUE(PumpUntil([&] { return Bob.Chats.Num() == 2; }));
	EXPECT_EQ(Bob.Chats[1]->Body, TEXT("while you were away"));
	EXPECT_TRUE(Bob.Chats[1]->bDelayed);
	EXPECT_LE((Bob.Chats[1]->Timestamp - SentAt).GetTotalSeconds(), 2.0);
	EXPECT_GE((Bob.Chats[1]->Timestamp - SentAt).GetTotalSeconds(), -2.0);
	EXPECT_TRUE(Bob.Chats[1]->FromJid.StartsWith(TEXT("alice@localhost")));

	// Addresses that could redirect a stanza are refused.
	for (const TCHAR* Bad : {TEXT(""), TEXT("bob/res"), TEXT("b ob"), TEXT("bob@local<host")})
	{
		EXPECT_FALSE(Alice.Connection->PrivateChat()->SendChat(Bad, TEXT("x"))) << TCHAR_TO_UTF8(Bad);
	}
}

TEST_F(XmppChatPresenceTest, StanzasOverTheLimitAreRefusedWithOneLogLineAndNothingElseIsLost)
{
	FUser Alice(TEXT("alice"), Server->GetPort());
	FUser Bob(TEXT("bob"), Server->GetPort());
	ASSERT_TRUE(Alice.LogIn(TEXT("alice-pw")));
	ASSERT_TRUE(Bob.LogIn(TEXT("bob-pw")));
	FRefusalWatch Watch;
	GLog->AddOutputDevice(&Watch);
	SetPluginSetting(TEXT("MaxStanzaBytes"), TEXT("4096"));

	// Sending: refused at once.
	EXPECT_FALSE(Alice.Connection->PrivateChat()->SendChat(TEXT("bob"), FString::ChrN(5000, TEXT('a'))));
	EXPECT_EQ(Watch.Count.load(), 1);

	// Receiving: a large chat accepted on its way out is refused on arrival.
	SetPluginSetting(TEXT("MaxStanzaBytes"), FString());
	ASSERT_TRUE(Alice.Connection->PrivateChat()->SendChat(TEXT("bob"), FString::ChrN(6000, TEXT('b'))));
	SetPluginSetting(TEXT("MaxStanzaBytes"), TEXT("4096"));
	ASSERT_TRUE(PumpUntil([&] { return Watch.Count.load() == 2; }));
	// The connection goes on: the next small chat arrives, and only it.
	ASSERT_TRUE(Alice.Connection->PrivateChat()->SendChat(TEXT("bob"), TEXT("small")));
	ASSERT_TRUE(PumpUntil([&] { return Bob.Chats.Num() == 1; }));
	EXPECT_EQ(Bob.Chats[0]->Body, TEXT("small"));
	EXPECT_EQ(Watch.Count.load(), 2);
	EXPECT_EQ(Bob.Connection->GetLoginStatus(), EXmppLoginStatus::LoggedIn);
	GLog->RemoveOutputDevice(&Watch);
}

TEST_F(XmppChatPresenceTest, RoomMessagesCarryTheOccupantsRealAddressAndTheirTime)
{
	FUser Alice(TEXT("alice"), Server->GetPort());
	FUser Bob(TEXT("bob"), Server->GetPort());
	ASSERT_TRUE(Alice.LogIn(TEXT("alice-pw")));
	ASSERT_TRUE(Bob.LogIn(TEXT("bob-pw")));
	int32 Joined = 0;
	for (FUser* User : {&Alice, &Bob})
	{
		User->Connection->MultiUserChat()->OnJoinPublicRoom().AddLambda(
			[&Joined](const TSharedRef<IXmppConnection>&, bool bSuccess, const FString&, const FString&) { Joined += bSuccess ? 1 : 0; });
	}
	ASSERT_TRUE(Alice.Connection->MultiUserChat()->JoinPublicRoom(TEXT("room-t"), TEXT("alice-nick")));
	ASSERT_TRUE(PumpUntil([&] { return Joined == 1; }));
	// Nicknames differ by letter case alone: the server keeps them apart, and so does the client.
	ASSERT_TRUE(Bob.Connection->MultiUserChat()->JoinPublicRoom(TEXT("room-t"), TEXT("ALICE-NICK")));
	ASSERT_TRUE(PumpUntil([&] { return Joined == 2; }));
	TArray<TSharedRef<FXmppChatMessage>> Heard;
	TArray<FString> Nicknames;
	Bob.Connection->MultiUserChat()->OnRoomChatReceived().AddLambda(
		[&](const TSharedRef<IXmppConnection>&, const FString&, const FString& Nickname, const TSharedRef<FXmppChatMessage>& Message)
		{
			Nicknames.Add(Nickname);
			Heard.Add(Message);
		});
	TArray<TSharedRef<FXmppChatMessage>> Echoes;
	Alice.Connection->MultiUserChat()->OnRoomChatReceived().AddLambda(
		[&](const TSharedRef<IXmppConnection>&, const FString&, const FString&, const TSharedRef<FXmppChatMessage>& Message) { Echoes.Add(Message); });
	const FDateTime Before = FDateTime::UtcNow();
	ASSERT_TRUE(Alice.Connection->MultiUserChat()->SendChat(TEXT("room-t"), TEXT("hi room"), FString()));
	ASSERT_TRUE(PumpUntil([&] { return Heard.Num() == 1 && Echoes.Num() == 1; }));
	// The room's echo of her own message is hers.
	EXPECT_EQ(Echoes[0]->FromJid, Alice.Connection->GetUserJid());
	EXPECT_TRUE(Echoes[0]->bRealJid);
	EXPECT_EQ(Nicknames[0], TEXT("alice-nick"));
	EXPECT_EQ(Heard[0]->FromJid, Alice.Connection->GetUserJid());
	EXPECT_TRUE(Heard[0]->bRealJid);
	EXPECT_EQ(Heard[0]->Body, TEXT("hi room"));
	EXPECT_FALSE(Heard[0]->bDelayed);
	EXPECT_GE(Heard[0]->Timestamp, Before);
}

TEST_F(XmppChatPresenceTest, ASendersOwnDelayStampMakesNoLiveMessageHistory)
{
	if (!FXmppTestPeer::IsAvailable())
	{
		GTEST_SKIP() << "slixmpp is not available";
	}
	FUser Alice(TEXT("alice"), Server->GetPort());
	ASSERT_TRUE(Alice.LogIn(TEXT("alice-pw")));
	bool bJoined = false;
	Alice.Connection->MultiUserChat()->OnJoinPublicRoom().AddLambda(
		[&bJoined](const TSharedRef<IXmppConnection>&, bool bSuccess, const FString&, const FString&) { bJoined = bSuccess; });
	ASSERT_TRUE(Alice.Connection->MultiUserChat()->JoinPublicRoom(TEXT("room-d"), TEXT("alice-nick")));
	ASSERT_TRUE(PumpUntil([&] { return bJoined; }));
	TArray<TSharedRef<FXmppChatMessage>> Heard;
	Alice.Connection->MultiUserChat()->OnRoomChatReceived().AddLambda(
		[&Heard](const TSharedRef<IXmppConnection>&, const FString&, const FString&, const TSharedRef<FXmppChatMessage>& Message) { Heard.Add(Message); });

	FXmppTestPeer Mallory(std::string(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Xmpp/xmpp_peer.py", "mallory@localhost", "mallory-pw", Server->GetPort(),
		Server->GetCertificate());
	ASSERT_TRUE(Mallory.IsReady());
	Mallory.Send(R"({"op":"join","room":"room-d@conference.localhost","nick":"mallory-nick"})");
	ASSERT_TRUE(Mallory.WaitFor([](const std::string& Line) { return Line.find("\"joined\"") != std::string::npos; }, 15.0,
		[] { PumpUntil([] { return true; }); }));

	// Live room messages stamped by their sender as kept since 2001: as the sender's own, as the
	// server's, as the room's (the room takes out a stamp in its name); and chats stamped as the
	// sender's own or as the room's. (A chat's stamp in the server's name is the server's word that
	// it kept the message, which only the server can withhold from its senders.)
	const FDateTime Before = FDateTime::UtcNow() - FTimespan::FromSeconds(1.0);
	const char* const Claims[] = {"", "mallory@localhost", "room-d@conference.localhost", "localhost"};
	constexpr int32 ChatClaims = 3;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		const std::string Delay = std::string(R"(,"delay":"2001-02-03T04:05:06Z","delay_from":")") + Claims[Index] + "\"";
		Mallory.Send(R"({"op":"groupchat","room":"room-d@conference.localhost","body":"live")" + Delay + "}");
		if (Index < ChatClaims)
		{
			Mallory.Send(R"({"op":"chat","to":"alice@localhost","body":"live")" + Delay + "}");
		}
	}
	ASSERT_TRUE(PumpUntil([&] { return Heard.Num() == 4 && Alice.Chats.Num() == ChatClaims; }));
	for (int32 Index = 0; Index < 4; ++Index)
	{
		TArray<TSharedRef<FXmppChatMessage>> Live = {Heard[Index]};
		if (Index < ChatClaims)
		{
			Live.Add(Alice.Chats[Index]);
		}
		for (const TSharedRef<FXmppChatMessage>& Message : Live)
		{
			EXPECT_FALSE(Message->bDelayed) << Claims[Index];
			EXPECT_GE(Message->Timestamp, Before) << Claims[Index];
		}
		// Live in the room: the occupant's real address.
		EXPECT_TRUE(Heard[Index]->bRealJid) << Claims[Index];
		EXPECT_TRUE(Heard[Index]->FromJid.StartsWith(TEXT("mallory@localhost/"))) << Claims[Index] << " " << TCHAR_TO_UTF8(*Heard[Index]->FromJid);
	}
}

TEST(XmppLoginStates, AFailedLoginGoesFromProcessingToLoggedOut)
{
	FConnectionRef Connection = FVornicXmppModule::Get().CreateConnection(TEXT("nobody"));
	TArray<FString> States;
	Connection->OnLoginChanged().AddLambda([&](const FString&, EXmppLoginStatus State) { States.Add(LexToString(State)); });
	EXPECT_FALSE(Connection->Login(TEXT("nobody"), TEXT("pw")));
	ASSERT_TRUE(PumpUntil([&] { return States.Num() == 2; }));
	EXPECT_EQ(States, TArray<FString>({TEXT("ProcessingLogin"), TEXT("LoggedOut")}));
	FVornicXmppModule::Get().RemoveConnection(Connection);
}

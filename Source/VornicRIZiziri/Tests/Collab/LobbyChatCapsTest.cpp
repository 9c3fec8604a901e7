// What the lobby keeps of its peers' texts: display names and chat lines cut to their caps (never
// between the halves of a surrogate pair, one log line per sender), a chat history of a bounded
// number of lines in which a loud sender loses its own lines first, and a newcomer whose welcome is
// longer than its socket takes is told why it cannot join, instead of reconnecting for ever.
#include "LobbyTestSupport.h"
#include "../RoomClock/RelayGuest.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"

#include "Algo/Count.h"
#include "Dom/JsonValue.h"
#include "Containers/Ticker.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "Rest/VornicRestAPI.h"
#include "TestServers.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using LobbyTests::Message;
using VornicTests::PumpUntil;

namespace
{
	FString Chat(int32 From, const FString& Body, const FString& Name = TEXT("Eve"))
	{
		return FString::Printf(TEXT(R"({"t":"chat","from":%d,"name":"%s","body":"%s"})"), From, *Name, *Body);
	}

	bool HasLoneSurrogate(const FString& Text)
	{
		for (int32 Index = 0; Index < Text.Len(); ++Index)
		{
			const TCHAR Char = Text[Index];
			const bool bHigh = Char >= 0xd800 && Char <= 0xdbff;
			const bool bLow = Char >= 0xdc00 && Char <= 0xdfff;
			if (bLow || (bHigh && (Index + 1 >= Text.Len() || Text[Index + 1] < 0xdc00 || Text[Index + 1] > 0xdfff)))
			{
				return true;
			}
			Index += bHigh ? 1 : 0;
		}
		return false;
	}

	// A guest's manager welcomed as peer 3 into a lobby whose host (user 7) is peer 1.
	class LobbyChatCaps : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Service.SetAnswerForAll(404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			ASSERT_NE(Manager, nullptr);
			Manager->LobbyGuid = LobbyTests::LobbyGuid;
			Manager->HostUserGuid = LobbyTests::HostGuid;
		}
		void TearDown() override
		{
			Manager->LobbyGuid.Empty();
			Manager->LobbySocket.Reset();
			FVornicRestAPI::Get().SetServerHostURL(FString());
		}

		int32 Lines(const FString& Body) const
		{
			return int32(Algo::CountIf(Manager->ChatLines, [&Body](const FVornicCollabChatLine& Line) { return Line.Body == Body; }));
		}

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine;
		UVornicCollabManager* Manager = nullptr;
	};
}

TEST_F(LobbyChatCaps, NamesAndChatLinesArriveCutToTheirCapsWithOneLogLinePerSender)
{
	const FString Smiles = [] {
		FString Text;
		for (int32 I = 0; I < 70; ++I)
		{
			Text += TEXT("\U0001F600");
		}
		return Text;
	}();
	FScopedLogCapture Log;
	Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"welcome","id":3,"peers":[{"id":1,"uid":7,"name":"%s"}]})"), *FString::ChrN(100000, TEXT('n')))));
	Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"join","peer":{"id":4,"uid":12,"name":"%s"}})"), *Smiles)));
	ASSERT_EQ(Manager->Peers.Num(), 2);
	for (const FVornicRelayPeer& Peer : Manager->Peers)
	{
		EXPECT_LE(Peer.Name.Len(), 64) << Peer.Id;
		EXPECT_TRUE(Peer.Name.EndsWith(TEXT("\u2026"))) << Peer.Id;
		EXPECT_FALSE(HasLoneSurrogate(Peer.Name)) << Peer.Id;
	}
	// The newcomer's line names it as listed.
	ASSERT_EQ(Manager->ChatLines.Num(), 1);
	EXPECT_LE(Manager->ChatLines[0].Body.Len(), 64 + 20);

	struct FCase
	{
		const char* What;
		int32 From;
		FString Body;
		FString Name;
		int32 BodyLen;
		int32 NameLen;
	};
	const FCase Cases[] = {
		{"a short line and name stay whole", 4, TEXT("hi"), TEXT("Ann"), 2, 3},
		{"a long line and name are cut", 4, FString::ChrN(10000, TEXT('b')), FString::ChrN(1000, TEXT('e')), 4096, 64},
		{"a second long line of the same sender", 4, FString::ChrN(5000, TEXT('c')), TEXT("Ann"), 4096, 3},
		{"a cut that would split a pair keeps it out", 1, FString::ChrN(4094, TEXT('a')) + TEXT("\U0001F600") + FString::ChrN(10, TEXT('z')), TEXT("Host"), 4095, 4},
		{"exactly the cap stays whole", 1, FString::ChrN(4096, TEXT('d')), TEXT("Host"), 4096, 4},
	};
	for (const FCase& Case : Cases)
	{
		Manager->HandleLobbyMessage(Message(Chat(Case.From, Case.Body, Case.Name)));
		const FVornicCollabChatLine& Line = Manager->ChatLines.Last();
		EXPECT_EQ(Line.Body.Len(), Case.BodyLen) << Case.What;
		EXPECT_EQ(Line.Name.Len(), Case.NameLen) << Case.What;
		EXPECT_FALSE(HasLoneSurrogate(Line.Body)) << Case.What;
		EXPECT_TRUE(Line.Body.StartsWith(Case.Body.Left(16))) << Case.What;
	}
	// This user's own line is cut as well, before it is sent.
	Manager->LobbySocket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("lobby"));
	Manager->SendChat(FString::ChrN(6000, TEXT('m')));
	EXPECT_EQ(Manager->ChatLines.Last().Body.Len(), 4096);
	EXPECT_TRUE(Manager->ChatLines.Last().bMine);
	// Peer 1 (its name, then a line), peer 4 (its name, then lines) and this user: once each.
	EXPECT_EQ(Log.CountMatching(TEXT("is cut to")), 3);
	EXPECT_EQ(Log.CountMatching(TEXT("from peer 4 is cut")), 1);

	// The caps are settings.
	VornicTests::FScopedSetting Line(VornicCollab::SettingsSection(), TEXT("MaxChatLineChars"), TEXT("10"));
	VornicTests::FScopedSetting Name(VornicCollab::SettingsSection(), TEXT("MaxDisplayNameChars"), TEXT("5"));
	Manager->HandleLobbyMessage(Message(Chat(4, TEXT("twelve chars"), TEXT("Annabel"))));
	EXPECT_EQ(Manager->ChatLines.Last().Body, TEXT("twelve ch\u2026"));
	EXPECT_EQ(Manager->ChatLines.Last().Name, TEXT("Anna\u2026"));
}

// The peers a member lists and the members it keeps stop at their caps, which are settings: past
// them, further peers are not listed (and their hellos answer nothing here) and members not added.
TEST_F(LobbyChatCaps, PeersAndMembersStopAtTheirCapsWhichAreSettings)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("3"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("0"));
	const VornicTests::FScopedSetting Kept(VornicCollab::SettingsSection(), TEXT("MaxMembers"), TEXT("2"));
	FString Peers;
	for (int32 Id = 10; Id < 16; ++Id)
	{
		Peers += FString::Printf(TEXT(R"(%s{"id":%d,"uid":%d,"name":"P%d"})"), Peers.IsEmpty() ? TEXT("") : TEXT(","), Id, 100 + Id, Id);
	}
	Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"welcome","id":3,"peers":[%s]})"), *Peers)));
	EXPECT_EQ(Manager->Peers.Num(), 3);
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"join","peer":{"id":20,"uid":120,"name":"Late"}})")));
	EXPECT_EQ(Manager->Peers.Num(), 3);
	EXPECT_FALSE(Manager->IsListedPeer(20));

	Manager->Members.Reset();
	TArray<TSharedPtr<FJsonValue>> Users;
	for (int32 I = 0; I < 5; ++I)
	{
		const TSharedRef<FJsonObject> User = MakeShared<FJsonObject>();
		User->SetStringField(TEXT("guid"), FString::Printf(TEXT("g-%d"), I));
		Users.Add(MakeShared<FJsonValueObject>(User));
	}
	Manager->ApplyServerMembers(Users);
	EXPECT_EQ(Manager->Members.Num(), 2);
}

// The chat keeps 200 lines. A loud sender's 300 lines push out its own oldest ones, not the quiet
// sender's line nor this user's; lines of many senders push out the oldest; the cap is a setting.
TEST_F(LobbyChatCaps, TheChatKeepsItsLineCapAndALoudSenderLosesItsOwnLinesFirst)
{
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"welcome","id":3,"peers":[{"id":1,"uid":7,"name":"Host"},{"id":2,"uid":9,"name":"Quiet"}]})")));
	Manager->ChatLines.Reset();
	Manager->LobbySocket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("lobby"));
	Manager->HandleLobbyMessage(Message(Chat(2, TEXT("hello"))));
	Manager->SendChat(TEXT("mine"));
	const FString Long = FString::ChrN(5000, TEXT('x'));
	for (int32 I = 0; I < 300; ++I)
	{
		Manager->HandleLobbyMessage(Message(Chat(5, FString::Printf(TEXT("loud %d %s"), I, *Long), FString::ChrN(100, TEXT('l')))));
	}
	ASSERT_EQ(Manager->ChatLines.Num(), 200);
	EXPECT_EQ(Lines(TEXT("hello")), 1);
	EXPECT_EQ(Lines(TEXT("mine")), 1);
	EXPECT_TRUE(Manager->ChatLines[2].Body.StartsWith(TEXT("loud 102 "))) << "the loud sender's newest 198";
	EXPECT_TRUE(Manager->ChatLines.Last().Body.StartsWith(TEXT("loud 299 ")));
	int64 Chars = 0;
	for (const FVornicCollabChatLine& Line : Manager->ChatLines)
	{
		Chars += Line.Body.Len() + Line.Name.Len();
	}
	EXPECT_LE(Chars, 200 * (4096 + 64));

	// One line each of 201 senders: the oldest goes.
	Manager->ChatLines.Reset();
	for (int32 Sender = 10; Sender < 211; ++Sender)
	{
		Manager->HandleLobbyMessage(Message(Chat(Sender, FString::Printf(TEXT("from %d"), Sender))));
	}
	ASSERT_EQ(Manager->ChatLines.Num(), 200);
	EXPECT_EQ(Manager->ChatLines[0].Body, TEXT("from 11"));

	VornicTests::FScopedSetting Kept(VornicCollab::SettingsSection(), TEXT("MaxChatLines"), TEXT("10"));
	Manager->HandleLobbyMessage(Message(Chat(2, TEXT("last"))));
	ASSERT_EQ(Manager->ChatLines.Num(), 10);
	EXPECT_EQ(Manager->ChatLines.Last().Body, TEXT("last"));
	EXPECT_EQ(Manager->ChatLines[0].Body, TEXT("from 202"));
}

// Past the cap the host's lines go last: fifty guests of one line each push out each other's and
// the quiet guest's oldest lines, never the host's three. A guest that comes back on thirty new
// connections under its account (on a relay that lists peers as they say) is one sender: its lines
// (and the lobby's notes of its coming and going) go before the quiet guest's one line.
TEST_F(LobbyChatCaps, TheHostsLinesGoLastAndAGuestThatReconnectsUnderItsAccountIsOneSender)
{
	const VornicTests::FScopedSetting Kept(VornicCollab::SettingsSection(), TEXT("MaxChatLines"), TEXT("20"));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"welcome","id":3,"peers":[{"id":1,"uid":7,"name":"Host"},{"id":2,"uid":9,"name":"Quiet"}]})")));
	Manager->HostPeerId = 1;
	const auto HostLines = [this] { return int32(Algo::CountIf(Manager->ChatLines, [](const FVornicCollabChatLine& Line) { return Line.Body.StartsWith(TEXT("host ")); })); };
	Manager->ChatLines.Reset();
	for (int32 I = 0; I < 3; ++I)
	{
		Manager->HandleLobbyMessage(Message(Chat(1, FString::Printf(TEXT("host %d"), I), TEXT("Host"))));
	}
	Manager->HandleLobbyMessage(Message(Chat(2, TEXT("quiet"))));
	for (int32 Guest = 100; Guest < 150; ++Guest)
	{
		Manager->HandleLobbyMessage(Message(Chat(Guest, FString::Printf(TEXT("guest %d"), Guest))));
	}
	ASSERT_EQ(Manager->ChatLines.Num(), 20);
	EXPECT_EQ(HostLines(), 3);
	EXPECT_EQ(Lines(TEXT("quiet")), 0) << "the oldest of the one-line guests' went";
	EXPECT_EQ(Manager->ChatLines.Last().Body, TEXT("guest 149"));

	Manager->ChatLines.Reset();
	Manager->HandleLobbyMessage(Message(Chat(1, TEXT("host 0"), TEXT("Host"))));
	Manager->HandleLobbyMessage(Message(Chat(2, TEXT("quiet"))));
	for (int32 Connection = 0; Connection < 30; ++Connection)
	{
		const int32 Id = 20 + Connection;
		Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"join","peer":{"id":%d,"uid":12,"name":"Back"}})"), Id)));
		Manager->HandleLobbyMessage(Message(Chat(Id, FString::Printf(TEXT("back %d"), Connection), TEXT("Back"))));
		Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"leave","id":%d})"), Id)));
	}
	ASSERT_EQ(Manager->ChatLines.Num(), 20);
	EXPECT_EQ(HostLines(), 1);
	EXPECT_EQ(Lines(TEXT("quiet")), 1);
	EXPECT_EQ(Lines(TEXT("back 29")), 1);
}

// Nine guests said hello with names of a million characters: the welcome that lists them is longer
// than a member's socket takes whole (8 MiB). The newcomer reads it as it comes with each peer's
// fields cut, and is in the lobby with the nine listed, their names cut. Only a welcome still that
// long once cut (each field and each peer kept to a million characters and more here) closes the
// connection: the newcomer says once why it cannot join and leaves the lobby. Either way it says
// hello once.
TEST(LobbyTooLong, ANewcomerWhoseWelcomeIsLongerThanItsSocketTakesIsInWithThePeersNamesCut)
{
	for (const bool bStillTooLong : {false, true})
	{
		const VornicTests::FScopedSetting FieldChars(TEXT("VornicRelayLimits"), TEXT("MaxWelcomeFieldChars"), bStillTooLong ? TEXT("1048576") : TEXT("4096"));
		const VornicTests::FScopedSetting PeerBytes(TEXT("VornicRelayLimits"), TEXT("MaxWelcomePeerBytes"), bStillTooLong ? TEXT("67108864") : TEXT("24576"));
		VornicTest::FWebServiceStandIn Service;
		Service.SetAnswerForAll(200, R"({"status":true})");
		VornicTest::FWebSocketRelayServer Relay;
		FTestWorld Engine(LobbyTests::ViewerInstance());
		VornicTests::FScopedSetting RelayUrl(VornicCollab::SettingsSection(), TEXT("RelayUrl"), UTF8_TO_TCHAR(Relay.Url().c_str()));
		FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
		FVornicRestAPI::Get().SetCallbacksEnabled(true);
		UVornicLoginManager* Login = Engine.GetGameInstance()->GetSubsystem<UVornicLoginManager>();
		Login->SetSignedInUser(true, TEXT("ada@example.com"), TEXT("Ada"), TOptional<FDataOrganizationInfo>(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"));
		Login->GetUserInfo()->UserId = 8;
		UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
		UVornicUIManager* UI = Manager->GetUIManager();
		ASSERT_NE(UI, nullptr);

		std::vector<std::unique_ptr<VornicRoomTests::FRelayGuest>> Guests;
		const FString Long = FString::ChrN(1000000, TEXT('g'));
		for (int32 I = 0; I < 9; ++I)
		{
			Guests.push_back(std::make_unique<VornicRoomTests::FRelayGuest>(UTF8_TO_TCHAR(Relay.Url().c_str()), LobbyTests::LobbyGuid, 20 + I, Long));
			ASSERT_TRUE(Guests.back()->bWelcomed) << I;
		}
		const auto AdaHellos = [&Relay] {
			int32 N = 0;
			for (const std::string& Hello : Relay.Hellos())
			{
				N += Hello.find("\"name\":\"Ada\"") != std::string::npos ? 1 : 0;
			}
			return N;
		};

		FScopedLogCapture Log;
		const TArray<FGuid> Before = UI->GetMessageBoxGuids();
		Manager->LobbyGuid = LobbyTests::LobbyGuid;
		Manager->HostUserGuid = LobbyTests::HostGuid;
		Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return !Manager->IsInLobby() || Manager->Peers.Num() == 9; }, 30.0)) << bStillTooLong;
		// Time for a reconnection, had one been armed.
		for (int32 I = 0; I < 30; ++I)
		{
			FTSTicker::GetCoreTicker().Tick(0.1f);
			FGameThreadQueue::WaitForWork(0.01);
			FGameThreadQueue::Drain();
		}
		EXPECT_EQ(AdaHellos(), 1) << bStillTooLong;
		EXPECT_EQ(Log.CountMatching(TEXT("cannot join the lobby")), bStillTooLong ? 1 : 0);
		TArray<FString> Shown;
		for (const FGuid& Guid : UI->GetMessageBoxGuids())
		{
			const UVornicNewPortalDesktopConfirmModal* Modal = Before.Contains(Guid) ? nullptr : UI->GetMessageModal(Guid);
			if (Modal)
			{
				Shown.Add(Modal->GetMessageText());
			}
		}
		if (bStillTooLong)
		{
			EXPECT_FALSE(Manager->IsInLobby());
			ASSERT_EQ(Shown.Num(), 1);
			EXPECT_EQ(Shown[0], UVornicNewPortalController::LocalizedMessage(TEXT("CollabLobbyTooLargeError")));
		}
		else
		{
			EXPECT_TRUE(Manager->IsInLobby());
			EXPECT_NE(Manager->MyPeerId, -1);
			EXPECT_TRUE(Shown.IsEmpty());
			for (const FVornicRelayPeer& Peer : Manager->Peers)
			{
				EXPECT_EQ(Peer.Name.Len(), UVornicCollabManager::DisplayNameCap()) << Peer.Id;
			}
		}
		Manager->LeaveLobby();
		Login->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
		FVornicRestAPI::Get().SetServerHostURL(FString());
	}
}

// As many machines as a member lists (its peers and the host's beyond them) said hello with each of
// their five texts far past what a long welcome keeps of a field, in escapes of six bytes: what
// each peer keeps is bounded in bytes, so the newcomer is in the lobby with them all listed.
TEST(LobbyTooLong, ANewcomerBesideTheLargestCrowdWithEveryFieldPastTheCutIsIn)
{
	VornicTest::FWebServiceStandIn Service;
	Service.SetAnswerForAll(200, R"({"status":true})");
	VornicTest::FWebSocketRelayServer::FOptions Options;
	Options.ToldNames = {"Ada"};
	VornicTest::FWebSocketRelayServer Relay(Options);
	FTestWorld Engine(LobbyTests::ViewerInstance());
	VornicTests::FScopedSetting RelayUrl(VornicCollab::SettingsSection(), TEXT("RelayUrl"), UTF8_TO_TCHAR(Relay.Url().c_str()));
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	UVornicLoginManager* Login = Engine.GetGameInstance()->GetSubsystem<UVornicLoginManager>();
	Login->SetSignedInUser(true, TEXT("ada@example.com"), TEXT("Ada"), TOptional<FDataOrganizationInfo>(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"));
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	const int32 Largest = UVornicCollabManager::MaxPeers + UVornicCollabManager::MaxHostPeers;
	const auto Crowd = VornicRoomTests::FilledCrowd(Relay.Url(), TCHAR_TO_UTF8(LobbyTests::LobbyGuid), Largest);
	ASSERT_EQ(int32(Crowd.size()), Largest);

	FScopedLogCapture Log;
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	Manager->HostUserGuid = LobbyTests::HostGuid;
	Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return !Manager->IsInLobby() || Manager->MyPeerId != -1; }, 60.0));
	EXPECT_TRUE(Manager->IsInLobby());
	EXPECT_EQ(Log.CountMatching(TEXT("cannot join the lobby")), 0);
	EXPECT_EQ(Manager->Peers.Num(), UVornicCollabManager::MaxPeers);
	Manager->LeaveLobby();
	Login->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
	FVornicRestAPI::Get().SetServerHostURL(FString());
}

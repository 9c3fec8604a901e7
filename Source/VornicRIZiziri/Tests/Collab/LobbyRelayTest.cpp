// Lobby members on the test relay: the host is known after one round of "collab:who", each chat
// line arrives once, only the host's hello carries its token, a lobby's relay room and another's
// never meet, the relay's sender stands over a frame's own "from", and a lobby state reaches only
// the member it is for.
#include "LobbyTestSupport.h"
#include "RelayBudgetSupport.h"
#include "../RoomClock/RelayGuest.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"

#include "Algo/AllOf.h"
#include "Algo/Count.h"
#include "Algo/Find.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformTime.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceMemory.h"
#include "Rest/VornicRestAPI.h"
#include "TestServers.h"
#include "WebServiceStandIn.h"
#include "WebSocketsModule.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/StoppedClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <memory>
#include <vector>

using VornicTests::FStoppedClock;

using VornicTests::PumpUntil;

namespace
{
	const TCHAR* Lobby = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");

	// One member's game instance, signed in as the given user, in the lobby whose host is user 7.
	struct FMember
	{
		FMember(UGameEngine* Engine, const FString& UserGuid, int32 UserId, const FString& Name, const FString& LobbyGuid)
		{
			Instance = NewObject<UGameInstance>(reinterpret_cast<UObject*>(Engine));
			Instance->Init();
			UVornicLoginManager* Login = Instance->GetSubsystem<UVornicLoginManager>();
			Login->SetSignedInUser(true, Name + TEXT("@example.com"), Name, TOptional<FDataOrganizationInfo>(), UserGuid);
			Login->UserId = UserGuid;
			Login->GetUserInfo()->UserId = UserId;
			Manager = Instance->GetSubsystem<UVornicCollabManager>();
			Manager->LobbyGuid = LobbyGuid;
			Manager->HostUserGuid = LobbyTests::HostGuid;
			Manager->bIsHost = UserGuid == LobbyTests::HostGuid;
			FVornicCollabMember Host;
			Host.UserGuid = LobbyTests::HostGuid;
			Host.UserId = 7;
			Manager->Members.Add(LobbyTests::HostGuid, Host);
		}
		~FMember()
		{
			Manager->LeaveLobbyImpl(true, nullptr, false);
			Instance->Shutdown();
		}

		int32 Lines(const FString& Body) const
		{
			return int32(Algo::CountIf(Manager->ChatLines, [&Body](const FVornicCollabChatLine& Line) { return Line.Body == Body; }));
		}

		UGameInstance* Instance = nullptr;
		UVornicCollabManager* Manager = nullptr;
	};

	struct FLobbyOnTheRelay
	{
		// A relay that checks the host's token and vouches for each peer, or one that lists each peer
		// under the account its hello names.
		explicit FLobbyOnTheRelay(bool bVouches = true, std::set<std::string> ToldNames = {}) : Relay(Options(Service, bVouches, MoveTemp(ToldNames)))
		{
			GConfig->GetString(VornicCollab::SettingsSection(), TEXT("RelayUrl"), SavedUrl, GEngineIni);
			GConfig->SetString(VornicCollab::SettingsSection(), TEXT("RelayUrl"), UTF8_TO_TCHAR(Relay.Url().c_str()), GEngineIni);
			SavedToken = FVornicRestAPI::Get().GetAccessToken();
			FVornicRestAPI::Get().SetAccessToken(TEXT("host-secret"));
			// The members' calls to the lobby service stay on this machine; its seat list names the
			// same host.
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			Service.SetAnswer("GET", "/lobby/web/seats/" + std::string(TCHAR_TO_UTF8(Lobby)), 200,
				"{\"status\":true,\"lobby_users\":[{\"guid\":\"" + std::string(TCHAR_TO_UTF8(LobbyTests::HostGuid)) + "\",\"name\":\"Hosting\",\"status\":\"Joined\",\"user_id\":\"7\"}]}");
		}
		~FLobbyOnTheRelay()
		{
			FVornicRestAPI::Get().SetServerHostURL(FString());
			GConfig->SetString(VornicCollab::SettingsSection(), TEXT("RelayUrl"), *SavedUrl, GEngineIni);
			FVornicRestAPI::Get().SetAccessToken(SavedToken);
		}
		// The relay checks the host's token with the web service: it is the host's (user 7).
		// With ToldNames, only the machines so named learn of the others.
		static VornicTest::FWebSocketRelayServer::FOptions Options(VornicTest::FWebServiceStandIn& Web, bool bVouches, std::set<std::string> ToldNames)
		{
			Web.AddAccount("host-secret", TCHAR_TO_UTF8(LobbyTests::HostGuid), "Hosting", "hosting@example.com", 7);
			VornicTest::FWebSocketRelayServer::FOptions Made;
			Made.bSyncRequests = true;
			Made.ToldNames = MoveTemp(ToldNames);
			Made.TokenService = bVouches ? Web.Origin() : std::string();
			return Made;
		}

		// Whether the relay sent a frame starting with Start to member Id of the lobby's room.
		bool Sent(int32 Id, const std::string& Start) const
		{
			const std::string Prefix = "to " + std::string(TCHAR_TO_UTF8(Lobby)) + "#" + std::to_string(Id) + " " + Start;
			const std::vector<std::string> Log = Relay.FrameLog();
			return std::any_of(Log.begin(), Log.end(), [&Prefix](const std::string& Line) { return Line.rfind(Prefix, 0) == 0; });
		}

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine;
		VornicTest::FWebSocketRelayServer Relay;
		FString SavedUrl;
		FString SavedToken;
	};
}

TEST(LobbyRelay, MembersMeetTheHostOnceAndTrustOnlyTheRelaysSender)
{
	FLobbyOnTheRelay Room;
	FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
	FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
	FMember Other(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000003"), 12, TEXT("Elsewhere"), TEXT("9b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0"));

	Host.Manager->Model.Guid = TEXT("model-1");
	Host.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId == 1; }));
	EXPECT_EQ(Host.Manager->HostPeerId, 1);
	Ada.Manager->OpenLobbySocket();
	Other.Manager->OpenLobbySocket();
	// One round of "collab:who" makes the host known, and the host's state (held until then) applies.
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->HostPeerId == 1 && Other.Manager->MyPeerId == 1; }));
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->Model.Guid == TEXT("model-1"); }));
	EXPECT_EQ(Ada.Manager->MyPeerId, 2);
	// Another lobby's room is apart.
	EXPECT_TRUE(Other.Manager->Peers.IsEmpty());
	EXPECT_EQ(Host.Manager->Peers.Num(), 1);

	// Only the host's hello carries the token.
	const std::vector<std::string> Hellos = Room.Relay.Hellos();
	ASSERT_EQ(Hellos.size(), 3u);
	EXPECT_EQ(std::count_if(Hellos.begin(), Hellos.end(), [](const std::string& Hello) { return Hello.find("\"token\":\"host-secret\"") != std::string::npos; }), 1);
	EXPECT_NE(Hellos[0].find("\"token\""), std::string::npos);

	// Each chat line once, on the other member only.
	Ada.Manager->SendChat(TEXT("hello all"));
	ASSERT_TRUE(PumpUntil([&] { return Host.Lines(TEXT("hello all")) == 1; }));
	PumpUntil([] { return false; }, 0.3);
	EXPECT_EQ(Host.Lines(TEXT("hello all")), 1);
	EXPECT_EQ(Ada.Lines(TEXT("hello all")), 1);
	EXPECT_EQ(Other.Lines(TEXT("hello all")), 0);

	// A third member forges the host's id in a kick: the relay says who sent it, and Ada stays.
	FMember Eve(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000009"), 9, TEXT("Eve"), Lobby);
	Eve.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Eve.Manager->HostPeerId == 1; }));
	const TSharedRef<FJsonObject> Kick = MakeShared<FJsonObject>();
	Kick->SetNumberField(TEXT("from"), 1);
	Kick->SetNumberField(TEXT("target"), 2);
	Eve.Manager->SendLobbyEv(TEXT("collab:kick"), Kick);
	Eve.Manager->SendChat(TEXT("after the kick"));
	ASSERT_TRUE(PumpUntil([&] { return Ada.Lines(TEXT("after the kick")) == 1; }));
	EXPECT_TRUE(Ada.Manager->IsInLobby());
	EXPECT_EQ(Ada.Manager->Peers.Num(), 2);

	// The host's lobby state for Eve went to Eve alone.
	EXPECT_TRUE(Room.Sent(3, "{\"from\":1,\"t\":\"sync\""));
	EXPECT_TRUE(Room.Sent(1, "{\"t\":\"syncreq\",\"for\":3}"));
	EXPECT_FALSE(Room.Sent(2, "{\"from\":1,\"t\":\"sync\",\"for\":3"));
}

// A member whose sign-in has not yet taken over its record when the lobby socket opens says its
// hello only once the record arrives, with its name and id, so the others list it by name and id;
// a later profile save says no second hello.
TEST(LobbyRelay, AHelloWaitsForAProfileThatArrivesAfterTheSocketOpens)
{
	FLobbyOnTheRelay Room;
	FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
	FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
	Host.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId == 1; }));

	UVornicLoginManager* Login = Ada.Instance->GetSubsystem<UVornicLoginManager>();
	const TSharedPtr<FUserInfo> Record = Login->GetUserInfo();
	Login->UserInfo.Reset();
	Ada.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->bHelloWaitsForProfile; }));
	EXPECT_EQ(Ada.Manager->MyPeerId, -1);

	// The sign-in takes the record over and tells it.
	Login->OnUserInfoUpdateSuccess(Record);
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->Peers.Num() == 1; }));
	EXPECT_EQ(Host.Manager->Peers[0].Name, TEXT("Ada"));
	EXPECT_EQ(Host.Manager->Peers[0].Uid, 8);
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->MyPeerId == 2 && Ada.Manager->HostPeerId == 1; }));

	// A profile save afterwards: no second hello reaches the relay before the chat line sent after it
	// (one connection keeps its order).
	Login->OnUserInfoUpdateSuccess(Record);
	Ada.Manager->SendChat(TEXT("after the save"));
	ASSERT_TRUE(PumpUntil([&] { return Host.Lines(TEXT("after the save")) == 1; }));
	const std::vector<std::string> Hellos = Room.Relay.Hellos();
	ASSERT_EQ(Hellos.size(), 2u);
	EXPECT_NE(Hellos[1].find("\"name\":\"Ada\""), std::string::npos) << Hellos[1];
	EXPECT_NE(Hellos[1].find("\"uid\":8"), std::string::npos) << Hellos[1];
}

// The host's hello hands its token to a relay reached over a secure connection or on this machine,
// never to another machine in the clear.
TEST(LobbyRelay, TheHostsHelloCarriesItsTokenOnlyOverASecureConnectionOrOnThisMachine)
{
	FLobbyOnTheRelay Room;
	FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
	const struct
	{
		const TCHAR* Url;
		const TCHAR* Token;
	} Cases[] = {{TEXT("wss://relay.example/ws"), TEXT("host-secret")}, {TEXT("ws://127.0.0.1:9/ws"), TEXT("host-secret")}, {TEXT("ws://relay.example/ws"), TEXT("")}};
	for (const auto& Case : Cases)
	{
		GConfig->SetString(VornicCollab::SettingsSection(), TEXT("RelayUrl"), Case.Url, GEngineIni);
		EXPECT_EQ(VornicCollab::JsonString(Host.Manager->MakeLobbyHello(), TEXT("token"), FString()), Case.Token) << TCHAR_TO_UTF8(Case.Url);
	}
}

TEST(LobbyRelay, BadFramesAreDroppedAnOversizedOneReconnectsAndNothingAfterIsLost)
{
	FLobbyOnTheRelay Room;
	FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
	Ada.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->MyPeerId == 1; }));
	const std::string Room1 = TCHAR_TO_UTF8(Lobby);
	for (const char* Bad : {"[1,2]", "{\"t\":\"chat\",", "not json", "{\"t\":\"chat\",\"body\":\"bad\"} trailing"})
	{
		Room.Relay.SendAsIs(Room1, 1, Bad);
	}
	Room.Relay.SendAsIs(Room1, 1, R"({"t":"chat","from":5,"body":"before"})");
	ASSERT_TRUE(PumpUntil([&] { return Ada.Lines(TEXT("before")) == 1; }));
	EXPECT_EQ(Ada.Manager->ChatLines.Num(), 1);

	// A frame over 8 MiB closes the connection; the socket comes back a second later and is welcomed
	// again.
	Room.Relay.SendAsIs(Room1, 1, "{\"t\":\"chat\",\"from\":5,\"body\":\"" + std::string(9 * 1024 * 1024, 'x') + "\"}");
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->MyPeerId == -1; }));
	EXPECT_EQ(Ada.Manager->LobbySocket->LastRetryDelay, 1.0f);
	ASSERT_TRUE(PumpUntil([&] {
		FTSTicker::GetCoreTicker().Tick(0.05f);
		return Ada.Manager->MyPeerId == 2;
	}));
	Room.Relay.SendAsIs(Room1, 2, R"({"t":"chat","from":5,"body":"after"})");
	ASSERT_TRUE(PumpUntil([&] { return Ada.Lines(TEXT("after")) == 1; }));
	EXPECT_EQ(Ada.Manager->ChatLines.Num(), 2);
}

TEST(LobbyRelay, TheLobbySocketRetriesAfterOneTwoFourEightThenEveryFifteenSeconds)
{
	FLobbyOnTheRelay Room;
	GConfig->SetString(VornicCollab::SettingsSection(), TEXT("RelayUrl"), TEXT("ws://127.0.0.1:1/ws"), GEngineIni);
	FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
	Ada.Manager->OpenLobbySocket();
	const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = Ada.Manager->LobbySocket;
	ASSERT_TRUE(Socket.IsValid());
	TArray<float> Delays;
	for (int32 Failure = 1; Failure <= 6; ++Failure)
	{
		ASSERT_TRUE(PumpUntil([&] { return Socket->Attempt == Failure; })) << Failure;
		Delays.Add(Socket->LastRetryDelay);
		// Nothing reconnects before the delay has passed on the ticker.
		FTSTicker::GetCoreTicker().Tick(Socket->LastRetryDelay - 0.1f);
		FGameThreadQueue::WaitForWork(0.05);
		FGameThreadQueue::Drain();
		EXPECT_EQ(Socket->Attempt, Failure);
		FTSTicker::GetCoreTicker().Tick(0.2f);
	}
	EXPECT_EQ(Delays, (TArray<float>{1.0f, 2.0f, 4.0f, 8.0f, 15.0f, 15.0f}));
}

namespace
{
	// What a member knows of its lobby: its own id, the host's, the peers it lists and whether it is
	// still in the lobby and connected.
	std::string LobbyView(const UVornicCollabManager* M)
	{
		TArray<int32> Ids;
		for (const FVornicRelayPeer& Peer : M->Peers)
		{
			Ids.Add(Peer.Id);
		}
		Ids.Sort();
		FString Listed;
		for (const int32 Id : Ids)
		{
			Listed += FString::Printf(TEXT("%d "), Id);
		}
		return TCHAR_TO_UTF8(*FString::Printf(TEXT("me=%d host=%d peers=%s lobby=%d open=%d members=%d away=%d"), M->MyPeerId, M->HostPeerId, *Listed,
			M->IsInLobby() ? 1 : 0, M->LobbySocket.IsValid() && M->LobbySocket->IsOpen() ? 1 : 0, M->Members.Num(), M->bHostAway ? 1 : 0));
	}

	// The host and Ada met on the relay, and Eve's own socket with them (a guest whose hello names
	// the account EveUid), there before Ada or after her; the relay vouches for its peers or lists
	// them as they say.
	struct FHostAdaAndEve
	{
		explicit FHostAdaAndEve(int64 EveUid = 9, bool bEveFirst = false, bool bVouches = true)
			: Room(bVouches), Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby),
			  Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby)
		{
			const auto EveArrives = [this, EveUid] {
				Eve = std::make_unique<VornicRoomTests::FRelayGuest>(UTF8_TO_TCHAR(Room.Relay.Url().c_str()), Lobby, EveUid);
				return Eve->bWelcomed;
			};
			Host.Manager->OpenLobbySocket();
			bMet = PumpUntil([this] { return Host.Manager->MyPeerId == 1; }) && (!bEveFirst || EveArrives());
			Ada.Manager->OpenLobbySocket();
			bMet = bMet && PumpUntil([this] { return Ada.Manager->HostPeerId == 1; }) && (bEveFirst || EveArrives());
			bMet = bMet && PumpUntil([this] { return Host.Manager->Peers.Num() == 2 && Ada.Manager->Peers.Num() == 2; });
		}

		FLobbyOnTheRelay Room;
		FMember Host;
		FMember Ada;
		std::unique_ptr<VornicRoomTests::FRelayGuest> Eve;
		bool bMet = false;
	};
}

// A member forges what only the relay or the host may say in the lobby, and spells names so that a
// text scan and the reader disagree: nothing changes on the host or the other member, and each
// refusal is logged once per kind and sender.
TEST(LobbyRelay, ForgedRelayAndHostFramesFromAMemberChangeNothingAnywhere)
{
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FMember& Host = Met.Host;
	FMember& Ada = Met.Ada;
	VornicRoomTests::FRelayGuest& Eve = *Met.Eve;
	const std::string HostBefore = LobbyView(Host.Manager);
	const std::string AdaBefore = LobbyView(Ada.Manager);

	const int32 H = Host.Manager->MyPeerId;
	const int32 A = Ada.Manager->MyPeerId;
	const int32 E = Eve.PeerId;
	VornicRoomTests::SendForged(Eve,
		{
			{TEXT("denied"), TEXT(R"({"t":"denied","reason":"full"})"), TEXT("\"denied\" from peer")},
			{TEXT("leave of the host"), FString::Printf(TEXT(R"({"t":"leave","id":%d})"), H), TEXT("\"leave\" from peer")},
			{TEXT("leave of a member"), FString::Printf(TEXT(R"({"t":"leave","id":%d})"), A), TEXT("\"leave\" from peer")},
			{TEXT("join"), TEXT(R"({"t":"join","peer":{"id":77,"name":"Ghost","uid":7}})"), TEXT("\"join\" from peer")},
			{TEXT("welcome"), FString::Printf(TEXT(R"({"t":"welcome","id":%d,"peers":[{"id":%d},{"id":150000}]})"), H, E), TEXT("\"welcome\" from peer")},
			{TEXT("state request"), FString::Printf(TEXT(R"({"t":"syncreq","for":%d})"), E), TEXT("\"syncreq\" from peer")},
			{TEXT("kick"), FString::Printf(TEXT(R"({"t":"ev","kind":"collab:kick","target":%d})"), A), TEXT("\"collab:kick\" from peer")},
			{TEXT("host mark"), FString::Printf(TEXT(R"({"t":"ev","kind":"collab:host","hostId":%d})"), E), TEXT("\"collab:host\" from peer")},
			{TEXT("escaped sender"), FString::Printf(TEXT(R"({"t":"ev","kind":"collab:kick","target":%d,"fr\u006fm":%d})"), A, H), TEXT("naming a field twice")},
			{TEXT("sender in capitals"), FString::Printf(TEXT(R"({"t":"ev","kind":"collab:host","hostId":%d,"FROM":%d})"), E, H), TEXT("naming a field twice")},
			{TEXT("type given twice"), FString::Printf(TEXT(R"({"t":"chat","body":"x","t":"leave","id":%d})"), H), TEXT("naming a field twice")},
		},
		[](int32 Mark) { return FString::Printf(TEXT(R"({"t":"chat","body":"mark %d"})"), Mark); },
		[&](int32 Mark) {
			const FString Line = FString::Printf(TEXT("mark %d"), Mark);
			return Host.Lines(Line) == 1 && Ada.Lines(Line) == 1;
		},
		[&](const VornicRoomTests::FForgedFrame& Frame) {
			EXPECT_EQ(LobbyView(Host.Manager), HostBefore) << TCHAR_TO_UTF8(Frame.What);
			EXPECT_EQ(LobbyView(Ada.Manager), AdaBefore) << TCHAR_TO_UTF8(Frame.What);
		});
}

// A guest whose hello names the host's account and who repeats the host's key (every "collab:who"
// answer hands it out) is not the host anywhere: its kick leaves the member in the lobby, and the
// relay lists it without its word ("verified") while the host has it.
TEST(LobbyRelay, AGuestSayingHelloWithTheHostsAccountIsNeverTakenForTheHost)
{
	FHostAdaAndEve Met(7, true);
	ASSERT_TRUE(Met.bMet);
	FMember& Host = Met.Host;
	FMember& Ada = Met.Ada;
	VornicRoomTests::FRelayGuest& Eve = *Met.Eve;
	const FVornicRelayPeer* HostPeer = Ada.Manager->Peers.FindByPredicate([](const FVornicRelayPeer& Peer) { return Peer.Id == 1; });
	const FVornicRelayPeer* EvePeer = Ada.Manager->Peers.FindByPredicate([&Eve](const FVornicRelayPeer& Peer) { return Peer.Id == Eve.PeerId; });
	ASSERT_TRUE(HostPeer && EvePeer);
	EXPECT_TRUE(HostPeer->bVerified);
	EXPECT_EQ(EvePeer->Uid, 7);
	EXPECT_FALSE(EvePeer->bVerified);
	const std::string HostBefore = LobbyView(Host.Manager);
	const std::string AdaBefore = LobbyView(Ada.Manager);

	const FString Key = Host.Manager->HostKey;
	ASSERT_FALSE(Key.IsEmpty());
	Eve.Send(FString::Printf(TEXT(R"({"t":"ev","kind":"collab:who","clientKey":"%s","isHost":true,"hostKey":"%s","reply":true})"), *Key, *Key));
	Eve.Send(FString::Printf(TEXT(R"({"t":"ev","kind":"collab:kick","target":%d})"), Ada.Manager->MyPeerId));
	Eve.Send(FString::Printf(TEXT(R"({"t":"ev","kind":"collab:host","hostId":%d})"), Eve.PeerId));
	Eve.Send(TEXT(R"({"t":"chat","body":"after the claim"})"));
	ASSERT_TRUE(PumpUntil([&] { return Host.Lines(TEXT("after the claim")) == 1 && Ada.Lines(TEXT("after the claim")) == 1; }));
	EXPECT_EQ(LobbyView(Host.Manager), HostBefore);
	EXPECT_EQ(LobbyView(Ada.Manager), AdaBefore);
	EXPECT_EQ(Ada.Manager->HostPeerId, 1);
}

// Two thousand announcements from one guest: each member answers it once, and again only when its
// answer would say something new.
TEST(LobbyRelay, AFloodOfWhoBringsOneAnswerFromEachMember)
{
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FLobbyOnTheRelay& Room = Met.Room;
	FMember& Host = Met.Host;
	FMember& Ada = Met.Ada;
	VornicRoomTests::FRelayGuest& Eve = *Met.Eve;
	const auto Answers = [&Room](int32 Member, size_t From) {
		const std::vector<std::string> Log = Room.Relay.FrameLog();
		const std::string Prefix = "from " + std::string(TCHAR_TO_UTF8(Lobby)) + "#" + std::to_string(Member) + " ";
		return std::count_if(Log.begin() + std::min(From, Log.size()), Log.end(), [&Prefix](const std::string& Line) {
			return Line.rfind(Prefix, 0) == 0 && Line.find("collab:who") != std::string::npos && Line.find("\"reply\":true") != std::string::npos;
		});
	};
	// Eve has been in the lobby a second: her connection has earned 2 MiB.
	FPlatformTime::AdvanceManualClock(1.0);
	const size_t Start = Room.Relay.FrameLog().size();
	const FString Who = TEXT(R"({"t":"ev","kind":"collab:who","clientKey":"k-eve","versionOk":true})");
	for (int32 I = 0; I < 2000; ++I)
	{
		Eve.Send(Who);
	}
	Eve.Send(TEXT(R"({"t":"chat","body":"after the flood"})"));
	ASSERT_TRUE(PumpUntil([&] { return Host.Lines(TEXT("after the flood")) == 1 && Ada.Lines(TEXT("after the flood")) == 1; }, 60.0));
	// The answers are on their way once the chat line is read; the relay has them once Eve has.
	ASSERT_TRUE(PumpUntil([&] { return Answers(1, Start) >= 1 && Answers(2, Start) >= 1; }));
	EXPECT_EQ(Answers(1, Start), 1);
	EXPECT_EQ(Answers(2, Start), 1);

	// What Ada would tell has changed: the next announcement is answered once more.
	Ada.Manager->bVersionsOk = false;
	const size_t Later = Room.Relay.FrameLog().size();
	Eve.Send(Who);
	Eve.Send(Who);
	Eve.Send(TEXT(R"({"t":"chat","body":"after the change"})"));
	ASSERT_TRUE(PumpUntil([&] { return Ada.Lines(TEXT("after the change")) == 1 && Host.Lines(TEXT("after the change")) == 1 && Answers(2, Later) >= 1; }));
	EXPECT_EQ(Answers(1, Later), 0);
	EXPECT_EQ(Answers(2, Later), 1);
}

// A lobby of 260 connections, and then guests leaving and others coming: every guest announces
// itself twice, and each member answers every guest once, however many there are.
TEST(LobbyRelay, EachMemberAnswersEveryGuestOnceInALobbyOfMoreThanTwoHundredFiftySix)
{
	FLobbyOnTheRelay Room;
	const std::string Lobby1 = TCHAR_TO_UTF8(Lobby);
	// Guests of plain sockets, so that what the lobby sends them costs the members nothing; they
	// come between the host and Ada (who lists the host first, as the relay lists it).
	constexpr int32 NumGuests = 258;
	std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Guests(NumGuests);
	TArray<int32> GuestIds;
	GuestIds.Init(-1, NumGuests);
	const auto Arrive = [&](int32 From, int32 To) {
		for (int32 At = From; At < To; ++At)
		{
			Guests[At] = std::make_unique<VornicTest::FWebSocketTestClient>(Room.Relay.Url());
			Guests[At]->Send("{\"t\":\"hello\",\"room\":\"" + Lobby1 + "\",\"name\":\"G\"}");
		}
		for (int32 At = From; At < To; ++At)
		{
			GuestIds[At] = VornicCollab::JsonWhole(VornicCollab::FromJson(UTF8_TO_TCHAR(Guests[At]->WaitFor("\"welcome\"", 20.0).c_str())), TEXT("id"), -1);
		}
		return !Algo::Find(GuestIds, -1);
	};
	FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
	FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
	Host.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId != -1; }));
	ASSERT_TRUE(Arrive(0, NumGuests));
	Ada.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->HostPeerId == Host.Manager->MyPeerId; }, 120.0));
	const TArray<UVornicCollabManager*> Members = {Host.Manager, Ada.Manager};

	const auto Answers = [&Room, &Lobby1](const UVornicCollabManager* Member) {
		const std::vector<std::string> Log = Room.Relay.FrameLog();
		const std::string Prefix = "from " + Lobby1 + "#" + std::to_string(Member->MyPeerId) + " ";
		return int32(std::count_if(Log.begin(), Log.end(), [&Prefix](const std::string& Line) {
			return Line.rfind(Prefix, 0) == 0 && Line.find("collab:who") != std::string::npos && Line.find("\"reply\":true") != std::string::npos;
		}));
	};
	// Each member's answers so far have reached the relay once the other member has its chat line.
	int32 Mark = 0;
	const auto MembersSpoke = [&] {
		const FString Line = FString::Printf(TEXT("mark %d from "), ++Mark);
		Host.Manager->SendChat(Line + TEXT("the host"));
		Ada.Manager->SendChat(Line + TEXT("Ada"));
		return PumpUntil([&] { return Ada.Lines(Line + TEXT("the host")) == 1 && Host.Lines(Line + TEXT("Ada")) == 1; });
	};
	// Two announcements under two keys: once both members hold the second key, they have read both.
	const auto Announce = [&](int32 From, int32 To) {
		for (int32 At = From; At < To; ++At)
		{
			for (const char* Turn : {"first", "second"})
			{
				Guests[At]->Send("{\"t\":\"ev\",\"kind\":\"collab:who\",\"clientKey\":\"" + std::string(Turn) + "\"}");
			}
		}
		return PumpUntil([&] {
			return Algo::AllOf(Members, [&](const UVornicCollabManager* Member) {
				for (int32 At = From; At < To; ++At)
				{
					if (Member->PeerClientKeys.FindRef(GuestIds[At]) != TEXT("second"))
					{
						return false;
					}
				}
				return true;
			});
		}, 60.0);
	};
	ASSERT_TRUE(MembersSpoke());
	// The guests have been in the lobby a second (since the members heard of them) when they
	// announce themselves.
	FPlatformTime::AdvanceManualClock(1.0);
	const int32 HostBefore = Answers(Host.Manager);
	const int32 AdaBefore = Answers(Ada.Manager);

	ASSERT_TRUE(Announce(0, NumGuests));
	// Ten leave and ten others come.
	for (int32 At = 0; At < 10; ++At)
	{
		Guests[At].reset();
	}
	ASSERT_TRUE(Arrive(0, 10));
	ASSERT_TRUE(MembersSpoke());
	FPlatformTime::AdvanceManualClock(1.0);
	ASSERT_TRUE(Announce(0, 10));
	ASSERT_TRUE(MembersSpoke());
	EXPECT_EQ(Answers(Host.Manager) - HostBefore, NumGuests + 10);
	EXPECT_EQ(Answers(Ada.Manager) - AdaBefore, NumGuests + 10);
}

// 258 guests are in the lobby before the host comes (more than a member lists): a member there before
// the host hears it join past the cap, one who comes after both finds it at the end of its welcome,
// and both list it, recognise it and show its microphone, while the guests past the cap stay
// unlisted. On a relay that vouches for its peers and on one that lists them as they say.
TEST(LobbyRelay, AHostWhoComesAfterMoreGuestsThanAMemberListsIsListedAndRecognised)
{
	for (const bool bVouches : {true, false})
	{
		SCOPED_TRACE(bVouches ? "a relay that vouches" : "a relay that lists");
		FLobbyOnTheRelay Room(bVouches);
		const std::string Lobby1 = TCHAR_TO_UTF8(Lobby);
		constexpr int32 NumGuests = 258;
		std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Guests;
		for (int32 At = 0; At < NumGuests; ++At)
		{
			Guests.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Room.Relay.Url()));
			Guests.back()->Send("{\"t\":\"hello\",\"room\":\"" + Lobby1 + "\",\"name\":\"G\"}");
		}
		for (const std::unique_ptr<VornicTest::FWebSocketTestClient>& Guest : Guests)
		{
			ASSERT_NE(Guest->WaitFor("\"welcome\"", 20.0), std::string());
		}
		FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
		Ada.Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->MyPeerId != -1; }));
		EXPECT_EQ(Ada.Manager->Peers.Num(), UVornicCollabManager::MaxPeers);

		FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
		Host.Manager->bMicOn = false;
		Host.Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId != -1; }));
		FMember Bob(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000003"), 12, TEXT("Bob"), Lobby);
		Bob.Manager->OpenLobbySocket();
		const int32 HostId = Host.Manager->MyPeerId;
		const auto KnowsTheHost = [HostId](const FMember& Member) {
			const TPair<bool, bool>* Audio = Member.Manager->PeerAudio.Find(HostId);
			return Member.Manager->HostPeerId == HostId && Audio && !Audio->Key;
		};
		ASSERT_TRUE(PumpUntil([&] { return KnowsTheHost(Ada) && KnowsTheHost(Bob); }, 60.0));
		for (const FMember* Member : {&Ada, &Bob})
		{
			EXPECT_EQ(Member->Manager->Peers.Num(), UVornicCollabManager::MaxPeers + 1);
			EXPECT_EQ(Member->Manager->PeerAudio.Num(), 1) << "the guests said nothing of their microphones";
			const TArray<FVornicCollabMember> Participants = Member->Manager->GetParticipants();
			const FVornicCollabMember* Listed = Participants.FindByPredicate([HostId](const FVornicCollabMember& P) { return P.PeerId == HostId; });
			ASSERT_TRUE(Listed);
			EXPECT_TRUE(Listed->bIsHost);
			EXPECT_FALSE(Listed->bMicOn);
		}
	}
}

// As many guests as a member lists, then two naming the host's account, came before the host (here 3
// listed and 2 of the host's beyond them). On a relay that lists peers as they say the two take the
// places a newcomer keeps for the host: the newcomer's welcome leaves the host out, and two peers of
// the host's account cannot be told apart. Once they have left, the newcomer lists the host from the
// host's own announcement, made again as places free, and recognises it; nobody leaves the lobby. On
// a relay that vouches, the two take no such place and the host is known all along.
TEST(LobbyRelay, ANewcomerWhoseWelcomeLeftTheHostOutForLookAlikesKnowsTheHostOnceTheyLeave)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("3"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("2"));
	for (const bool bVouches : {true, false})
	{
		SCOPED_TRACE(bVouches ? "a relay that vouches" : "a relay that lists peers as they say");
		FLobbyOnTheRelay Room(bVouches);
		const std::string Hello = "{\"t\":\"hello\",\"room\":\"" + std::string(TCHAR_TO_UTF8(Lobby)) + "\",\"name\":\"G\"";
		std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Guests;
		for (int32 At = 0; At < 5; ++At)
		{
			Guests.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Room.Relay.Url()));
			Guests.back()->Send(Hello + (At < 3 ? "}" : ",\"uid\":7}"));
			ASSERT_NE(Guests.back()->WaitFor("\"welcome\"", 20.0), std::string());
		}
		FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
		Host.Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId != -1; }));
		const int32 HostId = Host.Manager->MyPeerId;
		FMember Bob(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000003"), 12, TEXT("Bob"), Lobby);
		Bob.Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return Bob.Manager->MyPeerId != -1 && Bob.Manager->Peers.Num() == (bVouches ? 4 : 5); }));
		EXPECT_EQ(Bob.Manager->IsListedPeer(HostId), bVouches);
		EXPECT_EQ(Bob.Manager->bHostInDoubt, !bVouches);

		Guests.resize(3);
		EXPECT_TRUE(PumpUntil([&] { return !Bob.Manager->IsInLobby() || (Bob.Manager->HostPeerId == HostId && Bob.Manager->IsListedPeer(HostId)); }, 30.0));
		EXPECT_TRUE(Bob.Manager->IsInLobby());
		EXPECT_FALSE(Bob.Manager->bHostInDoubt);
		EXPECT_EQ(Bob.Manager->Peers.Num(), 4);
		EXPECT_TRUE(Host.Manager->IsInLobby());
	}
}

// A guest whose hello holds what the readers refuse (a number out of range, a control character
// in its name, a name given twice in its avatar, a stray bracket or quote in a value, an escape that
// ends a string, a raw NUL), which the relay copies as it came into every welcome and join that
// lists it: that costs the guest those fields alone. A member already in lists the guest at its
// join; the host and a member who come after it are welcomed with the guest listed and meet the
// host, with the engine's clock standing still: no welcome waits for any time to pass.
TEST(LobbyRelay, AFieldOfAGuestsHelloTheReadersRefuseCostsThatGuestThatFieldAlone)
{
	for (const VornicRoomTests::FHostileHello& Case : VornicRoomTests::HostileHellos())
	{
		SCOPED_TRACE(Case.What);
		VornicTests::FStoppedClock Clock;
		const double Began = FPlatformTime::Seconds();
		FLobbyOnTheRelay Room;
		FScopedLogCapture Log;
		FMember Ada(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000002"), 8, TEXT("Ada"), Lobby);
		Ada.Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return Ada.Manager->MyPeerId != -1; }));
		VornicRoomTests::FRelayGuest Eve(UTF8_TO_TCHAR(Room.Relay.Url().c_str()), TEXT("{\"t\":\"hello\",\"room\":\"") + FString(Lobby) + TEXT("\",") + Case.Fields + TEXT("}"));
		ASSERT_TRUE(Eve.bWelcomed);
		FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
		Host.Manager->OpenLobbySocket();
		ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId != -1; }));
		FMember Bob(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000003"), 12, TEXT("Bob"), Lobby);
		Bob.Manager->OpenLobbySocket();
		const int32 HostId = Host.Manager->MyPeerId;
		const FMember* const Members[] = {&Ada, &Host, &Bob};
		ASSERT_TRUE(PumpUntil([&] {
			return Ada.Manager->HostPeerId == HostId && Bob.Manager->HostPeerId == HostId
				&& Algo::AllOf(Members, [](const FMember* Member) { return Member->Manager->Peers.Num() == 3; });
		}));
		for (const FMember* Member : Members)
		{
			const FVornicRelayPeer* Listed = Member->Manager->Peers.FindByPredicate([&Eve](const FVornicRelayPeer& Peer) { return Peer.Id == Eve.PeerId; });
			ASSERT_NE(Listed, nullptr);
			EXPECT_EQ(Listed->Name, Case.Name);
			EXPECT_EQ(Listed->Uid, Case.Uid);
			EXPECT_TRUE(Listed->Avatar.IsEmpty());
		}
		EXPECT_LT(FPlatformTime::Seconds() - Began, 1.0);
		EXPECT_EQ(Log.CountMatching(TEXT("is refused")), 0);
		EXPECT_EQ(Log.CountMatching(TEXT("naming a field twice")), 0);
	}
}

// More guests than a member lists came before the host, every field of their hellos past the cut:
// the welcome to a newcomer is still longer than a frame with each peer object at its cut (here 64
// KiB a peer, 100 peers listed and 2 of the host's), so it keeps only the peers the newcomer lists,
// chosen as it lists them. The newcomer is in, with the host among them, and recognises it.
TEST(LobbyRelay, ANewcomerBesideMoreFilledGuestsThanItListsIsInWithTheHostListed)
{
	const VornicTests::FScopedSetting MaxPeers(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("100"));
	const VornicTests::FScopedSetting MaxHostPeers(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("2"));
	const VornicTests::FScopedSetting PeerBytes(TEXT("VornicRelayLimits"), TEXT("MaxWelcomePeerBytes"), TEXT("65536"));
	FLobbyOnTheRelay Room(true, {"Bob"});
	constexpr int32 NumGuests = 139;
	const auto Crowd = VornicRoomTests::FilledCrowd(Room.Relay.Url(), TCHAR_TO_UTF8(Lobby), NumGuests);
	ASSERT_EQ(int32(Crowd.size()), NumGuests);
	FMember Host(Room.Engine.GetEngine(), LobbyTests::HostGuid, 7, TEXT("Hosting"), Lobby);
	Host.Manager->OpenLobbySocket();
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->MyPeerId != -1; }));
	FScopedLogCapture Log;
	FMember Bob(Room.Engine.GetEngine(), TEXT("a1b2c3d4-0000-4000-8000-000000000003"), 12, TEXT("Bob"), Lobby);
	Bob.Manager->OpenLobbySocket();
	const int32 HostId = Host.Manager->MyPeerId;
	ASSERT_TRUE(PumpUntil([&] { return !Bob.Manager->IsInLobby() || Bob.Manager->HostPeerId == HostId; }, 60.0));
	EXPECT_TRUE(Bob.Manager->IsInLobby());
	EXPECT_EQ(Log.CountMatching(TEXT("cannot join the lobby")), 0);
	EXPECT_EQ(Bob.Manager->Peers.Num(), 101);
	EXPECT_TRUE(Bob.Manager->IsListedPeer(HostId));
}

namespace
{
	// A value that says whether it was freed on the thread that made it (1) or another (2).
	struct FFreedOnThread : FJsonValueNull
	{
		explicit FFreedOnThread(std::atomic<int32>* InFreed) : Freed(InFreed) {}
		~FFreedOnThread() override { Freed->store(std::this_thread::get_id() == MadeOn ? 1 : 2); }
		std::atomic<int32>* Freed;
		const std::thread::id MadeOn = std::this_thread::get_id();
	};
}

// A lobby state from a peer not yet known for the host is held; the next one replaces it, and the one
// it replaced is freed off the game thread, as is the one held when a new welcome forgets it.
TEST(LobbyRelay, AHeldLobbyStateIsFreedOffTheGameThread)
{
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	UVornicCollabManager* const Ada = Met.Ada.Manager;
	const auto Sync = [](int32 From, std::atomic<int32>* FreedOn) {
		const TSharedRef<FJsonObject> State = MakeShared<FJsonObject>();
		State->SetField(TEXT("held"), MakeShared<FFreedOnThread>(FreedOn));
		const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
		Message->SetStringField(TEXT("t"), TEXT("sync"));
		Message->SetNumberField(TEXT("from"), From);
		Message->SetObjectField(TEXT("state"), State);
		return Message;
	};
	std::atomic<int32> First{0};
	std::atomic<int32> Second{0};
	const int32 Stranger = Met.Eve->PeerId;
	Ada->HandleLobbyMessage(Sync(Stranger, &First));
	Ada->HandleLobbyMessage(Sync(Stranger, &Second));
	ASSERT_TRUE(PumpUntil([&] { return First.load() != 0; }));
	EXPECT_EQ(First.load(), 2) << "freed on the game thread";
	const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
	Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
	Welcome->SetNumberField(TEXT("id"), Ada->MyPeerId);
	Ada->HandleLobbyMessage(Welcome);
	ASSERT_TRUE(PumpUntil([&] { return Second.load() != 0; }));
	EXPECT_EQ(Second.load(), 2) << "freed on the game thread";
}

// The lobby makes whole only the frames of kinds it reads beyond their top level: a message type of
// its table, an event of a lobby kind, the room's end; a frame of any other kind (a type it has no
// row for, a room event, an event of no lobby kind, the end named as a lobby kind) is handed over
// as it was read, nothing of what it holds made. The lobby still gets each.
TEST(LobbyRelay, OnlyTheFramesOfKindsTheLobbyReadsAreMadeWhole)
{
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FMember& Ada = Met.Ada;
	struct FCase
	{
		FString Fields;
		bool bWhole;
	};
	const FCase Cases[] = {
		{TEXT(R"("t":"chat","body":"hi")"), true},
		{FString::Printf(TEXT(R"("t":"sync","for":%d)"), Ada.Manager->MyPeerId), true},
		{TEXT(R"("t":"ev","kind":"collab:who","clientKey":"eve-key")"), true},
		{TEXT(R"("t":"ev","KIND":"Collab:Audio")"), true},
		{TEXT(R"("t":"ev","k":"end")"), true},
		{TEXT(R"("t":"bulk")"), false},
		{TEXT(R"("t":"pose")"), false},
		{TEXT(R"("t":"ev","k":"vis")"), false},
		{TEXT(R"("t":"ev","kind":"collab:nothing")"), false},
		{TEXT(R"("t":"ev","kind":"end")"), false},
		{TEXT(R"("kind":"collab:who")"), false},
	};
	// Each frame handed over: its number, and whether it came whole.
	TMap<int32, bool> Handed;
	Ada.Manager->LobbySocket->OnRawText.BindLambda([&Handed, Raw = Ada.Manager->LobbySocket.Get()](const FString& Text) {
		const FVornicRelayFrame* Frame = Raw->GetHandedFrame();
		const int32 At = Text.Find(TEXT("\"case\":"));
		if (Frame && Frame->Message.IsValid() && At != INDEX_NONE)
		{
			Handed.Add(FCString::Atoi(*Text + At + 7), VornicCollab::IsWhole(*Frame->Message));
		}
		return false;
	});
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); ++Index)
	{
		Met.Eve->Send(FString::Printf(TEXT(R"({%s,"case":%d,"rows":[{"p":[1,2,3],"q":{"r":"s"}}]})"), *Cases[Index].Fields, Index));
	}
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == int32(UE_ARRAY_COUNT(Cases)); }));
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); ++Index)
	{
		EXPECT_EQ(Handed.FindRef(Index), Cases[Index].bWhole) << TCHAR_TO_UTF8(*Cases[Index].Fields);
	}
	EXPECT_EQ(Ada.Lines(TEXT("hi")), 1);
}

// One guest's frames of 6 MB, once its connection has earned its whole share (a little more than
// two such frames cost once read): a member reads as many as that share pays for and drops the rest
// (said once), while the others' frames keep coming; with time the share is back.
TEST(LobbyRelay, OneGuestsLargeFramesCostTheOthersABoundedShare)
{
	const FString Big = FString::ChrN(6 * 1024 * 1024, TEXT('x'));
	const double Cost = VornicRelayTests::CostOf(FString::Printf(TEXT(R"({"from":3,"t":"chat","body":"%s"})"), *Big));
	const VornicRelayTests::FScopedBudget Budget(2.6 * Cost, Cost / 4.0);
	VornicTests::FStoppedClock Clock;
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FMember& Host = Met.Host;
	FMember& Ada = Met.Ada;
	VornicRoomTests::FRelayGuest& Eve = *Met.Eve;
	FPlatformTime::AdvanceManualClock(10.0);

	// Each listed cut to the chat's line cap.
	const auto BigLines = [&Host]() {
		return int32(Algo::CountIf(Host.Manager->ChatLines, [](const FVornicCollabChatLine& Line) { return Line.Body.StartsWith(TEXT("xx")); }));
	};
	{
		FScopedLogCapture Log;
		for (int32 I = 0; I < 5; ++I)
		{
			Eve.Send(FString::Printf(TEXT(R"({"t":"chat","body":"%s"})"), *Big));
		}
		Eve.Send(TEXT(R"({"t":"chat","body":"small after"})"));
		Ada.Manager->SendChat(TEXT("from Ada"));
		ASSERT_TRUE(PumpUntil([&] { return Host.Lines(TEXT("small after")) == 1 && Host.Lines(TEXT("from Ada")) == 1; }, 60.0));
		// Two frames of 6 MB fit the share, the third does not (once read, or by its length); what is
		// left of it still pays for a small line.
		EXPECT_EQ(BigLines(), 2);
		EXPECT_EQ(Host.Manager->LobbySocket->Intake->NumOverBudget.load(), 3);
		EXPECT_EQ(Log.CountMatching(TEXT("sends more than its share")), 2) << "once on each member";
	}
	// Seconds later the share is back.
	FPlatformTime::AdvanceManualClock(10.0);
	Eve.Send(FString::Printf(TEXT(R"({"t":"chat","body":"%s"})"), *Big));
	ASSERT_TRUE(PumpUntil([&] { return BigLines() == 3; }, 60.0));
}

namespace
{
	// A frame of Eve's that the lobby knows nothing of, Chars long, marked with what it is.
	FString BulkFrame(const TCHAR* Mark, int32 Chars)
	{
		const FString Head = FString::Printf(TEXT(R"({"t":"bulk","mark":"%s","pad":")"), Mark);
		return Head + FString::ChrN(FMath::Max(0, Chars - Head.Len() - 2), TEXT('x')) + TEXT("\"}");
	}

	// The marks of the bulk frames the member's socket hands over, in order (the lobby still gets
	// them, and ignores them).
	TArray<FString>& WatchBulk(FMember& Member, TArray<FString>& Marks)
	{
		Member.Manager->LobbySocket->OnRawText.BindLambda([&Marks](const FString& Text) {
			const int32 At = Text.Find(TEXT("\"mark\":\""));
			if (Text.Contains(TEXT("\"t\":\"bulk\"")) && At != INDEX_NONE)
			{
				Marks.Add(Text.Mid(At + 8, Text.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, At + 8) - At - 8));
			}
			return false;
		});
		return Marks;
	}
}

// Twelve of Eve's frames of 1 MB (seconds after she came) are at Ada's socket before Ada's game
// thread runs, then the host's chat line; each of Eve's frames costs Ada 10 ms (a frame's budget
// hands over one). The host's line is handed over first, not behind Eve's backlog.
TEST(LobbyRelay, TheHostsLineGoesAheadOfAGuestsBacklog)
{
	FStoppedClock Clock;
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FPlatformTime::AdvanceManualClock(10.0);
	FMember& Ada = Met.Ada;
	TArray<FString> Order;
	Ada.Manager->LobbySocket->OnRawText.BindLambda([&Order](const FString& Text) {
		const bool bBulk = Text.Contains(TEXT("\"t\":\"bulk\""));
		if (bBulk)
		{
			FPlatformTime::AdvanceManualClock(0.010);
		}
		if (bBulk || Text.Contains(TEXT("line of the host")))
		{
			Order.Add(bBulk ? TEXT("guest") : TEXT("host"));
		}
		return false;
	});
	constexpr int32 NumBulk = 12;
	constexpr int32 BulkChars = 1000 * 1000;
	const FVornicRelayIntake& Intake = *Ada.Manager->LobbySocket->Intake;
	const int32 Before = Intake.NumWaiting();
	for (int32 I = 0; I < NumBulk; ++I)
	{
		Met.Eve->Send(BulkFrame(TEXT("eve"), BulkChars));
	}
	// Ada's socket has taken Eve's frames; only then does the host speak, and Ada's socket reads
	// the line too.
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.NumWaiting() >= Before + NumBulk; }, 60.0));
	const int32 BeforeLine = Intake.NumReadFirst();
	Met.Host.Manager->SendChat(TEXT("line of the host"));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.NumReadFirst() > BeforeLine; }, 20.0));
	ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return Order.Num() == NumBulk + 1; },
		[&] {
			Met.Room.Engine.Tick(1.0f / 60.0f);
			FGameThreadQueue::WaitForWork(0.005);
		}, 60.0));
	EXPECT_EQ(Order.IndexOfByKey(FString(TEXT("host"))), 0) << TCHAR_TO_UTF8(*FString::Join(Order, TEXT(" ")));
	EXPECT_EQ(Ada.Lines(TEXT("line of the host")), 1);
}

// On a relay that lists each peer under the account its hello names (which proves nothing), Eve's
// budget is her connection's (a little more than two of her frames of 6 MB cost once read): seconds
// after she came, two of those frames pass, the third is over it; back on a new connection under the
// same account she has no new share but a newcomer's start (a small frame passes, a big one does
// not), until seconds later her connection has earned it.
TEST(LobbyRelay, AGuestBackOnANewConnectionUnderItsAccountGetsNoNewShare)
{
	constexpr int32 BigChars = 6 * 1024 * 1024;
	const double Cost = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(3, BigChars, TEXT("bulk")));
	const VornicRelayTests::FScopedBudget Budget(2.6 * Cost, Cost / 4.0);
	FStoppedClock Clock;
	FHostAdaAndEve Met(9, false, false);
	ASSERT_TRUE(Met.bMet);
	FPlatformTime::AdvanceManualClock(10.0);
	FMember& Host = Met.Host;
	TArray<FString> Marks;
	WatchBulk(Host, Marks);
	const auto Count = [&Marks](const TCHAR* Mark) { return int32(Algo::Count(Marks, FString(Mark))); };
	for (int32 I = 0; I < 3; ++I)
	{
		Met.Eve->Send(BulkFrame(TEXT("big"), BigChars));
	}
	Met.Eve->Send(BulkFrame(TEXT("small"), 64));
	ASSERT_TRUE(PumpUntil([&] { return Count(TEXT("small")) == 1; }, 60.0));
	EXPECT_EQ(Count(TEXT("big")), 2);

	const int32 OldId = Met.Eve->PeerId;
	Met.Eve.reset();
	const auto Listed = [&Host](int32 Id) { return Host.Manager->Peers.ContainsByPredicate([Id](const FVornicRelayPeer& Peer) { return Peer.Id == Id; }); };
	ASSERT_TRUE(PumpUntil([&] { return !Listed(OldId); }));
	VornicRoomTests::FRelayGuest Back(UTF8_TO_TCHAR(Met.Room.Relay.Url().c_str()), Lobby, 9);
	ASSERT_TRUE(Back.bWelcomed);
	ASSERT_NE(Back.PeerId, OldId);
	ASSERT_TRUE(PumpUntil([&] { return Listed(Back.PeerId); }));
	for (int32 I = 0; I < 2; ++I)
	{
		Back.Send(BulkFrame(TEXT("big"), BigChars));
	}
	Back.Send(BulkFrame(TEXT("small"), 64));
	ASSERT_TRUE(PumpUntil([&] { return Count(TEXT("small")) == 2; }, 60.0));
	EXPECT_EQ(Count(TEXT("big")), 2) << "a new connection brings no new share";

	FPlatformTime::AdvanceManualClock(10.0);
	Back.Send(BulkFrame(TEXT("big"), BigChars));
	Back.Send(BulkFrame(TEXT("small"), 64));
	ASSERT_TRUE(PumpUntil([&] { return Count(TEXT("small")) == 3; }, 60.0));
	EXPECT_EQ(Count(TEXT("big")), 3);
}

namespace
{
	// The member's handling of each chat line that starts with Prefix takes Seconds on the engine's
	// clock (the tests' clock moves only when told to).
	void ChatCosts(FMember& Member, const FString& Prefix, double Seconds)
	{
		UVornicCollabManager* Manager = Member.Manager;
		Manager->OnLobbyChanged.AddLambda([Manager, Prefix, Seconds] {
			if (!Manager->ChatLines.IsEmpty() && Manager->ChatLines.Last().Body.StartsWith(Prefix))
			{
				FPlatformTime::AdvanceManualClock(Seconds);
			}
		});
	}
}

// Twenty lines of a guest are all there before the member's next frame, and each costs 3 ms to
// handle: a frame applies what its 8 ms budget pays for (three lines, the last one started within
// it) and leaves the rest, in order, to the frames after it.
TEST(LobbyRelay, WhatArrivesAtOnceIsAppliedWithinEachFramesBudgetInOrder)
{
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FLobbyOnTheRelay& Room = Met.Room;
	FMember& Host = Met.Host;
	ChatCosts(Host, TEXT("burst "), 0.003);
	constexpr int32 NumLines = 20;
	for (int32 I = 0; I < NumLines; ++I)
	{
		Met.Eve->Send(FString::Printf(TEXT(R"({"t":"chat","body":"burst %d"})"), I));
	}
	// The host's socket and Ada's have each taken every line.
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] {
		return Host.Manager->LobbySocket && Met.Ada.Manager->LobbySocket && Host.Manager->LobbySocket->Intake->NumWaiting() >= NumLines
			&& Met.Ada.Manager->LobbySocket->Intake->NumWaiting() >= NumLines;
	}, 20));
	const auto Burst = [&Host] {
		TArray<FString> Lines;
		for (const FVornicCollabChatLine& Line : Host.Manager->ChatLines)
		{
			if (Line.Body.StartsWith(TEXT("burst ")))
			{
				Lines.Add(Line.Body);
			}
		}
		return Lines;
	};
	int32 MostInAFrame = 0;
	int32 Frames = 0;
	ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return Burst().Num() == NumLines; },
		[&] {
			const int32 Before = Burst().Num();
			Room.Engine.Tick(1.0f / 60.0f);
			MostInAFrame = FMath::Max(MostInAFrame, Burst().Num() - Before);
			Frames += Burst().Num() > Before ? 1 : 0;
			FGameThreadQueue::WaitForWork(0.005);
		}));
	EXPECT_EQ(MostInAFrame, 3);
	EXPECT_GE(Frames, 7);
	for (int32 I = 0; I < NumLines; ++I)
	{
		EXPECT_EQ(Burst()[I], FString::Printf(TEXT("burst %d"), I));
	}
}

// Three guests, each within its own share, send together more than a member takes in before it has
// read and applied it (each 3 MB line costs the member 10 ms, and no frame runs meanwhile; the
// intake's cap lowered to 64 MiB, a third of the twelve lines as read): the member sheds what passes
// its intake's cap, says so once, and still takes the small frames that come after, the relay's own
// among them.
TEST(LobbyRelay, WhatAllGuestsSendTogetherIsCappedAndTheExcessShedWithOneLogLine)
{
	const VornicTests::FScopedSetting Cap(TEXT("VornicRelayLimits"), TEXT("MaxWaitingBytes"), TEXT("67108864"));
	FHostAdaAndEve Met;
	ASSERT_TRUE(Met.bMet);
	FLobbyOnTheRelay& Room = Met.Room;
	FMember& Host = Met.Host;
	FMember& Ada = Met.Ada;
	ChatCosts(Host, TEXT("big"), 0.010);
	ChatCosts(Ada, TEXT("big"), 0.010);
	std::vector<std::unique_ptr<VornicRoomTests::FRelayGuest>> Guests;
	Guests.push_back(std::move(Met.Eve));
	for (int32 I = 0; I < 2; ++I)
	{
		Guests.push_back(std::make_unique<VornicRoomTests::FRelayGuest>(UTF8_TO_TCHAR(Room.Relay.Url().c_str()), Lobby, 20 + I));
		ASSERT_TRUE(Guests.back()->bWelcomed);
	}
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->Peers.Num() == 4 && Ada.Manager->Peers.Num() == 4; }));
	// The guests have been here long enough to have earned their whole shares.
	FPlatformTime::AdvanceManualClock(10.0);

	constexpr int32 EachSends = 4;
	const FString Big = FString::ChrN(3 * 1024 * 1024, TEXT('x'));
	const auto BigLines = [](const FMember& Member) {
		return int32(Algo::CountIf(Member.Manager->ChatLines, [](const FVornicCollabChatLine& Line) { return Line.Body.StartsWith(TEXT("big")); }));
	};
	FScopedLogCapture Log;
	const int64 QueuedBefore = FWebSocketsModule::GetTextBytesQueued();
	for (int32 I = 0; I < EachSends; ++I)
	{
		for (const std::unique_ptr<VornicRoomTests::FRelayGuest>& Guest : Guests)
		{
			Guest->Send(FString::Printf(TEXT(R"({"t":"chat","body":"big%s"})"), *Big));
		}
	}
	// Every line has reached the sockets of both members (and of the other guests: each line goes
	// to four peers) before either member takes one, so that what they take together passes the cap
	// whatever the machine's speed (a slow machine would otherwise hand the lines over no faster than
	// the members read them). The sockets' events come in pieces, so the queue's length says nothing.
	const int64 Reaching = int64(EachSends) * int64(Guests.size()) * (int64(Guests.size()) + 1) * Big.Len();
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return FWebSocketsModule::GetTextBytesQueued() - QueuedBefore >= Reaching; }, 180));
	// Each member sheds and says so; on a loaded machine a member may shed in more than one stretch
	// (a stretch ends once half of what waited has been handed over), each said once.
	ASSERT_TRUE(PumpUntil([&] { return Host.Manager->LobbySocket && Ada.Manager->LobbySocket && Host.Manager->LobbySocket->Intake->NumShed > 0
		&& Ada.Manager->LobbySocket->Intake->NumShed > 0 && Log.CountMatching(TEXT("waits to be read: frames are shed")) >= 2; }, 60.0));

	// What comes after is taken: each guest's line, and a newcomer's join.
	for (int32 I = 0; I < int32(Guests.size()); ++I)
	{
		Guests[I]->Send(FString::Printf(TEXT(R"({"t":"chat","body":"small after %d"})"), I));
	}
	VornicRoomTests::FRelayGuest Newcomer(UTF8_TO_TCHAR(Room.Relay.Url().c_str()), Lobby, 30);
	ASSERT_TRUE(Newcomer.bWelcomed);
	const auto AllCame = [&](const FMember& Member) {
		return Member.Manager->Peers.Num() == 5 && Member.Lines(TEXT("small after 0")) == 1 && Member.Lines(TEXT("small after 1")) == 1
			&& Member.Lines(TEXT("small after 2")) == 1;
	};
	ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return AllCame(Host) && AllCame(Ada); },
		[&] {
			Room.Engine.Tick(1.0f / 60.0f);
			FGameThreadQueue::WaitForWork(0.005);
		}, 60.0));
	for (const FMember* Member : {&Host, &Ada})
	{
		EXPECT_GT(BigLines(*Member), 0);
		EXPECT_LT(BigLines(*Member), int32(Guests.size()) * EachSends);
	}
	const int32 Shed = Host.Manager->LobbySocket->Intake->NumShed + Ada.Manager->LobbySocket->Intake->NumShed;
	EXPECT_LT(Log.CountMatching(TEXT("waits to be read: frames are shed")), Shed) << "once a stretch, not once a frame";
	EXPECT_EQ(Log.CountMatching(TEXT("sends more than its share")), 0);
}

// Whom a lobby member believes: the host is known by its key only from the host's own account, the
// lobby state and commands are taken only from the host, chat-server control events only from the
// host in its room or the lobby service's account; and the host's session heartbeat runs at once,
// then every minute, until the service says the session is out of time.
#include "LobbyTestSupport.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"

#include "Containers/Ticker.h"
#include "Engine/GameInstance.h"
#include "Managers/VornicLoginManager.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>

using LobbyTests::Message;
using VornicTests::PumpUntil;

namespace
{
	// A guest's manager in a lobby whose host (user id 7, vouched for by the relay) is relay peer 1
	// and whose other guest (user id 9) is peer 2; this machine is peer 3.
	class LobbyGuest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// What the lobby asks of the web service (a session's package record) stays on this
			// machine and fails.
			Service.SetAnswerForAll(404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			ASSERT_NE(Manager, nullptr);
			Manager->LobbyGuid = LobbyTests::LobbyGuid;
			Manager->HostUserGuid = LobbyTests::HostGuid;
			FVornicCollabMember Host;
			Host.UserGuid = LobbyTests::HostGuid;
			Host.UserId = 7;
			Manager->Members.Add(LobbyTests::HostGuid, Host);
			Manager->HandleLobbyMessage(Message(Welcome()));
		}

		// The relay checked the host's token and says so; the other guest's it did not.
		virtual const TCHAR* Welcome() const
		{
			return TEXT(R"({"t":"welcome","id":3,"peers":[{"id":1,"uid":7,"verified":true,"name":"Host"},{"id":2,"uid":9,"verified":false,"name":"Eve"}]})");
		}

		void TearDown() override
		{
			Manager->LobbyGuid.Empty();
			FVornicRestAPI::Get().SetServerHostURL(FString());
		}

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine;
		UVornicCollabManager* Manager = nullptr;
	};
}

TEST_F(LobbyGuest, TheHostIsKnownByItsKeyOnlyFromTheHostsAccount)
{
	ASSERT_EQ(Manager->MyPeerId, 3);
	// Another member claims to be the host, with a key of its own, then with the host's key.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":2,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->HostPeerId, -1);
	EXPECT_TRUE(Manager->HostKey.IsEmpty());
	// A newcomer whose hello named the host's account, without the relay's word for it.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"join","peer":{"id":4,"uid":7,"name":"Host"}})")));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":4,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->HostPeerId, -1);
	EXPECT_TRUE(Manager->HostKey.IsEmpty());
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"leave","id":4})")));
	// The host's own round.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":1,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->HostPeerId, 1);
	EXPECT_EQ(Manager->HostKey, TEXT("k-host"));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":2,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->HostPeerId, 1);
	// Once the host has gone, another account that announces the host's key is still not the host.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"leave","id":1})")));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":2,"clientKey":"k-host"})")));
	EXPECT_NE(Manager->HostPeerId, 2);
}

namespace
{
	// The same lobby on a relay that lists its peers as the lobby protocol has them, without a word on
	// who it checked: the relay is then trusted with the accounts it lists.
	class LobbyGuestOfAListingRelay : public LobbyGuest
	{
	protected:
		const TCHAR* Welcome() const override
		{
			return TEXT(R"({"t":"welcome","id":3,"peers":[{"id":1,"uid":7,"name":"Host"},{"id":2,"uid":9,"name":"Eve"}]})");
		}
	};
}

TEST_F(LobbyGuestOfAListingRelay, TheHostListedUnderItsAccountIsKnownByItsKeyAndItsChatInvitationsLanguagesAndStateCount)
{
	// The welcome found no host yet: the wait for it runs.
	EXPECT_TRUE(Manager->bHostAway);
	// Another account's claim counts for nothing; the host's state waits for the host to be known.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":2,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->HostPeerId, -1);
	EXPECT_TRUE(Manager->HostKey.IsEmpty());
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"sync","from":1,"for":3,"state":{"modelGuid":"m-host","hostId":1}})")));
	EXPECT_TRUE(Manager->Model.Guid.IsEmpty());

	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":1,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->HostPeerId, 1);
	EXPECT_FALSE(Manager->bHostAway) << "the host's wait ended";
	EXPECT_EQ(Manager->Model.Guid, TEXT("m-host")) << "the host's held state applied";

	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"chat","from":1,"name":"Host","body":"hi"})")));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"chat","from":2,"name":"Eve","body":"me too"})")));
	ASSERT_EQ(Manager->ChatLines.Num(), 2);
	EXPECT_TRUE(Manager->ChatLines[0].bFromHost);
	EXPECT_FALSE(Manager->ChatLines[1].bFromHost);

	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:lang","from":1,"written":"de-DE","voice":"de"})")));
	EXPECT_EQ(Manager->WrittenLanguage, TEXT("de-DE"));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:invited","from":1,"list":[{"guid":"a1b2c3d4-0000-4000-8000-00000000000a","name":"Ivy","uid":12}]})")));
	EXPECT_NE(Manager->FindMember(TEXT("a1b2c3d4-0000-4000-8000-00000000000a")), nullptr);
	// What another member sends as the host's stays unheard.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:lang","from":2,"written":"fr-FR"})")));
	EXPECT_EQ(Manager->WrittenLanguage, TEXT("de-DE"));
}

// On a relay that lists peers as they say, Mallory says hello under the host's account while the
// host is away and claims first; the host comes back, and the two cannot be told apart: neither is
// the host, and the host's commands count from neither. Once one of them has left, the claim the
// other one made stands: Mallory's key kept from before the doubt does not keep the host out.
TEST_F(LobbyGuestOfAListingRelay, OfTwoPeersUnderTheHostsAccountTheOneThatStaysIsTakenByItsOwnClaim)
{
	struct FCase
	{
		const char* What;
		int32 Leaves;
		int32 Host;
		const TCHAR* Key;
	};
	const FCase Cases[] = {
		{"Mallory, who claimed first, leaves", 4, 5, TEXT("k-host")},
		{"the host leaves", 5, 4, TEXT("k-mal")},
	};
	for (const FCase& Case : Cases)
	{
		// This member (welcomed again, the host away) has not learnt the host's key yet.
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"welcome","id":3,"peers":[{"id":2,"uid":9,"name":"Eve"}]})")));
		Manager->HostKey.Empty();
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"join","peer":{"id":4,"uid":7,"name":"Host"}})")));
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":4,"clientKey":"k-mal","isHost":true,"hostKey":"k-mal"})")));
		ASSERT_EQ(Manager->HostPeerId, 4) << Case.What << ": alone under the account, she is the relay's word";
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"join","peer":{"id":5,"uid":7,"name":"Host"}})")));
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":5,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
		EXPECT_EQ(Manager->HostPeerId, -1) << Case.What;
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:lang","from":4,"written":"fr-FR"})")));
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:lang","from":5,"written":"de-DE"})")));
		EXPECT_TRUE(Manager->WrittenLanguage.IsEmpty()) << Case.What;

		Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"leave","id":%d})"), Case.Leaves)));
		EXPECT_EQ(Manager->HostPeerId, Case.Host) << Case.What;
		EXPECT_EQ(Manager->HostKey, Case.Key) << Case.What;
		EXPECT_FALSE(Manager->bHostAway) << Case.What << ": the lobby does not end";
		Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"leave","id":%d})"), Case.Host)));
	}
}
// A peer this member does not list is listed from the record its "collab:who" carries only on a
// relay that lists peers as they say, only when it claims to host under the host's account, and only
// while the list has room; under the relay's sender id, never as checked. Listed so, its claim makes
// it the host.
TEST_F(LobbyGuestOfAListingRelay, AHostsOwnRecordListsItOnlyWhereTheRelayWouldHave)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("1"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("1"));
	const FString Lists = TEXT(R"({"t":"welcome","id":3,"peers":[{"id":2,"uid":9,"name":"Eve"}]})");
	const FString Claim = TEXT(R"({"t":"ev","kind":"collab:who","from":6,"clientKey":"k-host","isHost":true,"hostKey":"k-host","peer":)");
	const FString Record = TEXT(R"({"id":99,"uid":7,"name":"Hosting","verified":true}})");
	struct FCase
	{
		const char* What;
		FString Welcome;
		FString Who;
		bool bListed;
	};
	const FCase Cases[] = {
		{"the host's claim on a relay that lists", Lists, Claim + Record, true},
		{"on a relay that vouches", TEXT(R"({"t":"welcome","id":3,"peers":[{"id":2,"uid":9,"verified":false}]})"), Claim + Record, false},
		{"another account's record", Lists, Claim + TEXT(R"({"uid":9}})"), false},
		{"no claim to host", Lists, TEXT(R"({"t":"ev","kind":"collab:who","from":6,"clientKey":"k-host","peer":)") + Record, false},
		{"a list without room", TEXT(R"({"t":"welcome","id":3,"peers":[{"id":2,"uid":9},{"id":4,"uid":7}]})"), Claim + Record, false},
	};
	for (const FCase& Case : Cases)
	{
		Manager->HandleLobbyMessage(Message(Case.Welcome));
		Manager->HostKey.Empty();
		Manager->HandleLobbyMessage(Message(Case.Who));
		const FVornicRelayPeer* Host = Manager->Peers.FindByPredicate([](const FVornicRelayPeer& Peer) { return Peer.Id == 6; });
		ASSERT_EQ(Host != nullptr, Case.bListed) << Case.What;
		EXPECT_EQ(Manager->HostPeerId, Case.bListed ? 6 : -1) << Case.What;
		EXPECT_FALSE(Manager->IsListedPeer(99)) << Case.What;
		if (Host)
		{
			EXPECT_EQ(Host->Uid, 7);
			EXPECT_FALSE(Host->bVerified);
			EXPECT_EQ(Host->Name, TEXT("Hosting"));
		}
		Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"leave","id":6})")));
	}
}

// The scene ticket names the lobby host's account even when the host's member record no longer
// carries it (the chat server's news of the host rejoining came without an id, or the record is
// gone): the account the relay lists the known host under stands for it.
TEST_F(LobbyGuest, TheTicketCarriesTheHostsAccountWhenTheHostsMemberRecordHasNone)
{
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":1,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	ASSERT_EQ(Manager->HostPeerId, 1);
	FVornicXMPPSender Host;
	Host.UserId = LobbyTests::HostGuid;
	Host.bFromRoom = true;
	const FString Package = TEXT("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d");
	struct FCase
	{
		const char* What;
		TFunction<void()> Lose;
	};
	const FCase Cases[] = {
		{"the record came again without an id",
			[&] {
				Manager->HandleWebCollabXmpp(TEXT("web_collab_member_joined"),
					Message(FString::Printf(TEXT(R"({"user":{"guid":"%s","name":"Host"}})"), LobbyTests::HostGuid)), true, FDateTime::UtcNow(), Host);
			}},
		{"the record is gone", [&] { Manager->Members.Remove(LobbyTests::HostGuid); }},
	};
	int32 Launch = 0;
	for (const FCase& Case : Cases)
	{
		Case.Lose();
		Manager->CurrentLaunchKey.Empty();
		Manager->CurrentLaunch.Reset();
		Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"ev","kind":"collab:start","from":1,"guid":"%s","version":"v%d"})"), *Package, ++Launch)));
		ASSERT_TRUE(Manager->CurrentLaunch.IsSet()) << Case.What;
		EXPECT_EQ(Manager->CurrentLaunch->HostUserId, 7) << Case.What;
	}
}

TEST_F(LobbyGuest, LobbyStateAndCommandsCountOnlyFromTheHost)
{
	// A state that comes before its sender is known waits; a guest's is dropped when the host is known.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"sync","from":1,"for":3,"state":{"modelGuid":"m-host","hostId":1}})")));
	EXPECT_TRUE(Manager->Model.Guid.IsEmpty());
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":1,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	EXPECT_EQ(Manager->Model.Guid, TEXT("m-host"));
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"sync","from":2,"for":3,"state":{"modelGuid":"m-eve","hostId":2,"hostKey":"k-eve"}})")));
	EXPECT_EQ(Manager->Model.Guid, TEXT("m-host"));
	EXPECT_EQ(Manager->HostPeerId, 1);

	// Commands of a guest change nothing; the host's do.
	for (const TCHAR* Forged : {TEXT(R"({"t":"ev","kind":"collab:host","from":2,"hostId":2})"), TEXT(R"({"t":"ev","kind":"collab:model","from":2,"modelGuid":"m-eve"})"),
			 TEXT(R"({"t":"ev","kind":"collab:kick","from":2,"target":3})"), TEXT(R"({"t":"ev","kind":"collab:closed","from":2})")})
	{
		Manager->HandleLobbyMessage(Message(Forged));
		EXPECT_TRUE(Manager->IsInLobby()) << TCHAR_TO_UTF8(Forged);
		EXPECT_EQ(Manager->HostPeerId, 1) << TCHAR_TO_UTF8(Forged);
		EXPECT_EQ(Manager->Model.Guid, TEXT("m-host")) << TCHAR_TO_UTF8(Forged);
	}
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:model","from":1,"modelGuid":"m-next"})")));
	EXPECT_EQ(Manager->Model.Guid, TEXT("m-next"));
	// The host kicks the other guest: it is gone from the relay peers, this machine stays.
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:kick","from":1,"target":2})")));
	EXPECT_TRUE(Manager->IsInLobby());
	EXPECT_FALSE(Manager->Peers.ContainsByPredicate([](const FVornicRelayPeer& Peer) { return Peer.Id == 2; }));
}

TEST_F(LobbyGuest, ChatControlEventsCountOnlyFromTheHostInItsRoomOrTheService)
{
	const TSharedRef<FJsonObject> Body = Message(FString::Printf(TEXT(R"({"lobby_guid":"%s"})"), LobbyTests::LobbyGuid));
	struct FCase
	{
		FString UserId;
		bool bFromRoom;
	};
	// A guest in the room, the host outside it, and an account that only names the host.
	for (const FCase& Case : {FCase{TEXT("a1b2c3d4-0000-4000-8000-000000000009"), true}, FCase{LobbyTests::HostGuid, false}, FCase{TEXT("lobby-service"), true}})
	{
		FVornicXMPPSender Sender;
		Sender.UserId = Case.UserId;
		Sender.bFromRoom = Case.bFromRoom;
		Manager->HandleWebCollabXmpp(TEXT("web_collab_lobby_ended"), Body, Case.bFromRoom, FDateTime::UtcNow(), Sender);
		EXPECT_TRUE(Manager->IsInLobby()) << TCHAR_TO_UTF8(*Case.UserId);
	}
	FVornicXMPPSender Host;
	Host.UserId = LobbyTests::HostGuid;
	Host.bFromRoom = true;
	Manager->HandleWebCollabXmpp(TEXT("web_collab_lobby_ended"), Body, true, FDateTime::UtcNow(), Host);
	EXPECT_FALSE(Manager->IsInLobby());
}

namespace
{
	// Frames of the core ticker on the manual clock; the web answers arrive on the game-thread queue.
	struct FHostOnTheClock
	{
		FHostOnTheClock()
		{
			FPlatformTime::EnableManualClock();
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			// A viewer game instance shut down before turns the answers off.
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			Manager->LobbyGuid = LobbyTests::LobbyGuid;
			Manager->bIsHost = true;
		}
		~FHostOnTheClock()
		{
			Manager->LobbyGuid.Empty();
			FVornicRestAPI::Get().SetServerHostURL(FString());
			FPlatformTime::DisableManualClock();
		}

		int32 Heartbeats() const
		{
			int32 Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
			{
				Count += Request.Target == "/lobby/web/session/heartbeat";
			}
			return Count;
		}

		void Advance(double Seconds)
		{
			FPlatformTime::AdvanceManualClock(Seconds);
			FTSTicker::GetCoreTicker().Tick(float(Seconds));
		}

		// Lets the requests in flight arrive and be answered.
		void Settle(int32 Expected)
		{
			EXPECT_TRUE(PumpUntil([&] {
				FTSTicker::GetCoreTicker().Tick(0.0f);
				return Heartbeats() >= Expected;
			}));
			PumpUntil([] { return false; }, 0.2);
		}

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine;
		UVornicCollabManager* Manager = nullptr;
	};
}

TEST(LobbyHeartbeat, BeatsAtOnceThenEveryMinuteAndOutOfTimeEndsTheSession)
{
	FHostOnTheClock Host;
	Host.Manager->BeginBilling();
	Host.Settle(1);
	EXPECT_EQ(Host.Heartbeats(), 1);
	Host.Advance(59.5);
	Host.Settle(1);
	EXPECT_EQ(Host.Heartbeats(), 1);
	Host.Advance(0.6);
	Host.Settle(2);
	EXPECT_EQ(Host.Heartbeats(), 2);
	EXPECT_TRUE(Host.Manager->IsInLobby());

	// The service says the session's time is used up: the session ends for everybody and the host
	// leaves the lobby.
	Host.Service.SetAnswer("POST", "/lobby/web/session/heartbeat", 200, R"({"status":false,"status_code":"E_004008"})");
	Host.Advance(60.1);
	Host.Settle(3);
	EXPECT_TRUE(PumpUntil([&] { return !Host.Manager->IsInLobby(); }, 5.0));
	bool bEnded = false;
	for (const VornicTest::FWebServiceRequest& Request : Host.Service.Requests())
	{
		bEnded |= Request.Target == "/lobby/web/session/end";
	}
	EXPECT_TRUE(bEnded);
	// No more beats after the end.
	Host.Advance(120.0);
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Host.Heartbeats(), 3);
}

TEST(LobbyCreate, CreatingCarriesTheNetworkVersionAndARefusalLeavesNoLobby)
{
	VornicTest::FWebServiceStandIn Service;
	FTestWorld Engine;
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	Engine.GetGameInstance()->GetSubsystem<UVornicLoginManager>()->SetSignedInUser(true, TEXT("host@example.com"), TEXT("Host"),
		TOptional<FDataOrganizationInfo>(), TEXT("u-1"));
	TArray<TPair<bool, FString>> Outcomes;
	Manager->OnCreateLobbyComplete.AddLambda([&Outcomes](bool bOk, const FString& Code) { Outcomes.Emplace(bOk, Code); });

	Manager->CreateLobby(FString(), {}, FString());
	ASSERT_TRUE(PumpUntil([&] { return Outcomes.Num() == 1; }));
	EXPECT_TRUE(Outcomes[0].Key);
	EXPECT_EQ(Manager->LobbyGuid, LobbyTests::LobbyGuid);
	EXPECT_TRUE(Manager->bIsHost);
	bool bVersioned = false;
	for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
	{
		bVersioned |= Request.Target == "/lobby/web/create" && !Request.Header("Network-Version").empty();
	}
	EXPECT_TRUE(bVersioned);
	Manager->LeaveLobbyImpl(true, nullptr, false);

	// A full lobby: no lobby, the code reported.
	Service.SetAnswer("POST", "/lobby/web/create", 200, R"({"status":false,"status_code":"E_004042"})");
	Manager->CreateLobby(FString(), {}, FString());
	ASSERT_TRUE(PumpUntil([&] { return Outcomes.Num() == 2; }));
	EXPECT_EQ(Outcomes[1], (TPair<bool, FString>(false, TEXT("E_004042"))));
	EXPECT_FALSE(Manager->IsInLobby());
	FVornicRestAPI::Get().SetServerHostURL(FString());
	Engine.GetGameInstance()->GetSubsystem<UVornicLoginManager>()->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
}

TEST(LobbyPaths, OnlyGuidTextReachesARequestPath)
{
	VornicTest::FWebServiceStandIn Service;
	FTestWorld Engine;
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	for (const TCHAR* Id : {TEXT("../../user/delete"), TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0/../x"), TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0")})
	{
		Manager->LobbyGuid = Id;
		Manager->RefreshSeats();
	}
	ASSERT_TRUE(PumpUntil([&] { return !Service.Requests().empty(); }));
	PumpUntil([] { return false; }, 0.3);
	const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
	ASSERT_EQ(Requests.size(), 1u);
	EXPECT_EQ(Requests[0].Target, "/lobby/web/seats/0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
	Manager->LobbyGuid.Empty();
	FVornicRestAPI::Get().SetServerHostURL(FString());
}

TEST_F(LobbyGuest, TheStartOpensThePackageOnceWhicheverNewsComesFirst)
{
	Manager->HandleLobbyMessage(Message(TEXT(R"({"t":"ev","kind":"collab:who","from":1,"clientKey":"k-host","isHost":true,"hostKey":"k-host"})")));
	ASSERT_EQ(Manager->HostPeerId, 1);
	int32 Openings = 0;
	Manager->OnSessionOpening.AddLambda([&Openings] { ++Openings; });
	const FString Package = TEXT("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d");
	const FString Version = TEXT("11111111-2222-4333-8444-555555555555");
	const TSharedRef<FJsonObject> Relayed =
		Message(FString::Printf(TEXT(R"({"t":"ev","kind":"collab:start","from":1,"guid":"%s","version":"%s","lang":"de-DE"})"), *Package, *Version));
	const TSharedRef<FJsonObject> Chat = Message(FString::Printf(TEXT(R"({"guid":"%s","version":"%s","lang":"de-DE"})"), *Package, *Version));
	FVornicXMPPSender Host;
	Host.UserId = LobbyTests::HostGuid;
	Host.bFromRoom = true;

	// A guest's start opens nothing.
	Manager->HandleLobbyMessage(Message(FString::Printf(TEXT(R"({"t":"ev","kind":"collab:start","from":2,"guid":"%s"})"), *Package)));
	EXPECT_EQ(Openings, 0);
	for (const bool bRelayFirst : {true, false})
	{
		Manager->CurrentLaunchKey.Empty();
		Manager->CurrentLaunch.Reset();
		const int32 Before = Openings;
		for (int32 Step = 0; Step < 2; ++Step)
		{
			if ((Step == 0) == bRelayFirst)
			{
				Manager->HandleLobbyMessage(Relayed);
			}
			else
			{
				Manager->HandleWebCollabXmpp(TEXT("web_collab_session_started"), Chat, true, FDateTime::UtcNow(), Host);
			}
		}
		EXPECT_EQ(Openings, Before + 1) << bRelayFirst;
		ASSERT_TRUE(Manager->CurrentLaunch.IsSet());
		// The guest's ticket: the lobby's scene room, the host's user id, no token.
		EXPECT_EQ(Manager->CurrentLaunch->RoomId, FString(LobbyTests::LobbyGuid) + TEXT("-3d"));
		EXPECT_EQ(Manager->CurrentLaunch->HostUserId, 7);
		EXPECT_FALSE(Manager->CurrentLaunch->bHost);
		EXPECT_TRUE(Manager->CurrentLaunch->AccessToken.IsEmpty());
		EXPECT_EQ(Manager->SessionLanguage, TEXT("de-DE"));
	}
}

// A member who joined a running session opens its package when the wait for the host's news ends:
// the package the lobby service named, asked of the web service by its GUID.
TEST_F(LobbyGuest, ALateJoinOpensTheRunningSessionsPackage)
{
	const FString Package = TEXT("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d");
	Manager->PendingLateJoin = Package;
	Manager->HandleLateJoinWaitElapsed(5.0f);
	ASSERT_TRUE(Manager->CurrentLaunch.IsSet());
	EXPECT_EQ(Manager->CurrentLaunch->PackageGuid, Package);
	EXPECT_TRUE(Manager->PendingLateJoin.IsEmpty());
	const std::string Asked = "/item/display/" + std::string(TCHAR_TO_UTF8(*Package));
	EXPECT_TRUE(PumpUntil([&] {
		const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
		return std::any_of(Requests.begin(), Requests.end(), [&](const VornicTest::FWebServiceRequest& Request) { return Request.Target == Asked; });
	}, 10.0));
}

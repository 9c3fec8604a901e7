// Three viewer processes in one lobby, each with its own sign-in, chat connection and lobby relay
// socket: the lobby service's stand-in, a local prosody and the test relay between them. Each
// process is driven by console commands on its standard input, as a script would.
#include "LobbyProcessesFixture.h"
#include "SilentPort.h"

#include <algorithm>
#include <chrono>
#include <thread>

using VornicIntegration::FViewerProcess;
using VornicIntegration::LobbyId;
using VornicIntegration::LobbyUsers;

namespace
{
	class LobbyProcessesBase : public VornicIntegration::FLobbyProcessesTest
	{
	protected:
		using FLobbyProcessesTest::FLobbyProcessesTest;

		// Ann creates the lobby and Bob joins it: each lists the other, Ann as host.
		void AnnHostsAndBobJoins(std::unique_ptr<FViewerProcess>& Ann, std::unique_ptr<FViewerProcess>& Bob)
		{
			const std::string Lobby = "Lobby " + LobbyId;
			Ann = SignedIn(LobbyUsers[0]);
			Ann->Send("vornic.Collab.CreateLobby");
			ASSERT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host]\n", 60), "") << Ann->Output();
			Bob = SignedIn(LobbyUsers[1]);
			Bob->Send("vornic.Collab.JoinLobby " + LobbyId);
			ASSERT_NE(Bob->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=2: Bob#2, Ann#1[host]\n", 60), "") << Bob->Output();
			ASSERT_NE(Ann->PollFor("vornic.Collab.Members", "Ann#1[host], Bob#2\n", 60), "") << Ann->Output();
		}
	};

	// The lobby on either kind of relay.
	class LobbyProcesses : public LobbyProcessesBase, public ::testing::WithParamInterface<VornicIntegration::ERelayKind>
	{
	protected:
		LobbyProcesses() : LobbyProcessesBase(GetParam()) {}
	};

	// The lobby on a relay that checks tokens, where a hello's account proves nothing by itself.
	class LobbyOnACheckingRelay : public LobbyProcessesBase
	{
	};
}

INSTANTIATE_TEST_SUITE_P(Both, LobbyProcesses, ::testing::Values(VornicIntegration::ERelayKind::Vouching, VornicIntegration::ERelayKind::Listing),
	VornicIntegration::RelayKindName);

// Ann creates the lobby, Bob and Cyd join it: each sees the others arrive, Ann as host, and Ann's chat
// line reaches them as the host's. Bob's viewer is stopped: it shuts down cleanly and the others see
// him gone, while Cyd stays in the lobby with Ann its host. No password reaches a log.
TEST_P(LobbyProcesses, MembersArriveKnowTheHostAndADepartureReachesTheOthers)
{
	const std::string Lobby = "Lobby " + LobbyId;
	std::unique_ptr<FViewerProcess> Ann;
	std::unique_ptr<FViewerProcess> Bob;
	ASSERT_NO_FATAL_FAILURE(AnnHostsAndBobJoins(Ann, Bob));
	Ann->Send("vornic.Collab.Chat Welcome aboard");
	EXPECT_NE(Bob->PollFor("vornic.Collab.Chat", "Ann[host]: Welcome aboard", 60), "") << Bob->Output();

	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=3: Cyd#3, Ann#1[host], Bob#2\n", 60), "") << Cyd->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", "Ann#1[host], Bob#2, Cyd#3\n", 60), "") << Ann->Output();
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", "Bob#2, Ann#1[host], Cyd#3\n", 60), "") << Bob->Output();

	Bob->Terminate();
	EXPECT_EQ(Bob->WaitForExit(60), 0) << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host], Cyd#3\n", 60), "") << Ann->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=3: Cyd#3, Ann#1[host]\n", 60), "") << Cyd->Output();

	ExpectNoPasswords({Ann.get(), Bob.get(), Cyd.get()});
}

// Ann's chat server never answers, so her sign-in takes over her record only when the chat sign-in
// gives up, well after the identity reports her signed in and she has created the lobby. Her hello
// waits for the record: the relay hears her name and id, and Bob lists her as Ann, the host,
// matched to her seat.
TEST_P(LobbyProcesses, AHostWhoseSignInCompletesAfterTheLobbyOpensIsKnownByNameAndId)
{
	// A chat server that never answers: a chat sign-in there runs until it gives up.
	const VornicTest::FSilentPort SilentChat;
	ASSERT_GT(SilentChat.Port, 0);
	const std::string Lobby = "Lobby " + LobbyId;
	std::unique_ptr<FViewerProcess> Ann = SignedIn(LobbyUsers[0], {}, SilentChat.Port);
	Ann->Send("vornic.Collab.CreateLobby");
	ASSERT_TRUE(Ann->WaitFor("The lobby relay's hello waits for the signed-in user's profile", 60)) << Ann->Output();
	EXPECT_TRUE(Relay.Hellos().empty());
	ASSERT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host]\n", 90), "") << Ann->Output();
	const std::vector<std::string> Hellos = Relay.Hellos();
	ASSERT_EQ(Hellos.size(), 1u);
	EXPECT_NE(Hellos[0].find("\"name\":\"Ann\""), std::string::npos) << Hellos[0];
	EXPECT_NE(Hellos[0].find("\"uid\":7"), std::string::npos) << Hellos[0];

	std::unique_ptr<FViewerProcess> Bob = SignedIn(LobbyUsers[1]);
	Bob->Send("vornic.Collab.JoinLobby " + LobbyId);
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=2: Bob#2, Ann#1[host]\n", 60), "") << Bob->Output();
	ExpectNoPasswords({Ann.get(), Bob.get()});
}

namespace
{
	// The text of a string field of a JSON text ("key":"value"), empty when it has none.
	std::string StringOf(const std::string& Json, const std::string& Key)
	{
		const std::string Start = "\"" + Key + "\":\"";
		const size_t At = Json.find(Start);
		if (At == std::string::npos)
		{
			return std::string();
		}
		const size_t From = At + Start.size();
		return Json.substr(From, Json.find('"', From) - From);
	}

	// How many frames the relay took from the member of that id in the room after the first Skip
	// frames of its log, that hold every one of Parts.
	size_t FramesFrom(const VornicTest::FWebSocketRelayServer& Relay, const std::string& Room, int Id, size_t Skip, const std::vector<std::string>& Parts)
	{
		const std::vector<std::string> Log = Relay.FrameLog();
		const std::string Prefix = "from " + Room + "#" + std::to_string(Id) + " ";
		size_t Count = 0;
		for (size_t I = std::min(Skip, Log.size()); I < Log.size(); ++I)
		{
			bool bAll = Log[I].rfind(Prefix, 0) == 0;
			for (const std::string& Part : Parts)
			{
				bAll = bAll && Log[I].find(Part) != std::string::npos;
			}
			Count += bAll ? 1 : 0;
		}
		return Count;
	}
}

// Eve's own socket says hello to the lobby's relay room with Ann's account id, learns Ann's key
// from the answers to her announcement and repeats it as the host's, then kicks Bob, names herself
// host and closes the lobby; Bob stays, with Ann his host. Two thousand more announcements bring no
// further answer from anyone.
TEST_F(LobbyOnACheckingRelay, AGuestSayingHelloWithTheHostsAccountChangesNothingAndItsAnnouncementsAreAnsweredOnce)
{
	const std::string Lobby = "Lobby " + LobbyId;
	std::unique_ptr<FViewerProcess> Ann;
	std::unique_ptr<FViewerProcess> Bob;
	ASSERT_NO_FATAL_FAILURE(AnnHostsAndBobJoins(Ann, Bob));

	VornicTest::FWebSocketTestClient Eve(Relay.Url());
	ASSERT_TRUE(Eve.Connected());
	Eve.Send(R"({"t":"hello","room":")" + LobbyId + R"(","name":"Eve","lobby":")" + LobbyId + R"(","uid":7})");
	ASSERT_NE(Eve.WaitFor("\"welcome\"", 30), "");
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", "#3", 60), "") << Bob->Output();
	const size_t Start = Relay.FrameLog().size();
	Eve.Send(R"({"t":"ev","kind":"collab:who","clientKey":"k-eve","isHost":false,"hostKey":"","versionOk":true})");
	const std::string HostWho = Eve.WaitFor("\"isHost\":true", 30);
	const std::string Key = StringOf(HostWho, "hostKey");
	ASSERT_FALSE(Key.empty()) << HostWho;

	Eve.Send(R"({"t":"ev","kind":"collab:who","clientKey":")" + Key + R"(","isHost":true,"hostKey":")" + Key + R"(","versionOk":true,"reply":true})");
	Eve.Send(R"({"t":"ev","kind":"collab:kick","target":2})");
	Eve.Send(R"({"t":"ev","kind":"collab:host","hostId":3})");
	Eve.Send(R"({"t":"ev","kind":"collab:closed"})");
	for (int I = 0; I < 2000; ++I)
	{
		Eve.Send(R"({"t":"ev","kind":"collab:who","clientKey":"k-eve","isHost":false,"hostKey":"","versionOk":true})");
	}
	// A newcomer after all of it: once each member has greeted him, it has read everything before.
	VornicTest::FWebSocketTestClient Fay(Relay.Url());
	ASSERT_TRUE(Fay.Connected());
	Fay.Send(R"({"t":"hello","room":")" + LobbyId + R"(","name":"Fay","lobby":")" + LobbyId + R"("})");
	ASSERT_NE(Fay.WaitFor("\"welcome\"", 30), "");
	for (int Member : {1, 2})
	{
		const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(120);
		while (FramesFrom(Relay, LobbyId, Member, Start, {"collab:audio"}) == 0 && VornicIntegration::Clock::now() < Deadline)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		EXPECT_EQ(FramesFrom(Relay, LobbyId, Member, Start, {"collab:who", "\"reply\":true"}), 1u) << "member " << Member;
	}
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=2: Bob#2, Ann#1[host]", 30), "") << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host], Bob#2", 30), "") << Ann->Output();
	const std::string BobMembers = Bob->PollFor("vornic.Collab.Members", Lobby, 30);
	EXPECT_EQ(BobMembers.find("[host]"), BobMembers.rfind("[host]")) << BobMembers;
}

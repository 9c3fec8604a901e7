// Three viewer processes in one lobby, each with its own sign-in, chat connection and lobby relay
// socket: the lobby service's stand-in, a local prosody and the test relay between them. Each
// process is driven by console commands on its standard input, as a script would.
#include "LobbyProcessesFixture.h"

using VornicIntegration::FViewerProcess;
using VornicIntegration::LobbyId;
using VornicIntegration::LobbyUsers;

namespace
{
	class LobbyProcesses : public VornicIntegration::FLobbyProcessesTest
	{
	};
}

// Ann creates the lobby, Bob and Cyd join it: each sees the others arrive, Ann as host. Bob's viewer
// is stopped: it shuts down cleanly and the others see him gone. No password reaches a log.
TEST_F(LobbyProcesses, MembersArriveAndADepartureReachesTheOthers)
{
	const std::string Lobby = "Lobby " + LobbyId;
	std::unique_ptr<FViewerProcess> Ann = SignedIn(LobbyUsers[0]);
	Ann->Send("vornic.Collab.CreateLobby");
	ASSERT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host]\n", 60), "") << Ann->Output();

	std::unique_ptr<FViewerProcess> Bob = SignedIn(LobbyUsers[1]);
	Bob->Send("vornic.Collab.JoinLobby " + LobbyId);
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=2: Bob#2, Ann#1[host]\n", 60), "") << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", "Ann#1[host], Bob#2\n", 60), "") << Ann->Output();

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

// Three viewer processes in one lobby, each with its own sign-in, chat connection and lobby relay
// socket: the lobby service's stand-in, a local prosody and the test relay between them. Each
// process is driven by console commands on its standard input, as a script would.
#include "LobbyProcessesFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using VornicIntegration::FViewerProcess;
using VornicIntegration::LobbyId;
using VornicIntegration::LobbyUsers;

namespace
{
	class LobbyProcesses : public VornicIntegration::FLobbyProcessesTest
	{
	};

	// A chat server that never answers: a loopback port that takes connections and says nothing,
	// so a chat sign-in there runs until it gives up.
	struct FSilentChatPort
	{
		FSilentChatPort()
		{
			Socket = ::socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			socklen_t Length = sizeof(Address);
			if (Socket >= 0 && ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 && ::listen(Socket, 8) == 0 &&
				::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
			{
				Port = ntohs(Address.sin_port);
			}
		}
		~FSilentChatPort()
		{
			if (Socket >= 0)
			{
				::close(Socket);
			}
		}
		int Socket = -1;
		int Port = 0;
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

// Ann's chat server never answers, so her sign-in takes over her record only when the chat sign-in
// gives up, well after the identity reports her signed in and she has created the lobby. Her hello
// waits for the record: the relay hears her name and id, and Bob lists her as Ann, the host,
// matched to her seat.
TEST_F(LobbyProcesses, AHostWhoseSignInCompletesAfterTheLobbyOpensIsKnownByNameAndId)
{
	const FSilentChatPort SilentChat;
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

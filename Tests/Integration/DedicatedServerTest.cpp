// A dedicated server and viewers that join it: processes of the viewer executable talking over the
// TCP net driver on 127.0.0.1, the server watched by a local health-check watcher.
#include "HealthCheckPeer.h"
#include "LobbyProcessesFixture.h"
#include "SilentPort.h"
#include "ViewerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using VornicIntegration::Clock;
using VornicIntegration::Count;
using VornicIntegration::FTestFolder;
using VornicIntegration::FViewerOptions;
using VornicIntegration::FViewerProcess;

TEST(DedicatedServer, AViewerJoinsOverTcpAndTheWatcherStopsTheServer)
{
	FTestFolder Folder;
	ASSERT_FALSE(Folder.Path.empty());
	VornicTest::FHealthCheckPeer Watcher;
	// The engine's usual switch on the normal executable; the system picks a free port.
	FViewerProcess Server(Folder.Path / "server", {"/Game/Maps/BasicLevel?bindaddr=127.0.0.1", "-server", "-port=0", "-Unattended"},
		FViewerOptions{{{"Game", "[/Script/VornicRIZiziri.VornicViewerGameMode]\nHealthCheckPort=" + std::to_string(Watcher.Port()) + "\n"}}, {}, false});
	ASSERT_TRUE(Server.Started());
	ASSERT_TRUE(Server.WaitFor("IpNetDriver listening on 127.0.0.1:", 60)) << Server.Output();
	std::smatch Match;
	const std::string Started = Server.Output();
	ASSERT_TRUE(std::regex_search(Started, Match, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << Started;
	const std::string Address = "127.0.0.1:" + Match[1].str();
	EXPECT_NE(Started.find("Running as a dedicated server"), std::string::npos) << Started;

	// Only a dedicated server reports to the watcher.
	const auto Deadline = Clock::now() + std::chrono::seconds(30);
	while (!Watcher.IsConnected() && Clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	ASSERT_TRUE(Watcher.IsConnected()) << Server.Output();
	// No player of its own: nobody has been placed in its world before a viewer joins.
	EXPECT_EQ(Server.Output().find("FindPlayerStart"), std::string::npos) << Server.Output();

	FViewerProcess Client(Folder.Path / "client", {Address, "-Unattended", "-nullrhi"});
	ASSERT_TRUE(Client.Started());
	ASSERT_TRUE(Server.WaitFor("Join succeeded", 60)) << Server.Output() << "\n----\n" << Client.Output();
	ASSERT_TRUE(Client.WaitFor("LoadMap: " + Address + "//Game/Maps/BasicLevel", 60)) << Client.Output();
	EXPECT_EQ(Count(Server.Output(), "Join succeeded"), 1u) << Server.Output();

	// The watcher's command ends the server normally; the viewer sees it go and returns to its portal.
	Watcher.Send("Shutdown");
	EXPECT_EQ(Server.WaitForExit(60), 0) << Server.Output();
	EXPECT_TRUE(Client.WaitFor("LoadMap: /Game/Maps/ZudeRuruDizuz", 60, "ConnectionLost")) << Client.Output();
}

namespace
{
	using VornicIntegration::FLobbyUser;
	using VornicIntegration::LobbyUsers;

	const FLobbyUser& Ann = LobbyUsers[0];
	const FLobbyUser& Bob = LobbyUsers[1];
	const FLobbyUser& Cyd = LobbyUsers[2];

	// A dedicated server whose game-server description names Ann's account ("u-1") as its session's
	// host, and signed-in viewers that join it. The server asks the web service whose account the
	// token of a viewer that asks to host is.
	class DedicatedServerHost : public VornicIntegration::FLobbyProcessesTest
	{
	protected:
		// The server, its web service at Origin; it waits CheckSeconds at most for the service's answer,
		// a client has HandshakeSeconds (0: the default) from its connection to its login, and it may
		// admit only players whose account the service confirms.
		void StartServer(const std::string& Origin, int CheckSeconds = 30, int HandshakeSeconds = 0, bool bOnlyConfirmed = false)
		{
			const std::filesystem::path Description = Folder.Path / "server.json";
			std::ofstream(Description) << R"({"labels":{},"annotations":{"vornic.dev/sdk-host":"u-1"}})";
			FViewerOptions ServerOptions;
			ServerOptions.Environment["VORNIC_REST_API_HOST"] = Origin;
			ServerOptions.Settings["Game"] = "[/Script/VornicRIZiziri.VornicViewerGameMode]\nHealthCheckPort=" + std::to_string(Watcher.Port()) +
				"\nJoiningAccountCheckSeconds=" + std::to_string(CheckSeconds) + "\nbAdmitOnlyConfirmedAccounts=" + (bOnlyConfirmed ? "True" : "False") + "\n";
			if (HandshakeSeconds > 0)
			{
				ServerOptions.Settings["Engine"] = "[/Script/Net.GameNetDriver]\nHandshakeTimeoutSeconds=" + std::to_string(HandshakeSeconds) + "\n";
			}
			Server = std::make_unique<FViewerProcess>(Folder.Path / "server",
				std::vector<std::string>{"/Game/Maps/BasicLevel?bindaddr=127.0.0.1", "-server", "-port=0", "-Unattended", "-serverjson=" + Description.string()},
				ServerOptions);
			ASSERT_TRUE(Server->WaitFor("IpNetDriver listening on 127.0.0.1:", 60)) << Server->Output();
			std::smatch Match;
			const std::string Started = Server->Output();
			ASSERT_TRUE(std::regex_search(Started, Match, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << Started;
			Address = "127.0.0.1:" + Match[1].str();
		}

		// A viewer signed in as the user that opens the server (asking to host, or not); it returns
		// once the viewer sees as many players as given (itself among them).
		std::unique_ptr<FViewerProcess> Join(const FLobbyUser& User, const FViewerOptions& ViewerOptions, int Players, bool bAsHost = true)
		{
			auto Viewer = SignedInWith(User, ViewerOptions);
			Viewer->Send("open " + Address + (bAsHost ? "?bIsHost" : ""));
			EXPECT_NE(Viewer->PollFor("vornic.GameServer.Players", "Players " + std::to_string(Players) + ":", 90), "")
				<< Viewer->Output() << "\n----\n" << Server->Output();
			return Viewer;
		}

		// The viewer's last report of the players, taken after the server handled its earlier commands.
		static std::string Players(FViewerProcess& Viewer, const std::string& Wanted)
		{
			return Viewer.PollFor("vornic.GameServer.Players", Wanted, 30);
		}

		VornicTest::FHealthCheckPeer Watcher;
		std::unique_ptr<FViewerProcess> Server;
		std::string Address;
	};
}

TEST_F(DedicatedServerHost, TheHostsSwitchesActAndAGuestNamingTheHostsAccountIsAGuest)
{
	// Bob's own web service says that his token is Ann's account, so his viewer joins naming "u-1";
	// the server's web service knows the token as Bob's.
	VornicTest::FWebServiceStandIn Lying;
	Lying.SetAnswerWhenBodyHas("POST", "/user/v4/login", Bob.Email, 200,
		R"({"status":true,"user_guid":"u-1","access_token":")" + Bob.Token + R"(","jabber_user":")" + Bob.Guid + R"(@localhost","jabber_password":")" +
			Bob.Guid + R"(-pw"})");
	Lying.AddAccount(Bob.Token, Ann.Guid, Ann.Name, Bob.Email, Ann.UserId);
	Lying.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
	FViewerOptions BobsOptions = Options();
	BobsOptions.Environment["VORNIC_REST_API_HOST"] = Lying.Origin();

	StartServer(Web.Origin());
	ASSERT_FALSE(Address.empty());
	auto AnnsViewer = Join(Ann, Options(), 1);
	EXPECT_NE(Players(*AnnsViewer, "Players 1: u-1[host]"), "") << AnnsViewer->Output() << "\n----\n" << Server->Output();
	auto BobsViewer = Join(Bob, BobsOptions, 2);
	EXPECT_NE(Players(*BobsViewer, "Players 2: u-1[host], - | me interact=1 mic=1"), "") << BobsViewer->Output() << "\n----\n" << Server->Output();
	// A signed-in player who does not ask to host names no account: its token stays on its machine.
	auto CydsViewer = Join(Cyd, Options(), 3, false);
	EXPECT_NE(Players(*CydsViewer, "Players 3: u-1[host], -, - | me interact=1 mic=1"), "") << CydsViewer->Output() << "\n----\n" << Server->Output();

	// The guest's switches are refused.
	BobsViewer->Send("vornic.GameServer.AllowMic 0");
	BobsViewer->Send("vornic.GameServer.AllowControl 0");
	EXPECT_TRUE(Server->WaitFor("Control switch refused: the caller is not the host", 30, "Microphone switch refused: the caller is not the host"))
		<< Server->Output();
	EXPECT_NE(Players(*BobsViewer, "me interact=1 mic=1"), "") << BobsViewer->Output();

	// The host's switch everybody but the host.
	AnnsViewer->Send("vornic.GameServer.AllowMic 0");
	AnnsViewer->Send("vornic.GameServer.AllowControl 0");
	EXPECT_NE(Players(*BobsViewer, "me interact=0 mic=0"), "") << BobsViewer->Output() << "\n----\n" << Server->Output();
	EXPECT_NE(Players(*CydsViewer, "me interact=0 mic=0"), "") << CydsViewer->Output();
	EXPECT_NE(Players(*AnnsViewer, "Players 3: u-1[host], -, - | me interact=1 mic=1"), "") << AnnsViewer->Output();

	const std::string Logged = Server->Output();
	EXPECT_EQ(Count(Logged, "did not confirm the account"), 1u) << Logged;
	EXPECT_EQ(Count(Logged, "Host option ignored"), 1u) << Logged;
	for (const FLobbyUser& User : LobbyUsers)
	{
		EXPECT_EQ(Logged.find(User.Token), std::string::npos) << "a sign-in token was logged: " << Logged;
	}
}

TEST_F(DedicatedServerHost, WithoutTheWebServicesAnswerNobodyIsHostAndThePlayerLogsInBeforeItsDeadline)
{
	const VornicTest::FSilentPort Silent;
	ASSERT_NE(Silent.Port, 0);
	// The check may wait longer than the login has left: it ends when the login's time is up.
	StartServer(Silent.Origin(), 60, 30);
	ASSERT_FALSE(Address.empty());
	auto AnnsViewer = Join(Ann, Options(), 1);
	ASSERT_TRUE(Server->WaitFor("Join succeeded", 90)) << Server->Output();
	EXPECT_NE(Players(*AnnsViewer, "Players 1: - | me interact=1 mic=1"), "") << AnnsViewer->Output() << "\n----\n" << Server->Output();
	AnnsViewer->Send("vornic.GameServer.AllowMic 0");
	EXPECT_TRUE(Server->WaitFor("Microphone switch refused: the caller is not the host", 30)) << Server->Output();
	const std::string Logged = Server->Output();
	EXPECT_EQ(Count(Logged, "did not confirm the account"), 1u) << Logged;
	EXPECT_EQ(Count(Logged, "did not join within"), 0u) << Logged;
	// One warning, said at the login, where it is true.
	EXPECT_EQ(Count(Logged, "the player joins as a guest"), 1u) << Logged;
}

TEST_F(DedicatedServerHost, AServerThatAdmitsOnlyConfirmedAccountsLetsInSignedInPlayersAndNoGuest)
{
	StartServer(Web.Origin(), 30, 0, true);
	ASSERT_FALSE(Address.empty());
	auto AnnsViewer = Join(Ann, Options(), 1);
	// Cyd does not ask to host: the server asks her viewer for her account, which her installation
	// gives to its own servers only; the service confirms it.
	FViewerOptions CydsOptions = Options();
	CydsOptions.Settings["Game"] = "[/Script/VornicRIZiziri.VornicGameInstance]\n+AccountConfirmingServers=127.0.0.1\n";
	auto CydsViewer = Join(Cyd, CydsOptions, 2, false);
	EXPECT_NE(Players(*CydsViewer, "Players 2: u-1[host], u-3 | me"), "") << CydsViewer->Output() << "\n----\n" << Server->Output();

	// Bob's installation names no such server: his sign-in is not given to one that merely asks.
	auto BobsViewer = SignedInWith(Bob, Options());
	BobsViewer->Send("open " + Address);
	EXPECT_TRUE(BobsViewer->WaitFor("This server admits only players whose account it can confirm", 90)) << BobsViewer->Output() << "\n----\n" << Server->Output();
	EXPECT_NE(BobsViewer->Output().find("so the account is not given"), std::string::npos) << BobsViewer->Output();

	// A viewer nobody signed in to is refused, with the reason.
	FViewerProcess Nobody(Folder.Path / "nobody", {"-ConsoleStdin", "-Unattended", "-nullrhi"}, Options());
	ASSERT_TRUE(Nobody.WaitFor("Engine is initialized.", 60)) << Nobody.Output();
	Nobody.Send("open " + Address);
	EXPECT_TRUE(Nobody.WaitFor("This server admits only players whose account it can confirm", 90)) << Nobody.Output() << "\n----\n" << Server->Output();
	EXPECT_NE(Players(*AnnsViewer, "Players 2:"), "") << AnnsViewer->Output();
}

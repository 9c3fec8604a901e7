// A dedicated server and a viewer that joins it: two processes of the viewer executable talking over
// the TCP net driver on 127.0.0.1, the server watched by a local health-check watcher.
#include "HealthCheckPeer.h"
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

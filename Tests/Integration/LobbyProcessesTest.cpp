// Three viewer processes in one lobby, each with its own sign-in, chat connection and lobby relay
// socket: the lobby service's stand-in, a local prosody and the test relay between them. Each
// process is driven by console commands on its standard input, as a script would.
#include "TestServers.h"
#include "ViewerProcess.h"
#include "WebServiceStandIn.h"
#include "Tests/XmppTestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using VornicIntegration::FTestFolder;
using VornicIntegration::FViewerOptions;
using VornicIntegration::FViewerProcess;

namespace
{
	const std::string LobbyId = "0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0";

	struct FLobbyUser
	{
		std::string Guid;
		std::string Name;
		std::string Email;
		std::string Token;
		int UserId;
	};

	const FLobbyUser Users[] = {
		{"u-1", "Ann", "ann@example.com", "tok-ann", 7},
		{"u-2", "Bob", "bob@example.com", "tok-bob", 8},
		{"u-3", "Cyd", "cyd@example.com", "tok-cyd", 9},
	};

	std::string LobbyUsersJson()
	{
		std::string Json = "[";
		for (const FLobbyUser& User : Users)
		{
			Json += std::string(Json.size() > 1 ? "," : "") + R"({"guid":")" + User.Guid + R"(","name":")" + User.Name + R"(","status":"Joined","user_id":")" +
				std::to_string(User.UserId) + R"(","is_host":)" + (User.Guid == "u-1" ? "true" : "false") + "}";
		}
		return Json + "]";
	}

	class LobbyProcesses : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!VornicXmppTests::FXmppTestServer::IsAvailable())
			{
				GTEST_SKIP() << "prosody is not available";
			}
			ASSERT_FALSE(Folder.Path.empty());
			Chat = std::make_unique<VornicXmppTests::FXmppTestServer>();
			bool bUp = Chat->Start() && Chat->Register("svc", "svc-pw");
			for (const FLobbyUser& User : Users)
			{
				bUp = bUp && Chat->Register(User.Guid, User.Guid + "-pw");
				Web.SetAnswerWhenBodyHas("POST", "/user/v4/login", User.Email, 200,
					R"({"status":true,"user_guid":")" + User.Guid + R"(","access_token":")" + User.Token + R"(","jabber_user":")" + User.Guid +
						R"(@localhost","jabber_password":")" + User.Guid + R"(-pw"})");
				Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", User.Token, 200,
					R"({"status":true,"data":{"guid":")" + User.Guid + R"(","name":")" + User.Name + R"(","email":")" + User.Email + R"(","user_id":)" +
						std::to_string(User.UserId) + "}}");
			}
			ASSERT_TRUE(bUp) << "the chat server did not start";
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			const std::string Lobby = R"({"guid":")" + LobbyId + R"(","host":"u-1","lobby_users":)" + LobbyUsersJson() + "}";
			Web.SetAnswer("POST", "/lobby/web/create", 200, R"({"status":true,"lobby":)" + Lobby + R"(,"timestamp":"2024-05-01T10:00:00Z"})");
			Web.SetAnswer("POST", "/lobby/web/join", 200, R"({"status":true,"lobby":)" + Lobby + R"(,"timestamp":"2024-05-01T10:00:00Z"})");
			Web.SetAnswer("GET", "/lobby/web/seats/", 200, R"({"status":true,"lobby_users":)" + LobbyUsersJson() + "}");
		}

		FViewerOptions Options() const
		{
			FViewerOptions Result;
			Result.bConsoleInput = true;
			Result.Environment["VORNIC_REST_API_HOST"] = Web.Origin();
			Result.Settings["Engine"] = "[OnlineSubsystem]\nDefaultPlatformService=Vornic\n"
										"[OnlineSubsystemVornic]\nbEnabled=true\nXmppServerHost=127.0.0.1\nXmppServerPort=" +
				std::to_string(Chat->GetPort()) + "\nLobbyServiceAccount=svc\n[XMPP]\nCAFile=" + Chat->GetCertificate() +
				"\n[/Script/VornicRIZiziri.Collab]\nRelayUrl=" + Relay.Url() + "\n";
			return Result;
		}

		// A viewer started and signed in as the user.
		std::unique_ptr<FViewerProcess> SignedIn(const FLobbyUser& User)
		{
			auto Viewer = std::make_unique<FViewerProcess>(Folder.Path / User.Name, std::vector<std::string>{"-ConsoleStdin", "-Unattended", "-nullrhi"}, Options());
			EXPECT_TRUE(Viewer->WaitFor("Engine is initialized.", 60)) << Viewer->Output();
			Viewer->Send("vornic.Collab.SignIn " + User.Email + " secret-" + User.Name);
			EXPECT_NE(Viewer->PollFor("vornic.Collab.Members", "Lobby none signed-in=1", 60), "") << Viewer->Output();
			return Viewer;
		}

		FTestFolder Folder{"vornic-lobby"};
		VornicTest::FWebServiceStandIn Web;
		VornicTest::FWebSocketRelayServer Relay;
		std::unique_ptr<VornicXmppTests::FXmppTestServer> Chat;
	};
}

// Ann creates the lobby, Bob and Cyd join it: each sees the others arrive, Ann as host. Bob's viewer
// is stopped: it shuts down cleanly and the others see him gone. No password reaches a log.
TEST_F(LobbyProcesses, MembersArriveAndADepartureReachesTheOthers)
{
	const std::string Lobby = "Lobby " + LobbyId;
	std::unique_ptr<FViewerProcess> Ann = SignedIn(Users[0]);
	Ann->Send("vornic.Collab.CreateLobby");
	ASSERT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host]\n", 60), "") << Ann->Output();

	std::unique_ptr<FViewerProcess> Bob = SignedIn(Users[1]);
	Bob->Send("vornic.Collab.JoinLobby " + LobbyId);
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=2: Bob#2, Ann#1[host]\n", 60), "") << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", "Ann#1[host], Bob#2\n", 60), "") << Ann->Output();

	std::unique_ptr<FViewerProcess> Cyd = SignedIn(Users[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=3: Cyd#3, Ann#1[host], Bob#2\n", 60), "") << Cyd->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", "Ann#1[host], Bob#2, Cyd#3\n", 60), "") << Ann->Output();
	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", "Bob#2, Ann#1[host], Cyd#3\n", 60), "") << Bob->Output();

	Bob->Terminate();
	EXPECT_EQ(Bob->WaitForExit(60), 0) << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Members", Lobby + " host=1 peer=1: Ann#1[host], Cyd#3\n", 60), "") << Ann->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Members", Lobby + " host=0 peer=3: Cyd#3, Ann#1[host]\n", 60), "") << Cyd->Output();

	for (const FViewerProcess* Viewer : {Ann.get(), Bob.get(), Cyd.get()})
	{
		const std::string Output = Viewer->Output();
		for (const FLobbyUser& User : Users)
		{
			EXPECT_EQ(Output.find("secret-" + User.Name), std::string::npos) << Output;
		}
	}
}

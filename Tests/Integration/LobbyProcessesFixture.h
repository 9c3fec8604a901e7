// Viewer processes that meet in one lobby, each with its own sign-in, chat connection and relay
// sockets: the web service's stand-in (which also stands for the object store packages download
// from), a local prosody and the test relay between them. Each process is driven by console commands
// on its standard input, as a script would.
#pragma once

#include "TestServers.h"
#include "ViewerProcess.h"
#include "WebServiceStandIn.h"
#include "Tests/XmppTestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace VornicIntegration
{
	inline const std::string LobbyId = "0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0";

	struct FLobbyUser
	{
		std::string Guid;
		std::string Name;
		std::string Email;
		std::string Token;
		int UserId;
	};

	inline const FLobbyUser LobbyUsers[] = {
		{"u-1", "Ann", "ann@example.com", "tok-ann", 7},
		{"u-2", "Bob", "bob@example.com", "tok-bob", 8},
		{"u-3", "Cyd", "cyd@example.com", "tok-cyd", 9},
	};

	// The lobby's seats as the lobby service lists them: every user joined, Ann ("u-1") the host;
	// each with its account id unless the service names none.
	inline std::string LobbyUsersJson(bool bWithAccounts = true)
	{
		std::string Json = "[";
		for (const FLobbyUser& User : LobbyUsers)
		{
			Json += std::string(Json.size() > 1 ? "," : "") + R"({"guid":")" + User.Guid + R"(","name":")" + User.Name + R"(","status":"Joined",)" +
				(bWithAccounts ? R"("user_id":")" + std::to_string(User.UserId) + R"(",)" : std::string()) + R"("is_host":)" +
				(User.Guid == "u-1" ? "true" : "false") + "}";
		}
		return Json + "]";
	}


	// The two kinds of relay a lobby and its room meet on: one that checks each hello's token with the
	// web service and says of every peer whether it did ("verified"), and one that lists its peers as
	// their hellos describe them, without that word.
	enum class ERelayKind
	{
		Vouching,
		Listing,
	};

	inline void PrintTo(ERelayKind Kind, std::ostream* Out)
	{
		*Out << (Kind == ERelayKind::Vouching ? "a relay that checks tokens" : "a relay that lists peers as they say");
	}

	inline std::string RelayKindName(const ::testing::TestParamInfo<ERelayKind>& Info)
	{
		return Info.param == ERelayKind::Vouching ? "OnARelayThatChecksTokens" : "OnARelayThatListsPeersAsTheySay";
	}

	class FLobbyProcessesTest : public ::testing::Test
	{
	protected:
		explicit FLobbyProcessesTest(ERelayKind Kind = ERelayKind::Vouching) : Relay{RelayOptions(Kind)} {}

		// The relay of that kind: one that checks tokens asks the web service's stand-in.
		VornicTest::FWebSocketRelayServer::FOptions RelayOptions(ERelayKind Kind) const
		{
			VornicTest::FWebSocketRelayServer::FOptions Options;
			Options.TokenService = Kind == ERelayKind::Vouching ? Web.Origin() : std::string();
			return Options;
		}

		void SetUp() override
		{
			if (!VornicXmppTests::FXmppTestServer::IsAvailable())
			{
				GTEST_SKIP() << "prosody is not available";
			}
			ASSERT_FALSE(Folder.Path.empty());
			Chat = std::make_unique<VornicXmppTests::FXmppTestServer>();
			bool bUp = Chat->Start() && Chat->Register("svc", "svc-pw");
			for (const FLobbyUser& User : LobbyUsers)
			{
				bUp = bUp && Chat->Register(User.Guid, User.Guid + "-pw");
				Web.SetAnswerWhenBodyHas("POST", "/user/v4/login", User.Email, 200,
					R"({"status":true,"user_guid":")" + User.Guid + R"(","access_token":")" + User.Token + R"(","jabber_user":")" + User.Guid +
						R"(@localhost","jabber_password":")" + User.Guid + R"(-pw"})");
				Web.AddAccount(User.Token, User.Guid, User.Name, User.Email, User.UserId);
			}
			ASSERT_TRUE(bUp) << "the chat server did not start";
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			Web.SetAnswer("POST", "/lobby/web/create", 200, LobbyAnswer());
			SetJoinAnswer();
		}

		// The lobby service's answer to a create or join; with a package, its session runs with it.
		static std::string LobbyAnswer(const std::string& RunningPackage = std::string(), bool bWithAccounts = true)
		{
			const std::string Session = RunningPackage.empty()
				? std::string()
				: R"(,"game_session":{"vrpackage_guid":")" + RunningPackage + R"(","status":"Started"})";
			return R"({"status":true,"lobby":{"guid":")" + LobbyId + R"(","host":"u-1","lobby_users":)" + LobbyUsersJson(bWithAccounts) + Session +
				R"(},"timestamp":"2024-05-01T10:00:00Z"})";
		}

		// What the lobby service answers those who join from now on, and the seats it lists.
		void SetJoinAnswer(const std::string& RunningPackage = std::string(), bool bWithAccounts = true)
		{
			Web.SetAnswer("POST", "/lobby/web/join", 200, LobbyAnswer(RunningPackage, bWithAccounts));
			Web.SetAnswer("GET", "/lobby/web/seats/", 200, R"({"status":true,"lobby_users":)" + LobbyUsersJson(bWithAccounts) + "}");
		}

		// A machine of the test's own in the relay room: its socket, welcomed after a hello with the
		// given fields (JSON members after "room").
		std::unique_ptr<VornicTest::FWebSocketTestClient> SayHello(const std::string& Room, const std::string& Fields) const
		{
			auto Machine = std::make_unique<VornicTest::FWebSocketTestClient>(Relay.Url());
			EXPECT_TRUE(Machine->Connected());
			Machine->Send(R"({"t":"hello","room":")" + Room + R"(",)" + Fields + "}");
			EXPECT_NE(Machine->WaitFor("\"welcome\"", 30), "") << Fields;
			return Machine;
		}

		// With a chat port, the viewer's chat server is reached there instead of the test's prosody.
		FViewerOptions Options(int ChatPort = 0) const
		{
			FViewerOptions Result;
			Result.bConsoleInput = true;
			Result.Environment["VORNIC_REST_API_HOST"] = Web.Origin();
			Result.Settings["Engine"] = "[OnlineSubsystem]\nDefaultPlatformService=Vornic\n"
										"[OnlineSubsystemVornic]\nbEnabled=true\nXmppServerHost=127.0.0.1\nXmppServerPort=" +
				std::to_string(ChatPort > 0 ? ChatPort : Chat->GetPort()) + "\nLobbyServiceAccount=svc\n[XMPP]\nCAFile=" + Chat->GetCertificate() +
				"\n[/Script/VornicRIZiziri.Collab]\nRelayUrl=" + Relay.Url() + "\n[VornicObjectStore]\nEndpoint=" + Web.Origin() + "\n";
			return Result;
		}

		// A viewer started (with any further launch options) and signed in as the user (as far as the
		// identity tells: the chat sign-in may still run).
		std::unique_ptr<FViewerProcess> SignedIn(const FLobbyUser& User, const std::vector<std::string>& Extra = {}, int ChatPort = 0)
		{
			return SignedInWith(User, Options(ChatPort), Extra);
		}

		// The same with options of the test's own (another web service, say).
		std::unique_ptr<FViewerProcess> SignedInWith(const FLobbyUser& User, const FViewerOptions& ViewerOptions, const std::vector<std::string>& Extra = {})
		{
			std::vector<std::string> Arguments{"-ConsoleStdin", "-Unattended", bDrawViews ? "-headless" : "-nullrhi"};
			Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
			auto Viewer = std::make_unique<FViewerProcess>(Folder.Path / User.Name, Arguments, ViewerOptions);
			EXPECT_TRUE(Viewer->WaitFor("Engine is initialized.", 60)) << Viewer->Output();
			Viewer->Send("vornic.Collab.SignIn " + User.Email + " secret-" + User.Name);
			EXPECT_NE(Viewer->PollFor("vornic.Collab.Members", "Lobby none signed-in=1", 60), "") << Viewer->Output();
			return Viewer;
		}

		// No viewer's output holds a user's password.
		void ExpectNoPasswords(const std::vector<const FViewerProcess*>& Viewers) const
		{
			for (const FViewerProcess* Viewer : Viewers)
			{
				const std::string Output = Viewer->Output();
				for (const FLobbyUser& User : LobbyUsers)
				{
					EXPECT_EQ(Output.find("secret-" + User.Name), std::string::npos) << Output;
				}
			}
		}

		// Viewers draw their views off screen (for pictures of what their users see) instead of
		// drawing nothing.
		bool bDrawViews = false;
		FTestFolder Folder{"vornic-lobby"};
		VornicTest::FWebServiceStandIn Web;
		// The relay: by default it checks a hello's token with the web service.
		VornicTest::FWebSocketRelayServer Relay;
		std::unique_ptr<VornicXmppTests::FXmppTestServer> Chat;
	};
}

// A dedicated server started from a game-server description, against a local chat server
// (prosody) and the web service's stand-in: the start-up tasks log in, join the lobby's room,
// start the memory watch, register and download the package, then load it - in that order.
#include "../Play/PlayTestWorld.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformMemory.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/XmppRoomWatcher.h"
#include "Tests/XmppTestServer.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"

#include <chrono>
#include <thread>
#include <vector>

using namespace VornicPlayTests;
using VornicXmppTests::FXmppRoomWatcher;
using VornicXmppTests::FXmppTestServer;

namespace
{
	using FRoomMessage = FXmppRoomWatcher::FMessage;

	class ServerStartupChatTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Chat = FXmppTestServer::IsAvailable() ? FXmppTestServer::StartWithUsers({"srv", "watcher"}) : nullptr;
		}
		static void TearDownTestSuite()
		{
			delete Chat;
			Chat = nullptr;
		}

		void SetUp() override
		{
			if (Chat == nullptr)
			{
				GTEST_SKIP() << "prosody is not available";
			}
			UsePrivateFolders();
			Configure();
		}

		void TearDown() override
		{
			if (Chat == nullptr)
			{
				return;
			}
			FVornicXMPPManager* Manager = FVornicXMPPManager::Get();
			Manager->LoginCompleteEvent.Remove(LoginHandle);
			Manager->RoomJoinedEvent.Remove(JoinHandle);
			// A logged-in manager logs out; a failed connection is dropped at once.
			Manager->Shutdown();
			EXPECT_TRUE(Pump([&] { return Manager->GetLoginStatus().IsEmpty(); }));
		}

		// The chat server's address and the authority of its certificate; set again once the
		// game instance has loaded its configuration.
		void Configure()
		{
			if (GConfig == nullptr)
			{
				FConfigCacheIni::InitializeConfigSystem();
			}
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"), GEngineIni);
			GConfig->SetInt(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), Chat->GetPort(), GEngineIni);
			GConfig->SetString(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()), GEngineIni);
		}

		template <typename FDone>
		static bool Pump(FDone Done, FPlayWorld* World = nullptr, double Seconds = 15.0)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				if (World)
				{
					World->Tick(0.0f);
				}
				else
				{
					FTSTicker::GetCoreTicker().Tick(0.0f);
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(3));
			}
			return true;
		}

		// A second member of the lobby's room that records what the server sends there.
		void JoinWatcher() { ASSERT_TRUE(Watcher.Join(*Chat, TEXT("watcher"), TEXT("lobby-1"))); }

		// Records the chat manager's reports on the game thread.
		void WatchManager()
		{
			FVornicXMPPManager* Manager = FVornicXMPPManager::Get();
			LoginHandle = Manager->LoginCompleteEvent.AddLambda([this](bool bSuccess, const FString& Error)
			{
				Journal.Add(bSuccess ? FString(TEXT("login")) : TEXT("login failed: ") + Error);
			});
			JoinHandle = Manager->RoomJoinedEvent.AddLambda([this](bool bSuccess, const FString& Room, const FString& Error)
			{
				Journal.Add(bSuccess ? TEXT("join ") + Room : TEXT("join failed: ") + Error);
			});
		}

		FString WriteDescription(const FString& HostUrl, uint64 MemoryLimit, const FString& Package, const FString& Password = TEXT("srv-pw"))
		{
			const FString P = TEXT("vornic.dev/");
			const FString Json = FString::Printf(
				TEXT("{\"labels\":{\"%ssdk-gameserver\":\"gs-7\",\"%ssdk-lobby_guid\":\"lobby-1\",\"%ssdk-vrpackage\":\"%s\"},")
				TEXT("\"annotations\":{\"%ssdk-jabber_username\":\"srv@localhost\",\"%ssdk-jabber_password\":\"%s\",")
				TEXT("\"%ssdk-memory_limit\":\"%llu\",\"%ssdk-token\":\"tok\",\"%ssdk-host_url\":\"%s\"}}"),
				*P, *P, *P, *Package, *P, *P, *Password, *P, static_cast<unsigned long long>(MemoryLimit), *P, *P, *HostUrl);
			const FString Path = FString(UTF8_TO_TCHAR(getenv("TMPDIR"))) / TEXT("server-chat.json");
			EXPECT_TRUE(FFileHelper::SaveStringToFile(Json, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM));
			return Path;
		}

		FPlayOptions ServerOptions(const FString& Description, TFunction<void()> BeforePlay)
		{
			FPlayOptions Options;
			Options.NetMode = NM_DedicatedServer;
			Options.Arguments = FString::Printf(TEXT("-serverjson=\"%s\""), *Description);
			Options.BeforePlay = [this, BeforePlay](AVornicViewerGameMode& GameMode)
			{
				GameMode.HealthCheckPort = 1;
				Configure();
				if (BeforePlay)
				{
					BeforePlay();
				}
			};
			return Options;
		}

		// Runs frames until the package load has started, noting it in the journal.
		bool RunUntilLoaded(FPlayWorld& World)
		{
			return Pump([&]
			{
				if (World.GameMode->ServerSceneState == 1)
				{
					Journal.Add(TEXT("load"));
					return true;
				}
				return false;
			}, &World);
		}

		TArray<FRoomMessage> HeardOfType(const TCHAR* QueueType) const { return Watcher.HeardOfType(QueueType); }

		static FXmppTestServer* Chat;
		FXmppRoomWatcher Watcher;
		TArray<FString> Journal;
		FDelegateHandle LoginHandle;
		FDelegateHandle JoinHandle;
	};
	FXmppTestServer* ServerStartupChatTest::Chat = nullptr;
}

TEST_F(ServerStartupChatTest, DownloadedPackageLoadsAfterChatLoginJoinAndMemoryReport)
{
	JoinWatcher();
	WatchManager();
	// About 7 per cent of the limit is in use: reported once it is measured in the room, and then
	// not again unless the use grows by some 70 per cent.
	const uint64 Limit = FPlatformMemory::GetStats().UsedPhysical * 100 / 7;
	const FString Description = WriteDescription(TEXT("http://127.0.0.1:1"), Limit, TEXT("pkg-42"));
	FPlayWorld World(ServerOptions(Description, []
	{
		// The package is in the library and on this device already.
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		Record->Guid = TEXT("pkg-42");
		Record->Title = TEXT("Room");
		Record->Status = static_cast<int32>(EModelStatus::eSAVED);
		ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVRItem(Record, false));
	}));

	ASSERT_TRUE(RunUntilLoaded(World)) << TCHAR_TO_UTF8(*FString::Join(Journal, TEXT(", ")));
	EXPECT_EQ(Journal, (TArray<FString>{TEXT("login"), TEXT("join lobby-1"), TEXT("load")}));
	EXPECT_EQ(FVornicXMPPManager::Get()->GetCurrentRoomId(), TEXT("lobby-1"));
	ASSERT_NE(World.GameMode->MainDocNode, nullptr);
	EXPECT_EQ(World.GameMode->MainDocNode->GetPackageGuid(), TEXT("pkg-42"));

	// The room heard the download's start and end and the memory state. A memory report only
	// arrives when the watch started after the join: a measurement made before it would have
	// been taken as reported without reaching the room.
	ASSERT_TRUE(Pump([&] { return HeardOfType(TEXT("lobby_vrpackage_download_progress")).Num() >= 2 &&
		HeardOfType(TEXT("lobby_game_server_memory_state")).Num() >= 1; }, &World));
	const TArray<FRoomMessage> Progress = HeardOfType(TEXT("lobby_vrpackage_download_progress"));
	ASSERT_EQ(Progress.Num(), 2);
	EXPECT_EQ(Progress[0].Body->GetIntegerField(TEXT("progress")), 0);
	EXPECT_EQ(Progress[1].Body->GetIntegerField(TEXT("progress")), 100);
	for (const FRoomMessage& Message : Progress)
	{
		EXPECT_EQ(Message.Sender, TEXT("DedicatedServer"));
		EXPECT_EQ(Message.Body->GetStringField(TEXT("lobby_guid")), TEXT("lobby-1"));
		EXPECT_EQ(Message.Body->GetStringField(TEXT("vrpackage_guid")), TEXT("pkg-42"));
		EXPECT_EQ(Message.Body->GetStringField(TEXT("game_session_guid")), TEXT("gs-7"));
		EXPECT_TRUE(Message.Body->GetBoolField(TEXT("dedicated_server")));
		EXPECT_FALSE(Message.Body->GetStringField(TEXT("timestamp")).IsEmpty());
	}
	const FRoomMessage Memory = HeardOfType(TEXT("lobby_game_server_memory_state"))[0];
	EXPECT_EQ(Memory.Body->GetStringField(TEXT("lobby_guid")), TEXT("lobby-1"));
	EXPECT_EQ(Memory.Body->GetStringField(TEXT("game_session_guid")), TEXT("gs-7"));
	const int32 Percent = Memory.Body->GetIntegerField(TEXT("percentage"));
	EXPECT_GE(Percent, 5);
	EXPECT_LE(Percent, 11);
}

TEST_F(ServerStartupChatTest, UnknownPackageIsRegisteredWithTheWebServiceBeforeTheLoad)
{
	VornicTest::FWebServiceStandIn Web;
	Web.SetAnswer("GET", "/item/display/pkg-43", 200, R"({"status":true,"data":{"guid":"pkg-43","title":"Room","is_main":0}})");
	Web.SetAnswer("POST", "/content/upload/download", 200, R"({"status":false,"status_code":"E_DENIED"})");
	JoinWatcher();
	WatchManager();
	const FString Description = WriteDescription(UTF8_TO_TCHAR(Web.Origin().c_str()), 0, TEXT("pkg-43"));
	FPlayWorld World(ServerOptions(Description, nullptr));

	std::vector<std::string> RequestsAtLoad;
	ASSERT_TRUE(Pump([&]
	{
		if (World.GameMode->ServerSceneState == 1)
		{
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				RequestsAtLoad.push_back(Request.Method + " " + Request.Target);
			}
			return true;
		}
		return false;
	}, &World));
	// The record was fetched and stored, then the download was asked for (and refused), all before
	// the load started.
	ASSERT_GE(RequestsAtLoad.size(), 2u);
	EXPECT_EQ(RequestsAtLoad[0], "GET /item/display/pkg-43");
	EXPECT_EQ(RequestsAtLoad[1].rfind("POST /content/upload/download", 0), 0u) << RequestsAtLoad[1];
	TSharedPtr<FVRPackageMetaData> Stored;
	EXPECT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(TEXT("pkg-43"), Stored, EModelCategory::eNONE, FString()));

	// The refused download is reported as failed; with a limit of 0 no memory state is sent.
	ASSERT_TRUE(Pump([&] { return HeardOfType(TEXT("lobby_vrpackage_download_progress")).Num() >= 2; }, &World));
	const TArray<FRoomMessage> Progress = HeardOfType(TEXT("lobby_vrpackage_download_progress"));
	EXPECT_EQ(Progress[0].Body->GetIntegerField(TEXT("progress")), 0);
	EXPECT_EQ(Progress[1].Body->GetIntegerField(TEXT("progress")), -1);
	EXPECT_TRUE(HeardOfType(TEXT("lobby_game_server_memory_state")).IsEmpty());
}

TEST_F(ServerStartupChatTest, RefusedChatLoginDoesNotHoldTheQueue)
{
	JoinWatcher();
	WatchManager();
	const FString Description = WriteDescription(TEXT("http://127.0.0.1:1"), 1000, TEXT("pkg-44"), TEXT("wrong-pw"));
	FPlayWorld World(ServerOptions(Description, nullptr));

	// The login fails, the room join then fails at once without a report, and the queue goes on to
	// the load.
	ASSERT_TRUE(RunUntilLoaded(World)) << TCHAR_TO_UTF8(*FString::Join(Journal, TEXT(", ")));
	EXPECT_EQ(Journal, (TArray<FString>{TEXT("login failed: not-authorized"), TEXT("load")}));
	EXPECT_TRUE(FVornicXMPPManager::Get()->IsLoginNotAuthorized());
	EXPECT_TRUE(FVornicXMPPManager::Get()->GetCurrentRoomId().IsEmpty());
	EXPECT_EQ(World.GameMode->MainDocNode->GetPackageGuid(), TEXT("pkg-44"));
	Pump([] { return false; }, &World, 0.3);
	EXPECT_TRUE(Watcher.Heard.IsEmpty());
}

// The server road: the health-check connection to a local watcher, the game-server description and
// the start-up steps it queues, and the server's scene-loading commands.
#include "HealthCheckPeer.h"
#include "VavuveRoVedeSubsystem.h"
#include "Managers/VornicPartyManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "PlayTestWorld.h"
#include "Rest/VornicRestAPI.h"
#include "TimerManager.h"

#include <chrono>
#include <thread>

using namespace VornicPlayTests;
using VornicTest::FHealthCheckPeer;

namespace
{
	// Runs frames without advancing world time until Done holds or RealSeconds have passed.
	template <typename FDone>
	bool PumpUntil(FPlayWorld& World, FDone Done, double RealSeconds = 5.0)
	{
		// A steady clock keeps the limit independent of changes to the system time. Done is tested
		// before the deadline, so a condition met during the last frame still counts as success.
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(RealSeconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			// A zero time step lets the world work without moving its timers, so waiting here does
			// not disturb tests that count world seconds. The sleep below leaves real time for the
			// socket traffic.
			World.Tick(0.0f);
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}

	FPlayOptions ServerOptions(const TCHAR* Arguments, int32 HealthPort = 1)
	{
		// The port is captured by value because the callback runs after this function has
		// returned. Callers that pass no port get the closed one.
		FPlayOptions Options;
		Options.NetMode = NM_DedicatedServer;
		Options.Arguments = Arguments;
		// Port 1 on the loopback host is closed: the health check fails quietly there.
		Options.BeforePlay = [HealthPort](AVornicViewerGameMode& GameMode) { GameMode.HealthCheckPort = HealthPort; };
		return Options;
	}

	FString WriteDescription(const FString& Name, const FString& Json)
	{
		// This call comes before TMPDIR is read, so the path follows the folder it sets up.
		UsePrivateFolders();
		const FString Path = FString(UTF8_TO_TCHAR(getenv("TMPDIR"))) / Name;
		// EXPECT is used because ASSERT cannot return from a function with a result. Leaving out
		// the byte order mark keeps the file as long as the text, which the size-cap test relies
		// on.
		EXPECT_TRUE(FFileHelper::SaveStringToFile(Json, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM));
		return Path;
	}

	FString Description(bool bWithToken)
	{
		const FString P = TEXT("vornic.dev/");
		// The seventh %s takes the whole token entry with its trailing comma, or nothing, so the
		// JSON stays valid both ways. The inner string lives until the outer Printf has finished.
		// A new key needs its own prefix argument in the right place.
		return FString::Printf(TEXT("{\"labels\":{\"%ssdk-gameserver\":\"gs-7\",\"%ssdk-lobby_guid\":\"lobby-1\",\"%ssdk-vrpackage\":\"pkg-42\",\"other\":\"x\"},")
			TEXT("\"annotations\":{\"%ssdk-jabber_username\":\"srv@chat.example\",\"%ssdk-jabber_password\":\"pw\",\"%ssdk-memory_limit\":\"2147483648\",")
			TEXT("%s\"%ssdk-host_url\":\"http://127.0.0.1:1\"}}"),
			*P, *P, *P, *P, *P, *P, bWithToken ? *FString::Printf(TEXT("\"%ssdk-token\":\"tok\","), *P) : TEXT(""), *P);
	}
}

TEST(ServerRoad, WatcherMessagesAreClassified)
{
	// Matching ignores case and finds the word anywhere in the text. Shutdown wins when both words
	// occur, whichever comes first. The text the server itself sends, "Health Check!", is not a
	// command.
	const std::pair<const TCHAR*, EVornicHealthCommand> Cases[] = {
		{TEXT("please shutdown now"), EVornicHealthCommand::Shutdown},
		{TEXT("TERMINATE"), EVornicHealthCommand::Terminate},
		{TEXT("Shutdown and Terminate"), EVornicHealthCommand::Shutdown},
		{TEXT("terminate, then SHUTDOWN"), EVornicHealthCommand::Shutdown},
		{TEXT("Health Check!"), EVornicHealthCommand::None},
		{TEXT(""), EVornicHealthCommand::None},
	};
	for (const auto& [Text, Expected] : Cases)
	{
		EXPECT_EQ(AVornicViewerGameMode::ClassifyHealthMessage(Text), Expected) << TCHAR_TO_UTF8(Text);
	}
}

TEST(ServerRoad, HealthCheckEveryFiveSecondsAndShutdownOnRequest)
{
	FHealthCheckPeer Peer;
	FPlayWorld World(ServerOptions(TEXT(""), Peer.Port()));
	AVornicViewerGameMode* GameMode = World.GameMode;
	EXPECT_EQ(GameMode->GetHealthCheckUrl(), FString::Printf(TEXT("ws://127.0.0.1:%d/"), Peer.Port()));
	FTimerManager& Timers = World.GetWorld()->GetTimerManager();
	// The timer becomes active once the connection is up, so world time is counted from here: 4.9
	// s gives no message, 5.1 s one, 9.9 s still one and 10.1 s two.
	ASSERT_TRUE(PumpUntil(World, [&] { return Timers.IsTimerActive(GameMode->HealthCheckTimer); }));
	EXPECT_TRUE(Peer.IsConnected());

	World.TickFor(4.9f, 0.1f);
	// The condition is never true, so this is a plain wait of 0.2 real seconds. Without it, a
	// message sent too early could still be on its way and the check below would pass by luck.
	PumpUntil(World, [] { return false; }, 0.2);
	EXPECT_TRUE(Peer.Received().empty());

	World.TickFor(0.2f, 0.1f);
	ASSERT_TRUE(PumpUntil(World, [&] { return Peer.Received().size() == 1; }));
	World.TickFor(4.8f, 0.1f);
	PumpUntil(World, [] { return false; }, 0.2);
	EXPECT_EQ(Peer.Received().size(), 1u);
	World.TickFor(0.2f, 0.1f);
	ASSERT_TRUE(PumpUntil(World, [&] { return Peer.Received().size() == 2; }));
	for (const std::string& Message : Peer.Received())
	{
		EXPECT_EQ(Message, "Health Check!");
	}

	// An unknown text must leave the server running. This is checked before the real command,
	// since the exit request could not be told apart afterwards.
	Peer.Send("status?");
	PumpUntil(World, [] { return false; }, 0.2);
	EXPECT_FALSE(IsEngineExitRequested());
	Peer.Send("please shutdown now");
	EXPECT_TRUE(PumpUntil(World, [] { return IsEngineExitRequested(); }));
}

TEST(ServerRoad, AListenServerTakesNoHealthCheckCommands)
{
	// A watcher listens where a dedicated server would report: a listen server never connects to it,
	// so a local process on that port cannot stop the desktop viewer.
	FHealthCheckPeer Peer;
	FPlayOptions Options = ServerOptions(TEXT(""), Peer.Port());
	// Only the net mode differs from the dedicated-server setup; the port still points at the
	// listening peer.
	Options.NetMode = NM_ListenServer;
	FPlayWorld World(Options);
	// The result is ignored on purpose: the wait ends early if a connection appears, and the check
	// below then fails.
	PumpUntil(World, [&] { return Peer.IsConnected(); }, 0.5);
	EXPECT_FALSE(Peer.IsConnected());
	EXPECT_FALSE(World.GameMode->HealthSocket.IsValid());
	EXPECT_TRUE(World.GetWorld()->HasBegunPlay());
}

TEST(ServerRoad, RefusedHealthCheckLeavesTheServerRunning)
{
	FPlayWorld World(ServerOptions(TEXT("")));
	// The refusal arrives some time after start-up, so a few frames must run before the timer is
	// checked.
	PumpUntil(World, [] { return false; }, 0.3);
	EXPECT_FALSE(World.GetWorld()->GetTimerManager().IsTimerActive(World.GameMode->HealthCheckTimer));
	EXPECT_TRUE(World.GetWorld()->HasBegunPlay());
	EXPECT_EQ(World.GameMode->ServerSceneState, 0);
}

TEST(ServerRoad, CompleteDescriptionQueuesTheStartUpStepsInOrder)
{
	const FString Path = WriteDescription(TEXT("server-complete.json"), Description(true));
	FPlayWorld World(ServerOptions(*FString::Printf(TEXT("-serverjson=\"%s\""), *Path)));
	AVornicViewerGameMode* GameMode = World.GameMode;

	EXPECT_EQ(GameMode->RunData->SceneGuid, TEXT("pkg-42"));
	EXPECT_EQ(GameMode->GameServerName, TEXT("gs-7"));
	EXPECT_EQ(GameMode->LobbyGuid, TEXT("lobby-1"));
	EXPECT_EQ(GameMode->JabberUserName, TEXT("srv@chat.example"));
	// The value is 2 to the power of 31, one more than an int32 can hold, so it shows that the
	// limit is not cut to 32 signed bits.
	EXPECT_EQ(GameMode->MemoryLimit, 2147483648ull);
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok"));

	// The queue is inspected before the first PumpUntil, so the checks see it as start-up left it.
	// The count is asserted because the lines below index up to 5.
	const TArray<FVornicServerStartupTask>& Tasks = GameMode->GetQueuedServerTasks();
	ASSERT_EQ(Tasks.Num(), 6);
	const EVornicServerTaskKind Order[] = {EVornicServerTaskKind::ChatLogin, EVornicServerTaskKind::JoinRoom, EVornicServerTaskKind::WatchMemory,
		EVornicServerTaskKind::RegisterPackage, EVornicServerTaskKind::DownloadPackage, EVornicServerTaskKind::LoadPackage};
	for (int32 Index = 0; Index < 6; ++Index)
	{
		EXPECT_EQ(Tasks[Index].Kind, Order[Index]) << Index;
	}
	EXPECT_EQ(Tasks[0].User, TEXT("srv@chat.example"));
	// The server name serves as the chat resource and the lobby identifier as the room, so
	// swapping the two labels would show up here.
	EXPECT_EQ(Tasks[0].Resource, TEXT("gs-7"));
	EXPECT_EQ(Tasks[1].Room, TEXT("lobby-1"));
	EXPECT_EQ(Tasks[2].MemoryLimit, 2147483648ull);
	EXPECT_EQ(Tasks[3].PackageGuid, TEXT("pkg-42"));
	EXPECT_EQ(Tasks[4].Lobby, TEXT("lobby-1"));
	EXPECT_EQ(Tasks[4].Server, TEXT("gs-7"));

	UVornicPartyManager* Party = GameMode->GetPartyManager();
	ASSERT_NE(Party, nullptr);
	EXPECT_EQ(Party->LobbyGuid, TEXT("lobby-1"));
	EXPECT_EQ(Party->CurrentVRPackageGUID, TEXT("pkg-42"));
	EXPECT_TRUE(Party->OnServerStartScene.IsBound());
	EXPECT_FALSE(Party->DedicatedServerSecondCallback.IsBound());

	// The queue runs the steps in order; the last one loads the package by its identifier.
	ASSERT_TRUE(PumpUntil(World, [&] { return GameMode->ServerSceneState == 1; }));
	ASSERT_NE(GameMode->MainDocNode, nullptr);
	EXPECT_EQ(GameMode->MainDocNode->GetPackageGuid(), TEXT("pkg-42"));
	EXPECT_EQ(GameMode->MainDocNode->GameServerName, TEXT("gs-7"));
	EXPECT_TRUE(GameMode->MainDocNode->IsReadStarted());
}

TEST(ServerRoad, IncompleteOrUnreadableDescriptionQueuesNothing)
{
	const FString NoToken = WriteDescription(TEXT("server-notoken.json"), Description(false));
	const FString NotJson = WriteDescription(TEXT("server-broken.json"), TEXT("[1, 2"));
	// Three ways to fail: valid JSON without the token, JSON that breaks off, and a path with no
	// file. The first shows that a description is taken whole or not at all, since its other
	// fields are all present.
	for (const FString& Path : {NoToken, NotJson, FString(TEXT("/nonexistent/server.json"))})
	{
		FPlayWorld World(ServerOptions(*FString::Printf(TEXT("-serverjson=\"%s\""), *Path)));
		EXPECT_TRUE(World.GameMode->GetQueuedServerTasks().IsEmpty()) << TCHAR_TO_UTF8(*Path);
		EXPECT_EQ(World.GameMode->ServerSceneState, 0);
	}
}

TEST(ServerRoad, ADescriptionLongerThanItsCapIsIgnoredWithOneWarning)
{
	const FString Json = Description(true);
	const FString Path = WriteDescription(TEXT("server-capped.json"), Json);
	const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.VornicViewerGameMode");
	// The config system may not exist yet when this test runs, and the cap can only be set through
	// it.
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	// The file is ASCII: its bytes are its characters.
	for (const int32 Cap : {Json.Len() - 1, Json.Len()})
	{
		SCOPED_TRACE(Cap);
		// The cap and the log capture must both be in place before the world is built, because the
		// description is read, and the warning logged, during its start-up.
		GConfig->SetString(Section, TEXT("MaxServerDescriptionBytes"), *FString::FromInt(Cap), GGameIni);
		FScopedLogCapture Log;
		FPlayWorld World(ServerOptions(*FString::Printf(TEXT("-serverjson=\"%s\""), *Path)));
		const bool bRead = Cap == Json.Len();
		EXPECT_EQ(World.GameMode->GetQueuedServerTasks().Num(), bRead ? 6 : 0);
		EXPECT_EQ(Log.CountMatching(TEXT("Game-server description is larger than")), bRead ? 0 : 1);
	}
	// The config outlives this test, so the key is removed to keep later worlds from starting with
	// this cap.
	GConfig->RemoveKey(Section, TEXT("MaxServerDescriptionBytes"), GGameIni);
}

TEST(ServerRoad, ScenePathWinsOverTheDescription)
{
	const FString Path = WriteDescription(TEXT("server-ignored.json"), Description(true));
	FPlayWorld World(ServerOptions(*FString::Printf(TEXT("-scene=/data/room.vrsim -serverjson=\"%s\""), *Path)));
	AVornicViewerGameMode* GameMode = World.GameMode;
	EXPECT_TRUE(GameMode->GetQueuedServerTasks().IsEmpty());
	EXPECT_TRUE(GameMode->GameServerName.IsEmpty());
	// The state is 0 before any load, 1 once a load has begun and 2 after the read has succeeded.
	// A scene path reaches 1 during start-up, with no queued step to wait for.
	EXPECT_EQ(GameMode->ServerSceneState, 1);
	ASSERT_NE(GameMode->MainDocNode, nullptr);
	EXPECT_EQ(GameMode->MainDocNode->GetDocumentPath(), TEXT("/data/room.vrsim"));
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);

	// The read finishes: the server waits for its players.
	GameMode->MainDocNode->OnReadSuccess(FVornicReaderEventData());
	EXPECT_EQ(GameMode->ServerSceneState, 2);
}

TEST(ServerRoad, PackageOnlyLaunchQueuesWithoutTheMemoryWatch)
{
	FPlayWorld World(ServerOptions(TEXT("-sceneguid=pkg-9")));
	const TArray<FVornicServerStartupTask>& Tasks = World.GameMode->GetQueuedServerTasks();
	// These are the six steps of a full description less the memory watch, as this launch gives no
	// memory limit.
	ASSERT_EQ(Tasks.Num(), 5);
	for (const FVornicServerStartupTask& Task : Tasks)
	{
		EXPECT_NE(Task.Kind, EVornicServerTaskKind::WatchMemory);
	}
	EXPECT_EQ(Tasks.Last().Kind, EVornicServerTaskKind::LoadPackage);
}

TEST(ServerRoad, LoadCommandsActOnlyOnAServerThatLoadedNothing)
{
	{
		// The inner scope ends the standalone world before the server world is created.
		FPlayWorld Standalone;
		Standalone.GameMode->ServerLoadLevel(TEXT("/data/x.vrsim"));
		EXPECT_EQ(Standalone.GameMode->ServerSceneState, 0);
		EXPECT_EQ(Standalone.GameMode->MainDocNode, nullptr);
	}
	FPlayWorld World(ServerOptions(TEXT("")));
	AVornicViewerGameMode* GameMode = World.GameMode;
	// Calling by name takes the route of a console command. The last argument, false, means the
	// call succeeds only if the function is marked Exec.
	EXPECT_TRUE(GameMode->CallFunctionByNameWithArguments(TEXT("ServerLoadLevel /data/first.vrsim"), *GLog, nullptr, false));
	EXPECT_EQ(GameMode->ServerSceneState, 1);
	ASSERT_NE(GameMode->MainDocNode, nullptr);
	AVornicDocumentNode* First = GameMode->MainDocNode;
	// A load is already under way, so both commands must be ignored: the document node and the
	// stored path stay those of the first call.
	GameMode->ServerLoadLevel(TEXT("/data/second.vrsim"));
	GameMode->ServerLoadGUID(TEXT("pkg-2"));
	EXPECT_EQ(GameMode->MainDocNode, First);
	EXPECT_EQ(GameMode->RunData->Scene, TEXT("/data/first.vrsim"));

	// The voice locale goes to the speech subsystem of the world's game instance, which switches to
	// it once its model is on the device.
	UVavuveRoVedeSubsystem* Speech = World.GameState->GetGameInstance()->GetSubsystem<UVavuveRoVedeSubsystem>();
	ASSERT_NE(Speech, nullptr);
	// An empty folder with the locale's name is enough to count as an installed model. It has to
	// exist before the locale is requested.
	std::filesystem::create_directories(std::string(TCHAR_TO_UTF8(*FPaths::Combine(UVavuveRoVedeSubsystem::GetDefaultModelsDirectory(), TEXT("fr-FR")))));
	GameMode->ServerSetVoiceLocale(TEXT("fr-FR"));
	FSTULocale Locale;
	ASSERT_TRUE(Speech->GetCurrentLocale(Locale));
	EXPECT_EQ(Locale.Locale, FName(TEXT("fr-FR")));
}

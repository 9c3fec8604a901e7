// Players of the viewer's game mode: login options, the host, document states that release the
// players into the scene together or by late join, leaving players and the room-wide switches.
#include "GameFramework/Pawn.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicPartyManager.h"
#include "Misc/FileHelper.h"
#include "PlayTestWorld.h"
#include "TimerManager.h"

using namespace VornicPlayTests;

namespace
{
	// Both parameters have defaults, so Server() gives a dedicated server with a scene argument.
	// Passing an empty string drops that argument, and the second parameter selects a listen
	// server.
	FPlayOptions Server(const TCHAR* Arguments = TEXT("-scene=/data/room.vrsim"), ENetMode NetMode = NM_DedicatedServer)
	{
		FPlayOptions Options;
		Options.NetMode = NetMode;
		Options.Arguments = Arguments;
		// The port is set through the hook and not after construction, so it is in place before
		// play begins. Code that replaces this hook has to call the old one, as WithLaunch does
		// below.
		Options.BeforePlay = [](AVornicViewerGameMode& GameMode) { GameMode.HealthCheckPort = 1; };
		return Options;
	}

	// A server that is reading its scene, its main document registered as the reader does. Without
	// network connections a listen server runs the calls meant for its clients itself, so the
	// clients' side of the release is seen there; a dedicated server drops them.
	class ServerPlayersTest : public testing::Test
	{
	protected:
		// SetUp calls this on the finished object, so an override in a derived fixture decides the
		// net mode. From a constructor the base version would run instead.
		virtual ENetMode GetNetMode() const { return NM_ListenServer; }

		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>(Server(TEXT("-scene=/data/room.vrsim"), GetNetMode()));
			GameMode = World->GameMode;
			// A fatal failure in SetUp makes the test framework skip the test body, so the tests
			// can use Main without checking it again.
			ASSERT_NE(GameMode->MainDocNode, nullptr);
			Main = GameMode->MainDocNode;
			UVornicData* Data = World->GameState->GetVornicData();
			// The main document node comes with its package.
			ASSERT_EQ(Data->GetPackage(UVornicData::MainPackageID)->GetDocumentNode(), Main);
		}

		// Calls the server function directly with Main as the document, so a test decides exactly
		// which player reports which state, and in which order.
		void Report(AVornicController* Player, EVornicDocumentNodeState State) { Player->Server_NotifyDocumentState(Main, State); }
		// Plays the part of the reader finishing Main. Tests choose the moment, because reports
		// that arrive before and after the read have different effects.
		void FinishRead() { Main->OnReadSuccess(FVornicReaderEventData()); }

		// World owns everything the two raw pointers below refer to, so they must not be used once
		// it is reset.
		std::unique_ptr<FPlayWorld> World;
		AVornicViewerGameMode* GameMode = nullptr;
		AVornicDocumentNode* Main = nullptr;
	};
}

TEST(PlayerLogin, OptionsReachThePlayerStateAndController)
{
	FPlayWorld World(Server());
	// Values appear both quoted and bare, and Mech and bAutoStartServer are switches without a
	// value. The address contains a colon and slashes, which must survive the parsing.
	AVornicController* Player = World.AddRemotePlayer(
		TEXT("?Color=FF0000?PublicId=42?AvatarUrl=\"https://cdn.example/a.glb\"?LeftHandUrl=\"l.glb\"?RightHandUrl=r.glb?Mech?bAutoStartServer"));
	ASSERT_NE(Player, nullptr);
	const AVornicPlayerState* State = Player->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(State, nullptr);
	// FF0000 is read as hexadecimal pairs for red, green and blue, giving 255, 0 and 0. The option
	// names no alpha, and 255 is expected for it.
	EXPECT_EQ(State->PlayerColor, FColor(255, 0, 0, 255));
	EXPECT_EQ(State->PublicID, 42);
	// The quotes around the option's value must be gone, while the bare value of the right hand
	// below passes through unchanged.
	EXPECT_EQ(State->AvatarURL, TEXT("https://cdn.example/a.glb"));
	ASSERT_NE(State->GetAvatarDocument(), nullptr);
	EXPECT_EQ(State->GetAvatarDocument()->GetDocumentPath(), TEXT("https://cdn.example/a.glb"));
	EXPECT_EQ(State->LeftHandURL, TEXT("l.glb"));
	EXPECT_EQ(State->RightHandURL, TEXT("r.glb"));
	// Without the VR switch the hands are only stored.
	EXPECT_EQ(State->GetLeftHandDocument(), nullptr);
	EXPECT_EQ(Player->GetMultiPlayerNavigationModeOption(), ENavigationMode::eMechanical);
	EXPECT_FALSE(State->bIsHost);
	EXPECT_TRUE(World.GameMode->bAutoStartServer);

	// Each login overwrites the automatic start; malformed values fall back.
	AVornicController* Second = World.AddRemotePlayer(TEXT("?PublicId=abc?Color=?VR?LeftHandUrl=https://cdn.example/left.glb"));
	const AVornicPlayerState* SecondState = Second->GetPlayerState<AVornicPlayerState>();
	// Text that is not a number gives 0, so a bad id does not stop the login.
	EXPECT_EQ(SecondState->PublicID, 0);
	EXPECT_TRUE(SecondState->AvatarURL.IsEmpty());
	EXPECT_EQ(SecondState->GetAvatarDocument(), nullptr);
	// This login carries the VR switch, so the given left hand gets a document. No right hand was
	// given, so none is made for it.
	ASSERT_NE(SecondState->GetLeftHandDocument(), nullptr);
	EXPECT_EQ(SecondState->GetRightHandDocument(), nullptr);
	EXPECT_EQ(Second->GetMultiPlayerNavigationModeOption(), ENavigationMode::eVR);
	// The second login had no bAutoStartServer, which cleared the value set by the first. The last
	// login decides.
	EXPECT_FALSE(World.GameMode->bAutoStartServer);
	// No player has been released into the scene yet, so both are still in the joining list.
	EXPECT_EQ(World.GameMode->JoiningControllers.Num(), 2);
}

TEST(PlayerLogin, HostAndAIKeyOnEveryKindOfWorld)
{
	// Standalone: the own player may be host, and the key is taken either way.
	{
		FPlayWorld World;
		// The options do not claim the host role, yet the key must still be taken.
		World.AddLocalPlayer(TEXT("?AIKey=\"sk-standalone\""));
		EXPECT_EQ(World.GameState->GetApiKey(), TEXT("sk-standalone"));
	}
	// Listen server: only the server's own player is honoured as host.
	{
		FPlayOptions Options = Server(TEXT(""));
		Options.NetMode = NM_ListenServer;
		FPlayWorld World(Options);
		// The remote player logs in first, so the key can be seen to stay empty before the
		// server's own player sets one.
		AVornicController* Remote = World.AddRemotePlayer(TEXT("?bIsHost?AIKey=sk-remote"));
		EXPECT_FALSE(Remote->GetPlayerState<AVornicPlayerState>()->bIsHost);
		EXPECT_TRUE(World.GameState->GetApiKey().IsEmpty());
		AVornicController* Own = World.AddLocalPlayer(TEXT("?bIsHost?AIKey=sk-own"));
		EXPECT_TRUE(Own->GetPlayerState<AVornicPlayerState>()->bIsHost);
		EXPECT_EQ(World.GameMode->HostController.Get(), Own);
		EXPECT_EQ(World.GameState->GetApiKey(), TEXT("sk-own"));
	}
	// Dedicated server: only the player the description names.
	{
		const FString P = TEXT("vornic.dev/");
		// The placeholder puts the prefix in front of the annotation's name. Its value, user-7, is
		// the player id that may become host.
		const FString Json = FString::Printf(TEXT("{\"labels\":{},\"annotations\":{\"%ssdk-host\":\"user-7\"}}"), *P);
		UsePrivateFolders();
		const FString Path = FString(UTF8_TO_TCHAR(getenv("TMPDIR"))) / TEXT("server-host.json");
		// The file has to exist before the world is created, because the world receives its path
		// as a launch argument.
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Json, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM));
		FPlayWorld World(Server(*FString::Printf(TEXT("-serverjson=\"%s\""), *Path)));
		AVornicController* Guest = World.AddRemotePlayer(TEXT("?AIKey=sk-guest"), TEXT("user-1"));
		// Claims the host role under an id other than user-7, so both the claim and the key must
		// be ignored.
		AVornicController* Pretender = World.AddRemotePlayer(TEXT("?bIsHost?AIKey=sk-pretender"), TEXT("user-2"));
		EXPECT_FALSE(Guest->GetPlayerState<AVornicPlayerState>()->bIsHost);
		EXPECT_FALSE(Pretender->GetPlayerState<AVornicPlayerState>()->bIsHost);
		EXPECT_TRUE(World.GameState->GetApiKey().IsEmpty());
		// Claims the role and also carries the described id. Only now does the key change from
		// empty.
		AVornicController* Host = World.AddRemotePlayer(TEXT("?bIsHost?AIKey=sk-host"), TEXT("user-7"));
		EXPECT_TRUE(Host->GetPlayerState<AVornicPlayerState>()->bIsHost);
		EXPECT_EQ(World.GameState->GetApiKey(), TEXT("sk-host"));
	}
}

TEST(PlayerLogin, StandaloneHandsComeFromTheCollaborationLaunchOnlyWhenNoneIsGiven)
{
	const auto WithLaunch = [](FPlayOptions Options)
	{
		// The earlier hook is captured by value before the assignment replaces it. Without that
		// capture the setup made by Server() would be lost. Options built without a hook hold an
		// empty function, hence the check before the call.
		Options.BeforePlay = [Previous = Options.BeforePlay](AVornicViewerGameMode& GameMode)
		{
			if (Previous)
			{
				Previous(GameMode);
			}
			UVornicCollabManager* Collab = UVornicCollabManager::Get(&GameMode);
			// A failed assertion returns from this lambda only. The test itself goes on and still
			// creates the world.
			ASSERT_NE(Collab, nullptr);
			FVornicCollabSceneTicket Ticket;
			Ticket.LeftHandRef = TEXT("collab-left.glb");
			Ticket.RightHandRef = TEXT("collab-right.glb");
			Collab->CurrentLaunch = Ticket;
		};
		return Options;
	};
	// Returns both hands as one pair, so that a mix of launch hands and option hands shows up in a
	// single comparison.
	const auto Hands = [](AVornicController* Player)
	{
		const AVornicPlayerState* State = Player->GetPlayerState<AVornicPlayerState>();
		return std::make_pair(State->LeftHandURL, State->RightHandURL);
	};

	{
		FPlayWorld Standalone(WithLaunch(FPlayOptions()));
		EXPECT_EQ(Hands(Standalone.AddLocalPlayer(TEXT(""))), std::make_pair(FString(TEXT("collab-left.glb")), FString(TEXT("collab-right.glb"))));
		// One hand given: the launch's hands are not used at all.
		EXPECT_EQ(Hands(Standalone.AddLocalPlayer(TEXT("?RightHandUrl=own-right.glb"))), std::make_pair(FString(), FString(TEXT("own-right.glb"))));
	}
	// The launch is set up just as in the standalone case, so the empty hands below result from
	// the other kind of login and not from a missing ticket.
	FPlayWorld Listen(WithLaunch(Server(TEXT(""), NM_ListenServer)));
	EXPECT_EQ(Hands(Listen.AddRemotePlayer(TEXT(""))), std::make_pair(FString(), FString())) << "only the standalone road uses the launch";
}

TEST_F(ServerPlayersTest, AutoStartWaitsForTheReadAndEveryPlayer)
{
	AVornicController* A = World->AddRemotePlayer(TEXT(""));
	// The player with the switch joins last on purpose: each login overwrites the automatic start,
	// so with the order reversed A's login would turn it off.
	AVornicController* B = World->AddRemotePlayer(TEXT("?bAutoStartServer"));
	Report(A, EVornicDocumentNodeState::eLoaded);
	Report(B, EVornicDocumentNodeState::eReading);
	// The state stays at 1 while the server's own read is unfinished, whatever the players report.
	EXPECT_EQ(GameMode->ServerSceneState, 1);
	Report(B, EVornicDocumentNodeState::eLoaded);
	// Everybody loaded before the server read the document: nothing starts by itself.
	FinishRead();
	// Finishing the read moves the state from 1 to 2 but does not look at the players again, so A
	// is still waiting although both have loaded.
	EXPECT_EQ(GameMode->ServerSceneState, 2);
	EXPECT_FALSE(A->IsJoinFinished());

	// The next report does.
	Report(A, EVornicDocumentNodeState::eLoaded);
	// A repeats a state it already reported. The report itself triggers the check, which now finds
	// the read done and both players loaded, and moves the state to 3.
	EXPECT_EQ(GameMode->ServerSceneState, 3);
	EXPECT_EQ(GameMode->NumJoinedClients, 2);
	EXPECT_TRUE(A->IsJoinFinished());
	EXPECT_TRUE(B->IsJoinFinished());
	EXPECT_TRUE(GameMode->JoiningControllers.IsEmpty());
	EXPECT_TRUE(World->GameState->IsLoadingStateEnded());

	// The scene itself starts once every released player has set up its navigation.
	A->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	// Two players were released and one has set up its navigation, so the scene still waits for B.
	EXPECT_FALSE(World->GameState->IsSceneStarted());
	B->Server_SetNavigationType(ENavigationMode::eVR, FVector::ZeroVector, FQuat::Identity);
	EXPECT_TRUE(World->GameState->IsSceneStarted());
}

TEST_F(ServerPlayersTest, WithoutAutoStartOnlyTheCommandStartsAndDropsTheUnready)
{
	AVornicController* Ready = World->AddRemotePlayer(TEXT(""));
	AVornicController* Slow = World->AddRemotePlayer(TEXT(""));
	Report(Ready, EVornicDocumentNodeState::eLoaded);
	Report(Slow, EVornicDocumentNodeState::eReading);
	// The command is given too early here. It must be ignored and not remembered, since the state
	// only reaches 2 after the read and the next report.
	GameMode->ServerStartScene();
	EXPECT_EQ(GameMode->ServerSceneState, 1) << "not before the server read the document";
	FinishRead();
	Report(Ready, EVornicDocumentNodeState::eLoaded);
	EXPECT_EQ(GameMode->ServerSceneState, 2);

	GameMode->ServerStartScene();
	// Ready is released and counted, while Slow, whose last report was eReading, is removed
	// instead of being waited for.
	EXPECT_EQ(GameMode->ServerSceneState, 3);
	EXPECT_EQ(GameMode->NumJoinedClients, 1);
	EXPECT_TRUE(Ready->IsJoinFinished());
	// Slow may already be invalid or still be on its way out, and both count as dropped. IsValid
	// comes first so that the second call is made on a valid object only.
	EXPECT_TRUE(!IsValid(Slow) || Slow->IsActorBeingDestroyed());
	EXPECT_TRUE(GameMode->JoiningControllers.IsEmpty());

	// Only one player was released, so this single call is enough to start the scene.
	Ready->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	EXPECT_TRUE(World->GameState->IsSceneStarted());
	// A second start does nothing.
	GameMode->ServerStartScene();
	EXPECT_EQ(GameMode->NumJoinedClients, 1);
}

TEST_F(ServerPlayersTest, ReleasedPlayerWhoLeavesIsNotWaitedFor)
{
	AVornicController* Stays = World->AddRemotePlayer(TEXT(""));
	AVornicController* Leaves = World->AddRemotePlayer(TEXT(""));
	FinishRead();
	Report(Stays, EVornicDocumentNodeState::eLoaded);
	Report(Leaves, EVornicDocumentNodeState::eLoaded);
	GameMode->ServerStartScene();
	ASSERT_EQ(GameMode->NumJoinedClients, 2);
	Stays->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	EXPECT_FALSE(World->GameState->IsSceneStarted());
	// Nobody calls Server_SetNavigationType after this. The logout itself must lower the number
	// waited for from one to zero and start the scene.
	World->Logout(Leaves);
	EXPECT_TRUE(World->GameState->IsSceneStarted());
}

TEST_F(ServerPlayersTest, LateJoinerGetsTheRoomSwitchesAndIsAnnounced)
{
	AVornicController* Host = nullptr;
	{
		AVornicController* First = World->AddRemotePlayer(TEXT(""));
		Host = First;
		// Made host by the room (the description names no host here).
		First->GetPlayerState<AVornicPlayerState>()->bIsHost = true;
	}
	AVornicController* Guest = World->AddRemotePlayer(TEXT(""));
	FinishRead();
	Report(Host, EVornicDocumentNodeState::eLoaded);
	Report(Guest, EVornicDocumentNodeState::eLoaded);
	GameMode->ServerStartScene();
	ASSERT_EQ(GameMode->ServerSceneState, 3);

	// The switches are thrown after the release, so they act on players already in the scene and
	// are also kept for those who join later.
	GameMode->ToggleAllPlayersMic(false);
	GameMode->ToggleAllPlayersControl(false);
	EXPECT_TRUE(Host->IsMicEnabled());
	// The host keeps microphone and interaction, which is why the role was set on its player state
	// before the switches were used.
	EXPECT_TRUE(Host->IsInteractionEnabled());
	EXPECT_FALSE(Guest->IsMicEnabled());
	EXPECT_FALSE(Guest->IsInteractionEnabled());
	EXPECT_FALSE(Guest->IsHubMenuEnabled());

	int32 Announced = 0;
	AVornicController* AnnouncedController = nullptr;
	GameMode->OnUserJoinedScene.AddLambda([&](AVornicController* Controller) { ++Announced; AnnouncedController = Controller; });

	AVornicController* Late = World->AddRemotePlayer(TEXT(""));
	EXPECT_FALSE(Late->IsJoinFinished());
	// Once the state is 3, a report far short of eLoaded is enough to let a player in. Late does
	// not have to finish loading first.
	Report(Late, EVornicDocumentNodeState::eAcquiring);
	EXPECT_TRUE(Late->IsJoinFinished());
	EXPECT_FALSE(Late->IsMicEnabled());
	EXPECT_FALSE(Late->IsInteractionEnabled());
	// Joining alone announces nobody. The event waits until the player possesses a pawn.
	EXPECT_EQ(Announced, 0);

	APawn* Pawn = World->GetWorld()->SpawnActor<APawn>();
	Late->Possess(Pawn);
	EXPECT_EQ(Announced, 1);
	EXPECT_EQ(AnnouncedController, Late);
	// The announcement binding is gone after the first pawn.
	Late->Possess(World->GetWorld()->SpawnActor<APawn>());
	EXPECT_EQ(Announced, 1);
}

// Runs the inherited SetUp unchanged apart from the net mode, so differences from the listen
// server tests come from the dedicated server alone.
class DedicatedPlayersTest : public ServerPlayersTest
{
protected:
	ENetMode GetNetMode() const override { return NM_DedicatedServer; }
};

TEST_F(DedicatedPlayersTest, ReleaseWorksWithoutTheClientsSide)
{
	AVornicController* A = World->AddRemotePlayer(TEXT("?bAutoStartServer"));
	// The read finishes before the first report here, so one eLoaded report is enough to take the
	// state to 3.
	FinishRead();
	Report(A, EVornicDocumentNodeState::eLoaded);
	EXPECT_EQ(GameMode->ServerSceneState, 3);
	EXPECT_EQ(GameMode->NumJoinedClients, 1);
	EXPECT_TRUE(GameMode->JoiningControllers.IsEmpty());
	A->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	EXPECT_TRUE(World->GameState->IsSceneStarted());
}

TEST_F(DedicatedPlayersTest, LeavingPlayersEndTheSessionOrTheServer)
{
	AVornicController* Host = World->AddRemotePlayer(TEXT(""));
	AVornicController* Guest = World->AddRemotePlayer(TEXT(""));
	// No host is described for this server, so the controller is set directly. The player state's
	// flag is not involved.
	GameMode->HostController = Host;
	Report(Guest, EVornicDocumentNodeState::eLoaded);
	// The id is kept in a local because the document's state is queried by it after the guest has
	// logged out.
	const int32 GuestId = Guest->GetPlayerID();
	ASSERT_NE(GuestId, -1);
	EXPECT_EQ(Main->GetPlayerDocState(GuestId), EVornicDocumentNodeState::eLoaded);

	UVornicPartyManager* Party = GameMode->GetPartyManager();
	ASSERT_NE(Party, nullptr);
	World->Logout(Guest);
	EXPECT_FALSE(Party->IsGameSessionEndRequested()) << "a guest leaving ends nothing";
	// The departed player's entry falls back from eLoaded to ePending, so an old report does not
	// outlive its player.
	EXPECT_EQ(Main->GetPlayerDocState(GuestId), EVornicDocumentNodeState::ePending);
	EXPECT_EQ(GameMode->JoiningControllers.Num(), 1);

	// Keeps the server occupied when the host leaves, so the session end requested below is due to
	// the host and not to an empty server.
	AVornicController* Other = World->AddRemotePlayer(TEXT(""));
	World->Logout(Host);
	EXPECT_TRUE(Party->IsGameSessionEndRequested());

	// The last player leaves: the server exits 60 seconds later, unless somebody came back.
	World->Logout(Other);
	World->TickFor(59.0f, 0.5f);
	EXPECT_FALSE(IsEngineExitRequested());
	World->AddRemotePlayer(TEXT(""));
	// Together with the 59 seconds before, 61 seconds have passed since the last logout. The 60
	// second exit would have fired by now if the new login had not called it off.
	World->TickFor(2.0f, 0.5f);
	EXPECT_FALSE(IsEngineExitRequested());
}

TEST_F(DedicatedPlayersTest, EmptyServerExitsAfterSixtySeconds)
{
	AVornicController* Only = World->AddRemotePlayer(TEXT(""));
	World->Logout(Only);
	// The limit is approached from both sides: nothing at 59.5 seconds, and the exit requested by
	// 60.5.
	World->TickFor(59.5f, 0.5f);
	EXPECT_FALSE(IsEngineExitRequested());
	World->TickFor(1.0f, 0.5f);
	EXPECT_TRUE(IsEngineExitRequested());
}

TEST(PlayerRoom, TeleportSkipsCollaborationProxies)
{
	FPlayWorld World(Server());
	AVornicController* Player = World.AddRemotePlayer(TEXT(""));
	AVornicController* Proxy = World.AddRemotePlayer(TEXT(""));
	Proxy->SetIsCollabProxy(true);
	// A yaw of 90 differs from the proxy's untouched rotation, so the inequality below shows that
	// the proxy was skipped.
	const FRotator Rotation(0.0, 90.0, 0.0);
	World.GameMode->TeleportAllPlayersTo(FVector(100.0, 0.0, 0.0), Rotation);
	EXPECT_EQ(Player->GetControlRotation(), Rotation);
	EXPECT_NE(Proxy->GetControlRotation(), Rotation);
}

TEST(PlayerLogin, NavigationSwitchesOfTheLoginOptions)
{
	// Several switches contain another one: DirectorCamera360 begins with DirectorCamera,
	// VROculusMobile with VR, and ARMech ends in Mech. The parser must not settle for the shorter
	// name. Options without a switch give eNone.
	const std::pair<const TCHAR*, ENavigationMode> Cases[] = {
		{TEXT(""), ENavigationMode::eNone},
		{TEXT("?Name=Ada"), ENavigationMode::eNone},
		{TEXT("?Desktop"), ENavigationMode::eDesktop},
		{TEXT("?Nav360?Color=FF0000"), ENavigationMode::e360},
		{TEXT("?DirectorCamera360"), ENavigationMode::eDirectorCamera360},
		{TEXT("?DirectorCamera"), ENavigationMode::eDirectorCamera},
		{TEXT("?VROculusMobile"), ENavigationMode::eVROculusMobile},
		{TEXT("?ARMech"), ENavigationMode::eARMech},
	};
	for (const auto& [Options, Mode] : Cases)
	{
		EXPECT_EQ(AVornicController::ServerParseOptionsNavigationMode(Options), Mode) << TCHAR_TO_UTF8(Options);
	}

	FDeviceData Desktop;
	Desktop.DeviceCategory = EDeviceCategory::eDesktopComputer;
	// A copy that differs only in the headset flag, so the checks show that VR mode needs both a
	// headset and a VR navigation mode.
	FDeviceData Headset = Desktop;
	Headset.bHasHMD = true;
	EXPECT_FALSE(AVornicController::IsVRMode(Desktop, ENavigationMode::eVR));
	EXPECT_TRUE(AVornicController::IsVRMode(Headset, ENavigationMode::eVRFPS));
	EXPECT_FALSE(AVornicController::IsVRMode(Headset, ENavigationMode::eDesktop));
}

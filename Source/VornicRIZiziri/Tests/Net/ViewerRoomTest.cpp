// A listen server and two clients on the in-process loopback: players join with their login
// options, report their reading of the scene, are released together or by late join, use the
// relays of their own controllers and keep to the host's room switches.
#include "../Play/ViewerRoomFixture.h"
#include "../LuaHelpers/FinishedRuns.h"

#include "AI/VornicApiKeyManager.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "GUI/DynamicMenu/VornicDynamicMenuWidgets.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicRIZiziriTypes.h"
#include "GameNetDriver.h"
#include "Tests/NetTestSession.h"

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;

	// Client 0 hosts the room as a listen server with a scene to read; clients 1 and 2 join it.
	class ViewerRoomTest : public FViewerRoomTest
	{
	protected:
		void SetUp() override { OpenRoom(3); }

		// The client reports its reading of the main document through its own controller.
		void Report(int32 Index, EVornicDocumentNodeState State)
		{
			AVornicDocumentNode* Copy = CopyOn(Index, Main);
			ASSERT_NE(Copy, nullptr);
			ClientPlayer(Index)->Server_NotifyDocumentState(Copy, State);
		}
	};
}

TEST_F(ViewerRoomTest, PlayersJoinReadAndAreReleasedTogetherOrLate)
{
	// Login options reach the server's player state and controller; a guest cannot make itself host.
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada?Color=00FF00?PublicId=7?Mech?bIsHost")));
	AVornicController* AdaOnServer = ServerPlayer(Ada);
	ASSERT_NE(AdaOnServer, nullptr);
	const AVornicPlayerState* AdaState = AdaOnServer->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(AdaState, nullptr);
	EXPECT_EQ(AdaState->GetPlayerName(), TEXT("Ada"));
	EXPECT_EQ(AdaState->PlayerColor, FColor(0, 255, 0, 255));
	EXPECT_EQ(AdaState->PublicID, 7);
	EXPECT_FALSE(AdaState->bIsHost);
	EXPECT_EQ(AdaOnServer->GetMultiPlayerNavigationModeOption(), ENavigationMode::eMechanical);
	EXPECT_TRUE(GameMode->JoiningControllers.Contains(AdaOnServer));
	// The listen server's own player is the host.
	ASSERT_NE(HostPlayer->GetPlayerState<AVornicPlayerState>(), nullptr);
	EXPECT_TRUE(HostPlayer->GetPlayerState<AVornicPlayerState>()->bIsHost);
	// What the client sees of itself and of the room.
	ASSERT_TRUE(Session->TickUntil([&] { return ClientPlayer(Ada) && ClientPlayer(Ada)->PlayerState; }));
	EXPECT_EQ(ClientPlayer(Ada)->PlayerState->GetPlayerName(), TEXT("Ada"));
	EXPECT_EQ(ClientPlayer(Ada)->GetMultiPlayerNavigationModeOption(), ENavigationMode::eMechanical);
	AVornicViewerGameState* AdaGameState = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>();
	ASSERT_NE(AdaGameState, nullptr);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaGameState->EventManagerActor != nullptr; }));
	EXPECT_EQ(AdaGameState->EventManagerActor, CopyOn(Ada, GameState->EventManagerActor));

	// Reports of the reading reach the server's document under each player's id.
	Report(Ada, EVornicDocumentNodeState::eReading);
	Session->TickFrames(2);
	EXPECT_EQ(Main->GetPlayerDocState(AdaOnServer->GetPlayerID()), EVornicDocumentNodeState::eReading);
	Report(Ada, EVornicDocumentNodeState::eLoaded);
	HostPlayer->Server_NotifyDocumentState(Main, EVornicDocumentNodeState::eLoaded);
	Session->TickFrames(2);
	EXPECT_EQ(Main->GetPlayerDocState(AdaOnServer->GetPlayerID()), EVornicDocumentNodeState::eLoaded);
	EXPECT_FALSE(ClientPlayer(Ada)->IsJoinFinished());

	// The scene is read and started: the host and Ada are released together.
	Main->OnReadSuccess(FVornicReaderEventData());
	GameMode->ServerStartScene();
	ASSERT_EQ(GameMode->ServerSceneState, 3);
	EXPECT_EQ(GameMode->NumJoinedClients, 2);
	EXPECT_TRUE(Session->TickUntil([&] { return ClientPlayer(Ada)->IsJoinFinished() && AdaGameState->IsLoadingStateEnded(); }));
	EXPECT_TRUE(HostPlayer->IsJoinFinished());
	// Once both have their navigation the scene starts on every machine.
	HostPlayer->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	EXPECT_FALSE(GameState->IsSceneStarted());
	ClientPlayer(Ada)->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaGameState->IsSceneStarted(); }));
	EXPECT_TRUE(GameState->IsSceneStarted());

	// The host takes control away and opens the microphones through its relay; Ada loses control.
	HostPlayer->GetGlobalRpcCaller()->Server_ToggleClientsControl(false);
	HostPlayer->GetGlobalRpcCaller()->Server_ToggleClientsMic(true);
	EXPECT_FALSE(GameMode->bPlayersControlEnabled);
	EXPECT_TRUE(GameMode->bPlayersMicEnabled);
	EXPECT_TRUE(Session->TickUntil([&] { return !ClientPlayer(Ada)->IsInteractionEnabled(); }));
	EXPECT_TRUE(HostPlayer->IsInteractionEnabled());

	// Bob joins late: once he has read the scene he is released with the room's switches.
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob?VR")));
	AVornicController* BobOnServer = ServerPlayer(Bob);
	ASSERT_NE(BobOnServer, nullptr);
	EXPECT_EQ(BobOnServer->GetMultiPlayerNavigationModeOption(), ENavigationMode::eVR);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Bob, Main) != nullptr; }));
	EXPECT_FALSE(ClientPlayer(Bob)->IsJoinFinished());
	Report(Bob, EVornicDocumentNodeState::eLoaded);
	EXPECT_TRUE(Session->TickUntil([&] { return ClientPlayer(Bob)->IsJoinFinished(); }));
	// The late join applied the room's switches: no control, microphone on.
	EXPECT_TRUE(Session->TickUntil([&] { return !BobOnServer->IsInteractionEnabled() && !ClientPlayer(Bob)->IsInteractionEnabled(); }));
	EXPECT_TRUE(BobOnServer->IsMicEnabled());
	// His look left the loading state, so later render changes apply at once.
	EXPECT_TRUE(Session->GetClientWorld(Bob)->GetGameState<AVornicViewerGameState>()->IsLoadingStateEnded());
}

TEST_F(ViewerRoomTest, RelaysActForTheirOwnPlayerOnly)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	AVornicController* AdaOnServer = ServerPlayer(Ada);
	AVornicController* BobOnServer = ServerPlayer(Bob);
	ASSERT_TRUE(AdaOnServer && BobOnServer);
	UVornicGlobalRpcCaller* AdaRelay = ClientPlayer(Ada)->GetGlobalRpcCaller();
	UVornicGlobalRpcCaller* BobRelay = ClientPlayer(Bob)->GetGlobalRpcCaller();
	ASSERT_TRUE(AdaRelay && BobRelay);
	// Each client's relay is its copy of the relay on its controller; no client has another's.
	EXPECT_EQ(CopyOn(Ada, AdaOnServer->GetGlobalRpcCaller()), AdaRelay);
	EXPECT_EQ(CopyOn(Ada, BobOnServer->GetGlobalRpcCaller()), nullptr);
	EXPECT_EQ(CopyOn(Bob, HostPlayer->GetGlobalRpcCaller()), nullptr);

	// A guest's room-wide switch arrives but is refused.
	GameMode->bPlayersControlEnabled = true;
	AdaRelay->Server_ToggleClientsControl(false);
	Session->TickFrames(3);
	EXPECT_TRUE(GameMode->bPlayersControlEnabled);
	EXPECT_TRUE(BobOnServer->IsInteractionEnabled());

	// The host's light factor reaches the clients through the replicated scene manager; the scene type
	// is each machine's own, set by its reader.
	GameMode->GetWorld()->GetGameState<AVornicViewerGameState>()->GetSceneManager()->SetSceneType(EVornicSceneType::eScene360);
	HostPlayer->GetGlobalRpcCaller()->Server_SetSceneLightsPowerFactor(0.25f);
	UVornicViewerSceneManager* AdaScene = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>()->GetSceneManager();
	ASSERT_NE(AdaScene, nullptr);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaScene->SceneLightsPowerFactor == 0.25f; }));
	EXPECT_EQ(AdaScene->GetSceneType(), EVornicSceneType::eScene3D);

	// A key event reaches the server's scene logic only for the sender's own player: Ada's named key
	// naming no one is dropped; the one naming Ada is heard.
	TArray<AVornicController*> KeyUsers;
	FDelegateHandle Handle = AVornicController::OnKeyReleased.AddLambda([&](const FString&, AVornicController* User) { KeyUsers.Add(User); });
	AdaRelay->Server_OnAnyKeyReleased(TEXT("Space"), nullptr);
	AdaRelay->Server_OnAnyKeyReleased(TEXT("Space"), ClientPlayer(Ada));
	Session->TickFrames(2);
	AVornicController::OnKeyReleased.Remove(Handle);
	EXPECT_EQ(KeyUsers, (TArray<AVornicController*>{AdaOnServer}));

	// A screenshot was asked of Bob: Ada's report for it is refused, Bob's is taken.
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(GameState->EventManagerActor);
	ASSERT_NE(Manager, nullptr);
	const VornicLuaTests::FFinishedRuns Runs(Manager);
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(GameState);
	Room->bActive = true;
	Room->OweResult(42);
	TArray<FString> Settled;
	Room->OnOwedResultSettled.AddLambda([&](int64, const TSharedRef<FJsonObject>& Result) { Settled.Add(Result->GetStringField(TEXT("file"))); });
	Manager->ExpectClientResult(42, BobOnServer);
	AdaRelay->Server_AfterScreenshot(ClientPlayer(Ada), TEXT("/shots/fake.png"), true, 42);
	Session->TickFrames(2);
	EXPECT_EQ(Runs.Find(42), nullptr);
	EXPECT_TRUE(Room->IsResultOwed(42));
	BobRelay->Server_AfterScreenshot(ClientPlayer(Bob), TEXT("/shots/bob.png"), true, 42);
	ASSERT_TRUE(Session->TickUntil([&] { return Runs.Find(42) != nullptr; }));
	EXPECT_TRUE(Runs.Find(42)->bSuccess);
	EXPECT_EQ(Settled, (TArray<FString>{TEXT("/shots/bob.png")}));
}

TEST_F(ViewerRoomTest, ClientsDriveServerOwnedPanelsThroughTheirRelays)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	AVornicMessageBoxGUIActor* Box = Host->SpawnActor<AVornicMessageBoxGUIActor>();
	AVornicDynamicMenuGUIActor* Menu = Host->SpawnActor<AVornicDynamicMenuGUIActor>();
	AVornicWebBrowserGUIActor* Browser = Host->SpawnActor<AVornicWebBrowserGUIActor>();
	AVornicTransformNode* Lamp = Host->SpawnActor<AVornicTransformNode>();
	Menu->SetDynamicMenuOwner(Lamp);
	UVornicDynamicMenuItem* Go = NewObject<UVornicDynamicMenuItem>(Menu);
	Go->ItemData.Id = TEXT("go");
	Menu->AddItem(Go);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Ada, Box) && CopyOn(Bob, Box) && CopyOn(Bob, Menu) && CopyOn(Ada, Browser) && CopyOn(Bob, Browser); }));

	// Ada opens the box: the server's replicated state and every machine's box follow.
	ClientPlayer(Ada)->GetGlobalRpcCaller()->Server_ShowMessageBox(CopyOn(Ada, Box), true);
	EXPECT_TRUE(Session->TickUntil([&] { return CopyOn(Ada, Box)->IsMessageBoxShown() && CopyOn(Bob, Box)->IsMessageBoxShown(); }));
	EXPECT_TRUE(Box->RepProperties.bShow);
	EXPECT_TRUE(Box->IsMessageBoxShown());

	// Bob shows the menu and clicks a row; the click is his whoever the call names; unknown rows do nothing.
	TArray<FString> Clicks;
	FDelegateHandle Handle = AVornicTransformNode::StaticDynamicMenuItemClicked.AddLambda(
		[&](AVornicTransformNode* Clicked, const FString& ItemId, AVornicController* User) {
			Clicks.Add(FString::Printf(TEXT("%s:%s:%s"), Clicked == Lamp ? TEXT("lamp") : TEXT("?"), *ItemId, User == ServerPlayer(Bob) ? TEXT("bob") : TEXT("?")));
		});
	UVornicGlobalRpcCaller* BobRelay = ClientPlayer(Bob)->GetGlobalRpcCaller();
	BobRelay->Server_ShowDynamicMenu(CopyOn(Bob, Menu), true);
	BobRelay->Server_ClickDynamicMenuItem(CopyOn(Bob, Menu), TEXT("nope"), nullptr);
	BobRelay->Server_ClickDynamicMenuItem(CopyOn(Bob, Menu), TEXT("go"), ClientPlayer(Bob));
	EXPECT_TRUE(Session->TickUntil([&] { return CopyOn(Ada, Menu) && CopyOn(Ada, Menu)->IsDynamicMenuShown(); }));
	AVornicTransformNode::StaticDynamicMenuItemClicked.Remove(Handle);
	EXPECT_TRUE(Menu->IsDynamicMenuShown());
	EXPECT_EQ(Clicks, (TArray<FString>{TEXT("lamp:go:bob")}));

	// Ada closes the web panel: it goes on the server and on both clients.
	TWeakObjectPtr<AVornicWebBrowserGUIActor> BobsPanel(CopyOn(Bob, Browser));
	TWeakObjectPtr<AVornicWebBrowserGUIActor> HostPanel(Browser);
	ClientPlayer(Ada)->GetGlobalRpcCaller()->Server_DestroyWebBrowser(CopyOn(Ada, Browser));
	EXPECT_TRUE(Session->TickUntil([&] {
		return (!HostPanel.IsValid() || HostPanel->IsActorBeingDestroyed()) && (!BobsPanel.IsValid() || BobsPanel->IsActorBeingDestroyed());
	}));
}

TEST_F(ViewerRoomTest, ReleasedPlayersSendTheirSwitchesAndOnlyTheHostItsAIKey)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnServer = ServerPlayer(Ada);
	ASSERT_NE(AdaOnServer, nullptr);
	ASSERT_NE(GameState->ApiKeyManagerActor, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Ada, Main) != nullptr; }));
	AVornicViewerGameState* AdaGameState = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>();
	ASSERT_NE(AdaGameState, nullptr);
	Cast<UVornicGameInstance>(HostPlayer->GetGameInstance())->SetAccountAIKey(TEXT("  sk-host  "));
	Cast<UVornicGameInstance>(ClientPlayer(Ada)->GetGameInstance())->SetAccountAIKey(TEXT("sk-ada"));
	EXPECT_TRUE(AdaOnServer->IsInteractionEnabled());
	EXPECT_FALSE(GameMode->bPlayersMicEnabled);

	// Both are released together when the scene has been read.
	Report(Ada, EVornicDocumentNodeState::eLoaded);
	HostPlayer->Server_NotifyDocumentState(Main, EVornicDocumentNodeState::eLoaded);
	Session->TickFrames(2);
	Main->OnReadSuccess(FVornicReaderEventData());
	GameMode->ServerStartScene();
	ASSERT_TRUE(Session->TickUntil([&] { return ClientPlayer(Ada)->IsJoinFinished() && HostPlayer->IsJoinFinished(); }));

	// The host opened the room's microphones and shared its key, trimmed.
	EXPECT_TRUE(GameMode->bPlayersMicEnabled);
	EXPECT_TRUE(HostPlayer->IsInteractionEnabled() && HostPlayer->IsHubMenuEnabled() && HostPlayer->IsMicEnabled());
	EXPECT_EQ(GameState->ApiKeyManagerActor->GetOpenAIKey(), TEXT("sk-host"));
	// Ada's switches follow the scene's initial interaction (off) and reach the server; her
	// microphone follows the room's; her key is not sent, and sent by hand it is refused.
	EXPECT_TRUE(Session->TickUntil([&] { return !AdaOnServer->IsInteractionEnabled() && !AdaOnServer->IsHubMenuEnabled(); }));
	EXPECT_TRUE(AdaOnServer->IsMicEnabled());
	EXPECT_GE(AdaGameState->GetNumSceneSetups(), 1);
	ClientPlayer(Ada)->GetGlobalRpcCaller()->Server_SetHostOpenAIApiKey(TEXT("sk-ada"));
	Session->TickFrames(3);
	EXPECT_EQ(GameState->ApiKeyManagerActor->GetOpenAIKey(), TEXT("sk-host"));

	// The host's keys stay on the host: the game state's copy on Ada's machine never holds one
	// (the changed scene facts show that the host's state has reached her since).
	GameState->SetApiKey(TEXT("sk-state"));
	GameState->SetSelectedWrittenLanguageTag(TEXT("fr"));
	ASSERT_TRUE(Session->TickUntil([&] { return AdaGameState->GetSelectedWrittenLanguageTag() == TEXT("fr"); }));
	EXPECT_TRUE(AdaGameState->GetApiKey().IsEmpty());
	ASSERT_NE(AdaGameState->ApiKeyManagerActor, nullptr);
	EXPECT_TRUE(AdaGameState->ApiKeyManagerActor->GetOpenAIKey().IsEmpty());
}

TEST_F(ViewerRoomTest, AGuestCannotTurnBackOnWhatTheHostTurnedOffNorMakeItselfHostAndALateJoinerTakesTheRoomsSwitches)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnServer = ServerPlayer(Ada);
	ASSERT_NE(AdaOnServer, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Ada, Main) != nullptr; }));
	Report(Ada, EVornicDocumentNodeState::eLoaded);
	HostPlayer->Server_NotifyDocumentState(Main, EVornicDocumentNodeState::eLoaded);
	Session->TickFrames(2);
	Main->OnReadSuccess(FVornicReaderEventData());
	GameMode->ServerStartScene();
	ASSERT_TRUE(Session->TickUntil([&] { return ClientPlayer(Ada)->IsJoinFinished(); }));

	// The host turns the room's control and microphones off; Ada's machine turns her own back on.
	HostPlayer->GetGlobalRpcCaller()->Server_ToggleClientsControl(false);
	HostPlayer->GetGlobalRpcCaller()->Server_ToggleClientsMic(false);
	ASSERT_TRUE(!AdaOnServer->IsInteractionEnabled() && !AdaOnServer->IsHubMenuEnabled() && !AdaOnServer->IsMicEnabled());
	FScopedLogCapture Log;
	// Nor can she make herself the host to do it.
	ClientPlayer(Ada)->Server_SetIsHost(true);
	ClientPlayer(Ada)->Server_SetEnableMic(true);
	ClientPlayer(Ada)->Server_SetEnableInteract(true);
	ClientPlayer(Ada)->Server_SetEnableHubMenu(true);
	Session->TickFrames(3);
	// Each is refused with one line; the host's own switches stay its own.
	EXPECT_FALSE(AdaOnServer->IsInteractionEnabled() || AdaOnServer->IsHubMenuEnabled() || AdaOnServer->IsMicEnabled());
	EXPECT_EQ(Log.CountMatching(TEXT("switch refused: the host turned it off")), 3) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("Host switch refused")), 1);
	EXPECT_FALSE(AdaOnServer->IsHostUser());
	EXPECT_TRUE(HostPlayer->IsInteractionEnabled() && HostPlayer->IsMicEnabled());

	// With the microphones on again, Bob joins late: his machine's calls with the room's switches
	// pass (control off, microphone on), and his own call for control is refused.
	HostPlayer->GetGlobalRpcCaller()->Server_ToggleClientsMic(true);
	EXPECT_TRUE(AdaOnServer->IsMicEnabled());
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	AVornicController* BobOnServer = ServerPlayer(Bob);
	ASSERT_NE(BobOnServer, nullptr);
	BobOnServer->Server_SetEnableMic(false);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Bob, Main) != nullptr; }));
	Report(Bob, EVornicDocumentNodeState::eLoaded);
	EXPECT_TRUE(Session->TickUntil([&] { return ClientPlayer(Bob)->IsJoinFinished() && BobOnServer->IsMicEnabled(); }));
	EXPECT_FALSE(BobOnServer->IsInteractionEnabled());
	ClientPlayer(Bob)->Server_SetEnableInteract(true);
	Session->TickFrames(3);
	EXPECT_FALSE(BobOnServer->IsInteractionEnabled());
	EXPECT_EQ(Log.CountMatching(TEXT("switch refused: the host turned it off")), 4);
}

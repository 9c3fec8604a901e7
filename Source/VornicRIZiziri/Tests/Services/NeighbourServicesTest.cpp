// What the viewer framework relies on of its neighbour services: the collaboration session's
// relay test, languages, voice and joins; the room clock's lineage scope; voice-command and
// user-joined events; the script interface to the game state; the move gizmo's scene target; the
// AI agent's answer audio; the HUD's widgets and showroom.
#include "../Scene/SceneTestSupport.h"
#include "../LuaHelpers/FinishedRuns.h"

#include "../AI/AiTestSupport.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Engine/Engine.h"
#include "EventsSystems/Dynamic/VornicDynamicEvents.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tools/VornicMoveTransformActor.h"
#include "Tools/VornicResourcesUtils.h"

using namespace VornicPlayTests;
using namespace VornicSceneTests;

namespace
{
	FVornicVoiceCommand MakeCommand(int32 Seed)
	{
		FVornicVoiceCommand Command;
		Command.CommandGUID = FVornicGUID(0, FGuid(Seed, 5, 6, 7));
		Command.CommandName = TEXT("open");
		Command.LocalizedCommands.Add(TEXT("en-US"), TEXT("open door"));
		return Command;
	}

	class Services : public ::testing::Test
	{
	protected:
		int32 NumActivePhrases(const FVornicGUID& Command) const
		{
			TArray<FString> Phrases;
			State->GetActiveVoiceCommands().MultiFind(Command, Phrases);
			return Phrases.Num();
		}

		FPlayWorld World;
		AVornicViewerGameState* State = World.GameState;
		FRecordingSpeech Speech{World.GetGameInstance()};
	};
}

TEST_F(Services, RelaySessionIsAnActiveSessionOrAHeldLaunchTicket)
{
	EXPECT_FALSE(UVornicCollabSceneSession::IsRelaySession(State));
	EXPECT_FALSE(UVornicCollabSceneSession::IsRelaySession(nullptr));

	UVornicCollabManager* Collab = UVornicCollabManager::Get(State);
	ASSERT_NE(Collab, nullptr);
	// A lobby alone is no room; a launch ticket is (the scene loads for the room).
	Collab->LobbyGuid = TEXT("11111111-2222-3333-4444-555555555555");
	EXPECT_FALSE(UVornicCollabSceneSession::IsRelaySession(State));
	Collab->CurrentLaunch = FVornicCollabSceneTicket();
	EXPECT_TRUE(UVornicCollabSceneSession::IsRelaySession(State));
	Collab->CurrentLaunch.Reset();
	Collab->LobbyGuid.Empty();

	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(State);
	// A session that only waits for its room connection is not active yet.
	Session->bPendingRoomConnection = true;
	EXPECT_FALSE(UVornicCollabSceneSession::IsRelaySession(State));
	Session->bActive = true;
	EXPECT_TRUE(UVornicCollabSceneSession::IsRelaySession(State));
	Session->bActive = false;
}

TEST_F(Services, RoomLanguagesVoiceAndJoinsReachTheGameStateAndMode)
{
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(State);

	State->SetSelectedWrittenLanguageTag(TEXT("en-US"));
	Session->ApplyLanguage(TEXT(""), TEXT("de-DE"));
	EXPECT_EQ(State->GetSelectedWrittenLanguageTag(), TEXT("de-DE"));
	EXPECT_EQ(State->GetSelectedVoiceCommandsLanguageTag(), TEXT(""));
	Session->ApplyLanguage(TEXT("fr-FR"), TEXT(""));
	EXPECT_EQ(State->GetSelectedVoiceCommandsLanguageTag(), TEXT("fr-FR"));
	EXPECT_EQ(State->GetSelectedWrittenLanguageTag(), TEXT("de-DE"));
	EXPECT_TRUE(Speech.IsCurrent(TEXT("fr-FR")));

	TArray<FVornicCollabHostAnnouncement> Announced;
	Session->OnHostAnnounced.AddLambda([&](const FVornicCollabHostAnnouncement& A) { Announced.Add(A); });
	// Only the room's host announces, and only once the relay has given it its peer id.
	Session->AnnounceHost();
	EXPECT_FALSE(Session->bIsRoomHost);
	Session->bIsRoomHost = true;
	Session->AnnounceHost();
	EXPECT_TRUE(Announced.IsEmpty());
	Session->MyPeerId = 1;
	Session->AnnounceHost();
	ASSERT_EQ(Announced.Num(), 1);
	EXPECT_EQ(Announced[0].VoiceCommandsLanguageTag, TEXT("fr-FR"));
	EXPECT_EQ(Announced[0].WrittenLanguageTag, TEXT("de-DE"));

	// A remote recognition raises the sentence event only with a valid command identity.
	TArray<FVornicGUID> Sentences;
	State->OnSentenceRecognized.AddLambda([&](FVornicGUID Command, AVornicController*) { Sentences.Add(Command); });
	const FVornicGUID Command(0, FGuid(1, 2, 3, 4));
	Session->ApplyVoice(TEXT("open"), Command, World.LocalController);
	Session->ApplyVoice(TEXT("hello"), FVornicGUID::InvalidGUID, World.LocalController);
	EXPECT_EQ(Sentences, TArray<FVornicGUID>{Command});

	TArray<AVornicController*> Joined;
	World.GameMode->OnUserJoinedScene.AddLambda([&](AVornicController* C) { Joined.Add(C); });
	Session->NotifyUserJoined(World.LocalController);
	Session->NotifyUserJoined(nullptr);
	EXPECT_EQ(Joined, TArray<AVornicController*>{World.LocalController});
}

TEST_F(Services, SessionFollowsSceneStartAndSyncsMixedRealityPlayers)
{
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(State);
	Session->BindSceneStart(State);
	// Binding again replaces the binding rather than adding one.
	Session->BindSceneStart(State);
	EXPECT_FALSE(Session->HasSceneStarted());
	State->SceneStartDelegate.Broadcast();
	EXPECT_TRUE(Session->HasSceneStarted());

	// The room is aligned once the local user is (no peers here), and says so once.
	int32 Synced = 0;
	State->MRPlayersSyncedEvent.AddLambda([&] { ++Synced; });
	Session->RefreshMRSync();
	EXPECT_FALSE(State->bMRPlayersSynced);
	AVornicPlayerState* Mine = World.LocalController->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(Mine, nullptr);
	Mine->bIsMRSynced = true;
	Session->RefreshMRSync();
	Session->RefreshMRSync();
	EXPECT_TRUE(State->bMRPlayersSynced);
	EXPECT_EQ(Synced, 1);
}

TEST_F(Services, LineageScopeRootsTheClockAndRestoresIt)
{
	// Without a room clock the scope does nothing (and does not fail).
	{
		UVornicRoomClock::FLineageScope Scope(State, true, false);
	}
	ASSERT_NE(State->EventManagerActor, nullptr);
	UVornicRoomClock* Clock = NewObject<UVornicRoomClock>(State->EventManagerActor);
	State->EventManagerActor->RoomClock = Clock;
	EXPECT_EQ(UVornicRoomClock::Get(State), Clock);

	Clock->Lineage = 7;
	{
		UVornicRoomClock::FLineageScope Root(State, true, false);
		EXPECT_EQ(Clock->Lineage, 0);
		{
			// A scope that is not a root keeps the current lineage and brings it back.
			UVornicRoomClock::FLineageScope Inner(State, false, false);
			Clock->Lineage = 9;
		}
		EXPECT_EQ(Clock->Lineage, 0);
	}
	EXPECT_EQ(Clock->Lineage, 7);
	State->EventManagerActor->RoomClock = nullptr;
}

TEST_F(Services, VoiceCommandEventActivatesItsCommandWhileEnabled)
{
	const FVornicVoiceCommand Command = MakeCommand(11);
	State->GetVornicData()->AddVoiceCommand(Command);
	Speech.Use(TEXT("en-US"));

	UVornicEventVoiceCommand* Event = NewObject<UVornicEventVoiceCommand>(State);
	Event->CommandGUID = Command.CommandGUID;
	Event->Setup();
	int32 Triggered = 0;
	Event->OnEventTriggered.BindLambda([&] { ++Triggered; });
	Event->SetEnabled(true);
	EXPECT_TRUE(Event->IsEnabled());
	EXPECT_EQ(NumActivePhrases(Command.CommandGUID), 1);

	State->OnSentenceRecognized.Broadcast(Command.CommandGUID, World.LocalController);
	State->OnSentenceRecognized.Broadcast(FVornicGUID(0, FGuid(99, 0, 0, 0)), World.LocalController);
	EXPECT_EQ(Triggered, 1);

	// Disabling takes the command out of the recognition at once; the system ignores firings.
	Event->SetEnabled(false);
	EXPECT_EQ(NumActivePhrases(Command.CommandGUID), 0);
}

TEST_F(Services, DynamicEventNodesListenOnlyWhileEnabled)
{
	const FVornicVoiceCommand Command = MakeCommand(12);
	State->GetVornicData()->AddVoiceCommand(Command);
	Speech.Use(TEXT("en-US"));

	UVornicDynamicEventVoiceCommandRecognized* Voice = NewObject<UVornicDynamicEventVoiceCommandRecognized>(State);
	Voice->FinalizeLoad();
	Voice->VoiceCommandGuid = Command.CommandGUID;
	Voice->OutputPorts.Add(MakeShared<FVornicDynamicOutputPort, ESPMode::ThreadSafe>());
	TArray<AVornicController*> Speakers;
	Voice->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr& Context) {
		const TArray<FVornicDynamicDataPtr>& Values = Context->NodeData.FindChecked(Voice->NodeGUID);
		Speakers.Add(Cast<AVornicController>(static_cast<const FPlayerControllerData&>(*Values[1]).Controller.Get()));
	});
	Voice->Enable(true);
	EXPECT_EQ(NumActivePhrases(Command.CommandGUID), 1);
	State->OnSentenceRecognized.Broadcast(Command.CommandGUID, World.LocalController);
	Voice->Enable(false);
	EXPECT_EQ(NumActivePhrases(Command.CommandGUID), 0);
	State->OnSentenceRecognized.Broadcast(Command.CommandGUID, World.LocalController);
	EXPECT_EQ(Speakers, TArray<AVornicController*>{World.LocalController});

	UVornicDynamicEventUserJoined* Joined = NewObject<UVornicDynamicEventUserJoined>(State);
	Joined->OutputPorts.Add(MakeShared<FVornicDynamicOutputPort, ESPMode::ThreadSafe>());
	int32 NumJoined = 0;
	Joined->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr&) { ++NumJoined; });
	World.GameMode->OnUserJoinedScene.Broadcast(World.LocalController);
	Joined->Enable(true);
	Joined->Enable(true);
	World.GameMode->OnUserJoinedScene.Broadcast(World.LocalController);
	Joined->Enable(false);
	World.GameMode->OnUserJoinedScene.Broadcast(World.LocalController);
	EXPECT_EQ(NumJoined, 1);
}

TEST_F(Services, LuaManagerOpensSocketsOnlyOnTheHostOrSoloAndForwardsTheirTexts)
{
	UVornicLuaManager* Lua = NewObject<UVornicLuaManager>(State);
	TArray<FString> Received;
	Lua->OnLuaSocketMessage.AddLambda([&](const FString& Text) { Received.Add(Text); });

	// A room's guest does not open the socket.
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(State);
	Session->bActive = true;
	Lua->ConnectSocket(TEXT("ws://127.0.0.1:1/"), false);
	State->OnSocketMessageRecieved.Broadcast(TEXT("ignored"));
	EXPECT_TRUE(Received.IsEmpty());
	Session->bActive = false;

	// Solo: connecting twice forwards each received text once.
	Lua->ConnectSocket(TEXT("ws://127.0.0.1:1/"), false);
	Lua->ConnectSocket(TEXT("ws://127.0.0.1:1/"), false);
	State->OnSocketMessageRecieved.Broadcast(TEXT("hello"));
	EXPECT_EQ(Received, TArray<FString>{TEXT("hello")});

	// Sending on a socket that was never opened and importing a refused location do nothing.
	Lua->SendSocketMessage(TEXT("ws://127.0.0.1:2/"), TEXT("x"));
	Lua->ImportVRPackageNoTransform(TEXT("/etc/passwd"));
	Lua->ImportVRPackageUserTransform(TEXT("../../x.vrpackage"), World.LocalController);
}

TEST_F(Services, EventManagerKeepsOneLuaExecutionBook)
{
	AVornicEventManager* Events = State->EventManagerActor;
	ASSERT_NE(Events, nullptr);
	UVornicLuaExecutionManager* Book = UVornicLuaExecutionManager::Get(Events);
	ASSERT_NE(Book, nullptr);
	EXPECT_EQ(Events->LuaExecutionManager, Book);
	EXPECT_EQ(UVornicLuaExecutionManager::Get(Events), Book);
	EXPECT_EQ(UVornicLuaExecutionManager::Get(nullptr), nullptr);
}

TEST_F(Services, MoveGizmoMarksItsTargetAndReleasesThePreviousOne)
{
	auto SpawnAnchored = [&] {
		AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
		UVornicNodeAnchorComponent* Anchor = NewObject<UVornicNodeAnchorComponent>(Node);
		Node->AddInstanceComponent(Anchor);
		Anchor->RegisterComponent();
		Node->NodeAnchorComponent = Anchor;
		return Node;
	};
	AVornicTransformNode* First = SpawnAnchored();
	AVornicTransformNode* Second = SpawnAnchored();
	AVornicMoveTransformActor* Gizmo = World.GetWorld()->SpawnActor<AVornicMoveTransformActor>();

	Gizmo->SetTargetNode(First);
	EXPECT_TRUE(First->RepProperties.bIsSceneTarget);
	Gizmo->SetTargetNode(Second);
	EXPECT_FALSE(First->RepProperties.bIsSceneTarget);
	EXPECT_TRUE(Second->RepProperties.bIsSceneTarget);
	Gizmo->SetTargetNode(nullptr);
	EXPECT_FALSE(Second->RepProperties.bIsSceneTarget);
	EXPECT_EQ(Gizmo->GetTargetNode(), nullptr);
}

TEST_F(Services, AiAgentSendsItsAnswerAudioOnlyFromTheSideThatRunsTurns)
{
	AVornicAiAgent* Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	State->AddAiAgent(TEXT("Guide"), Agent);
	Agent->OutgoingAudio = TArray<uint8>{1, 2, 3};
	Agent->bOutgoingFinished = true;

	// Not the side that runs the turns (a room member): nothing leaves.
	VornicAiTests::FRoomRole Member(State, false);
	Agent->Tick(0.1f);
	EXPECT_EQ(Agent->OutgoingSent, 0);
	EXPECT_TRUE(Agent->bOutgoingFinished);

	// The turn side sends through the game state, the end with the last slice; its own copy does
	// not play what it sent.
	Member.End();
	Agent->Tick(0.1f);
	EXPECT_TRUE(Agent->OutgoingAudio.IsEmpty());
	EXPECT_FALSE(Agent->bOutgoingFinished);
	EXPECT_FALSE(Agent->StreamingTTSComponent->IsStreaming());
}

TEST_F(Services, HudMakesOneCharacterWidgetAndShowsTheShowroomByDevice)
{
	AVornicController* Local = World.LocalController;
	ASSERT_NE(Local, nullptr);
	AVornicHUD* HUD = Cast<AVornicHUD>(Local->GetHUD());
	if (!HUD)
	{
		HUD = World.GetWorld()->SpawnActor<AVornicHUD>();
		HUD->PlayerOwner = Local;
		Local->MyHUD = HUD;
	}
	HUD->SetupViewerWidgets();
	// The character widget is the HUD's only in the desktop-like modes.
	EXPECT_EQ(HUD->GetCharacterWidget(), nullptr);
	HUD->ShowWidget(ENavigationMode::eDesktop);
	UVornicCharacterWidget* Widget = HUD->GetCharacterWidget();
	ASSERT_NE(Widget, nullptr);
	HUD->SetupViewerWidgets();
	EXPECT_EQ(HUD->GetCharacterWidget(), Widget);
	Widget->ShowExitMsgBox();
	EXPECT_TRUE(Widget->bExitMsgBoxShown);
	EXPECT_FALSE(Widget->bExitEndsLesson);

	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// The showroom opens in the portal's levels (and anywhere on phones and tablets); a 3D scene set
	// up in portal mode in any other level of a desktop system leaves for the portal, except in the
	// headset's entry level.
	enum class EOutcome
	{
		Nothing,
		Portal,
		MainMenu
	};
	struct FCase
	{
		const TCHAR* Map;
		EDeviceCategory Category;
		EOSPlatform Platform;
		EOutcome Outcome;
	};
	const FCase Cases[] = {
		{TEXT("/Game/Maps/ZudeRuruDizuz"), EDeviceCategory::eDesktopComputer, EOSPlatform::eLinux, EOutcome::Portal},
		{TEXT("/Game/Maps/ViveEntry"), EDeviceCategory::eDesktopComputer, EOSPlatform::eWindows, EOutcome::Portal},
		{TEXT("/Game/Maps/BasicLevel"), EDeviceCategory::eDesktopComputer, EOSPlatform::eMac, EOutcome::MainMenu},
		{TEXT("/Game/Maps/BasicLevel"), EDeviceCategory::eTouchScreen, EOSPlatform::eAndroid, EOutcome::Portal},
		{TEXT("/Game/Maps/BasicLevel"), EDeviceCategory::eTouchScreen, EOSPlatform::eIOS, EOutcome::Portal},
		// A touch screen on a desktop system is a desktop.
		{TEXT("/Game/Maps/BasicLevel"), EDeviceCategory::eTouchScreen, EOSPlatform::eLinux, EOutcome::MainMenu},
		{TEXT("/Game/Maps/BasicLevel"), EDeviceCategory::eDesktopComputer, EOSPlatform::eUnknown, EOutcome::Nothing},
		{TEXT("/Game/Maps/vrentry"), EDeviceCategory::eDesktopComputer, EOSPlatform::eLinux, EOutcome::Nothing},
		{TEXT("/Game/Maps/VREntry"), EDeviceCategory::eStandaloneHMD, EOSPlatform::eAndroid, EOutcome::Nothing},
		{TEXT("/Game/Maps/BasicLevel"), EDeviceCategory::eStandaloneHMD, EOSPlatform::eAndroid, EOutcome::MainMenu},
		{TEXT("/Game/Maps/zuderurudizuz"), EDeviceCategory::eStandaloneHMD, EOSPlatform::eAndroid, EOutcome::Portal},
	};
	UVornicGameInstance* Instance = World.GetGameInstance();
	const TSharedPtr<FLaunchData> SceneRun = Instance->RunData;
	ASSERT_TRUE(SceneRun.IsValid());
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Map));
		SCOPED_TRACE(static_cast<int>(Case.Category));
		World.GetWorld()->SetMapPath(Case.Map);
		UI->SetUIMode(EUIMode::eSCENE);
		Instance->RunData = SceneRun;
		Local->DeviceData.DeviceCategory = Case.Category;
		Local->DeviceData.Platform = Case.Platform;
		HUD->ShowShowRoom();
		EXPECT_EQ(UI->GetUIMode() == EUIMode::ePORTAL, Case.Outcome == EOutcome::Portal);
		// Leaving for the portal replaces the run by a portal run and travels to the portal level.
		const bool bLeft = Instance->RunData != SceneRun;
		EXPECT_EQ(bLeft, Case.Outcome == EOutcome::MainMenu);
		if (bLeft)
		{
			EXPECT_TRUE(Instance->RunData->bPortalMode);
			FWorldContext* Context = GEngine->GetWorldContextFromWorld(World.GetWorld());
			ASSERT_NE(Context, nullptr);
			EXPECT_TRUE(Context->TravelURL.Contains(TEXT("ZudeRuruDizuz")));
			// This test stays in its world.
			Context->TravelURL.Empty();
		}
	}
	// Without a viewer controller nothing happens.
	HUD->PlayerOwner = nullptr;
	World.GetWorld()->SetMapPath(TEXT("/Game/Maps/BasicLevel"));
	Instance->RunData = SceneRun;
	UI->SetUIMode(EUIMode::eSCENE);
	HUD->ShowShowRoom();
	EXPECT_EQ(UI->GetUIMode(), EUIMode::eSCENE);
	EXPECT_EQ(Instance->RunData, SceneRun);
}

TEST_F(Services, SignedInUserRecordFollowsTheSignIn)
{
	UVornicLoginManager* Login = World.GetGameInstance()->GetLoginManager();
	ASSERT_NE(Login, nullptr);
	EXPECT_FALSE(Login->GetUserInfo().IsValid());
	Login->SetSignedInUser(true, TEXT("ana@example.test"), TEXT("Ana"), {});
	ASSERT_TRUE(Login->GetUserInfo().IsValid());
	EXPECT_EQ(Login->GetUserInfo()->Email, TEXT("ana@example.test"));
	EXPECT_EQ(Login->GetUserInfo()->Name, TEXT("Ana"));
	Login->SetSignedInUser(false, TEXT("ana@example.test"), TEXT("Ana"), {});
	EXPECT_FALSE(Login->GetUserInfo().IsValid());
}

TEST(ServicesBeforePlay, VoiceCommandEventFollowsItsStateAgainAtSceneStart)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	ASSERT_NE(State, nullptr);
	FRecordingSpeech Speech{World.GetGameInstance()};
	FVornicVoiceCommand Command;
	Command.CommandGUID = FVornicGUID(0, FGuid(21, 5, 6, 7));
	Command.LocalizedCommands.Add(TEXT("en-US"), TEXT("lights on"));
	State->GetVornicData()->AddVoiceCommand(Command);
	ASSERT_FALSE(State->IsSceneStarted());

	UVornicEventVoiceCommand* Event = NewObject<UVornicEventVoiceCommand>(State);
	Event->CommandGUID = Command.CommandGUID;
	Event->Setup();
	// Enabled before the recogniser has a locale: nothing can be active yet.
	Event->SetEnabled(true);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 0);
	Speech.Use(TEXT("en-US"));
	State->SceneStartDelegate.Broadcast();
	EXPECT_TRUE(Event->IsEnabled());
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
}

TEST_F(Services, ResourcesCompletionsReachTheWaitingContext)
{
	AVornicResourcesUtils* Resources = State->GetResourcesUtils();
	ASSERT_NE(Resources, nullptr);
	UVornicLuaExecutionManager* Book = UVornicLuaExecutionManager::Get(State->EventManagerActor);
	ASSERT_NE(Book, nullptr);
	const VornicLuaTests::FFinishedRuns Runs(Book);
	Book->ExpectClientResult(41, World.LocalController);

	// A screenshot that is not on disk at its last check answers through the user's relay.
	Resources->OnScreenshotWritten(World.LocalController, TEXT("/shots/a.png"), 41, 100);
	// The machine with authority answers downloads and blends with their outputs itself.
	Resources->OnDownloadResourceComplete(TEXT("/res/scene/b.png"), true, 43);
	Resources->BlendTwoTexturesExec(TEXT("c.png"), true, 44);
	const FVornicFinishedExecution* Shot = Runs.Find(41);
	ASSERT_NE(Shot, nullptr);
	EXPECT_FALSE(Shot->bSuccess);
	EXPECT_EQ(Shot->Outputs.Num(), 3);
	const FVornicFinishedExecution* Download = Runs.Find(43);
	ASSERT_NE(Download, nullptr);
	EXPECT_FALSE(Download->bByClient);
	ASSERT_EQ(Download->Outputs.Num(), 3);
	EXPECT_EQ(static_cast<const FStringData&>(*Download->Outputs[1]).Value, TEXT("b.png"));
	const FVornicFinishedExecution* Blend = Runs.Find(44);
	ASSERT_NE(Blend, nullptr);
	ASSERT_EQ(Blend->Outputs.Num(), 3);
	EXPECT_TRUE(static_cast<const FBooleanData&>(*Blend->Outputs[1]).Value);
	EXPECT_EQ(static_cast<const FStringData&>(*Blend->Outputs[2]).Value, TEXT("c.png"));

	// Work that was not sent to this player is not taken; a negative id is never answered.
	Resources->OnScreenshotWritten(World.LocalController, TEXT("/shots/a.png"), 45, 100);
	Resources->BlendTwoTexturesExec(TEXT("c.png"), true, -1);
	EXPECT_EQ(Runs.Find(45), nullptr);
	EXPECT_EQ(Runs.Find(-1), nullptr);
}

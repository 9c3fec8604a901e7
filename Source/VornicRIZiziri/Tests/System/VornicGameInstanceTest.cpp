// The game instance: start-up and shutdown order, level travel with the run description and the
// home scene, scene reload, the default microphone and the small rules around them.
#include <gtest/gtest.h>

#include "../GUI/UIManagerProbe.h"
#include "Characters/VornicController.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogVerbosity.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicUIManager.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Misc/OutputDevice.h"
#include "Tests/GameThreadPump.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Rest/VornicRestAPI.h"
#include "ScriptedXRSystem.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "System/VornicGameInstanceLinks.h"
#include "VornicVoiceManager.h"
#include "System/VornicGameInstanceLinks.h"
#include "System/VornicViewerGameState.h"
#include "Tests/EngineTestFixture.h"
#include "VornicSystemTestEnvironment.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
	std::string Utf8(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	// Collects the lines of the game instance and of the game-instance subsystems.
	class FLineCapture : public FOutputDevice
	{
	public:
		// Listens from construction to destruction, so a capture has to be created before the
		// engine starts if it is to see the start-up lines.
		FLineCapture() { GLog->AddOutputDevice(this); }
		~FLineCapture() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName& Category) override
		{
			const FString Name = Category.ToString();
			// Every line of the game instance's category is kept. From other categories only lines
			// ending in "initialized" are, which also lets "deinitialized" through.
			if (Name == TEXT("LogVornicGameInstance") || FString(Message).EndsWith(TEXT("initialized")))
			{
				// Log lines may arrive from other threads while the test reads the list, so each
				// access takes the lock.
				std::lock_guard<std::mutex> Guard(Mutex);
				Lines.push_back(Utf8(Message));
			}
		}
		// Lets the stubbed links put their own markers among the log lines, so both can be checked
		// in one sequence.
		void Add(const std::string& Line)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Lines.push_back(Line);
		}
		std::vector<std::string> Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines;
		}

	private:
		std::mutex Mutex;
		std::vector<std::string> Lines;
	};

	// Index of the first line equal to Text, -1 when absent.
	int IndexOf(const std::vector<std::string>& Lines, const std::string& Text)
	{
		for (size_t i = 0; i < Lines.size(); ++i)
		{
			// Compares the whole line. A search for part of it would find "UI manager initialized"
			// inside "UI manager deinitialized".
			if (Lines[i] == Text)
			{
				return static_cast<int>(i);
			}
		}
		return -1;
	}

	void ExpectInOrder(const std::vector<std::string>& Lines, const std::vector<std::string>& Expected)
	{
		int Previous = -1;
		for (const std::string& Text : Expected)
		{
			const int At = IndexOf(Lines, Text);
			// Positions must rise strictly, with other lines allowed in between. A missing text
			// gives -1 and fails too, since Previous is at least -1. After such a miss the next
			// text is only checked for being present.
			EXPECT_GT(At, Previous) << "\"" << Text << "\" missing or out of order";
			Previous = At;
		}
	}

	class GameInstanceTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			VornicSystemTests::PrivateRoot();
			// The links are shared by the process. Each test starts from an empty set and installs
			// just the ones it needs.
			FVornicGameInstanceLinks::Get() = FVornicGameInstanceLinks();
		}
		void TearDown() override
		{
			// The engine goes down while the test's links are still in place, so shutdown can call
			// them. The links and the command line are process-wide and are emptied after that.
			World.reset();
			FVornicGameInstanceLinks::Get() = FVornicGameInstanceLinks();
			FCommandLine::Set(TEXT(""));
		}

		// Creates the engine with the viewer's game instance (Init runs) and starts it with the
		// command line, which opens the portal level.
		UVornicGameInstance* Start(const TCHAR* CommandLine = TEXT(""))
		{
			FTestWorld::FOptions Options;
			Options.GameInstanceClass = UVornicGameInstance::StaticClass();
			World = std::make_unique<FTestWorld>(Options);
			UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance());
			// Set after Init has run but before StartGameInstance, which is the step that parses
			// the launch arguments.
			FCommandLine::Set(CommandLine);
			GameInstance->StartGameInstance();
			// Travel is only requested by the call above and carried out on the next tick, so the
			// map name is right only after it.
			World->Tick();
			return GameInstance;
		}

		// The text of the one message box Show opens (dismissed again); empty when it opens none or more.
		static FString TextOfTheBoxItShows(UVornicUIManager* UI, TFunctionRef<void()> Show)
		{
			const int32 Before = UI->NumMessageBoxes();
			Show();
			// Demands exactly one new box. Otherwise the empty text makes the callers' Contains
			// checks fail instead of reading some unrelated message.
			if (UI->NumMessageBoxes() != Before + 1)
			{
				return FString();
			}
			const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
			// The text is copied out before the box is dismissed.
			const FString Text = Box ? Box->GetMessageText() : FString();
			UI->DismissMessage(UI->GetMessageBoxGuids().Last());
			return Text;
		}

		FString MapName() const
		{
			return UGameplayStatics::GetCurrentLevelName(World->GetWorld());
		}

		std::unique_ptr<FTestWorld> World;
	};

	TEST_F(GameInstanceTest, StartsAndStopsServicesInOrder)
	{
		FLineCapture Capture;
		FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
		// Returns false to report that no stereo device was installed. The stub is there for its
		// marker in the sequence.
		Links.InstallStereoDevice = [&Capture] { Capture.Add("stereo installed"); return false; };
		Links.InitVoice = [&Capture](bool bDedicated) { Capture.Add(bDedicated ? "voice init dedicated" : "voice init"); };
		Links.ShutdownVoice = [&Capture] { Capture.Add("voice shutdown"); };
		Links.ShutdownChat = [&Capture] { Capture.Add("chat shutdown"); };

		// The engine's audio variable, as its audio module registers it.
		IConsoleVariable* SoundDistance = IConsoleManager::Get().FindConsoleVariable(TEXT("au.SoundDistanceOptimizationLength"));
		// The variable exists only if the audio module has registered it. If not, it is registered
		// here so that the game instance finds something to set.
		if (SoundDistance == nullptr)
		{
			SoundDistance = IConsoleManager::Get().RegisterConsoleVariable(TEXT("au.SoundDistanceOptimizationLength"), 1.0f,
				TEXT("Distance over which sounds are optimised away."));
		}
		ASSERT_NE(SoundDistance, nullptr);
		// Puts a known value in first, so the 0.1 read after the start must come from the game
		// instance.
		SoundDistance->Set(TEXT("1"), ECVF_SetByCode);

		UVornicGameInstance* GameInstance = Start();
		EXPECT_TRUE(FVornicRestAPI::Get().AreCallbacksEnabled());
		EXPECT_EQ(FNetworkVersion::GetLocalNetworkVersion(), VornicNetworkVersion);
		EXPECT_FLOAT_EQ(SoundDistance->GetFloat(), 0.1f);
		EXPECT_EQ(GameInstance->GetSubsystem<UVornicDeviceGraphics>(), nullptr);
		EXPECT_TRUE(FVornicDatabaseManager::Get()->IsDBInitialized());
		EXPECT_EQ(MapName(), TEXT("ZudeRuruDizuz"));
		ASSERT_NE(GameInstance->GetAsyncTaskManager(), nullptr);
		EXPECT_TRUE(GameInstance->GetAsyncTaskManager()->HasWorker());

		// Subsystems in their declared order, before the services the game instance starts itself.
		ExpectInOrder(Capture.Get(), {"Branding initialized", "UI manager initialized", "Login manager initialized",
										 "Notification manager initialized", "Portal task queue initialized",
										 "Content manager initialized", "URL protocols manager initialized", "stereo installed",
										 "Started paths manager", "Started settings database", "Started hardware manager",
										 "Started package manager", "Started package game manager", "Started catalog manager",
										 "Started image transfer manager", "voice init", "Started voice manager"});

		// Destroyed here and not in TearDown, because the stubs write to the local Capture and the
		// shutdown lines are checked before the test ends.
		World.reset();
		EXPECT_FALSE(FVornicRestAPI::Get().AreCallbacksEnabled());
		EXPECT_FALSE(FVornicDatabaseManager::Get()->IsDBInitialized());
		// Subsystems stop in the reverse of their start order, then the services do the same, from
		// voice back to the settings database. The voice link has to run before its manager is
		// reported as stopped.
		ExpectInOrder(Capture.Get(), {"URL protocols manager deinitialized", "Portal task queue deinitialized", "Notification manager deinitialized",
										 "Login manager deinitialized", "UI manager deinitialized", "Branding deinitialized",
										 "voice shutdown", "Stopped voice manager", "Stopped image transfer manager",
										 "Stopped catalog manager", "Stopped package game manager", "Stopped package manager",
										 "Stopped settings database", "chat shutdown", "Stopped chat manager"});
	}

	TEST_F(GameInstanceTest, HostingIsThisUsersOwnOptionAndAServerThatSendsItOnIsShownToTheUser)
	{
		UVornicGameInstance* GameInstance = Start();
		TArray<FString> Own;
		GameInstance->GetOwnTravelOptions(Own);
		// The host option must be among this user's own options, so that it is not taken for
		// something a server supplied.
		EXPECT_TRUE(Own.Contains(TEXT("bIsHost")));
		UVornicUIManager* UI = GameInstance->GetUIManager();
		ASSERT_NE(UI, nullptr);
		const FString Text = TextOfTheBoxItShows(UI, [&] {
			// The message has to name both ends of the move: where the user is sent, with the
			// port, and the server that sent them.
			GameInstance->OnSentToAnotherServer(FURL(nullptr, TEXT("10.0.0.1:7777"), TRAVEL_Absolute), FURL(nullptr, TEXT("203.0.113.9:7780"), TRAVEL_Absolute));
		});
		EXPECT_TRUE(Text.Contains(TEXT("203.0.113.9:7780"))) << TCHAR_TO_UTF8(*Text);
		EXPECT_TRUE(Text.Contains(TEXT("10.0.0.1"))) << TCHAR_TO_UTF8(*Text);
	}

	TEST_F(GameInstanceTest, ABurstOfMovesToOtherServersIsShownWithItsCountWhenItEnds)
	{
		UVornicGameInstance* GameInstance = Start();
		UVornicUIManager* UI = GameInstance->GetUIManager();
		ASSERT_NE(UI, nullptr);
		// The whole burst gives one box, not one per move. The helper would return an empty text
		// if more were opened.
		const FString Text = TextOfTheBoxItShows(UI, [&] { GameInstance->OnServerMovesEnded(120, FURL(nullptr, TEXT("203.0.113.9:7780"), TRAVEL_Absolute)); });
		EXPECT_TRUE(Text.Contains(TEXT("120 times"))) << TCHAR_TO_UTF8(*Text);
		EXPECT_TRUE(Text.Contains(TEXT("203.0.113.9:7780"))) << TCHAR_TO_UTF8(*Text);
	}

	TEST_F(GameInstanceTest, AServerThatTurnsThisMachineAwayAsBusyIsShownWithEachTryOneMessageAtATime)
	{
		UVornicGameInstance* GameInstance = Start();
		UVornicUIManager* UI = GameInstance->GetUIManager();
		ASSERT_NE(UI, nullptr);
		const int32 Before = UI->NumMessageBoxes();
		const FURL Server(nullptr, TEXT("10.0.0.1:7777"), TRAVEL_Absolute);
		GameInstance->OnServerBusyRetry(Server, 2, 5, 1.0);
		// The second report must take the place of the first. The count of boxes rises by one in
		// total, and the text shows the later numbers: try 3 of 5 with a wait of 2 s.
		GameInstance->OnServerBusyRetry(Server, 3, 5, 2.0);
		ASSERT_EQ(UI->NumMessageBoxes(), Before + 1);
		UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
		ASSERT_NE(Box, nullptr);
		const FString Text = Box->GetMessageText();
		EXPECT_TRUE(Text.Contains(TEXT("10.0.0.1"))) << TCHAR_TO_UTF8(*Text);
		EXPECT_TRUE(Text.Contains(TEXT("2 s"))) << TCHAR_TO_UTF8(*Text);
		EXPECT_TRUE(Text.Contains(TEXT("3 of 5"))) << TCHAR_TO_UTF8(*Text);
		// The map that loads once a try got in takes the message away.
		GameInstance->LoadComplete(0.0f, TEXT("/Game/Maps/BasicLevel"));
		EXPECT_EQ(UI->NumMessageBoxes(), Before);
	}

	TEST_F(GameInstanceTest, LaunchDataIsParsedBeforeTheGameStarts)
	{
		FTestWorld::FOptions Options;
		Options.GameInstanceClass = UVornicGameInstance::StaticClass();
		// Built by hand instead of through Start, because the delegates below must be bound after
		// Init and before StartGameInstance.
		World = std::make_unique<FTestWorld>(Options);
		UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance());
		FString SeenAtParse;
		bool bPostStartAfterParse = false;
		GameInstance->OnPostParsingLaunchDataDelegate.AddLambda([&] { SeenAtParse = GameInstance->GetLaunchData()->SeamlessScene; });
		// Becomes true only if the parse delegate has already filled SeenAtParse, so one flag
		// proves the order of the two broadcasts.
		GameInstance->OnPostStartGameInstanceDelegate.AddLambda([&] { bPostStartAfterParse = !SeenAtParse.IsEmpty(); });
		FCommandLine::Set(TEXT("-seamless_scene=S1 -Desktop"));
		GameInstance->StartGameInstance();
		EXPECT_EQ(SeenAtParse, TEXT("S1"));
		EXPECT_TRUE(bPostStartAfterParse);
		EXPECT_EQ(GameInstance->GetContentManager()->SeamlessSceneGUID, TEXT("S1"));
		// Until the first LoadLevel the run description is the very same object as the launch
		// description, not an equal copy.
		EXPECT_EQ(GameInstance->GetRunData(), GameInstance->GetLaunchData());
		EXPECT_EQ(GameInstance->GetLaunchData()->NavigationMode, ENavigationMode::eDesktop);
		// The game settings carry the build's version: the one the showroom and the engine give too.
		EXPECT_EQ(GameInstance->GetCurrentVersion(), FApp::GetBuildVersion());
	}

	TEST_F(GameInstanceTest, LoadLevelKeepsTheFirstSceneAsHomeAndReturnToMainMenuClearsIt)
	{
		UVornicGameInstance* GameInstance = Start(TEXT("-Desktop"));
		// Kept to show that later travel replaces the run description but never this launch
		// description.
		const TSharedPtr<FLaunchData> Launch = GameInstance->GetLaunchData();
		UVornicContentManager* Content = GameInstance->GetContentManager();
		ASSERT_NE(Content, nullptr);

		// The quotes let the path contain a space, and the scene key is accepted without a leading
		// dash.
		GameInstance->LoadLevel(FString(TEXT("scene=\"/p/first scene.vrpackage\" -Desktop")));
		EXPECT_TRUE(FString(FCommandLine::Get()).IsEmpty());
		// The travel itself names the home scene, before the scene level's own start of play.
		EXPECT_EQ(Content->HomeScenePath, TEXT("/p/first scene.vrpackage"));
		World->Tick();
		EXPECT_EQ(MapName(), TEXT("BasicLevel"));
		EXPECT_EQ(GameInstance->GetRunData()->Scene, TEXT("/p/first scene.vrpackage"));
		EXPECT_EQ(Content->HomeScenePath, TEXT("/p/first scene.vrpackage"));
		// LoadLevel gave the game instance a new run description, while the one from the launch is
		// still the same object.
		EXPECT_EQ(GameInstance->GetLaunchData(), Launch);

		TSharedPtr<FLaunchData> Second = MakeShared<FLaunchData>(FString(TEXT("-scene=/p/second.vrpackage")));
		// This overload takes a finished description and keeps that object itself, as the pointer
		// comparison below shows.
		GameInstance->LoadLevel(Second);
		World->Tick();
		EXPECT_EQ(GameInstance->GetRunData(), Second);
		// The home scene is the first one loaded since the portal. A second scene must not
		// overwrite it.
		EXPECT_EQ(Content->HomeScenePath, TEXT("/p/first scene.vrpackage"));

		bool bVoiceReset = false;
		FVornicGameInstanceLinks::Get().ResetPositionalVoice = [&] { bVoiceReset = true; };
		// A headset worn in the scene is switched off when a desktop goes back to the portal.
		ASSERT_EQ(FVornicHardwareManager::Get()->GetDeviceData().DeviceCategory, EDeviceCategory::eDesktopComputer);
		FXRScript Headset;
		Headset.AddHMDPose(0.0, FVector::ZeroVector, FRotator::ZeroRotator);
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> XR = FScriptedXRSystem::Install(Headset);
		XR->EnableHMD(true);
		// Reflected, so scripts reach it by name.
		ASSERT_NE(GameInstance->FindFunction(FName(TEXT("ReturnToMainMenu"))), nullptr);
		EXPECT_NE(GameInstance->FindFunction(FName(TEXT("LoadLevel"))), nullptr);
		// ProcessEvent takes a pointer to a block of parameters. The function has none, so a
		// zeroed, aligned block is enough.
		alignas(16) uint8 NoParms[16] = {};
		GameInstance->ProcessEvent(GameInstance->FindFunction(FName(TEXT("ReturnToMainMenu"))), NoParms);
		World->Tick();
		EXPECT_EQ(MapName(), TEXT("ZudeRuruDizuz"));
		// Going back creates a new run description in portal mode without a scene, and this also
		// ends the current home scene.
		EXPECT_TRUE(GameInstance->GetRunData()->bPortalMode);
		EXPECT_TRUE(GameInstance->GetRunData()->Scene.IsEmpty());
		EXPECT_TRUE(Content->HomeScenePath.IsEmpty());
		EXPECT_TRUE(bVoiceReset);
		EXPECT_FALSE(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled());
		// Matches the Install above, so the scripted headset does not stay behind for later tests.
		XR->Uninstall();
		EXPECT_EQ(GameInstance->GetLaunchData(), Launch);
	}

	TEST_F(GameInstanceTest, StereoHandoffKeepsTheRunAndRestoresThePortalNextTick)
	{
		UVornicGameInstance* GameInstance = Start();
		UVornicContentManager* Content = GameInstance->GetContentManager();
		// Sets up what a running scene leaves behind: a home path, scene mode and an open loading
		// display. All three must be gone after the handoff.
		Content->HomeScenePath = TEXT("/home.vrpackage");
		UVornicUIManager* UI = GameInstance->GetUIManager();
		UI->SetUIMode(EUIMode::eSCENE);
		UI->ShowLoading(TEXT("Loading"), false);
		FString Offered;
		// Returning true means the stereo screen took the scene, so LoadLevel must not travel
		// itself.
		FVornicGameInstanceLinks::Get().LaunchSceneOnStereoScreen = [&](const FString& Scene) {
			Offered = Scene;
			return true;
		};
		const TSharedPtr<FLaunchData> Before = GameInstance->GetRunData();
		FCommandLine::Set(TEXT("-keep"));
		GameInstance->LoadLevel(FString(TEXT("-scene=/stereo.vrpackage")));
		EXPECT_EQ(Offered, TEXT("/stereo.vrpackage"));
		// Unlike normal travel, a handoff leaves the run description and the command line as they
		// were.
		EXPECT_EQ(GameInstance->GetRunData(), Before);
		EXPECT_EQ(FString(FCommandLine::Get()), TEXT("-keep"));
		// Still scene mode at this point, because the return to the portal waits for the next tick
		// and does not happen inside LoadLevel.
		EXPECT_EQ(UI->GetUIMode(), EUIMode::eSCENE);

		World->TickFrames(2);
		EXPECT_EQ(UI->GetUIMode(), EUIMode::ePORTAL);
		EXPECT_EQ(UI->NumLoadings(), 0);
		EXPECT_TRUE(Content->HomeScenePath.IsEmpty());
		EXPECT_EQ(MapName(), TEXT("ZudeRuruDizuz"));
	}

	TEST_F(GameInstanceTest, ReturnToMainMenuWithStereoscopicModeQuits)
	{
		UVornicGameInstance* GameInstance = Start();
		const TSharedPtr<FLaunchData> Before = GameInstance->GetRunData();
		// With stereoscopic mode active, going back to the menu means leaving the program. An exit
		// is requested and the run description stays untouched.
		FVornicGameInstanceLinks::Get().IsStereoscopicModeActive = [] { return true; };
		GameInstance->ReturnToMainMenu();
		EXPECT_TRUE(IsEngineExitRequested());
		EXPECT_EQ(GameInstance->GetRunData(), Before);
	}

	TEST_F(GameInstanceTest, ReloadSceneRebuildsTheArguments)
	{
		UVornicGameInstance* GameInstance = Start();
		// The reload takes the scene path from the package manager, not from the current run
		// description.
		FVornicVRPackageManager::Get().SetSceneUrl(TEXT("/p/scene one.vrpackage"));
		FVornicRunningScene Running;
		FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
		// The lambda refers to Running, so changing its fields further down changes what the next
		// reload sees. Returning true means the scene could be described.
		Links.DescribeRunningScene = [&Running](UWorld*, FVornicRunningScene& Out) {
			Out = Running;
			return true;
		};

		GameInstance->ReloadScene();
		World->Tick();
		TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
		// The comparison is exact and includes the two spaces at the end, which remain when there
		// is no content guid and no language tag.
		EXPECT_EQ(Run->Arguments, TEXT("scene=\"/p/scene one.vrpackage\" -Desktop  "));
		EXPECT_EQ(Run->Scene, TEXT("/p/scene one.vrpackage"));
		EXPECT_EQ(Run->NavigationMode, ENavigationMode::eDesktop);
		EXPECT_EQ(MapName(), TEXT("BasicLevel"));

		Running.ContentGuid = TEXT("C-1");
		Running.VoiceCommandsLanguageTag = TEXT("de-DE");
		Running.WrittenLanguageTag = TEXT("fr");
		Running.bVRMode = true;
		// The run description is replaced during the call itself, so it can be read without a
		// tick. Only the map change needs one.
		GameInstance->ReloadScene();
		Run = GameInstance->GetRunData();
		EXPECT_EQ(Run->Arguments, TEXT("scene=\"/p/scene one.vrpackage\" -vr guid=\"C-1\"  -VCLocale=de-DE -WrittenLocale=fr"));
		EXPECT_EQ(Run->ContentGuid, TEXT("C-1"));
		EXPECT_EQ(Run->VoiceCommandsLocale, TEXT("de-DE"));
		EXPECT_EQ(Run->WrittenLocale, TEXT("fr"));
		EXPECT_EQ(Run->NavigationMode, ENavigationMode::eVR);

		// Inside a relay session, or when the running classes are not the viewer's, nothing happens.
		Links.IsRelaySession = [](UWorld*) { return true; };
		GameInstance->ReloadScene();
		EXPECT_EQ(GameInstance->GetRunData(), Run);
		// Cleared so that the describing link, which now answers false, is the only thing left
		// that can stop the next reload.
		Links.IsRelaySession = nullptr;
		Links.DescribeRunningScene = [](UWorld*, FVornicRunningScene&) { return false; };
		GameInstance->ReloadScene();
		EXPECT_EQ(GameInstance->GetRunData(), Run);
	}

	// Without links the running scene is read from the viewer's own game mode, game state and
	// controller; the portal level has none of them, so nothing is reloaded there.
	TEST_F(GameInstanceTest, ReloadSceneReadsTheViewerClassesOfTheRunningScene)
	{
		UVornicGameInstance* GameInstance = Start();
		const TSharedPtr<FLaunchData> Portal = GameInstance->GetRunData();
		// The portal has no viewer classes to describe, so the pointer to the run description must
		// stay the same.
		GameInstance->ReloadScene();
		EXPECT_EQ(GameInstance->GetRunData(), Portal);

		GameInstance->LoadLevel(FString(TEXT("scene=\"/p/a b.vrpackage\" -Desktop guid=\"G-7\"")));
		World->Tick();
		ASSERT_EQ(MapName(), TEXT("BasicLevel"));
		// The test world has no local player: the scene's controller joins here.
		if (World->GetWorld()->GetFirstPlayerController() == nullptr)
		{
			World->GetWorld()->SpawnActor<AVornicController>();
		}
		ASSERT_NE(Cast<AVornicController>(World->GetWorld()->GetFirstPlayerController()), nullptr);
		AVornicViewerGameState* GameState = Cast<AVornicViewerGameState>(World->GetWorld()->GetGameState());
		ASSERT_NE(GameState, nullptr);
		// The language is set on the game state and is not in the launch arguments. Finding it in
		// the new run proves that it was read from the running scene.
		GameState->SetSelectedVoiceCommandsLanguageTag(TEXT("de-DE"));
		FVornicVRPackageManager::Get().SetSceneUrl(TEXT("/p/a b.vrpackage"));

		const TSharedPtr<FLaunchData> Before = GameInstance->GetRunData();
		GameInstance->ReloadScene();
		const TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
		// A different pointer shows that a reload took place. The tests for a refused reload check
		// for the same pointer instead.
		ASSERT_NE(Run, Before);
		EXPECT_EQ(Run->Scene, TEXT("/p/a b.vrpackage"));
		EXPECT_EQ(Run->ContentGuid, TEXT("G-7"));
		EXPECT_EQ(Run->VoiceCommandsLocale, TEXT("de-DE"));
		EXPECT_EQ(Run->NavigationMode, ENavigationMode::eDesktop);

		// A scene launched for a collaboration room belongs to the room: no reload.
		UVornicCollabManager* Collab = GameInstance->GetSubsystem<UVornicCollabManager>();
		ASSERT_NE(Collab, nullptr);
		// An empty ticket is enough, since its presence alone marks the scene as belonging to a
		// room.
		Collab->CurrentLaunch = FVornicCollabSceneTicket();
		GameInstance->ReloadScene();
		EXPECT_EQ(GameInstance->GetRunData(), Run);
		Collab->CurrentLaunch.Reset();
	}

	TEST_F(GameInstanceTest, ReloadSceneDoesNothingInANetworkedWorld)
	{
		UVornicGameInstance* GameInstance = Start();
		// The scene can be described here, so the network mode set below is the only reason left
		// for refusing.
		FVornicGameInstanceLinks::Get().DescribeRunningScene = [](UWorld*, FVornicRunningScene&) { return true; };
		World->GetWorld()->SetNetMode(NM_ListenServer);
		const TSharedPtr<FLaunchData> Before = GameInstance->GetRunData();
		GameInstance->ReloadScene();
		EXPECT_EQ(GameInstance->GetRunData(), Before);
	}

	TEST_F(GameInstanceTest, DefaultMicrophoneIsSelectedByExactNameIgnoringCase)
	{
		UVornicGameInstance* GameInstance = Start();
		TArray<FString> Selected;
		FVornicGameInstanceLinks::Get().SetAudioInputDevice = [&Selected](const FString& Name) { Selected.Add(Name); };
		GameInstance->DefaultMicName = TEXT("USB Microphone");
		// This name merely begins with the stored one. The whole name has to match, or a second
		// device of the same kind would be picked.
		GameInstance->OnNewMicAdded(TEXT("USB Microphone 2"));
		GameInstance->OnNewMicAdded(TEXT("Built-in"));
		EXPECT_EQ(Selected.Num(), 0);
		GameInstance->OnNewMicAdded(TEXT("usb microphone"));
		ASSERT_EQ(Selected.Num(), 1);
		// The device is selected by the stored spelling, not by the "usb microphone" that was
		// reported.
		EXPECT_EQ(Selected[0], TEXT("USB Microphone"));
	}

	TEST_F(GameInstanceTest, OnStartBindsTheStoredMicrophone)
	{
		// The database is opened by hand because no game instance exists yet, and the setting must
		// be stored before Start reads it.
		FVornicDatabaseManager::Get()->Init();
		ASSERT_TRUE(FVornicDatabaseManager::Get()->UpdateSettings(TEXT("Studio Mic"), TEXT("default_mic")));
		TFunction<void(const FString&)> Handler;
		TArray<FString> Selected;
		FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
		// Keeps the handler that the game instance binds, so the test can report new devices
		// itself.
		Links.BindMicAdded = [&Handler](UObject*, TFunction<void(const FString&)> InHandler) { Handler = MoveTemp(InHandler); };
		Links.SetAudioInputDevice = [&Selected](const FString& Name) { Selected.Add(Name); };
		UVornicGameInstance* GameInstance = Start();
		EXPECT_EQ(GameInstance->GetDefaultMicName(), TEXT("Studio Mic"));
		ASSERT_TRUE(static_cast<bool>(Handler));
		// Binding alone selects nothing. The device has to be reported first.
		EXPECT_EQ(Selected.Num(), 0);
		Handler(TEXT("STUDIO MIC"));
		EXPECT_EQ(Selected.Num(), 1);
		World.reset();
		// The binding is weak: a late device after the game instance is gone selects nothing.
		Handler(TEXT("Studio Mic"));
		EXPECT_EQ(Selected.Num(), 1);
		// Destroying the world closed the database, so it is opened again to clear the stored
		// name, which later tests would otherwise read.
		FVornicDatabaseManager::Get()->Init();
		FVornicDatabaseManager::Get()->UpdateSettings(TEXT(""), TEXT("default_mic"));
		FVornicDatabaseManager::Get()->Shutdown();
	}

	TEST_F(GameInstanceTest, ARememberedMicrophoneIsKnownAgainByTheIdentifierTheSettingsStore)
	{
		FVornicDatabaseManager::Get()->Init();
		ASSERT_TRUE(FVornicDatabaseManager::Get()->UpdateSettings(TEXT("alsa_input.usb-mic-2"), TEXT("default_mic")));
		FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
		// Uses the real default links, so the game instance binds itself to the voice manager's
		// delegate. Voice start and stop are taken out, and selecting a device is only recorded.
		Links = FVornicGameInstanceLinks::Defaults();
		Links.InitVoice = nullptr;
		Links.ShutdownVoice = nullptr;
		TArray<FString> Selected;
		Links.SetAudioInputDevice = [&Selected](const FString& Device) { Selected.Add(Device); };
		Start();
		// The device carries a display name and an identifier. The stored setting equals only the
		// identifier, so a comparison by display name would select nothing.
		FVornicVoiceManager::Get().OnNewInputDevice.ExecuteIfBound(FVornicAudioDevice{TEXT("USB Microphone"), TEXT("alsa_input.usb-mic-2")});
		EXPECT_EQ(Selected, TArray<FString>{TEXT("alsa_input.usb-mic-2")});
		World.reset();
		// The voice manager outlives the world, so its delegate is unbound by hand.
		FVornicVoiceManager::Get().OnNewInputDevice.Unbind();
		FVornicDatabaseManager::Get()->Init();
		FVornicDatabaseManager::Get()->UpdateSettings(TEXT(""), TEXT("default_mic"));
		FVornicDatabaseManager::Get()->Shutdown();
	}

	TEST_F(GameInstanceTest, EachMapLoadGetsFreshPendingEntities)
	{
		UVornicGameInstance* GameInstance = Start();
		const TSharedPtr<FVornicPendingNetEntities> First = GameInstance->GetPendingNetEntities();
		ASSERT_TRUE(First.IsValid());
		// Adds an entry so that the zero count after the load shows that nothing was carried over.
		First->FindOrAdd(3);
		GameInstance->LoadLevel(FString(TEXT("-scene=/x.vrpackage")));
		World->Tick();
		ASSERT_TRUE(GameInstance->GetPendingNetEntities().IsValid());
		// First still holds the old object, so its address cannot be reused and different pointers
		// really mean different objects.
		EXPECT_NE(GameInstance->GetPendingNetEntities(), First);
		EXPECT_EQ(GameInstance->GetPendingNetEntities()->Num(), 0);
	}

	TEST_F(GameInstanceTest, ForegroundFiresPreForegroundFirst)
	{
		UVornicGameInstance* GameInstance = Start();
		TArray<int32> Order;
		// Bound in the opposite order to the expected one, so the result reflects the order of the
		// broadcasts and not of the bindings.
		GameInstance->OnAppEnteredForegroundDelegate.AddLambda([&Order] { Order.Add(2); });
		GameInstance->OnPreAppEnteredForegroundDelegate.AddLambda([&Order] { Order.Add(1); });
		// Removing the splash screen is what sets off both foreground broadcasts here.
		GameInstance->GetUIManager()->RemoveVRSplashScreen();
		EXPECT_EQ(Order, TArray<int32>({1, 2}));
		EXPECT_NE(GameInstance->GetPartyManager(), nullptr);
	}

	TEST_F(GameInstanceTest, SubsystemsReadTheLaunchAndShowShortMessages)
	{
		UVornicGameInstance* GameInstance = Start(TEXT("-key_login=K-123 -Desktop"));
		EXPECT_EQ(GameInstance->GetLoginManager()->GetPendingKeyLogin(), TEXT("K-123"));
		EXPECT_FALSE(GameInstance->GetLoginManager()->IsLoggedIn());
		// The portal signs in on its own: a launch without a scene starts no key sign-in.
		EXPECT_TRUE(GameInstance->GetLoginManager()->GetLoginType().IsEmpty());

		UVornicUIManager* UI = GameInstance->GetUIManager();
		TArray<EUIMode> Modes;
		UI->OnUIModeChanged.AddLambda([&Modes](EUIMode Mode) { Modes.Add(Mode); });
		// Set by hand to show that going back to the portal clears it.
		GameInstance->bSceneHasAIAgent = true;
		UI->SetUIMode(EUIMode::eSCENE);
		UI->SetUIMode(EUIMode::eSCENE);
		UI->SetUIMode(EUIMode::ePORTAL);
		// Three calls give two events, because setting the mode that is already active is not
		// announced.
		EXPECT_EQ(Modes, TArray<EUIMode>({EUIMode::eSCENE, EUIMode::ePORTAL}));
		EXPECT_FALSE(GameInstance->bSceneHasAIAgent);

		UI->ShowScreenMessage(TEXT("Hello"), FLinearColor::Red);
		// Stops half a second before the message expires. The next step of one second ends half a
		// second after it, so both sides of the limit are checked.
		World->TickFor(UVornicUIManager::ScreenMessageSeconds - 0.5f);
		EXPECT_EQ(VornicUITests::LatestScreenMessage(UI), TEXT("Hello"));
		World->TickFor(1.0f);
		EXPECT_TRUE(VornicUITests::LatestScreenMessage(UI).IsEmpty());
	}

	TEST_F(GameInstanceTest, ASceneLaunchedWithAKeySignsInWithIt)
	{
		// The same kind of key as in the test before, but with a scene. The scene is what makes
		// the sign-in start at launch.
		UVornicGameInstance* GameInstance = Start(TEXT("-scene=/x.vrpackage -key_login=K-9"));
		UVornicLoginManager* Login = GameInstance->GetLoginManager();
		// The key sign-in started at once (the online identity, not loaded here, would carry it out).
		EXPECT_EQ(Login->GetLoginType(), TEXT("Key"));
		EXPECT_EQ(Login->LastLoginKey, TEXT("K-9"));
		// The key was used at launch: asking again with it starts nothing.
		EXPECT_FALSE(Login->HandleKeyLogin());
	}

	TEST(GameInstanceRules, SplatQualityPreset)
	{
		struct FCase
		{
			bool bRead;
			int32 Value;
			int32 Preset;
		};
		// Only 0 and 1 are kept. Every other value gives 2, even -3, which is not raised to 0, and
		// a failed read gives 2 whatever the value holds.
		const FCase Cases[] = {{true, -3, 2}, {true, 0, 0}, {true, 1, 1}, {true, 7, 2}, {false, 0, 2}, {false, -1, 2}};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(UVornicGameInstance::SplatQualityPreset(Case.bRead, Case.Value), Case.Preset) << Case.Value;
		}
	}
}

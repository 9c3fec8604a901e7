// A server's scene-media steps on a user's machine: a recording or an agent's listening the server
// asks for is shown on the user's screen for as long as it runs, and an upload it asks for goes only to the service the user
// signed in with or to the host the scene came from.
#include "../LuaHelpers/FinishedRuns.h"
#include "../GUI/UIManagerProbe.h"
#include "../Play/ViewerRoomFixture.h"

#include "AI/VornicAiAgent.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "System/VornicViewerGameState.h"
#include "Tests/ScopedSetting.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tools/VornicResourcesUtils.h"
#include "Tools/VornicSoundRecordingComp.h"
#include "VirtualMicrophones.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	const TCHAR* const RecordingLine = TEXT("recording your microphone");

	class SceneMediaRoom : public FViewerRoomTest
	{
	protected:
		static constexpr int32 Ada = 1;
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			AdaOnHost = ServerPlayer(Ada);
			ASSERT_NE(AdaOnHost, nullptr);
			Book = UVornicLuaExecutionManager::Get(GameState->EventManagerActor);
			ASSERT_NE(Book, nullptr);
			Runs.Listen(Book);
			AdaGame = Cast<UVornicGameInstance>(Session->GetClientGameInstance(Ada));
			ASSERT_NE(AdaGame, nullptr);
			AdaRoom = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>();
			ASSERT_NE(AdaRoom, nullptr);
		}

		bool Shows(const UVornicUIManager* UI) const
		{
			for (const UVornicScreenMessage* Line : VornicUITests::ShownScreenMessages(UI))
			{
				if (Line->MessageText && Line->MessageText->GetText().ToString().Contains(RecordingLine))
				{
					return true;
				}
			}
			return false;
		}

		AVornicController* AdaOnHost = nullptr;
		UVornicLuaExecutionManager* Book = nullptr;
		VornicLuaTests::FFinishedRuns Runs;
		UVornicGameInstance* AdaGame = nullptr;
		AVornicViewerGameState* AdaRoom = nullptr;
	};
}

TEST_F(SceneMediaRoom, AServersRecordingIsShownOnTheUsersScreenForAsLongAsItRuns)
{
	VornicTest::FVirtualMicrophones Microphones;
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 500.f));
	// A capture ends by itself after 12 s here.
	VornicTests::FScopedSetting Longest(TEXT("VornicRecording"), TEXT("MaxRecordingSeconds"), TEXT("12"), &GGameIni);
	UVornicUIManager* AdaUI = AdaGame->GetUIManager();
	ASSERT_NE(AdaUI, nullptr);

	AdaOnHost->RecordSound(1);
	AVornicResourcesUtils* AdaUtils = AdaRoom->GetResourcesUtils();
	auto Capturing = [&] {
		const UVornicSoundRecordingComp* Recorder = AdaUtils->GetSoundRecordingComp();
		return Recorder && Recorder->VoiceRecordingActor.IsValid() && Recorder->VoiceRecordingActor->IsRecordingActive();
	};
	ASSERT_TRUE(Session->TickUntil(Capturing));
	EXPECT_TRUE(Shows(AdaUI));
	// The start reached the server's scene logic as it did before.
	EXPECT_TRUE(Session->TickUntil([&] { return Runs.Find(1) != nullptr; }));

	// Nothing of it shows on the server's own screen.
	EXPECT_FALSE(Shows(Cast<UVornicGameInstance>(Session->GetClientGameInstance(HostIndex))->GetUIManager()));
	// It stays past an ordinary line's time (newer lines leave it too: UIManagerTest).
	Session->TickFrames(60 * 11);
	ASSERT_TRUE(Capturing());
	EXPECT_TRUE(Shows(AdaUI));

	// Once the capture has ended the line goes.
	ASSERT_TRUE(Session->TickUntil([&] { return !Capturing(); }, 60 * 3));
	EXPECT_FALSE(Shows(AdaUI));
}

// An agent of the server's scene that listens on the user's machine shows the same kept line as a
// recording, from the start of its capture to its end.
TEST_F(SceneMediaRoom, AServersAgentListeningIsShownOnTheUsersScreenForAsLongAsItListens)
{
	VornicTest::FVirtualMicrophones Microphones;
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 500.f));
	AVornicAiAgent* AdaAgent = Session->GetClientWorld(Ada)->SpawnActor<AVornicAiAgent>();
	ASSERT_NE(AdaAgent, nullptr);
	AdaAgent->SetAiName(TEXT("Guide"));
	AdaRoom->AddAiAgent(TEXT("Guide"), AdaAgent);
	UVornicUIManager* AdaUI = AdaGame->GetUIManager();
	ASSERT_NE(AdaUI, nullptr);
	auto Listening = [&] {
		const AVornicAudioCaprtueActor* Capture = AdaAgent->VoiceRecordingActor.Get();
		return Capture && Capture->IsRecordingActive();
	};

	AdaOnHost->Client_LocallyStartAiListen(TEXT("Guide"));
	ASSERT_TRUE(Session->TickUntil(Listening));
	EXPECT_TRUE(Shows(AdaUI));
	EXPECT_FALSE(Shows(Cast<UVornicGameInstance>(Session->GetClientGameInstance(HostIndex))->GetUIManager()));
	Session->TickFrames(60 * 11);
	ASSERT_TRUE(Listening());
	EXPECT_TRUE(Shows(AdaUI));

	AdaOnHost->Client_LocallyStopAiListen(TEXT("Guide"), 9);
	ASSERT_TRUE(Session->TickUntil([&] { return !Listening(); }));
	EXPECT_FALSE(Shows(AdaUI));
}

TEST_F(SceneMediaRoom, AServersUploadGoesOnlyToTheServiceTheUserSignedInWithOrTheScenesHost)
{
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	const FString SavedScene = Packages.GetSceneUrl();
	Packages.SetSceneUrl(TEXT("http://127.0.0.1:9/scenes/room.vrpackage"));
	FScopedLogCapture Log;
	UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(GameState);
	const TCHAR* const Refused = TEXT("Upload refused: a server's upload goes only to");

	// Elsewhere: Ada's machine sends nothing, and the server's logic goes on with the upload failed.
	Request->SetEndpoint(TEXT("https://collector.example.net/upload"));
	AdaOnHost->UploadMediaFromUser(Request, TEXT("clip.wav"), 5);
	ASSERT_TRUE(Session->TickUntil([&] { return Runs.Find(5) != nullptr; }));
	EXPECT_FALSE(Runs.Find(5)->bSuccess);
	EXPECT_EQ(Log.CountMatching(Refused), 1) << TCHAR_TO_UTF8(*Log.GetText());

	// To the scene's own host the upload goes on (here it finds no such file of the scene's).
	Request->SetEndpoint(TEXT("http://127.0.0.1:9/scenes/answers"));
	AdaOnHost->UploadMediaFromUser(Request, TEXT("clip.wav"), 6);
	ASSERT_TRUE(Session->TickUntil([&] { return Runs.Find(6) != nullptr; }));
	EXPECT_EQ(Log.CountMatching(Refused), 1);
	Packages.SetSceneUrl(SavedScene);
}

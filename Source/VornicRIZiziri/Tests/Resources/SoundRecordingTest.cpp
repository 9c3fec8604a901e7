// Sound recording for scene logic: a start takes a (virtual) microphone, a stop writes a 16 kHz mono
// WAV file into the resources folder and answers its name; scenes whose listeners hold the
// microphone answer the start with false, and the start makes the local character let go of its
// capture; a capture that ended by itself is kept for the next stop; only files the recorder wrote
// are ever deleted; in a room only the host records.
#include "../AI/AiTestSupport.h"
#include "ResourcesTestWorld.h"

#include "AudioCaptureExtended.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Dom/JsonObject.h"

#include "Managers/VornicHardwareManager.h"
#include "Misc/FileHelper.h"
#include "System/VornicGameInstance.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tools/VornicNote.h"
#include "Tools/VornicSoundRecordingComp.h"
#include "VirtualCaptureDevices.h"

using namespace VornicResourcesTests;

namespace
{
	class SoundRecording : public FResourcesTest
	{
	protected:
		void SetUp() override
		{
			FResourcesTest::SetUp();
			ASSERT_TRUE(AddDeskMicrophone(500.f));
		}
		void TearDown() override
		{
			FResourcesTest::TearDown();
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		}

		// Starts a recording for the context and waits for its start answer.
		const FVornicFinishedExecution* Start(int64 ContextID)
		{
			Book->ExpectClientResult(ContextID, World->LocalController);
			Utils->RecordSound(ContextID);
			EXPECT_TRUE(WaitFor([&] { return Finished(ContextID) != nullptr; }));
			return Finished(ContextID);
		}
		const FVornicFinishedExecution* Stop(const TCHAR* Name, int64 ContextID)
		{
			Book->ExpectClientResult(ContextID, World->LocalController);
			Utils->StopSoundRecording(World->LocalController, Name, ContextID);
			EXPECT_TRUE(WaitFor([&] { return Finished(ContextID) != nullptr; }));
			return Finished(ContextID);
		}
		static uint32 U32(const std::string& Bytes, size_t At)
		{
			return uint32(uint8(Bytes[At])) | uint32(uint8(Bytes[At + 1])) << 8 | uint32(uint8(Bytes[At + 2])) << 16 | uint32(uint8(Bytes[At + 3])) << 24;
		}
		// The file is our WAV format with about Seconds of audio.
		void ExpectRecording(const std::string& Name, double Seconds)
		{
			const std::string Bytes = Folder.Read("scene/" + Name);
			ASSERT_GE(Bytes.size(), 44u) << Name;
			EXPECT_EQ(Bytes.substr(0, 4), "RIFF");
			EXPECT_EQ(U32(Bytes, 24), 16000u);
			EXPECT_EQ(Bytes[22], 1);
			EXPECT_NEAR(double(U32(Bytes, 40)) / 32000.0, Seconds, 0.1) << Name;
		}
	};
}

TEST_F(SoundRecording, AStartAndAStopWriteTheRecordingAndAnswerItsName)
{
	const FVornicFinishedExecution* Started = Start(1);
	ASSERT_NE(Started, nullptr);
	EXPECT_TRUE(Started->bSuccess);
	EXPECT_TRUE(Flag(*Started, 1));
	UVornicSoundRecordingComp* Recorder = Utils->GetSoundRecordingComp();
	ASSERT_NE(Recorder, nullptr);
	EXPECT_EQ(Recorder->RecordingDeviceName, TEXT("Desk microphone"));
	EXPECT_TRUE(Recorder->VoiceRecordingActor->IsRecordingActive());

	World->TickFor(1.0f);
	const FVornicFinishedExecution* Stopped = Stop(TEXT("clip"), 2);
	ASSERT_NE(Stopped, nullptr);
	EXPECT_EQ(Text(*Stopped, 1), TEXT("clip.wav"));
	ExpectRecording("clip.wav", 1.0);
	EXPECT_GT(Recorder->RecordedData.Num(), 44);

	// A second start reuses the component; a name with an extension keeps it and holds WAV data.
	Start(3);
	EXPECT_EQ(Utils->GetSoundRecordingComp(), Recorder);
	World->TickFor(0.5f);
	const FVornicFinishedExecution* Mp3 = Stop(TEXT("clip.mp3"), 4);
	ASSERT_NE(Mp3, nullptr);
	EXPECT_EQ(Text(*Mp3, 1), TEXT("clip.mp3"));
	ExpectRecording("clip.mp3", 0.5);
}

TEST_F(SoundRecording, AStartWhileACaptureRunsIsAnsweredAtOnceWithTrue)
{
	const FVornicFinishedExecution* First = Start(1);
	ASSERT_NE(First, nullptr);
	ASSERT_TRUE(First->bSuccess);
	// The microphone goes: a new capture could not start, but the running one answers the start.
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	const FVornicFinishedExecution* Second = Start(2);
	ASSERT_NE(Second, nullptr);
	EXPECT_TRUE(Second->bSuccess);
	EXPECT_TRUE(Flag(*Second, 1));
}

TEST_F(SoundRecording, APermissionAnswerStartsTheRecordingOnceAndIsNotHeardAgain)
{
	Start(1);
	Stop(TEXT("first"), 2);
	UVornicSoundRecordingComp* Recorder = Utils->GetSoundRecordingComp();
	ASSERT_FALSE(Recorder->VoiceRecordingActor->IsRecordingActive());
	FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	ASSERT_NE(Hardware, nullptr);
	// The answer to the start's question starts its recording; a later answer is someone else's.
	Hardware->OnAudioCapturePermissionGranted.Broadcast(true);
	EXPECT_TRUE(Recorder->VoiceRecordingActor->IsRecordingActive());
	Stop(TEXT("second"), 3);
	Hardware->OnAudioCapturePermissionGranted.Broadcast(true);
	EXPECT_FALSE(Recorder->VoiceRecordingActor->IsRecordingActive());
}

TEST_F(SoundRecording, ACaptureThatEndedByItselfIsWrittenByTheNextStop)
{
	Start(1);
	World->TickFor(31.0f);
	EXPECT_FALSE(Utils->GetSoundRecordingComp()->VoiceRecordingActor->IsRecordingActive()) << "ended after 30 s";
	const FVornicFinishedExecution* Stopped = Stop(TEXT("long.wav"), 2);
	ASSERT_NE(Stopped, nullptr);
	EXPECT_EQ(Text(*Stopped, 1), TEXT("long.wav"));
	ExpectRecording("long.wav", 30.0);
}

TEST_F(SoundRecording, AStopWithoutACaptureAnswersItsNameAndDeletesOnlyItsOwnFiles)
{
	// A file the recorder did not write stays.
	ASSERT_TRUE(Folder.Write("scene/keep.wav", "someone else's"));
	const FVornicFinishedExecution* Stopped = Stop(TEXT("keep"), 1);
	ASSERT_NE(Stopped, nullptr);
	EXPECT_EQ(Text(*Stopped, 1), TEXT("keep.wav"));
	EXPECT_EQ(Folder.Read("scene/keep.wav"), "someone else's");

	// One it wrote is removed when a later recording under its name fails.
	Start(2);
	World->TickFor(0.3f);
	Stop(TEXT("mine"), 3);
	ASSERT_TRUE(fs::exists(Resource("mine.wav")));
	Stop(TEXT("mine"), 4);
	EXPECT_FALSE(fs::exists(Resource("mine.wav")));

	// A name that leaves the folder is reduced to its file name.
	Start(5);
	World->TickFor(0.3f);
	Stop(TEXT("../outside"), 6);
	EXPECT_TRUE(fs::exists(Resource("outside.wav")));
	EXPECT_FALSE(fs::exists(Folder.Path("outside.wav")));
}

TEST_F(SoundRecording, ADestroyedCaptureActorLeavesTheRecorderFailingCleanly)
{
	Start(1);
	UVornicSoundRecordingComp* Recorder = Utils->GetSoundRecordingComp();
	ASSERT_NE(Recorder, nullptr);
	TWeakObjectPtr<AVornicAudioCaprtueActor> Gone = Recorder->VoiceRecordingActor;
	ASSERT_TRUE(Gone.IsValid());
	World->TickFor(0.3f);
	Gone->Destroy();
	Frames(3);
	EXPECT_FALSE(Recorder->VoiceRecordingActor.IsValid()) << "collected";

	// The stop finds no capture: it answers its name and writes nothing.
	const FVornicFinishedExecution* Stopped = Stop(TEXT("lost"), 2);
	ASSERT_NE(Stopped, nullptr);
	EXPECT_EQ(Text(*Stopped, 1), TEXT("lost.wav"));
	EXPECT_FALSE(fs::exists(Resource("lost.wav")));

	// The next recording takes a new actor.
	const FVornicFinishedExecution* Again = Start(3);
	ASSERT_NE(Again, nullptr);
	EXPECT_TRUE(Flag(*Again, 1));
	World->TickFor(0.5f);
	Stop(TEXT("again"), 4);
	ExpectRecording("again.wav", 0.5);
}

TEST_F(SoundRecording, ScenesWhoseListenersHoldTheMicrophoneAnswerTheStartWithFalse)
{
	UVornicGameInstance* GameInstance = World->GetGameInstance();
	for (int32 Case = 0; Case < 2; ++Case)
	{
		GameInstance->bSceneUsesVoiceCommands = Case == 0;
		GameInstance->bSceneHasAIAgent = Case == 1;
		const FVornicFinishedExecution* Started = Start(10 + Case);
		ASSERT_NE(Started, nullptr);
		EXPECT_FALSE(Started->bSuccess);
		EXPECT_FALSE(Utils->GetSoundRecordingComp()->VoiceRecordingActor->IsRecordingActive());
	}
	// The capture actor lets go of the note it was playing or recording for.
	AVornicAudioCaprtueActor* Capture = Utils->GetSoundRecordingComp()->VoiceRecordingActor.Get();
	ASSERT_NE(Capture, nullptr);
	Capture->SetCurrentNote(NewObject<UVornicNote>());
	ASSERT_NE(Capture->GetCurrentNote(), nullptr);
	Start(12);
	EXPECT_EQ(Capture->GetCurrentNote(), nullptr);
	GameInstance->bSceneUsesVoiceCommands = false;
	GameInstance->bSceneHasAIAgent = false;

	// Without any input device there is nothing to record from.
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	EXPECT_EQ(Utils->GetSoundRecordingComp()->GetRecordingDeviceName(), TEXT("No Available Mics!"));
	EXPECT_EQ(Utils->GetSoundRecordingComp()->RecordingDeviceName, TEXT("No Available Mics!"));
}

TEST_F(SoundRecording, AStartInAListeningSceneMakesTheLocalCharacterLetGoOfItsCapture)
{
	World->LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDesktopCharacter* Character = Cast<AVornicDesktopCharacter>(World->LocalController->GetPawn());
	ASSERT_NE(Character, nullptr);
	Character->CreateAudioCapture();
	UAudioCaptureExtended* Capture = Character->AudioCapture;
	ASSERT_NE(Capture, nullptr);
	ASSERT_TRUE(Capture->IsCapturingAudio());
	ASSERT_FALSE(Capture->OnCapturedAudio.IsBoundToObject(Character));

	UVornicGameInstance* GameInstance = World->GetGameInstance();
	struct FCase
	{
		bool bVoiceCommands;
		bool bAIAgent;
		bool bLetsGo;
	};
	int64 ContextID = 1;
	for (const FCase& Case : {FCase{false, false, false}, FCase{true, false, true}, FCase{false, true, true}})
	{
		GameInstance->bSceneUsesVoiceCommands = Case.bVoiceCommands;
		GameInstance->bSceneHasAIAgent = Case.bAIAgent;
		Capture->OnCapturedAudio.RemoveAll(Character);
		ASSERT_NE(Start(ContextID++), nullptr);
		// The character's raw blocks are taken (and dropped); its capture itself goes on.
		EXPECT_EQ(Capture->OnCapturedAudio.IsBoundToObject(Character), Case.bLetsGo) << Case.bVoiceCommands << Case.bAIAgent;
		EXPECT_TRUE(Capture->IsCapturingAudio());
		EXPECT_EQ(Character->AudioCapture, Capture);
		Stop(TEXT("take"), ContextID++);
	}
	GameInstance->bSceneUsesVoiceCommands = false;
	GameInstance->bSceneHasAIAgent = false;
}

TEST_F(SoundRecording, AUsersRecordingAskedThroughItsControllerIsMadeOnItsMachine)
{
	AVornicController* User = World->LocalController;
	ASSERT_NE(User, nullptr);
	User->RecordSound(1);
	ASSERT_TRUE(WaitFor([&] { return Finished(1) != nullptr; }));
	EXPECT_TRUE(Finished(1)->bSuccess);
	World->TickFor(0.5f);
	User->StopSoundRecording(TEXT("user"), 2);
	ASSERT_TRUE(WaitFor([&] { return Finished(2) != nullptr; }));
	EXPECT_EQ(Text(*Finished(2), 1), TEXT("user.wav"));
	ExpectRecording("user.wav", 0.5);
}

TEST_F(SoundRecording, InARoomOnlyTheHostRecordsAndTheOthersAnswerWithItsResults)
{
	auto Result = [](const TCHAR* Key, const TCHAR* Field, const TCHAR* Text, bool bOk) {
		const TSharedRef<FJsonObject> Made = MakeShared<FJsonObject>();
		Made->SetStringField(TEXT("key"), Key);
		Text ? Made->SetStringField(Field, Text) : Made->SetBoolField(Field, bOk);
		return Made;
	};
	// A member leaves its microphone alone: its script hears the host's results under the same keys.
	{
		VornicAiTests::FRoomRole Member(World->GameState, false);
		Book->ExpectClientResult(1, World->LocalController);
		Utils->RecordSound(1);
		Frames(3);
		EXPECT_EQ(Utils->GetSoundRecordingComp(), nullptr) << "nothing is recorded on a member";
		EXPECT_EQ(Finished(1), nullptr);
		Member.Get()->ApplyResult(Result(TEXT("mrec#1"), TEXT("ok"), nullptr, true));
		ASSERT_TRUE(WaitFor([&] { return Finished(1) != nullptr; }));
		EXPECT_TRUE(Flag(*Finished(1), 1));

		Book->ExpectClientResult(2, World->LocalController);
		Utils->StopSoundRecording(World->LocalController, TEXT("clip"), 2);
		Frames(3);
		EXPECT_EQ(Finished(2), nullptr);
		Member.Get()->ApplyResult(Result(TEXT("mrecstop#1"), TEXT("file"), TEXT("take.wav"), false));
		ASSERT_TRUE(WaitFor([&] { return Finished(2) != nullptr; }));
		EXPECT_EQ(Text(*Finished(2), 1), TEXT("take.wav"));
		EXPECT_FALSE(fs::exists(Resource("clip.wav")));
		EXPECT_EQ(Utils->GetSoundRecordingComp(), nullptr);

		// When the room goes before the host answers, the waiting stop gets no file.
		Book->ExpectClientResult(3, World->LocalController);
		Utils->StopSoundRecording(World->LocalController, TEXT("late"), 3);
		Member.Get()->FailAwaitedResults();
		ASSERT_TRUE(WaitFor([&] { return Finished(3) != nullptr; }));
		EXPECT_EQ(Text(*Finished(3), 1), TEXT(""));
	}
	// The host records, and its own answers pay the room's results.
	VornicAiTests::FRoomRole Host(World->GameState, true);
	const FVornicFinishedExecution* Started = Start(4);
	ASSERT_NE(Started, nullptr);
	EXPECT_TRUE(Flag(*Started, 1));
	World->TickFor(0.5f);
	const FVornicFinishedExecution* Stopped = Stop(TEXT("room"), 5);
	ASSERT_NE(Stopped, nullptr);
	ExpectRecording("room.wav", 0.5);
	const TMap<FString, TSharedRef<FJsonObject>>& Kept = Host.Get()->GetKeptResults();
	ASSERT_TRUE(Kept.Contains(TEXT("mrec#1")) && Kept.Contains(TEXT("mrecstop#1")));
	EXPECT_TRUE(Kept[TEXT("mrec#1")]->GetBoolField(TEXT("ok")));
	EXPECT_EQ(Kept[TEXT("mrecstop#1")]->GetStringField(TEXT("file")), TEXT("room.wav"));
}

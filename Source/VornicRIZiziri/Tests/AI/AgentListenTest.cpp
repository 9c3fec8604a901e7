// The agent's push-to-talk on the user's machine: the recording starts once the microphone may be
// used, on the voice manager's chosen input device, and only for the agent's own request; the
// controller's client calls start and stop it there, and a stop for a proxy answers an empty
// transcription instead of recording.
#include "../GUI/UIManagerProbe.h"
#include "../Play/PlayTestWorld.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/DateTime.h"
#include "Sound/SoundWave.h"
#include "UObject/Package.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VornicVoiceManager.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// The frequency of a recorded tone, from its rising zero crossings.
	double FrequencyOf(const TArray<uint8>& Wav)
	{
		USoundWave* Sound = NewObject<USoundWave>(GetTransientPackage());
		if (!Sound->ImportFromMemory(Wav) || Sound->SampleRate <= 0 || Sound->GetNumFrames() == 0)
		{
			return 0.0;
		}
		const TArray<int16>& Pcm = Sound->GetPCM();
		int32 Rising = 0;
		for (int64 I = 1; I < Sound->GetNumFrames(); ++I)
		{
			Rising += Pcm[(I - 1) * Sound->NumChannels] < 0 && Pcm[I * Sound->NumChannels] >= 0 ? 1 : 0;
		}
		return double(Rising) * Sound->SampleRate / double(Sound->GetNumFrames());
	}

	class AgentListen : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.f));
			ASSERT_TRUE(Microphones.AddTone(TEXT("Headset microphone"), TEXT("head"), 1000.f));
			ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().SetDefaultDevice(TEXT("desk")));
			Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
			Agent->SetAiName(TEXT("Guide"));
			World.GameState->AddAiAgent(TEXT("Guide"), Agent.Get());
		}
		void TearDown() override
		{
			FVornicVoiceManager::Get().SetAudioInputDevice(FString());
		}

		// Stops the agent's recording and hands back what it recorded.
		TArray<uint8> TakeRecording()
		{
			AVornicAudioCaprtueActor* Recorder = Agent->GetVoiceRecordingActor();
			TArray<uint8> Recorded;
			Recorder->OnRecordingExported.BindLambda([&Recorded](const TArray<uint8>& Bytes, bool bOk, int64) {
				if (bOk)
				{
					Recorded = Bytes;
				}
			});
			Recorder->StopRecording(5);
			for (int32 Frame = 0; Frame < 600 && Recorded.IsEmpty(); ++Frame)
			{
				World.Tick();
			}
			return Recorded;
		}

		FPlayWorld World;
		VornicTest::FVirtualMicrophones Microphones;
		TWeakObjectPtr<AVornicAiAgent> Agent;
	};
}

TEST_F(AgentListen, TheRecordingIsMadeOnTheChosenMicrophone)
{
	ASSERT_TRUE(World.LocalController != nullptr);
	FVornicVoiceManager::Get().SetAudioInputDevice(TEXT("HEAD"));
	// Started through the user's controller, as scene logic does.
	Agent->StartListen(World.LocalController);
	ASSERT_TRUE(Agent->GetVoiceRecordingActor()->IsRecordingActive());
	World.TickFor(0.5f);
	EXPECT_NEAR(FrequencyOf(TakeRecording()), 1000.0, 50.0);

	// Without a choice: the system default.
	FVornicVoiceManager::Get().SetAudioInputDevice(FString());
	Agent->StartListenLocally();
	World.TickFor(0.5f);
	EXPECT_NEAR(FrequencyOf(TakeRecording()), 440.0, 30.0);
}

TEST_F(AgentListen, OnlyAGrantAfterTheAgentsOwnRequestStartsARecording)
{
	AVornicAudioCaprtueActor* Recorder = Agent->GetVoiceRecordingActor();
	FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.Broadcast(true);
	EXPECT_FALSE(Recorder->IsRecordingActive());
	Agent->StartListenLocally();
	EXPECT_TRUE(Recorder->IsRecordingActive());
	TakeRecording();
	EXPECT_FALSE(Recorder->IsRecordingActive());
	// A refusal records nothing and says why in a box with two buttons.
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	Agent->bAwaitingMicrophone = true;
	Agent->OnVornicAudioCapturePermissionGranted(false);
	EXPECT_FALSE(Recorder->IsRecordingActive());
	const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
	ASSERT_EQ(Boxes.Num(), 1);
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Boxes[0]);
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetTitleText(), TEXT("Permission Denied"));
	EXPECT_TRUE(Box->GetMessageText().StartsWith(TEXT("To Access AI voice Commands")));
	EXPECT_EQ(Box->GetConfirmLabel(), TEXT("OK"));
	EXPECT_EQ(Box->GetCancelLabel(), TEXT("Cancel"));
	EXPECT_TRUE(VornicUITests::PressMessageButton(UI, Boxes[0], false));
	EXPECT_TRUE(UI->GetMessageBoxGuids().IsEmpty());
}

TEST_F(AgentListen, AStopForAProxyAnswersAnEmptyTranscriptionWithoutRecording)
{
	AVornicController* Proxy = World.LocalController;
	ASSERT_NE(Proxy, nullptr);
	Proxy->SetIsCollabProxy(true);
	TArray<TPair<FString, int64>> Heard;
	Agent->SpeechToTextManager->OnTranscribedForRequest.AddLambda([&Heard](FString Text, int64 Id) { Heard.Emplace(Text, Id); });

	Agent->StartListen(Proxy);
	EXPECT_FALSE(Agent->GetVoiceRecordingActor()->IsRecordingActive());
	Agent->StopListen(Proxy, 77);
	ASSERT_EQ(Heard.Num(), 1);
	EXPECT_EQ(Heard[0].Key, TEXT(""));
	EXPECT_EQ(Heard[0].Value, 77);
	Agent->StopListen(nullptr, 78);
	EXPECT_EQ(Heard.Num(), 1);
	Proxy->SetIsCollabProxy(false);
}

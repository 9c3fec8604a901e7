// Voice-note capture: a recording from a (virtual) 48 kHz stereo microphone comes back as a 16 kHz
// mono WAV under the id it was started with, and playing it back plays exactly the samples that
// were recorded; stops without a capture, generated ends, 30-second ends and bytes that are no
// sound each give their own clean answer.
#include "ResourcesTestWorld.h"

#include "Components/AudioComponent.h"
#include "Misc/ConfigCacheIni.h"
#include "Tools/VornicNote.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Sound/ImportedSoundWave.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "VirtualCaptureDevices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace VornicResourcesTests;

namespace
{
	struct FExport
	{
		int32 Calls = 0;
		TArray<uint8> Bytes;
		bool bSuccess = false;
		int64 Id = 0;
	};

	uint32 U32(const TArray<uint8>& Bytes, int32 At)
	{
		return uint32(Bytes[At]) | uint32(Bytes[At + 1]) << 8 | uint32(Bytes[At + 2]) << 16 | uint32(Bytes[At + 3]) << 24;
	}

	// The output of a shell command, trimmed.
	std::string ShellOutput(const std::string& Command)
	{
		std::string Out;
		if (FILE* Pipe = popen(Command.c_str(), "r"))
		{
			char Buffer[256];
			while (fgets(Buffer, sizeof(Buffer), Pipe))
			{
				Out += Buffer;
			}
			pclose(Pipe);
		}
		while (!Out.empty() && (Out.back() == '\n' || Out.back() == ' '))
		{
			Out.pop_back();
		}
		return Out;
	}

	class VoiceNoteCapture : public FResourcesTest
	{
	protected:
		void SetUp() override
		{
			FResourcesTest::SetUp();
			ASSERT_TRUE(AddDeskMicrophone(440.f));
			Actor = World->GetWorld()->SpawnActor<AVornicAudioCaprtueActor>();
			ASSERT_TRUE(Actor.IsValid());
			Actor->OnRecordingStarted.BindLambda([this](bool bStarted, int64 Id) { Starts.Add({bStarted, Id}); });
			Actor->OnRecordingExported.BindLambda([this](const TArray<uint8>& Bytes, bool bSuccess, int64 Id) {
				++Last.Calls;
				Last.Bytes = Bytes;
				Last.bSuccess = bSuccess;
				Last.Id = Id;
			});
			Actor->OnPlaybackFinished.AddLambda([this] { ++PlaybacksFinished; });
		}
		void TearDown() override
		{
			FResourcesTest::TearDown();
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		}

		UVoiceRecordings* Recording(const TArray<uint8>& Bytes) const
		{
			UVoiceRecordings* Stored = NewObject<UVoiceRecordings>();
			Stored->SoundBytes.Append(Bytes.GetData(), Bytes.Num());
			return Stored;
		}

		TWeakObjectPtr<AVornicAudioCaprtueActor> Actor;
		TArray<TPair<bool, int64>> Starts;
		FExport Last;
		int32 PlaybacksFinished = 0;
	};
}

TEST_F(VoiceNoteCapture, ARecordedNotePlaysBackTheSamplesItRecorded)
{
	// Device names are matched without letter case.
	Actor->StartRecording(TEXT("desk MICROPHONE"), 7);
	ASSERT_EQ(Starts.Num(), 1);
	EXPECT_TRUE(Starts[0].Key);
	EXPECT_EQ(Starts[0].Value, 7);
	EXPECT_TRUE(Actor->IsRecordingActive());
	World->TickFor(1.0f);
	Actor->StopRecording(7);
	ASSERT_EQ(Last.Calls, 1);
	ASSERT_TRUE(Last.bSuccess);
	EXPECT_EQ(Last.Id, 7);
	EXPECT_FALSE(Actor->IsRecordingActive());

	// A mono 16 kHz WAV file image, whatever the device delivers.
	const TArray<uint8> Wav = Last.Bytes;
	ASSERT_GT(Wav.Num(), 44);
	EXPECT_EQ(std::memcmp(Wav.GetData(), "RIFF", 4), 0);
	EXPECT_EQ(Wav[22], 1);
	EXPECT_EQ(U32(Wav, 24), 16000u);
	const uint32 DataBytes = U32(Wav, 40);
	ASSERT_EQ(DataBytes, uint32(Wav.Num() - 44));
	EXPECT_NEAR(DataBytes / 32000.0, 1.0, 0.1);
	if (std::system("command -v soxi >/dev/null 2>&1") == 0)
	{
		const std::string Path = Resource("note.wav");
		std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Wav.GetData()), Wav.Num());
		EXPECT_EQ(ShellOutput("soxi -r '" + Path + "'"), "16000");
		EXPECT_EQ(ShellOutput("soxi -c '" + Path + "'"), "1");
	}

	float Time = -1.f;
	float Duration = -1.f;
	Actor->PlayRecording(Recording(Wav));
	EXPECT_FALSE(Actor->GetPlaybackProgress(Time, Duration)) << "still importing";
	UAudioComponent* Player = Actor->AudioComponent;
	ASSERT_TRUE(WaitFor([&] { return Player->IsPlaying(); }));
	const UImportedSoundWave* Played = Cast<UImportedSoundWave>(Player->GetSound());
	ASSERT_NE(Played, nullptr);
	EXPECT_EQ(Played->NumChannels, 1);
	EXPECT_EQ(Played->SampleRate, 16000);
	ASSERT_EQ(Played->GetPCM().Num() * 2, int32(DataBytes));
	EXPECT_EQ(std::memcmp(Played->GetPCM().GetData(), Wav.GetData() + 44, DataBytes), 0) << "the recorded samples";
	ASSERT_TRUE(Actor->GetPlaybackProgress(Time, Duration));
	EXPECT_NEAR(Duration, DataBytes / 32000.0, 0.01);
	EXPECT_GE(Time, 0.f);
	EXPECT_LE(Time, Duration);

	World->TickFor(Duration + 0.5f);
	EXPECT_EQ(PlaybacksFinished, 1);
	EXPECT_FALSE(Actor->GetPlaybackProgress(Time, Duration)) << "after the end";
}

TEST_F(VoiceNoteCapture, EveryEndOfARecordingAnswersCleanlyUnderItsId)
{
	// A stop without a capture: no bytes, false, the stop's id.
	Actor->StopRecording(3);
	EXPECT_EQ(Last.Calls, 1);
	EXPECT_FALSE(Last.bSuccess);
	EXPECT_TRUE(Last.Bytes.IsEmpty());
	EXPECT_EQ(Last.Id, 3);

	// A recording never stopped ends after 30 s with the id it started with.
	Actor->StartRecording(TEXT("Desk microphone"), 11);
	World->TickFor(29.0f);
	EXPECT_EQ(Last.Calls, 1);
	World->TickFor(2.0f);
	EXPECT_EQ(Last.Calls, 2);
	EXPECT_TRUE(Last.bSuccess);
	EXPECT_EQ(Last.Id, 11);
	EXPECT_NEAR(U32(Last.Bytes, 40) / 32000.0, 30.0, 0.1);

	// The end of generated audio stops the recording and exports it under its start id.
	Actor->StartRecording(TEXT("no such device"), 12);
	ASSERT_TRUE(Starts.Last().Key) << "an unknown name takes the default device";
	World->TickFor(0.5f);
	Actor->OnEndGenerateAction({});
	EXPECT_EQ(Last.Calls, 3);
	EXPECT_TRUE(Last.bSuccess);
	EXPECT_EQ(Last.Id, 12);
	EXPECT_FALSE(Actor->IsRecordingActive());
	Actor->OnEndGenerateAction({});
	EXPECT_EQ(Last.Calls, 3) << "nothing more to export";

	// Without a device nothing starts, and the start says so.
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	Actor->StartRecording(TEXT("Desk microphone"), 13);
	EXPECT_FALSE(Starts.Last().Key);
	EXPECT_EQ(Starts.Last().Value, 13);
	EXPECT_FALSE(Actor->IsRecordingActive());
}

TEST_F(VoiceNoteCapture, TheLengthAndTheSamplesARecordingKeepsFollowTheirSettings)
{
	GConfig->SetString(TEXT("VornicRecording"), TEXT("MaxRecordingSeconds"), TEXT("2"), GGameIni);
	// The desk microphone delivers 48 kHz stereo: half a second is 48,000 samples.
	GConfig->SetString(TEXT("VornicRecording"), TEXT("MaxRecordedSamples"), TEXT("48000"), GGameIni);
	Actor->StartRecording(TEXT("Desk microphone"), 21);
	GConfig->RemoveKey(TEXT("VornicRecording"), TEXT("MaxRecordingSeconds"), GGameIni);
	GConfig->RemoveKey(TEXT("VornicRecording"), TEXT("MaxRecordedSamples"), GGameIni);
	World->TickFor(1.5f);
	EXPECT_EQ(Last.Calls, 0);
	World->TickFor(1.0f);
	ASSERT_EQ(Last.Calls, 1);
	EXPECT_TRUE(Last.bSuccess);
	EXPECT_EQ(Last.Id, 21);
	// At most half a second was kept, of the two that came.
	EXPECT_NEAR(U32(Last.Bytes, 40) / 32000.0, 0.5, 0.03);
}

TEST_F(VoiceNoteCapture, AMicrophonePluggedInAfterARecordingIsFoundByTheNextStart)
{
	const auto Record = [this](const TCHAR* Device, int64 Id) {
		Actor->StartRecording(Device, Id);
		World->TickFor(0.3f);
		Actor->StopRecording(Id);
		EXPECT_EQ(Last.Id, Id);
		EXPECT_TRUE(Last.bSuccess);
		EXPECT_GT(Last.Bytes.Num(), 44);
		// Whether anything but silence was heard.
		for (int32 At = 44; At < Last.Bytes.Num(); ++At)
		{
			if (Last.Bytes[At] != 0)
			{
				return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(Record(TEXT("Desk microphone"), 21));
	// A silent headset appears after the first recording; the next start by its name records it,
	// not the default desk microphone.
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddSilence(TEXT("Headset"), TEXT("headset")));
	EXPECT_FALSE(Record(TEXT("Headset"), 22));
	EXPECT_TRUE(Actor->GetInputDeviceNames().Contains(TEXT("Headset")));
}

TEST_F(VoiceNoteCapture, BytesThatAreNoSoundPlayNothingAndTheCurrentNoteIsKeptUntilDeleted)
{
	const TArray<uint8> Garbage = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'n', 'o', 'p', 'e'};
	Actor->PlayRecording(Recording(Garbage));
	for (int32 Frame = 0; Frame < 40; ++Frame)
	{
		FGameThreadQueue::WaitForWork(0.005);
		World->Tick();
	}
	EXPECT_FALSE(Actor->AudioComponent->IsPlaying());
	Actor->PlayRecording(nullptr);
	EXPECT_FALSE(Actor->AudioComponent->IsPlaying());
	EXPECT_EQ(PlaybacksFinished, 0);

	UVornicNote* Note = NewObject<UVornicNote>();
	UVornicNote* Other = NewObject<UVornicNote>();
	Actor->SetCurrentNote(Note);
	EXPECT_EQ(Actor->GetCurrentNote(), Note);
	Actor->DeleteNote(Other);
	EXPECT_EQ(Actor->GetCurrentNote(), nullptr) << "any note clears it";
}

TEST_F(VoiceNoteCapture, TheMicrophoneSynthStreamsTheDeviceAndReportsItsLastBlockAtTheEnd)
{
	UVornicAudioCaptureComponent* Synth = NewObject<UVornicAudioCaptureComponent>(Actor.Get());
	Synth->RegisterComponent();
	TArray<TArray<float>> Ends;
	Synth->OnEndGenerateAudio.AddLambda([&Ends](TArray<float> Block) { Ends.Add(MoveTemp(Block)); });
	Synth->Start();
	ASSERT_TRUE(Synth->IsPlaying());
	EXPECT_TRUE(Synth->IsStreamOpen());
	EXPECT_EQ(Synth->GetSynthNumChannels(), 2) << "the device's channels";
	World->TickFor(1.0f);
	// About a second of the 48 kHz stereo tone went to the mixer, after the start-up wait.
	EXPECT_GT(Synth->GetSamplesDelivered(), 48000);
	EXPECT_LE(Synth->GetSamplesDelivered(), 2 * 48000 + UVornicAudioCaptureComponent::StartUpSamples * 4);
	Synth->Stop();
	ASSERT_EQ(Ends.Num(), 1);
	ASSERT_GT(Ends[0].Num(), 0);
	float Peak = 0.f;
	for (const float Sample : Ends[0])
	{
		Peak = FMath::Max(Peak, FMath::Abs(Sample));
	}
	EXPECT_NEAR(Peak, 0.5f, 0.05f);
	EXPECT_FALSE(Synth->IsStreamOpen());

	// Without a capture device the synth does not play.
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	UVornicAudioCaptureComponent* Deaf = NewObject<UVornicAudioCaptureComponent>(Actor.Get());
	Deaf->RegisterComponent();
	Deaf->Start();
	EXPECT_FALSE(Deaf->IsPlaying());
}

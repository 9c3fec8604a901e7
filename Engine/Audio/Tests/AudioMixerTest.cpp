// The headless mixer: what audio components and synth components play reaches submix listeners at
// the device's rate, through submixes and their volumes, and devices come and go with notices.

#include "AudioCaptureComponent.h"
#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "AudioTestHelpers.h"
#include "AudioTestTypes.h"
#include "Components/AudioComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Sound/SoundSubmix.h"
#include "Sound/SoundWave.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VirtualCaptureDevices.h"

#include <gtest/gtest.h>

using namespace AudioTests;

namespace
{
	using FCollectorRef = TSharedRef<FSubmixCollector, ESPMode::ThreadSafe>;

	class AudioMixer : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-mixer");
			ASSERT_TRUE(Folder->IsValid());
			ASSERT_TRUE(Folder->Run("espeak-ng -w voice.wav 'Submix listeners hear what is played'"));
			ASSERT_TRUE(Folder->Run("sox voice.wav voice48.wav rate 48000"));
			ASSERT_TRUE(Folder->Run("sox voice.wav -t f32 voice48.f32 rate 48000"));
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}
		void SetUp() override
		{
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
			World = MakeUnique<FTestWorld>();
			Actor = World->GetWorld()->SpawnActor<AActor>();
			Device = World->GetWorld()->GetAudioDeviceRaw();
			ASSERT_NE(Device, nullptr);
		}
		void TearDown() override
		{
			for (const TPair<FCollectorRef, USoundSubmix*>& Entry : Registered)
			{
				Device->UnregisterSubmixBufferListener(Entry.Key, *Entry.Value);
			}
			World.Reset();
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		}

		FCollectorRef Listen(USoundSubmix& Submix)
		{
			FCollectorRef Collector = MakeShared<FSubmixCollector, ESPMode::ThreadSafe>();
			Device->RegisterSubmixBufferListener(Collector, Submix);
			Registered.Add(TPair<FCollectorRef, USoundSubmix*>(Collector, &Submix));
			return Collector;
		}

		USoundWave* Wave(const char* Name)
		{
			USoundWave* W = NewObject<USoundWave>(GetTransientPackage());
			EXPECT_TRUE(W->ImportFromFile(ToFString(Folder->Path(Name))));
			return W;
		}

		USoundWave* Sine(int32 Rate, float Frequency, float Seconds, float Amplitude) { return MakeSine(Rate, Frequency, Seconds, Amplitude); }

		UAudioComponent* Player(USoundBase* Sound)
		{
			UAudioComponent* Audio = NewObject<UAudioComponent>(Actor);
			Audio->bAutoActivate = false;
			Audio->SetSound(Sound);
			Audio->RegisterComponent();
			return Audio;
		}

		static TArray<float> Pcm(const USoundWave* W)
		{
			TArray<float> Out;
			for (int16 S : W->GetPCM())
			{
				Out.Add(float(S) / 32768.f);
			}
			return Out;
		}

		static VornicTests::FScratchFolder* Folder;
		TUniquePtr<FTestWorld> World;
		AActor* Actor = nullptr;
		FAudioDevice* Device = nullptr;
		TArray<TPair<FCollectorRef, USoundSubmix*>> Registered;
	};
	VornicTests::FScratchFolder* AudioMixer::Folder = nullptr;
}

TEST_F(AudioMixer, AListenerOnTheMainSubmixReceivesWhatAComponentPlays)
{
	FCollectorRef Main = Listen(Device->GetMainSubmixObject());
	USoundWave* Speech = Wave("voice48.wav");
	const TArray<float> Expected = Pcm(Speech);
	UAudioComponent* Audio = Player(Speech);
	Audio->Play();
	// 20 frames of 1/60 s, a pause of 30 frames, then to the end and beyond.
	World->TickFrames(20);
	Audio->SetPaused(true);
	World->TickFrames(30);
	Audio->SetPaused(false);
	World->TickFor(Speech->GetDuration() + 0.5f);
	EXPECT_FALSE(Audio->IsPlaying());
	EXPECT_EQ(Device->GetNumActiveSources(), 0);

	// Buffers of 1024 stereo frames at 48000 Hz, stamped with the device clock.
	ASSERT_GT(Main->BufferSamples.Num(), 10);
	EXPECT_EQ(Main->Rate, 48000);
	EXPECT_EQ(Main->Channels, 2);
	for (int32 I = 0; I < Main->BufferSamples.Num(); ++I)
	{
		ASSERT_EQ(Main->BufferSamples[I], 2048);
		if (I > 0)
		{
			ASSERT_NEAR(Main->Clocks[I] - Main->Clocks[I - 1], 1024.0 / 48000.0, 1e-9);
		}
	}
	// Both channels carry the wave's own samples, with the pause as silence in between.
	const TArray<float> Left = Channel(Main->Samples, 2, 0);
	const TArray<float> Right = Channel(Main->Samples, 2, 1);
	TArray<float> Heard;
	const int32 Before = 20 * 800;
	Heard.Append(Expected.GetData(), Before);
	Heard.AddZeroed(30 * 800);
	Heard.Append(Expected.GetData() + Before, Expected.Num() - Before);
	ASSERT_GE(Left.Num(), Heard.Num());
	EXPECT_EQ(MaxAbsDifference(Left, Heard, Heard.Num()), 0.f);
	EXPECT_EQ(MaxAbsDifference(Right, Heard, Heard.Num()), 0.f);
	float Tail = 0.f;
	for (int32 I = Heard.Num(); I < Left.Num(); ++I)
	{
		Tail = FMath::Max(Tail, FMath::Abs(Left[I]));
	}
	EXPECT_EQ(Tail, 0.f);
}

TEST_F(AudioMixer, AWaveAtAnotherRateIsHeardResampledAndStopIsSilence)
{
	FCollectorRef Main = Listen(Device->GetMainSubmixObject());
	UAudioComponent* Audio = Player(Wave("voice.wav"));
	Audio->SetVolumeMultiplier(0.5f);
	Audio->Play();
	World->TickFor(1.5f);
	Audio->Stop();
	EXPECT_EQ(Device->GetNumActiveSources(), 0);
	World->TickFor(0.5f);

	// sox's conversion to 48 kHz, at half the volume, up to the stop; silence after it.
	TArray<float> Sox = FloatsOf(Folder->Read("voice48.f32"));
	for (float& S : Sox)
	{
		S *= 0.5f;
	}
	const TArray<float> Left = Channel(Main->Samples, 2, 0);
	const int32 Played = static_cast<int32>(1.5 * 48000) - 64;
	ASSERT_GT(Left.Num(), Played + 20000);
	EXPECT_LT(RelativeError(Left, Sox, Played), 0.01);
	float After = 0.f;
	for (int32 I = Played + 128; I < Left.Num(); ++I)
	{
		After = FMath::Max(After, FMath::Abs(Left[I]));
	}
	EXPECT_EQ(After, 0.f);
}

TEST_F(AudioMixer, SubmixesMixIntoTheirParentsWithTheirVolume)
{
	USoundSubmix* Voices = NewObject<USoundSubmix>(GetTransientPackage());
	Voices->OutputVolume = 0.5f;
	USoundSubmix* Music = NewObject<USoundSubmix>(GetTransientPackage());
	USoundSubmix* Whispers = NewObject<USoundSubmix>(GetTransientPackage());
	Whispers->SetParentSubmix(Voices);
	EXPECT_TRUE(Voices->ChildSubmixes.Contains(Whispers));

	FCollectorRef OnMain = Listen(Device->GetMainSubmixObject());
	FCollectorRef OnVoices = Listen(*Voices);
	FCollectorRef OnMusic = Listen(*Music);
	USoundWave* Tone = Sine(48000, 500.f, 1.f, 0.5f);
	Tone->SoundSubmixObject = Whispers;
	const TArray<float> Expected = Pcm(Tone);
	Player(Tone)->Play();
	World->TickFor(1.2f);

	// Voices hears its child at its own output volume; the main submix hears that; music nothing.
	const TArray<float> Voice = Channel(OnVoices->Samples, 2, 0);
	const TArray<float> Everything = Channel(OnMain->Samples, 2, 0);
	ASSERT_GE(Voice.Num(), Expected.Num());
	ASSERT_GE(Everything.Num(), Expected.Num());
	float MaxVoiceError = 0.f;
	float MaxMainError = 0.f;
	for (int32 I = 0; I < Expected.Num(); ++I)
	{
		MaxVoiceError = FMath::Max(MaxVoiceError, FMath::Abs(Voice[I] - 0.5f * Expected[I]));
		MaxMainError = FMath::Max(MaxMainError, FMath::Abs(Everything[I] - 0.5f * Expected[I]));
	}
	EXPECT_LT(MaxVoiceError, 1e-6f);
	EXPECT_LT(MaxMainError, 1e-6f);
	EXPECT_EQ(OnVoices->LastSubmix, Voices);
	ASSERT_GT(OnMusic->Samples.Num(), 0);
	EXPECT_EQ(Rms(OnMusic->Samples, OnMusic->Samples.Num()), 0.0);

	// Unregistered: no more buffers.
	const int32 Buffers = OnMusic->BufferSamples.Num();
	Device->UnregisterSubmixBufferListener(OnMusic, *Music);
	World->TickFor(0.2f);
	EXPECT_EQ(OnMusic->BufferSamples.Num(), Buffers);
}

TEST_F(AudioMixer, ASynthComponentIsAskedForBlocksAtItsOwnRate)
{
	FCollectorRef Main = Listen(Device->GetMainSubmixObject());
	UTestToneSynth* Synth = NewObject<UTestToneSynth>(Actor);
	Synth->RegisterComponent();
	EXPECT_TRUE(Synth->IsSynthInitialized());
	EXPECT_EQ(Synth->GetSynthSampleRate(), 24000);
	Synth->Start();
	EXPECT_TRUE(Synth->IsPlaying());
	World->TickFor(1.0f);
	Synth->Stop();
	EXPECT_FALSE(Synth->IsPlaying());
	World->TickFor(0.1f);
	EXPECT_EQ(Synth->Begins, 1);
	EXPECT_EQ(Synth->Ends, 1);
	// About one second at 24 kHz was generated and heard at 48 kHz: a 1000 Hz tone of amplitude 0.25.
	EXPECT_NEAR(double(Synth->Made), 24000.0, 600.0);
	const TArray<float> Left = Channel(Main->Samples, 2, 0);
	int32 Crossings = 0;
	float Peak = 0.f;
	for (int32 I = 4800; I < 43200; ++I)
	{
		Crossings += (Left[I - 1] < 0.f) != (Left[I] < 0.f) ? 1 : 0;
		Peak = FMath::Max(Peak, FMath::Abs(Left[I]));
	}
	EXPECT_NEAR(Crossings, 2 * 800, 4); // 0.8 s of 1000 Hz
	EXPECT_NEAR(Peak, 0.25f, 0.01f);

	// A synth that fails Init does not play.
	UTestToneSynth* Broken = NewObject<UTestToneSynth>(Actor);
	Broken->bFailInit = true;
	Broken->RegisterComponent();
	Broken->Start();
	EXPECT_FALSE(Broken->IsPlaying());
	EXPECT_EQ(Broken->Begins, 0);
}

TEST_F(AudioMixer, TheCaptureComponentPlaysTheMicrophoneAfterItsJitterLatency)
{
	Audio::FVirtualCaptureDeviceDesc Mic;
	Mic.Name = TEXT("Speech");
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddFileDevice(Mic, ToFString(Folder->Path("voice48.wav"))));
	const TArray<float> Spoken = Pcm(Wave("voice48.wav"));
	FCollectorRef Main = Listen(Device->GetMainSubmixObject());
	UAudioCaptureComponent* Capture = NewObject<UAudioCaptureComponent>(Actor);
	Capture->RegisterComponent();
	Capture->Start();
	World->TickFor(2.0f);
	Capture->Stop();

	// The microphone's samples come out unchanged, some frames late (the latency and the clock).
	const TArray<float> Left = Channel(Main->Samples, 2, 0);
	int32 Lag = INDEX_NONE;
	for (int32 Candidate = 1024; Candidate < 4096 && Lag == INDEX_NONE; ++Candidate)
	{
		bool bSame = true;
		for (int32 I = 0; I < 40000 && bSame; ++I)
		{
			bSame = Left[Candidate + I] == Spoken[I];
		}
		Lag = bSame ? Candidate : INDEX_NONE;
	}
	ASSERT_NE(Lag, INDEX_NONE);
	EXPECT_LE(Lag, 2048 + 800);
	const int32 Count = FMath::Min(Left.Num() - Lag, Spoken.Num()) - 1024;
	ASSERT_GT(Count, 60000);
	TArray<float> Shifted;
	Shifted.Append(Left.GetData() + Lag, Count);
	EXPECT_EQ(MaxAbsDifference(Shifted, Spoken, Count), 0.f);

	// No capture device: the component does not play.
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	UAudioCaptureComponent* Deaf = NewObject<UAudioCaptureComponent>(Actor);
	Deaf->RegisterComponent();
	Deaf->Start();
	EXPECT_FALSE(Deaf->IsPlaying());
}

TEST_F(AudioMixer, DevicesAreMadeAndShutDownWithNotices)
{
	FAudioDeviceManager* Manager = GEngine->GetAudioDeviceManager();
	ASSERT_NE(Manager, nullptr);
	EXPECT_EQ(GEngine->GetMainAudioDevice().GetDeviceID(), Device->GetDeviceID());
	EXPECT_EQ(World->GetWorld()->GetAudioDevice().GetDeviceID(), Manager->GetMainAudioDeviceID());

	TArray<Audio::FDeviceId> Created;
	TArray<Audio::FDeviceId> Destroyed;
	const FDelegateHandle A = FAudioDeviceManagerDelegates::OnAudioDeviceCreated.AddLambda([&Created](Audio::FDeviceId Id) { Created.Add(Id); });
	const FDelegateHandle B = FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed.AddLambda([&Destroyed](Audio::FDeviceId Id) { Destroyed.Add(Id); });
	FAudioDeviceParams Params;
	Params.SampleRate = 44100;
	const FAudioDeviceHandle Other = Manager->RequestAudioDevice(Params);
	ASSERT_TRUE(Other.IsValid());
	ASSERT_EQ(Created.Num(), 1);
	EXPECT_EQ(Created[0], Other.GetDeviceID());
	EXPECT_EQ(Other->GetSampleRate(), 44100);
	int32 Seen = 0;
	Manager->IterateOverAllDevices([&Seen](Audio::FDeviceId, FAudioDevice*) { ++Seen; });
	EXPECT_EQ(Seen, Manager->GetNumActiveAudioDevices());

	// A world set to the other device plays there, at that device's rate.
	World->GetWorld()->SetAudioDevice(Other);
	FCollectorRef OnOther = MakeShared<FSubmixCollector, ESPMode::ThreadSafe>();
	Other->RegisterSubmixBufferListener(OnOther, Other->GetMainSubmixObject());
	Player(Sine(44100, 441.f, 0.5f, 0.5f))->Play();
	World->TickFor(0.5f);
	EXPECT_EQ(OnOther->Rate, 44100);
	EXPECT_GT(Rms(OnOther->Samples, OnOther->Samples.Num()), 0.1);

	ASSERT_TRUE(Manager->ShutdownAudioDevice(Other.GetDeviceID()));
	EXPECT_FALSE(Other.IsValid());
	EXPECT_EQ(Destroyed.Num(), 1);
	EXPECT_FALSE(Manager->ShutdownAudioDevice(Other.GetDeviceID()));
	// The world falls back to the main device.
	EXPECT_EQ(World->GetWorld()->GetAudioDevice().GetDeviceID(), Manager->GetMainAudioDeviceID());
	FAudioDeviceManagerDelegates::OnAudioDeviceCreated.Remove(A);
	FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed.Remove(B);

	// A dedicated server makes no sound.
	World->GetWorld()->SetNetMode(NM_DedicatedServer);
	EXPECT_FALSE(World->GetWorld()->GetAudioDevice().IsValid());
	UAudioComponent* Silent = Player(Sine(48000, 500.f, 0.5f, 0.5f));
	Silent->Play();
	EXPECT_EQ(Device->GetNumActiveSources(), 0);
	World->GetWorld()->SetNetMode(NM_Standalone);
}

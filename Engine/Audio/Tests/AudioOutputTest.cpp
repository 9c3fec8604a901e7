// Where the mix goes: the choice of output from the command line, the null output that keeps the
// last seconds of the mix, recordings to WAV files, processes that never render audio, and 2D sounds.

#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "AudioOutputDevices.h"
#include "AudioTestHelpers.h"
#include "Components/AudioComponent.h"
#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Sound/SoundWave.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace AudioTests;

namespace
{
	// Each test gets a fresh world with one actor to own its components. Sound moves only as a
	// test calls TickFor, so a test starts a playback, ticks a known time and then checks what the
	// device rendered.
	class AudioOutput : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = MakeUnique<FTestWorld>();
			Actor = World->GetWorld()->SpawnActor<AActor>();
		}
		void TearDown() override { World.Reset(); }

		// Auto activation is turned off before the component registers, so the explicit Play call
		// at the end is the one start of the sound.
		UAudioComponent* Play(USoundBase* Sound)
		{
			UAudioComponent* Audio = NewObject<UAudioComponent>(Actor);
			Audio->bAutoActivate = false;
			Audio->SetSound(Sound);
			Audio->RegisterComponent();
			Audio->Play();
			return Audio;
		}

		TUniquePtr<FTestWorld> World;
		AActor* Actor = nullptr;
	};
}

TEST(AudioOutputSettings, TheCommandLineChoosesTheOutput)
{
	struct FCase
	{
		const TCHAR* Line;
		Audio::EAudioOutputChoice Choice;
		const TCHAR* DeviceId;
		const TCHAR* File;
	};
	// An empty line and an unknown value such as loud both give Auto. Option names and values
	// match in any case, quotes keep the space in a device name, and a record file is read
	// whatever the choice of output is.
	const FCase Cases[] = {
		{TEXT(""), Audio::EAudioOutputChoice::Auto, TEXT(""), TEXT("")},
		{TEXT("-AudioOutput=null"), Audio::EAudioOutputChoice::Null, TEXT(""), TEXT("")},
		{TEXT("-audiooutput=DEVICE -AudioOutputDevice=\"Null Output\""), Audio::EAudioOutputChoice::Device, TEXT("Null Output"), TEXT("")},
		{TEXT("-AudioOutput=loud"), Audio::EAudioOutputChoice::Auto, TEXT(""), TEXT("")},
		{TEXT("-nullrhi -AudioOutputFile=/tmp/run/mix.wav"), Audio::EAudioOutputChoice::Auto, TEXT(""), TEXT("/tmp/run/mix.wav")},
	};
	for (const FCase& Case : Cases)
	{
		// Read takes its line as an argument, so these cases leave the command line of the process
		// alone.
		const Audio::FAudioOutputSettings Settings = Audio::FAudioOutputSettings::Read(Case.Line);
		EXPECT_EQ(Settings.Choice, Case.Choice) << TCHAR_TO_UTF8(Case.Line);
		EXPECT_EQ(Settings.DeviceId, FString(Case.DeviceId)) << TCHAR_TO_UTF8(Case.Line);
		EXPECT_EQ(Settings.RecordFile, FString(Case.File)) << TCHAR_TO_UTF8(Case.Line);
	}
}

TEST(AudioOutputSettings, ServersAndNoSoundNeverRenderAudio)
{
	// The text is copied into a string because Set replaces what Get points to.
	const FString Saved = FCommandLine::Get();
	struct FCase
	{
		const TCHAR* Line;
		bool bClient;
		bool bRenders;
	};
	// Rendering needs a client and no -nosound. The last case follows two that switch audio off,
	// so it also shows that the answer is worked out anew and does not stick.
	const FCase Cases[] = {{TEXT(""), true, true}, {TEXT("-nosound"), true, false}, {TEXT(""), false, false}, {TEXT("-windowed"), true, true}};
	for (const FCase& Case : Cases)
	{
		FCommandLine::Set(Case.Line);
		GIsClient = Case.bClient;
		EXPECT_EQ(FApp::CanEverRenderAudio(), Case.bRenders) << TCHAR_TO_UTF8(Case.Line) << " client " << Case.bClient;
		if (!Case.bRenders)
		{
			// No main device is made where the process renders no audio.
			FAudioDeviceManager::Get()->ShutdownAudioDevice(FAudioDeviceManager::Get()->GetMainAudioDeviceID());
			// The shutdown above drops a main device left from earlier, so a valid handle here
			// would mean that a new one had been made.
			EXPECT_FALSE(FAudioDeviceManager::Get()->GetMainAudioDeviceHandle().IsValid());
		}
	}
	// Both values are global to the process, so they are put back for the tests that run later.
	GIsClient = true;
	FCommandLine::Set(*Saved);
}

TEST_F(AudioOutput, TheNullOutputKeepsTheLastSecondsOfTheMix)
{
	FAudioDevice* Device = World->GetWorld()->GetAudioDeviceRaw();
	ASSERT_NE(Device, nullptr);
	// Headless, the main device plays into the null output.
	EXPECT_TRUE(Device->IsNullOutput());
	EXPECT_TRUE(Device->GetOutputDeviceId().IsEmpty());

	Play(MakeSine(48000, 440.f, 3.f, 0.5f));
	World->TickFor(1.5f);
	// After 1.5 s the last second covers 0.5 s to 1.5 s of a 3 s tone, clear of its start and end.
	// It holds 48000 frames of two interleaved samples, 96000 in all.
	const TArray<float> Recent = Device->GetRecentOutput(1.0);
	ASSERT_EQ(Recent.Num(), 48000 * 2);
	const TArray<float> Left = Channel(Recent, 2, 0);
	EXPECT_NEAR(StrongestFrequency(Left, 48000, 400.0, 480.0), 440.0, 0.5);
	EXPECT_NEAR(ToneAmplitude(Left, 440.0, 48000), 0.5, 0.01);
	// The right side has the same level as the left: the sound reaches both at its own amplitude
	// of 0.5.
	EXPECT_NEAR(ToneAmplitude(Channel(Recent, 2, 1), 440.0, 48000), 0.5, 0.01);

	// After the tone: silence, and never more than the history's ten seconds.
	World->TickFor(12.f);
	// The clock is now at 13.5 s and the tone ended at 3 s, so the ten seconds kept begin at 3.5 s
	// and are exactly zero. Asking for 60 s returns 960000 samples, not an error.
	const TArray<float> Kept = Device->GetRecentOutput(60.0);
	EXPECT_EQ(Kept.Num(), 10 * 48000 * 2);
	EXPECT_EQ(Rms(Kept, Kept.Num()), 0.0);
	EXPECT_EQ(Device->GetOutputUnderruns(), 0);
}

TEST_F(AudioOutput, ARecordingHoldsTheMixAndReplacesAnEarlierFileOnlyWhenComplete)
{
	VornicTests::FScratchFolder Folder("vornic-recording");
	ASSERT_TRUE(Folder.IsValid());
	ASSERT_TRUE(Folder.Write("mix.wav", "an earlier file"));
	FAudioDeviceParams Params;
	Params.RecordFile = ToFString(Folder.Path("mix.wav"));
	FAudioDeviceManager* Manager = FAudioDeviceManager::Get();
	const FAudioDeviceHandle Recorded = Manager->RequestAudioDevice(Params);
	ASSERT_TRUE(Recorded.IsValid());
	EXPECT_TRUE(Recorded->IsRecording());
	// The world has to use the recorded device before Play, or the tone would go to the main
	// device and miss the file.
	World->GetWorld()->SetAudioDevice(Recorded);

	// A quarter second of silence comes first: 12000 frames, which fixes where the tone must begin
	// in the file.
	World->TickFor(0.25f);
	Play(MakeSine(48000, 440.f, 1.f, 0.5f));
	World->TickFor(1.25f);
	// Seconds become frames, rounded to the nearest by the added half; 1.5 s gives 72000. The
	// clock is read before the shutdown takes the device away.
	const int64 Rendered = static_cast<int64>(Recorded->GetAudioClock() * 48000 + 0.5);
	// While it records, the earlier file stays as it was.
	EXPECT_EQ(Folder.Read("mix.wav"), "an earlier file");
	// Shutting the device down completes the recording. Only after this may mix.wav hold the new
	// sound, and the .part file must be gone.
	ASSERT_TRUE(Manager->ShutdownAudioDevice(Recorded.GetDeviceID()));
	EXPECT_FALSE(std::filesystem::exists(Folder.Path("mix.wav.part")));

	// sox reads it: 16-bit stereo at 48 kHz, every rendered frame, the tone after a quarter second.
	ASSERT_TRUE(Folder.Run("(soxi -s mix.wav > frames.txt && soxi -c mix.wav > channels.txt && soxi -r mix.wav > rate.txt)"));
	EXPECT_EQ(std::stoll(Folder.Read("frames.txt")), Rendered);
	EXPECT_EQ(std::stoi(Folder.Read("channels.txt")), 2);
	EXPECT_EQ(std::stoi(Folder.Read("rate.txt")), 48000);
	// The left channel is written as bare 32-bit floats, so the samples can be read without
	// parsing a header.
	ASSERT_TRUE(Folder.Run("sox mix.wav -t f32 -c 1 mix.f32 remix 1"));
	const TArray<float> Left = FloatsOf(Folder.Read("mix.f32"));
	// The copies below take raw pointers and check no length. They reach frame 57000 (13000 +
	// 44000), so a shorter file must stop the test here.
	ASSERT_GE(Left.Num(), 60000);
	TArray<float> Before;
	// The tone starts at frame 12000. Both windows keep 1000 frames away from that edge, and the
	// second ends before the tone does at 60000.
	Before.Append(Left.GetData(), 11000);
	EXPECT_EQ(Rms(Before, Before.Num()), 0.0);
	TArray<float> Tone;
	Tone.Append(Left.GetData() + 13000, 44000);
	EXPECT_NEAR(StrongestFrequency(Tone, 48000, 400.0, 480.0), 440.0, 0.5);
	EXPECT_NEAR(ToneAmplitude(Tone, 440.0, 48000), 0.5, 0.01);
}

TEST_F(AudioOutput, ARecordingThatCannotBeCreatedLeavesTheDevicePlaying)
{
	FAudioDevice* Device = World->GetWorld()->GetAudioDeviceRaw();
	ASSERT_NE(Device, nullptr);
	// The folder does not exist, so no file can be opened. The call reports this, and the tone
	// below must still reach the device's output.
	EXPECT_FALSE(Device->StartRecording(TEXT("/nonexistent-folder/mix.wav")));
	EXPECT_FALSE(Device->IsRecording());
	Play(MakeSine(48000, 440.f, 1.f, 0.5f));
	World->TickFor(0.5f);
	EXPECT_NEAR(ToneAmplitude(Channel(Device->GetRecentOutput(0.25), 2, 0), 440.0, 48000), 0.5, 0.01);
}

TEST_F(AudioOutput, A2DSoundIsHeardEverywhereAndGoesAwayWhenItEnds)
{
	FAudioDevice* Device = World->GetWorld()->GetAudioDeviceRaw();
	ASSERT_NE(Device, nullptr);
	USoundWave* Tone = MakeSine(48000, 440.f, 0.5f, 0.5f);
	UAudioComponent* Spawned = UGameplayStatics::SpawnSound2D(Actor, Tone, 0.5f);
	ASSERT_NE(Spawned, nullptr);
	EXPECT_TRUE(Spawned->IsPlaying());
	EXPECT_EQ(Spawned->GetWorld(), World->GetWorld());
	EXPECT_FALSE(Spawned->bAllowSpatialization);
	// The component carries attenuation settings with attenuation switched off, so the distance to
	// a listener cannot lower the sound.
	ASSERT_NE(Spawned->GetAttenuationSettingsToApply(), nullptr);
	EXPECT_FALSE(Spawned->GetAttenuationSettingsToApply()->bAttenuate);
	World->TickFor(0.25f);
	// The tone's amplitude of 0.5 times the volume of 0.5 asked for gives 0.25.
	EXPECT_NEAR(ToneAmplitude(Channel(Device->GetRecentOutput(0.2), 2, 0), 440.0, 48000), 0.25, 0.01);
	// The component goes away with its sound, so it is watched through a weak pointer. By 0.75 s
	// the 0.5 s tone is over, and Spawned must not be used any more.
	TWeakObjectPtr<UAudioComponent> Weak(Spawned);
	World->TickFor(0.5f);
	EXPECT_FALSE(Weak.IsValid());

	// Fire and forget, at the pitch asked: 440 Hz played twice as fast is heard at 880 Hz.
	UGameplayStatics::PlaySound2D(World->GetWorld(), MakeSine(48000, 440.f, 1.f, 0.5f), 1.f, 2.f);
	// At double pitch the 1 s tone lasts 0.5 s, so it still sounds at 0.3 s, and the last 0.2 s
	// lie inside it.
	World->TickFor(0.3f);
	EXPECT_NEAR(StrongestFrequency(Channel(Device->GetRecentOutput(0.2), 2, 0), 48000, 800.0, 960.0), 880.0, 1.0);

	// Not yet playing until asked.
	UAudioComponent* Created = UGameplayStatics::CreateSound2D(Actor, Tone);
	ASSERT_NE(Created, nullptr);
	EXPECT_FALSE(Created->IsPlaying());
}

TEST_F(AudioOutput, No2DSoundWithoutASoundAWorldOrAudio)
{
	USoundWave* Tone = MakeSine(48000, 440.f, 0.5f, 0.5f);
	EXPECT_EQ(UGameplayStatics::SpawnSound2D(Actor, nullptr), nullptr);
	EXPECT_EQ(UGameplayStatics::SpawnSound2D(nullptr, Tone), nullptr);
	// This call returns nothing to check; the test asks just that it comes back without a world.
	UGameplayStatics::PlaySound2D(nullptr, Tone);
	// A world in dedicated server mode gets no component even with a valid actor and sound. The
	// mode is set back before the world is torn down.
	World->GetWorld()->SetNetMode(NM_DedicatedServer);
	EXPECT_EQ(UGameplayStatics::SpawnSound2D(Actor, Tone), nullptr);
	World->GetWorld()->SetNetMode(NM_Standalone);
}

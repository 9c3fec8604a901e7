// The microphone as the recogniser's generator: an unknown device name falls back to the default
// device, stopping keeps the device stream running (a restart carries on with its stream time), the
// level detector counts a block as voice from its threshold up; and the monitoring synth converts a
// mono 16 kHz generator to its own stereo 48 kHz and plays only once a prebuffer waits; blocks that
// arrive on the capture thread meet the game thread's switches safely.
#include "AudioCaptureExtended.h"
#include "AudioGeneratorSynthComponent.h"
#include "Containers/Ticker.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VirtualMicrophones.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	// The audio engine's capture streams deliver on the core ticker.
	void RunAudio(double Seconds)
	{
		for (int32 Frame = 0; Frame < static_cast<int32>(Seconds * 100.0 + 0.5); ++Frame)
		{
			FTSTicker::GetCoreTicker().Tick(0.01f);
		}
	}

	// The synth's render-side calls, as the audio device makes them.
	struct FSynthAccess : UAudioGeneratorSynthComponent
	{
		static bool CallInit(UAudioGeneratorSynthComponent& Synth, int32& SampleRate) { return (Synth.*(&FSynthAccess::Init))(SampleRate); }
		static void CallBegin(UAudioGeneratorSynthComponent& Synth) { (Synth.*(&FSynthAccess::OnBeginGenerate))(); }
		static int32 CallGenerate(UAudioGeneratorSynthComponent& Synth, float* Out, int32 NumSamples)
		{
			return (Synth.*(&FSynthAccess::OnGenerateAudio))(Out, NumSamples);
		}
	};

	class SpeechCapture : public ::testing::Test
	{
	protected:
		UAudioCaptureExtended* NewCapture()
		{
			UAudioCaptureExtended* Capture = NewObject<UAudioCaptureExtended>(GetTransientPackage());
			Capture->OnCapturedAudio.AddLambda([this](const uint8*, int32 NumFrames, int32, int32, bool) { Frames += NumFrames; });
			return Capture;
		}

		VornicTest::FVirtualMicrophones Microphones;
		int64 Frames = 0;
	};
}

TEST_F(SpeechCapture, AnUnknownDeviceFallsBackToTheDefaultAndAStopKeepsTheStreamRunning)
{
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000, 1, 0.5f));
	UAudioCaptureExtended* Capture = NewCapture();
	Capture->SetCapturingDevice(TEXT("No such microphone"));
	Capture->SetUseMicrophoneLevelDetector(true);
	Capture->StartCapturingAudio();
	ASSERT_TRUE(Capture->IsCapturingAudio());
	EXPECT_EQ(Capture->GetChosenDeviceName(), NAME_None);
	// The generator takes the device's format.
	EXPECT_EQ(Capture->GetSampleRate(), 16000);
	EXPECT_EQ(Capture->GetNumChannels(), 1);

	RunAudio(0.5);
	EXPECT_GT(Frames, 0);
	EXPECT_TRUE(Capture->HasCapturedBeyondSilenceSamples);
	const float Before = Capture->LastCapturedBeyondSilenceStreamTime;

	// A stop ignores blocks and resets detection; the device stream goes on.
	Capture->StopCapturingAudio();
	EXPECT_FALSE(Capture->IsCapturingAudio());
	EXPECT_FALSE(Capture->HasCapturedBeyondSilenceSamples);
	EXPECT_EQ(Capture->LastCapturedBeyondSilenceStreamTime, 0.0f);
	const int64 Stopped = Frames;
	RunAudio(0.5);
	EXPECT_EQ(Frames, Stopped);

	// The restart is no reopen: the stream's time carries on from before the stop.
	Capture->StartCapturingAudio();
	EXPECT_TRUE(Capture->IsCapturingAudio());
	RunAudio(0.2);
	EXPECT_GT(Frames, Stopped);
	EXPECT_GT(Capture->LastCapturedBeyondSilenceStreamTime, Before + 0.4f);
	Capture->CloseCapturingAudio();
	EXPECT_FALSE(Capture->IsCapturingAudio());
}

TEST_F(SpeechCapture, ABlockCountsAsVoiceFromTheThresholdUp)
{
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Tone"), TEXT("tone"), 440.0f, 16000, 1, 0.5f));
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddSilence(TEXT("Quiet"), TEXT("quiet"), 16000));
	struct FCase
	{
		const TCHAR* Device;
		float Threshold;
		bool bVoice;
	};
	const FCase Cases[] = {
		{TEXT("Tone"), 0.08f, true},
		{TEXT("Tone"), 0.45f, true},
		{TEXT("Tone"), 0.6f, false},
		{TEXT("Quiet"), 0.08f, false},
	};
	for (const FCase& Case : Cases)
	{
		UAudioCaptureExtended* Capture = NewCapture();
		Capture->SilenceAmplitudeThreshold = Case.Threshold;
		Capture->SetUseMicrophoneLevelDetector(true);
		Capture->SetCapturingDevice(Case.Device);
		Capture->StartCapturingAudio();
		ASSERT_TRUE(Capture->IsCapturingAudio());
		EXPECT_EQ(Capture->GetChosenDeviceName(), FName(Case.Device));
		RunAudio(0.3);
		EXPECT_EQ(Capture->HasCapturedBeyondSilenceSamples, Case.bVoice) << TCHAR_TO_UTF8(Case.Device) << " " << Case.Threshold;
		EXPECT_EQ(Capture->LastCapturedBeyondSilenceStreamTime > 0.0f, Case.bVoice);
		Capture->CloseCapturingAudio();
	}
}

TEST_F(SpeechCapture, TheMonitorConvertsAMonoGeneratorAndWaitsForAPrebuffer)
{
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000, 1, 0.5f));
	UAudioCaptureExtended* Capture = NewCapture();
	Capture->StartCapturingAudio();
	ASSERT_TRUE(Capture->IsCapturingAudio());

	UAudioGeneratorSynthComponent* Synth = NewObject<UAudioGeneratorSynthComponent>(GetTransientPackage());
	int32 Rate = 44100;
	ASSERT_TRUE(FSynthAccess::CallInit(*Synth, Rate));
	EXPECT_EQ(Rate, 48000);
	EXPECT_EQ(Synth->Capacity(), 480000);
	FSynthAccess::CallBegin(*Synth);
	Synth->SetAudioGenerator(Capture);

	// Nothing waits yet: the render call writes nothing.
	std::vector<float> Out(512, 7.0f);
	EXPECT_EQ(FSynthAccess::CallGenerate(*Synth, Out.data(), 512), 512);
	EXPECT_EQ(Out[0], 7.0f);

	// Each mono 16 kHz frame becomes two samples, resampled by three.
	RunAudio(0.5);
	ASSERT_GT(Frames, 0);
	TArray<float> Pending;
	ASSERT_TRUE(Synth->GetAudioData(Pending));
	EXPECT_NEAR(static_cast<double>(Pending.Num()), static_cast<double>(Frames) * 6.0, static_cast<double>(Frames) * 0.06);
	EXPECT_FALSE(Synth->GetAudioData(Pending));

	// Once more than a block waits, playback starts and plays the converted samples.
	RunAudio(0.1);
	EXPECT_EQ(FSynthAccess::CallGenerate(*Synth, Out.data(), 512), 512);
	float Peak = 0.0f;
	for (const float Sample : Out)
	{
		Peak = FMath::Max(Peak, FMath::Abs(Sample));
	}
	EXPECT_GT(Peak, 0.3f);
	EXPECT_LE(Peak, 0.55f);
	Synth->SetAudioGenerator(nullptr);
	Capture->CloseCapturingAudio();
}

TEST_F(SpeechCapture, WhatWaitsInTheSynthIsAtMostItsSecondsAndABlockThatWouldOverflowIsDropped)
{
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 48000, 2, 0.5f));
	UAudioCaptureExtended* Capture = NewCapture();
	Capture->StartCapturingAudio();
	ASSERT_TRUE(Capture->IsCapturingAudio());
	UAudioGeneratorSynthComponent* Synth = NewObject<UAudioGeneratorSynthComponent>(GetTransientPackage());
	Synth->NumSecondsToBuffer = 1;
	int32 Rate = 48000;
	ASSERT_TRUE(FSynthAccess::CallInit(*Synth, Rate));
	FSynthAccess::CallBegin(*Synth);
	Synth->SetAudioGenerator(Capture);
	// Two seconds arrive with nobody taking them: one second waits.
	RunAudio(2.0);
	TArray<float> Pending;
	ASSERT_TRUE(Synth->GetAudioData(Pending));
	EXPECT_LE(Pending.Num(), Synth->Capacity());
	EXPECT_GT(Pending.Num(), Synth->Capacity() * 9 / 10);
	Synth->SetAudioGenerator(nullptr);
	Capture->CloseCapturingAudio();
}

// The device hands blocks over on its own capture thread while the game thread switches the level
// detector, stops passing blocks on and takes them again, and reads the level: the flags both threads
// use and the detector's state are shared safely (a thread checker build finds no race here).
TEST_F(SpeechCapture, TheGameThreadSwitchesTheCaptureWhileBlocksArriveOnTheCaptureThread)
{
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000, 1, 0.5f));
	UAudioCaptureExtended* Capture = NewCapture();
	Capture->StartCapturingAudio();
	ASSERT_TRUE(Capture->IsCapturingAudio());
	std::atomic<bool> bDone{false};
	// The virtual device delivers on the ticker: ticked here on a thread of its own, as a device's.
	std::thread Device([&bDone] {
		for (int32 Tick = 0; Tick < 400; ++Tick)
		{
			FTSTicker::GetCoreTicker().Tick(0.01f);
		}
		bDone = true;
	});
	float Level = 0.0f;
	for (int32 Step = 0; !bDone; ++Step)
	{
		Capture->SetUseMicrophoneLevelDetector(Step % 2 == 0);
		Level += Capture->GetCurrentAmplitude();
		if (Step % 16 == 0)
		{
			Capture->StopCapturingAudio();
			Capture->bCapturing = true;
		}
		std::this_thread::yield();
	}
	Device.join();
	EXPECT_GT(Frames, 0);
	EXPECT_TRUE(FMath::IsFinite(Level));
	Capture->CloseCapturingAudio();
}

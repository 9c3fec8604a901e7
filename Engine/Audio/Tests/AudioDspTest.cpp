// The envelope follower on a generated tone burst, and the sample-rate converters.

#include "AudioCaptureCore.h"
#include "AudioTestHelpers.h"
#include "DSP/EnvelopeFollower.h"
#include "DSP/Resampler.h"
#include "DSP/SampleRateConverter.h"
#include "Tests/EngineTestFixture.h"
#include "VirtualCaptureDevices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioTests;

namespace
{
	constexpr int32 Rate = 48000;

	// What a tone-burst microphone delivers while the engine clock runs: 1 kHz at amplitude 0.5,
	// on for 0.2 s, off for 0.3 s.
	TArray<float> CaptureToneBurst(float Seconds)
	{
		Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
		Devices.RemoveAllDevices();
		Audio::FVirtualCaptureDeviceDesc Desc;
		Desc.Name = TEXT("Burst");
		Audio::FVirtualCaptureSignal Burst;
		Burst.Type = Audio::EVirtualCaptureSignal::ToneBurst;
		Burst.Frequency = 1000.f;
		Burst.Amplitude = 0.5f;
		Burst.BurstOnSeconds = 0.2f;
		Burst.BurstOffSeconds = 0.3f;
		TArray<float> Samples;
		if (!Devices.AddSignalDevice(Desc, Burst))
		{
			return Samples;
		}
		FTestWorld World;
		Audio::FAudioCapture Capture;
		Capture.OpenAudioCaptureStream(Audio::FAudioCaptureDeviceParams(),
			[&Samples](const void* InAudio, int32 NumFrames, int32 NumChannels, int32, double, bool) { Samples.Append(static_cast<const float*>(InAudio), NumFrames * NumChannels); },
			1024);
		Capture.StartStream();
		World.TickFor(Seconds);
		Capture.CloseStream();
		Devices.RemoveAllDevices();
		return Samples;
	}
}

TEST(EnvelopeFollower, FollowsAToneBurstWithItsAttackAndRelease)
{
	const TArray<float> Burst = CaptureToneBurst(1.0f);
	ASSERT_GE(Burst.Num(), Rate * 0.9);
	// The signal itself: on, then off, then on again.
	EXPECT_NEAR(Rms(Channel(Burst, 1, 0), 9600), 0.5 / std::sqrt(2.0), 1e-3);
	EXPECT_EQ(Burst[static_cast<int32>(0.3 * Rate)], 0.f);

	struct FCase
	{
		const char* What;
		Audio::EPeakMode Mode;
		bool bAnalog;
		float AttackMs;
		float ReleaseMs;
		double Time;
		float Expected;
		float Tolerance;
	};
	const FCase Cases[] = {
		// An instant attack holds the peaks; the release lets the level sag a little between them.
		{"peak, in the burst", Audio::EPeakMode::Peak, false, 0.f, 100.f, 0.150, 0.5f, 0.012f},
		// A digital release covers 99 % in its time, an analog one 1 - 1/e.
		{"digital, one release after the end", Audio::EPeakMode::Peak, false, 0.f, 100.f, 0.300, 0.005f, 0.0002f},
		{"analog, one release after the end", Audio::EPeakMode::Peak, true, 0.f, 100.f, 0.300, 0.5f / float(UE_EULERS_NUMBER), 0.002f},
		{"digital, long after the end", Audio::EPeakMode::Peak, false, 0.f, 100.f, 0.490, 0.f, 1e-4f},
		{"peak, the next burst", Audio::EPeakMode::Peak, false, 0.f, 100.f, 0.650, 0.5f, 0.012f},
		// A slower attack averages the peaks away.
		{"peak, slow attack", Audio::EPeakMode::Peak, false, 10.f, 100.f, 0.150, 0.44f, 0.02f},
		{"root mean square", Audio::EPeakMode::RootMeanSquared, false, 50.f, 50.f, 0.150, 0.5f / float(UE_SQRT_2), 0.01f},
		{"mean square", Audio::EPeakMode::MeanSquared, false, 50.f, 50.f, 0.150, 0.125f, 0.005f},
		// A slow attack has not reached the level yet: 1 - 1/e of it after one analog attack time.
		{"slow analog attack", Audio::EPeakMode::MeanSquared, true, 100.f, 100.f, 0.100, 0.125f * (1.f - 1.f / float(UE_EULERS_NUMBER)), 0.006f},
		{"slow digital attack", Audio::EPeakMode::MeanSquared, false, 100.f, 100.f, 0.100, 0.125f * 0.99f, 0.004f},
	};
	for (const FCase& C : Cases)
	{
		Audio::FEnvelopeFollowerInitParams Params;
		Params.SampleRate = float(Rate);
		Params.NumChannels = 1;
		Params.AttackTimeMsec = C.AttackMs;
		Params.ReleaseTimeMsec = C.ReleaseMs;
		Params.Mode = C.Mode;
		Params.bIsAnalog = C.bAnalog;
		Audio::FEnvelopeFollower Follower(Params);
		TArray<float> Envelope;
		Envelope.SetNumZeroed(Burst.Num());
		// In blocks, as a capture callback feeds it.
		for (int32 Start = 0; Start < Burst.Num(); Start += 1024)
		{
			Follower.ProcessAudio(Burst.GetData() + Start, FMath::Min(1024, Burst.Num() - Start), Envelope.GetData() + Start);
		}
		EXPECT_NEAR(Envelope[static_cast<int32>(C.Time * Rate)], C.Expected, C.Tolerance) << C.What;
		EXPECT_EQ(Follower.GetEnvelopeValues()[0], Envelope.Last()) << C.What;
	}
}

TEST(EnvelopeFollower, FollowsEachChannelAndResets)
{
	Audio::FEnvelopeFollowerInitParams Params;
	Params.NumChannels = 2;
	Params.AttackTimeMsec = 0.f; // follows at once
	Audio::FEnvelopeFollower Follower(Params);
	const float Frames[] = {0.25f, 0.f, -0.75f, 0.f, std::numeric_limits<float>::quiet_NaN(), 0.f};
	Follower.ProcessAudio(Frames, 2);
	ASSERT_EQ(Follower.GetEnvelopeValues().Num(), 2);
	EXPECT_FLOAT_EQ(Follower.GetEnvelopeValues()[0], 0.75f);
	EXPECT_EQ(Follower.GetEnvelopeValues()[1], 0.f);
	// A sample that is not a number counts as silence.
	Follower.ProcessAudio(Frames + 4, 1);
	EXPECT_TRUE(FMath::IsFinite(Follower.GetEnvelopeValues()[0]));
	EXPECT_LT(Follower.GetEnvelopeValues()[0], 0.75f);
	Follower.Reset();
	EXPECT_EQ(Follower.GetEnvelopeValues()[0], 0.f);
	Follower.ProcessAudio(nullptr, 10);
	EXPECT_EQ(Follower.GetEnvelopeValues()[0], 0.f);
}

TEST(SampleRateConverter, BlocksJoinAsOneConversionAndRatiosScaleTheLength)
{
	// 44100 Hz to 48000 Hz in blocks of 100 frames equals libsamplerate's one-call conversion.
	TArray<float> Sine;
	for (int32 I = 0; I < 44100; ++I)
	{
		Sine.Add(0.5f * FMath::Sin(2.0 * UE_DOUBLE_PI * 440.0 * I / 44100.0));
	}
	TArray<float> Whole;
	ASSERT_TRUE(Audio::FResampler::ConvertAll(Audio::EResamplingMethod::FastSinc, Sine.GetData(), Sine.Num(), 1, 48000.0 / 44100.0, Whole));
	EXPECT_NEAR(Whole.Num(), 48000, 1);
	Audio::FResampler Stream;
	ASSERT_TRUE(Stream.Init(Audio::EResamplingMethod::FastSinc, 48000.f / 44100.f, 1));
	TArray<float> Blocks;
	for (int32 Start = 0; Start < Sine.Num(); Start += 100)
	{
		const int32 Frames = FMath::Min(100, Sine.Num() - Start);
		ASSERT_TRUE(Stream.ProcessAll(Sine.GetData() + Start, Frames, Start + Frames >= Sine.Num(), Blocks));
	}
	ASSERT_EQ(Blocks.Num(), Whole.Num());
	EXPECT_LT(MaxAbsDifference(Blocks, Whole, Whole.Num()), 1e-4f);

	// The engine's converter takes input rate / output rate: 1/3 makes three times the samples of
	// a stereo buffer, and the tone keeps its pitch.
	TUniquePtr<Audio::ISampleRateConverter> Converter(Audio::ISampleRateConverter::CreateSampleRateConverter());
	Converter->Init(16000.f / 48000.f, 2);
	TArray<float> Stereo16;
	for (int32 I = 0; I < 1600; ++I)
	{
		const float S = 0.5f * FMath::Sin(2.0 * UE_DOUBLE_PI * 500.0 * I / 16000.0);
		Stereo16.Add(S);
		Stereo16.Add(-S);
	}
	TArray<float> Stereo48;
	const int32 Written = Converter->ProcessFullbuffer(Stereo16.GetData(), Stereo16.Num(), Stereo48);
	EXPECT_EQ(Written, Stereo48.Num());
	EXPECT_NEAR(Stereo48.Num(), 3 * Stereo16.Num(), 6);
	const TArray<float> Left = Channel(Stereo48, 2, 0);
	const TArray<float> Right = Channel(Stereo48, 2, 1);
	int32 Crossings = 0;
	for (int32 I = 481; I < 4320; ++I)
	{
		Crossings += (Left[I - 1] < 0.f) != (Left[I] < 0.f) ? 1 : 0;
		ASSERT_NEAR(Left[I], -Right[I], 1e-6f);
	}
	EXPECT_NEAR(Crossings, 2 * 40, 2); // 80 ms of 500 Hz

	// Refused: no channels, too many, ratios that are not finite or beyond libsamplerate's range.
	Audio::FResampler Bad;
	EXPECT_FALSE(Bad.Init(Audio::EResamplingMethod::Linear, 1.f, 0));
	EXPECT_FALSE(Bad.Init(Audio::EResamplingMethod::Linear, 1.f, 17));
	EXPECT_FALSE(Bad.Init(Audio::EResamplingMethod::Linear, std::numeric_limits<float>::infinity(), 1));
	EXPECT_FALSE(Bad.Init(Audio::EResamplingMethod::Linear, 1000.f, 1));
	TArray<float> Out;
	EXPECT_FALSE(Bad.ProcessAll(Sine.GetData(), 10, true, Out));
	EXPECT_FALSE(Audio::FResampler::ConvertAll(Audio::EResamplingMethod::Linear, Sine.GetData(), 10, 1, 0.0, Out));
	Converter->Init(0.f, 1);
	EXPECT_EQ(Converter->ProcessFullbuffer(Sine.GetData(), 100, Out), 0);
}

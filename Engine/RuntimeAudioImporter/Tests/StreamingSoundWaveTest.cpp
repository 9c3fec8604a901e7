// A sound wave that grows while it plays: a playback that catches up with the data waits, silent,
// and goes on with what is appended later; once told to stop at the end it plays out and ends. The
// buffer reservation answers later, on the game thread; appends of another format are refused.

#include "AudioDevice.h"
#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ISubmixBufferListener.h"
#include "Sound/SoundSubmix.h"
#include "Sound/StreamingSoundWave.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
	// Seconds of a 440 Hz tone as 16-bit little-endian mono PCM.
	TArray<uint8> Tone(int32 Rate, float Seconds)
	{
		TArray<uint8> Bytes;
		const int32 Frames = int32(Rate * Seconds);
		for (int32 I = 0; I < Frames; ++I)
		{
			const int16 Sample = int16(std::lround(12000.0 * std::sin(2.0 * UE_DOUBLE_PI * 440.0 * I / Rate)));
			Bytes.Add(uint8(uint16(Sample) & 0xff));
			Bytes.Add(uint8(uint16(Sample) >> 8));
		}
		return Bytes;
	}

	// The loudness of what the main submix rendered, per device buffer.
	class FLoudness : public ISubmixBufferListener
	{
	public:
		void OnNewSubmixBuffer(const USoundSubmix*, float* AudioData, int32 NumSamples, int32, const int32, double) override
		{
			double Sum = 0.0;
			for (int32 I = 0; I < NumSamples; ++I)
			{
				Sum += double(AudioData[I]) * AudioData[I];
			}
			Buffers.Add(NumSamples > 0 ? std::sqrt(Sum / NumSamples) : 0.0);
		}
		// The loudest buffer since the last call.
		double TakePeak()
		{
			double Peak = 0.0;
			for (double Value : Buffers)
			{
				Peak = FMath::Max(Peak, Value);
			}
			Buffers.Reset();
			return Peak;
		}
		TArray<double> Buffers;
	};

	class StreamingSoundWave : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Actor = World.GetWorld()->SpawnActor<AActor>();
			Player = NewObject<UAudioComponent>(Actor);
			Player->bAutoActivate = false;
			Player->RegisterComponent();
			Player->OnAudioFinishedNative.AddLambda([this](UAudioComponent*) { ++Finished; });
			Device = World.GetWorld()->GetAudioDeviceRaw();
			ASSERT_NE(Device, nullptr);
			Device->RegisterSubmixBufferListener(Listener.Get(), nullptr);
		}
		void TearDown() override
		{
			if (Device)
			{
				Device->UnregisterSubmixBufferListener(Listener.Get(), nullptr);
			}
		}

		FTestWorld World;
		AActor* Actor = nullptr;
		UAudioComponent* Player = nullptr;
		FAudioDevice* Device = nullptr;
		TUniquePtr<FLoudness> Listener = MakeUnique<FLoudness>();
		int32 Finished = 0;
	};
}

TEST_F(StreamingSoundWave, PlaybackWaitsForDataThatIsStillComingAndEndsOnceToldTo)
{
	UStreamingSoundWave* Wave = UStreamingSoundWave::CreateStreamingSoundWave(Actor);
	Wave->SetStopSoundOnPlaybackFinish(false);
	ASSERT_TRUE(Wave->AppendAudioDataFromRAW(Tone(24000, 0.5f), ERuntimeRAWAudioFormat::Int16, 24000, 1));
	EXPECT_NEAR(Wave->GetDuration(), 0.5f, 1e-4f);
	Player->SetSound(Wave);
	Player->Play(0.f);
	Listener->TakePeak();

	// A second later the data ran out half a second ago: still playing, held at its end, silent.
	World.TickFor(1.0f);
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_EQ(Finished, 0);
	EXPECT_NEAR(Player->GetPlaybackTime(), 0.5f, 1e-3f);
	EXPECT_GT(Listener->TakePeak(), 0.05) << "the tone was heard";
	World.TickFor(0.2f);
	EXPECT_LT(Listener->TakePeak(), 1e-4) << "waiting is silent";

	// More data plays on from where playback waited.
	ASSERT_TRUE(Wave->AppendAudioDataFromRAW(Tone(24000, 0.5f), ERuntimeRAWAudioFormat::Int16, 24000, 1));
	World.TickFor(0.25f);
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_NEAR(Player->GetPlaybackTime(), 0.75f, 0.02f);
	EXPECT_GT(Listener->TakePeak(), 0.05) << "the new data was heard";

	// Told to stop at the end: the rest plays out, then the sound ends once.
	Wave->SetStopSoundOnPlaybackFinish(true);
	World.TickFor(0.2f);
	EXPECT_TRUE(Player->IsPlaying());
	World.TickFor(0.2f);
	EXPECT_FALSE(Player->IsPlaying());
	EXPECT_EQ(Finished, 1);
}

TEST_F(StreamingSoundWave, ReservationAnswersLaterAndAppendsOfAnotherFormatAreRefused)
{
	UStreamingSoundWave* Wave = UStreamingSoundWave::CreateStreamingSoundWave(Actor);
	TArray<bool> Answers;
	const auto Record = FOnPreAllocateAudioDataResultNative::CreateLambda([&Answers](bool bOk) { Answers.Add(bOk); });
	Wave->PreAllocateAudioData(12582912, Record);
	Wave->PreAllocateAudioData(-1, Record);
	Wave->PreAllocateAudioData(int64(1) << 40, Record);
	EXPECT_TRUE(Answers.IsEmpty()) << "never inside the call";
	World.Tick();
	EXPECT_EQ(Answers, (TArray<bool>{true, false, false}));

	// A wave gone before the answer answers nothing.
	UStreamingSoundWave* Gone = UStreamingSoundWave::CreateStreamingSoundWave(Actor);
	Gone->PreAllocateAudioData(1024, Record);
	Gone->MarkAsGarbage();
	World.Tick();
	EXPECT_EQ(Answers.Num(), 3);

	const TArray<uint8> Chunk = Tone(24000, 0.1f);
	ASSERT_TRUE(Wave->AppendAudioDataFromRAW(Chunk, ERuntimeRAWAudioFormat::Int16, 24000, 1));
	const int64 Frames = Wave->GetNumFrames();
	EXPECT_EQ(Frames, 2400);
	EXPECT_FALSE(Wave->AppendAudioDataFromRAW(Chunk, ERuntimeRAWAudioFormat::Int16, 48000, 1)) << "another rate";
	EXPECT_FALSE(Wave->AppendAudioDataFromRAW(Chunk, ERuntimeRAWAudioFormat::Int16, 24000, 2)) << "another channel count";
	EXPECT_FALSE(Wave->AppendAudioDataFromRAW(TArray<uint8>{1, 2, 3}, ERuntimeRAWAudioFormat::Int16, 24000, 1)) << "half a sample";
	EXPECT_EQ(Wave->GetNumFrames(), Frames);

	// Float samples are taken as 16-bit, clamped, with NaN as silence.
	const float Floats[] = {0.5f, -2.f, NAN};
	TArray<uint8> FloatBytes(reinterpret_cast<const uint8*>(Floats), int32(sizeof(Floats)));
	ASSERT_TRUE(Wave->AppendAudioDataFromRAW(FloatBytes, ERuntimeRAWAudioFormat::Float32, 24000, 1));
	const TArray<int16>& Pcm = Wave->GetPCM();
	ASSERT_EQ(Pcm.Num(), 2403);
	EXPECT_EQ(Pcm[2400], 16384);
	EXPECT_EQ(Pcm[2401], -32767);
	EXPECT_EQ(Pcm[2402], 0);
}

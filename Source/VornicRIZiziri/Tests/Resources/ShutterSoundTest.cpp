// The shutter click: the same bytes on every run, two bursts that rise from silence and do not
// overlap, the 16-bit conversion's ends, and clicks that play only where a world can hear them.
#include "ResourcesTestWorld.h"

#include "Components/AudioComponent.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tools/VornicShutterSound.h"
#include "UObject/UObjectIterator.h"

using namespace VornicResourcesTests;

namespace
{
	int16 SampleAt(const TArray<uint8>& Click, int32 Index) { return int16(uint16(Click[2 * Index]) | uint16(Click[2 * Index + 1]) << 8); }

	TArray<UAudioComponent*> Clicks(UWorld* World)
	{
		TArray<UAudioComponent*> Found;
		for (TObjectIterator<UAudioComponent> It; It; ++It)
		{
			if (It->GetWorld() == World && Cast<USoundWaveProcedural>(It->Sound) && IsValid(*It))
			{
				Found.Add(*It);
			}
		}
		return Found;
	}
}

TEST(ShutterSound, TheClickIsTwoSeparateBurstsAndTheSameOnEveryRun)
{
	const TArray<uint8> Click = FVornicShutterSound::Synthesise();
	ASSERT_EQ(Click.Num(), 13440);
	EXPECT_EQ(FVornicShutterSound::Synthesise(), Click);
	// Each burst starts from an envelope of 0; between and after the bursts the buffer is silent.
	EXPECT_EQ(SampleAt(Click, 0), 0);
	EXPECT_EQ(SampleAt(Click, 3360), 0);
	int32 Loud = 0;
	for (int32 I = 0; I < 6720; ++I)
	{
		const bool bInBurst = I < 1440 || (I >= 3360 && I < 6240);
		if (!bInBurst)
		{
			ASSERT_EQ(SampleAt(Click, I), 0) << I;
		}
		Loud += FMath::Abs(int32(SampleAt(Click, I))) > 1000 ? 1 : 0;
	}
	EXPECT_GT(Loud, 50) << "the bursts are audible";

	// Samples of the click worked out apart from the program (seed 5904359, both bursts' filters and
	// envelopes in single precision): a changed seed, coefficient or envelope moves them.
	const TPair<int32, int32> Known[] = {{1, -20}, {3, -26}, {50, 2091}, {95, -3680}, {96, -496}, {97, 4949}, {200, -121},
		{1000, 7}, {3361, 17}, {3400, -1774}, {4000, -324}};
	for (const TPair<int32, int32>& Sample : Known)
	{
		EXPECT_NEAR(SampleAt(Click, Sample.Key), Sample.Value, 1) << Sample.Key;
	}
}

TEST(ShutterSound, SamplesAreClampedToPlusMinus32767)
{
	struct FCase
	{
		float In;
		int16 Out;
	};
	const FCase Cases[] = {{1.0f, 32767}, {1.5f, 32767}, {-1.0f, -32767}, {-3.0f, -32767}, {0.5f, 16383}, {-0.5f, -16383}, {0.0f, 0}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FVornicShutterSound::ToSample(Case.In), Case.Out) << Case.In;
	}
}

using ShutterOnServer = TResourcesTestIn<NM_DedicatedServer>;

// Each test runs in a process of its own, so the click has not been built before this one.
TEST_F(ShutterOnServer, ADedicatedServerBuildsAndPlaysNothing)
{
	FVornicShutterSound::Play(nullptr);
	FVornicShutterSound::Play(Utils);
	EXPECT_EQ(FVornicShutterSound::GetClickSamples().Num(), 0);
	EXPECT_EQ(Clicks(World->GetWorld()).Num(), 0);
}

using ShutterInViewer = FResourcesTest;

TEST_F(ShutterInViewer, AClickPlaysOnceAndStopsWithinAQuarterSecond)
{
	FVornicShutterSound::Play(Utils);
	EXPECT_EQ(FVornicShutterSound::GetClickSamples(), FVornicShutterSound::Synthesise());
	TArray<UAudioComponent*> Playing = Clicks(World->GetWorld());
	ASSERT_EQ(Playing.Num(), 1);
	USoundWaveProcedural* Wave = Cast<USoundWaveProcedural>(Playing[0]->Sound);
	EXPECT_EQ(Wave->SampleRate, 48000);
	EXPECT_EQ(Wave->NumChannels, 1);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount() + Wave->GetConsumedByteCount(), 13440);
	EXPECT_TRUE(Playing[0]->IsPlaying());
	TWeakObjectPtr<UAudioComponent> First(Playing[0]);
	World->TickFor(0.3f);
	EXPECT_TRUE(!First.IsValid() || !First->IsPlaying());

	// A click whose component went first is left alone by its timer.
	FVornicShutterSound::Play(Utils);
	for (UAudioComponent* Component : Clicks(World->GetWorld()))
	{
		Component->DestroyComponent();
	}
	World->TickFor(0.3f);
	EXPECT_EQ(Clicks(World->GetWorld()).Num(), 0);
}

// A remote voice's speaker: at most half a second of voice waits (later audio is dropped), what it
// queues is heard on the main output (silent while the user hears nobody, at its volume within
// 0..2), it plays plainly or follows its avatar positionally, and it is built again after its world
// is cleaned up.
#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "Components/AudioComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Sound/SoundAttenuation.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VornicVoiceManager.h"
#include "VornicVoiceSpeaker.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
	TArray<uint8> Tone(double Seconds, float Amplitude)
	{
		TArray<uint8> Bytes;
		const int32 Samples = static_cast<int32>(Seconds * 48000.0);
		for (int32 I = 0; I < Samples; ++I)
		{
			const int16 Value = static_cast<int16>(std::lround(Amplitude * 32767.0 * std::sin(2.0 * 3.141592653589793 * 440.0 * I / 48000.0)));
			Bytes.Add(static_cast<uint8>(static_cast<uint16>(Value) & 0xff));
			Bytes.Add(static_cast<uint8>(static_cast<uint16>(Value) >> 8));
		}
		return Bytes;
	}

	// The loudest sample of the main output's last Seconds.
	float RecentPeak(double Seconds)
	{
		FAudioDevice* Device = FAudioDeviceManager::Get()->GetMainAudioDeviceRaw();
		float Peak = 0.0f;
		for (const float Sample : Device ? Device->GetRecentOutput(Seconds) : TArray<float>())
		{
			Peak = FMath::Max(Peak, FMath::Abs(Sample));
		}
		return Peak;
	}

	UVornicVoiceSpeaker* NewSpeaker()
	{
		UVornicVoiceSpeaker* Speaker = NewObject<UVornicVoiceSpeaker>(GetTransientPackage());
		Speaker->SetPositional(true);
		Speaker->SetHearing(true);
		Speaker->SetVolume(1.0f);
		Speaker->Initialize(TEXT("ada"), 48000, 1, FVornicVoiceManager::Get().EnsureAttenuation());
		return Speaker;
	}
}

TEST(VoiceSpeaker, AtMostHalfASecondWaitsAndWhatIsQueuedIsHeardAtItsVolume)
{
	FTestWorld Engine;
	UVornicVoiceSpeaker* Speaker = NewSpeaker();
	ASSERT_NE(Speaker->GetAudioComponent(), nullptr);
	USoundWaveProcedural* Wave = Speaker->GetWave();
	EXPECT_EQ(Wave->SampleRate, 48000);
	EXPECT_EQ(Wave->SoundGroup, SOUNDGROUP_Voice);

	// The cap: 500 ms (integer milliseconds) may wait; beyond that a chunk is dropped whole.
	Speaker->Stop();
	const TArray<uint8> HalfSecond = Tone(0.5, 0.5f);
	Speaker->QueueAudio(HalfSecond.GetData(), HalfSecond.Num());
	Speaker->QueueAudio(HalfSecond.GetData(), 96);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 48096);
	Speaker->QueueAudio(HalfSecond.GetData(), 2);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 48096);
	Speaker->QueueAudio(nullptr, 10);
	Speaker->QueueAudio(HalfSecond.GetData(), 0);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 48096);

	// Heard on the main output; silent while hearing is off; the volume comes back with hearing.
	Speaker->Stop();
	Speaker->EnsurePlaying();
	ASSERT_NE(Speaker->GetAudioComponent(), nullptr);
	EXPECT_FALSE(Speaker->GetAudioComponent()->bAllowSpatialization) << "no avatar: plain playback";
	const TArray<uint8> Voice = Tone(0.3, 0.5f);
	Speaker->QueueAudio(Voice.GetData(), Voice.Num());
	Engine.TickFor(0.25f, 0.01f);
	EXPECT_GT(RecentPeak(0.2), 0.2f);
	Speaker->SetVolume(3.0f);
	EXPECT_EQ(Speaker->GetVolume(), 2.0f);
	Speaker->SetHearing(false);
	EXPECT_EQ(Speaker->GetAudioComponent()->VolumeMultiplier, 0.0f);
	Speaker->QueueAudio(Voice.GetData(), Voice.Num());
	Engine.TickFor(0.25f, 0.01f);
	EXPECT_LT(RecentPeak(0.2), 0.001f);
	Speaker->SetHearing(true);
	EXPECT_EQ(Speaker->GetAudioComponent()->VolumeMultiplier, 2.0f);
	Speaker->SetVolume(-1.0f);
	EXPECT_EQ(Speaker->GetVolume(), 0.0f);
	Speaker->Stop();
	EXPECT_EQ(Speaker->GetAudioComponent(), nullptr);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 0);
	Speaker->MarkAsGarbage();
}

TEST(VoiceSpeaker, ItFollowsItsAvatarOnlyWhenPositionalAndIsBuiltAgainAfterItsWorldIsCleanedUp)
{
	FTestWorld Engine;
	UVornicVoiceSpeaker* Speaker = NewSpeaker();
	AActor* Avatar = Engine.GetWorld()->SpawnActor<AActor>();
	USceneComponent* Root = NewObject<USceneComponent>(Avatar);
	Avatar->SetRootComponent(Root);
	Root->RegisterComponent();

	Speaker->SetSpeakerActor(Avatar);
	UAudioComponent* Following = Speaker->GetAudioComponent();
	ASSERT_NE(Following, nullptr);
	EXPECT_TRUE(Following->bAllowSpatialization);
	EXPECT_EQ(Following->AttenuationSettings, FVornicVoiceManager::Get().EnsureAttenuation());
	EXPECT_EQ(Following->GetAttachParent(), Root);
	const FSoundAttenuationSettings& Shared = FVornicVoiceManager::Get().EnsureAttenuation()->Attenuation;
	EXPECT_EQ(Shared.AttenuationShapeExtents.X, 270.0);
	EXPECT_EQ(Shared.FalloffDistance, 4430.0f);
	EXPECT_EQ(Shared.SpatializationAlgorithm, SPATIALIZATION_HRTF);
	// The same avatar again changes nothing.
	Speaker->SetSpeakerActor(Avatar);
	EXPECT_EQ(Speaker->GetAudioComponent(), Following);

	// Not positional: plain, unattenuated and not attached, though it has an avatar.
	Speaker->SetPositional(false);
	UAudioComponent* Plain = Speaker->GetAudioComponent();
	ASSERT_NE(Plain, nullptr);
	EXPECT_NE(Plain, Following);
	EXPECT_FALSE(Plain->bAllowSpatialization);
	EXPECT_EQ(Plain->AttenuationSettings, nullptr);
	EXPECT_EQ(Plain->GetAttachParent(), nullptr);

	// The world is cleaned up (a level change): the component goes, the speaker stays, and the next
	// device watch builds it again.
	FWorldDelegates::OnWorldCleanup.Broadcast(Engine.GetWorld(), true, true);
	EXPECT_EQ(Speaker->GetAudioComponent(), nullptr);
	Speaker->EnsurePlaying();
	ASSERT_NE(Speaker->GetAudioComponent(), nullptr);
	EXPECT_TRUE(Speaker->GetAudioComponent()->IsPlaying());
	UAudioComponent* Rebuilt = Speaker->GetAudioComponent();
	Speaker->EnsurePlaying();
	EXPECT_EQ(Speaker->GetAudioComponent(), Rebuilt) << "a playing component is kept";
	Speaker->Stop();
	Speaker->MarkAsGarbage();
	FVornicVoiceManager::Get().Shutdown();
}

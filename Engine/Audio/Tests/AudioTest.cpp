// Sound waves from files made by sox, and audio components playing them on the engine clock.

#include "Components/AudioComponent.h"
#include "Engine/ContentRegistry.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "Misc/ConfigCacheIni.h"
#include "Sound/SoundAttenuation.h"
#include "Sound/SoundFileDecoding.h"
#include "Sound/SoundWave.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
	// The converted text lives in a temporary, so it is copied into the returned string before the
	// statement ends.
	FString ToFString(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

	// The length comes from the string's size and not from a terminator, so zero bytes inside a
	// sound file are kept.
	TArray<uint8> ToBytes(const std::string& S)
	{
		TArray<uint8> Bytes;
		Bytes.Append(reinterpret_cast<const uint8*>(S.data()), static_cast<int32>(S.size()));
		return Bytes;
	}

	// The files are made once for the whole suite and shared. Tests read tone.wav and short.flac
	// and write under other names only, so they do not depend on the order they run in.
	class AudioFiles : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-audio");
			ASSERT_TRUE(Folder->IsValid());
			// 1.5 s stereo at 22050 Hz, 0.25 s mono FLAC at 8000 Hz.
			ASSERT_TRUE(Folder->Run("sox -n -r 22050 -c 2 -b 16 tone.wav synth 1.5 sine 440 gain -6"));
			ASSERT_TRUE(Folder->Run("sox -n -r 8000 -c 1 short.flac synth 0.25 sine 1000"));
		}
		// The folder is held by a plain pointer since it has to outlive the single test objects;
		// it is deleted here, after the last test of the suite.
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}
		static VornicTests::FScratchFolder* Folder;
	};
	VornicTests::FScratchFolder* AudioFiles::Folder = nullptr;
}

TEST_F(AudioFiles, SoxFilesLoadWithTheirRealDurationAndFormat)
{
	USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
	ASSERT_TRUE(Wave->ImportFromFile(ToFString(Folder->Path("tone.wav"))));
	EXPECT_NEAR(Wave->GetDuration(), 1.5f, 1e-4f);
	EXPECT_EQ(Wave->NumChannels, 2);
	EXPECT_EQ(Wave->SampleRate, 22050);
	// Frames count one sample per channel: 1.5 s at 22050 Hz is 33075 frames, but 66150 samples
	// for the two channels.
	EXPECT_EQ(Wave->GetNumFrames(), 33075);
	// -6 dB of full scale: the peak is about one half.
	EXPECT_NEAR(Wave->GetAmplitudeAt(0.5f), 0.5f, 0.03f);

	// The bytes of a file read the same way (here FLAC).
	USoundWave* Flac = NewObject<USoundWave>(GetTransientPackage());
	ASSERT_TRUE(Flac->ImportFromMemory(ToBytes(Folder->Read("short.flac"))));
	EXPECT_NEAR(Flac->GetDuration(), 0.25f, 1e-4f);
	EXPECT_EQ(Flac->NumChannels, 1);
	EXPECT_EQ(Flac->SampleRate, 8000);
}

TEST_F(AudioFiles, WhatAFileOrAGeneratedSoundMayHoldFollowsTheAudioSettings)
{
	// The limits are read from the config, so it must exist before the settings below can be
	// written.
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	// The limits are global, so the destructor removes them however the test leaves. It also
	// clears MaxSoundChannels, which is set later in the test and not by the constructor.
	struct FSettings
	{
		FSettings()
		{
			// The stereo tone holds 66,150 samples; a generated sound here takes 1,000 bytes.
			GConfig->SetString(TEXT("Audio"), TEXT("MaxSoundSamples"), TEXT("66149"), GEngineIni);
			GConfig->SetString(TEXT("Audio"), TEXT("MaxProceduralQueueBytes"), TEXT("1000"), GEngineIni);
		}
		~FSettings()
		{
			for (const TCHAR* Key : {TEXT("MaxSoundSamples"), TEXT("MaxSoundChannels"), TEXT("MaxProceduralQueueBytes")})
			{
				GConfig->RemoveKey(TEXT("Audio"), Key, GEngineIni);
			}
		}
	} Settings;
	USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
	// The file has 66150 samples, one more than the limit of 66149, and is refused. With the limit
	// raised to exactly 66150 it loads, so the limit itself is still allowed.
	EXPECT_FALSE(Wave->ImportFromFile(ToFString(Folder->Path("tone.wav"))));
	GConfig->SetString(TEXT("Audio"), TEXT("MaxSoundSamples"), TEXT("66150"), GEngineIni);
	EXPECT_TRUE(Wave->ImportFromFile(ToFString(Folder->Path("tone.wav"))));
	GConfig->SetString(TEXT("Audio"), TEXT("MaxSoundChannels"), TEXT("1"), GEngineIni);
	EXPECT_FALSE(Wave->ImportFromFile(ToFString(Folder->Path("tone.wav"))));
	// The channel limit also holds for samples handed over directly: this is a single stereo
	// frame, refused while one channel is allowed. The mono file below still loads.
	EXPECT_FALSE(Wave->SetPCM({0, 0}, 2, 8000));
	EXPECT_TRUE(Wave->ImportFromFile(ToFString(Folder->Path("short.flac"))));

	USoundWaveProcedural* Generated = NewObject<USoundWaveProcedural>(GetTransientPackage());
	TArray<uint8> Bytes;
	Bytes.SetNumZeroed(600);
	Generated->QueueAudio(Bytes.GetData(), Bytes.Num());
	// A second 600 bytes would make 1200, above the limit of 1000. The block is dropped whole and
	// not cut to fit, so 600 remain; the 400 that follow fill the queue exactly.
	Generated->QueueAudio(Bytes.GetData(), Bytes.Num());
	EXPECT_EQ(Generated->GetAvailableAudioByteCount(), 600);
	Generated->QueueAudio(Bytes.GetData(), 400);
	EXPECT_EQ(Generated->GetAvailableAudioByteCount(), 1000);
}

TEST_F(AudioFiles, NonAudioAndDamagedFilesFailAndLeaveTheWave)
{
	USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
	// A good sound is loaded first, so that the failures below have something they could spoil.
	ASSERT_TRUE(Wave->ImportFromFile(ToFString(Folder->Path("tone.wav"))));
	const std::string Wav = Folder->Read("tone.wav");
	ASSERT_TRUE(Folder->Write("text.wav", "This is not a sound, only text that names itself .wav\n"));
	// The first 20 bytes end before any sample, so the file begins like a real sound and breaks
	// off.
	ASSERT_TRUE(Folder->Write("header-only.wav", Wav.substr(0, 20)));

	EXPECT_FALSE(Wave->ImportFromFile(ToFString(Folder->Path("text.wav"))));
	EXPECT_FALSE(Wave->ImportFromFile(ToFString(Folder->Path("header-only.wav"))));
	EXPECT_FALSE(Wave->ImportFromFile(ToFString(Folder->Path("missing.wav"))));
	EXPECT_FALSE(Wave->ImportFromMemory(TArray<uint8>()));
	// These bytes are as many as in the real file, so length alone cannot make them pass.
	EXPECT_FALSE(Wave->ImportFromMemory(ToBytes(std::string(Wav.size(), '\x7f'))));
	// After five failed imports the wave still describes the stereo tone: a failed import must not
	// clear or half replace what was loaded.
	EXPECT_NEAR(Wave->GetDuration(), 1.5f, 1e-4f);
	EXPECT_EQ(Wave->NumChannels, 2);
}

// Sounds are decoded on pool threads (recordings of notes, imported sounds) at once: each decode
// gives what it gives alone (the thread checker sees any state two decodes share unguarded).
TEST_F(AudioFiles, SoundBytesDecodedOnSeveralThreadsAtOnceEachReadWhole)
{
	const TArray<uint8> Flac = ToBytes(Folder->Read("short.flac"));
	const TArray<uint8> Wav = ToBytes(Folder->Read("tone.wav"));
	const TArray<uint8> Damaged = ToBytes(std::string(512, '\x7f'));
	// The threads count wrong results here instead of checking them one by one; the sum is read
	// after they have all been joined.
	std::atomic<int> Wrong{0};
	std::vector<std::thread> Threads;
	for (int Thread = 0; Thread < 4; ++Thread)
	{
		// The thread number is captured by value because the loop changes it while the threads
		// run. The rest is captured by reference and stays alive until the joins.
		Threads.emplace_back([&, Thread]() {
			for (int Round = 0; Round < 20; ++Round)
			{
				TArray<float> Samples;
				int32 Channels = 0;
				int32 Rate = 0;
				// In the first round the four threads take cases 0, 1, 2 and 0, so different
				// formats and damaged bytes are decoded side by side. Each thread then moves
				// through the three cases in turn.
				switch ((Thread + Round) % 3)
				{
				case 0:
					// The leading colons are needed: inside this test, AudioFiles alone names the
					// fixture class and not the namespace. The sample count is 0.25 s at 8000 Hz,
					// 2000.
					Wrong += !(::AudioFiles::DecodeSoundBytes(Flac, Samples, Channels, Rate) && Channels == 1 && Rate == 8000 && Samples.Num() == 2000);
					break;
				case 1:
					Wrong += !(::AudioFiles::DecodeSoundBytes(Wav, Samples, Channels, Rate) && Channels == 2 && Rate == 22050 && Samples.Num() == 66150);
					break;
				default:
					// Success is the mistake here, so the result is added without being negated.
					Wrong += ::AudioFiles::DecodeSoundBytes(Damaged, Samples, Channels, Rate);
					break;
				}
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Wrong.load(), 0);
}

TEST_F(AudioFiles, SoundWaveDescriptionsLoadTheirFileFromAContentFolderOnly)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	// This path tells the registry where the description is said to lie, which is how a plain name
	// like tone.wav leads to the scratch folder.
	const FString Beside = ToFString(Folder->Path("Tone.asset"));
	struct FCase
	{
		const TCHAR* Path;
		const TCHAR* File;
		bool bLoads;
	};
	// One file lies in the folder. The others step out of it, start at the root, do not exist, or
	// exist but hold no sound.
	const FCase Cases[] = {
		{TEXT("/Game/AudioTest/Tone"), TEXT("tone.wav"), true},
		{TEXT("/Game/AudioTest/Up"), TEXT("../tone.wav"), false},
		{TEXT("/Game/AudioTest/Rooted"), TEXT("/etc/passwd"), false},
		{TEXT("/Game/AudioTest/Missing"), TEXT("missing.wav"), false},
		{TEXT("/Game/AudioTest/Text"), TEXT("Tone.asset"), false},
	};
	// The last case needs a file that is really there. Its content does not act as a description,
	// since the registry is given the text directly.
	ASSERT_TRUE(Folder->Write("Tone.asset", "not a sound\n"));
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Path));
		const FString Text = FString::Printf(TEXT("Type = SoundWave\nPath = %s\nFile = %s\nLooping = 1\nVolume = 0.5\n"), Case.Path, Case.File);
		// Adding must succeed for the bad files as well: a description is accepted first, and its
		// file matters when the asset is loaded, where failure gives null.
		ASSERT_TRUE(Registry.AddDescriptionFromText(Text, Beside));
		USoundWave* Wave = Cast<USoundWave>(Registry.LoadAsset(Case.Path));
		EXPECT_EQ(Wave != nullptr, Case.bLoads);
		if (Wave)
		{
			EXPECT_NEAR(Wave->GetDuration(), 1.5f, 1e-4f);
			EXPECT_TRUE(Wave->IsLooping());
			EXPECT_FLOAT_EQ(Wave->Volume, 0.5f);
		}
	}
}

namespace
{
	// The fixture holds one component with a silent 2 s wave. Its tests look at time, state,
	// volume and bytes, not at what is heard, so silence is enough.
	class AudioPlayback : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = MakeUnique<FTestWorld>();
			Actor = World->GetWorld()->SpawnActor<AActor>();
			Wave = NewObject<USoundWave>(GetTransientPackage());
			TArray<int16> Silence;
			// 2000 samples of one channel at 1000 Hz make the 2 s, so positions in the tests are
			// easy to work out.
			Silence.SetNumZeroed(1000 * 2);
			ASSERT_TRUE(Wave->SetPCM(Silence, 1, 1000)); // 2 s
			Audio = NewObject<UAudioComponent>(Actor);
			Audio->bAutoActivate = false;
			Audio->SetSound(Wave);
			Audio->RegisterComponent();
			// Each end of a playback adds one, which lets a test tell a restart, an end and a
			// repeated Stop apart. The callback uses the fixture, so the world is reset while the
			// fixture still exists.
			Audio->OnAudioFinishedNative.AddLambda([this](UAudioComponent*) { ++Finished; });
		}
		void TearDown() override { World.Reset(); }

		TUniquePtr<FTestWorld> World;
		AActor* Actor = nullptr;
		USoundWave* Wave = nullptr;
		UAudioComponent* Audio = nullptr;
		int32 Finished = 0;
	};
}

TEST_F(AudioPlayback, PlayPauseSeekAndEndFollowTheEngineClock)
{
	EXPECT_FALSE(Audio->IsPlaying());
	Audio->Play();
	EXPECT_EQ(Wave->GetNumPlayingSources(), 1);
	World->TickFor(0.5f);
	EXPECT_NEAR(Audio->GetPlaybackTime(), 0.5f, 1e-3f);
	EXPECT_FLOAT_EQ(Audio->GetAudibleVolume(), 1.f);

	// A pause holds the position at 0.5 s while the engine clock runs on for a second, and makes
	// the audible volume zero without ending the playback.
	Audio->SetPaused(true);
	World->TickFor(1.0f);
	EXPECT_EQ(Audio->GetPlayState(), EAudioComponentPlayState::Paused);
	EXPECT_NEAR(Audio->GetPlaybackTime(), 0.5f, 1e-3f);
	EXPECT_EQ(Audio->GetAudibleVolume(), 0.f);
	Audio->SetPaused(false);

	// Seeking is playing from a start time; a restart is no end.
	Audio->Play(1.5f);
	// The new start replaces the running playback: no end is reported and the wave still counts
	// one source, not two.
	EXPECT_EQ(Finished, 0);
	EXPECT_EQ(Wave->GetNumPlayingSources(), 1);
	World->TickFor(0.25f);
	EXPECT_NEAR(Audio->GetPlaybackTime(), 1.75f, 1e-3f);
	// From 1.75 s another 0.5 s would reach 2.25 s, past the 2 s of the wave, so the playback ends
	// within this step.
	World->TickFor(0.5f);
	EXPECT_FALSE(Audio->IsPlaying());
	EXPECT_EQ(Finished, 1);
	EXPECT_EQ(Wave->GetNumPlayingSources(), 0);

	// Starting past the end ends at once; Stop ends a playback too.
	Audio->Play(5.f);
	EXPECT_FALSE(Audio->IsPlaying());
	// The end is reported within Play itself, as no tick lies between the two.
	EXPECT_EQ(Finished, 2);
	Audio->Play();
	Audio->Stop();
	EXPECT_EQ(Finished, 3);
	// Nothing plays any more, so a second Stop reports no further end.
	Audio->Stop();
	EXPECT_EQ(Finished, 3);
}

TEST_F(AudioPlayback, LoopingWrapsAndPitchScalesTime)
{
	Wave->bLooping = true;
	Audio->SetPitchMultiplier(2.f);
	Audio->Play(1.f);
	World->TickFor(1.5f); // 3 s of sound from 1 s: at 4 s, wrapped to 0
	EXPECT_TRUE(Audio->IsPlaying());
	EXPECT_NEAR(Audio->GetPlaybackTime(), 0.f, 0.05f);
	EXPECT_EQ(Finished, 0);

	Audio->Play(4.5f); // starts wrapped
	// The start time is wrapped at once, before any tick: 4.5 s less two rounds of 2 s leaves 0.5
	// s.
	EXPECT_NEAR(Audio->GetPlaybackTime(), 0.5f, 1e-4f);
}

TEST_F(AudioPlayback, AttenuationFollowsTheListener)
{
	// The listener's place is set through this player controller.
	APlayerController* PC = World->GetWorld()->SpawnActor<APlayerController>();
	ASSERT_NE(PC, nullptr);
	Actor->SetActorLocation(FVector(0, 0, 0));
	// With the override on, the component's own settings apply. The expected values are its volume
	// of 0.8 times the attenuation.
	Audio->bOverrideAttenuation = true;
	Audio->AttenuationOverrides.AttenuationShapeExtents = FVector(100, 0, 0);
	Audio->AttenuationOverrides.FalloffDistance = 1000.f;
	Audio->SetVolumeMultiplier(0.8f);
	Audio->Play();

	struct FCase
	{
		EAttenuationShape::Type Shape;
		FVector Extents;
		FVector Listener;
		float Expected;
	};
	// Falloff runs over 1000 units from the surface of the shape. For the sphere, 600 away is 500
	// past the radius of 100, half way, so 0.8 becomes 0.4; at 2000 it is past the falloff and
	// silent. The box takes half sizes. The capsule takes a half height of 300 and a radius of
	// 100, so its axis reaches 200 up: a listener at 800 is 600 from that end and 500 from the
	// surface.
	const FCase Cases[] = {
		{EAttenuationShape::Sphere, FVector(100, 0, 0), FVector(50, 0, 0), 0.8f},
		{EAttenuationShape::Sphere, FVector(100, 0, 0), FVector(0, 600, 0), 0.4f},
		{EAttenuationShape::Sphere, FVector(100, 0, 0), FVector(0, 0, -2000), 0.f},
		{EAttenuationShape::Box, FVector(100, 200, 300), FVector(90, 190, 290), 0.8f},
		{EAttenuationShape::Box, FVector(100, 200, 300), FVector(600, 0, 0), 0.4f},
		{EAttenuationShape::Capsule, FVector(300, 100, 0), FVector(0, 0, 800), 0.4f},
		{EAttenuationShape::Capsule, FVector(300, 100, 0), FVector(600, 0, 150), 0.4f},
	};
	for (const FCase& C : Cases)
	{
		Audio->AttenuationOverrides.AttenuationShape = C.Shape;
		Audio->AttenuationOverrides.AttenuationShapeExtents = C.Extents;
		// The listener is put at a fixed place without a component to follow, so the shape and
		// this point alone decide the result.
		PC->SetAudioListenerOverride(nullptr, C.Listener, FRotator::ZeroRotator);
		EXPECT_NEAR(Audio->GetAudibleVolume(), C.Expected, 1e-4f) << int(C.Shape) << " " << TCHAR_TO_UTF8(*C.Listener.ToString());
	}

	// Without attenuation the distance does not matter; an attenuation asset applies when not overridden.
	Audio->bOverrideAttenuation = false;
	EXPECT_FLOAT_EQ(Audio->GetAudibleVolume(), 0.8f);
	USoundAttenuation* Asset = NewObject<USoundAttenuation>(GetTransientPackage());
	// With no extent the falloff starts at the source itself, so a listener at 600 of 1200 is
	// exactly half way.
	Asset->Attenuation.AttenuationShapeExtents = FVector(0, 0, 0);
	Asset->Attenuation.FalloffDistance = 1200.f;
	Asset->Attenuation.DistanceAlgorithm = EAttenuationDistanceModel::NaturalSound;
	Audio->AttenuationSettings = Asset;
	PC->SetAudioListenerOverride(nullptr, FVector(0, 0, 600), FRotator::ZeroRotator);
	EXPECT_NEAR(Audio->GetAudibleVolume(), 0.8f * 0.0316228f, 1e-4f); // -30 dB half way
}

TEST_F(AudioPlayback, ProceduralWaveIsConsumedAtItsRate)
{
	USoundWaveProcedural* Voice = NewObject<USoundWaveProcedural>(GetTransientPackage());
	Voice->SampleRate = 48000;
	Voice->NumChannels = 1;
	TArray<uint8> Second;
	// One second of 16-bit mono at 48000 Hz is 96000 bytes.
	Second.SetNumZeroed(96000);
	Voice->QueueAudio(Second.GetData(), Second.Num());
	// A null block must add nothing. If its 10 bytes were counted, the check below would be off by
	// more than its tolerance of 4.
	Voice->QueueAudio(nullptr, 10);
	Audio->SetSound(Voice);
	Audio->Play();
	World->TickFor(0.25f);
	// A quarter second takes 24000 of the 96000 bytes. The next second asks for more than the
	// 72000 left and runs the queue dry.
	EXPECT_NEAR(Voice->GetAvailableAudioByteCount(), 72000, 4);
	World->TickFor(1.0f);
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 0);
	EXPECT_TRUE(Audio->IsPlaying()); // a procedural wave plays on in silence
	Voice->QueueAudio(Second.GetData(), 100);
	Voice->ResetAudio();
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 0);
}

namespace
{
	// Lent blocks of a test: their bytes, and the tokens released in order. A release scribbles over
	// the block, as an owner freeing it would, so a read after the release shows.
	std::vector<std::vector<uint8>> LentBlocks;
	// The list keeps the order of releases as well as their number, so a block released twice or
	// too early shows in the comparison.
	std::vector<uint64> LentReleases;
	// The token is the block's index. The release is a plain function pointer that can carry no
	// state of its own, which is why the blocks and the list are globals.
	void ReleaseLentBlock(uint64 Token)
	{
		LentReleases.push_back(Token);
		std::fill(LentBlocks[Token].begin(), LentBlocks[Token].end(), uint8(0xEE));
	}
	// The loan points straight into the block's storage, so LentBlocks must not be reassigned
	// while a loan is out.
	FProceduralAudioLoan LendBlock(uint64 Token) { return {LentBlocks[Token].data(), int32(LentBlocks[Token].size()), &ReleaseLentBlock, Token}; }
}

TEST_F(AudioPlayback, LentBlocksAreReadInPlaceAndReleasedOnceEachAfterTheirLastByte)
{
	LentBlocks.assign(5, std::vector<uint8>(960));
	LentReleases.clear();
	for (size_t Block = 0; Block < LentBlocks.size(); ++Block)
	{
		for (size_t I = 0; I < 960; ++I)
		{
			// The blocks use separate ranges of values: 0 to 36, then 40 to 76, and so on up to
			// 196. A byte therefore tells its block, and none equals the 0xEE written on release.
			LentBlocks[Block][I] = uint8(Block * 40 + I % 37);
		}
	}
	// A copy is kept because each release overwrites its block, and the played bytes are compared
	// later.
	const std::vector<std::vector<uint8>> Original = LentBlocks;
	USoundWaveProcedural* Voice = NewObject<USoundWaveProcedural>(GetTransientPackage());
	ASSERT_TRUE(Voice->QueueLentAudioUnlessWaiting(LendBlock(0), 48000));
	const uint8 Copied[4] = {1, 2, 3, 4};
	// A copied block between two loans must keep its place among them.
	Voice->QueueAudio(Copied, 4);
	ASSERT_TRUE(Voice->QueueLentAudioUnlessWaiting(LendBlock(1), 48000));
	ASSERT_TRUE(Voice->QueueLentAudioUnlessWaiting(LendBlock(2), 48000));
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 3 * 960 + 4);
	// Refused past the waiting limit, or without bytes: released at once.
	EXPECT_FALSE(Voice->QueueLentAudioUnlessWaiting(LendBlock(3), 960));
	EXPECT_FALSE(Voice->QueueLentAudioUnlessWaiting({nullptr, 960, &ReleaseLentBlock, 4}, 48000));
	// A refused loan is released by the wave too, even the one without bytes, so the lender must
	// not release it again after a false result.
	EXPECT_EQ(LentReleases, (std::vector<uint64>{3, 4}));
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 3 * 960 + 4);

	// Half of the first block: nothing is released; then the rest of it, the copy and the second.
	TArray<uint8> Played;
	EXPECT_EQ(Voice->GeneratePCMData(Played, 480), 480);
	// The two entries are the refused blocks. The first block is half read, and must stay
	// untouched until its last byte is taken.
	EXPECT_EQ(LentReleases.size(), 2u);
	// One call reads across three pieces: the rest of the first block, the 4 copied bytes and the
	// second block. The bytes are appended to Played after the 480 already there.
	EXPECT_EQ(Voice->GeneratePCMData(Played, 480 + 4 + 960), 480 + 4 + 960);
	EXPECT_EQ(LentReleases, (std::vector<uint64>{3, 4, 0, 1}));
	std::vector<uint8> Expected(Original[0]);
	Expected.insert(Expected.end(), Copied, Copied + 4);
	Expected.insert(Expected.end(), Original[1].begin(), Original[1].end());
	EXPECT_EQ(std::vector<uint8>(Played.GetData(), Played.GetData() + Played.Num()), Expected);
	EXPECT_EQ(Voice->GetConsumedByteCount(), 480 + 480 + 4 + 960);

	// Dropping the queue releases what waits; a wave that is destroyed releases its loans too.
	Voice->ResetAudio();
	EXPECT_EQ(LentReleases, (std::vector<uint64>{3, 4, 0, 1, 2}));
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 0);
	// The release just before scribbled over this block, so its content is restored before it is
	// lent again.
	LentBlocks[2] = Original[2];
	ASSERT_TRUE(Voice->QueueLentAudioUnlessWaiting(LendBlock(2), 48000));
	Voice->MarkAsGarbage();
	CollectGarbage();
	// The second 2 belongs to the second loan of that block, released as the wave is collected; it
	// is not a repeated release of the first.
	EXPECT_EQ(LentReleases, (std::vector<uint64>{3, 4, 0, 1, 2, 2}));
}

TEST_F(AudioPlayback, BlocksLentByOneProducerKeepTheirOrderWithCopiesAndAFullRingAndAreReleasedOnce)
{
	// 36 blocks more than the ring holds force the overflow. The two further blocks made below are
	// for the loans that are refused.
	constexpr int32 NumBlocks = int32(USoundWaveProcedural::LentRingSize) + 36;
	LentBlocks.assign(NumBlocks + 2, std::vector<uint8>(8));
	LentReleases.clear();
	for (int32 Block = 0; Block < NumBlocks + 2; ++Block)
	{
		// The number is cut to a byte and repeats after 256 blocks, but neighbours still differ,
		// so a swap of two shows.
		std::fill(LentBlocks[Block].begin(), LentBlocks[Block].end(), uint8(Block));
	}
	USoundWaveProcedural* Voice = NewObject<USoundWaveProcedural>(GetTransientPackage());
	// A copy between the ring's blocks keeps its place; the ring overflows into the queue in order.
	const uint8 Copied[2] = {0xC0, 0xC1};
	// The waiting limit is set high so that the ring fills up before the limit refuses anything.
	ASSERT_TRUE(Voice->QueueLentAudioFromOneProducer(LendBlock(0), 1 << 20));
	Voice->QueueAudio(Copied, 2);
	for (int32 Block = 1; Block < NumBlocks; ++Block)
	{
		ASSERT_TRUE(Voice->QueueLentAudioFromOneProducer(LendBlock(Block), 1 << 20)) << Block;
	}
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), NumBlocks * 8 + 2);
	// Past the waiting limit, or without bytes: released at once.
	EXPECT_FALSE(Voice->QueueLentAudioFromOneProducer(LendBlock(NumBlocks), 8));
	EXPECT_FALSE(Voice->QueueLentAudioFromOneProducer({nullptr, 8, &ReleaseLentBlock, uint64(NumBlocks + 1)}, 1 << 20));
	EXPECT_EQ(LentReleases, (std::vector<uint64>{uint64(NumBlocks), uint64(NumBlocks + 1)}));

	TArray<uint8> Played;
	// This reads the first block, the copy and the blocks up to the last but one, so exactly one
	// loan is left waiting.
	ASSERT_EQ(Voice->GeneratePCMData(Played, 8 + 2 + 8 * (NumBlocks - 2)), 8 + 2 + 8 * (NumBlocks - 2));
	std::vector<uint8> Expected(8, uint8(0));
	Expected.insert(Expected.end(), Copied, Copied + 2);
	for (int32 Block = 1; Block < NumBlocks - 1; ++Block)
	{
		Expected.insert(Expected.end(), 8, uint8(Block));
	}
	EXPECT_EQ(std::vector<uint8>(Played.GetData(), Played.GetData() + Played.Num()), Expected);
	// Two were refused at the start, and all but the last of the lent blocks have now been played.
	EXPECT_EQ(LentReleases.size(), size_t(2 + NumBlocks - 1));
	// The last block waits until the queue is dropped; one lent after it, until the wave goes.
	LentReleases.clear();
	Voice->ResetAudio();
	EXPECT_EQ(LentReleases, (std::vector<uint64>{uint64(NumBlocks - 1)}));
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 0);
	// This block was overwritten by its first release. That does not matter here, since it is not
	// played and just its release is checked.
	ASSERT_TRUE(Voice->QueueLentAudioFromOneProducer(LendBlock(0), 1 << 20));
	Voice->MarkAsGarbage();
	CollectGarbage();
	EXPECT_EQ(LentReleases, (std::vector<uint64>{uint64(NumBlocks - 1), 0}));
}

namespace
{
	// Blocks lent from one thread while another plays them: each block's bytes are its number.
	std::vector<uint32> StreamedBlocks;
	// The counters are atomic because releases come from both threads: the producer's when a loan
	// is refused, the player's when a block has been read.
	std::unique_ptr<std::atomic<int>[]> StreamedReleases;
	void ReleaseStreamedBlock(uint64 Token) { StreamedReleases[Token].fetch_add(1); }
}

TEST_F(AudioPlayback, BlocksLentByOneProducerWhileAnotherThreadPlaysArriveInOrderAndAreEachReleasedOnce)
{
	constexpr uint32 NumBlocks = 200000;
	// The storage gets its full size before the producer starts, so the pointers it lends stay
	// valid throughout.
	StreamedBlocks.resize(NumBlocks);
	StreamedReleases = std::make_unique<std::atomic<int>[]>(NumBlocks);
	for (uint32 Block = 0; Block < NumBlocks; ++Block)
	{
		StreamedBlocks[Block] = Block;
	}
	USoundWaveProcedural* Voice = NewObject<USoundWaveProcedural>(GetTransientPackage());
	std::atomic<bool> bDone{false};
	std::atomic<uint32> Refused{0};
	// This thread alone lends and the test's thread alone plays, which is the pairing that lending
	// from one producer is meant for.
	std::thread Producer([&] {
		for (uint32 Block = 0; Block < NumBlocks; ++Block)
		{
			// A small limit, so that some blocks are refused while the player is behind.
			const FProceduralAudioLoan Loan{reinterpret_cast<const uint8*>(&StreamedBlocks[Block]), 4, &ReleaseStreamedBlock, Block};
			// A refused block is counted and not tried again, so the numbers heard may have gaps
			// but must still rise.
			Refused += Voice->QueueLentAudioFromOneProducer(Loan, 4 * 256) ? 0 : 1;
		}
		bDone = true;
	});
	// The player reads whole blocks; the waiting count stays within what was lent.
	std::vector<uint32> Heard;
	bool bCountsHeld = true;
	// The end flag is read before the waiting count, and the order matters. Once the flag is seen,
	// nothing more can be lent, so a count of zero is final. The other way round, a block lent
	// between the two reads would be left unplayed.
	for (bool bLast = false; !bLast;)
	{
		// After the producer ended, until nothing waits.
		bLast = bDone.load() && Voice->GetAvailableAudioByteCount() == 0;
		TArray<uint8> Bytes;
		Voice->GeneratePCMData(Bytes, 4 * 64);
		for (int32 At = 0; At + 4 <= Bytes.Num(); At += 4)
		{
			uint32 Block = 0;
			// The bytes are copied into the number, which needs no alignment of the buffer.
			std::memcpy(&Block, Bytes.GetData() + At, 4);
			Heard.push_back(Block);
		}
		const int32 Available = Voice->GetAvailableAudioByteCount();
		// The count must be whole blocks and at most 1028 bytes, the limit of 256 blocks and one
		// more. The result is gathered in one flag and checked once after the loop.
		bCountsHeld = bCountsHeld && Available >= 0 && Available % 4 == 0 && Available <= 4 * 257;
	}
	Producer.join();
	EXPECT_TRUE(bCountsHeld);
	EXPECT_EQ(Voice->GetAvailableAudioByteCount(), 0);
	// Every block was either heard or refused, so none was lost between the two threads.
	EXPECT_EQ(Heard.size() + Refused.load(), size_t(NumBlocks));
	// Sorted and without equal neighbours means strictly rising.
	EXPECT_TRUE(std::is_sorted(Heard.begin(), Heard.end()) && std::adjacent_find(Heard.begin(), Heard.end()) == Heard.end()) << "played out of order or twice";
	int Misreleased = 0;
	for (uint32 Block = 0; Block < NumBlocks; ++Block)
	{
		// Played and refused blocks are held to the same rule: one release, neither none nor two.
		Misreleased += StreamedReleases[Block].load() == 1 ? 0 : 1;
	}
	EXPECT_EQ(Misreleased, 0);
	Voice->MarkAsGarbage();
	CollectGarbage();
}

// Sound nodes and their components on sounds made by sox and a clip made by ffmpeg: the restart rule
// that waits for silence, the node's command queue with its kept position (stop and play resume,
// looping wraps, seeks leave the sound paused, timed plays), volumes, toggles and copies; the video
// sound holder's command queue.

#include "../Resources/ResourcesTestWorld.h"
#include "../SceneNodes/NodeTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/FileManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "MediaPlayer.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "Sound/ImportedSoundWave.h"
#include "Tests/ScratchFolder.h"
#include "Tests/GameThreadPump.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace VornicNodeTests;

namespace
{
	constexpr float Dt = 0.05f;

	class NodeSoundTest : public FNodeTest
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-sound");
			ASSERT_TRUE(Folder->IsValid());
			// A 3 s tone, and a 2 s clip with a picture and a sound.
			ASSERT_TRUE(Folder->Run("sox -n -r 8000 -c 1 tone.wav synth 3 sine 440"));
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 "
									"-t 2 -c:v mpeg4 -pix_fmt yuv420p -c:a aac clip.mp4 2>/dev/null"));
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}

		static FString PathOf(const char* Name) { return UTF8_TO_TCHAR(Folder->Path(Name).c_str()); }

		// Sounds are imported and media opened on other threads.
		void TickUntil(TFunctionRef<bool()> Done)
		{
			VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
				FGameThreadQueue::WaitForWork(0.02);
				World->Tick(Dt);
			});
		}

		AVornic3DSoundNode* LoadedNode(bool bLoop = false)
		{
			AVornic3DSoundNode* Node = Spawn<AVornic3DSoundNode>(TEXT("Sound"));
			Node->SetFileName(PathOf("tone.wav"));
			Node->SetLoop(bLoop);
			TickUntil([Node] { return Node->GetSoundComponent()->IsLoaded(); });
			EXPECT_TRUE(Node->GetSoundComponent()->IsLoaded());
			return Node;
		}

		static double Position(const AVornic3DSoundNode* Node) { return AVornic3DSoundNode::TicksToSeconds(Node->GetPlaybackPosition()); }

		static VornicTests::FScratchFolder* Folder;
	};
	VornicTests::FScratchFolder* NodeSoundTest::Folder = nullptr;
}

TEST(NodeSoundUnits, TicksAndVolumes)
{
	EXPECT_EQ(AVornic3DSoundNode::SecondsToTicks(1.5), 15000000);
	EXPECT_EQ(AVornic3DSoundNode::SecondsToTicks(0.00000004), 0);
	EXPECT_EQ(AVornic3DSoundNode::SecondsToTicks(0.00000006), 1);
	struct FCase
	{
		double Volume;
		float Multiplier;
	};
	for (const FCase& Case : {FCase{0.5, 0.5f}, FCase{1.0, 1.0f}, FCase{1.5, 2.0f}, FCase{2.0, 3.0f}, FCase{0.0, 0.0f}})
	{
		EXPECT_FLOAT_EQ(AVornic3DSoundNode::VolumeMultiplier(Case.Volume), Case.Multiplier) << Case.Volume;
	}
}

TEST_F(NodeSoundTest, TheComponentRestartsOnlyOnceThePreviousPlaybackIsSilent)
{
	AVornic3DSoundNode* Node = LoadedNode();
	UVornicSoundComponent* Sound = Node->GetSoundComponent();
	EXPECT_NEAR(Sound->GetDuration(), 3.0, 0.01);

	// Silent: plays at once.
	Sound->Play(0.f);
	EXPECT_TRUE(Sound->IsPlaying());
	World->Tick(Dt);
	// Busy: stops, waits a tick, then starts from the newest start time of the calls made meanwhile.
	Sound->Play(1.f);
	EXPECT_FALSE(Sound->IsPlaying());
	EXPECT_TRUE(Sound->IsPlayingOrStarting());
	Sound->Play(2.f);
	World->Tick(Dt);
	EXPECT_TRUE(Sound->IsPlaying());
	EXPECT_NEAR(Sound->GetPlaybackTime(), 2.0, 0.1);

	// A stop while a restart waits cancels it.
	Sound->Play(1.f);
	Sound->Stop();
	World->Tick(Dt);
	World->Tick(Dt);
	EXPECT_FALSE(Sound->IsPlayingOrStarting());

	// The file goes: the sound no longer counts as loaded.
	const FString Copy = PathOf("copy.wav");
	ASSERT_TRUE(IFileManager::Get().Copy(*Copy, *PathOf("tone.wav")) == COPY_OK);
	AVornic3DSoundNode* Other = Spawn<AVornic3DSoundNode>(TEXT("Other"));
	bool bHeard = false;
	bool bResult = false;
	Other->SetFileName(Copy);
	Other->GetSoundComponent()->OnFileLoaded.BindLambda([&](bool bOk) { bHeard = true; bResult = bOk; });
	TickUntil([&] { return bHeard; });
	EXPECT_TRUE(bResult);
	EXPECT_TRUE(Other->GetSoundComponent()->IsLoaded());
	IFileManager::Get().Delete(*Copy);
	EXPECT_FALSE(Other->GetSoundComponent()->IsLoaded());

	// A file that is no sound reports its failure and keeps the earlier wave.
	UImportedSoundWave* Before = Sound->GetSoundWave();
	bHeard = false;
	Sound->OnFileLoaded.BindLambda([&](bool bOk) { bHeard = true; bResult = bOk; });
	Sound->SetFilePath(PathOf("clip.mp4.missing"));
	TickUntil([&] { return bHeard; });
	EXPECT_FALSE(bResult);
	EXPECT_EQ(Sound->GetSoundWave(), Before);
}

TEST_F(NodeSoundTest, AComponentSharingAWaveWaitsForTheOthersPlaybackAndGivesUpAfterTwoSeconds)
{
	AVornic3DSoundNode* Node = LoadedNode();
	UVornicSoundComponent* First = Node->GetSoundComponent();
	UVornicSoundComponent* Second = LoadedNode()->GetSoundComponent();
	ASSERT_NE(Second, nullptr);
	Second->SetSoundWave(First->GetSoundWave());

	// The wave plays for the first component: the second waits instead of playing over it.
	First->Play(0.f);
	ASSERT_TRUE(First->IsPlaying());
	Second->Play(0.f);
	EXPECT_FALSE(Second->IsPlaying());
	EXPECT_TRUE(Second->IsPlayingOrStarting());
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		World->Tick(Dt);
	}
	ASSERT_TRUE(First->IsPlaying()) << "the 3 s tone still plays after 1.5 s";
	EXPECT_FALSE(Second->IsPlaying());
	EXPECT_TRUE(Second->IsPlayingOrStarting());
	// Still not silent two seconds after the request: the restart is dropped.
	for (int32 Frame = 0; Frame < 12; ++Frame)
	{
		World->Tick(Dt);
	}
	ASSERT_TRUE(First->IsPlaying());
	EXPECT_FALSE(Second->IsPlayingOrStarting());

	// Once the wave is silent, the second plays at once.
	First->Stop();
	Second->Play(0.f);
	EXPECT_TRUE(Second->IsPlaying());
}

TEST_F(NodeSoundTest, StopAndPlayResumeWherePlaybackStoppedAndLoopsWrap)
{
	AVornic3DSoundNode* Node = LoadedNode();
	Node->Play();
	World->TickFor(1.0f, Dt);
	Node->Stop();
	EXPECT_NEAR(Position(Node), 1.0, 0.06);
	EXPECT_TRUE(Node->GetSoundComponent()->GetPaused());
	World->TickFor(0.5f, Dt);
	Node->Play();
	World->Tick(Dt);
	EXPECT_TRUE(Node->GetSoundComponent()->IsPlaying());
	EXPECT_NEAR(Node->GetSoundComponent()->GetPlaybackTime(), 1.0, 0.1);

	// A looping sound stopped after one and a half lengths resumes at half its length.
	AVornic3DSoundNode* Loop = LoadedNode(true);
	Loop->Play();
	World->TickFor(4.5f, Dt);
	Loop->Stop();
	EXPECT_NEAR(Position(Loop), 4.5, 0.06);
	Loop->Play();
	EXPECT_NEAR(Position(Loop), 1.5, 0.06);

	// Toggles: a playing sound stops, a paused one plays.
	World->Tick(Dt);
	Loop->ToggleState();
	EXPECT_TRUE(Loop->GetSoundComponent()->GetPaused());
	Loop->ToggleState();
	World->Tick(Dt);
	EXPECT_TRUE(Loop->GetSoundComponent()->IsPlaying());
}

// The time a sound played is measured on the steady clock: the local clock moving an hour ahead
// (summer time starts in Berlin at 01:00 UTC on 2027-03-28) while it plays changes nothing.
TEST_F(NodeSoundTest, APausedSoundsPositionIsTheTimeItPlayedWhenTheLocalClockChanges)
{
	const char* const Zone = std::getenv("TZ");
	const std::string SavedZone = Zone ? Zone : "";
	setenv("TZ", "Europe/Berlin", 1);
	tzset();
	FPlatformTime::EnableManualClock(FPlatformTime::Seconds(), FDateTime(2027, 3, 28, 0, 59, 59, 500));
	AVornic3DSoundNode* Node = LoadedNode();
	Node->Play();
	World->TickFor(1.0f, Dt);
	Node->Stop();
	EXPECT_NEAR(Position(Node), 1.0, 0.06);
	if (Zone)
	{
		setenv("TZ", SavedZone.c_str(), 1);
	}
	else
	{
		unsetenv("TZ");
	}
	tzset();
}

TEST_F(NodeSoundTest, SeeksLeaveTheSoundPausedAndTimedPlaysPauseAfterTheLastCall)
{
	AVornic3DSoundNode* Node = LoadedNode();
	// A seek on a stopped sound starts it and leaves it paused there; a play queued behind it runs.
	Node->Seek(2.0);
	EXPECT_TRUE(Node->GetSoundComponent()->GetPaused());
	EXPECT_NEAR(Position(Node), 2.0, 1e-6);
	Node->Play();
	World->Tick(Dt);
	EXPECT_TRUE(Node->GetSoundComponent()->IsPlaying());
	EXPECT_NEAR(Node->GetSoundComponent()->GetPlaybackTime(), 2.0, 0.1);
	// A seek while playing waits for the pause, then sets the position; its listener goes, others
	// that watch the component stay.
	int32 Heard = 0;
	const FDelegateHandle Watch = Node->GetSoundComponent()->OnAudioPlayStateChangedNative.AddLambda(
		[&Heard](const UAudioComponent*, EAudioComponentPlayState) { ++Heard; });
	Node->Seek(0.5);
	EXPECT_TRUE(Node->GetSoundComponent()->GetPaused());
	EXPECT_NEAR(Position(Node), 0.5, 1e-6);
	const int32 HeardAtSeek = Heard;
	Node->Play();
	World->Tick(Dt);
	EXPECT_GT(Heard, HeardAtSeek);
	Node->GetSoundComponent()->OnAudioPlayStateChangedNative.Remove(Watch);

	// Timed play: a second call two seconds later moves the pause to five seconds after it.
	AVornic3DSoundNode* Timed = LoadedNode(true);
	Timed->PlayDuration(5.0);
	World->TickFor(2.0f, Dt);
	Timed->PlayDuration(5.0);
	World->TickFor(4.8f, Dt);
	EXPECT_TRUE(Timed->GetSoundComponent()->IsPlaying());
	World->TickFor(0.4f, Dt);
	EXPECT_TRUE(Timed->GetSoundComponent()->GetPaused());
	EXPECT_NEAR(Position(Timed), 7.0, 0.15);
}

TEST_F(NodeSoundTest, OperationsWithoutALoadedSoundAreDroppedAndCopiesKeepTheirSpatialisation)
{
	AVornic3DSoundNode* Empty = Spawn<AVornic3DSoundNode>(TEXT("Empty"));
	EXPECT_TRUE(Empty->GetIsSpatialSound());
	Empty->Play();
	Empty->Seek(1.0);
	Empty->SetSoundVolume(2.0);
	EXPECT_EQ(Empty->GetSoundComponent(), nullptr);
	EXPECT_EQ(Empty->GetPlaybackPosition(), 0);

	AVornic3DSoundNode* Node = LoadedNode();
	Node->SetSoundVolume(2.0);
	EXPECT_FLOAT_EQ(Node->GetSoundComponent()->VolumeMultiplier, 3.0f);
	Node->SetSoundAttenuationSettings(nullptr);
	EXPECT_FALSE(Node->GetIsSpatialSound());
	Node->SetRange(12.f);
	AVornic3DSoundNode* Copy = Cast<AVornic3DSoundNode>(Node->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetFileName(), Node->GetFileName());
	EXPECT_FLOAT_EQ(Copy->GetRange(), 12.f);
	EXPECT_FALSE(Copy->GetIsSpatialSound());
	EXPECT_EQ(Copy->GetEntityType(), 17);
	EXPECT_EQ(Copy->GetNodeTypeInfo(), TEXT("SceneNode/Sound"));
	EXPECT_EQ(Copy->GetRootComponent()->Mobility, EComponentMobility::Movable);

	// A copy of a spatialised sound takes the attenuation its source applies.
	FSoundAttenuationSettings Settings;
	Settings.FalloffDistance = 1234.f;
	AVornic3DSoundNode* Spatial = LoadedNode();
	Spatial->SetSoundAttenuationSettings(&Settings);
	AVornic3DSoundNode* SpatialCopy = Cast<AVornic3DSoundNode>(Spatial->CopyNode(false));
	ASSERT_NE(SpatialCopy, nullptr);
	const FSoundAttenuationSettings* Copied = SpatialCopy->GetSoundComponent()->GetAttenuationSettingsToApply();
	ASSERT_NE(Copied, nullptr);
	EXPECT_FLOAT_EQ(Copied->FalloffDistance, 1234.f);
	EXPECT_TRUE(SpatialCopy->GetIsSpatialSound());
}

TEST_F(NodeSoundTest, PlaybackReachesTheRoomAsCuesAndTheRoomsCuesRunOnTheNode)
{
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	AVornic3DSoundNode* Node = LoadedNode();
	const FString Key = UVornicRoomClock::Key(Node->GetEntityGuid());
	// The cues noted since From, as "kind:value".
	auto CuesSince = [&](int32 From) {
		std::vector<std::string> Cues;
		const TArray<FVornicCollabLogicNote>& Notes = Room->GetLogicNotes();
		for (int32 Index = From; Index < Notes.Num(); ++Index)
		{
			if (Notes[Index].Kind == TEXT("cue"))
			{
				EXPECT_EQ(Notes[Index].Text, TEXT("sound"));
				EXPECT_TRUE(Notes[Index].Key.Equals(Key, ESearchCase::IgnoreCase)) << TCHAR_TO_UTF8(*Notes[Index].Key);
				Cues.push_back(std::to_string(Notes[Index].CueKind) + ":" + std::to_string(Notes[Index].Value));
			}
		}
		return Cues;
	};
	struct FStep
	{
		const char* Name;
		TFunction<void()> Run;
		std::vector<std::string> Cues;
	};
	const FStep Steps[] = {
		{"play", [&] { Node->Play(); }, {"2:0.000000"}},
		// A toggle forwards its own cue, then the stop's or the play's.
		{"toggle while playing", [&] { Node->ToggleState(); }, {"1:0.000000", "3:0.000000"}},
		{"toggle while paused", [&] { Node->ToggleState(); }, {"1:0.000000", "2:0.000000"}},
		{"seek", [&] { Node->Seek(1.5); }, {"4:1.500000"}},
		{"timed play", [&] { Node->PlayDuration(2.0); }, {"5:2.000000"}},
		{"stop", [&] { Node->Stop(); }, {"3:0.000000"}},
	};
	for (const FStep& Step : Steps)
	{
		const int32 From = Room->GetLogicNotes().Num();
		Step.Run();
		World->Tick(Dt);
		EXPECT_EQ(CuesSince(From), Step.Cues) << Step.Name;
	}
	// A node without a loaded sound forwards nothing.
	AVornic3DSoundNode* Empty = Spawn<AVornic3DSoundNode>(TEXT("Silent"));
	const int32 Before = Room->GetLogicNotes().Num();
	Empty->Play();
	Empty->ToggleState();
	Empty->PlayDuration(1.0);
	EXPECT_TRUE(CuesSince(Before).empty());

	// The room's cues find the node by its key: a play, then a seek that leaves it paused there.
	auto Apply = [&](const FString& Rows) {
		TArray<TSharedPtr<FJsonValue>> Parsed;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Rows), Parsed)) << TCHAR_TO_UTF8(*Rows);
		Room->ApplyCueRows(Parsed);
	};
	Apply(FString::Printf(TEXT("[[\"media\",[\"sound\",\"%s\",2,0]]]"), *Key));
	World->Tick(Dt);
	EXPECT_TRUE(Node->GetSoundComponent()->IsPlaying());
	Apply(FString::Printf(TEXT("[[\"media\",[\"sound\",\"%s\",4,0.75]]]"), *Key));
	EXPECT_TRUE(Node->GetSoundComponent()->GetPaused());
	EXPECT_NEAR(Position(Node), 0.75, 1e-6);
}

TEST_F(NodeSoundTest, ASoundPlaysWhenTheSceneStartsOnlyWhenAskedAndALoopSetBeforeItsFileLoops)
{
	AVornic3DSoundNode* Starter = LoadedNode();
	Starter->SetPlayOnStart(true);
	AVornic3DSoundNode* Quiet = LoadedNode();
	World->GameState->SceneStartDelegate.Broadcast();
	// The play waits for the next tick.
	EXPECT_FALSE(Starter->GetSoundComponent()->IsPlayingOrStarting());
	World->Tick(Dt);
	World->Tick(Dt);
	EXPECT_TRUE(Starter->GetSoundComponent()->IsPlaying());
	EXPECT_FALSE(Quiet->GetSoundComponent()->IsPlayingOrStarting());

	AVornic3DSoundNode* Looping = Spawn<AVornic3DSoundNode>(TEXT("Looping"));
	Looping->SetLoop(true);
	Looping->SetFileName(PathOf("tone.wav"));
	TickUntil([Looping] { return Looping->GetSoundComponent()->IsLoaded(); });
	ASSERT_NE(Looping->GetSoundComponent()->GetSoundWave(), nullptr);
	EXPECT_TRUE(Looping->GetLoop());
	EXPECT_TRUE(Looping->GetSoundComponent()->GetSoundWave()->bLooping);
}

TEST_F(NodeSoundTest, TheVideoSoundHolderOpensBeforeItPlaysAndAFailureEmptiesItsQueue)
{
	AActor* Owner = World->GetWorld()->SpawnActor<AActor>();
	UVornicSoundVideo* Video = NewObject<UVornicSoundVideo>(Owner);
	Video->RegisterComponent();
	Video->MediaPlayer = NewObject<UMediaPlayer>(Owner);
	Video->MediaPlayer->PlayOnOpen = false;
	Video->Filename = PathOf("clip.mp4");
	Video->TimerWorld = World->GetWorld();

	// Before the media has opened: the opening is asked for and nothing plays.
	Video->Play();
	EXPECT_TRUE(Video->bIsFileLoaded);
	EXPECT_FALSE(Video->MediaPlayer->IsPlaying());
	TickUntil([Video] { return Video->MediaPlayer->IsReady(); });
	ASSERT_TRUE(Video->MediaPlayer->IsReady());
	// Opened: a play plays.
	Video->Play();
	EXPECT_TRUE(Video->MediaPlayer->IsPlaying());

	// A failure drops what is queued and lets the next play open again.
	Video->Enqueue(EVornicVideoCommand::Seek, 1.0);
	Video->OnFail(Video->Filename);
	EXPECT_FALSE(Video->bIsFileLoaded);
	EXPECT_EQ(Video->GetQueuedCommands(), 0);
	// A missing file uses its commands up without effect.
	Video->Filename = PathOf("nothing.mp4");
	Video->Enqueue(EVornicVideoCommand::Pause);
	Video->ExecuteCommandQue();
	EXPECT_EQ(Video->GetQueuedCommands(), 0);
}

namespace
{
	class SoundFileTest : public VornicResourcesTests::FResourcesTest
	{
	};
}

TEST_F(SoundFileTest, AResourceSoundLoadsAndAnswersItsContextAndNamesOutsideTheFolderFail)
{
	ASSERT_TRUE(Folder.Run("sox -n -r 8000 -c 1 scene/tone.wav synth 1 sine 440 && sox -n -r 8000 -c 1 outside.wav synth 1 sine 220"));
	AVornic3DSoundNode* Node = World->GetWorld()->SpawnActor<AVornic3DSoundNode>();
	Node->SetSoundFile(TEXT("tone.wav"), 7);
	ASSERT_TRUE(WaitFor([&] { return Finished(7) != nullptr; }));
	EXPECT_TRUE(Finished(7)->bSuccess);
	EXPECT_TRUE(Flag(*Finished(7), 1));
	EXPECT_TRUE(Node->GetSoundComponent()->IsLoaded());
	EXPECT_EQ(Node->GetFileName(), VornicResourcesTests::ToF(Resource("tone.wav")));

	// A name that leaves the resources folder loads nothing and answers false.
	Node->SetSoundFile(TEXT("../outside.wav"), 8);
	ASSERT_TRUE(WaitFor([&] { return Finished(8) != nullptr; }));
	EXPECT_FALSE(Finished(8)->bSuccess);
	EXPECT_FALSE(Flag(*Finished(8), 1));
}

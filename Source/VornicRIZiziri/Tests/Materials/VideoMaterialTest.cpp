// The video material on a short clip that ffmpeg makes: the command queue's seek, play-for-a-time
// and restart, the synchronisation targets of looping and plain clips, the picture against ffmpeg's
// own decode, the restart of a stalled player, the error material and refused names, stream names
// and the video's sound, and a dedicated server that plays nothing.
#include "../Play/GeometryFixture.h"
#include "../LuaHelpers/FinishedRuns.h"
#include "../Play/PlayTestWorld.h"

#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicVideoMaterial.h"
#include "MediaPlayer.h"
#include "MediaSoundComponent.h"
#include "MediaTexture.h"
#include "Misc/OutputDeviceMemory.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"

using namespace VornicPlayTests;

namespace
{
	// Mean difference of two BGRA pictures of the same size (a large value when they do not match).
	double MeanDifference(const TArray<uint8>& A, const std::string& B)
	{
		if (A.Num() == 0 || A.Num() != int32(B.size()))
		{
			return 1e9;
		}
		int64 Sum = 0;
		for (int32 I = 0; I < A.Num(); ++I)
		{
			Sum += FMath::Abs(int32(A[I]) - int32(uint8(B[I])));
		}
		return double(Sum) / A.Num();
	}

	class VideoMaterialTest : public testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-video");
			ASSERT_TRUE(Folder->IsValid());
			// 4 s of a moving test pattern at 25 pictures a second in the scene's resources folder.
			ASSERT_TRUE(Folder->Run("mkdir -p scene && ffmpeg -nostdin -y -f lavfi -i testsrc=size=64x48:rate=25 -t 4 "
									"-c:v mpeg4 -q:v 2 -g 10 -pix_fmt yuv420p scene/clip.mp4"));
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -ss 0.4 -i scene/clip.mp4 -frames:v 1 -f rawvideo -pix_fmt bgra at04.bgra"));
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}

		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			SavedDocument = FVornicVRPackageManager::Get().MainDocumentPath;
			FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR(Folder->Path("scene.vdoc").c_str());
			Screen = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
			Screen->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
		}
		void TearDown() override
		{
			FVornicVRPackageManager::Get().MainDocumentPath = SavedDocument;
			if (Video && Video->GetMediaPlayer())
			{
				Video->GetMediaPlayer()->Close();
			}
			World.reset();
		}

		AVornicVideoMaterial* MakeVideo(const std::string& File, bool bLoop = false)
		{
			Video = World->GetWorld()->SpawnActor<AVornicVideoMaterial>();
			UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicVideo,
				World->GameState->GetVornicData()->GetUnrealMaterial(TEXT("VideoMaterial")), World->GameState);
			Video->SetBasicVideoMaterial(Basic);
			Video->SetFilename(UTF8_TO_TCHAR(Folder->Path(File).c_str()));
			Video->SetLoop(bLoop);
			// The node starts a video material it is given.
			Screen->SetMaterial(Video);
			return Video;
		}
		// Steps 40 ms frames until the condition holds (at most 10 s of engine time).
		bool StepUntil(TFunctionRef<bool()> Condition)
		{
			for (int32 Frame = 0; Frame < 250 && !Condition(); ++Frame)
			{
				World->Tick(0.04f);
			}
			return Condition();
		}
		bool Settled() const { return Video->CommandQueue.IsEmpty() && !World->GetWorld()->GetTimerManager().IsTimerActive(Video->DurationTimer); }
		double Shown() const { return Video->GetMediaPlayer()->GetDisplayTime().GetTotalSeconds(); }

		static VornicTests::FScratchFolder* Folder;
		std::unique_ptr<FPlayWorld> World;
		FString SavedDocument;
		AVornic3DObjectNode* Screen = nullptr;
		AVornicVideoMaterial* Video = nullptr;
	};
	VornicTests::FScratchFolder* VideoMaterialTest::Folder = nullptr;
}

TEST_F(VideoMaterialTest, SeekShowsFfmpegsPictureAndStaysPaused)
{
	MakeVideo("scene/clip.mp4");
	Video->Seek(1.52);
	EXPECT_DOUBLE_EQ(Video->GetPlaybackSeconds(), 1.52) << "the target counts from the moment the seek is queued";
	ASSERT_TRUE(StepUntil([&] { return Settled() && Video->PendingSeekCount == 0; }));
	EXPECT_FALSE(Video->GetMediaPlayer()->IsPlaying());
	// The queue plays a tenth of a second past the target before it pauses.
	const double At = Video->GetPlaybackSeconds();
	EXPECT_GE(At, 1.52 - 0.041);
	EXPECT_LE(At, 1.52 + 0.2);
	EXPECT_EQ(Video->BasicMaterial, Video->BasicVideoMaterial) << "the surface shows the video once it played";
	// ffmpeg's own picture of the time shown.
	ASSERT_TRUE(Folder->Run(TCHAR_TO_UTF8(*FString::Printf(
		TEXT("ffmpeg -nostdin -y -ss %.3f -i scene/clip.mp4 -frames:v 1 -f rawvideo -pix_fmt bgra shown.bgra"), At))));

	int32 Width = 0, Height = 0;
	const TArray<uint8>* Pixels = nullptr;
	uint64 Serial = 0;
	ASSERT_TRUE(Video->MediaTexture->GetDynamicPixelsBGRA(Width, Height, Pixels, Serial));
	EXPECT_EQ(FIntPoint(Width, Height), FIntPoint(64, 48));
	const double Same = MeanDifference(*Pixels, Folder->Read("shown.bgra"));
	EXPECT_LT(Same, 1.0);
	EXPECT_GT(MeanDifference(*Pixels, Folder->Read("at04.bgra")), 4.0 * FMath::Max(Same, 0.25)) << "another time is another picture";
}

TEST_F(VideoMaterialTest, PlayForATimeStopResumeAndRestartAfterTheEnd)
{
	MakeVideo("scene/clip.mp4");
	Video->PlayDuration(1.0);
	ASSERT_TRUE(StepUntil([&] { return Video->GetMediaPlayer()->IsPlaying(); }));
	ASSERT_TRUE(StepUntil([&] { return Settled() && !Video->GetMediaPlayer()->IsPlaying(); }));
	EXPECT_NEAR(Shown(), 1.0, 0.2) << "played about one second, then paused";

	// Stop pauses where it is; Play resumes from there.
	Video->Play();
	ASSERT_TRUE(StepUntil([&] { return Shown() > 1.5; }));
	Video->Stop();
	ASSERT_TRUE(StepUntil([&] { return Settled() && !Video->GetMediaPlayer()->IsPlaying(); }));
	const double Stopped = Shown();
	EXPECT_GT(Stopped, 1.4);
	Video->Play();
	World->Tick(0.04f);
	EXPECT_GE(Shown(), Stopped);
	EXPECT_LT(Shown(), Stopped + 0.5);

	// The end of a clip that does not loop; Play starts it over.
	ASSERT_TRUE(StepUntil([&] { return Video->bEndReached; }));
	EXPECT_FALSE(Video->bWantsToPlay);
	Video->Play();
	ASSERT_TRUE(StepUntil([&] { return Video->GetMediaPlayer()->IsPlaying() && !Video->bEndReached; }));
	EXPECT_LT(Shown(), 1.0);
}

// A wait of no time (or less) is one the timer would refuse: the queue goes on at the next tick, so
// playing for it plays a frame or two and pauses.
TEST_F(VideoMaterialTest, PlayingForNoTimeOrLessPausesAtOnce)
{
	MakeVideo("scene/clip.mp4");
	for (const double Duration : {0.0, -1.0})
	{
		Video->PlayDuration(Duration);
		ASSERT_TRUE(StepUntil([&] { return Settled() && !Video->GetMediaPlayer()->IsPlaying(); })) << Duration;
		EXPECT_LT(Shown(), 0.5) << Duration;
	}
}

TEST_F(VideoMaterialTest, SyncTargetsWrapForLoopingClipsAndStopAtTheEndOtherwise)
{
	MakeVideo("scene/clip.mp4", true);
	Video->Play();
	ASSERT_TRUE(StepUntil([&] { return Settled() && Video->GetMediaPlayer()->IsPlaying() && Shown() >= 1.0; }));
	UMediaPlayer* Player = Video->GetMediaPlayer();
	Player->Pause();
	ASSERT_TRUE(Player->Seek(FTimespan::FromSeconds(1.0)));
	// Within the tolerance nothing seeks; beyond it the player goes to the target.
	Video->SyncTo(false, 1.2, 0.4);
	EXPECT_NEAR(Shown(), 1.0, 0.041);
	Video->SyncTo(false, 1.6, 0.4);
	EXPECT_NEAR(Shown(), 1.6, 0.041);
	// A looping clip of 4 s: 130.4 s is 2.4 s in; 3.9 s from 0.1 s is only 0.2 s away round the loop.
	Video->SyncTo(false, 130.4, 0.4);
	EXPECT_NEAR(Shown(), 2.4, 0.041);
	ASSERT_TRUE(Player->Seek(FTimespan::FromSeconds(0.1)));
	Video->SyncTo(false, 3.9, 0.4);
	EXPECT_NEAR(Shown(), 0.1, 0.041);
	// Without looping the target stops at the end.
	Player->SetLooping(false);
	Video->SyncTo(false, 75.0, 0.4);
	EXPECT_NEAR(Shown(), 4.0, 0.1);
	// The play state follows.
	Video->SyncTo(true, 1.0, 0.4);
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_TRUE(Video->bWantsToPlay);
}

TEST_F(VideoMaterialTest, MissingFilesShowTheErrorMaterialAndNamesStayInTheResources)
{
	MakeVideo("scene/missing.mp4");
	ASSERT_NE(Video->ErrorMat, nullptr);
	Video->Play();
	ASSERT_TRUE(StepUntil([&] { return Screen->GetStaticMeshComponent()->GetMaterial(0) == Video->ErrorMat; }));
	EXPECT_TRUE(Video->CommandQueue.IsEmpty());

	const VornicLuaTests::FFinishedRuns Runs(UVornicLuaExecutionManager::Get(World->GameState->EventManagerActor));
	// A name leaving the resources folder, or another scheme than http(s), changes nothing.
	const FString Before = Video->GetFilename();
	for (const TCHAR* Name : {TEXT("../scene/clip.mp4"), TEXT("/etc/passwd"), TEXT("httpx://example.com/v.mp4")})
	{
		Video->SetVideoFile(Name, 1);
		EXPECT_EQ(Video->GetFilename(), Before) << TCHAR_TO_UTF8(Name);
	}
	Video->SetVideoURL(TEXT("ftp://example.com/v.mp4"), 2);
	EXPECT_EQ(Video->GetFilename(), Before);

	// A plain name inside the folder opens and plays.
	Video->SetVideoFile(TEXT("clip.mp4"), 3);
	EXPECT_TRUE(Video->GetFilename().EndsWith(TEXT("scene/clip.mp4")));
	Video->Play();
	ASSERT_TRUE(StepUntil([&] { return Video->GetMediaPlayer()->IsPlaying(); }));
	// A name inside the folder that does not open fails.
	Video->SetVideoFile(TEXT("gone.mp4"), 4);

	// The current file again changes nothing.
	Video->SetVideoFile(Video->GetFilename(), 5);

	// The script that asked learns of each change's end on the machine with authority, also of
	// requests that changed nothing.
	ASSERT_TRUE(StepUntil([&] { return Runs.Find(3) && Runs.Find(4); }));
	EXPECT_TRUE(Runs.Find(3)->bSuccess);
	for (const int64 Refused : {1, 2, 4, 5})
	{
		const FVornicFinishedExecution* Report = Runs.Find(Refused);
		ASSERT_NE(Report, nullptr) << Refused;
		EXPECT_FALSE(Report->bSuccess) << Refused;
	}
}

// A stream address may carry credentials (a signature in its query): the failure's log lines show
// them hidden.
TEST_F(VideoMaterialTest, AStreamThatFailsIsLoggedWithoutTheCredentialsOfItsAddress)
{
	MakeVideo("scene/clip.mp4");
	FScopedLogCapture Log;
	Video->SetVideoURL(TEXT("http://ann:pw-SECRET@127.0.0.1:1/v.mp4?X-Amz-Signature=sig-SECRET&X-Amz-Expires=60"), 1);
	Video->Play();
	// The refused connection is reported from the HTTP thread: frames run until it arrives.
	ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return Log.CountMatching(TEXT("Video could not be opened")) > 0; }, [&] {
		FGameThreadQueue::WaitForWork(0.01);
		World->Tick(0.04f);
	})) << TCHAR_TO_UTF8(*Log.GetText());
	const FString Text = Log.GetText();
	EXPECT_NE(Text.Find(TEXT("v.mp4")), INDEX_NONE) << TCHAR_TO_UTF8(*Text);
	EXPECT_EQ(Text.Find(TEXT("SECRET")), INDEX_NONE) << TCHAR_TO_UTF8(*Text);
}

TEST_F(VideoMaterialTest, APlayerThatStallsWhilePlayingIsWantedIsToldToPlayAfterTwoChecks)
{
	MakeVideo("scene/clip.mp4", true);
	Video->Play();
	ASSERT_TRUE(StepUntil([&] { return Settled() && Video->GetMediaPlayer()->IsPlaying(); }));
	UMediaPlayer* Player = Video->GetMediaPlayer();
	// The player stops on its own; the video still wants to play.
	Player->Pause();
	const double Paused = World->GetWorld()->GetTimeSeconds();
	ASSERT_TRUE(StepUntil([&] { return Video->StallCount == 1; }));
	EXPECT_FALSE(Player->IsPlaying()) << "one idle check is not yet a stall";
	ASSERT_TRUE(StepUntil([&] { return Player->IsPlaying(); }));
	EXPECT_EQ(Video->StallCount, 0);
	EXPECT_TRUE(Video->bWantsToPlay);
	// Two checks 0.25 s apart, seen through 40 ms frames.
	const double Elapsed = World->GetWorld()->TimeSince(Paused);
	EXPECT_GT(Elapsed, 0.24);
	EXPECT_LE(Elapsed, 0.58);

	// A pause that was asked for is no stall.
	Video->Stop();
	ASSERT_TRUE(StepUntil([&] { return Settled() && !Player->IsPlaying(); }));
	for (int32 Frame = 0; Frame < 25; ++Frame)
	{
		World->Tick(0.04f);
	}
	EXPECT_FALSE(Player->IsPlaying());
	EXPECT_EQ(Video->StallCount, 0);
}

TEST_F(VideoMaterialTest, NamesStartingWithHttpInAnyCaseAreStreamsAndAVideoWithoutAttenuationIsHeardFlat)
{
	MakeVideo("scene/clip.mp4");
	EXPECT_FALSE(Video->VideoMaterialReplicatedProperties.bIsStream);
	struct FCase
	{
		const TCHAR* Name;
		bool bStream;
	};
	const FCase Cases[] = {
		{TEXT("HTTP://example.com/v.mp4"), true},
		{TEXT("https://example.com/w.mp4"), true},
		{TEXT("/videos/httpclip.mp4"), false},
	};
	for (const FCase& Case : Cases)
	{
		Video->SetFilename(Case.Name);
		EXPECT_EQ(Video->GetFilename(), Case.Name);
		EXPECT_EQ(Video->VideoMaterialReplicatedProperties.bIsStream, Case.bStream) << TCHAR_TO_UTF8(Case.Name);
	}
	// The same name in other letters changes nothing.
	Video->SetFilename(TEXT("HTTPS://EXAMPLE.COM/V.MP4"));
	Video->SetFilename(TEXT("/VIDEOS/HTTPCLIP.MP4"));
	EXPECT_EQ(Video->GetFilename(), TEXT("/videos/httpclip.mp4"));

	// The reader gives a 2D video no attenuation: its sound is not spatialised; settings given are.
	ASSERT_NE(Screen->MediaSoundComponent, nullptr);
	EXPECT_FALSE(Screen->MediaSoundComponent->bAllowSpatialization);
	FSoundAttenuationSettings Settings;
	Settings.bSpatialize = false;
	Settings.FalloffDistance = 900.f;
	Settings.bEnableOcclusion = true;
	Settings.AttenuationShapeExtents = FVector(50.0);
	Settings.NonSpatializedRadiusStart = 50.f;
	Video->SetSoundAttenuationSettings(&Settings);
	ASSERT_TRUE(Video->SoundAttenuation.IsSet());
	EXPECT_TRUE(Video->SoundAttenuation->bSpatialize);
	EXPECT_EQ(Video->SoundAttenuation->FalloffDistance, 900.f);
	EXPECT_TRUE(Video->SoundAttenuation->bEnableOcclusion);
	// Only the occlusion and the falloff distance are taken; the rest stays the engine's.
	const FSoundAttenuationSettings Defaults;
	EXPECT_EQ(Video->SoundAttenuation->AttenuationShapeExtents, Defaults.AttenuationShapeExtents);
	EXPECT_EQ(Video->SoundAttenuation->NonSpatializedRadiusStart, Defaults.NonSpatializedRadiusStart);
	Video->SetSoundAttenuationSettings(nullptr);
	EXPECT_FALSE(Video->SoundAttenuation.IsSet());
}

TEST_F(VideoMaterialTest, ADedicatedServerCarriesOutNoMediaCommand)
{
	World.reset();
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	World = std::make_unique<FPlayWorld>(Options);
	Screen = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
	Screen->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
	MakeVideo("scene/clip.mp4");
	ASSERT_NE(Video->GetMediaPlayer(), nullptr);
	Video->Play();
	Video->Seek(1.0);
	EXPECT_TRUE(Video->CommandQueue.IsEmpty());
	EXPECT_EQ(Video->PendingSeekCount, 0);
	EXPECT_FALSE(Video->bIsFileLoaded) << "nothing was opened";
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		World->Tick(0.04f);
	}
	EXPECT_FALSE(Video->GetMediaPlayer()->IsPlaying());
}

TEST_F(VideoMaterialTest, AVideoNotYetOpenedPlaysOnStartAndFollowsSyncAndToggle)
{
	// Started with the scene before its media is open: it plays once the media opened.
	MakeVideo("scene/clip.mp4");
	Video->SetPlayOnStart(true);
	Video->OnSceneStarted();
	EXPECT_FALSE(Video->bWantsToPlay);
	Video->Clients_SwitchToVideoMaterial();
	Video->ExecuteCommandQue();
	ASSERT_TRUE(StepUntil([&] { return Video->GetMediaPlayer()->IsPlaying(); }));
	EXPECT_TRUE(Video->bWantsToPlay);

	// Toggling pauses a playing video where it is and plays a paused one.
	Video->ToggleState();
	ASSERT_TRUE(StepUntil([&] { return Settled() && !Video->GetMediaPlayer()->IsPlaying(); }));
	EXPECT_FALSE(Video->bWantsToPlay);
	Video->ToggleState();
	ASSERT_TRUE(StepUntil([&] { return Video->GetMediaPlayer()->IsPlaying(); }));
	EXPECT_TRUE(Video->bWantsToPlay);
	Video->GetMediaPlayer()->Close();

	// A sync that should play opens and plays; one that should not seeks to the target and stays paused.
	MakeVideo("scene/clip.mp4");
	Video->SyncTo(true, 0.0, 0.4);
	ASSERT_TRUE(StepUntil([&] { return Video->GetMediaPlayer()->IsPlaying(); }));
	Video->GetMediaPlayer()->Close();
	MakeVideo("scene/clip.mp4");
	Video->SyncTo(false, 2.0, 0.4);
	EXPECT_DOUBLE_EQ(Video->GetPlaybackSeconds(), 2.0);
	ASSERT_TRUE(StepUntil([&] { return Settled() && Video->PendingSeekCount == 0; }));
	EXPECT_FALSE(Video->GetMediaPlayer()->IsPlaying());
	EXPECT_GE(Shown(), 2.0 - 0.041);
	EXPECT_LE(Shown(), 2.2);
}

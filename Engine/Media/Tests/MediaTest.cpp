// A video made by ffmpeg plays on a media texture on the engine clock, from a file or fetched from a
// loopback HTTP server; its pictures are ffmpeg's own.

#include "MediaTestTypes.h"

#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/OutputDeviceMemory.h"
#include "MediaPlayer.h"
#include "MediaSoundComponent.h"
#include "MediaSource.h"
#include "MediaTexture.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScopedSetting.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
	constexpr int32 W = 160;
	constexpr int32 H = 120;

	FString ToFString(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

	// Mean and largest difference of two BGRA pictures of the same size.
	void Compare(const TArray<uint8>& A, const std::string& B, double& OutMean, int32& OutMax)
	{
		OutMean = 1e9;
		OutMax = 256;
		if (A.Num() != static_cast<int32>(B.size()) || A.Num() == 0)
		{
			return;
		}
		int64 Sum = 0;
		OutMax = 0;
		for (int32 I = 0; I < A.Num(); ++I)
		{
			const int32 D = std::abs(int32(A[I]) - int32(static_cast<uint8>(B[I])));
			Sum += D;
			OutMax = FMath::Max(OutMax, D);
		}
		OutMean = double(Sum) / A.Num();
	}

	class MediaPlayback : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-media");
			ASSERT_TRUE(Folder->IsValid());
			// 4 s of a moving test pattern with a frame counter at 25 pictures a second, a key frame
			// every 12 pictures, and a tone.
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4 "
									"-c:v mpeg4 -q:v 2 -g 12 -pix_fmt yuv420p -c:a aac -shortest clip.mp4"));
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -ss 2 -i clip.mp4 -frames:v 1 -f rawvideo -pix_fmt bgra at2.bgra"));
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -ss 1.96 -i clip.mp4 -frames:v 1 -f rawvideo -pix_fmt bgra at196.bgra"));
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}

		void SetUp() override
		{
			World = MakeUnique<FTestWorld>();
			Player = NewObject<UMediaPlayer>(GetTransientPackage());
			Player->AddToRoot();
			Recorder = NewObject<UMediaEventRecorder>(GetTransientPackage());
			Recorder->AddToRoot();
			FScriptDelegate D;
			D.BindUFunction(Recorder, FName(TEXT("HandleOpened")));
			Player->OnMediaOpened.Add(D);
			D.BindUFunction(Recorder, FName(TEXT("HandleOpenFailed")));
			Player->OnMediaOpenFailed.Add(D);
			D.BindUFunction(Recorder, FName(TEXT("HandleEndReached")));
			Player->OnEndReached.Add(D);
			D.BindUFunction(Recorder, FName(TEXT("HandleResumed")));
			Player->OnPlaybackResumed.Add(D);
			D.BindUFunction(Recorder, FName(TEXT("HandleSeekCompleted")));
			Player->OnSeekCompleted.Add(D);
			Texture = NewObject<UMediaTexture>(GetTransientPackage());
			Texture->AddToRoot();
			Texture->SetMediaPlayer(Player);
		}
		void TearDown() override
		{
			Player->Close();
			Player->RemoveFromRoot();
			Recorder->RemoveFromRoot();
			Texture->RemoveFromRoot();
			World.Reset();
		}

		bool OpenClip()
		{
			Player->PlayOnOpen = false;
			if (!Player->OpenFile(ToFString(Folder->Path("clip.mp4"))))
			{
				return false;
			}
			World->Tick(0.f);
			return Player->IsReady();
		}

		static VornicTests::FScratchFolder* Folder;
		TUniquePtr<FTestWorld> World;
		UMediaPlayer* Player = nullptr;
		UMediaEventRecorder* Recorder = nullptr;
		UMediaTexture* Texture = nullptr;
	};
	VornicTests::FScratchFolder* MediaPlayback::Folder = nullptr;
}

TEST_F(MediaPlayback, TheFrameAtTwoSecondsIsFfmpegsOwn)
{
	ASSERT_TRUE(OpenClip());
	EXPECT_EQ(Recorder->Opened.Num(), 1);
	EXPECT_EQ(Player->GetVideoTrackDimensions(), FIntPoint(W, H));
	EXPECT_NEAR(Player->GetDuration().GetTotalSeconds(), 4.0, 0.1);
	EXPECT_NEAR(Player->GetVideoTrackFrameRate(), 25.f, 1e-3f);
	EXPECT_EQ(Texture->GetWidth(), W);
	EXPECT_EQ(Texture->GetFormat(), PF_B8G8R8A8);

	// Played on the engine clock from the start to 2.0 s.
	ASSERT_TRUE(Player->Play());
	World->TickFrames(4, 0.5f);
	EXPECT_DOUBLE_EQ(Player->GetTime().GetTotalSeconds(), 2.0);
	EXPECT_NEAR(Player->GetDisplayTime().GetTotalSeconds(), 2.0, 1e-4);
	int32 Width = 0, Height = 0;
	const TArray<uint8>* Pixels = nullptr;
	uint64 Serial = 0;
	ASSERT_TRUE(Texture->GetDynamicPixelsBGRA(Width, Height, Pixels, Serial));
	ASSERT_EQ(Width, W);
	ASSERT_EQ(Height, H);
	double Mean = 0;
	int32 Max = 0;
	Compare(*Pixels, Folder->Read("at2.bgra"), Mean, Max);
	EXPECT_LT(Mean, 1.0);
	EXPECT_LE(Max, 16);
	// The picture before it is visibly another one (the frame counter and the moving pattern).
	double MeanBefore = 0;
	Compare(*Pixels, Folder->Read("at196.bgra"), MeanBefore, Max);
	EXPECT_GT(MeanBefore, 4.0 * FMath::Max(Mean, 0.25));

	// Seeking back (from a key frame before the target) shows the same picture again.
	Player->Pause();
	ASSERT_TRUE(Player->Seek(FTimespan::FromSeconds(0.5)));
	ASSERT_TRUE(Player->Seek(FTimespan::FromSeconds(2.0)));
	FMediaTextureFrame Frame;
	ASSERT_TRUE(Texture->GetCurrentFrame(Frame));
	EXPECT_GT(Frame.Serial, Serial);
	Compare(Frame.Pixels, Folder->Read("at2.bgra"), Mean, Max);
	EXPECT_LT(Mean, 1.0);
	World->Tick(0.1f); // paused: the picture stays
	EXPECT_EQ(Texture->GetCurrentFrame(Frame) ? Frame.Serial : 0, Serial + 2);
	EXPECT_EQ(Recorder->Seeks, 2);
}

TEST_F(MediaPlayback, EndLoopAndRate)
{
	ASSERT_TRUE(OpenClip());
	ASSERT_TRUE(Player->Play());
	World->TickFrames(10, 0.5f);
	EXPECT_FALSE(Player->IsPlaying());
	EXPECT_TRUE(Player->IsReady());
	EXPECT_EQ(Player->GetTime(), Player->GetDuration());
	World->Tick(0.f);
	EXPECT_EQ(Recorder->Ended, 1);
	EXPECT_EQ(Recorder->Resumed, 1);

	// Looping at twice the rate wraps without ending.
	Player->SetLooping(true);
	ASSERT_TRUE(Player->Rewind());
	ASSERT_TRUE(Player->SetRate(2.f));
	World->TickFrames(5, 0.5f);
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_NEAR(Player->GetTime().GetTotalSeconds(), 5.0 - Player->GetDuration().GetTotalSeconds(), 1e-6);
	EXPECT_EQ(Recorder->Ended, 1);
	EXPECT_FALSE(Player->SetRate(-1.f));
}

TEST_F(MediaPlayback, BadMediaFailsCleanly)
{
	const std::string Clip = Folder->Read("clip.mp4");
	ASSERT_TRUE(Folder->Write("noise.mp4", std::string(4096, '\x5a')));
	ASSERT_TRUE(Folder->Write("truncated.mp4", Clip.substr(0, Clip.size() / 3)));
	ASSERT_TRUE(Folder->Write("text.mp4", "not a video\n"));
	for (const char* Name : {"noise.mp4", "truncated.mp4", "text.mp4"})
	{
		Recorder->Failed.Reset();
		ASSERT_TRUE(Player->OpenFile(ToFString(Folder->Path(Name)))) << Name;
		World->Tick(0.f);
		EXPECT_EQ(Recorder->Failed.Num(), 1) << Name;
		EXPECT_TRUE(Player->HasError()) << Name;
		EXPECT_FALSE(Player->Play()) << Name;
		FMediaTextureFrame Frame;
		EXPECT_FALSE(Texture->GetCurrentFrame(Frame)) << Name;
	}
	// Refused at once: a missing file, an address that is no file.
	EXPECT_FALSE(Player->OpenFile(ToFString(Folder->Path("missing.mp4"))));
	EXPECT_FALSE(Player->OpenUrl(TEXT("rtsp://127.0.0.1/clip")));
	EXPECT_FALSE(Player->OpenSource(nullptr));
	UFileMediaSource* Source = NewObject<UFileMediaSource>(GetTransientPackage());
	Source->SetFilePath(ToFString(Folder->Path("clip.mp4")));
	EXPECT_TRUE(Player->OpenSource(Source));
	World->Tick(0.f);
	EXPECT_TRUE(Player->IsReady());
	EXPECT_TRUE(Player->IsPlaying()); // play on open
}

TEST_F(MediaPlayback, SoundComponentFollowsThePlayer)
{
	ASSERT_TRUE(OpenClip());
	AActor* Actor = World->GetWorld()->SpawnActor<AActor>();
	UMediaSoundComponent* Sound = NewObject<UMediaSoundComponent>(Actor);
	Sound->SetMediaPlayer(Player);
	Sound->RegisterComponent();
	Sound->bOverrideAttenuation = true;
	Sound->AttenuationOverrides.AttenuationShapeExtents = FVector(0, 0, 0);
	Sound->AttenuationOverrides.FalloffDistance = 1000.f;
	APlayerController* PC = World->GetWorld()->SpawnActor<APlayerController>();
	PC->SetAudioListenerOverride(nullptr, FVector(250, 0, 0), FRotator::ZeroRotator);
	EXPECT_FALSE(Sound->IsSounding());
	Player->Play();
	EXPECT_TRUE(Sound->IsSounding());
	EXPECT_NEAR(Sound->GetAudibleVolume(), 0.75f, 1e-4f);
	Sound->SetVolumeMultiplier(0.f);
	EXPECT_EQ(Sound->GetAudibleVolume(), 0.f);
}

namespace
{
	// The temporary files of fetched media this process still holds.
	TArray<FString> DownloadFilesOfThisProcess()
	{
		const FString Prefix = FString::Printf(TEXT("vornic-media-%08X"), FPlatformProcess::GetCurrentProcessId());
		TArray<FString> Names;
		IFileManager::Get().FindFiles(Names, FPlatformProcess::UserTempDir(), nullptr);
		return Names.FilterByPredicate([&Prefix](const FString& Name) { return Name.StartsWith(Prefix); });
	}
}

TEST_F(MediaPlayback, AnHttpAddressIsFetchedThenPlaysAsTheFileDoes)
{
	VornicTest::FHttpTestServer Server;
	// Through a redirect, as hosted videos often are.
	const FString Url = ToFString(Server.Url("/redirect?to=/file?path=" + Folder->Path("clip.mp4")));
	Player->PlayOnOpen = false;
	ASSERT_TRUE(Player->OpenUrl(Url));
	EXPECT_TRUE(Player->IsPreparing());
	int64 Received = 0, Total = 0;
	EXPECT_TRUE(Player->GetDownloadProgress(Received, Total));
	ASSERT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick(0.f);
		return Player->IsReady() || Player->HasError();
	}, 30.0));
	ASSERT_TRUE(Player->IsReady());
	ASSERT_EQ(Recorder->Opened.Num(), 1);
	EXPECT_EQ(Recorder->Opened[0], Url);
	EXPECT_EQ(Player->GetUrl(), Url);
	EXPECT_FALSE(Player->GetDownloadProgress(Received, Total));
	EXPECT_EQ(Player->GetVideoTrackDimensions(), FIntPoint(W, H));
	EXPECT_NEAR(Player->GetDuration().GetTotalSeconds(), 4.0, 0.1);
	EXPECT_EQ(DownloadFilesOfThisProcess().Num(), 1) << "kept while it plays";

	ASSERT_TRUE(Player->Play());
	World->TickFrames(4, 0.5f);
	FMediaTextureFrame Frame;
	ASSERT_TRUE(Texture->GetCurrentFrame(Frame));
	double Mean = 0;
	int32 Max = 0;
	Compare(Frame.Pixels, Folder->Read("at2.bgra"), Mean, Max);
	EXPECT_LT(Mean, 1.0);
	ASSERT_TRUE(Player->Seek(FTimespan::FromSeconds(0.5)));

	Player->Close();
	EXPECT_TRUE(DownloadFilesOfThisProcess().IsEmpty()) << "gone with the media";
}

TEST_F(MediaPlayback, AnAddressThatGivesNoMediaFailsAndLeavesNoFile)
{
	VornicTest::FHttpTestServer Server;
	ASSERT_TRUE(Folder->Write("served.txt", "not a video\n"));
	const std::string Cases[] = {
		Server.Url("/status/404"),
		Server.Url("/status/500"),
		Server.Url("/file?path=" + Folder->Path("served.txt")),
		Server.Url("/bytes?n=0"),
		// Nothing listens on port 1.
		"http://127.0.0.1:1/clip.mp4",
	};
	for (const std::string& Case : Cases)
	{
		Recorder->Failed.Reset();
		Recorder->Opened.Reset();
		ASSERT_TRUE(Player->OpenUrl(ToFString(Case))) << Case;
		ASSERT_TRUE(VornicTests::PumpUntil([&] {
			World->Tick(0.f);
			return !Player->IsPreparing();
		}, 30.0)) << Case;
		World->Tick(0.f);
		EXPECT_TRUE(Player->HasError()) << Case;
		EXPECT_EQ(Recorder->Failed.Num(), 1) << Case;
		EXPECT_TRUE(Recorder->Opened.IsEmpty()) << Case;
		EXPECT_FALSE(Player->Play()) << Case;
		EXPECT_TRUE(DownloadFilesOfThisProcess().IsEmpty()) << Case;
	}
	// Other schemes are still refused at once.
	EXPECT_FALSE(Player->OpenUrl(TEXT("ftp://127.0.0.1/clip.mp4")));

	// Closed while the server is still answering: no open event ever comes and the file goes.
	Recorder->Failed.Reset();
	ASSERT_TRUE(Player->OpenUrl(ToFString(Server.Url("/stream?chunks=20&ms=200"))));
	ASSERT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick(0.f);
		return Player->IsBuffering();
	}, 30.0));
	int64 Received = 0, Total = 0;
	ASSERT_TRUE(Player->GetDownloadProgress(Received, Total));
	EXPECT_GT(Received, 0);
	Player->Close();
	EXPECT_TRUE(Player->IsClosed());
	EXPECT_FALSE(Player->IsBuffering());
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		World->Tick(0.f);
		VornicTests::PumpUntil([] { return false; }, 0.05);
	}
	EXPECT_TRUE(Recorder->Opened.IsEmpty());
	EXPECT_TRUE(Recorder->Failed.IsEmpty());
	EXPECT_TRUE(VornicTests::PumpUntil([] { return DownloadFilesOfThisProcess().IsEmpty(); }, 10.0));
}

// A server that keeps sending a few bytes (80 a second) never stalls, yet would hold the video for
// ever: below the lowest rate over its window the download fails once, saying so, and leaves no file.
TEST_F(MediaPlayback, AVideoThatTricklesBelowTheLowestRateFailsOnce)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting Window(TEXT("Media"), TEXT("DownloadRateWindowSeconds"), TEXT("0.5"));
	FScopedLogCapture Log;
	Recorder->Failed.Reset();
	Recorder->Opened.Reset();
	ASSERT_TRUE(Player->OpenUrl(ToFString(Server.Url("/stream?chunks=150&ms=100"))));
	ASSERT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick(0.f);
		return !Player->IsPreparing();
	}, 10.0));
	World->Tick(0.f);
	EXPECT_TRUE(Player->HasError());
	EXPECT_EQ(Recorder->Failed.Num(), 1);
	EXPECT_TRUE(Recorder->Opened.IsEmpty());
	EXPECT_EQ(Log.CountMatching(TEXT("cannot be fetched: it arrived slower than 1024 bytes a second")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_TRUE(VornicTests::PumpUntil([] { return DownloadFilesOfThisProcess().IsEmpty(); }, 10.0));
}

// A video past its size cap, or one whose server goes silent past the stall time (both settings,
// lowered here), fails once, saying which, and leaves no file.
TEST_F(MediaPlayback, AVideoPastItsSizeOrSilentPastItsStallTimeFailsOnceSayingWhich)
{
	VornicTest::FHttpTestServer Server;
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		std::string Path;
		const TCHAR* Said;
	};
	const FCase Cases[] = {
		{TEXT("DownloadMaxBytes"), TEXT("1000"), "/bytes?n=5000", TEXT("cannot be fetched: it is larger than 1000 bytes")},
		{TEXT("DownloadStallSeconds"), TEXT("1"), "/slow?ms=20000", TEXT("cannot be fetched: nothing arrived for 1 s")},
	};
	for (const FCase& Case : Cases)
	{
		VornicTests::FScopedSetting Limit(TEXT("Media"), Case.Key, Case.Value);
		FScopedLogCapture Log;
		Recorder->Failed.Reset();
		Recorder->Opened.Reset();
		ASSERT_TRUE(Player->OpenUrl(ToFString(Server.Url(Case.Path)))) << Case.Path;
		ASSERT_TRUE(VornicTests::PumpUntil([&] {
			World->Tick(0.f);
			return !Player->IsPreparing();
		}, 20.0)) << Case.Path;
		World->Tick(0.f);
		EXPECT_TRUE(Player->HasError()) << Case.Path;
		EXPECT_EQ(Recorder->Failed.Num(), 1) << Case.Path;
		EXPECT_TRUE(Recorder->Opened.IsEmpty()) << Case.Path;
		EXPECT_EQ(Log.CountMatching(Case.Said), 1) << TCHAR_TO_UTF8(*Log.GetText());
		EXPECT_TRUE(VornicTests::PumpUntil([] { return DownloadFilesOfThisProcess().IsEmpty(); }, 10.0)) << Case.Path;
	}
}

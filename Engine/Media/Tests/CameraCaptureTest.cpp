// Virtual cameras fed by a video that ffmpeg made and by images from qrencode and ffmpeg: the frames
// come in order at their times on the engine clock, as BGRA or I420, and a media player shows the
// newest one on a media texture. Files that are no pictures are refused.

#include "CameraCapture.h"
#include "MediaCaptureSupport.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "HAL/PlatformTime.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScopedSetting.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VirtualCameraDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
	constexpr int32 W = 64;
	constexpr int32 H = 48;

	FString ToFString(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

	double MeanDifference(const uint8* A, const uint8* B, int32 Count)
	{
		int64 Sum = 0;
		for (int32 I = 0; I < Count; ++I)
		{
			Sum += std::abs(int32(A[I]) - int32(B[I]));
		}
		return Count > 0 ? double(Sum) / Count : 1e9;
	}

	class VirtualCamera : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-camera");
			ASSERT_TRUE(Folder->IsValid());
			// Ten pictures at 10 a second, picture k all grey at luminance 20 k, stored losslessly;
			// ffmpeg's own BGRA decode of them; a QR code from qrencode and a red picture.
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -f lavfi -i \"nullsrc=s=64x48:r=10,geq=lum='N*20':cb=128:cr=128\" -frames:v 10 -c:v ffv1 -pix_fmt yuv420p counter.mkv"));
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -i counter.mkv -f rawvideo -pix_fmt bgra counter.bgra"));
			ASSERT_TRUE(Folder->Run("qrencode -o code.png -s 4 'vornic camera'"));
			ASSERT_TRUE(Folder->Run("ffmpeg -nostdin -y -f lavfi -i color=c=red:s=64x48 -frames:v 1 red.png"));
			ASSERT_TRUE(Folder->Run("convert code.png -depth 8 bgra:code.bgra"));
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}
		void SetUp() override
		{
			FVirtualCameraDevices::Get().RemoveAllDevices();
			World = MakeUnique<FTestWorld>();
		}
		void TearDown() override
		{
			World.Reset();
			FVirtualCameraDevices::Get().RemoveAllDevices();
		}
		static FVirtualCameraDesc Desc(const TCHAR* Name, const TCHAR* Id)
		{
			FVirtualCameraDesc D;
			D.Name = Name;
			D.Id = Id;
			return D;
		}
		static FString File(const char* Name) { return ToFString(Folder->Path(Name)); }

		static VornicTests::FScratchFolder* Folder;
		TUniquePtr<FTestWorld> World;
	};
	VornicTests::FScratchFolder* VirtualCamera::Folder = nullptr;
}

TEST_F(VirtualCamera, AVideoCameraDeliversTheVideosFramesInOrderAtTheirTimes)
{
	ASSERT_TRUE(FVirtualCameraDevices::Get().AddVideoDevice(Desc(TEXT("Counter"), TEXT("counter")), File("counter.mkv")));
	const std::string Reference = Folder->Read("counter.bgra");
	ASSERT_EQ(Reference.size(), size_t(10 * W * H * 4));

	struct FSeen
	{
		uint64 Number;
		double Source;
		double Taken;
		double Mean;
	};
	TArray<FSeen> Seen;
	FCameraCapture Camera;
	double Started = 0.0;
	ASSERT_TRUE(Camera.Open(TEXT("counter"), FCameraCaptureParams(),
		[&](const FCameraFrame& Frame)
		{
			ASSERT_EQ(Frame.Width, W);
			ASSERT_EQ(Frame.Height, H);
			const int32 Picture = static_cast<int32>((Frame.FrameNumber - 1) % 10);
			Seen.Add({Frame.FrameNumber, Frame.SourceTime.GetTotalSeconds(), Frame.Timestamp.GetTotalSeconds() - Started,
				MeanDifference(Frame.Data.GetData(), reinterpret_cast<const uint8*>(Reference.data()) + Picture * W * H * 4, W * H * 4)});
		}));
	EXPECT_EQ(Camera.GetDeviceInfo().FrameRate, 10.f);
	EXPECT_EQ(Camera.GetDeviceInfo().Url, TEXT("vidcap://counter"));
	EXPECT_FALSE(Camera.GetLatestFrameRef().FrameNumber != 0);
	Started = FPlatformTime::Seconds();
	ASSERT_TRUE(Camera.Start());
	World->TickFor(1.45f);

	// Frames 1..15: the video's pictures 0..9 at their times, then from the start again; each taken
	// in the first engine frame at or after its time, and each ffmpeg's own picture.
	ASSERT_EQ(Seen.Num(), 15);
	for (int32 I = 0; I < Seen.Num(); ++I)
	{
		EXPECT_EQ(Seen[I].Number, uint64(I + 1));
		EXPECT_NEAR(Seen[I].Source, (I % 10) / 10.0, 1e-3) << I;
		EXPECT_GE(Seen[I].Taken, I / 10.0 - 1e-6) << I;
		EXPECT_LT(Seen[I].Taken, I / 10.0 + 1.0 / 60.0 + 1e-3) << I;
		EXPECT_LT(Seen[I].Mean, 0.5) << I;
	}

	// Stopped: no frames and the camera's time waits.
	Camera.Stop();
	World->TickFor(1.0f);
	EXPECT_EQ(Seen.Num(), 15);
	ASSERT_TRUE(Camera.Start());
	World->TickFor(0.1f);
	EXPECT_EQ(Seen.Last().Number, 16u);
}

TEST_F(VirtualCamera, FramesComeAsI420PlanesAtARequestedSize)
{
	ASSERT_TRUE(FVirtualCameraDevices::Get().AddVideoDevice(Desc(TEXT("Counter"), TEXT("")), File("counter.mkv")));
	FCameraCaptureParams Params;
	Params.Format = ECameraFrameFormat::I420;
	Params.Width = 65; // odd: chroma planes of 32 x 24
	Params.Height = 49;
	FCameraCapture Camera;
	TArray<int32> Luma;
	ASSERT_TRUE(Camera.Open(TEXT("COUNTER"), Params,
		[&Luma](const FCameraFrame& Frame)
		{
			ASSERT_EQ(Frame.Format, ECameraFrameFormat::I420);
			ASSERT_EQ(Frame.GetChromaWidth(), 32);
			ASSERT_EQ(Frame.GetChromaHeight(), 24);
			ASSERT_EQ(Frame.Data.Num(), 65 * 49 + 2 * 32 * 24);
			Luma.Add(Frame.GetPlaneY()[24 * 65 + 32]);
			EXPECT_NEAR(Frame.GetPlaneU()[12 * 32 + 16], 128, 2);
			EXPECT_NEAR(Frame.GetPlaneV()[12 * 32 + 16], 128, 2);
		}));
	ASSERT_TRUE(Camera.Start());
	World->TickFor(0.95f);
	ASSERT_EQ(Luma.Num(), 10);
	// Picture k's luminance is 20 k; video black (below 16) comes back as 16.
	for (int32 K = 0; K < 10; ++K)
	{
		EXPECT_NEAR(Luma[K], FMath::Max(20 * K, 16), 2) << K;
	}
	// The latest frame is kept for polling.
	FCameraFrame Latest;
	ASSERT_TRUE(Camera.GetLatestFrame(Latest));
	EXPECT_EQ(Latest.FrameNumber, 10u);
}

TEST_F(VirtualCamera, AnImageCameraShowsItsImagesInTurn)
{
	FVirtualCameraDesc Badge = Desc(TEXT("Badge"), TEXT("badge"));
	Badge.FrameRate = 10.f;
	Badge.SecondsPerImage = 0.5f;
	ASSERT_TRUE(FVirtualCameraDevices::Get().AddImageDevice(Badge, {File("code.png"), File("red.png")}));
	const std::string Code = Folder->Read("code.bgra");
	ASSERT_EQ(Code.size(), size_t(116 * 116 * 4));

	TArray<FCameraFrame> Frames;
	FCameraCapture Camera;
	ASSERT_TRUE(Camera.Open(TEXT("Badge"), FCameraCaptureParams(), [&Frames](const FCameraFrame& Frame) { Frames.Add(Frame); }));
	EXPECT_EQ(Camera.GetWidth(), 116); // the first image's size
	ASSERT_TRUE(Camera.Start());
	World->TickFor(1.25f);
	ASSERT_EQ(Frames.Num(), 13);
	// Frames 0..4 the code (ImageMagick's own pixels), 5..9 the red picture scaled up, then the code.
	for (int32 I = 0; I < Frames.Num(); ++I)
	{
		const FCameraFrame& F = Frames[I];
		ASSERT_EQ(F.Data.Num(), 116 * 116 * 4);
		if ((I / 5) % 2 == 0)
		{
			EXPECT_EQ(MeanDifference(F.Data.GetData(), reinterpret_cast<const uint8*>(Code.data()), F.Data.Num()), 0.0) << I;
		}
		else
		{
			const uint8* Middle = F.Data.GetData() + (58 * 116 + 58) * 4;
			EXPECT_NEAR(Middle[2], 255, 2) << I;
			EXPECT_NEAR(Middle[1], 0, 2) << I;
			EXPECT_NEAR(Middle[0], 0, 2) << I;
		}
		EXPECT_NEAR(F.SourceTime.GetTotalSeconds(), I / 10.0, 1e-6);
	}
}

TEST_F(VirtualCamera, AMediaPlayerShowsTheCameraOnAMediaTexture)
{
	ASSERT_TRUE(FVirtualCameraDevices::Get().AddVideoDevice(Desc(TEXT("Counter"), TEXT("counter")), File("counter.mkv")));
	TArray<FMediaCaptureDeviceInfo> Cameras;
	MediaCaptureSupport::EnumerateVideoCaptureDevices(Cameras);
	ASSERT_EQ(Cameras.Num(), 1);
	EXPECT_EQ(Cameras[0].DisplayName, TEXT("Counter"));
	EXPECT_EQ(Cameras[0].Type, EMediaCaptureDeviceType::Webcam);

	UMediaPlayer* Player = NewObject<UMediaPlayer>(GetTransientPackage());
	UMediaTexture* Texture = NewObject<UMediaTexture>(GetTransientPackage());
	Player->AddToRoot();
	Texture->AddToRoot();
	Texture->SetMediaPlayer(Player);
	EXPECT_FALSE(Player->OpenUrl(TEXT("vidcap://nowhere")));
	ASSERT_TRUE(Player->OpenUrl(Cameras[0].Url));
	World->Tick();
	EXPECT_TRUE(Player->IsPlaying());
	EXPECT_FALSE(Player->SupportsSeeking());
	EXPECT_EQ(Player->GetVideoTrackDimensions(), FIntPoint(W, H));
	World->TickFor(0.55f);

	// The renderer's view of the texture: the newest picture (number 5, luminance 100), with a
	// serial that moves with every new frame.
	int32 TW = 0;
	int32 TH = 0;
	const TArray<uint8>* Pixels = nullptr;
	uint64 Serial = 0;
	ASSERT_TRUE(Texture->GetDynamicPixelsBGRA(TW, TH, Pixels, Serial));
	ASSERT_EQ(TW, W);
	ASSERT_EQ(TH, H);
	const std::string Reference = Folder->Read("counter.bgra");
	EXPECT_LT(MeanDifference(Pixels->GetData(), reinterpret_cast<const uint8*>(Reference.data()) + 5 * W * H * 4, W * H * 4), 0.5);
	World->TickFor(0.1f);
	uint64 Later = 0;
	ASSERT_TRUE(Texture->GetDynamicPixelsBGRA(TW, TH, Pixels, Later));
	EXPECT_GT(Later, Serial);

	// Paused: the picture stays.
	Player->Pause();
	World->TickFor(0.3f);
	uint64 Paused = 0;
	ASSERT_TRUE(Texture->GetDynamicPixelsBGRA(TW, TH, Pixels, Paused));
	EXPECT_EQ(Paused, Later);
	Player->Close();
	Player->RemoveFromRoot();
	Texture->RemoveFromRoot();
}

TEST_F(VirtualCamera, FilesThatAreNoPicturesAndBadRequestsAreRefused)
{
	FVirtualCameraDevices& Cameras = FVirtualCameraDevices::Get();
	const std::string Png = Folder->Read("red.png");
	ASSERT_TRUE(Folder->Write("text.png", "words, not pixels\n"));
	ASSERT_TRUE(Folder->Write("cut.png", Png.substr(0, Png.size() / 2)));
	ASSERT_TRUE(Folder->Write("noise.mp4", std::string(8192, '\x33')));
	for (const char* Name : {"text.png", "cut.png", "missing.png", "counter.mkv"})
	{
		EXPECT_FALSE(Cameras.AddImageDevice(Desc(TEXT("Bad"), TEXT("bad")), {File("red.png"), File(Name)})) << Name;
	}
	for (const char* Name : {"noise.mp4", "missing.mp4"})
	{
		EXPECT_FALSE(Cameras.AddVideoDevice(Desc(TEXT("Bad"), TEXT("bad")), File(Name))) << Name;
	}
	FVirtualCameraDesc Fast = Desc(TEXT("Fast"), TEXT("fast"));
	Fast.FrameRate = 1000.f;
	FVirtualCameraDesc NotANumber = Desc(TEXT("NaN"), TEXT("nan"));
	NotANumber.SecondsPerImage = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(Cameras.AddImageDevice(Fast, {File("red.png")}));
	EXPECT_FALSE(Cameras.AddImageDevice(NotANumber, {File("red.png")}));
	EXPECT_FALSE(Cameras.AddImageDevice(Desc(TEXT(""), TEXT("x")), {File("red.png")}));
	EXPECT_FALSE(Cameras.AddImageDevice(Desc(TEXT("None"), TEXT("none")), {}));
	EXPECT_EQ(Cameras.GetDevices().Num(), 0);
	ASSERT_TRUE(Cameras.AddImageDevice(Desc(TEXT("Red"), TEXT("red")), {File("red.png")}));
	EXPECT_FALSE(Cameras.AddImageDevice(Desc(TEXT("Other"), TEXT("RED")), {File("red.png")}));

	// Opening what is not there, or a size out of range.
	FCameraCapture Camera;
	EXPECT_FALSE(Camera.Open(TEXT("nowhere"), FCameraCaptureParams()));
	FCameraCaptureParams Huge;
	Huge.Width = 100000;
	EXPECT_FALSE(Camera.Open(TEXT("red"), Huge));
	EXPECT_FALSE(Camera.Start());

	// A camera removed while capturing stops.
	int32 Frames = 0;
	ASSERT_TRUE(Camera.Open(TEXT("red"), FCameraCaptureParams(), [&Frames](const FCameraFrame&) { ++Frames; }));
	ASSERT_TRUE(Camera.Start());
	World->TickFor(0.2f);
	const int32 Before = Frames;
	EXPECT_GT(Before, 4);
	ASSERT_TRUE(Cameras.RemoveDevice(TEXT("Red")));
	World->TickFor(0.2f);
	EXPECT_EQ(Frames, Before);
	EXPECT_FALSE(Camera.IsCapturing());
}

// The largest side of a camera's pictures and of a video's frames, the images of a camera and its
// frame rate are settings: lowered, they refuse what the defaults take.
TEST_F(VirtualCamera, SidesImagesAndFrameRatesPastTheirSettingsAreRefused)
{
	FVirtualCameraDevices& Cameras = FVirtualCameraDevices::Get();
	{
		const VornicTests::FScopedSetting Side(TEXT("Media"), TEXT("MaxDimension"), TEXT("32"));
		EXPECT_FALSE(Cameras.AddImageDevice(Desc(TEXT("Red"), TEXT("red")), {File("red.png")})) << "64 x 48 is past 32";
		EXPECT_FALSE(Cameras.AddVideoDevice(Desc(TEXT("Counter"), TEXT("counter")), File("counter.mkv"))) << "its decoder refuses 64 x 48 frames";
	}
	{
		const VornicTests::FScopedSetting Images(TEXT("Media"), TEXT("MaxCameraImages"), TEXT("2"));
		EXPECT_FALSE(Cameras.AddImageDevice(Desc(TEXT("Three"), TEXT("three")), {File("red.png"), File("code.png"), File("red.png")}));
		EXPECT_TRUE(Cameras.AddImageDevice(Desc(TEXT("Two"), TEXT("two")), {File("red.png"), File("code.png")}));
	}
	{
		const VornicTests::FScopedSetting Rate(TEXT("Media"), TEXT("MaxCameraFrameRate"), TEXT("20"));
		FVirtualCameraDesc Fast = Desc(TEXT("Fast"), TEXT("fast"));
		Fast.FrameRate = 30.f;
		EXPECT_FALSE(Cameras.AddImageDevice(Fast, {File("red.png")}));
	}
	// Within the defaults all of them are taken.
	ASSERT_TRUE(Cameras.AddImageDevice(Desc(TEXT("Red"), TEXT("red")), {File("red.png")}));
	FVirtualCameraDesc Thirty = Desc(TEXT("Thirty"), TEXT("thirty"));
	Thirty.FrameRate = 30.f;
	EXPECT_TRUE(Cameras.AddImageDevice(Thirty, {File("red.png")}));
	EXPECT_TRUE(Cameras.AddVideoDevice(Desc(TEXT("Counter"), TEXT("counter")), File("counter.mkv")));
}

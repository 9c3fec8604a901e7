// The director camera renders numbered PNG frames of the scene at the asked size after its warm-up,
// steps the main animation one frame per picture and asks the application to exit at the end.
#include "../Play/PlayTestWorld.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicDirectorCameraCharacter.h"
#include "System/VornicDirectorCameraRun.h"
#include "Engine/GameEngine.h"
#include "Framework/Notifications/NotificationManager.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "Misc/Paths.h"
#include "RendererTestScene.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Tools/VornicPanoramaCapture.h"
#include "UnrealClient.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace VornicPlayTests;

namespace
{
	bool PngCheckAccepts(const FString& Path)
	{
		const std::string Command = std::string("pngcheck -q '") + TCHAR_TO_UTF8(*Path) + "' >/dev/null 2>&1";
		return std::system(Command.c_str()) == 0;
	}

	class DirectorCameraTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			Play = std::make_unique<FPlayWorld>();
			World = Play->GetWorld();
			Play->Test->GetEngine()->GameViewport = Play->Viewport;
			Play->Viewport->SetViewportSize(FVector2D(320, 240));
			RendererTest::BuildCubeScene(World);
			Play->MakeMainDocument();
			Folder = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("DirectorFrames"));
			IFileManager::Get().DeleteDirectory(*Folder, false, true);
			IFileManager::Get().MakeDirectory(*Folder, true);
			ResetEngineExitRequest();
		}
		void TearDown() override
		{
			FScreenshotRequest::Reset();
			GIsHighResScreenshot = false;
			Play.reset();
			if (!Folder.IsEmpty())
			{
				IFileManager::Get().DeleteDirectory(*Folder, false, true);
			}
			ResetEngineExitRequest();
		}

		// Starts the director camera standing 400 cm before the cube, looking at it.
		AVornicDirectorCameraCharacter* Start(int32 StartFrame, int32 EndFrame)
		{
			FVornicDirectorCameraData& Settings = Play->GameState->DirectorCameraData;
			Settings.OutputFolder = Folder;
			Settings.StartFrame = StartFrame;
			Settings.EndFrame = EndFrame;
			Settings.RenderWidth = 200;
			Settings.RenderHeight = 150;
			Settings.FOV = 60.0f;
			Play->GameState->StartData.bHasStartView = true;
			Play->LocalController->SetNavigationType(ENavigationMode::eDirectorCamera, FVector(-400, 0, 0), FQuat::Identity);
			return Cast<AVornicDirectorCameraCharacter>(Play->LocalController->GetPawn());
		}

		// A node of the main package that a camera id names.
		AVornicTransformNode* CameraNode(const FVector& At)
		{
			AVornicTransformNode* Node = World->SpawnActor<AVornicTransformNode>(At, FRotator::ZeroRotator);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID)->AddEntity(FVornicEntityRef(Node));
			return Node;
		}

		// Frames until the camera asked to exit (at most Limit frames).
		int32 RunToExit(int32 Limit)
		{
			int32 Frames = 0;
			while (!IsEngineExitRequested() && Frames < Limit)
			{
				Play->Tick(1.0f / 30.0f);
				++Frames;
			}
			return Frames;
		}

		std::unique_ptr<FPlayWorld> Play;
		UWorld* World = nullptr;
		FString Folder;
	};
}

TEST(DirectorCameraFrames, FramePathsUseForwardSlashesAndSixDigits)
{
	EXPECT_EQ(AVornicDirectorCameraCharacter::GetFramePath(TEXT("C:\\out"), 7), TEXT("C:/out/Vornic000007.png"));
	EXPECT_EQ(AVornicDirectorCameraCharacter::GetFramePath(TEXT("/tmp/f/"), 123456), TEXT("/tmp/f/Vornic123456.png"));
}

TEST_F(DirectorCameraTest, StillSceneWritesEndFramePlusOnePicturesOfTheSceneThenExits)
{
	FSlateNotificationManager::Get().SetAllowNotifications(true);
	AVornicDirectorCameraCharacter* Camera = Start(0, 2);
	ASSERT_NE(Camera, nullptr);
	// No pop-up notification may land in a frame; the view takes the asked field of view.
	EXPECT_FALSE(FSlateNotificationManager::Get().AreNotificationsAllowed());
	ASSERT_NE(Play->LocalController->PlayerCameraManager, nullptr);
	EXPECT_FLOAT_EQ(Play->LocalController->PlayerCameraManager->GetFOVAngle(), 60.0f);
	FSlateNotificationManager::Get().SetAllowNotifications(true);
	// Nothing is written during the warm-up.
	Play->TickFor(1.0f, 1.0f / 30.0f);
	EXPECT_FALSE(Camera->IsWarmupDone());
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 0)));
	RunToExit(200);
	ASSERT_TRUE(IsEngineExitRequested());
	for (int32 Frame = 0; Frame <= 2; ++Frame)
	{
		const FString Path = AVornicDirectorCameraCharacter::GetFramePath(Folder, Frame);
		ASSERT_TRUE(IFileManager::Get().FileExists(*Path)) << TCHAR_TO_UTF8(*Path);
		EXPECT_TRUE(PngCheckAccepts(Path)) << TCHAR_TO_UTF8(*Path);
		const FRenderedImage Image = RendererTest::ReadPng(Path);
		ASSERT_TRUE(Image.IsValid());
		EXPECT_EQ(Image.Size, FIntPoint(200, 150));
		// The red cube stands in the middle of the view.
		EXPECT_GT(RendererTest::Fraction(Image, 0.4f, 0.4f, 0.6f, 0.9f, RendererTest::IsRed), 0.2f);
	}
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 3)));
}

TEST_F(DirectorCameraTest, AnimatedSceneStepsTheMainAnimationWithinItsRange)
{
	AVornicAnimationSequence* Sequence = World->SpawnActor<AVornicAnimationSequence>();
	ASSERT_NE(Sequence, nullptr);
	Sequence->SetFullRange(0, 100);
	Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID)->SetMainAnimation(Sequence);
	AVornicDirectorCameraCharacter* Camera = Start(10, 12);
	ASSERT_NE(Camera, nullptr);
	EXPECT_EQ(Camera->GetFrameIndex(), 10);
	Play->TickFor(AVornicDirectorCameraCharacter::WarmupSeconds + 0.05f, 1.0f / 30.0f);
	ASSERT_TRUE(Camera->IsWarmupDone());
	RunToExit(10);
	ASSERT_TRUE(IsEngineExitRequested());
	EXPECT_NEAR(Sequence->GetCurrentFrame(), 13.0f, 1e-3f);
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 9)));
	for (int32 Frame : {10, 11, 12})
	{
		EXPECT_TRUE(PngCheckAccepts(AVornicDirectorCameraCharacter::GetFramePath(Folder, Frame))) << Frame;
	}
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 13)));

	// An end frame beyond the animation is cut to its end.
	ResetEngineExitRequest();
	Sequence->SetFullRange(0, 14);
	AVornicDirectorCameraCharacter* Second = Start(13, 1000);
	ASSERT_NE(Second, nullptr);
	Play->TickFor(AVornicDirectorCameraCharacter::WarmupSeconds + 0.05f, 1.0f / 30.0f);
	RunToExit(10);
	ASSERT_TRUE(IsEngineExitRequested());
	EXPECT_TRUE(PngCheckAccepts(AVornicDirectorCameraCharacter::GetFramePath(Folder, 14)));
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 15)));
}

TEST_F(DirectorCameraTest, CameraIdsPlaceTheCameraAndThe360ModeVisitsEveryNodeThenExits)
{
	ASSERT_NE(Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID), nullptr);
	AVornicTransformNode* Nodes[] = {CameraNode(FVector(-400, 0, 0)), CameraNode(FVector(0, 400, 0)), CameraNode(FVector(400, 0, 0))};
	auto IsOn = [](const AVornicDirectorCameraCharacter* Camera, const AVornicTransformNode* Node) {
		return Camera->FPSCameraComponent->GetAttachParent() == Node->GetRootComponent();
	};
	FVornicDirectorCameraData& Settings = Play->GameState->DirectorCameraData;

	// One id: the camera sits on that node from the start.
	Settings.CameraIds = {Nodes[1]->GetEntityGuid()};
	AVornicDirectorCameraCharacter* Single = Start(0, 0);
	ASSERT_NE(Single, nullptr);
	EXPECT_TRUE(IsOn(Single, Nodes[1]));
	EXPECT_TRUE(Single->FPSCameraComponent->GetRelativeRotation().Equals(FRotator(-90.0, 0.0, 90.0), 1e-3));

	// An id that names no camera refuses the run: its frames would not be the ones asked for.
	Settings.CameraIds = {Nodes[1]->GetEntityGuid(), FVornicGUID::Generate(UVornicData::MainPackageID)};
	ResetEngineExitRequest();
	AVornicDirectorCameraCharacter* Unknown = Start(0, 0);
	ASSERT_NE(Unknown, nullptr);
	EXPECT_TRUE(IsEngineExitRequested());
	EXPECT_EQ(FPlatformMisc::GetRequestedExitCode(), FVornicDirectorCameraRun::RefusedStatus);
	Play->TickFor(AVornicDirectorCameraCharacter::WarmupSeconds + 0.1f, 1.0f / 30.0f);
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 0)));

	// 360 mode: the cameras are visited in order; a frame range plays no part in it.
	Settings.CameraIds = {Nodes[0]->GetEntityGuid(), Nodes[1]->GetEntityGuid(), Nodes[2]->GetEntityGuid()};
	Settings.bRender360 = true;
	Settings.StartFrame = 3;
	Settings.EndFrame = 7;
	for (int32 Run = 0; Run < 2; ++Run)
	{
		// A second director camera in the same process starts its own visit.
		SCOPED_TRACE(Run);
		ResetEngineExitRequest();
		Play->LocalController->SetNavigationType(ENavigationMode::eDirectorCamera360, FVector(-400, 0, 0), FQuat::Identity);
		AVornicDirectorCameraCharacter* Camera = Cast<AVornicDirectorCameraCharacter>(Play->LocalController->GetPawn());
		ASSERT_NE(Camera, nullptr);
		ASSERT_EQ(Camera->cams.Num(), 3);
		EXPECT_FALSE(IsOn(Camera, Nodes[0]));
		Play->TickFor(AVornicDirectorCameraCharacter::WarmupSeconds + 0.05f, 1.0f / 30.0f);
		EXPECT_TRUE(IsOn(Camera, Nodes[0]));
		EXPECT_TRUE(Camera->FPSCameraComponent->GetRelativeRotation().Equals(FRotator(90.0, 0.0, 90.0), 1e-3));
		EXPECT_EQ(Camera->GetFrameIndex(), 1);
		// The frame after each step collects garbage and clears the flag; the capture content moves on.
		Play->Tick(1.0f / 30.0f);
		EXPECT_FALSE(Camera->render360);
		Camera->onCaptureDone({}, {});
		EXPECT_TRUE(IsOn(Camera, Nodes[1]));
		EXPECT_TRUE(Camera->render360);
		Camera->onCaptureDone({}, {});
		EXPECT_TRUE(IsOn(Camera, Nodes[2]));
		EXPECT_FALSE(IsEngineExitRequested());
		Camera->onCaptureDone({}, {});
		EXPECT_TRUE(IsEngineExitRequested());
		// No picture is written by the pawn itself in 360 mode.
		EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 0)));
	}
}

TEST_F(DirectorCameraTest, TheLevels360CaptureWritesAPanoramaOfEachVisitedNodeAndTheRunExits)
{
	ASSERT_NE(Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID), nullptr);
	TArray<FVornicGUID> Ids;
	// Before the red cube (the image's centre looks along +X), and beside it on its sunlit side (it is
	// seen a quarter turn to the right, along +Y).
	for (const FVector& At : {FVector(-400, 0, 50), FVector(0, -400, 50)})
	{
		Ids.Add(CameraNode(At)->GetEntityGuid());
	}
	AVornicPanoramaCapture* Capture = World->SpawnActor<AVornicPanoramaCapture>();
	ASSERT_NE(Capture, nullptr);
	FVornicDirectorCameraData& Settings = Play->GameState->DirectorCameraData;
	Settings.CameraIds = Ids;
	Settings.bRender360 = true;
	Settings.OutputFolder = Folder;
	Settings.RenderWidth = 256;
	Settings.RenderHeight = 128;
	Play->LocalController->SetNavigationType(ENavigationMode::eDirectorCamera360, FVector(-400, 0, 0), FQuat::Identity);
	ASSERT_NE(Cast<AVornicDirectorCameraCharacter>(Play->LocalController->GetPawn()), nullptr);
	RunToExit(200);
	ASSERT_TRUE(IsEngineExitRequested());
	EXPECT_EQ(Capture->GetNumCaptures(), 2);

	// The share of the cube's pixels (red, lit or in shade) in the columns [From, To) of the
	// panorama's middle rows.
	const auto RedShare = [](const FRenderedImage& Image, float From, float To) {
		return RendererTest::Fraction(Image, From, 0.4f, To, 0.6f, [](const FLinearColor& C) { return C.R > 0.02f && C.R > 3.0f * C.G && C.R > 3.0f * C.B; });
	};
	for (int32 Frame = 0; Frame < 2; ++Frame)
	{
		const FString Path = AVornicDirectorCameraCharacter::GetFramePath(Folder, Frame);
		ASSERT_TRUE(IFileManager::Get().FileExists(*Path)) << TCHAR_TO_UTF8(*Path);
		EXPECT_TRUE(PngCheckAccepts(Path)) << TCHAR_TO_UTF8(*Path);
		const FRenderedImage Image = RendererTest::ReadPng(Path);
		ASSERT_TRUE(Image.IsValid());
		EXPECT_EQ(Image.Size, FIntPoint(256, 128));
	}
	// From before the cube it lies ahead, at the centre; from beside it, a quarter turn to the right.
	const FRenderedImage Ahead = RendererTest::ReadPng(AVornicDirectorCameraCharacter::GetFramePath(Folder, 0));
	EXPECT_GT(RedShare(Ahead, 0.45f, 0.55f), 0.1f);
	EXPECT_LT(RedShare(Ahead, 0.7f, 0.8f), 0.05f);
	const FRenderedImage Beside = RendererTest::ReadPng(AVornicDirectorCameraCharacter::GetFramePath(Folder, 1));
	EXPECT_GT(RedShare(Beside, 0.7f, 0.8f), 0.1f);
	EXPECT_LT(RedShare(Beside, 0.45f, 0.55f), 0.05f);
	EXPECT_FALSE(IFileManager::Get().FileExists(*AVornicDirectorCameraCharacter::GetFramePath(Folder, 2)));
}

TEST_F(DirectorCameraTest, A360RunWithoutACameraEndsAsAtTheEndOfItsListOnItsFirstFrame)
{
	FVornicDirectorCameraData& Settings = Play->GameState->DirectorCameraData;
	Settings.bRender360 = true;
	Settings.OutputFolder = Folder;
	// No camera named, or only one the scene does not have.
	const TArray<FVornicGUID> Lists[] = {{}, {FVornicGUID::Generate(UVornicData::MainPackageID)}};
	for (const TArray<FVornicGUID>& Ids : Lists)
	{
		SCOPED_TRACE(Ids.Num());
		ResetEngineExitRequest();
		Settings.CameraIds = Ids;
		Play->LocalController->SetNavigationType(ENavigationMode::eDirectorCamera360, FVector(-400, 0, 0), FQuat::Identity);
		AVornicDirectorCameraCharacter* Camera = Cast<AVornicDirectorCameraCharacter>(Play->LocalController->GetPawn());
		ASSERT_NE(Camera, nullptr);
		// Not refused at the start: the warm-up runs, and the first rendering frame finds no camera.
		EXPECT_FALSE(IsEngineExitRequested());
		Play->TickFor(1.0f, 1.0f / 30.0f);
		EXPECT_FALSE(IsEngineExitRequested());
		EXPECT_LT(RunToExit(30), 30);
		ASSERT_TRUE(IsEngineExitRequested());
		EXPECT_EQ(FPlatformMisc::GetRequestedExitCode(), 0);
		EXPECT_EQ(Camera->GetFrameIndex(), 0);
		EXPECT_FALSE(Camera->render360);
	}
}

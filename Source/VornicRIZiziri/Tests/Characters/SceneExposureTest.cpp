// The scene exposure: the game viewport's frames publish the exposure their player view was drawn
// with, read at the start of the next frame; a picture of no viewport leaves it.
#include "../Play/PlayTestWorld.h"
#include "RendererTestScene.h"

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/PostProcessVolume.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "Settings/VornicRenderInfo.h"
#include "UnrealClient.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

TEST(SceneExposure, TheGameViewportsFramesPublishTheExposureOfThePlayersView)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	FPlayWorld Play;
	RendererTest::BuildCubeScene(Play.GetWorld());
	Play.Viewport->SetViewportSize(FVector2D(160, 90));
	GEngine->GameViewport = Play.Viewport;
	struct FRestore
	{
		~FRestore()
		{
			GEngine->GameViewport = nullptr;
			FVornicSceneExposure::Publish(1.0f);
		}
	} Restore;
	Play.GameState->StartData.bHasStartView = true;
	Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(-400, 0, 92), FQuat::Identity);
	// Two stops of exposure compensation everywhere.
	APostProcessVolume* Volume = Play.GetWorld()->SpawnActor<APostProcessVolume>();
	Volume->bUnbound = true;
	Volume->Settings.bOverride_AutoExposureBias = true;
	Volume->Settings.AutoExposureBias = 2.0f;
	FVornicSceneExposure::Publish(1.0f);
	ASSERT_EQ(FVornicSceneExposure::Get(), 1.0f);

	const auto Frame = [&Play] {
		const FString Path = FPaths::ScreenShotDir() / TEXT("scene_exposure.png");
		FScreenshotRequest::RequestScreenshot(Path, false, false);
		Play.Tick();
		IFileManager::Get().Delete(*Path);
	};
	// The first frame is drawn with the exposure; the next one publishes it.
	Frame();
	Frame();
	EXPECT_NEAR(FVornicSceneExposure::Get(), 0.15f * 4.0f, 1e-5f);

	// A picture drawn for no viewport (a capture's) publishes nothing.
	Volume->Settings.AutoExposureBias = 0.0f;
	FSceneViewFamily Capture = RendererTest::MakeFamily(Play.GetWorld(), RendererTest::CubeSceneView(FIntPoint(32, 32)), FIntPoint(32, 32));
	FSceneViewStateInterface CaptureState;
	Capture.Views[0].State = &CaptureState;
	FRenderedImage Image;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(Capture, Image));
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(Capture, Image));
	EXPECT_NEAR(CaptureState.GetPreExposure(), 0.15f, 1e-5f);
	EXPECT_NEAR(FVornicSceneExposure::Get(), 0.15f * 4.0f, 1e-5f);
}

// What the player of a play world sees, for picture tests of screens drawn over a scene: the cube
// scene on the game viewport as the desktop player sees it, screenshots of the viewport with its
// widgets, and how much of a region changed between two.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "RendererTestScene.h"

#include "Characters/VornicController.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "UnrealClient.h"

namespace VornicViewportShots
{
	// The next frame of the viewport with its widgets; kept under $VORNIC_RENDER_TEST_OUTPUT as Name.
	inline FRenderedImage Shot(VornicPlayTests::FPlayWorld& Play, const TCHAR* Name)
	{
		const FString Path = FPaths::ScreenShotDir() / FString(Name) + TEXT(".png");
		FScreenshotRequest::RequestScreenshot(Path, true, false);
		Play.Tick();
		FRenderedImage Picture = RendererTest::ReadPng(Path);
		IFileManager::Get().Delete(*Path);
		RendererTest::Dump(Picture, Name);
		return Picture;
	}

	// The standard cube scene on a 960 x 540 game viewport, seen by the desktop player from its
	// start; the viewport is the engine's while this lives.
	struct FViewedScene
	{
		FViewedScene()
		{
			RendererTest::BuildCubeScene(Play.GetWorld());
			Play.Viewport->SetViewportSize(FVector2D(960, 540));
			GEngine->GameViewport = Play.Viewport;
			Play.GameState->StartData.bHasStartView = true;
			Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(-400, 0, 92), FQuat::Identity);
			Play.Tick();
		}
		~FViewedScene() { GEngine->GameViewport = nullptr; }
		FRenderedImage Shot(const TCHAR* Name) { return VornicViewportShots::Shot(Play, Name); }

		VornicPlayTests::FPlayWorld Play;
	};

	// The share of pixels in the rectangle (fractions of the picture) whose colour differs between
	// two pictures of one size.
	inline float Changed(const FRenderedImage& A, const FRenderedImage& B, float X0, float Y0, float X1, float Y1)
	{
		int32 Count = 0;
		int32 Differ = 0;
		for (int32 Y = int32(Y0 * A.Size.Y); Y < int32(Y1 * A.Size.Y); ++Y)
		{
			for (int32 X = int32(X0 * A.Size.X); X < int32(X1 * A.Size.X); ++X)
			{
				const FLinearColor P = A.At(X, Y);
				const FLinearColor Q = B.At(X, Y);
				Differ += FMath::Abs(P.R - Q.R) + FMath::Abs(P.G - Q.G) + FMath::Abs(P.B - Q.B) > 0.1f ? 1 : 0;
				++Count;
			}
		}
		return Count > 0 ? float(Differ) / float(Count) : 0.f;
	}
}

// The game viewport with a stereo device on: both eyes are drawn side by side from their own
// places, and the device's pass onto the back buffer works on the drawn pictures.
#include "Engine/GameEngine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "Rendering/RenderGraph.h"
#include "RendererTestScene.h"
#include "StereoRendering.h"
#include "Tests/EngineTestFixture.h"
#include "UnrealClient.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	// Eyes 40 cm apart (to see the shift), each half of the picture; the pass swaps the halves so
	// that the test can tell the device's work from the engine's.
	class FSwappingStereoDevice : public IStereoRendering
	{
	public:
		bool IsStereoEnabled() const override { return true; }
		bool EnableStereo(bool bStereo) override { return bStereo; }
		void AdjustViewRect(int32 ViewIndex, int32& X, int32& Y, uint32& SizeX, uint32& SizeY) const override
		{
			(void)Y;
			SizeX /= 2;
			X += ViewIndex * int32(SizeX);
			(void)SizeY;
		}
		void CalculateStereoViewOffset(const int32 ViewIndex, FRotator& ViewRotation, const float WorldToMeters, FVector& ViewLocation) override
		{
			(void)WorldToMeters;
			ViewLocation += ViewRotation.RotateVector(FVector(0, ViewIndex == 0 ? -20.0 : 20.0, 0));
		}
		FMatrix GetStereoProjectionMatrix(const int32 ViewIndex) const override
		{
			(void)ViewIndex;
			return FSceneView::MakePerspective(70.f, FIntPoint(160, 240), GNearClippingPlane);
		}
		void RenderTexture_RenderThread(FRDGBuilder& GraphBuilder, FRDGTexture* BackBuffer, FRDGTexture* SrcTexture, FVector2D WindowSize) const override
		{
			(void)WindowSize;
			const int32 Half = SrcTexture->Desc.Extent.X / 2;
			for (int32 Eye = 0; Eye < 2; ++Eye)
			{
				FRHICopyTextureInfo Copy;
				Copy.Size = FIntVector(Half, SrcTexture->Desc.Extent.Y, 1);
				Copy.SourcePosition = FIntVector(Eye * Half, 0, 0);
				Copy.DestPosition = FIntVector((1 - Eye) * Half, 0, 0);
				AddCopyTexturePass(GraphBuilder, SrcTexture, BackBuffer, Copy);
			}
		}
	};
}

TEST(Stereo, BothEyesAreDrawnAndGoThroughTheDevicePass)
{
	if (!EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	TUniquePtr<FTestWorld> TestWorld = MakePlayableWorld();
	BuildCubeScene(TestWorld->GetWorld());
	ASSERT_NE(AddViewportPlayer(*TestWorld, CubeSceneView(FIntPoint(320, 240)), 70.f), nullptr);
	TestWorld->GetEngine()->GameViewport->SetViewportSize(FVector2D(320, 240));
	TestWorld->Tick();
	TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Slot = GetEngineStereoRenderingDevice();
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe> Previous = Slot;
	Slot = MakeShared<FSwappingStereoDevice, ESPMode::ThreadSafe>();
	FRenderedImage Shot;
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda([&Shot](int32 W, int32 H, const TArray<FColor>& Colors) {
		Shot.Size = FIntPoint(W, H);
		for (const FColor& C : Colors)
		{
			Shot.Pixels.Add(FLinearColor::FromSRGBColor(C));
		}
	});
	const FString Path = FPaths::ConvertRelativePathToFull(FPaths::ProjectIntermediateDir() / TEXT("stereo-test.png"));
	FScreenshotRequest::RequestScreenshot(Path, false, false);
	TestWorld->Tick();
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);
	Slot = Previous;
	IFileManager::Get().Delete(*Path);
	ASSERT_TRUE(Shot.IsValid());
	Dump(Shot, TEXT("Stereo"));
	// Each half holds a whole view of the cube, the two seen from places 40 cm apart: the device
	// swapped them, so the right eye's view (cube further left) is now on the left.
	auto CubeCentre = [&Shot](float X0, float X1) {
		double Sum = 0.0;
		int32 Count = 0;
		for (int32 Y = Shot.Size.Y / 3; Y < Shot.Size.Y * 2 / 3; ++Y)
		{
			for (int32 X = int32(X0 * Shot.Size.X); X < int32(X1 * Shot.Size.X); ++X)
			{
				if (IsRed(Shot.At(X, Y)))
				{
					Sum += X;
					++Count;
				}
			}
		}
		return Count > 0 ? Sum / Count / Shot.Size.X - X0 : -1.0;
	};
	const double Left = CubeCentre(0.f, 0.5f);
	const double Right = CubeCentre(0.5f, 1.f);
	ASSERT_GT(Left, 0.0);
	ASSERT_GT(Right, 0.0);
	EXPECT_LT(Left, Right - 0.01);
}

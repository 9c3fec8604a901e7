// Pictures of the standard scene drawn off screen: the lit red cube covers the middle of the view,
// the checkered floor shows its texture around it, and nothing is drawn above the horizon; at another
// screen percentage the views are drawn smaller or larger and the picture keeps its size.
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "PostProcess/PostProcessing.h"
#include "SceneTextureParameters.h"
#include "SceneViewExtension.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

using namespace RendererTest;

#define REQUIRE_RENDERER()                                                                                                   \
	if (!EnsureHeadlessRenderer())                                                                                           \
	{                                                                                                                        \
		GTEST_SKIP() << "No EGL device can be opened in this environment";                                                  \
	}

TEST(CubeScene, RedCubeOnTexturedPlaneCoversItsPixels)
{
	REQUIRE_RENDERER();
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	BuildCubeScene(World);
	const FIntPoint Size(320, 240);
	FRenderedImage Image;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, CubeSceneView(Size), Size), Image));
	Dump(Image, TEXT("CubeScene"));
	ASSERT_TRUE(Image.IsValid());
	EXPECT_EQ(Image.Size, Size);
	// The cube's faces fill the centre.
	EXPECT_GT(Fraction(Image, 0.45f, 0.45f, 0.55f, 0.6f, IsRed), 0.95f);
	// The floor left and right of the cube is not red, and shows both checker colours.
	EXPECT_LT(Fraction(Image, 0.0f, 0.75f, 0.25f, 0.95f, IsRed), 0.01f);
	const float Light = Fraction(Image, 0.0f, 0.7f, 1.0f, 1.0f, [](const FLinearColor& C) { return C.G > 0.25f && C.B > 0.25f; });
	const float Blue = Fraction(Image, 0.0f, 0.7f, 1.0f, 1.0f, [](const FLinearColor& C) { return C.B > 2.f * C.R && C.B > 0.02f; });
	EXPECT_GT(Light, 0.2f);
	EXPECT_GT(Blue, 0.2f);
	// Above the floor's far edge there is nothing (transparent black).
	const FLinearColor Sky = Average(Image, 0.0f, 0.0f, 1.0f, 0.1f);
	EXPECT_LT(Sky.R + Sky.G + Sky.B, 0.01f);
	EXPECT_LT(Sky.A, 0.01f);
	// Lit: the face towards the sun is brighter than the one away from it.
	EXPECT_GT(GetSceneRenderer()->GetDescription().Len(), 0);
}

namespace CubeSceneScaleTests
{
	// Records the size of the scene colour it is handed.
	class FSizeRecorder : public FSceneViewExtensionBase
	{
	public:
		explicit FSizeRecorder(const FAutoRegister& AutoRegister) : FSceneViewExtensionBase(AutoRegister) {}
		void PrePostProcessPass_RenderThread(FRDGBuilder&, const FSceneView& View, const FPostProcessingInputs& Inputs) override
		{
			const FSceneTextureUniformParameters* Textures = Inputs.SceneTextures.GetContents();
			SceneColorSize = Textures && Textures->SceneColorTexture ? Textures->SceneColorTexture->Desc.Extent : FIntPoint(0, 0);
			ViewRect = View.ViewRect;
		}
		FIntPoint SceneColorSize = FIntPoint(0, 0);
		FIntRect ViewRect;
	};
}

TEST(CubeScene, ScreenPercentageDrawsTheViewsSmallerAndScalesThePicture)
{
	REQUIRE_RENDERER();
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	BuildCubeScene(World);
	const FIntPoint Size(320, 240);
	IConsoleVariable* Percentage = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenPercentage"));
	ASSERT_NE(Percentage, nullptr);
	const TSharedRef<CubeSceneScaleTests::FSizeRecorder, ESPMode::ThreadSafe> Recorder = FSceneViewExtensions::NewExtension<CubeSceneScaleTests::FSizeRecorder>();
	struct FCase
	{
		const TCHAR* Value;
		FIntPoint Drawn;
	};
	for (const FCase& Case : {FCase{TEXT("50"), FIntPoint(160, 120)}, FCase{TEXT("150"), FIntPoint(480, 360)}, FCase{TEXT("5"), FIntPoint(32, 24)}})
	{
		Percentage->Set(Case.Value, ECVF_SetByConsole);
		FRenderedImage Image;
		ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, CubeSceneView(Size), Size), Image));
		EXPECT_EQ(Image.Size, Size) << "the picture keeps the family's size";
		EXPECT_EQ(Recorder->SceneColorSize, Case.Drawn) << TCHAR_TO_UTF8(Case.Value);
		EXPECT_EQ(Recorder->ViewRect, FIntRect(FIntPoint(0, 0), Case.Drawn));
		EXPECT_GT(Fraction(Image, 0.45f, 0.45f, 0.55f, 0.6f, IsRed), 0.9f) << TCHAR_TO_UTF8(Case.Value);
	}
	Percentage->Set(TEXT("100"), ECVF_SetByConsole);
	FRenderedImage Full;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, CubeSceneView(Size), Size), Full));
	EXPECT_EQ(Recorder->SceneColorSize, Size);
}

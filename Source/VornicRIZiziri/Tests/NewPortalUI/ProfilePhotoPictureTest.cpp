// The profile panel's photo drawn by the UI renderer: a known picture (red, green, blue and yellow
// quarters) in the panel's round photo brush shows its quarters inside the circle and nothing in
// the corners outside it.
#include "../Play/PlayTestWorld.h"
#include "RendererTestScene.h"

#include "Components/Image.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"
#include "ImageUtils.h"
#include "Slate/WidgetRenderer.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

TEST(ProfilePhotoPicture, ThePhotoIsDrawnWithItsPixelsInsideItsCircle)
{
	// The skip comes before Slate, the play world and the render target are made, so a machine
	// without a usable device leaves nothing behind to tear down.
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	// Remembers whether Slate was already running. The same flag guards the shutdown at the end,
	// so an application that somebody else created stays up.
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	{
		// The inner block ends before the shutdown below, so the play world and the widget
		// renderer are destroyed while Slate still exists.
		FPlayWorld Play;
		UTexture2D* Photo = FImageUtils::ImportFileAsTexture2D(TEXT(VORNIC_SOURCE_DIR "/Engine/UMG/RenderTests/Fixtures/quadrants.png"));
		ASSERT_NE(Photo, nullptr);
		UVornicNewPortalProfilePanel* Panel = CreateWidget<UVornicNewPortalProfilePanel>(Play.LocalController);
		ASSERT_NE(Panel, nullptr);
		ASSERT_TRUE(Panel->EnsureLayoutBuilt());
		Panel->SetPhoto(Photo);
		ASSERT_NE(Panel->PhotoImage, nullptr);

		// The photo's brush at its 84-unit size: a circle of radius 42.
		UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(FVector2D(84.0, 84.0), TF_Bilinear, false);
		FWidgetRenderer Renderer(false, true);
		Renderer.DrawWidget(Target, Panel->PhotoImage->TakeWidget(), 1.f, FVector2D(84.0, 84.0), 0.f);
		ASSERT_EQ(Renderer.GetNumWrites(), 1);
		FRenderedImage Picture;
		Picture.Size = FIntPoint(Target->SizeX, Target->SizeY);
		Picture.Pixels = Target->GetPixels();
		RendererTest::Dump(Picture, TEXT("profile_photo"));
		// Builds a test for one colour. Want is captured by value because the returned lambda
		// outlives the temporary it is given. A channel may be off by less than 0.1 and alpha must
		// exceed 0.9, so (0.95, 0.05, 0, 1) counts as red and a half-transparent red does not.
		const auto Near = [](const FLinearColor& Want) {
			return [Want](const FLinearColor& C) { return FMath::Abs(C.R - Want.R) < 0.1f && FMath::Abs(C.G - Want.G) < 0.1f && FMath::Abs(C.B - Want.B) < 0.1f && C.A > 0.9f; };
		};
		// The four sampled squares stay clear of the seams, where filtering mixes two quarters,
		// and of the rim. This one spans pixels 21 to 37.8 of 84; its outer corner is 21 * 1.414 =
		// 29.7 from the centre, well within the radius of 42.
		EXPECT_GT(RendererTest::Fraction(Picture, 0.25f, 0.25f, 0.45f, 0.45f, Near(FLinearColor(1.f, 0.f, 0.f))), 0.95f);
		EXPECT_GT(RendererTest::Fraction(Picture, 0.55f, 0.25f, 0.75f, 0.45f, Near(FLinearColor(0.f, 1.f, 0.f))), 0.95f);
		EXPECT_GT(RendererTest::Fraction(Picture, 0.25f, 0.55f, 0.45f, 0.75f, Near(FLinearColor(0.f, 0.f, 1.f))), 0.95f);
		EXPECT_GT(RendererTest::Fraction(Picture, 0.55f, 0.55f, 0.75f, 0.75f, Near(FLinearColor(1.f, 1.f, 0.f))), 0.95f);
		// The square ends at pixel 8.4, so even its innermost point is 33.6 * 1.414 = 47.5 from
		// the centre. That is beyond the radius of 42, which is why the share of drawn pixels can
		// be compared with exactly zero.
		EXPECT_EQ(RendererTest::Fraction(Picture, 0.f, 0.f, 0.1f, 0.1f, [](const FLinearColor& C) { return C.A > 0.05f; }), 0.f) << "outside the circle";
		EXPECT_EQ(RendererTest::Fraction(Picture, 0.9f, 0.9f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.05f; }), 0.f);
	}
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}

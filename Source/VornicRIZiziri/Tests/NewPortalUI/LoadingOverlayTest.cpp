// The portal's loading overlay: its progress track and percent figure, the parts that animate while
// it shows, the ring texture every overlay turns, and the backdrop that takes the presses.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"

using namespace VornicNewPortalTests;

namespace
{
	class LoadingOverlay : public FPortalScreenTest
	{
	protected:
		UVornicNewPortalDesktopLoadingOverlay* MakeOverlay() const
		{
			UVornicNewPortalDesktopLoadingOverlay* Overlay =
				CreateWidget<UVornicNewPortalDesktopLoadingOverlay>(World(), UVornicNewPortalDesktopLoadingOverlay::StaticClass());
			Overlay->EnsureLayoutBuilt();
			return Overlay;
		}
		static FString Shown(const UTextBlock* Text) { return Text->GetText().ToString(); }
		static bool IsShown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }
	};

	// Alpha of the ring texture's pixel at column X, row Y.
	uint8 RingAlpha(UTexture2D* Ring, int32 X, int32 Y)
	{
		FByteBulkData& Bulk = Ring->GetPlatformData()->Mips[0].BulkData;
		const uint8* Data = static_cast<const uint8*>(Bulk.Lock(LOCK_READ_ONLY));
		const uint8 Alpha = Data[(Y * 256 + X) * 4 + 3];
		Bulk.Unlock();
		return Alpha;
	}
}

TEST_F(LoadingOverlay, ProgressIsClampedAndShownAsTrackWidthAndPercent)
{
	UVornicNewPortalDesktopLoadingOverlay* Overlay = MakeOverlay();
	EXPECT_FALSE(Overlay->IsShown());
	Overlay->Show(TEXT("Downloading"), true);
	EXPECT_TRUE(Overlay->IsShown());
	EXPECT_EQ(Shown(Overlay->CaptionText), TEXT("Downloading"));
	struct FCase
	{
		int32 Percent;
		const TCHAR* Text;
		float Width;
	};
	for (const FCase& Case : {FCase{150, TEXT("100%"), 460.f}, FCase{-5, TEXT("0%"), 0.f}, FCase{49, TEXT("49%"), 225.4f}, FCase{50, TEXT("50%"), 230.f}})
	{
		Overlay->SetProgress(Case.Percent);
		EXPECT_EQ(Shown(Overlay->PercentText), FString(Case.Text)) << Case.Percent;
		EXPECT_NEAR(Overlay->TrackFillSize->WidthOverride, Case.Width, 0.01f) << Case.Percent;
	}
	// Without progress the track and the figure go; the caption, ring and dot stay and animate.
	Overlay->Show(TEXT("Signing in"), false);
	EXPECT_FALSE(IsShown(Overlay->ProgressSection));
	EXPECT_FALSE(IsShown(Overlay->PercentText));
	EXPECT_NEAR(Overlay->TrackFillSize->WidthOverride, 0.f, 0.01f) << "a new showing starts from nothing";
	Overlay->SetText(TEXT("NoSuchKey"));
	EXPECT_EQ(Shown(Overlay->CaptionText), TEXT("NoSuchKey"));
}

TEST_F(LoadingOverlay, WhileShownTheRingTurnsTheLogoBobsTheDotPulsesAndTheShimmerSweeps)
{
	UVornicNewPortalDesktopLoadingOverlay* Overlay = MakeOverlay();
	ASSERT_NE(Overlay->RingImage, nullptr);
	ASSERT_NE(Overlay->RingTexture, nullptr);
	EXPECT_EQ(Overlay->RingTexture, UVornicNewPortalDesktopLoadingOverlay::GetSpinnerRingTexture()) << "one ring for every overlay";
	ASSERT_TRUE(Overlay->AddToViewport());
	Overlay->Show(TEXT("Uploading"), true);
	TickSlate();
	// One frame of a quarter of the ring's 1.1 s turn, and as much of the 3 s bob, 1.2 s pulse and
	// 1.4 s sweep.
	Overlay->Show(TEXT("Uploading"), true);
	const float Step = 0.275f;
	FSlateApplication::Get().Tick(Step);
	ASSERT_NEAR(Overlay->AnimTime, Step, 0.0001f);
	EXPECT_NEAR(Overlay->RingImage->RenderTransform.Angle, 90.f, 0.01f);
	EXPECT_NEAR(Overlay->LogoTile->RenderTransform.Translation.Y, 3.0 * FMath::Cos(2.0 * UE_DOUBLE_PI * Step / 3.0) - 3.0, 0.001);
	EXPECT_NEAR(Overlay->PulseDot->GetRenderOpacity(), 0.675f + 0.325f * FMath::Cos(2.f * UE_PI * Step / 1.2f), 0.001f);
	EXPECT_NEAR(Overlay->ShimmerImage->RenderTransform.Translation.X, 700.0 * Step / 1.4 - 120.0, 0.01);
	// Showing again starts the turn over; hidden, nothing moves.
	Overlay->Show(TEXT("Uploading"), true);
	EXPECT_NEAR(Overlay->RingImage->RenderTransform.Angle, 0.f, 0.01f);
	Overlay->Hide();
	FSlateApplication::Get().Tick(Step);
	EXPECT_NEAR(Overlay->RingImage->RenderTransform.Angle, 0.f, 0.01f);
	Overlay->RemoveFromParent();
}

TEST_F(LoadingOverlay, TheRingIsABandBrightJustBeforeTheTopAndFaintAfterIt)
{
	UTexture2D* Ring = UVornicNewPortalDesktopLoadingOverlay::GetSpinnerRingTexture();
	ASSERT_NE(Ring, nullptr);
	EXPECT_EQ(Ring->GetSizeX(), 256);
	EXPECT_EQ(Ring->GetSizeY(), 256);
	EXPECT_FALSE(Ring->SRGB);
	// Inside and outside the band: clear. On the band: bright left of the top, faint right of it
	// (the turn goes clockwise from the top) and half way between at the bottom.
	EXPECT_EQ(RingAlpha(Ring, 128, 128), 0);
	EXPECT_EQ(RingAlpha(Ring, 128, 0), 0);
	const uint8 BeforeTop = RingAlpha(Ring, 120, 4);
	const uint8 AfterTop = RingAlpha(Ring, 136, 4);
	const uint8 Bottom = RingAlpha(Ring, 128, 251);
	EXPECT_GT(BeforeTop, 200);
	EXPECT_LT(AfterTop, 10);
	EXPECT_GT(Bottom, AfterTop);
	EXPECT_LT(Bottom, BeforeTop);
}

TEST_F(LoadingOverlay, TheBackdropTakesEveryPressSoNothingBelowIsClicked)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	Show(Root);
	int32 Selections = 0;
	Root->OnItemSelected.AddLambda([&Selections](const FVornicNewPortalItemData&) { ++Selections; });
	Root->ShowLoading(TEXT("Working"), false);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	TickSlate();
	EXPECT_EQ(Selections, 0);
	Root->HideLoading();
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	EXPECT_EQ(Selections, 1);
}

TEST_F(LoadingOverlay, WithoutProgressTheShimmerRestsAndAClearedIconStaysUntilTheNextBuild)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopLoadingOverlay* Overlay = Root->LoadingOverlay;
	ASSERT_TRUE(Overlay && Overlay->ShimmerImage && Overlay->LogoImage);
	Show(Root);
	Root->ShowLoading(TEXT("Signing in"), false);
	const FVector2D Resting = Overlay->ShimmerImage->RenderTransform.Translation;
	FSlateApplication::Get().Tick(0.5f);
	EXPECT_GT(Overlay->AnimTime, 0.f);
	EXPECT_EQ(Overlay->ShimmerImage->RenderTransform.Translation, Resting) << "no track, no sweep";

	// The root's progress is a fraction, kept within 0..1.
	Root->ShowLoading(TEXT("Uploading"), true);
	Root->SetLoadingProgress(1.7f);
	EXPECT_EQ(Shown(Overlay->PercentText), TEXT("100%"));
	Root->SetLoadingProgress(0.255f);
	EXPECT_EQ(Shown(Overlay->PercentText), TEXT("26%"));

	// The branding's icon replaces the logo; clearing it leaves the picture as it is.
	UTexture2D* Icon = UTexture2D::CreateTransient(16, 16);
	Root->SetLoadingIcon(Icon);
	EXPECT_EQ(Overlay->LogoImage->GetBrush().GetResourceObject(), Icon);
	EXPECT_EQ(Overlay->LogoImage->GetBrush().GetImageSize(), FVector2D(48.0, 48.0));
	Root->SetLoadingIcon(nullptr);
	EXPECT_EQ(Overlay->LogoImage->GetBrush().GetResourceObject(), Icon);
	EXPECT_EQ(Root->BrandingLoadingIcon, nullptr);
	Root->HideLoading();
	EXPECT_FALSE(Overlay->IsShown());
	Root->RemoveFromParent();
}

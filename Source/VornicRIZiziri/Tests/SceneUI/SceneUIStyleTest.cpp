// The shell's generated textures read back texel by texel, and its fills under both palettes.
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "RHIResources.h"

#include <gtest/gtest.h>

namespace
{
	// The member order B, G, R, A matches the bytes of a PF_B8G8R8A8 texel, so four bytes read in
	// sequence fill the struct by aggregate initialisation. Reordering the members would silently
	// swap colours in the tests that use it.
	struct FTexel
	{
		uint8 B, G, R, A;
	};

	// Reads the CPU-side copy of mip 0, so no rendering is needed. Nothing is range-checked here:
	// the texture must be non-null and X and Y must lie inside it.
	FTexel TexelAt(const UTexture2D* Texture, int32 X, int32 Y)
	{
		const TArray<uint8>& Bytes = Texture->GetPlatformData()->Mips[0].BulkData.GetData();
		// Rows are tightly packed at four bytes a texel. In a texture 64 wide, texel (32, 2)
		// starts at byte 4 * (2 * 64 + 32) = 640.
		const int32 At = 4 * (Y * Texture->GetSizeX() + X);
		return {Bytes[At], Bytes[At + 1], Bytes[At + 2], Bytes[At + 3]};
	}
}

TEST(SceneUIStyle, NoTextureIsMadeAtASizeOfZeroOrLess)
{
	EXPECT_EQ(FVornicSceneUIStyle::MakeColorWheelTexture(0), nullptr);
	EXPECT_EQ(FVornicSceneUIStyle::MakeRadialGlowTexture(FLinearColor::White, -4), nullptr);
	// One bad dimension is enough: the width of 64 is valid here and only the height is zero.
	EXPECT_EQ(FVornicSceneUIStyle::MakeFloorGridTexture(0.3f, 64, 0), nullptr);
	EXPECT_EQ(FVornicSceneUIStyle::MakeScanGlowTexture(FLinearColor::White, 0, 32), nullptr);
	EXPECT_EQ(FVornicSceneUIStyle::MakeDashedRingTexture(FLinearColor::White, 0, 4.f, 8), nullptr);
}

TEST(SceneUIStyle, TheColourWheelIsWhiteInTheMiddleRedAtTheTopAndClearInTheCorners)
{
	UTexture2D* Wheel = FVornicSceneUIStyle::MakeColorWheelTexture(64);
	ASSERT_NE(Wheel, nullptr);
	EXPECT_EQ(Wheel->GetSizeX(), 64);
	// The wheel is flagged as linear, unlike the dashed ring and the loader backdrop below, whose
	// SRGB flag must be set.
	EXPECT_FALSE(Wheel->SRGB);
	EXPECT_EQ(Wheel->Filter, TF_Bilinear);
	EXPECT_EQ(Wheel->GetResourceUpdateCount(), 1);
	const FTexel Corner = TexelAt(Wheel, 0, 0);
	// The uint8 members are promoted to int before adding, so the sum cannot wrap and is zero only
	// when all four bytes are.
	EXPECT_EQ(Corner.R + Corner.G + Corner.B + Corner.A, 0);
	const FTexel Centre = TexelAt(Wheel, 32, 32);
	EXPECT_GT(Centre.R, 240);
	EXPECT_GT(Centre.G, 240);
	EXPECT_GT(Centre.B, 240);
	EXPECT_EQ(Centre.A, 255);
	// Two texels in from the top edge on the middle column: saturated red, fully covered.
	const FTexel Top = TexelAt(Wheel, 32, 2);
	EXPECT_GT(Top.R, 230);
	EXPECT_LT(Top.G, 60);
	EXPECT_LT(Top.B, 60);
	EXPECT_EQ(Top.A, 255);
	// The rim fades over one texel: partly covered at the radius, clear just beyond it.
	EXPECT_GT(TexelAt(Wheel, 32, 1).A, 0);
	// Together with the check above, this demands a value strictly between clear and full, so a
	// hard-edged rim would fail.
	EXPECT_LT(TexelAt(Wheel, 32, 1).A, 255);
	EXPECT_EQ(TexelAt(Wheel, 32, 0).A, 0);
}

TEST(SceneUIStyle, ADashedRingWithoutDashesIsClearAndWithDashesHasGaps)
{
	// Zero dashes is a valid request, unlike a zero size: the result is a real texture with
	// nothing drawn on it.
	UTexture2D* None = FVornicSceneUIStyle::MakeDashedRingTexture(FLinearColor::White, 32, 4.f, 0);
	ASSERT_NE(None, nullptr);
	EXPECT_TRUE(None->SRGB);
	for (int32 Y = 0; Y < 32; ++Y)
	{
		for (int32 X = 0; X < 32; ++X)
		{
			// ASSERT leaves the test at the first lit texel and prints its position, instead of
			// reporting up to 1024 failures.
			ASSERT_EQ(TexelAt(None, X, Y).A, 0) << X << "," << Y;
		}
	}
	UTexture2D* Dashed = FVornicSceneUIStyle::MakeDashedRingTexture(FLinearColor::White, 64, 4.f, 4);
	int32 Lit = 0;
	int32 Dark = 0;
	// Around the ring's radius (C - T = 28) every texel is on a dash or in a gap.
	for (int32 Step = 0; Step < 360; ++Step)
	{
		const double Angle = Step * 3.14159265358979 / 180.0;
		// Step 0 lands on texel (60, 32). The coordinates run from 4 to 60, so the clamp does not
		// alter any sample; it only keeps the lookup inside the texture if the numbers are
		// changed.
		const int32 X = FMath::Clamp(int32(32.0 + 28.0 * std::cos(Angle)), 0, 63);
		const int32 Y = FMath::Clamp(int32(32.0 + 28.0 * std::sin(Angle)), 0, 63);
		(TexelAt(Dashed, X, Y).A > 128 ? Lit : Dark) += 1;
	}
	// The circle is about 176 texels round, so the 360 samples hit some texels more than once. The
	// two limits add up to 160, which leaves 200 samples free for soft dash edges and for dashes
	// and gaps of unequal length.
	EXPECT_GT(Lit, 100);
	EXPECT_GT(Dark, 60);
}

TEST(SceneUIStyle, GradientsRunEndToEndAndRecolourInPlaceOnlyWithAResource)
{
	UTexture2D* Vertical = FVornicSceneUIStyle::MakeVerticalGradientTexture(FLinearColor(1.f, 0.f, 0.f, 1.f), FLinearColor(0.f, 0.f, 1.f, 1.f));
	ASSERT_NE(Vertical, nullptr);
	// The colour changes only from row to row, so a single column is enough.
	EXPECT_EQ(Vertical->GetSizeX(), 1);
	EXPECT_EQ(Vertical->GetSizeY(), 64);
	EXPECT_GT(TexelAt(Vertical, 0, 0).R, 250);
	EXPECT_GT(TexelAt(Vertical, 0, 63).B, 250);
	// Linear quantising: the middle of the gradient is half way in bytes too.
	EXPECT_NEAR(TexelAt(Vertical, 0, 31).R, 130, 2);

	// Both ends get the same green, so any row would show the new colour. Reading through the old
	// pointer afterwards proves that the existing texture was rewritten.
	FVornicSceneUIStyle::UpdateVerticalGradientTexture(Vertical, FLinearColor(0.f, 1.f, 0.f, 1.f), FLinearColor(0.f, 1.f, 0.f, 1.f));
	EXPECT_EQ(TexelAt(Vertical, 0, 0).G, 255);
	EXPECT_EQ(TexelAt(Vertical, 0, 0).R, 0);

	// A texture whose data never went to the renderer is left alone.
	UTexture2D* Fresh = UTexture2D::CreateTransient(1, 64, PF_B8G8R8A8);
	ASSERT_NE(Fresh, nullptr);
	FVornicSceneUIStyle::UpdateVerticalGradientTexture(Fresh, FLinearColor::White, FLinearColor::White);
	// White would have left 255 here, so a zero shows that the update skipped the texture.
	EXPECT_EQ(TexelAt(Fresh, 0, 0).R, 0);
	// There is nothing to read back for null; the call passes by returning without a crash.
	FVornicSceneUIStyle::UpdateVerticalGradientTexture(nullptr, FLinearColor::White, FLinearColor::White);

	UTexture2D* Horizontal = FVornicSceneUIStyle::MakeHorizontalGradientTexture(FLinearColor::Black, FLinearColor::White, FLinearColor::Black);
	ASSERT_NE(Horizontal, nullptr);
	EXPECT_EQ(Horizontal->GetSizeX(), 128);
	EXPECT_LT(TexelAt(Horizontal, 0, 0).R, 5);
	// Column 64 of 128 is the middle, where the second of the three colours peaks; the first and
	// last columns carry the outer two.
	EXPECT_GT(TexelAt(Horizontal, 64, 0).R, 250);
	EXPECT_LT(TexelAt(Horizontal, 127, 0).R, 5);
}

TEST(SceneUIStyle, GlowsPeakWhereTheyShouldAndFadeOut)
{
	UTexture2D* Glow = FVornicSceneUIStyle::MakeRadialGlowTexture(FLinearColor(1.f, 1.f, 1.f, 1.f), 32);
	EXPECT_GT(TexelAt(Glow, 16, 16).A, 200);
	// The middle of the left edge is a full radius of 16 texels from the centre, where the glow
	// must have run out.
	EXPECT_EQ(TexelAt(Glow, 0, 16).A, 0);
	UTexture2D* Scan = FVornicSceneUIStyle::MakeScanGlowTexture(FLinearColor(1.f, 1.f, 1.f, 1.f), 64, 100);
	// Strongest on the row at 32 % of the height, nothing on the top rows and at the side edges.
	uint8 Best = 0;
	// If every row were clear, this would stay at -1 and fail the row check below.
	int32 BestRow = -1;
	for (int32 Y = 0; Y < 100; ++Y)
	{
		// The strict comparison keeps the first of several equally bright rows.
		if (TexelAt(Scan, 32, Y).A > Best)
		{
			Best = TexelAt(Scan, 32, Y).A;
			BestRow = Y;
		}
	}
	EXPECT_NEAR(BestRow, 32, 1);
	EXPECT_EQ(TexelAt(Scan, 32, 0).A, 0);
	EXPECT_LT(TexelAt(Scan, 0, 32).A, 20);
	UTexture2D* Grid = FVornicSceneUIStyle::MakeFloorGridTexture(3.25f, 64, 64);
	ASSERT_NE(Grid, nullptr);
	// The horizon row is clear.
	EXPECT_LT(TexelAt(Grid, 32, 0).A, 3);
}

TEST(SceneUIStyle, TheLoaderBackdropRunsFromTheCardColourAtTheTopToTheDeepBackgroundInTheCorners)
{
	// The palette mode is shared state that outlives the test, so the value found here is put back
	// at the end.
	const bool bWasLight = FVornicNewPortalStyle::IsLightMode();
	for (const bool bLight : {false, true})
	{
		FVornicNewPortalStyle::SetLightMode(bLight);
		UTexture2D* Backdrop = FVornicSceneUIStyle::MakeLoaderBackdropTexture(64);
		ASSERT_NE(Backdrop, nullptr);
		EXPECT_TRUE(Backdrop->SRGB);
		uint8 Card[4];
		uint8 Deep[4];
		// The expected bytes go through EncodeTexel with its flag set to true, in line with the
		// texture's SRGB flag. They come out in B, G, R, A order, so index 2 is red and index 0 is
		// blue.
		FVornicSceneUIStyle::EncodeTexel(FVornicNewPortalStyle::Card(), true, Card);
		FVornicSceneUIStyle::EncodeTexel(FVornicNewPortalStyle::BgDeep(), true, Deep);
		const FTexel Top = TexelAt(Backdrop, 32, 0);
		const FTexel Corner = TexelAt(Backdrop, 63, 63);
		EXPECT_NEAR(Top.R, Card[2], 2) << bLight;
		EXPECT_NEAR(Top.B, Card[0], 2) << bLight;
		// The corner must match exactly because the gradient has already reached its end colour
		// there, while the top row is allowed to be two steps off.
		EXPECT_EQ(Corner.R, Deep[2]) << bLight;
		EXPECT_EQ(Corner.B, Deep[0]) << bLight;
	}
	FVornicNewPortalStyle::SetLightMode(bWasLight);
}

TEST(SceneUIStyle, TheFillsFollowThePaletteWithFixedAlpha)
{
	const bool bWasLight = FVornicNewPortalStyle::IsLightMode();
	FVornicNewPortalStyle::SetLightMode(false);
	// The colour is kept by value, so the palette can be switched before the two are compared.
	const FLinearColor Dark = FVornicSceneUIStyle::RailFill();
	FVornicNewPortalStyle::SetLightMode(true);
	const FLinearColor Light = FVornicSceneUIStyle::RailFill();
	EXPECT_FLOAT_EQ(FVornicSceneUIStyle::PanelFill().A, 0.97f);
	FVornicNewPortalStyle::SetLightMode(bWasLight);
	EXPECT_FLOAT_EQ(Dark.A, 0.95f);
	EXPECT_FLOAT_EQ(Light.A, 0.95f);
	EXPECT_NE(Dark.R, Light.R);
}

// The portal style: the palettes derived from the interface colours, the accent family under a
// branding colour, brushes, button styles, the progress ring, and the font sizes, script suffixes
// and line metrics, and the weights' faces.
#include "Engine/ContentRegistry.h"
#include "Engine/Font.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "StereoRendering.h"
#include "Styling/SlateTypes.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Templates/Casts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

namespace
{
	using FStyle = FVornicNewPortalStyle;

	// Converting with the sRGB curve and rounding to 8 bits lets a linear colour be compared with
	// a design token. Channels EE, F0 and F4 pack into 0xEEF0F4. Alpha is dropped, so callers that
	// care about it have to check it separately.
	uint32 SRGBHex(const FLinearColor& C)
	{
		const FColor S = C.ToFColor(true);
		return (uint32(S.R) << 16) | (uint32(S.G) << 8) | uint32(S.B);
	}

	// The style's modes, font scale and suffix are static, and MAIN_COLOR is a global, so a value
	// set in one test would still hold in the next. The fixture puts them back after each test; a
	// test that touches other global state has to undo that itself.
	class PortalStyle : public ::testing::Test
	{
	protected:
		// The fonts and flags are content assets; a font path that once failed to load stays absent
		// for the process, so every test sees the same scanned content.
		static void SetUpTestSuite()
		{
			if (!FContentRegistry::Get().IsScanned())
			{
				FContentRegistry::Get().Scan();
				FContentRegistry::Get().InstallAssetLoader();
			}
		}
		// gtest runs this even when a failed ASSERT has left the test body early, so the resets
		// belong here and not at the end of each test.
		void TearDown() override
		{
			FStyle::SetLightMode(false);
			FStyle::SetVRShell(false);
			FStyle::SetUserFontScale(1.f);
			FStyle::SetUIFontSuffix(FString());
			MAIN_COLOR = SavedMain;
		}
		// gtest builds a new fixture object for each test, so this initializer reads the colour
		// before the body can replace it.
		FLinearColor SavedMain = MAIN_COLOR;
	};

	// A head-mounted display drawing in stereo.
	struct FPortalStyleStereo : IStereoRendering
	{
		bool IsStereoEnabled() const override { return bOn; }
		// Assigns and returns the new state in one expression; the argument is what the caller
		// gets back.
		bool EnableStereo(bool bStereo) override { return bOn = bStereo; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
		bool bOn = true;
	};

	// Bytes of a texture's first mip, BGRA.
	TArray<FColor> Pixels(UTexture2D* Texture)
	{
		// Expects an uncompressed texture with four bytes per pixel. The result is row by row, so
		// in a 64 wide texture the pixel at column x, row y is at y * 64 + x. Blue and red are
		// swapped on reading because FColor takes red first.
		TArray<FColor> Out;
		const FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
		const uint8* Data = static_cast<const uint8*>(Bulk.LockReadOnly());
		for (int64 I = 0; I + 3 < Bulk.GetBulkDataSize(); I += 4)
		{
			Out.Add(FColor(Data[I + 2], Data[I + 1], Data[I], Data[I + 3]));
		}
		Bulk.Unlock();
		return Out;
	}
}

TEST_F(PortalStyle, BothPalettesMatchTheirTokenTables)
{
	struct FToken
	{
		const char* Name;
		// A getter and not a colour, because the value depends on the mode that is set when it is
		// called; a stored colour would freeze one palette for both passes.
		FLinearColor (*Get)();
		uint32 Light, Dark;
	};
	const FToken Tokens[] = {
		{"Bg", &FStyle::Bg, 0xEEF0F4, 0x0A0B0E}, {"BgDeep", &FStyle::BgDeep, 0xE2E6EC, 0x07080A}, {"Card", &FStyle::Card, 0xFFFFFF, 0x141518},
		{"CardInset", &FStyle::CardInset, 0xF1F3F6, 0x0E0F12}, {"ThumbTop", &FStyle::ThumbTop, 0xD3D8E1, 0x2A2B2D}, {"Chrome", &FStyle::Chrome, 0xFFFFFF, 0x0F1013},
		{"Surface", &FStyle::Surface, 0xF4F6F9, 0x101217}, {"Surface2", &FStyle::Surface2, 0xF4F6F9, 0x101217}, {"Surface3", &FStyle::Surface3, 0xEEF1F5, 0x14161A},
		{"Surface4", &FStyle::Surface4, 0xE4E8EE, 0x1C1E23}, {"SurfaceHover", &FStyle::SurfaceHover, 0xE9EDF2, 0x16181D}, {"Well", &FStyle::Well, 0xE6E9EE, 0x1B1D21},
		{"AvatarBg", &FStyle::AvatarBg, 0xE6E9EE, 0x1D1F24}, {"Text", &FStyle::Text, 0x14181F, 0xF4F5F7}, {"Text1", &FStyle::Text1, 0x1D222B, 0xEFF0F2},
		{"Text2", &FStyle::Text2, 0x2C333D, 0xE0E1E3}, {"Text3", &FStyle::Text3, 0x3D4550, 0xC8C9CB}, {"Text4", &FStyle::Text4, 0x55606E, 0xADAEAF},
		{"Text5", &FStyle::Text5, 0x667080, 0x9A9A9C}, {"Text6", &FStyle::Text6, 0x7A8390, 0x7A7B7C}, {"Text7", &FStyle::Text7, 0x8B939F, 0x6B6C6D},
		{"Text8", &FStyle::Text8, 0x9AA1AC, 0x5F6060},
	};
	for (const bool bLight : {true, false})
	{
		// Must come before the getters are called, as they answer for the current mode.
		FStyle::SetLightMode(bLight);
		for (const FToken& Token : Tokens)
		{
			const FLinearColor C = Token.Get();
			EXPECT_EQ(SRGBHex(C), bLight ? Token.Light : Token.Dark) << Token.Name << (bLight ? " light" : " dark");
			// Compared on its own because the packed hex value carries no alpha.
			EXPECT_EQ(C.A, 1.f) << Token.Name;
		}
	}
}

TEST_F(PortalStyle, TheAccentFollowsTheBrandingAndIsClampedBordersMixTowardsTheText)
{
	MAIN_COLOR = FLinearColor(1.f, 0.5f, 0.2f, 1.f);
	// The expected values fit a 5% lift: 0.5 becomes 0.525 and 0.2 becomes 0.21, while red would
	// reach 1.05 and is held at 1.
	EXPECT_EQ(FStyle::AccentHi(), FLinearColor(1.f, 0.525f, 0.21f, 1.f));
	EXPECT_EQ(FStyle::AccentLo().R, 0.85f);
	// Still the fixed colour although MAIN_COLOR was just changed, so this accent does not follow
	// the branding.
	EXPECT_EQ(FStyle::VornicAccent(), FLinearColor(FColor(0xF3, 0xC2, 0x4E)));
	EXPECT_EQ(FStyle::AccentA(0.3f).A, 0.3f);

	// The strength runs from the surface colour at 0 to 60% of the way to the text colour at 1,
	// never the full text colour. Stating the expectation through Surface() and Text() makes it
	// hold in either palette.
	EXPECT_EQ(FStyle::Border(0.f), FStyle::Surface());
	const FLinearColor Full = FStyle::Border(1.f);
	EXPECT_NEAR(Full.R, FStyle::Surface().R + 0.6f * (FStyle::Text().R - FStyle::Surface().R), 1e-6f);
	EXPECT_EQ(Full.A, 1.f);
}

TEST_F(PortalStyle, ButtonsArePillsOnlyFromRadius999AndGhostsDrawNothingUntilHovered)
{
	const FButtonStyle Pill = FStyle::ButtonStyle(FLinearColor::Red, FLinearColor::Green, FLinearColor::Blue, 999.f, FLinearColor::White,
		FLinearColor::Black, 1.f);
	EXPECT_EQ(Pill.Normal.OutlineSettings.RoundingType, ESlateBrushRoundingType::HalfHeightRadius);
	EXPECT_EQ(Pill.Pressed.OutlineSettings.Color.GetSpecifiedColor(), FLinearColor::Black);
	// One below the pill threshold: 998 has to survive as a literal corner radius.
	const FButtonStyle Fixed = FStyle::ButtonStyle(FLinearColor::Red, FLinearColor::Green, FLinearColor::Blue, 998.f, FLinearColor::White,
		FLinearColor::Black, 1.f);
	EXPECT_EQ(Fixed.Hovered.OutlineSettings.RoundingType, ESlateBrushRoundingType::FixedRadius);
	EXPECT_EQ(Fixed.Hovered.OutlineSettings.CornerRadii.X, 998.f);
	EXPECT_EQ(FStyle::GhostButtonStyle(8.f).Normal.DrawAs, ESlateBrushDrawType::NoDrawType);
	EXPECT_EQ(FStyle::SliderStyle().BarThickness, 6.f);
}

TEST_F(PortalStyle, TheProgressRingFillsClockwiseFromTwelve)
{
	// Pure red, so that filled pixels can be told from the rest of the ring by red 255 and green
	// 0.
	const FLinearColor Fill(1.f, 0.f, 0.f, 1.f);
	// Counts the filled pixels, and those of them in the top right quadrant, of a 64 by 64 ring.
	// Both outputs are reset first, so the same variables can be passed again.
	auto CountFilled = [](UTexture2D* Ring, int32& OutRing, int32& OutTopRight)
	{
		OutRing = 0;
		OutTopRight = 0;
		const TArray<FColor> P = Pixels(Ring);
		for (int32 I = 0; I < P.Num(); ++I)
		{
			if (P[I].A > 0 && P[I].R == 255 && P[I].G == 0)
			{
				++OutRing;
				// Index 1320 is column 40, row 20, so it counts as top right: column at least 32,
				// row below 32.
				OutTopRight += (I % 64) >= 32 && (I / 64) < 32 ? 1 : 0;
			}
		}
	};
	int32 Full = 0, TopRight = 0;
	UTexture2D* None = FStyle::MakeProgressRingTexture(0.f, Fill, 4.f);
	ASSERT_NE(None, nullptr);
	CountFilled(None, Full, TopRight);
	EXPECT_EQ(Full, 0);
	CountFilled(FStyle::MakeProgressRingTexture(1.f, Fill, 4.f), Full, TopRight);
	EXPECT_GT(Full, 0);
	int32 Quarter = 0;
	CountFilled(FStyle::MakeProgressRingTexture(0.25f, Fill, 4.f), Quarter, TopRight);
	// Equality means that no filled pixel lies outside the top right quadrant. A fill that started
	// elsewhere or ran anticlockwise would break it.
	EXPECT_EQ(Quarter, TopRight);
	// The tolerance absorbs the pixels cut by the ends of the arc.
	EXPECT_NEAR(float(Quarter) / float(Full), 0.25f, 0.02f);
	// Thickness 1 or less leaves a ring about one pixel wide: nothing is opaque at radius 28.
	const TArray<FColor> Thin = Pixels(FStyle::MakeProgressRingTexture(1.f, Fill, 0.5f));
	// Row 32, column 60: 28 pixels to the right of the centre. The next check looks two pixels
	// further out.
	EXPECT_EQ(Thin[32 * 64 + 32 + 28].A, 0);
	EXPECT_GT(Thin[32 * 64 + 32 + 30].A, 0);
}

TEST_F(PortalStyle, LaunchAndCollaborationQueriesFollowTheShell)
{
	EXPECT_TRUE(FStyle::SecondaryLaunchAvailable(true));
	EXPECT_EQ(FStyle::PrimaryLaunchIcon(), FName(TEXT("monitor")));
	FStyle::SetVRShell(true);
	// The same argument gives the opposite answer once the VR shell is on, and false is what makes
	// the secondary launch available there.
	EXPECT_FALSE(FStyle::SecondaryLaunchAvailable(true));
	EXPECT_TRUE(FStyle::SecondaryLaunchAvailable(false));
	EXPECT_EQ(FStyle::SecondaryLaunchIcon(), FName(TEXT("eye-dashed")));

	FVornicNewPortalItemData Item;
	EXPECT_TRUE(FStyle::CollaborationAvailable(Item));
	// A default item allows collaboration, so this state alone is what turns it off.
	Item.SyncState = EVornicNewPortalSyncState::LocalOnly;
	EXPECT_FALSE(FStyle::CollaborationAvailable(Item));
}

TEST_F(PortalStyle, FontSizesScriptsAndLineMetrics)
{
	FStyle::SetUserFontScale(1.3f);
	// A plain product would be 14 * 1.3 = 18.2, so the user scale is not the only thing that
	// decides the size.
	EXPECT_EQ(FStyle::Font(14.f).Size, 16);
	EXPECT_EQ(FStyle::Font(1.f).Size, 1);
	FStyle::SetUserFontScale(1.f);
	EXPECT_EQ(FStyle::IconFont(16.f).Size, 12);
	{
		FStyle::FFontScaleScope Outer(2.f);
		{
			// A scale of 0 counts as 1 and replaces the outer 2; multiplying the two would have
			// given 2. Each destructor puts back the scale that was in force before its scope.
			FStyle::FFontScaleScope Inner(0.f);
			EXPECT_EQ(FStyle::GetContextFontScale(), 1.f);
		}
		EXPECT_EQ(FStyle::GetContextFontScale(), 2.f);
	}
	EXPECT_EQ(FStyle::GetContextFontScale(), 1.f);

	// Region and letter case do not matter: "UK" is the Ukrainian language code and gets Cyrillic.
	// Traditional Chinese shares the "SC" suffix, Persian is kept apart from Arabic, and an empty
	// suffix stands for the default font.
	const TPair<const TCHAR*, const TCHAR*> Suffixes[] = {{TEXT("zh-Hant-TW"), TEXT("SC")}, {TEXT("pt-BR"), TEXT("")}, {TEXT("UK"), TEXT("Cyrillic")},
		{TEXT("fa"), TEXT("Persian")}, {TEXT("ar-EG"), TEXT("Arabic")}, {TEXT(""), TEXT("")}};
	for (const auto& Case : Suffixes)
	{
		EXPECT_EQ(FStyle::FontSuffixForCulture(Case.Key), Case.Value) << TCHAR_TO_UTF8(Case.Key);
	}
	// One Cyrillic letter after Latin text is enough to choose "ru". Han characters alone give
	// "zh", while kana gives "ja". U+FEFC is an Arabic presentation form, outside the basic Arabic
	// block.
	const TPair<const TCHAR*, const TCHAR*> Texts[] = {{TEXT("Hello"), TEXT("")}, {TEXT("Hello \u0416"), TEXT("ru")}, {TEXT("\u6F22\u5B57"), TEXT("zh")},
		{TEXT("\u3072\u3089"), TEXT("ja")}, {TEXT("\uFEFC"), TEXT("ar")}, {TEXT("\uD55C"), TEXT("ko")}, {TEXT("\u0928"), TEXT("hi")}};
	for (const auto& Case : Texts)
	{
		EXPECT_EQ(FStyle::ContentCultureForText(Case.Key), Case.Value);
	}

	EXPECT_EQ(FStyle::LineInkShift(20.f), 0.f);
	// This suffix stays set through the heading and stereo checks below, until it is cleared for
	// the script checks.
	FStyle::SetUIFontSuffix(TEXT("Arabic"));
	EXPECT_NEAR(FStyle::LineInkShift(20.f), 6.6528f, 1e-4f);
	EXPECT_EQ(FStyle::LineHeightPercent(), 0.65f);

	// In the headset small headings use the body font's Regular face.
	FStyle::SetVRShell(true);
	EXPECT_TRUE(FStyle::HeadingUsesBodyFont(16.f));
	EXPECT_EQ(FStyle::HeadingFont(16.f).TypefaceFontName, FName(TEXT("Regular")));
	EXPECT_EQ(FStyle::HeadingFont(16.f).FontObject, FStyle::Font(16.f).FontObject);
	// Size 20 keeps the heading font with its Bold face, so the switch to the body font lies
	// somewhere between 16 and 20.
	EXPECT_EQ(FStyle::HeadingFont(20.f).TypefaceFontName, FName(TEXT("Bold")));
	EXPECT_NE(FStyle::HeadingFont(20.f).FontObject, FStyle::Font(20.f).FontObject);
	FStyle::SetVRShell(false);
	EXPECT_EQ(FStyle::Font(14.f, TEXT("Bold")).TypefaceFontName, FName(TEXT("Bold")));
	// A display drawing in stereo is the headset too, outside the VR shell; one that is off is not.
	const TSharedRef<FPortalStyleStereo, ESPMode::ThreadSafe> Stereo = MakeShared<FPortalStyleStereo, ESPMode::ThreadSafe>();
	// The device is global and TearDown does not clear it. The answers are therefore stored first
	// and the device is dropped before anything is checked.
	GetEngineStereoRenderingDevice() = Stereo;
	const bool bStereoHeading = FStyle::HeadingUsesBodyFont(16.f);
	const FName StereoFace = FStyle::Font(14.f, TEXT("Bold")).TypefaceFontName;
	// The device stays registered here, which shows that its enabled state decides and not its
	// mere presence.
	Stereo->bOn = false;
	const bool bMonoHeading = FStyle::HeadingUsesBodyFont(16.f);
	GetEngineStereoRenderingDevice().Reset();
	EXPECT_TRUE(bStereoHeading);
	EXPECT_EQ(StereoFace, FName(TEXT("Regular")));
	EXPECT_FALSE(bMonoHeading);

	// A text in another script than the interface's takes that script's font, at its own size.
	FStyle::SetUIFontSuffix(FString());
	const FSlateFontInfo Latin = FStyle::Font(14.f, TEXT("Bold"));
	FSlateFontInfo Adjusted = Latin;
	EXPECT_FALSE(FStyle::AdjustFontForText(Adjusted, TEXT("Hello")));
	// An ASSERT, because the comparisons below mean nothing if the font was left unchanged.
	ASSERT_TRUE(FStyle::AdjustFontForText(Adjusted, TEXT("\u041F\u0440\u0438\u0432\u0435\u0442")));
	EXPECT_NE(Adjusted.FontObject, Latin.FontObject);
	EXPECT_EQ(Adjusted.FontObject, FStyle::FontForText(TEXT("\u041F"), 14.f).FontObject);
	EXPECT_EQ(Adjusted.Size, Latin.Size);
	// Under the Cyrillic interface the same text needs no change.
	FStyle::SetUIFontSuffix(TEXT("Cyrillic"));
	FSlateFontInfo Native = FStyle::Font(14.f, TEXT("Bold"));
	EXPECT_FALSE(FStyle::AdjustFontForText(Native, TEXT("\u041F")));
}

// Each weight the portal names is a face of its own: "Black" (primary buttons, initials, captions)
// is heavier than "Bold", in the body font and in the Cyrillic interface font alike.
TEST_F(PortalStyle, EveryNamedWeightIsARealFaceOfThatWeight)
{
	// The font files are opened with FreeType directly, since a Slate font info only names a face
	// and cannot show what weight the file really has.
	FT_Library Library = nullptr;
	ASSERT_EQ(FT_Init_FreeType(&Library), 0);
	struct FCase
	{
		const TCHAR* Suffix;
		const TCHAR* Typeface;
		// Both ends are inclusive. The range for "Black" starts at 800, so a Bold file of weight
		// 700 standing in for it fails.
		int32 MinWeight, MaxWeight;
	};
	const FCase Cases[] = {{TEXT(""), TEXT("Regular"), 400, 400}, {TEXT(""), TEXT("Bold"), 700, 700}, {TEXT(""), TEXT("Black"), 800, 1000},
		{TEXT("Cyrillic"), TEXT("Regular"), 400, 400}, {TEXT("Cyrillic"), TEXT("Bold"), 700, 700}, {TEXT("Cyrillic"), TEXT("Black"), 800, 1000}};
	for (const FCase& Case : Cases)
	{
		FStyle::SetUIFontSuffix(Case.Suffix);
		const FSlateFontInfo Font = FStyle::Font(14.f, Case.Typeface);
		const UFont* Asset = Cast<UFont>(Font.FontObject.Get());
		ASSERT_NE(Asset, nullptr) << TCHAR_TO_UTF8(Case.Suffix);
		// Looks up the name that Font() returned and not the one requested, as the style may
		// substitute another face.
		const FTypefaceEntry* Face = Asset->CompositeFont.FindTypeface(Font.TypefaceFontName);
		ASSERT_NE(Face, nullptr);
		FT_Face Loaded = nullptr;
		ASSERT_EQ(FT_New_Face(Library, TCHAR_TO_UTF8(*Face->Font.GetFontFilename()), 0, &Loaded), 0) << TCHAR_TO_UTF8(*Face->Font.GetFontFilename());
		// The table belongs to the face, so it has to be read before FT_Done_Face.
		const TT_OS2* Metrics = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Loaded, FT_SFNT_OS2));
		ASSERT_NE(Metrics, nullptr);
		EXPECT_GE(int32(Metrics->usWeightClass), Case.MinWeight) << TCHAR_TO_UTF8(Case.Suffix) << " " << TCHAR_TO_UTF8(Case.Typeface);
		EXPECT_LE(int32(Metrics->usWeightClass), Case.MaxWeight) << TCHAR_TO_UTF8(Case.Suffix) << " " << TCHAR_TO_UTF8(Case.Typeface);
		// The interface's own letters are in the face.
		for (const TCHAR Character : FString(TEXT("Sign in \u0416\u0430")))
		{
			// FreeType returns glyph index 0 for a character the face lacks.
			EXPECT_NE(FT_Get_Char_Index(Loaded, FT_ULong(Character)), 0u) << TCHAR_TO_UTF8(Case.Typeface) << " U+" << std::hex << uint32(Character);
		}
		FT_Done_Face(Loaded);
	}
	FT_Done_FreeType(Library);
}

TEST_F(PortalStyle, TheGlowAndTheBottomFadeAreSharedFalloffTexturesAndFlagsLoadByLowerCaseId)
{
	const FSlateBrush Glow = FStyle::Glow(FLinearColor::Red);
	UTexture2D* GlowTexture = Cast<UTexture2D>(Glow.GetResourceObject());
	ASSERT_NE(GlowTexture, nullptr);
	// The colour is not baked into the texture, so differently coloured glows can share one.
	EXPECT_EQ(FStyle::Glow(FLinearColor::Blue).GetResourceObject(), GlowTexture);
	EXPECT_EQ(Glow.DrawAs, ESlateBrushDrawType::Box);
	EXPECT_EQ(Glow.ImageSize, FVector2D(64, 64));
	const TArray<FColor> GlowPixels = Pixels(GlowTexture);
	ASSERT_EQ(GlowPixels.Num(), 64 * 64);
	// Square falloff: near 1 at the centre, a quarter half way out, nothing in the corner.
	EXPECT_GE(GlowPixels[32 * 64 + 32].A, 240);
	// Column 48 is 16 pixels from the centre, half of the 32 pixel radius: (1 - 0.5) squared is
	// 0.25, an alpha of about 64.
	EXPECT_NEAR(GlowPixels[32 * 64 + 48].A, 255.f * 0.25f, 8.f);
	EXPECT_EQ(GlowPixels[0].A, 0);

	const FSlateBrush Fade = FStyle::BottomFade(0.4f);
	UTexture2D* FadeTexture = Cast<UTexture2D>(Fade.GetResourceObject());
	ASSERT_NE(FadeTexture, nullptr);
	// The opacity travels in the brush tint, which is why 0.4 and 0.9 can use the same texture.
	EXPECT_EQ(FStyle::BottomFade(0.9f).GetResourceObject(), FadeTexture);
	EXPECT_EQ(Fade.TintColor.GetSpecifiedColor(), FLinearColor(0.f, 0.f, 0.f, 0.4f));
	const TArray<FColor> FadePixels = Pixels(FadeTexture);
	ASSERT_EQ(FadePixels.Num(), 64);
	EXPECT_EQ(FadePixels[0].A, 0);
	EXPECT_EQ(FadePixels[63].A, 255);
	// The alpha follows a power curve from 0 at the first pixel to 255 at the last. Here 32 / 63
	// raised to 1.35 is about 0.40, giving 102, below the 130 of a straight ramp.
	EXPECT_EQ(FadePixels[32].A, FMath::RoundToInt(std::pow(32.f / 63.f, 1.35f) * 255.f));

	const FSlateBrush Flag = FStyle::LocaleFlagBrush(TEXT("DE"));
	EXPECT_NE(Flag.GetResourceObject(), nullptr);
	EXPECT_EQ(Flag.ImageSize, FVector2D(24, 16));
	// A code names a flag only with letters, digits, "_" and "-": nothing else reaches the asset path.
	for (const TCHAR* None : {TEXT(""), TEXT("xx-nowhere"), TEXT("de.de"), TEXT("de."), TEXT("de/../de"), TEXT("/Game/LocaleFlags/de"), TEXT("de de")})
	{
		// "xx-nowhere" has only permitted characters and fails for want of a flag; the entries
		// with dots, slashes or a space are refused for their characters. Either way the brush
		// comes back without a resource.
		EXPECT_EQ(FStyle::LocaleFlagBrush(None).GetResourceObject(), nullptr) << TCHAR_TO_UTF8(None);
	}
}

// The panels' labelled slider: its range and value rules, the value text, and a user's click on the
// track reported once while values set from outside report only when asked, and its drawn track.
#include "../NewPortalUI/PortalScreenFixture.h"
#include "../SceneUI/WidgetPicture.h"

#include "Components/Slider.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

using VornicNewPortalTests::FPortalScreenTest;

class SceneUISlider : public FPortalScreenTest
{
protected:
	UVornicSceneUISlider* Make(const FString& Label, float Min, float Max, float Value, const FString& Unit)
	{
		UVornicSceneUISlider* Slider = CreateWidget<UVornicSceneUISlider>(World(), UVornicSceneUISlider::StaticClass());
		Slider->Configure(TEXT("Env.Test"), Label, Min, Max, Value, Unit);
		Slider->OnValueChanged.AddLambda([this](FName Key, float Value) { Reports.Add({Key, Value}); });
		return Slider;
	}

	TArray<TPair<FName, float>> Reports;
};

TEST_F(SceneUISlider, ValuesStayInTheirRangeAndShowAsWholeNumbers)
{
	UVornicSceneUISlider* Over = Make(TEXT("Fog"), 0, 100, 150, TEXT("%"));
	EXPECT_EQ(Over->Value, 100.f);
	UVornicSceneUISlider* Flat = Make(TEXT("Flat"), 5, 5, 5, TEXT("%"));
	EXPECT_EQ(Flat->MinValue, 5.f);
	EXPECT_EQ(Flat->MaxValue, 5.f + 0.0001f);
	EXPECT_EQ(Flat->Value, 5.f);

	UVornicSceneUISlider* Slider = Make(TEXT("Exposure"), 0, 100, 29, TEXT("%"));
	ASSERT_TRUE(Slider->EnsureLayoutBuilt());
	ASSERT_NE(Slider->ValueText, nullptr);
	EXPECT_EQ(Slider->ValueText->GetText().ToString(), TEXT("29%"));
	Slider->SetValue(42.5f, false);
	EXPECT_EQ(Slider->ValueText->GetText().ToString(), TEXT("43%"));
	EXPECT_FLOAT_EQ(Slider->Slider->GetValue(), 42.5f);
	EXPECT_TRUE(Reports.IsEmpty()) << "a value set from outside reports only when asked";
	Slider->SetValue(-3.f, true);
	ASSERT_EQ(Reports.Num(), 1);
	EXPECT_EQ(Reports[0].Key, FName(TEXT("Env.Test")));
	EXPECT_EQ(Reports[0].Value, 0.f);

	const struct
	{
		float Value;
		const TCHAR* Shown;
	} Texts[] = {{2.4999f, TEXT("2")}, {2.5f, TEXT("3")}, {-2.5f, TEXT("-2")}};
	UVornicSceneUISlider* Plain = Make(TEXT("Plain"), -10, 10, 0, TEXT(""));
	for (const auto& Case : Texts)
	{
		Plain->SetValue(Case.Value, false);
		EXPECT_EQ(Plain->FormatValue(), Case.Shown) << Case.Value;
	}

	// No label: no header, no value text.
	UVornicSceneUISlider* Bare = Make(TEXT(""), 0, 2, 1, TEXT(""));
	ASSERT_TRUE(Bare->EnsureLayoutBuilt());
	EXPECT_EQ(Bare->ValueText, nullptr);
	ASSERT_NE(Bare->Slider, nullptr);
}

TEST_F(SceneUISlider, AUserClickOnTheTrackReportsOnce)
{
	UVornicSceneUISlider* Slider = Make(TEXT(""), 0, 100, 10, TEXT("%"));
	ASSERT_TRUE(Slider->AddToViewport());
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("SceneUISliderThumb")));
	TickSlate();
	ASSERT_EQ(Reports.Num(), 1);
	EXPECT_NEAR(Reports[0].Value, 50.f, 5.f) << "the middle of the track";
	EXPECT_EQ(Slider->Value, Reports[0].Value);
	// The slider's own push of a value does not come back as a user change.
	Slider->SetValue(80.f, false);
	TickSlate();
	EXPECT_EQ(Reports.Num(), 1);
}

// Drawn, the track is the accent up to the thumb and the faint base bar after it: the engine slider
// on top draws only its thumb.
TEST_F(SceneUISlider, TheTrackIsDrawnAccentUpToTheThumbAndFaintAfterIt)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	UVornicSceneUISlider* Slider = Make(TEXT(""), 0, 100, 25, TEXT("%"));
	ASSERT_TRUE(Slider->EnsureLayoutBuilt());
	const FRenderedImage Picture = VornicWidgetPicture::Draw(Slider, FVector2D(200.0, 16.0), 1);
	RendererTest::Dump(Picture, TEXT("scene_ui_slider_quarter"));
	const FLinearColor Accent = FVornicNewPortalStyle::Accent();
	const auto IsAccent = [&Accent](const FLinearColor& C) {
		return FMath::Abs(C.R - Accent.R) < 0.12f && FMath::Abs(C.G - Accent.G) < 0.12f && FMath::Abs(C.B - Accent.B) < 0.12f;
	};
	const auto IsWhite = [](const FLinearColor& C) { return C.R > 0.8f && C.G > 0.8f && C.B > 0.8f && C.A > 0.8f; };
	// The middle row of the 6-unit bar, left of the thumb (at a quarter) and right of it.
	EXPECT_GT(RendererTest::Fraction(Picture, 0.05f, 0.45f, 0.18f, 0.55f, IsAccent), 0.9f) << "the fill";
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.4f, 0.45f, 0.95f, 0.55f, IsWhite), 0.f) << "no white bar after the thumb";
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.4f, 0.45f, 0.95f, 0.55f, IsAccent), 0.f);
	EXPECT_GT(RendererTest::Fraction(Picture, 0.2f, 0.3f, 0.3f, 0.7f, IsWhite), 0.3f) << "the thumb";
}

// The environment panel on screen: its four pages with their controls and build values, tabs and
// background chips by real clicks, setters that raise nothing, state pushed before the layout exists,
// and the temperature and tint texts that follow a drag.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/TextBlock.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "Slate/WidgetAutomation.h"

using VornicNewPortalTests::FPortalScreenTest;

namespace
{
	// Shows the environment panel, or builds it without showing it, and checks its controls
	// against tables of keys and expected values. Make creates the panel and binds its events to
	// Log; Show also adds it to the viewport and ticks, which the real hovers and clicks need.
	// Tests reach sliders, toggles and wheels through the panel's maps by key, and use Log to tell
	// user actions, which are reported, from setters, which are silent. State set between Make and
	// the building of the layout has to survive until the widgets exist.
	class SceneUIEnvironmentPanel : public FPortalScreenTest
	{
	protected:
		// Kept apart from Show so that a test can push state into a panel that has no layout yet.
		// The handlers are bound this early so that events raised while the layout is built would
		// show up in Log.
		UVornicSceneUIEnvironmentPanel* Make()
		{
			UVornicSceneUIEnvironmentPanel* Made = CreateWidget<UVornicSceneUIEnvironmentPanel>(World(), UVornicSceneUIEnvironmentPanel::StaticClass());
			Made->OnEnvToggle.AddLambda([this](FName Key, bool bOn) { Log.Add(FString::Printf(TEXT("toggle:%s=%d"), *Key.ToString(), bOn ? 1 : 0)); });
			Made->OnEnvValue.AddLambda([this](FName Key, float Value) { Log.Add(FString::Printf(TEXT("value:%s=%g"), *Key.ToString(), Value)); });
			// Logs the key alone; the colour itself isn't recorded.
			Made->OnEnvColor.AddLambda([this](FName Key, const FLinearColor&) { Log.Add(TEXT("color:") + Key.ToString()); });
			Made->OnEnvBackgroundType.AddLambda([this](int32 Chip) { Log.Add(FString::Printf(TEXT("chip:%d"), Chip)); });
			return Made;
		}
		UVornicSceneUIEnvironmentPanel* Show()
		{
			UVornicSceneUIEnvironmentPanel* Made = Make();
			EXPECT_TRUE(Made->AddToViewport());
			TickSlate();
			return Made;
		}
		static bool Shown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }
		// A missing block gives a text no label uses, so a comparison fails with a readable
		// message and doesn't dereference null.
		static FString TextOf(const UTextBlock* Block) { return Block ? Block->GetText().ToString() : FString(TEXT("<none>")); }

		TArray<FString> Log;
	};
}

// The state a fresh panel has before anyone touches it. The tables also fix the number of
// controls, so adding a slider means adding a row here.
TEST_F(SceneUIEnvironmentPanel, PagesHoldTheirControlsAtTheirBuildValues)
{
	UVornicSceneUIEnvironmentPanel* Panel = Show();
	EXPECT_EQ(Panel->PanelTitle(), TEXT("Environment"));
	ASSERT_NE(Panel->Pages, nullptr);
	EXPECT_EQ(Panel->Pages->GetChildrenCount(), 4);
	EXPECT_EQ(Panel->Pages->GetActiveWidgetIndex(), 0);
	EXPECT_EQ(Panel->TabTexts.Num(), 4);
	// The count above is only an EXPECT, so the test goes on when it fails. The index check keeps
	// a short array from stopping the whole run.
	EXPECT_EQ(TextOf(Panel->TabTexts.IsValidIndex(0) ? Panel->TabTexts[0] : nullptr), TEXT("Sun And Sky"));

	const struct
	{
		const TCHAR* Key;
		float Max;
		float Value;
	} Sliders[] = {
		{TEXT("Env.Temperature"), 100.f, 50.f}, {TEXT("Env.Tint"), 100.f, 50.f}, {TEXT("Env.Elevation"), 100.f, 29.f},
		{TEXT("Env.Horizontal"), 100.f, 24.f}, {TEXT("Env.SunStrength"), 100.f, 10.f}, {TEXT("Env.SkyStrength"), 100.f, 7.f},
		{TEXT("Env.HDRBrightness"), 100.f, 7.f}, {TEXT("Env.FogDensity"), 100.f, 9.f}, {TEXT("Env.FogStart"), 100.f, 0.f},
		{TEXT("Env.LightsPower"), 100.f, 50.f}, {TEXT("Env.Exposure"), 100.f, 50.f}, {TEXT("Env.Contrast"), 200.f, 139.f},
		{TEXT("Env.Saturation"), 200.f, 139.f},
	};
	// Comparing with the table's length catches a slider that exists in the panel but has no row;
	// the loop catches the opposite case.
	EXPECT_EQ(Panel->SlidersByKey.Num(), int32(UE_ARRAY_COUNT(Sliders)));
	for (const auto& Case : Sliders)
	{
		const UVornicSceneUISlider* Slider = Panel->SlidersByKey.FindRef(Case.Key);
		// gtest's messages are narrow text, so the wide key is converted to be readable there.
		ASSERT_NE(Slider, nullptr) << TCHAR_TO_UTF8(Case.Key);
		EXPECT_EQ(Slider->MaxValue, Case.Max) << TCHAR_TO_UTF8(Case.Key);
		EXPECT_EQ(Slider->Value, Case.Value) << TCHAR_TO_UTF8(Case.Key);
	}
	// The gradient rows carry their own header, not the slider's.
	EXPECT_TRUE(Panel->SlidersByKey.FindRef(TEXT("Env.Temperature"))->Label.IsEmpty());
	EXPECT_TRUE(Panel->SlidersByKey.FindRef(TEXT("Env.Temperature"))->bHasGradient);

	const struct
	{
		const TCHAR* Key;
		bool bOn;
	} Toggles[] = {{TEXT("Env.SunSky"), true}, {TEXT("Env.NightMode"), false}, {TEXT("Env.HDR"), true}, {TEXT("Env.Fog"), false}};
	EXPECT_EQ(Panel->TogglesByKey.Num(), 4);
	for (const auto& Case : Toggles)
	{
		const UVornicNewPortalToggle* Toggle = Panel->TogglesByKey.FindRef(Case.Key);
		ASSERT_NE(Toggle, nullptr) << TCHAR_TO_UTF8(Case.Key);
		EXPECT_EQ(Toggle->IsChecked(), Case.bOn) << TCHAR_TO_UTF8(Case.Key);
	}

	EXPECT_EQ(Panel->WheelsByKey.Num(), 3);
	for (const TCHAR* Key : {TEXT("Env.HDRColor"), TEXT("Env.FogColor"), TEXT("Env.BackgroundColor")})
	{
		const UVornicSceneUIColorWheel* Wheel = Panel->WheelsByKey.FindRef(Key);
		ASSERT_NE(Wheel, nullptr) << TCHAR_TO_UTF8(Key);
		EXPECT_EQ(Wheel->Key, FName(Key));
		// No saturation together with hue 180: the colour is a grey, and the hue is just where the
		// wheel starts from.
		EXPECT_EQ(Wheel->Saturation, 0.f);
		EXPECT_EQ(Wheel->Hue, 180.f);
	}
	EXPECT_EQ(Panel->BackgroundColorWheel, Panel->WheelsByKey.FindRef(TEXT("Env.BackgroundColor")));
	// The wheel is in the map from the start, but it stays collapsed until the colour chip is
	// chosen.
	EXPECT_FALSE(Shown(Panel->BackgroundColorWheel));

	// Temperature and tint rows, their rule, and the three grading sliders.
	EXPECT_EQ(Panel->ColorGradingRows.Num(), 6);
	EXPECT_NE(Panel->TemperatureGradient, nullptr);
	EXPECT_NE(Panel->TintGradient, nullptr);
	// Both texts come from sliders standing at 50: 50 x 135 + 1500 = 8250 for the temperature and
	// 50 x 2 - 100 = 0 for the tint.
	EXPECT_EQ(TextOf(Panel->TemperatureValue), TEXT("8250K"));
	EXPECT_EQ(TextOf(Panel->TintValue), TEXT("0%"));
	EXPECT_EQ(Panel->ChipLabels.Num(), 3);
	// Giving the controls their build values must not look like user input.
	EXPECT_TRUE(Log.IsEmpty());
}

// Checks hover, click and SelectTab in turn. Each time the text colours, the underlines and the
// page switcher have to agree with ActiveTab.
TEST_F(SceneUIEnvironmentPanel, TabsSwitchPagesByClickAndRaiseNothing)
{
	UVornicSceneUIEnvironmentPanel* Panel = Show();
	ASSERT_EQ(Panel->TabUnderlines.Num(), 4);

	// Hovering an inactive tab lights it; the active one keeps the accent.
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("EnvironmentTab2")));
	TickSlate();
	EXPECT_EQ(Panel->TabTexts[2]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text2());
	EXPECT_EQ(Panel->TabTexts[0]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("EnvironmentTab2")));
	TickSlate();
	EXPECT_EQ(Panel->ActiveTab, 2);
	EXPECT_EQ(Panel->Pages->GetActiveWidgetIndex(), 2);
	// The pass over all four tabs also proves that tab 0 has lost its accent. Inactive underlines
	// are Hidden and not Collapsed, so they keep their space, and the active one lets clicks
	// through to the tab.
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Panel->TabUnderlines[Index]->GetVisibility(), Index == 2 ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Hidden);
		EXPECT_EQ(Panel->TabTexts[Index]->ColorAndOpacity.GetSpecifiedColor(),
			Index == 2 ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5());
	}

	// A tour selects a page; out-of-range indices change nothing.
	Panel->SelectTab(3);
	EXPECT_EQ(Panel->Pages->GetActiveWidgetIndex(), 3);
	// 4 and -1 lie just outside the valid 0..3. They are ignored and page 3 stays, unlike
	// SetBackgroundType, which limits its index.
	Panel->SelectTab(4);
	Panel->SelectTab(-1);
	EXPECT_EQ(Panel->ActiveTab, 3);
	EXPECT_EQ(Panel->Pages->GetActiveWidgetIndex(), 3);
	EXPECT_TRUE(Log.IsEmpty());
}

// Chip 1 is the colour background and the one that shows the wheel. A click on another chip is
// reported once, while SetBackgroundType updates the same widgets without an event.
TEST_F(SceneUIEnvironmentPanel, BackgroundChipsReportUserClicksOnlyAndShowTheWheelForColour)
{
	UVornicSceneUIEnvironmentPanel* Panel = Show();
	// The chips are on page 3, and a switcher shows only its active page, so the page has to be
	// selected and laid out before a chip can be clicked.
	Panel->SelectTab(3);
	TickSlate();
	ASSERT_EQ(Panel->ChipPlates.Num(), 3);

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("EnvironmentChip1")));
	TickSlate();
	EXPECT_EQ(Log, TArray<FString>{TEXT("chip:1")});
	EXPECT_EQ(Panel->ActiveBackgroundChip, 1);
	EXPECT_TRUE(Shown(Panel->BackgroundColorWheel));
	EXPECT_EQ(Panel->ChipLabels[1]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::OnAccent());
	EXPECT_EQ(Panel->ChipLabels[0]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text5());

	// The selected chip again: nothing.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("EnvironmentChip1")));
	TickSlate();
	EXPECT_EQ(Log.Num(), 1);

	// Pushed from outside: no event; the wheel goes away for the image; out of range is limited.
	Panel->SetBackgroundType(2);
	EXPECT_FALSE(Shown(Panel->BackgroundColorWheel));
	Panel->SetBackgroundType(7);
	// With three chips 7 is limited to 2, and -3 below is limited to 0.
	EXPECT_EQ(Panel->ActiveBackgroundChip, 2);
	Panel->SetBackgroundType(-3);
	EXPECT_EQ(Panel->ActiveBackgroundChip, 0);
	// Still the single entry from the first click, so none of the three pushes was reported.
	EXPECT_EQ(Log.Num(), 1);
}

// First pushes state into a panel without widgets and builds it, then repeats some setters on the
// built panel. Both ways must end in the same widget state without raising an event.
TEST_F(SceneUIEnvironmentPanel, SettersRaiseNothingAndStatePushedBeforeTheLayoutIsShown)
{
	UVornicSceneUIEnvironmentPanel* Panel = Make();
	// The controller may fill the panel before it is first shown.
	Panel->SetToggleState(TEXT("Env.Fog"), true);
	// Above the contrast slider's maximum of 200. The limit has to hold when the stored value
	// reaches the slider as well.
	Panel->SetSliderValue(TEXT("Env.Contrast"), 500.f);
	Panel->SetSliderValue(TEXT("Env.FogDensity"), 75.f);
	Panel->SetSliderEnabled(TEXT("Env.Elevation"), false);
	Panel->SetSliderValueText(TEXT("Env.Temperature"), TEXT("4200K"));
	Panel->SetWheelColor(TEXT("Env.FogColor"), FLinearColor(1.f, 0.f, 0.f, 1.f));
	Panel->SetBackgroundType(1);
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());

	EXPECT_TRUE(Panel->TogglesByKey.FindRef(TEXT("Env.Fog"))->IsChecked());
	EXPECT_EQ(Panel->SlidersByKey.FindRef(TEXT("Env.Contrast"))->Value, 200.f);
	EXPECT_EQ(Panel->SlidersByKey.FindRef(TEXT("Env.FogDensity"))->Value, 75.f);
	const UVornicSceneUISlider* Elevation = Panel->SlidersByKey.FindRef(TEXT("Env.Elevation"));
	EXPECT_FALSE(Elevation->GetIsEnabled());
	// A disabled slider is also dimmed, and enabling it again has to bring the opacity back to 1.
	EXPECT_FLOAT_EQ(Elevation->GetRenderOpacity(), 0.4f);
	EXPECT_EQ(TextOf(Panel->TemperatureValue), TEXT("4200K"));
	EXPECT_NEAR(Panel->WheelsByKey.FindRef(TEXT("Env.FogColor"))->Saturation, 1.f, 1e-4f);
	EXPECT_TRUE(Shown(Panel->BackgroundColorWheel));

	// Once built, setters reach the widgets directly; unknown keys and other keys' texts do nothing.
	Panel->SetSliderEnabled(TEXT("Env.Elevation"), true);
	EXPECT_FLOAT_EQ(Elevation->GetRenderOpacity(), 1.f);
	Panel->SetToggleState(TEXT("Env.HDR"), false);
	EXPECT_FALSE(Panel->TogglesByKey.FindRef(TEXT("Env.HDR"))->IsChecked());
	Panel->SetSliderValueText(TEXT("Env.Elevation"), TEXT("99%"));
	Panel->SetSliderValue(TEXT("Env.Nothing"), 3.f);
	Panel->SetToggleState(TEXT("Env.Nothing"), true);
	// The unknown keys added no entries: the map still holds the 13 sliders it was built with.
	EXPECT_EQ(Panel->SlidersByKey.Num(), 13);
	// The text pushed for this key was dropped, so the answer still follows from the slider's
	// value of 29.
	EXPECT_EQ(Panel->GetSliderValueText(TEXT("Env.Elevation")), TEXT("29%"));
	EXPECT_TRUE(Log.IsEmpty());
}

// The rows run in order on one panel, and each one expects the text it doesn't touch to be as the
// previous rows left it. This is why the tint rows still show 8318K.
TEST_F(SceneUIEnvironmentPanel, TemperatureAndTintTextsFollowTheUsersDrag)
{
	UVornicSceneUIEnvironmentPanel* Panel = Show();
	const struct
	{
		const TCHAR* Key;
		float Value;
		const TCHAR* Temperature;
		const TCHAR* Tint;
	} Cases[] = {
		{TEXT("Env.Temperature"), 0.f, TEXT("1500K"), TEXT("0%")},
		{TEXT("Env.Temperature"), 100.f, TEXT("15000K"), TEXT("0%")},
		// 50.5 x 135 + 1500 = 8317.5 rounds up.
		{TEXT("Env.Temperature"), 50.5f, TEXT("8318K"), TEXT("0%")},
		{TEXT("Env.Tint"), 0.f, TEXT("8318K"), TEXT("-100%")},
		// 25.25 x 2 - 100 = -49.5 rounds up to -49.
		{TEXT("Env.Tint"), 25.25f, TEXT("8318K"), TEXT("-49%")},
		{TEXT("Env.Tint"), 100.f, TEXT("8318K"), TEXT("100%")},
		// Other sliders leave both texts alone.
		{TEXT("Env.Exposure"), 10.f, TEXT("8318K"), TEXT("100%")},
	};
	for (const auto& Case : Cases)
	{
		// Calls the slider's own change handler, so the value takes the path of a drag, from the
		// slider to the panel and on to Log.
		Panel->SlidersByKey.FindRef(Case.Key)->HandleSliderChanged(Case.Value);
		EXPECT_EQ(TextOf(Panel->TemperatureValue), Case.Temperature) << TCHAR_TO_UTF8(Case.Key) << " " << Case.Value;
		EXPECT_EQ(TextOf(Panel->TintValue), Case.Tint) << TCHAR_TO_UTF8(Case.Key) << " " << Case.Value;
	}
	EXPECT_EQ(Log.Last(), TEXT("value:Env.Exposure=10"));
	// One event for each row, so a change of the temperature or tint text neither swallows the
	// report nor doubles it.
	EXPECT_EQ(Log.Num(), int32(UE_ARRAY_COUNT(Cases)));
}

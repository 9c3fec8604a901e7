// The environment tool in a played scene: the panel's "Env." controls become render settings, sent at
// most every 0.1 s without losing an edit made meanwhile, and the panel shows what was applied.
#include "../Play/PlayTestWorld.h"

#include "Engine/Texture2D.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

class EnvironmentTool : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(World.LocalController, nullptr);
		AVornicHUD* Hud = World.LocalController->GetHUD<AVornicHUD>();
		ASSERT_NE(Hud, nullptr);
		Shell = NewObject<UVornicSceneUIController>(Hud);
		Shell->Hud = Hud;
		Shell->Root = CreateWidget<UVornicSceneUIRoot>(World.LocalController);
		ASSERT_NE(Shell->Root, nullptr);
		Panel = NewObject<UVornicSceneUIEnvironmentPanel>(Shell->Root);
		Shell->Root->EnvironmentPanel = Panel;
		Env = NewObject<UVornicSceneUIEnvironmentController>(Shell);
		Env->Owner = Shell;
		Shell->EnvironmentController = Env;
		Picker = NewObject<UVornicSceneUIColorPickerController>(Shell);
		Picker->Owner = Shell;
		Shell->ColorPickerController = Picker;
		Env->BindRoot(Shell->Root);
		Picker->BindRoot(Shell->Root);
		// Clear of the first edit's "at once" window.
		World.TickFor(0.2f);
	}

	const FVornicRenderInfo& Scene() const { return World.GameState->SceneRenderInfo; }

	FPlayWorld World;
	UVornicSceneUIController* Shell = nullptr;
	UVornicSceneUIEnvironmentPanel* Panel = nullptr;
	UVornicSceneUIEnvironmentController* Env = nullptr;
	UVornicSceneUIColorPickerController* Picker = nullptr;
};

TEST_F(EnvironmentTool, SlidersWriteTheirFieldsAndTheRefreshShowsThemBack)
{
	const struct
	{
		const TCHAR* Key;
		float Slider;
		double (*Field)(const FVornicRenderInfo&);
		double Sent;
	} Cases[] = {
		{TEXT("Env.FogDensity"), 50, [](const FVornicRenderInfo& R) { return R.FogDensity; }, 0.1},
		{TEXT("Env.FogDensity"), 100, [](const FVornicRenderInfo& R) { return R.FogDensity; }, 2.0},
		{TEXT("Env.FogDensity"), 25, [](const FVornicRenderInfo& R) { return R.FogDensity; }, 0.05},
		{TEXT("Env.Exposure"), 0, [](const FVornicRenderInfo& R) { return double(R.ExposureOffset); }, -2.0},
		{TEXT("Env.Exposure"), 100, [](const FVornicRenderInfo& R) { return double(R.ExposureOffset); }, 2.0},
		{TEXT("Env.Elevation"), 50, [](const FVornicRenderInfo& R) { return double(R.SolarElevation); }, 45.0},
		{TEXT("Env.Tint"), 0, [](const FVornicRenderInfo& R) { return double(R.Tint); }, -1.0},
		{TEXT("Env.Contrast"), 150, [](const FVornicRenderInfo& R) { return double(R.Contrast); }, 1.5},
		{TEXT("Env.FogStart"), 10, [](const FVornicRenderInfo& R) { return R.FogStartDistance; }, 10000.0},
	};
	for (const auto& Case : Cases)
	{
		Panel->UserSlide(Case.Key, Case.Slider);
		World.TickFor(0.2f);
		EXPECT_NEAR(Case.Field(Scene()), Case.Sent, 1e-5 + FMath::Abs(Case.Sent) * 1e-7) << TCHAR_TO_UTF8(Case.Key) << " " << Case.Slider;
	}

	FVornicRenderInfo Shown = Scene();
	Shown.FogDensity = 1.05;
	Shown.ExposureOffset = 1.f;
	Shown.Temperature = 0.f;
	Shown.Tint = -1.f;
	Shown.bNightMode = true;
	Shown.BackplateType = 3;
	World.GameState->SceneRenderInfo = Shown;
	Env->RefreshEnvironment();
	EXPECT_NEAR(Panel->GetSliderValue(TEXT("Env.FogDensity")), 75.f, 1e-3);
	EXPECT_NEAR(Panel->GetSliderValue(TEXT("Env.Exposure")), 75.f, 1e-3);
	EXPECT_EQ(Panel->GetSliderValueText(TEXT("Env.Temperature")), TEXT("1500K"));
	EXPECT_EQ(Panel->GetSliderValueText(TEXT("Env.Tint")), TEXT("-100%"));
	EXPECT_TRUE(Panel->GetToggle(TEXT("Env.NightMode")));
	EXPECT_FALSE(Panel->IsSliderEnabled(TEXT("Env.Elevation")));
	EXPECT_FALSE(Panel->IsSliderEnabled(TEXT("Env.SkyStrength")));
	EXPECT_EQ(Panel->ActiveBackgroundChip, 1);
	EXPECT_FALSE(Env->bRefreshing);

	// While the panel is being filled nothing goes back into the scene.
	Env->bRefreshing = true;
	Panel->UserSlide(TEXT("Env.Exposure"), 0.f);
	Panel->UserToggle(TEXT("Env.Fog"), true);
	Panel->UserPickColor(TEXT("Env.FogColor"), FLinearColor::Red);
	World.TickFor(0.2f);
	EXPECT_EQ(Scene().ExposureOffset, 1.f);
	EXPECT_FALSE(Env->bHasPendingRenderInfo);
	Env->bRefreshing = false;
}

TEST_F(EnvironmentTool, EditsWithinOneTenthOfASecondAllArriveInOneLaterSend)
{
	Panel->UserSlide(TEXT("Env.FogDensity"), 50.f);
	EXPECT_NEAR(Scene().FogDensity, 0.1, 1e-9) << "the first edit goes out at once";
	World.Tick(0.03f);
	Panel->UserSlide(TEXT("Env.FogDensity"), 100.f);
	Panel->UserSlide(TEXT("Env.Exposure"), 0.f);
	Panel->UserPickColor(TEXT("Env.FogColor"), FLinearColor(0.f, 0.5f, 1.f, 1.f));
	EXPECT_NEAR(Scene().FogDensity, 0.1, 1e-9) << "held for the timer";
	World.TickFor(0.1f);
	EXPECT_NEAR(Scene().FogDensity, 2.0, 1e-9);
	EXPECT_EQ(Scene().ExposureOffset, -2.f);
	EXPECT_EQ(Scene().FogColor, FLinearColor(0.f, 0.5f, 1.f, 1.f));

	// An edit made while the last send's apply is still on its way builds on what was sent.
	World.TickFor(0.2f);
	const double Applied = Scene().FogDensity;
	Panel->UserSlide(TEXT("Env.FogDensity"), 25.f);
	World.GameState->SceneRenderInfo.FogDensity = Applied;
	Env->bAwaitingApply = true;
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Exposure"), 50.f);
	World.TickFor(0.2f);
	EXPECT_NEAR(Scene().FogDensity, 0.05, 1e-9);
	EXPECT_EQ(Scene().ExposureOffset, 0.f);
	// So does one made after night mode was switched meanwhile.
	Panel->UserToggle(TEXT("Env.NightMode"), true);
	Env->bAwaitingApply = true;
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Exposure"), 25.f);
	World.TickFor(0.2f);
	EXPECT_TRUE(Scene().bNightMode);
	Panel->UserToggle(TEXT("Env.NightMode"), false);

	// Night mode switched while an edit waits is not undone by that edit.
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Exposure"), 100.f);
	World.Tick(0.02f);
	Panel->UserSlide(TEXT("Env.Exposure"), 75.f);
	Panel->UserToggle(TEXT("Env.NightMode"), true);
	EXPECT_TRUE(Env->PendingRenderInfo.bNightMode);
	World.TickFor(0.2f);
	EXPECT_EQ(Scene().ExposureOffset, 1.f);

	// Shutdown drops an edit that waits for the timer.
	Panel->UserSlide(TEXT("Env.Exposure"), 0.f);
	World.Tick(0.02f);
	Panel->UserSlide(TEXT("Env.Exposure"), 50.f);
	Env->Shutdown();
	World.TickFor(0.2f);
	EXPECT_EQ(Scene().ExposureOffset, -2.f);
}

// A server far enough away that two sends are on their way at once: the older send's apply does not
// make the next edit start from the scene as it was before the newer send.
TEST_F(EnvironmentTool, TheApplyOfAnOlderSendKeepsTheNewerSendsEdit)
{
	AVornicViewerGameState* State = World.GameState;
	// The applies reach the tool late and by hand, as such a server sends them back.
	State->OnApplyRenderInfo.RemoveDynamic(Env, &UVornicSceneUIEnvironmentController::HandleRenderInfoApplied);
	Panel->UserSlide(TEXT("Env.FogDensity"), 100.f);
	const FVornicRenderInfo First = Scene();
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Exposure"), 100.f);
	const FVornicRenderInfo Second = Scene();
	ASSERT_EQ(Second.ExposureOffset, 2.f);

	// The first send's apply arrives while the second is still on its way.
	State->SceneRenderInfo = First;
	Env->HandleRenderInfoApplied(State, First);
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Tint"), 0.f);
	EXPECT_NEAR(Scene().FogDensity, 2.0, 1e-9);
	EXPECT_EQ(Scene().ExposureOffset, 2.f) << "the second send's edit is kept";
	EXPECT_EQ(Scene().Tint, -1.f);

	// The apply of the newest send ends the wait, also when replication skipped the ones before it.
	Env->HandleRenderInfoApplied(State, Second);
	EXPECT_TRUE(Env->bAwaitingApply);
	Env->HandleRenderInfoApplied(State, Scene());
	EXPECT_FALSE(Env->bAwaitingApply);
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Contrast"), 150.f);
	World.TickFor(0.2f);
	Panel->UserSlide(TEXT("Env.Saturation"), 150.f);
	Env->HandleRenderInfoApplied(State, Scene());
	EXPECT_FALSE(Env->bAwaitingApply);
	EXPECT_EQ(Scene().Contrast, 1.5f);
	EXPECT_EQ(Scene().Saturation, 1.5f);
}

TEST_F(EnvironmentTool, SunAndHdrTogglesChooseTheBackgroundType)
{
	UTexture2D* Cube = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	const struct
	{
		const TCHAR* Key;
		bool bOn;
		int32 Before;
		bool bHdrTexture;
		int32 After;
	} Cases[] = {
		{TEXT("Env.SunSky"), false, 3, true, 0},
		{TEXT("Env.SunSky"), false, 1, false, 2},
		{TEXT("Env.SunSky"), true, 0, true, 3},
		{TEXT("Env.SunSky"), true, 2, false, 1},
		{TEXT("Env.HDR"), true, 2, true, 0},
		{TEXT("Env.HDR"), false, 0, true, 2},
		{TEXT("Env.HDR"), true, 1, true, 3},
	};
	for (const auto& Case : Cases)
	{
		World.GameState->SceneRenderInfo.BackgroundType = Case.Before;
		World.GameState->SceneRenderInfo.HDRTextureCube = Case.bHdrTexture ? Cube : nullptr;
		World.GameState->SceneRenderInfo.bNightMode = false;
		Env->bAwaitingApply = false;
		Panel->UserToggle(Case.Key, Case.bOn);
		World.TickFor(0.2f);
		EXPECT_EQ(Scene().BackgroundType, Case.After) << TCHAR_TO_UTF8(Case.Key) << " " << Case.bOn << " from " << Case.Before;
	}
	// The image chip takes the scene's own backplate, at most 2.
	World.GameState->DocumentRenderInfo.BackplateType = 3;
	Panel->UserPickBackground(2);
	World.TickFor(0.2f);
	EXPECT_EQ(Scene().BackplateType, 2);
	Panel->UserPickBackground(1);
	World.TickFor(0.2f);
	EXPECT_EQ(Scene().BackplateType, 3);
}

// Each wheel writes its own field; the background wheel writes the spherical backplate's colour
// only while the backplate type is 1, the plain background colour otherwise.
TEST_F(EnvironmentTool, EachColourWheelWritesItsFieldAndTheBackgroundOneFollowsTheBackplate)
{
	const struct
	{
		const TCHAR* Key;
		int32 Backplate;
		FLinearColor FVornicRenderInfo::*Field;
	} Cases[] = {
		{TEXT("Env.HDRColor"), 3, &FVornicRenderInfo::EnvironmentColor},
		{TEXT("Env.FogColor"), 3, &FVornicRenderInfo::FogColor},
		{TEXT("Env.BackgroundColor"), 3, &FVornicRenderInfo::BackgroundColor},
		{TEXT("Env.BackgroundColor"), 1, &FVornicRenderInfo::SphericalColor},
	};
	float Shade = 0.1f;
	for (const auto& Case : Cases)
	{
		World.GameState->SceneRenderInfo.BackplateType = Case.Backplate;
		World.GameState->SceneRenderInfo.BackgroundColor = FLinearColor::Black;
		World.GameState->SceneRenderInfo.SphericalColor = FLinearColor::Black;
		Env->bAwaitingApply = false;
		const FLinearColor Picked(Shade, 0.5f, 1.f - Shade, 1.f);
		Shade += 0.2f;
		Panel->UserPickColor(Case.Key, Picked);
		World.TickFor(0.2f);
		EXPECT_EQ(Scene().*Case.Field, Picked) << TCHAR_TO_UTF8(Case.Key) << " with backplate " << Case.Backplate;
		if (Case.Field == &FVornicRenderInfo::SphericalColor)
		{
			EXPECT_EQ(Scene().BackgroundColor, FLinearColor::Black);
		}
	}
}

TEST_F(EnvironmentTool, OpeningThePanelShowsTheScenesCurrentSettings)
{
	FVornicRenderInfo Changed = Scene();
	Changed.FogDensity = 1.05;
	Changed.ExposureOffset = 1.f;
	World.GameState->SceneRenderInfo = Changed;
	ASSERT_NE(Panel->GetSliderValue(TEXT("Env.FogDensity")), 75.f);
	Shell->HandleToolSelected(EVornicSceneUITool::Environment);
	EXPECT_NEAR(Panel->GetSliderValue(TEXT("Env.FogDensity")), 75.f, 1e-3);
	EXPECT_NEAR(Panel->GetSliderValue(TEXT("Env.Exposure")), 75.f, 1e-3);
}

TEST_F(EnvironmentTool, ADragOfTwentyEventsWithinOneTenthOfASecondMakesOneFurtherSend)
{
	Panel->UserSlide(TEXT("Env.Exposure"), 0.f);
	const double FirstSend = Env->LastSendTime;
	for (int32 Event = 1; Event <= 20; ++Event)
	{
		World.Tick(0.004f);
		Panel->UserSlide(TEXT("Env.Exposure"), float(Event * 5));
		EXPECT_EQ(Env->LastSendTime, FirstSend) << "event " << Event << " waits for the timer";
	}
	EXPECT_TRUE(World.GetWorld()->GetTimerManager().IsTimerActive(Env->SendTimer));
	World.TickFor(0.05f);
	const double SecondSend = Env->LastSendTime;
	EXPECT_GT(SecondSend, FirstSend);
	EXPECT_NEAR(SecondSend - FirstSend, 0.1, 0.02) << "the newest state leaves 0.1 s after the first";
	EXPECT_EQ(Scene().ExposureOffset, 2.f) << "and carries the last value of the drag";
	World.TickFor(0.3f);
	EXPECT_EQ(Env->LastSendTime, SecondSend) << "nothing is left to send";
}

// The panels' colour wheel and the material panel on screen: picks by real presses and by pointer
// positions on each area, colours pushed from outside, and the panel's tabs, slots, tools, sliders
// and swatch grid.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/WrapBox.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "InputCoreTypes.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"

using VornicNewPortalTests::FPortalScreenTest;

namespace
{
	// Drives the colour wheel and the material panel through a test screen and compares their
	// state, their visible widgets and the events they raise. The wheel's tests either press the
	// real widget or set DragZone by hand and feed in pointer events whose positions come from the
	// images' laid-out geometry, so a Slate tick has to come before any position is read. Reported
	// colours collect in Reports in the order they were raised. The material panel's fixture
	// builds its layout without a viewport, calls the panel's methods directly and turns each
	// event into a line of Log, so one comparison checks both what was raised and what stayed
	// silent.
	class SceneUIColorWheel : public FPortalScreenTest
	{
	protected:
		// The handler is bound before the widget reaches the viewport, so a report raised while
		// the wheel is built or first laid out would be counted as well.
		UVornicSceneUIColorWheel* Show()
		{
			UVornicSceneUIColorWheel* Wheel = CreateWidget<UVornicSceneUIColorWheel>(World(), UVornicSceneUIColorWheel::StaticClass());
			Wheel->Key = TEXT("Env.FogColor");
			Wheel->OnColorChanged.AddLambda([this](FName Key, FLinearColor Color) { Reports.Add({Key, Color}); });
			EXPECT_TRUE(Wheel->AddToViewport());
			// The tick lays the wheel out. Until then the images have no cached size, and At would
			// give the same point for every fraction.
			TickSlate();
			return Wheel;
		}
		// The screen position at a fraction of an image's size (outside 0..1 lies off it).
		static FVector2D At(const UImage* Image, double U, double V)
		{
			// The fraction is scaled to local units first and only then taken to the screen. On an
			// image of 200 by 200 units, (0.5, -2.0) becomes local (100, -400), a point straight
			// above it.
			const FGeometry& Geometry = Image->GetCachedGeometry();
			return Geometry.LocalToAbsolute(FVector2D(U, V) * Geometry.GetLocalSize());
		}
		static FPointerEvent Pointer(const FVector2D& Screen, const FKey& Button = EKeys::LeftMouseButton)
		{
			return FPointerEvent(0, Screen, Button);
		}

		// Tests note the count before a step and compare it afterwards to show that the step
		// raised nothing.
		TArray<TPair<FName, FLinearColor>> Reports;
	};

	// Red, green and blue may differ by less than 1e-4 to absorb float rounding, while alpha has
	// to match exactly.
	bool WheelColorNear(const FLinearColor& A, const FLinearColor& B)
	{
		return FMath::Abs(A.R - B.R) < 1e-4f && FMath::Abs(A.G - B.G) < 1e-4f && FMath::Abs(A.B - B.B) < 1e-4f && A.A == B.A;
	}
}

// The state starts at a saturation of 0.8, so the fall to 0 can only come from the press. The hue
// is compared exactly because the centre has no direction to take one from: it must be left alone,
// not computed again.
TEST_F(SceneUIColorWheel, APressOnTheDiscCentreKeepsTheHueAndReleaseAndOtherButtonsRaiseNothing)
{
	UVornicSceneUIColorWheel* Wheel = Show();
	ASSERT_NE(Wheel->WheelImage, nullptr);
	Wheel->Hue = 120.f;
	Wheel->Saturation = 0.8f;
	Wheel->Value = 0.5f;
	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("SceneUIColorWheelDisc")));
	TickSlate();
	ASSERT_GE(Reports.Num(), 1) << "a click reports";
	// A press may report more than once, so the release is measured against this count and not
	// against 1.
	const int32 Pressed = Reports.Num();
	EXPECT_EQ(Wheel->DragZone, UVornicSceneUIColorWheel::ZoneDisc);
	EXPECT_NEAR(Wheel->Saturation, 0.f, 0.02f);
	EXPECT_EQ(Wheel->Hue, 120.f) << "the centre keeps the hue";
	EXPECT_EQ(Reports[0].Key, FName(TEXT("Env.FogColor")));
	// With no saturation each channel equals the value, here 0.5. Had the saturation stayed at
	// 0.8, red at hue 120 would be 0.5 x (1 - 0.8) = 0.1.
	EXPECT_NEAR(Reports[0].Value.R, 0.5f, 0.02f);
	EXPECT_EQ(Reports[0].Value.A, 1.f);
	ASSERT_TRUE(FWidgetAutomation::Release(TEXT("SceneUIColorWheelDisc")));
	TickSlate();
	EXPECT_EQ(Wheel->DragZone, UVornicSceneUIColorWheel::ZoneNone);
	EXPECT_EQ(Reports.Num(), Pressed) << "release raises nothing";

	// The right button is not the wheel's: no drag, no report.
	const FReply Right = Wheel->NativeOnMouseButtonDown(FGeometry(), Pointer(At(Wheel->WheelImage, 0.9, 0.5), EKeys::RightMouseButton));
	// The position given, 0.9 across and half way down, lies on the disc, so it is the button that
	// makes the wheel refuse. An unhandled reply leaves the press to the widgets above it.
	EXPECT_FALSE(Right.IsEventHandled());
	EXPECT_EQ(Wheel->DragZone, UVornicSceneUIColorWheel::ZoneNone);
	EXPECT_EQ(Reports.Num(), Pressed);
	// Holds even though no drag is under way at this point.
	EXPECT_TRUE(Wheel->BlocksPanelDrag());
}

// Slate mirrors horizontal layouts under a right-to-left culture, which would swap the two bars
// around the disc. The test compares the X positions of the three centres after a layout made
// under Arabic.
TEST_F(SceneUIColorWheel, UnderArabicTheAreasKeepTheirLeftToRightOrder)
{
	const FString Saved = FInternationalization::Get().GetCurrentCulture()->GetName();
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ar")));
	UVornicSceneUIColorWheel* Wheel = Show();
	// Restored before the first check that could leave the test early, so later tests don't run in
	// Arabic. The positions below are still those of the Arabic layout, because Show has already
	// ticked and the geometry is cached.
	FInternationalization::Get().SetCurrentCulture(Saved);
	ASSERT_NE(Wheel->WheelImage, nullptr);
	const double Saturation = At(Wheel->SaturationBarImage, 0.5, 0.5).X;
	const double Disc = At(Wheel->WheelImage, 0.5, 0.5).X;
	const double Value = At(Wheel->ValueBarImage, 0.5, 0.5).X;
	EXPECT_LT(Saturation, Disc);
	EXPECT_LT(Disc, Value);
}

// ZoneAt decides an area from a position, while PickFromPointer goes by DragZone. That is why the
// picks below can use points far outside the image and still change the area being dragged.
TEST_F(SceneUIColorWheel, PicksFollowThePointerOnEachAreaAndStayOnItsEdges)
{
	UVornicSceneUIColorWheel* Wheel = Show();
	ASSERT_NE(Wheel->SaturationBarImage, nullptr);
	ASSERT_NE(Wheel->ValueBarImage, nullptr);
	// This point is about 0.68 of the image's width from the centre, beyond the inscribed circle's
	// radius of 0.5, and still belongs to the disc.
	EXPECT_EQ(Wheel->ZoneAt(At(Wheel->WheelImage, 0.02, 0.02)), UVornicSceneUIColorWheel::ZoneDisc) << "the disc's corners count";
	EXPECT_EQ(Wheel->ZoneAt(At(Wheel->SaturationBarImage, 0.5, 0.5)), UVornicSceneUIColorWheel::ZoneSaturation);
	EXPECT_EQ(Wheel->ZoneAt(At(Wheel->ValueBarImage, 0.5, 0.5)), UVornicSceneUIColorWheel::ZoneValue);
	EXPECT_EQ(Wheel->ZoneAt(At(Wheel->ValueBarImage, 0.5, 3.0)), UVornicSceneUIColorWheel::ZoneNone);

	// A drag on the disc that leaves it picks the rim in the pointer's direction.
	Wheel->DragZone = UVornicSceneUIColorWheel::ZoneDisc;
	// The hue runs clockwise from the top: up is 0, right 90, down 180 and left 270. All four
	// points lie off the image, so the saturation has to stop at 1.
	const struct
	{
		double U, V;
		float Hue;
	} Rim[] = {{0.5, -2.0, 0.f}, {3.0, 0.5, 90.f}, {0.5, 4.0, 180.f}, {-1.0, 0.5, 270.f}};
	for (const auto& Case : Rim)
	{
		Wheel->PickFromPointer(Pointer(At(Wheel->WheelImage, Case.U, Case.V)));
		EXPECT_FLOAT_EQ(Wheel->Saturation, 1.f) << Case.U << "," << Case.V;
		EXPECT_NEAR(Wheel->Hue, Case.Hue, 0.5f) << Case.U << "," << Case.V;
	}
	// Right of the centre at full value is pure hue 90 after quantising: byte 63, 88.59 degrees.
	Wheel->PickFromPointer(Pointer(At(Wheel->WheelImage, 2.0, 0.5)));
	// At 88.59 degrees green is full and red is 1 - (88.59 / 60 - 1) = 0.523. An unquantised 90
	// would give a red of 0.5, which WheelColorNear rejects.
	const FLinearColor Hue90 = FLinearColor(63.f * 360.f / 256.f, 1.f, 1.f).HSVToLinearRGB();
	EXPECT_TRUE(WheelColorNear(Reports.Last().Value, FLinearColor(Hue90.R, Hue90.G, Hue90.B, 1.f)));
	EXPECT_EQ(Wheel->Value, 1.f) << "the disc never changes the value";

	// The bars: above gives 1, below gives 0, the middle one half.
	const struct
	{
		// Both bars run downwards from 1 to 0, so the result is 1 - V held within 0..1: V 0.25
		// gives 0.75, V -1 gives 2 and is cut to 1, V 5 gives -4 and is cut to 0. The order of the
		// rows matters, since the last value row leaves 0.5 and the last saturation row leaves 0
		// for the grey checked after the loop.
		uint8 Zone;
		double V;
		float Expect;
	} Bars[] = {{UVornicSceneUIColorWheel::ZoneValue, -1.0, 1.f}, {UVornicSceneUIColorWheel::ZoneValue, 2.0, 0.f},
		{UVornicSceneUIColorWheel::ZoneValue, 0.5, 0.5f}, {UVornicSceneUIColorWheel::ZoneSaturation, 0.25, 0.75f},
		{UVornicSceneUIColorWheel::ZoneSaturation, 5.0, 0.f}};
	for (const auto& Case : Bars)
	{
		Wheel->DragZone = Case.Zone;
		const UImage* Bar = Case.Zone == UVornicSceneUIColorWheel::ZoneValue ? Wheel->ValueBarImage : Wheel->SaturationBarImage;
		Wheel->PickFromPointer(Pointer(At(Bar, 0.5, Case.V)));
		EXPECT_NEAR(Case.Zone == UVornicSceneUIColorWheel::ZoneValue ? Wheel->Value : Wheel->Saturation, Case.Expect, 1e-3f) << int(Case.Zone) << " " << Case.V;
	}
	const FLinearColor Last = Reports.Last().Value;
	// The report carries the same quantised colour that CurrentColor gives, so a listener and a
	// later reader agree.
	EXPECT_EQ(Last, Wheel->CurrentColor());
	EXPECT_EQ(Last, FLinearColor(0.5f, 0.5f, 0.5f, 1.f)) << "no saturation at value one half is mid grey";
	Wheel->DragZone = UVornicSceneUIColorWheel::ZoneNone;
}

// A colour without saturation has no hue, and black has no saturation to read either. The wheel
// keeps what it had in those cases, so a user who passes through black or grey doesn't lose the
// chosen hue.
TEST_F(SceneUIColorWheel, PushedColoursKeepTheHueOfGreysAndNeverReport)
{
	UVornicSceneUIColorWheel* Wheel = Show();
	Wheel->SetColor(FLinearColor(0.f, 0.f, 1.f, 1.f));
	EXPECT_NEAR(Wheel->Hue, 240.f, 1e-3f);
	EXPECT_FLOAT_EQ(Wheel->Saturation, 1.f);
	Wheel->SetColor(FLinearColor::Black);
	EXPECT_NEAR(Wheel->Hue, 240.f, 1e-3f) << "black keeps hue and saturation";
	EXPECT_FLOAT_EQ(Wheel->Saturation, 1.f);
	EXPECT_EQ(Wheel->Value, 0.f);
	// Unlike black, a grey has a definite saturation of 0. Only the hue is kept.
	Wheel->SetColor(FLinearColor(0.4f, 0.4f, 0.4f, 1.f));
	EXPECT_NEAR(Wheel->Hue, 240.f, 1e-3f) << "a grey keeps the hue";
	EXPECT_EQ(Wheel->Saturation, 0.f);
	EXPECT_NEAR(Wheel->Value, 0.4f, 1e-6f);
	// A drag in progress wins over a pushed colour.
	Wheel->DragZone = UVornicSceneUIColorWheel::ZoneValue;
	// Red has hue 0, so a hue still at 240 shows that the push was ignored as a whole while
	// DragZone was set.
	Wheel->SetColor(FLinearColor::Red);
	EXPECT_NEAR(Wheel->Hue, 240.f, 1e-3f);
	Wheel->DragZone = UVornicSceneUIColorWheel::ZoneNone;
	// Covers all the pushes above, including the one made during the drag.
	EXPECT_TRUE(Reports.IsEmpty());

	// Hue 359.9 is byte 254: the colour's hue is quantised to 360 / 256 degree steps.
	Wheel->Hue = 359.9f;
	Wheel->Saturation = 1.f;
	Wheel->Value = 1.f;
	// 254 x 1.40625 = 357.19 degrees, where blue is about 0.047. At an exact 359.9 it would be
	// below 0.002, so the comparison tells the two apart.
	const FLinearColor Expected = FLinearColor(254.f * 1.40625f, 1.f, 1.f).HSVToLinearRGB();
	EXPECT_TRUE(WheelColorNear(Wheel->CurrentColor(), FLinearColor(Expected.R, Expected.G, Expected.B, 1.f)));
}

// With no size, a position can't be turned into a fraction of an area. The pick has to give up
// before it changes the state or reports, whichever area is being dragged.
TEST_F(SceneUIColorWheel, AZeroSizedAreaIgnoresThePointer)
{
	UVornicSceneUIColorWheel* Wheel = CreateWidget<UVornicSceneUIColorWheel>(World(), UVornicSceneUIColorWheel::StaticClass());
	Wheel->OnColorChanged.AddLambda([this](FName Key, FLinearColor Color) { Reports.Add({Key, Color}); });
	ASSERT_TRUE(Wheel->EnsureLayoutBuilt());
	// Built but never laid out: every image has no size.
	for (const uint8 Zone : {UVornicSceneUIColorWheel::ZoneDisc, UVornicSceneUIColorWheel::ZoneSaturation, UVornicSceneUIColorWheel::ZoneValue})
	{
		Wheel->DragZone = Zone;
		Wheel->PickFromPointer(Pointer(FVector2D(0.0, 0.0)));
	}
	Wheel->DragZone = UVornicSceneUIColorWheel::ZoneNone;
	EXPECT_TRUE(Reports.IsEmpty());
	// These are the wheel's starting values, full value and no saturation, so none of the three
	// picks wrote anything.
	EXPECT_EQ(Wheel->Value, 1.f);
	EXPECT_EQ(Wheel->Saturation, 0.f);
}

namespace
{
	// The panel is never put on screen. Its methods are called directly and its widgets are read
	// back, so these tests need no tick. The handlers are bound once the layout exists, which
	// keeps events raised by building out of Log.
	class SceneUIMaterialPanel : public FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Panel = CreateWidget<UVornicSceneUIMaterialPanel>(World(), UVornicSceneUIMaterialPanel::StaticClass());
			// A fatal failure in SetUp makes gtest skip the test body, so the tests can use Panel
			// without checking it.
			ASSERT_TRUE(Panel->EnsureLayoutBuilt());
			Panel->OnCapturedToolChanged.AddLambda([this](FName Tool) { Log.Add(TEXT("tool:") + Tool.ToString()); });
			Panel->OnMaterialColorSlot.AddLambda([this](int32 Slot) { Log.Add(FString::Printf(TEXT("slot:%d"), Slot)); });
			Panel->OnMaterialValue.AddLambda([this](FName Key, float Value) { Log.Add(FString::Printf(TEXT("value:%s=%g"), *Key.ToString(), Value)); });
			Panel->OnCapturedSelected.AddLambda([this](int32 Index) { Log.Add(FString::Printf(TEXT("swatch:%d"), Index)); });
		}
		// Only Collapsed counts as not shown. Hidden would pass, a null widget fails, and the
		// visibility of the parents isn't looked at.
		static bool Shown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }

		UVornicSceneUIMaterialPanel* Panel = nullptr;
		TArray<FString> Log;
	};
}

// Follows one rule through tools, slots and sliders: what a user does is reported, what code sets
// is applied quietly. Log is reset between the sections, so each comparison sees only its own
// events.
TEST_F(SceneUIMaterialPanel, ToolsSlotsAndSlidersReportOnlyUserChanges)
{
	EXPECT_EQ(Panel->PanelTitle(), TEXT("Material Editor"));
	EXPECT_EQ(Panel->TabPlates.Num(), 5);
	EXPECT_EQ(Panel->SlidersByKey.Num(), 12);
	ASSERT_EQ(Panel->CapturedToolButtons.Num(), 3);
	EXPECT_TRUE(Shown(Panel->HintText));
	EXPECT_FALSE(Shown(Panel->ContentBox));

	// Arming one tool, another, then the same one again.
	Panel->ToggleCapturedTool(TEXT("Pick"));
	Panel->ToggleCapturedTool(TEXT("Delete"));
	Panel->ToggleCapturedTool(TEXT("Delete"));
	// Changing from Pick to Delete raises one event, with no "None" between them. Toggling the
	// armed tool disarms it, which is reported as the name None.
	EXPECT_EQ(Log, (TArray<FString>{TEXT("tool:Pick"), TEXT("tool:Delete"), TEXT("tool:None")}));
	EXPECT_TRUE(Panel->CapturedTool.IsNone());
	Panel->SetCapturedTool(TEXT("Apply"));
	EXPECT_TRUE(Panel->CapturedToolButtons[TEXT("Apply")]->IsActive());
	EXPECT_FALSE(Panel->CapturedToolButtons[TEXT("Pick")]->IsActive());
	Log.Reset();

	// Colour slots: the active one raises nothing; one slot hides the column and falls back to 0.
	Panel->SetColorSlotCount(2);
	EXPECT_TRUE(Shown(Panel->ColorSlotRow));
	// Slot 0 is active from the start, so this click changes nothing.
	Panel->ClickColorSlot(0);
	EXPECT_TRUE(Log.IsEmpty());
	Panel->ClickColorSlot(1);
	EXPECT_EQ(Log, TArray<FString>{TEXT("slot:1")});
	Panel->SetColorSlotCount(1);
	// Slot 1 was active and no longer exists with a count of 1, so the active slot has to move
	// back to a valid index.
	EXPECT_EQ(Panel->ActiveColorSlot, 0);
	EXPECT_FALSE(Shown(Panel->ColorSlotRow));
	Log.Reset();

	// A slider set from outside is clamped and raises nothing.
	Panel->SetSliderValue(TEXT("Material.Reflection"), 150.f);
	// 150 is above the slider's limit and stops at 100.
	EXPECT_EQ(Panel->SlidersByKey[TEXT("Material.Reflection")]->Value, 100.f);
	Panel->SetSliderVisible(TEXT("Material.IOR"), false);
	EXPECT_FALSE(Shown(Panel->SliderRowsByKey[TEXT("Material.IOR")]));
	// A key without a slider is ignored.
	Panel->SetSliderValue(TEXT("Material.Nothing"), 1.f);
	EXPECT_TRUE(Log.IsEmpty());
	// Passing true makes the slider report as it would for a user. The panel forwards that under
	// the slider's key, and %g prints 40.0 as "40".
	Panel->SlidersByKey[TEXT("Material.Roughness")]->SetValue(40.f, true);
	EXPECT_EQ(Log, TArray<FString>{TEXT("value:Material.Roughness=40")});

	// Black on the wheel keeps its hue and saturation.
	Panel->ColorWheel->Hue = 30.f;
	// Set to values that black can't supply, so the checks below fail if the wheel derives them
	// from the pushed colour.
	Panel->ColorWheel->Saturation = 0.6f;
	Panel->SetMaterialColor(FLinearColor::Black);
	EXPECT_EQ(Panel->ColorWheel->Hue, 30.f);
	EXPECT_EQ(Panel->ColorWheel->Saturation, 0.6f);
	EXPECT_EQ(Panel->ColorWheel->Value, 0.f);

	Panel->SetEditorEnabled(false);
	EXPECT_FALSE(Panel->ContentBox->GetIsEnabled());
	EXPECT_FLOAT_EQ(Panel->ContentBox->GetRenderOpacity(), 0.45f);
}

// The sub-tab rows depend on the active tab and, for metal, on the permission as well. The second
// half checks that the grid is rebuilt from each list it is given.
TEST_F(SceneUIMaterialPanel, SubTabRowsFollowTheActiveTabAndTheGridItsSwatches)
{
	const struct
	{
		int32 Tab;
		bool bAllowed;
		bool bMetal;
		bool bWater;
	} Rows[] = {{1, true, true, false}, {1, false, false, false}, {4, false, false, true}, {0, true, false, false}, {9, true, false, true}};
	for (const auto& Case : Rows)
	{
		// The second row withdraws the permission while tab 1 is already active, so the metal row
		// must go even though the tab doesn't change.
		Panel->SetMetalSubTabAllowed(Case.bAllowed);
		Panel->SetActiveTab(Case.Tab);
		EXPECT_EQ(Shown(Panel->MetalSubTabRow), Case.bMetal) << Case.Tab << " " << Case.bAllowed;
		EXPECT_EQ(Shown(Panel->WaterSubTabRow), Case.bWater) << Case.Tab << " " << Case.bAllowed;
	}
	EXPECT_EQ(Panel->ActiveTab, 4) << "a tab past the end is the last";

	EXPECT_TRUE(Shown(Panel->CapturedEmptyText));
	FVornicSceneUICapturedSwatch Plain;
	Plain.Color = FLinearColor(0.2f, 0.4f, 0.6f, 1.f);
	Panel->SetCapturedMaterials({Plain}, 0);
	EXPECT_FALSE(Shown(Panel->CapturedEmptyText));
	ASSERT_EQ(Panel->CapturedGrid->GetChildrenCount(), 1);
	EXPECT_EQ(Panel->CapturedRings.Num(), 1);
	FVornicSceneUICapturedSwatch WithPreview = Plain;
	// Only the presence of a texture matters here, not its content.
	WithPreview.Preview = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	Panel->SetCapturedMaterials({Plain, WithPreview}, 7);
	// There are two tiles and no index 7. Code that reads SelectedCapturedIndex therefore can't
	// take it for a valid tile index.
	EXPECT_EQ(Panel->SelectedCapturedIndex, 7) << "taken unchecked";
	ASSERT_EQ(Panel->CapturedGrid->GetChildrenCount(), 2);
	// The tile with a preview shows an image; the other its colour.
	auto FaceOf = [this](int32 Index) {
		// A tile's first child holds its layers, and the second layer is the face. A tile built
		// differently gives null, so the checks fail without a crash.
		const UPanelWidget* Tile = Cast<UPanelWidget>(Panel->CapturedGrid->GetChildAt(Index));
		const UPanelWidget* Layers = Tile ? Cast<UPanelWidget>(Tile->GetChildAt(0)) : nullptr;
		return Layers ? Layers->GetChildAt(1) : nullptr;
	};
	EXPECT_TRUE(Cast<UBorder>(FaceOf(0)) != nullptr);
	EXPECT_TRUE(Cast<UImage>(FaceOf(1)) != nullptr);
	Panel->ClickCapturedTile(1);
	EXPECT_EQ(Panel->SelectedCapturedIndex, 1);
	// The two lists set above also changed the selection, yet only the click is in the log.
	EXPECT_EQ(Log, TArray<FString>{TEXT("swatch:1")});
	Panel->SetCapturedMaterials({}, 0);
	EXPECT_TRUE(Shown(Panel->CapturedEmptyText));
}

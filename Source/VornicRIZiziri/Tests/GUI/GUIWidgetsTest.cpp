// The interface widget base (text scaling, event values), the page hit map, the character widget's
// exit dialog and the HUD's crosshair on the canvas.
#include "../Play/PlayTestWorld.h"
#include "DragBlockingProbe.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/Image.h"
#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Engine/HitResult.h"
#include "Engine/UserInterfaceSettings.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"
#include "GUI/SceneUI/VornicSurveillanceCameraGUIActor.h"
#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicGUIActor.h"
#include "Layout/WidgetPath.h"
#include "Widgets/SWidget.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicUserWidget.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>
#include <memory>

// Two checks without a world: ApplyScaleToText multiplies a text block's font size and cuts the
// result to a whole number, passing over the image and the null in the same list. After that,
// values set as text, float and bool are read back through the widget's typed getters, where a
// missing key gives an empty string or false.
TEST(VornicUserWidgetBase, TextScalingTruncatesToWholeSizesAndSkipsOtherWidgets)
{
	UTextBlock* Text = NewObject<UTextBlock>();
	UImage* Picture = NewObject<UImage>();
	FSlateFontInfo Font = Text->GetFont();
	// 13 times 1.5 is 19.5, a product that tells truncation (19) apart from rounding (20).
	Font.Size = 13.f;
	Text->SetFont(Font);
	UVornicUserWidget::ApplyScaleToText({Text, Picture, nullptr}, 1.5f);
	EXPECT_EQ(Text->GetFont().Size, 19.f) << "19.5 truncated";
	// A scale that is not a positive number changes nothing.
	for (const float Bad : {0.f, -2.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		// The size is still 19 from the call above, so a scale that slipped through would show: 0
		// would give 0 and -2 would give -38.
		UVornicUserWidget::ApplyScaleToText({Text}, Bad);
		EXPECT_EQ(Text->GetFont().Size, 19.f) << Bad;
	}

	FVornicEventData Data;
	Data.SetVal(TEXT("Mode"), TEXT("3"));
	Data.SetVal(TEXT("Ratio"), 0.25f);
	Data.SetVal(TEXT("Flag"), true);
	// The text "nan" must come out as 0. A real NaN equals nothing, so letting it through would
	// fail the comparison below.
	Data.SetVal(TEXT("Junk"), TEXT("nan"));
	// The class default object is enough here, because the values come from the Data passed to
	// each getter and nothing on the widget is set up first.
	const UVornicUserWidget* Widget = GetDefault<UVornicUserWidget>();
	EXPECT_EQ(Widget->GetIntVal(TEXT("mode"), Data), 3) << "keys ignore case";
	EXPECT_FLOAT_EQ(Widget->GetFloatVal(TEXT("RATIO"), Data), 0.25f);
	EXPECT_TRUE(Widget->GetBoolVal(TEXT("flag"), Data));
	EXPECT_EQ(Widget->GetFloatVal(TEXT("junk"), Data), 0.f);
	EXPECT_EQ(Widget->GetStringVal(TEXT("missing"), Data), FString());
	EXPECT_FALSE(Widget->GetBoolVal(TEXT("missing"), Data));
}

// The text given to Parse is the page size, a semicolon, then four numbers for each rectangle. A
// failed Parse has to leave the map it was given as it was, so one Map runs through the whole test
// and carries the last good state from step to step.
TEST(PageHitMap, ABadReportKeepsTheLastMapAndEdgesAreOutside)
{
	FVornicPanelHitMap Map;
	// Positions are shares of the page. On 1000 by 500, (0.2, 0.2) is the point (200, 100), inside
	// the rectangle that starts at (100, 50), while (0.1, 0.2) is (100, 100), exactly on its left
	// edge.
	ASSERT_TRUE(FVornicPanelHitMap::Parse(TEXT("1000,500;100,50,300,150"), Map));
	EXPECT_TRUE(Map.IsOnRect(FVector2D(0.2, 0.2)));
	EXPECT_FALSE(Map.IsOnRect(FVector2D(0.1, 0.2))) << "on the left edge: outside";

	// One rectangle more than the 4096 accepted further down. The first is added without a leading
	// comma, so the count is the one thing wrong with this text.
	FString TooMany = TEXT("800,600;");
	for (int32 I = 0; I < 4097; ++I)
	{
		TooMany += I == 0 ? TEXT("1,1,2,2") : TEXT(",1,1,2,2");
	}
	// Each entry breaks one rule: too many rectangles, a tail that is not made of whole groups of
	// four, a page size without its two numbers or its semicolon, a value that is not finite
	// (1e999 overflows to infinity), a negative width, or a third number in the page size.
	const FString Bad[] = {
		TooMany,
		TEXT("800,600;1,2,3"),
		TEXT("800,600;1,2"),
		TEXT("800,600;1,2,3,4,5,6"),
		TEXT("800;"),
		TEXT("800,600"),
		TEXT("800,600;nan,1,2,3"),
		TEXT("inf,600;"),
		TEXT("800,600;1e999,1,2,3"),
		TEXT("-5,600;"),
		TEXT("800,600,1;"),
	};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Bad)); ++Index)
	{
		// The same Map goes into every failing call. If Parse wrote to it before it had checked
		// the whole text, the one rectangle or the 1000 by 500 page size from the first parse
		// would be lost.
		EXPECT_FALSE(FVornicPanelHitMap::Parse(Bad[Index], Map)) << Index;
		EXPECT_EQ(Map.Rects.Num(), 1) << "the last map stays: " << Index;
		EXPECT_EQ(Map.PageSize, FVector2D(1000, 500)) << Index;
	}

	// Exactly the cap is taken; an empty tail is a page with nothing to press.
	FString AtCap = TEXT("800,600;");
	// The same text with 4096 rectangles, so the limit itself still passes and the first refusal
	// comes at 4097.
	for (int32 I = 0; I < 4096; ++I)
	{
		AtCap += I == 0 ? TEXT("1,1,2,2") : TEXT(",1,1,2,2");
	}
	ASSERT_TRUE(FVornicPanelHitMap::Parse(AtCap, Map));
	EXPECT_EQ(Map.Rects.Num(), 4096);
	// Map holds 4096 rectangles at this point, so an empty list afterwards shows that a successful
	// parse replaces the old rectangles and does not add to them.
	ASSERT_TRUE(FVornicPanelHitMap::Parse(TEXT("800,600;"), Map));
	EXPECT_TRUE(Map.Rects.IsEmpty());
	// A page of no size switches the rectangle test off.
	ASSERT_TRUE(FVornicPanelHitMap::Parse(TEXT("0,0;0,0,10,10"), Map));
	EXPECT_FALSE(Map.IsOnRect(FVector2D(0.0, 0.0)));
	// Text that is no number reads 0.
	ASSERT_TRUE(FVornicPanelHitMap::Parse(TEXT("100,100;x,0,50,50"), Map));
	// "x" becomes 0 and the rectangle starts at the page's left edge, so (25, 25) lies on it. This
	// differs from "nan" and "inf" above, which make the whole text fail.
	EXPECT_TRUE(Map.IsOnRect(FVector2D(0.25, 0.25)));

	// The cap is a setting.
	const VornicTests::FScopedSetting Two(TEXT("WebBrowser"), TEXT("MaxHitMapRects"), TEXT("2"));
	// Three rectangles against a cap of two: the text is refused whole, not shortened to its first
	// two. The next line shows that two still pass.
	EXPECT_FALSE(FVornicPanelHitMap::Parse(TEXT("800,600;1,1,2,2,1,1,2,2,1,1,2,2"), Map));
	ASSERT_TRUE(FVornicPanelHitMap::Parse(TEXT("800,600;1,1,2,2,1,1,2,2"), Map));
	EXPECT_EQ(Map.Rects.Num(), 2);
}

namespace
{
	// Starts a play world for each test and has its HUD make the viewer widgets. A failed ASSERT
	// in SetUp keeps the test body from running, so the tests use UI, HUD and Widget without
	// checking them again.
	class CharacterWidgetTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
			UI = Cast<UVornicGameInstance>(Play->GetWorld()->GetGameInstance())->GetUIManager();
			ASSERT_NE(UI, nullptr);
			HUD = Cast<AVornicHUD>(Play->LocalController->GetHUD());
			ASSERT_NE(HUD, nullptr);
			// Has to come before DesktopCharacterWidget is read, as the pointer is copied once
			// here and not fetched again.
			HUD->SetupViewerWidgets();
			Widget = HUD->DesktopCharacterWidget;
			ASSERT_NE(Widget, nullptr);
		}
		void TearDown() override { Play.reset(); }

		// Takes the current permission settings, changes the one flag and hands the whole set
		// back, so the other permissions keep their values. Tests call it before asking for the
		// dialog, whose confirm label depends on it.
		void OfferSaving(bool bOffer)
		{
			FVornicPermissionGUISettingData Settings = Play->GameState->VornicFeatureManagerInstance->GetPermGUISettings();
			Settings.bVRSavingEnabled = bOffer;
			Play->GameState->VornicFeatureManagerInstance->SetPermGUISettings(Settings);
		}

		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
		// Plain pointers to objects of the play world. They are of use only until TearDown resets
		// Play.
		UVornicUIManager* UI = nullptr;
		AVornicHUD* HUD = nullptr;
		UVornicCharacterWidget* Widget = nullptr;
	};
}

// The widget has to be a real UUserWidget owned by the local player, and its dot and scissors are
// switched on and read back through the widget itself.
TEST_F(CharacterWidgetTest, IsARealWidgetOfTheOwningPlayer)
{
	EXPECT_TRUE(Widget->IsA<UUserWidget>());
	EXPECT_EQ(Widget->GetOwningPlayer(), Play->LocalController);
	Widget->ShowDot(true);
	EXPECT_TRUE(Widget->IsDotShown());
	Widget->ShowScissors(true);
	EXPECT_TRUE(Widget->IsScissorsShown());
}

// The dialog is followed by its GUID. While it is open, a second request must leave both the GUID
// and the number of boxes alone; once it has been dismissed, the next request must open a dialog
// with a new GUID.
TEST_F(CharacterWidgetTest, WithSavingOfferedASecondExitRequestKeepsTheDialog)
{
	OfferSaving(true);
	ASSERT_TRUE(Play->GameState->VornicFeatureManagerInstance->IsSavingEnabled());
	Widget->ShowExitMsgBox();
	ASSERT_TRUE(Widget->IsExitMsgBoxOpen());
	const FGuid First = Widget->GetExitMsgGuid();
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(First);
	ASSERT_NE(Box, nullptr);
	// The label tells the two forms of the dialog apart: with saving offered, confirming means
	// leaving without saving.
	EXPECT_EQ(Box->GetConfirmLabel(), UVornicNewPortalController::LocalizedMessage(TEXT("ExitWithoutSaving")));
	// Counted while the first dialog is open, so the same number after the second request shows
	// that no box was stacked on top of it.
	const int32 Boxes = UI->NumMessageBoxes();

	Widget->ShowExitMsgBox();
	EXPECT_EQ(Widget->GetExitMsgGuid(), First) << "the open dialog stays, the user's changes are not thrown away";
	EXPECT_TRUE(Widget->IsExitMsgBoxOpen());
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes);

	// Closed some other way: a new dialog replaces the stale one.
	UI->DismissMessage(First);
	// The dismissal went through the UI manager and not through the widget, yet the widget must
	// already report the dialog as closed. If it trusted the GUID it still holds, the next exit
	// request would be swallowed.
	EXPECT_FALSE(Widget->IsExitMsgBoxOpen());
	Widget->ShowExitMsgBox();
	EXPECT_TRUE(Widget->IsExitMsgBoxOpen());
	EXPECT_NE(Widget->GetExitMsgGuid(), First);
}

// With saving off there is nothing to lose or keep, so the confirm label is the plain exit text
// and not the one checked in the test above.
TEST_F(CharacterWidgetTest, WithoutSavingTheDialogOnlyOffersToExit)
{
	OfferSaving(false);
	Widget->ShowExitMsgBox();
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Widget->GetExitMsgGuid());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetConfirmLabel(), UVornicNewPortalController::LocalizedMessage(TEXT("Exit")));
}

// Reads back the lines recorded by PostRender and measures them from the middle of the viewport,
// at two interface scales. The first four of the eight lines are the outline and the last four
// carry the dot's colour.
TEST(HUDCanvas, TheCrosshairIsFourArmsOverABlackOutline)
{
	VornicPlayTests::FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	// Desktop navigation comes first, since the pawn fetched on the next line has to be the
	// desktop character that owns the dot cursor.
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn());
	ASSERT_NE(Desktop, nullptr);
	AVornicHUD* HUD = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(HUD, nullptr);
	// Puts the middle of the screen at (960, 540), the point from which the distances below are
	// measured.
	Play.Viewport->SetViewportSize(FVector2D(1920, 1080));
	Desktop->ShowDotCursor(true, FColor::Red);
	// The crosshair follows the interface's own scale for the canvas, not the window's.
	UUserInterfaceSettings* Settings = GetMutableDefault<UUserInterfaceSettings>();
	// The settings object is the class default, shared by the whole process, so its scale is kept
	// here and put back after the loop.
	const float KeptScale = Settings->ApplicationScale;
	for (const float S : {1.f, 2.f})
	{
		Settings->ApplicationScale = S;
		HUD->PostRender();
		ASSERT_TRUE(HUD->GetCrosshair().bDrawn);
		ASSERT_EQ(HUD->GetCrosshair().Scale, S);
		const TArray<FHUDCanvas::FLine>& Lines = HUD->GetLastCanvas().Lines;
		// An ASSERT and not an EXPECT, because the loop below indexes eight lines.
		ASSERT_EQ(Lines.Num(), 8);
		for (int32 I = 0; I < 8; ++I)
		{
			const FHUDCanvas::FLine& Line = Lines[I];
			const double Near = FVector2D::Distance(Line.Start, FVector2D(960, 540));
			const double Far = FVector2D::Distance(Line.End, FVector2D(960, 540));
			// Each line starts 4 units from the centre and ends 11 away, both times the scale: 4
			// and 11 at scale 1, 8 and 22 at scale 2.
			EXPECT_NEAR(Near, 4.0 * S, 1e-6) << I;
			EXPECT_NEAR(Far, 11.0 * S, 1e-6) << I;
			// The outline comes first in the list so that the coloured arms are drawn over it. It
			// is 4 units thick against their 2, which leaves a dark rim on both sides of each arm;
			// at scale 2 the widths are 8 and 4.
			const bool bOutline = I < 4;
			EXPECT_FLOAT_EQ(Line.Thickness, (bOutline ? 4.f : 2.f) * S) << I;
			EXPECT_FLOAT_EQ(Line.Color.A, bOutline ? 0.6f : 0.8f) << I;
			if (bOutline)
			{
				// One sum covers the three channels: as long as none is negative, it is zero only
				// for black.
				EXPECT_EQ(Line.Color.R + Line.Color.G + Line.Color.B, 0.f) << I;
			}
			else
			{
				EXPECT_EQ(Line.Color.R, 1.f) << "the dot's colour";
				EXPECT_EQ(Line.Color.G, 0.f);
			}
		}
	}
	Settings->ApplicationScale = KeptScale;
	// Without the dot (and no explore look) nothing is drawn, and the last lines go.
	Desktop->ShowDotCursor(false, FColor::White);
	// The lines belong to the last PostRender, so a new frame has to be drawn before the canvas
	// can be seen to be empty.
	HUD->PostRender();
	EXPECT_TRUE(HUD->GetLastCanvas().Lines.IsEmpty());
}

// Spawns the three panels in one world and follows the scene manager's count of active panels next
// to each panel's own bGUIActive. The order matters, as the later counts build on the lister
// already being there.
TEST(NodePanels, ListerCameraAndWriterAreGUIActorsWithTheirLayoutsWidgets)
{
	VornicPlayTests::FPlayWorld Play;
	UWorld* World = Play.GetWorld();
	UVornicViewerSceneManager* Manager = Play.GameState->GetSceneManager();
	ASSERT_NE(Manager, nullptr);
	// Later counts are measured from this one: one more with the lister, two more while the writer
	// is shown, and one more again once it is hidden.
	const int32 Before = Manager->GetActiveGUIActorCount();
	FActorSpawnParameters Params;
	Params.Owner = Play.LocalController;

	// The lister counts as active from its start and builds one row per shown name under its title.
	AVornicSceneStateListerGUIActor* Lister = World->SpawnActor<AVornicSceneStateListerGUIActor>(AVornicSceneStateListerGUIActor::StaticClass(), FTransform::Identity, Params);
	ASSERT_NE(Lister, nullptr);
	UVornicSceneStateListerWidget* List = Lister->GetSceneStateListerWidget();
	ASSERT_NE(List, nullptr) << "the lister's layout makes its widget";
	EXPECT_EQ(List->GetSceneStateListerOwner(), Lister);
	EXPECT_TRUE(Lister->bGUIActive);
	EXPECT_EQ(Lister->SceneStateListerWidgetComponent->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Block) << "masked sRGB page";
	List->SceneStatesNames = {TEXT("Hall"), TEXT("Kitchen"), TEXT("Roof")};
	// Both indexes are inclusive: 0 to 1 asks for two rows, which makes three children together
	// with the title.
	List->OldStartIndex = 0;
	List->OldEndIndex = 1;
	List->NewTitle = TEXT("States");
	List->FixWidget();
	const UPanelWidget* Rows = Cast<UPanelWidget>(List->GetWidgetFromName(TEXT("Rows")));
	ASSERT_NE(Rows, nullptr);
	ASSERT_EQ(Rows->GetChildrenCount(), 3) << "the title and the page's two rows";
	// Child 0 is the title, so child 2 is the second row and carries name 1, "Kitchen".
	const UPanelWidget* Row = Cast<UPanelWidget>(Rows->GetChildAt(2));
	ASSERT_NE(Row, nullptr) << "a row is a button";
	EXPECT_EQ(Cast<UTextBlock>(Row->GetChildAt(0))->GetText().ToString(), TEXT("Kitchen"));
	// The range 2 to 3 runs past the last of the three names, so only "Roof" gets a row and two
	// children remain with the title.
	List->OldStartIndex = 2;
	List->OldEndIndex = 3;
	List->FixWidget();
	EXPECT_EQ(Rows->GetChildrenCount(), 2) << "the previous page's rows go";

	// The camera screen is display only: never active, no hover.
	AVornicSurveillanceCameraGUIActor* Camera = World->SpawnActor<AVornicSurveillanceCameraGUIActor>(AVornicSurveillanceCameraGUIActor::StaticClass(), FTransform::Identity, Params);
	ASSERT_NE(Camera, nullptr);
	ASSERT_NE(Camera->GetSurveillanceCameraWidget(), nullptr);
	EXPECT_FALSE(Camera->bGUIActive);
	// The hit is built by hand on the screen's own component, so a false answer is the panel's
	// refusal and not a ray that missed.
	FHitResult OnScreen(Camera, Camera->SurveillanceCameraWidgetComponent, Camera->GetActorLocation(), FVector(1, 0, 0));
	EXPECT_FALSE(Camera->OnGUIHit(OnScreen, 0));

	// The writer counts only while shown; a panel that is not editable takes no pointer.
	AVornicVariableWriterGUIActor* Writer = World->SpawnActor<AVornicVariableWriterGUIActor>(AVornicVariableWriterGUIActor::StaticClass(), FTransform::Identity, Params);
	ASSERT_NE(Writer, nullptr);
	UVornicVariableWriterWidget* Text = Writer->GetVariableWriterWidget();
	ASSERT_NE(Text, nullptr);
	ASSERT_NE(Text->Text, nullptr) << "bound to the layout's text";
	EXPECT_FALSE(Writer->bGUIActive);
	// The one extra is the lister. The camera and the writer that has not been shown add nothing.
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), Before + 1);
	Writer->ShowVariableWriter(true);
	EXPECT_TRUE(Writer->bGUIActive);
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), Before + 2);
	Writer->ShowVariableWriter(false);
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), Before + 1);
	// Setting NewString alone is not the update: OnValueChanged is called afterwards to carry it
	// into the text block.
	Text->NewString = TEXT("n=7");
	Text->OnValueChanged();
	EXPECT_EQ(Text->Text->GetText().ToString(), TEXT("n=7"));
	Text->SetTextSizeBox(10);
	EXPECT_EQ(Text->SizeBoxWidth, 220);
	Text->ApplyAdvancedWrapping(true);
	EXPECT_FALSE(Text->bAutoWrap) << "the node breaks its own lines";
	FHitResult OnText(Writer, Writer->VariableWriterWidgetComponent, Writer->GetActorLocation(), FVector(1, 0, 0));
	EXPECT_FALSE(Writer->OnGUIHit(OnText, 0));
}

// A node's panel draws its page on its root, so that the node's placement, scale and visibility act
// on the page itself; made, the page is hidden until shown, at a tenth of the panel's scale.
TEST(NodePanels, EachPanelsPageIsItsRootAndShowsWhenItIsShown)
{
	// Looks at the class default objects, so these are the values each panel has as constructed,
	// before any world or node touches it.
	const struct
	{
		const char* Name;
		const UWidgetComponent* Page;
	} Defaults[] = {
		{"lister", GetDefault<AVornicSceneStateListerGUIActor>()->SceneStateListerWidgetComponent},
		{"camera", GetDefault<AVornicSurveillanceCameraGUIActor>()->SurveillanceCameraWidgetComponent},
		{"writer", GetDefault<AVornicVariableWriterGUIActor>()->VariableWriterWidgetComponent},
	};
	for (const auto& Made : Defaults)
	{
		ASSERT_NE(Made.Page, nullptr) << Made.Name;
		EXPECT_EQ(Made.Page->GetOwner()->GetRootComponent(), Made.Page) << Made.Name;
		EXPECT_EQ(Made.Page->GetRelativeScale3D(), FVector(0.1)) << Made.Name;
		// Reads the component's stored flag, as a default object is not placed in any world where
		// it could be seen.
		EXPECT_FALSE(Made.Page->GetVisibleFlag()) << Made.Name;
		EXPECT_TRUE(Made.Page->GetTwoSided()) << Made.Name;
	}

	VornicPlayTests::FPlayWorld Play;
	UWorld* World = Play.GetWorld();
	FActorSpawnParameters Params;
	Params.Owner = Play.LocalController;
	// The camera screen shows and hides both its page widget and its surface.
	AVornicSurveillanceCameraGUIActor* Camera = World->SpawnActor<AVornicSurveillanceCameraGUIActor>(AVornicSurveillanceCameraGUIActor::StaticClass(), FTransform::Identity, Params);
	// Checks the actor and its page widget together, because the lines below use both without
	// another test.
	ASSERT_TRUE(Camera && Camera->GetSurveillanceCameraWidget());
	Camera->ShowSurveillanceCamera(true);
	EXPECT_TRUE(Camera->SurveillanceCameraWidgetComponent->IsVisible());
	EXPECT_EQ(Camera->GetSurveillanceCameraWidget()->GetVisibility(), ESlateVisibility::Visible);
	Camera->ShowSurveillanceCamera(false);
	EXPECT_FALSE(Camera->SurveillanceCameraWidgetComponent->IsVisible());
	// Hidden keeps the widget's place in the layout, where Collapsed would give it up.
	EXPECT_EQ(Camera->GetSurveillanceCameraWidget()->GetVisibility(), ESlateVisibility::Hidden) << "keeps its layout";
	// The writer shows its surface when shown; hiding leaves it to the node.
	AVornicVariableWriterGUIActor* Writer = World->SpawnActor<AVornicVariableWriterGUIActor>(AVornicVariableWriterGUIActor::StaticClass(), FTransform::Identity, Params);
	ASSERT_TRUE(Writer && Writer->GetVariableWriterWidget());
	Writer->ShowVariableWriter(true);
	EXPECT_TRUE(Writer->VariableWriterWidgetComponent->IsVisible());
	Writer->ShowVariableWriter(false);
	EXPECT_TRUE(Writer->VariableWriterWidgetComponent->IsVisible());
	// Hiding the writer still ends its active state, although its surface stays visible.
	EXPECT_FALSE(Writer->bGUIActive);
}

// Builds the shortest possible widget path, a single portal widget, and asks whether a press on it
// belongs to the widget or may drag the panel. The answer must follow BlocksPanelDrag.
TEST(InteractivePath, APortalWidgetThatTakesDragsCountsAsInteractive)
{
	VornicPlayTests::FPlayWorld Play;
	UDragBlockingProbe* Wheel = CreateWidget<UDragBlockingProbe>(Play.GetWorld());
	ASSERT_NE(Wheel, nullptr);
	// Held in a shared reference so that the Slate widget outlives the path made from it.
	const TSharedRef<SWidget> Slate = Wheel->TakeWidget();
	// SObjectWidget is the Slate wrapper around a UMG user widget and so the way back from a path
	// to the portal widget. The type is asserted first, as the checks below would otherwise test
	// some other kind of widget.
	ASSERT_EQ(Slate->GetType(), FName(TEXT("SObjectWidget")));
	TArray<FArrangedWidget> RootFirst;
	RootFirst.Add(FArrangedWidget(Slate, FGeometry()));
	const FWidgetPath Path(RootFirst);
	EXPECT_TRUE(AVornicGUIActor::IsInteractiveWidgetPath(Path));
	// The path is not rebuilt, so the changed answer shows that the widget is asked on each call.
	Wheel->bBlocks = false;
	EXPECT_FALSE(AVornicGUIActor::IsInteractiveWidgetPath(Path)) << "any other portal widget lets the panel be dragged";
}

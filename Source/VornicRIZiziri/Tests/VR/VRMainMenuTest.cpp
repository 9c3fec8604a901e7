// The headset's main menu: how its root turns with the view, how a laser press on a portal list
// becomes a click or a scroll, where the portal panel sits from the configuration, and the hover
// panel that follows the head.
#include "VRSessionFixture.h"
#include "PortalListProbe.h"

#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIScrim.h"
#include "Components/Image.h"
#include "GUI/UserPortal/VornicPortalQRDetected.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/CoreDelegates.h"
#include "Tools/VornicQRDetectionComponent.h"

#include <limits>

using namespace VornicVRTests;

namespace
{
	class VRMainMenuTest : public FVRSessionTest
	{
	protected:
		void SetUp() override
		{
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			Character = Start(StandingScript());
			ASSERT_NE(Character, nullptr);
			UI = Play->GetGameInstance()->GetUIManager();
			ASSERT_NE(UI, nullptr);
			UI->SetUIMode(EUIMode::ePORTAL);
			Menu = UI->GetOrSpawnPortalMainGUIActor();
			ASSERT_NE(Menu, nullptr);
			Character->GetView(View, ViewRotation);
		}
		void TearDown() override
		{
			FVRSessionTest::TearDown();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		static FQuat Yaw(double Degrees) { return FRotator(0.0, Degrees, 0.0).Quaternion(); }
		double RootYaw() const { return Menu->GUITransformParent->GetComponentRotation().Yaw; }

		// A laser hit on the scenes panel at a point of its page (widget pixels).
		FHitResult PanelHit(const FVector2D& At) const
		{
			UWidgetComponent* Panel = Menu->ScenesWidget;
			FHitResult Hit;
			Hit.Component = Panel;
			Hit.ImpactPoint = Hit.Location = Panel->GetWorldLocationOfLocalPoint(At);
			Hit.TraceStart = View;
			Hit.TraceEnd = View + 2.0 * (Hit.Location - View);
			Hit.bBlockingHit = true;
			return Hit;
		}

		// The hand points at the page point, as its laser does each frame.
		void PointAt(const FVector2D& At)
		{
			ASSERT_TRUE(Menu->OnGUIHit(PanelHit(At), Right));
			Character->GetWidgetInteraction(Right)->SimulatePointerMovement();
		}

		AVornicVRCharacter* Character = nullptr;
		UVornicUIManager* UI = nullptr;
		AVornicVRMainMenuGUIActor* Menu = nullptr;
		FVector View;
		FRotator ViewRotation;
		bool bOwnSlate = false;
	};
}

TEST_F(VRMainMenuTest, TheRootTurnsOnlyPastSeventyEightAndAHalfDegreesAndSnapsWhenShown)
{
	constexpr float Dt = 0.02f;
	const double Alpha = 5.0 * Dt;
	struct FTurnCase
	{
		double HeadYaw;
		bool bTurns;
	};
	for (const FTurnCase& Case : {FTurnCase{78.0, false}, FTurnCase{-78.0, false}, FTurnCase{79.0, true}, FTurnCase{-100.0, true}})
	{
		// The first update after a foreground return snaps the visible menu to the view.
		Menu->HandleForegroundBehaviour();
		Menu->UpdateWithView(View, Yaw(0.0), Dt);
		ASSERT_NEAR(RootYaw(), 0.0, 1e-3);
		Menu->UpdateWithView(View, Yaw(Case.HeadYaw), Dt);
		EXPECT_NEAR(RootYaw(), Case.bTurns ? Alpha * Case.HeadYaw : 0.0, 0.05) << Case.HeadYaw;
		if (!Case.bTurns)
		{
			continue;
		}
		// Back inside the band the root keeps converging on the yaw it turned for.
		for (int32 Step = 0; Step < 200; ++Step)
		{
			Menu->UpdateWithView(View, Yaw(Case.HeadYaw * 0.5), Dt);
		}
		EXPECT_NEAR(RootYaw(), Case.HeadYaw, 1e-2) << Case.HeadYaw;
		EXPECT_TRUE(Menu->IsTurningToView());
	}

	// Hidden, the root drifts after the view with no target; shown again it faces the view at once.
	Menu->ScenesWidget->SetVisibility(false);
	Menu->UpdateWithView(View, Yaw(40.0), Dt);
	EXPECT_FALSE(Menu->IsTurningToView());
	EXPECT_TRUE(Menu->GetTargetRotation().Equals(FQuat::Identity, 1e-6));
	Menu->ScenesWidget->SetVisibility(true);
	Menu->UpdateWithView(View, Yaw(150.0), Dt);
	EXPECT_NEAR(RootYaw(), 150.0, 1e-3);

	// The engine's foreground event re-arms the snap of a menu that stayed visible.
	Menu->UpdateWithView(View, Yaw(-150.0), Dt);
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	Menu->UpdateWithView(View, Yaw(60.0), Dt);
	EXPECT_NEAR(RootYaw(), 60.0, 1e-3);
}

TEST_F(VRMainMenuTest, APressOnAPortalListClicksUnlessTheLaserMovesTwelvePixels)
{
	UPortalListProbe* Page = CreateWidget<UPortalListProbe>(Player, UPortalListProbe::StaticClass());
	ASSERT_NE(Page, nullptr);
	Menu->ScenesWidget->SetWidget(Page);
	RunFor(0.5);
	ASSERT_NE(Page->List, nullptr);
	ASSERT_GT(Page->List->GetScrollOffsetOfEnd(), 200.f);
	// Rows are 100 high: start in the middle of the third so that small moves stay on it.
	const FVector2D Start(0.5 * Menu->ScenesWidget->GetDrawSize().X, 250.0);

	struct FMoveCase
	{
		double Up;
		bool bScrolls;
	};
	for (const FMoveCase& Case : {FMoveCase{0.0, false}, FMoveCase{8.0, false}, FMoveCase{11.9, false}, FMoveCase{12.0, true}, FMoveCase{60.0, true}})
	{
		Page->List->SetScrollOffset(0.f);
		const int32 ClicksBefore = Page->Clicks;
		PointAt(Start);
		Menu->OnPress(Right);
		ASSERT_NE(Menu->FindScrollDrag(Right), nullptr) << Case.Up;
		PointAt(Start - FVector2D(0.0, Case.Up));
		// The laser moves over a few frames; the pointer follows each hit.
		for (int32 Frame = 0; Frame < 4; ++Frame)
		{
			Menu->UpdatePanelScrollDrags();
			Character->GetWidgetInteraction(Right)->SimulatePointerMovement();
		}
		EXPECT_EQ(Menu->FindScrollDrag(Right)->State, Case.bScrolls ? FPanelScrollDrag::Scrolling : FPanelScrollDrag::Pending) << Case.Up;
		EXPECT_NEAR(Page->List->GetScrollOffset(), Case.bScrolls ? Case.Up : 0.0, 0.5) << Case.Up;
		Menu->OnRelease(Right);
		EXPECT_EQ(Menu->FindScrollDrag(Right), nullptr);
		EXPECT_EQ(Page->Clicks - ClicksBefore, Case.bScrolls ? 0 : 1) << Case.Up;
		EXPECT_EQ(Menu->GetReleasingInteractor(), -1);
	}

	// Released while the drag was only just seen: the pointer lets go off every widget, no click,
	// and the next plain press clicks again (the button was really released).
	Page->List->SetScrollOffset(0.f);
	const int32 ClicksBefore = Page->Clicks;
	PointAt(Start);
	Menu->OnPress(Right);
	PointAt(Start - FVector2D(0.0, 20.0));
	Menu->UpdatePanelScrollDrags();
	ASSERT_EQ(Menu->FindScrollDrag(Right)->State, FPanelScrollDrag::DragDetected);
	Menu->OnRelease(Right);
	ASSERT_EQ(Page->Clicks, ClicksBefore);
	PointAt(Start);
	Menu->OnPress(Right);
	Menu->OnRelease(Right);
	EXPECT_EQ(Page->Clicks, ClicksBefore + 1);

	// The scroll never passes the list's ends, and the laser leaving the panel drops the drag.
	PointAt(Start);
	Menu->OnPress(Right);
	PointAt(Start + FVector2D(0.0, 200.0));
	Menu->UpdatePanelScrollDrags();
	EXPECT_FLOAT_EQ(Page->List->GetScrollOffset(), 0.f);
	Menu->EndGUIHit(Right);
	EXPECT_EQ(Menu->FindScrollDrag(Right), nullptr);
	Menu->OnRelease(Right);
}

TEST_F(VRMainMenuTest, AListMadeAsAPlainPortalWidgetScrollsByDragToo)
{
	UPortalListProbe* Page = CreateWidget<UPortalPlainListProbe>(Player, UPortalPlainListProbe::StaticClass());
	ASSERT_NE(Page, nullptr);
	Menu->ScenesWidget->SetWidget(Page);
	RunFor(0.5);
	ASSERT_NE(Page->List, nullptr);
	const FVector2D Start(0.5 * Menu->ScenesWidget->GetDrawSize().X, 250.0);
	for (const double Up : {8.0, 60.0})
	{
		Page->List->SetScrollOffset(0.f);
		const int32 ClicksBefore = Page->Clicks;
		PointAt(Start);
		Menu->OnPress(Right);
		ASSERT_NE(Menu->FindScrollDrag(Right), nullptr) << Up;
		PointAt(Start - FVector2D(0.0, Up));
		for (int32 Frame = 0; Frame < 4; ++Frame)
		{
			Menu->UpdatePanelScrollDrags();
			Character->GetWidgetInteraction(Right)->SimulatePointerMovement();
		}
		EXPECT_NEAR(Page->List->GetScrollOffset(), Up >= 12.0 ? Up : 0.0, 0.5) << Up;
		Menu->OnRelease(Right);
		EXPECT_EQ(Page->Clicks - ClicksBefore, Up >= 12.0 ? 0 : 1) << Up;
	}
}

TEST_F(VRMainMenuTest, ThePortalPanelTakesItsPlaceFromTheConfigurationClamped)
{
	const TCHAR* Section = TEXT("Vornic.VRPortalPanel");
	struct FPlaceCase
	{
		TOptional<float> Distance;
		TOptional<float> Scale;
		double ExpectedDistance;
		double ExpectedScale;
	};
	const FPlaceCase Cases[] = {
		{{}, {}, 1000.0, 2.0},
		{50.f, 10.f, 100.0, 8.0},
		{7000.f, 0.1f, 5000.0, 0.25},
		{1500.f, 3.f, 1500.0, 3.0},
		{std::numeric_limits<float>::quiet_NaN(), 1.f, 1000.0, 1.0},
	};
	// Whatever placement the panel had, start from the splash one.
	Menu->ApplyNewPortalPanelScale(false);
	for (const FPlaceCase& Case : Cases)
	{
		GConfig->EmptySection(Section, GGameIni);
		if (Case.Distance)
		{
			GConfig->SetFloat(Section, TEXT("DistanceCm"), *Case.Distance, GGameIni);
		}
		if (Case.Scale)
		{
			GConfig->SetFloat(Section, TEXT("Scale"), *Case.Scale, GGameIni);
		}
		Menu->ApplyNewPortalPanelScale(true);
		EXPECT_TRUE(Menu->IsPortalPanelScaled());
		EXPECT_EQ(Menu->ScenesWidget->GetDrawSize(), FVector2D(960.0, 540.0));
		EXPECT_NEAR(Menu->ScenesWidget->GetRelativeLocation().X, Case.ExpectedDistance, 1e-3) << Case.ExpectedDistance;
		EXPECT_NEAR(Menu->ScenesWidget->GetRelativeScale3D().Z, Case.ExpectedScale, 1e-4) << Case.ExpectedScale;
		EXPECT_NEAR(Menu->ScenesWidget->GetRelativeLocation().Z, 100.0, 1e-6);
		// The splash placement is the constructor's.
		Menu->ApplyNewPortalPanelScale(false);
		EXPECT_EQ(Menu->ScenesWidget->GetDrawSize(), FVector2D(1920.0, 1080.0));
		EXPECT_NEAR(Menu->ScenesWidget->GetRelativeLocation().X, 1000.0, 1e-6);
		EXPECT_NEAR(Menu->ScenesWidget->GetRelativeScale3D().X, 1.0, 1e-6);
	}
	GConfig->EmptySection(Section, GGameIni);
}

TEST_F(VRMainMenuTest, TheHoverPanelBlocksTheScenesPanelAndFollowsTheHeadUntilReset)
{
	UWidgetComponent* Scenes = Menu->ScenesWidget;
	UWidgetComponent* Hover = Menu->HoveredWidget;
	ASSERT_FALSE(Hover->IsVisible());
	UUserWidget* Result = CreateWidget<UVornicSceneUIScrim>(Player);
	Menu->ShowHoverWidget(Result);
	EXPECT_TRUE(Hover->IsVisible());
	EXPECT_EQ(Hover->GetWidget(), Result);
	EXPECT_EQ(Hover->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Block);
	EXPECT_EQ(Scenes->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Ignore);
	EXPECT_EQ(Scenes->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Ignore);
	// Outside the scene interface the hover panel keeps its size.
	EXPECT_EQ(Hover->GetDrawSize(), FVector2D(1920.0, 1080.0));

	// Following the head: the root moves to the head and the hover panel floats ahead of the eyes.
	const FVector SavedRoot = Menu->GUITransformParent->GetComponentLocation();
	Menu->SetIsHoveredWithHMD(true);
	const FVector Head(50.0, -30.0, 160.0);
	for (int32 Step = 0; Step < 300; ++Step)
	{
		Menu->UpdateWithView(Head, Yaw(30.0), 0.02f);
	}
	EXPECT_TRUE(Menu->GUITransformParent->GetComponentLocation().Equals(Head, 0.1));
	const FVector Float = Head + 600.0 * FRotator(0.0, 30.0, 0.0).Vector() - FVector(0.0, 0.0, 150.0);
	EXPECT_TRUE(Hover->GetComponentLocation().Equals(Float, 0.5));
	EXPECT_NEAR(RootYaw(), 30.0, 1e-2);

	Hover->SetDrawSize(FVector2D(640.0, 480.0));
	Menu->ResetHoveredGUITransform();
	EXPECT_FALSE(Menu->IsHoveredWithHMD());
	EXPECT_TRUE(Menu->GUITransformParent->GetComponentLocation().Equals(SavedRoot, 1e-6));
	EXPECT_NEAR(RootYaw(), 30.0, 1e-3);
	EXPECT_TRUE(Hover->GetRelativeLocation().Equals(FVector(700.0, 0.0, 100.0), 1e-6));
	EXPECT_NEAR(Hover->GetRelativeScale3D().X, 0.5, 1e-6);
	EXPECT_EQ(Hover->GetDrawSize(), FVector2D(1920.0, 1080.0));

	// The QR screen: waiting for a code the menu follows the head; back to the menu, the hover
	// screen closes, nothing keeps the menu shown and the root goes back where it was.
	UVornicPortalQRDetected* Scan = CreateWidget<UVornicPortalQRDetected>(Player, UVornicPortalQRDetected::StaticClass());
	ASSERT_NE(Scan, nullptr);
	Menu->ShowHoverWidget(Result);
	Scan->ResetQRDetectionGUI(true);
	EXPECT_TRUE(Menu->IsHoveredWithHMD());
	Menu->UpdateWithView(Head, Yaw(30.0), 0.1f);
	ASSERT_FALSE(Menu->GUITransformParent->GetComponentLocation().Equals(SavedRoot, 1.0));
	Menu->bShowingQRResult = true;
	Scan->BackToMainMenuAction();
	EXPECT_FALSE(Menu->IsHoveredWithHMD());
	EXPECT_FALSE(Menu->bShowingQRResult);
	EXPECT_FALSE(Hover->IsVisible());
	EXPECT_TRUE(Menu->GUITransformParent->GetComponentLocation().Equals(SavedRoot, 1e-6));

	// Closing it gives the lasers the scenes panel back.
	Menu->ShowHoverWidget(Result);
	Menu->CloseHoverMenu();
	EXPECT_FALSE(Hover->IsVisible());
	EXPECT_EQ(Result->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Scenes->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Block);

	// In the scene interface a new hover screen is smaller, and the scenes panel stays unhit.
	UI->SetUIMode(EUIMode::eSCENE);
	Menu->ShowHoverWidget(Result);
	EXPECT_EQ(Hover->GetDrawSize(), FVector2D(1280.0, 720.0));
	EXPECT_NEAR(Hover->GetComponentScale().X, 0.5, 1e-6);
	Menu->CloseHoverMenu();
	EXPECT_EQ(Scenes->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Ignore);
	EXPECT_FALSE(Menu->IsTheMenuVisible());
}

TEST_F(VRMainMenuTest, TheQRScannerShowsItsScreenOnTheHoverPanelInPlaceOfThePortal)
{
	UWidgetComponent* Scenes = Menu->ScenesWidget;
	UWidgetComponent* Hover = Menu->HoveredWidget;
	Scenes->SetWidget(CreateWidget<UVornicSceneUIScrim>(Player));
	Scenes->SetVisibility(true, true);
	Hover->SetDrawSize(FVector2D(640.0, 480.0));
	UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetInstance(Play->GetWorld());
	ASSERT_NE(Scanner, nullptr);
	Scanner->ShowUI(false);
	UVornicPortalQRDetected* Screen = Scanner->GetQRPanel();
	ASSERT_NE(Screen, nullptr);
	EXPECT_FALSE(Screen->IsInViewport());
	EXPECT_TRUE(Hover->IsVisible());
	EXPECT_EQ(Hover->GetWidget(), Screen);
	EXPECT_EQ(Hover->GetDrawSize(), FVector2D(1920.0, 1080.0));
	EXPECT_FALSE(Scenes->IsVisible());
	EXPECT_TRUE(Screen->bRestorePortalOnExit) << "the portal was up when the scan began";
	EXPECT_TRUE(Menu->IsHoveredWithHMD());
	// Shown again while it is up: the portal it hid still counts as shown before the scan.
	Scanner->ShowUI(true);
	EXPECT_TRUE(Screen->bRestorePortalOnExit);
	EXPECT_EQ(Hover->GetWidget(), Screen);

	// A code found: the menu counts as shown and stays put instead of following the head.
	FQRDetection Code;
	Code.Text = TEXT("vornicvr://packages.example.org/42");
	Scanner->OnQRCodeDetected.Broadcast(TArray<FQRDetection>{Code}, FTransform::Identity);
	EXPECT_TRUE(Menu->bShowingQRResult);
	EXPECT_FALSE(Menu->IsHoveredWithHMD());

	// Close leaves the screen and the hover panel; the head is no longer followed.
	Screen->OnCloseBtnPressed();
	EXPECT_FALSE(Hover->IsVisible());
	EXPECT_FALSE(Menu->IsHoveredWithHMD());
	EXPECT_FALSE(Screen->IsInViewport());

	// Outside a scene, going back always returns to the portal; in a scene only when it was shown.
	Scenes->SetVisibility(false, true);
	Scanner->ShowUI(false);
	EXPECT_TRUE(Screen->bRestorePortalOnExit) << "portal mode";
	Screen->OnCloseBtnPressed();
	UI->SetUIMode(EUIMode::eSCENE);
	Scenes->SetVisibility(false, true);
	Scanner->ShowUI(false);
	EXPECT_FALSE(Screen->bRestorePortalOnExit) << "a scene with the portal closed";
	// In a scene the screen shows the camera's stream, its panel before the viewer.
	ASSERT_NE(Screen->StreamingText, nullptr);
	EXPECT_EQ(Screen->StreamingText->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Hover->GetComponentLocation(), FVector(300.0, 0.0, 100.0));
	EXPECT_EQ(Hover->GetDrawSize(), FVector2D(1920.0, 1080.0));
	Scanner->GetOwner()->Destroy();
}

TEST_F(VRMainMenuTest, TheQRScreenRestoresThePortalByModeAndADetectionHoldsTheMenuStill)
{
	UWidgetComponent* Scenes = Menu->ScenesWidget;
	UWidgetComponent* Hover = Menu->HoveredWidget;
	Scenes->SetWidget(CreateWidget<UVornicSceneUIScrim>(Player));
	Scenes->SetVisibility(false, true);
	UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetInstance(Play->GetWorld());
	ASSERT_NE(Scanner, nullptr);

	// From the portal the portal always comes back, even when its panel was not up.
	Scanner->ShowUI(false);
	UVornicPortalQRDetected* Screen = Scanner->GetQRPanel();
	ASSERT_NE(Screen, nullptr);
	EXPECT_TRUE(Screen->bRestorePortalOnExit);
	ASSERT_TRUE(Menu->IsHoveredWithHMD());

	// A detection marks the result as shown and stops the menu following the head.
	FQRDetection Code;
	Code.Text = TEXT("https://example.test/p");
	Code.Corners = {FVector2D(0.0, 0.0), FVector2D(10.0, 0.0), FVector2D(10.0, 10.0), FVector2D(0.0, 10.0)};
	Scanner->OnQRCodeDetected.Broadcast({Code}, FTransform::Identity);
	EXPECT_TRUE(Menu->bShowingQRResult);
	EXPECT_FALSE(Menu->IsHoveredWithHMD());
	Screen->OnCloseBtnPressed();
	EXPECT_FALSE(Menu->bShowingQRResult);

	// Inside a scene it comes back only when it was up, and the panel stands before the viewer.
	UI->SetUIMode(EUIMode::eSCENE);
	Scenes->SetVisibility(false, true);
	Scanner->ShowUI(false);
	EXPECT_FALSE(Screen->bRestorePortalOnExit);
	EXPECT_EQ(Hover->GetWidget(), Screen);
	EXPECT_EQ(Hover->GetDrawSize(), FVector2D(1920.0, 1080.0));
	EXPECT_EQ(Hover->GetComponentLocation(), FVector(300.0, 0.0, 100.0));
	Screen->OnCloseBtnPressed();
	Scanner->GetOwner()->Destroy();
}

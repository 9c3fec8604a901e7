// The markerless AR pawn on a scripted AR session: scanning, the plane candidate under the screen
// centre, placing the scene by a tap, dragging, pinching and turning it, rays that cannot meet a
// plane, and a failed session started again.
#include "ARSceneFixture.h"

#include "AR/VornicARModelActor.h"
#include "ARLightEstimate.h"
#include "AR/VornicARPlaneActor.h"
#include "ARBlueprintLibrary.h"
#include "ARTrackable.h"
#include "Actions/VornicActionMessageComponents.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "Camera/CameraComponent.h"
#include "Characters/AR/VornicMarkerlessARPawn.h"
#include "Characters/VornicController.h"
#include "Components/BoxComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/SkyLightComponent.h"
#include "Engine/DirectionalLight.h"
#include "Engine/Engine.h"
#include "Engine/SkyLight.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerInput.h"
#include "HAL/PlatformApplicationMisc.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicInputHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "ScriptedARSystem.h"
#include "System/VornicViewerGameState.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace
{
	// A floor 1.5 m under the device, 2 m ahead of it, 2 m square; a session failure later on.
	const TCHAR* const FloorScript = TEXT(R"({
		"timeline": [
			{ "time": 0.0, "light": { "lumens": 1000, "kelvin": 6500 } },
			{ "time": 0.5, "plane": { "id": "floor", "location": [250, 0, 0], "extent": [100, 100] } } ] })");

	const FVector2D ScreenCentre(640.0, 360.0);
}

class MarkerlessAR : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction::Enable);
		Start(FloorScript);
	}

	void Start(const TCHAR* Json)
	{
		FARScript Script;
		FString Error;
		ASSERT_TRUE(FARScript::ParseJson(Json, Script, Error)) << TCHAR_TO_UTF8(*Error);
		System = FScriptedARSystem::Install(Script);
		Play = std::make_unique<VornicPlayTests::FPlayWorld>();
		Player = Play->LocalController;
		ASSERT_NE(Player, nullptr);
		Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;

		// The scene: a root node with a 1 m box standing on its origin.
		AVornicDocumentNode* Root = VornicARTests::SpawnBoxScene(*Play, FVector(-50, -50, 0), FVector(50, 50, 100));
		Scene = Root;
		Play->GameState->GetSceneManager()->SetTheScene(Root);

		// The device 1.5 m above the floor, looking 30 degrees down: the screen centre meets the
		// floor 2.6 m ahead.
		AVornicMarkerlessARPawn* NewPawn = Play->GetWorld()->SpawnActor<AVornicMarkerlessARPawn>(FVector(0, 0, 150), FRotator(-30, 0, 0));
		ASSERT_NE(NewPawn, nullptr);
		Player->Possess(NewPawn);
		Player->SetControlRotation(FRotator(-30, 0, 0));
		Pawn = NewPawn;
		Play->Tick();
	}

	void TearDown() override
	{
		Play.reset();
		if (System.IsValid())
		{
			System->Uninstall();
		}
		System.Reset();
		FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction::Enable);
	}

	AVornicMarkerlessARPawn* P() const { return Pawn.Get(); }

	FVector2D ScreenOf(const FVector& World) const
	{
		FVector2D Screen(-1, -1);
		EXPECT_TRUE(Player->ProjectWorldLocationToScreen(World, Screen));
		return Screen;
	}

	// Runs the session until the first candidate is shown.
	void ScanUntilCandidate()
	{
		for (int32 Frame = 0; Frame < 600 && !P()->PlaneCandidate.IsValid(); ++Frame)
		{
			Play->Tick(0.05f);
		}
		ASSERT_TRUE(P()->PlaneCandidate.IsValid());
	}

	// Touch the finger down, move it, lift it, as the input actions and the input handler see it.
	void Finger(int32 Id, ETouchType::Type Type, const FVector2D& At) { VornicARTests::TouchFinger(Player, P(), Id, Type, At); }

	// One frame of finger 0 as the pawn sees it.
	void Frame(ETouchType::Type Type, const FVector2D& At)
	{
		Finger(0, Type, At);
		P()->UpdateObjectMovementState(0.016f);
	}

	// A touch put down and lifted; the player's input hands the release to the pawn on the next frame.
	void Tap(int32 Id, const FVector2D& At)
	{
		Player->InputTouch(uint32(Id), ETouchType::Began, At, 1.0f, 0);
		Player->InputTouch(uint32(Id), ETouchType::Ended, At, 1.0f, 0);
		Play->Tick();
	}

	void PlaceOnFloor()
	{
		ScanUntilCandidate();
		Tap(0, ScreenCentre);
		ASSERT_TRUE(P()->bModelPlaced);
	}

	TSharedPtr<FScriptedARSystem, ESPMode::ThreadSafe> System;
	std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
	AVornicController* Player = nullptr;
	TWeakObjectPtr<AVornicMarkerlessARPawn> Pawn;
	TWeakObjectPtr<AVornicTransformNode> Scene;
};

TEST_F(MarkerlessAR, ScriptedPlaneBecomesACandidateAfterScanningAndATapPlacesTheScene)
{
	EXPECT_FALSE(FPlatformApplicationMisc::IsScreensaverEnabled()) << "the screen stays awake in AR";
	EXPECT_FALSE(P()->IsScanningDone());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost) << "the scene is ghosted until it is placed";
	Play->TickFor(1.9f, 0.05f);
	EXPECT_FALSE(P()->IsScanningDone()) << "two seconds of scanning first";
	EXPECT_FALSE(P()->PlaneCandidate.IsValid());
	ScanUntilCandidate();
	EXPECT_TRUE(P()->IsScanningDone());
	EXPECT_GE(System->GetSessionTime(), 2.95) << "2 s of scanning and then a refresh after more than 1 s";

	AVornicARPlaneActor* Candidate = P()->PlaneCandidate.Get();
	EXPECT_TRUE(Candidate->GetActorLocation().Equals(FVector(250, 0, 0), 1e-3));
	EXPECT_TRUE(Candidate->Plane->GetRelativeScale3D().Equals(FVector(2, 2, 0), 1e-6)) << "extent 100 covers 2 x 100 units";
	ASSERT_NE(Candidate->PlaneMaterialInstance, nullptr);
	FLinearColor Colour;
	ASSERT_TRUE(Candidate->PlaneMaterialInstance->GetVectorParameterValue(FName(TEXT("Color")), Colour));
	EXPECT_EQ(Colour, P()->PlaneColors[0]);
	// A reset takes the candidate away with the rest; scanning finds it again.
	const TWeakObjectPtr<AVornicARPlaneActor> Before(Candidate);
	P()->ResetTracking();
	EXPECT_TRUE(!Before.IsValid() || Before->IsActorBeingDestroyed());
	EXPECT_FALSE(P()->PlaneCandidate.IsValid());
	ScanUntilCandidate();
	Candidate = P()->PlaneCandidate.Get();
	ASSERT_NE(Candidate, nullptr);

	// The second finger does not choose; the first chooses and places at once.
	Tap(1, ScreenCentre);
	EXPECT_FALSE(P()->IsPlaneSelected());
	Tap(0, ScreenCentre);
	EXPECT_TRUE(P()->IsPlaneSelected());
	ASSERT_TRUE(P()->bModelPlaced);
	ASSERT_TRUE(P()->PlacedModelActor.IsValid());
	const FVector Placed = Scene->GetActorLocation();
	EXPECT_NEAR(Placed.Z, 0.0, 0.5);
	EXPECT_NEAR(Placed.X, 150.0 / FMath::Tan(FMath::DegreesToRadians(30.0)), 1.0);
	EXPECT_NEAR(Placed.Y, 0.0, 0.5);
	EXPECT_TRUE(Scene->IsAttachedTo(P()->PlacedModelActor.Get()));
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	EXPECT_FALSE(P()->bInteractionEnabled) << "the placing tap reaches no node";
	Tap(0, ScreenCentre);
	EXPECT_TRUE(P()->bInteractionEnabled);

	// The chosen plane is hidden but still traced.
	AVornicARPlaneActor* Selected = P()->SelectedPlane.Get();
	ASSERT_NE(Selected, nullptr);
	EXPECT_FALSE(Selected->Plane->IsVisible());
	FHitResult Hit;
	ASSERT_TRUE(P()->GetHitWorldInfo(ScreenOf(FVector(300, 60, 0)), Hit));

	// Reset: the carrier and the plane go, the scene stays where it is, scanning starts over.
	TWeakObjectPtr<AVornicARModelActor> Carrier = P()->PlacedModelActor;
	TWeakObjectPtr<AVornicARPlaneActor> WeakPlane = Selected;
	P()->ResetTracking();
	Play->Tick();
	EXPECT_FALSE(Carrier.IsValid());
	EXPECT_FALSE(WeakPlane.IsValid());
	ASSERT_TRUE(Scene.IsValid());
	EXPECT_FALSE(P()->IsScanningDone());
	EXPECT_FALSE(P()->IsPlaneSelected());
	ScanUntilCandidate();
	// The scene now stands under the screen centre: tap the plane beside it.
	Tap(0, ScreenOf(FVector(200, 80, 0)));
	EXPECT_TRUE(P()->bModelPlaced) << "a new tap places again";
	EXPECT_NEAR(Scene->GetActorLocation().Y, 80.0, 1.0);
}

TEST_F(MarkerlessAR, EndingThePawnRemovesWhatItPlacedStopsTheSessionAndRestoresTheScene)
{
	const FVector FirstScale = Scene->GetActorScale3D();
	PlaceOnFloor();
	const TWeakObjectPtr<AVornicARModelActor> Carrier = P()->PlacedModelActor;
	const TWeakObjectPtr<AVornicARPlaneActor> Plane = P()->SelectedPlane;
	Scene->SetActorRotation(FRotator(0, 40, 0));
	Scene->SetActorScale3D(FirstScale * 3.0);
	P()->Destroy();
	Play->Tick();
	EXPECT_FALSE(Carrier.IsValid());
	EXPECT_FALSE(Plane.IsValid());
	ASSERT_TRUE(Scene.IsValid());
	EXPECT_FALSE(Scene->GetAttachParentActor()) << "the scene outlives its carrier";
	EXPECT_TRUE(Scene->GetActorRotation().IsNearlyZero(1e-6));
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FirstScale, 1e-9));
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::NotStarted);
}

TEST_F(MarkerlessAR, TheCarrierTakesTheSceneOntoItsOriginKeepingItsScaleAndHidesItsArrow)
{
	Scene->SetActorScale3D(FVector(2, 2, 2));
	Scene->SetActorRotation(FRotator(0, 30, 0));
	AVornicARModelActor* Carrier = Play->GetWorld()->SpawnActor<AVornicARModelActor>(FVector(100, 50, 0), FRotator::ZeroRotator);
	ASSERT_NE(Carrier, nullptr);
	EXPECT_EQ(Carrier->VornicModel, Scene.Get());
	EXPECT_TRUE(Scene->IsAttachedTo(Carrier));
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(100, 50, 0), 1e-6));
	EXPECT_TRUE(Scene->GetActorRotation().IsNearlyZero(1e-6));
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FVector(2, 2, 2), 1e-9));
	EXPECT_FALSE(Carrier->M_ArrowHead->IsVisible());
	EXPECT_FALSE(Carrier->M_ArrowSpline->IsVisible());
}

TEST_F(MarkerlessAR, DraggingSlidesTheSceneOverItsPlaneOnlyAndKeepsItsHeight)
{
	PlaceOnFloor();
	AVornicARModelActor* Carrier = P()->PlacedModelActor.Get();
	ASSERT_NE(Carrier, nullptr);
	Scene->SetActorLocation(Scene->GetActorLocation() + FVector(0, 0, 5));
	const double Height = Scene->GetActorLocation().Z;
	// A point on the hidden plane that the scene's box does not cover.
	Carrier->SetModelPosition(ScreenOf(FVector(200, 80, 0)), false);
	EXPECT_NEAR(Scene->GetActorLocation().X, 200.0, 1.0);
	EXPECT_NEAR(Scene->GetActorLocation().Y, 80.0, 1.0);
	EXPECT_DOUBLE_EQ(Scene->GetActorLocation().Z, Height);
	// Floor beyond the plane, and sky: the scene stays.
	const FVector Before = Scene->GetActorLocation();
	Carrier->SetModelPosition(ScreenOf(FVector(200, -250, 0)), false);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Before, 1e-6));
	Carrier->SetModelPosition(FVector2D(640, 5), false);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Before, 1e-6));
}

TEST_F(MarkerlessAR, ADragOverAHudHitBoxOrBeyondTenMetresLeavesTheScene)
{
	PlaceOnFloor();
	AVornicARModelActor* Carrier = P()->PlacedModelActor.Get();
	ASSERT_NE(Carrier, nullptr);
	// A HUD button over a point of the plane the scene's box does not cover.
	const FVector2D UnderBox = ScreenOf(FVector(200, 80, 0));
	ASSERT_NE(Player->GetHUD(), nullptr);
	Player->GetHUD()->AddHitBox(UnderBox - FVector2D(10, 10), FVector2D(20, 20), TEXT("Button"), true);
	const FVector Before = Scene->GetActorLocation();
	Carrier->SetModelPosition(UnderBox, false);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Before, 1e-6)) << TCHAR_TO_UTF8(*Scene->GetActorLocation().ToString());
	// Beside the button the same plane takes the scene.
	const FVector2D Beside = ScreenOf(FVector(200, -60, 0));
	ASSERT_GT(FVector2D::Distance(Beside, UnderBox), 20.0);
	Carrier->SetModelPosition(Beside, false);
	EXPECT_NEAR(Scene->GetActorLocation().X, 200.0, 1.0);
	EXPECT_NEAR(Scene->GetActorLocation().Y, -60.0, 1.0);
	// The scene itself more than 10 m from the camera is out of the drag's reach.
	Scene->SetActorLocation(FVector(1100, 0, -300));
	const FVector Far = Scene->GetActorLocation();
	Carrier->SetModelPosition(ScreenOf(Far + FVector(0, 0, 50)), false);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Far, 1e-6)) << TCHAR_TO_UTF8(*Scene->GetActorLocation().ToString());
	// Brought within reach, the same drag takes it.
	Scene->SetActorLocation(FVector(600, 0, -150));
	const FVector Near = Scene->GetActorLocation();
	Carrier->SetModelPosition(ScreenOf(Near + FVector(0, 0, 50)), false);
	EXPECT_FALSE(Scene->GetActorLocation().Equals(Near, 1e-3));
	EXPECT_DOUBLE_EQ(Scene->GetActorLocation().Z, Near.Z);
}

TEST_F(MarkerlessAR, PinchScalesByTheSpreadAndRefusesVanishingScales)
{
	PlaceOnFloor();
	const FVector Start = Scene->GetActorScale3D();
	FVector2D A(500, 500);
	FVector2D B(700, 500);
	Finger(0, ETouchType::Began, A);
	Finger(1, ETouchType::Began, B);
	P()->UpdateObjectMovementState(0.016f);
	EXPECT_TRUE(P()->bIsMovingObject) << "two fingers down start a move";
	// First pinch frame: the distance is recorded, nothing scales.
	A.X -= 1;
	B.X += 1;
	Finger(0, ETouchType::Moved, A);
	Finger(1, ETouchType::Moved, B);
	P()->UpdateObjectMovementState(0.016f);
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(Start, 1e-9));
	// Spreading by 10 screen units scales by 1.05.
	B.X += 10;
	Finger(0, ETouchType::Moved, A);
	Finger(1, ETouchType::Moved, B);
	P()->UpdateObjectMovementState(0.016f);
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(Start * 1.05, 1e-6)) << TCHAR_TO_UTF8(*Scene->GetActorScale3D().ToString());
	// Pinching the fingers together in one frame would turn the scene inside out: refused.
	const FVector Now = Scene->GetActorScale3D();
	B.X = A.X + 1;
	Finger(0, ETouchType::Moved, A);
	Finger(1, ETouchType::Moved, B);
	P()->UpdateObjectMovementState(0.016f);
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(Now, 1e-9));
	Finger(0, ETouchType::Ended, A);
	Finger(1, ETouchType::Ended, B);
	P()->UpdateObjectMovementState(0.016f);
	EXPECT_FALSE(P()->bIsMovingObject);
	EXPECT_EQ(P()->ScaleStep, 0.0f);
}

TEST_F(MarkerlessAR, ToolDragTurnsInFifteenDegreeSteps)
{
	PlaceOnFloor();
	P()->SetARInteractionMode(EARInteractionMode::Tool);
	P()->ActivatieRotatingObject();
	const double Yaw0 = Scene->GetActorRotation().Yaw;
	FVector2D At(600, 400);
	Frame(ETouchType::Began, At);
	EXPECT_TRUE(P()->bIsRotatingObject);
	// The first movement only starts the drag.
	At.Y += 3;
	Frame(ETouchType::Moved, At);
	EXPECT_NEAR(Scene->GetActorRotation().Yaw, Yaw0, 1e-9);
	struct FStep
	{
		double Dx;
		double ExpectedTurn;
	};
	// 29 units to the left turn nothing, the 30th turns +15; one to the right turns -15 at once.
	const FStep Steps[] = {{-29, 0}, {-1, 15}, {1, 0}};
	for (const FStep& Step : Steps)
	{
		At.X += Step.Dx;
		Frame(ETouchType::Moved, At);
		EXPECT_NEAR(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - Yaw0), Step.ExpectedTurn, 1e-3) << Step.Dx;
	}
}

TEST_F(MarkerlessAR, ASecondToolDragStartsWithNoTurn)
{
	PlaceOnFloor();
	P()->SetARInteractionMode(EARInteractionMode::Tool);
	P()->ActivatieRotatingObject();
	const double Yaw0 = Scene->GetActorRotation().Yaw;
	// A first drag that ends on a 30-unit movement to the left (one step of +15), lifted at once.
	FVector2D At(600, 400);
	Frame(ETouchType::Began, At);
	At.Y += 3;
	Frame(ETouchType::Moved, At);
	At.X -= 30;
	Frame(ETouchType::Moved, At);
	Frame(ETouchType::Ended, At);
	ASSERT_NEAR(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - Yaw0), 15.0, 1e-3);
	// The second drag's first movement only starts it: the scene keeps its turn.
	At = FVector2D(700, 300);
	Frame(ETouchType::Began, At);
	ASSERT_TRUE(P()->bIsRotatingObject);
	At.Y += 3;
	Frame(ETouchType::Moved, At);
	EXPECT_NEAR(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - Yaw0), 15.0, 1e-3);
	// From then on it turns by its own movement.
	At.X -= 30;
	Frame(ETouchType::Moved, At);
	EXPECT_NEAR(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - Yaw0), 30.0, 1e-3);
}

TEST_F(MarkerlessAR, RaysThatCannotMeetAPlaneAreRefused)
{
	FVector Point(7, 8, 9);
	// The floor in front of and below the device: met.
	ASSERT_TRUE(P()->GetIntersectPoint(ScreenCentre, Point, FPlane(FVector::ZeroVector, FVector::UpVector), FHitResult()));
	EXPECT_NEAR(Point.Z, 0.0, 1e-6);
	struct FCase
	{
		const char* Name;
		FPlane Plane;
	};
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const FCase Cases[] = {
		{"behind the camera (a ceiling the ray points away from)", FPlane(FVector(0, 0, 300), FVector::UpVector)},
		{"parallel to the ray", FPlane(FVector(0, 0, 150), FVector::CrossProduct(P()->ARCamera->GetForwardVector(), FVector::RightVector).GetSafeNormal())},
		{"all but parallel (met a world away)",
			FPlane(FVector(0, 0, 150), (FVector::CrossProduct(P()->ARCamera->GetForwardVector(), FVector::RightVector).GetSafeNormal()
										   + 1e-9 * P()->ARCamera->GetForwardVector()).GetSafeNormal())},
		{"not a number", FPlane(NaN, 0, 1, 0)},
	};
	for (const FCase& Case : Cases)
	{
		Point = FVector(7, 8, 9);
		EXPECT_FALSE(P()->GetIntersectPoint(ScreenCentre, Point, Case.Plane, FHitResult())) << Case.Name;
		EXPECT_EQ(Point, FVector(7, 8, 9)) << Case.Name;
	}
}

TEST_F(MarkerlessAR, FailedSessionIsStartedAgainWithBackOffAndScanningResumes)
{
	TearDown();
	Start(TEXT(R"({ "timeline": [
		{ "time": 0.5, "plane": { "id": "floor", "location": [250, 0, 0], "extent": [100, 100] } },
		{ "time": 1.0, "session": { "status": "FatalError", "info": "camera lost" } } ] })"));
	// Without its configuration the pawn cannot restart: it tries again at growing intervals.
	UARSessionConfig* Config = P()->ARSessionConfig;
	P()->ARSessionConfig = nullptr;
	Play->TickFor(1.1f, 0.05f);
	ASSERT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::FatalError);
	Play->TickFor(2.5f, 0.05f);
	EXPECT_EQ(P()->SessionRestarts, 2) << "at the failure and a second later, not every frame";
	P()->ARSessionConfig = Config;
	Play->TickFor(2.5f, 0.05f);
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
	EXPECT_EQ(P()->SessionRestarts, 0) << "a running session clears the count";
	ScanUntilCandidate();

	// A paused session runs again when the pawn resumes, scanning from the start.
	P()->PauseSession();
	ASSERT_NE(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
	P()->ResumeSession();
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
	EXPECT_FALSE(P()->IsScanningDone());
}

TEST_F(MarkerlessAR, HitTestsAreTheControllersWithItsReachAndHudBoxes)
{
	// The scene's box straddles the screen centre's ray 10 m out (the camera is 1.5 m from the
	// origin, so the reach is the trace distance).
	Scene->SetActorLocation(FVector(866, 0, -400));
	Player->SetShowMouseCursor(false);
	struct FCase
	{
		const char* Name;
		float TraceDistance;
		bool bHudBox;
		bool bHits;
	};
	const FCase Cases[] = {
		{"within reach", 100000.0f, false, true},
		{"beyond reach", 500.0f, false, false},
		{"under a HUD box", 100000.0f, true, false},
	};
	for (const FCase& Case : Cases)
	{
		Player->SetTraceDistance(Case.TraceDistance);
		if (Case.bHudBox)
		{
			ASSERT_NE(Player->GetHUD(), nullptr);
			Player->GetHUD()->AddHitBox(ScreenCentre - FVector2D(10, 10), FVector2D(20, 20), TEXT("Button"), true);
		}
		FHitResult Hit;
		EXPECT_EQ(P()->GetHitTarget(Hit, 0), Case.bHits) << Case.Name;
		EXPECT_EQ(Hit.GetActor() == Scene.Get(), Case.bHits) << Case.Name;
		Hit = FHitResult();
		EXPECT_EQ(P()->GetHitTargetByChannel(Hit, ECC_Visibility, 0), Case.bHits) << Case.Name;
		EXPECT_EQ(Hit.GetActor() == Scene.Get(), Case.bHits) << Case.Name;
	}
}

TEST_F(MarkerlessAR, ATapOnAHudHitBoxChoosesNoPlane)
{
	ScanUntilCandidate();
	ASSERT_NE(Player->GetHUD(), nullptr);
	Player->GetHUD()->AddHitBox(ScreenCentre - FVector2D(10, 10), FVector2D(20, 20), TEXT("Button"), true);
	Tap(0, ScreenCentre);
	EXPECT_FALSE(P()->IsPlaneSelected());
	EXPECT_FALSE(P()->bModelPlaced);
	// Beside the box the same candidate is chosen and the scene placed.
	Tap(0, ScreenCentre + FVector2D(0, 40));
	EXPECT_TRUE(P()->IsPlaneSelected());
	EXPECT_TRUE(P()->bModelPlaced);
}

TEST_F(MarkerlessAR, CandidatesTakeTheirColourByListIndexAndTheirSizeFromTheExtent)
{
	// Twelve planes side by side; the last one 50 x 25 (half sizes).
	FString Planes;
	for (int32 Index = 0; Index < 12; ++Index)
	{
		const FVector2D Extent = Index == 11 ? FVector2D(50, 25) : FVector2D(20 + Index, 10);
		Planes += FString::Printf(TEXT("%s{ \"time\": 0.1, \"plane\": { \"id\": \"p%d\", \"location\": [300, %d, 0], \"extent\": [%g, %g] } }"),
			Index == 0 ? TEXT("") : TEXT(", "), Index, Index * 100, Extent.X, Extent.Y);
	}
	TearDown();
	Start(*FString::Printf(TEXT("{ \"timeline\": [ %s ] }"), *Planes));
	Play->TickFor(0.3f, 0.05f);
	const TArray<UARTrackedGeometry*> All = UARBlueprintLibrary::GetAllGeometries();
	ASSERT_EQ(All.Num(), 12);
	struct FCase
	{
		int32 ListIndex;
		int32 ColourIndex;
	};
	const FCase Cases[] = {{0, 0}, {9, 9}, {10, 0}, {11, 1}};
	for (const FCase& Case : Cases)
	{
		UARPlaneGeometry* Plane = Cast<UARPlaneGeometry>(All[Case.ListIndex]);
		ASSERT_NE(Plane, nullptr);
		AVornicARPlaneActor* Candidate = P()->CreatePlaneCandidate(Plane, Plane);
		ASSERT_NE(Candidate, nullptr);
		ASSERT_NE(Candidate->PlaneMaterialInstance, nullptr);
		FLinearColor Colour;
		ASSERT_TRUE(Candidate->PlaneMaterialInstance->GetVectorParameterValue(FName(TEXT("Color")), Colour));
		EXPECT_EQ(Colour, P()->PlaneColors[Case.ColourIndex]) << Case.ListIndex;
		const FVector Extent = Plane->GetExtent();
		EXPECT_TRUE(Candidate->Plane->GetRelativeScale3D().Equals(FVector(Extent.X * 0.02, Extent.Y * 0.02, 0), 1e-6)) << Case.ListIndex;
		Candidate->Destroy();
	}
	UARPlaneGeometry* Last = Cast<UARPlaneGeometry>(All[11]);
	AVornicARPlaneActor* Candidate = P()->CreatePlaneCandidate(Last, Last);
	EXPECT_TRUE(Candidate->Plane->GetRelativeScale3D().Equals(FVector(1.0, 0.5, 0), 1e-6)) << "an extent of (50, 25)";
	// A geometry the session does not list is black.
	Candidate = P()->CreatePlaneCandidate(Last, nullptr);
	FLinearColor Colour;
	ASSERT_TRUE(Candidate->PlaneMaterialInstance->GetVectorParameterValue(FName(TEXT("Color")), Colour));
	EXPECT_EQ(Colour, FLinearColor(0, 0, 0, 1));
}

TEST_F(MarkerlessAR, TheLightEstimateDrivesTheSunAndTheSkyLight)
{
	TearDown();
	Start(TEXT(R"({ "timeline": [
		{ "time": 0.0, "light": { "lumens": 1000, "kelvin": 6500 } },
		{ "time": 1.0, "light": { "lumens": 250, "kelvin": 3000 } } ] })"));
	ADirectionalLight* Sun = Play->GetWorld()->SpawnActor<ADirectionalLight>();
	ASkyLight* Sky = Play->GetWorld()->SpawnActor<ASkyLight>();
	Play->GameState->SunActor = Sun;
	Play->GameState->SkyLightActor = Sky;
	UDirectionalLightComponent* SunLight = Play->GameState->GetDirectionalLightInScene();
	USkyLightComponent* SkyLight = Play->GameState->GetSkyComponentInScene();
	ASSERT_NE(SunLight, nullptr);
	ASSERT_NE(SkyLight, nullptr);
	struct FCase
	{
		float RunFor;
		float Intensity;
	};
	const FCase Cases[] = {{0.3f, 1.0f}, {1.0f, 0.25f}};
	for (const FCase& Case : Cases)
	{
		Play->TickFor(Case.RunFor, 0.05f);
		EXPECT_FLOAT_EQ(SunLight->Intensity, Case.Intensity);
		EXPECT_FLOAT_EQ(SkyLight->Intensity, Case.Intensity);
		const UARBasicLightEstimate* Estimate = Cast<UARBasicLightEstimate>(UARBlueprintLibrary::GetCurrentLightEstimate());
		ASSERT_NE(Estimate, nullptr);
		EXPECT_EQ(SunLight->LightColor, Estimate->GetAmbientColor().ToFColor(true));
	}
}

TEST_F(MarkerlessAR, TheRingIsGrabbedOnItsBandOnly)
{
	PlaceOnFloor();
	const FVector Centre = P()->GetRingCentre();
	const double S = P()->RotationCircleMesh->GetComponentScale().GetMax();
	ASSERT_GT(S, 1.0);
	struct FCase
	{
		double Radius;
		bool bGrab;
	};
	// The band runs from 0.85 to 1.3 times the ring's scale.
	const FCase Cases[] = {{0.84, false}, {0.851, true}, {1.0, true}, {1.299, true}, {1.31, false}};
	for (const FCase& Case : Cases)
	{
		GEngine->ClearOnScreenDebugMessages();
		const FVector2D At = ScreenOf(Centre + FVector(Case.Radius * S, 0, 0));
		Finger(0, ETouchType::Began, At);
		P()->UpdateObjectMovementState(0.016f);
		EXPECT_EQ(P()->bIsRotatingObject, Case.bGrab) << Case.Radius;
		EXPECT_EQ(P()->bIsMovingObject, !Case.bGrab) << Case.Radius << ": off the ring a press moves";
		EXPECT_EQ(GEngine->OnScreenDebugMessageExists(70), !Case.bGrab) << Case.Radius;
		Finger(0, ETouchType::Ended, At);
		P()->UpdateObjectMovementState(0.016f);
	}
}

TEST_F(MarkerlessAR, TheRingTurnsTheSceneInFifteenDegreeDetentsFromTheGrab)
{
	PlaceOnFloor();
	const FVector Centre = P()->GetRingCentre();
	const double S = P()->RotationCircleMesh->GetComponentScale().GetMax();
	const double Yaw0 = Scene->GetActorRotation().Yaw;
	const double RingYaw0 = P()->RotationCircleMesh->GetComponentRotation().Yaw;
	// Grabbed straight ahead of the centre, then dragged round it (positive angles towards -Y).
	const auto OnRing = [&](double Degrees) {
		const double R = FMath::DegreesToRadians(Degrees);
		return ScreenOf(Centre + S * FVector(std::cos(R), -std::sin(R), 0));
	};
	Finger(0, ETouchType::Began, OnRing(0));
	P()->UpdateObjectMovementState(0.016f);
	ASSERT_TRUE(P()->bIsRotatingObject);
	struct FCase
	{
		double Angle;
		double Turn;
	};
	const FCase Cases[] = {{1, 0}, {7.4, 0}, {7.6, -15}, {22.4, -15}, {22.6, -30}, {-7.4, 0}, {-7.6, 15}, {0, 0}};
	for (const FCase& Case : Cases)
	{
		Finger(0, ETouchType::Moved, OnRing(Case.Angle));
		P()->UpdateObjectMovementState(0.016f);
		EXPECT_NEAR(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - Yaw0), Case.Turn, 1e-3) << Case.Angle;
		EXPECT_NEAR(FRotator::NormalizeAxis(P()->RotationCircleMesh->GetComponentRotation().Yaw - RingYaw0), Case.Turn, 1e-3) << Case.Angle;
	}
}

TEST_F(MarkerlessAR, TheRingHidesThreeSecondsAfterAReleaseUnlessPressedAgain)
{
	PlaceOnFloor();
	// A point on the floor off the ring's band.
	const FVector2D At(640, 700);
	const auto Press = [&] {
		Finger(0, ETouchType::Began, At);
		P()->UpdateObjectMovementState(0.016f);
	};
	const auto Release = [&] {
		Finger(0, ETouchType::Ended, At);
		P()->UpdateObjectMovementState(0.016f);
	};
	UStaticMeshComponent* Ring = P()->RotationCircleMesh;
	const auto ExpectHiddenThreeSecondsLater = [&] {
		Play->TickFor(2.9f, 0.05f);
		EXPECT_TRUE(Ring->IsVisible());
		Play->TickFor(0.2f, 0.05f);
		EXPECT_FALSE(Ring->IsVisible());
	};
	EXPECT_FALSE(Ring->IsVisible());
	Press();
	EXPECT_TRUE(Ring->IsVisible());
	Release();
	ExpectHiddenThreeSecondsLater();

	// A press before the hide cancels it; the next release starts the 3 s again.
	Press();
	Release();
	Play->TickFor(2.0f, 0.05f);
	Press();
	Play->TickFor(1.5f, 0.05f);
	EXPECT_TRUE(Ring->IsVisible());
	Release();
	ExpectHiddenThreeSecondsLater();
}

TEST_F(MarkerlessAR, ASingleTapOnEmptySpaceFlashesWhatCanBeTappedAndADoubleTapRunsNothing)
{
	// A node with an action on the tap's channel, off to the side.
	AVornicTransformNode* Sign = Play->GetWorld()->SpawnActor<AVornicTransformNode>(FVector(300, 400, 0), FRotator::ZeroRotator);
	auto* Box = NewObject<UVornicActionMessageBoxComponent>(Sign);
	Box->SetChannel(P()->InteractionHandler->GetTriggerChannel());
	Sign->SetInteractionComponent(Box, P()->InteractionHandler->GetTriggerChannel());
	Sign->FinalizeLoad();
	PlaceOnFloor();
	ASSERT_TRUE(P()->InputHandler->OnClickDelegate.IsBound());
	// The placing tap leaves taps off; a second finger does not turn them on, the first does.
	EXPECT_FALSE(P()->bInteractionEnabled);
	Tap(1, ScreenCentre);
	EXPECT_FALSE(P()->bInteractionEnabled);
	Tap(0, ScreenCentre);
	ASSERT_TRUE(P()->bInteractionEnabled);

	// Taps into the sky, once and twice within the click series.
	const FVector2D Sky(640, 5);
	struct FCase
	{
		int32 Taps;
		bool bFlash;
	};
	const FCase Cases[] = {{2, false}, {1, true}};
	for (const FCase& Case : Cases)
	{
		for (int32 Index = 0; Index < Case.Taps; ++Index)
		{
			Play->TickFor(0.05f, 0.05f);
			Finger(0, ETouchType::Began, Sky);
			Finger(0, ETouchType::Ended, Sky);
		}
		// The click arrives 0.2 s after the last release.
		Play->TickFor(0.3f, 0.05f);
		EXPECT_EQ(Sign->GetNodeHighlight() != VornicNodeHighlight::None, Case.bFlash) << Case.Taps;
	}
	Play->TickFor(0.75f, 0.05f);
	EXPECT_NE(Sign->GetNodeHighlight(), VornicNodeHighlight::None) << "shown for 1 s";
	Play->TickFor(0.2f, 0.05f);
	EXPECT_EQ(Sign->GetNodeHighlight(), VornicNodeHighlight::None);
}

TEST_F(MarkerlessAR, ResetPutsTheSceneBackAtTheTapPointWithItsPlacementRotationAndFirstScale)
{
	const FVector FirstScale = Scene->GetActorScale3D();
	PlaceOnFloor();
	const FVector Placed = Scene->GetActorLocation();
	const FRotator PlacedRotation = Scene->GetActorRotation();
	// A drag across the plane, a turn in tool mode and a pinch.
	FVector2D At = ScreenOf(Placed + FVector(0, 30, 0));
	Finger(0, ETouchType::Began, At);
	P()->UpdateObjectMovementState(0.016f);
	for (int32 Step = 0; Step < 5; ++Step)
	{
		At.X += 10;
		Finger(0, ETouchType::Moved, At);
		P()->UpdateObjectMovementState(0.016f);
	}
	Finger(0, ETouchType::Ended, At);
	P()->UpdateObjectMovementState(0.016f);
	P()->SetARInteractionMode(EARInteractionMode::Tool);
	P()->ActivatieRotatingObject();
	At = FVector2D(600, 400);
	Finger(0, ETouchType::Began, At);
	P()->UpdateObjectMovementState(0.016f);
	for (const double Dx : {3.0, -40.0})
	{
		At.X += Dx;
		Finger(0, ETouchType::Moved, At);
		P()->UpdateObjectMovementState(0.016f);
	}
	Finger(0, ETouchType::Ended, At);
	P()->UpdateObjectMovementState(0.016f);
	P()->SetARInteractionMode(EARInteractionMode::Gesture);
	FVector2D A(500, 500);
	FVector2D B(700, 500);
	Finger(0, ETouchType::Began, A);
	Finger(1, ETouchType::Began, B);
	P()->UpdateObjectMovementState(0.016f);
	for (int32 Step = 0; Step < 3; ++Step)
	{
		A.X -= 5;
		B.X += 5;
		Finger(0, ETouchType::Moved, A);
		Finger(1, ETouchType::Moved, B);
		P()->UpdateObjectMovementState(0.016f);
	}
	Finger(0, ETouchType::Ended, A);
	Finger(1, ETouchType::Ended, B);
	P()->UpdateObjectMovementState(0.016f);
	ASSERT_FALSE(Scene->GetActorLocation().Equals(Placed, 1.0));
	ASSERT_GT(std::abs(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - PlacedRotation.Yaw)), 1.0);
	ASSERT_FALSE(Scene->GetActorScale3D().Equals(FirstScale, 1e-3));

	P()->ResetModelTransform();
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Placed, 1e-6));
	EXPECT_TRUE(Scene->GetActorRotation().Equals(PlacedRotation, 1e-6));
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FirstScale, 1e-9));
}

TEST_F(MarkerlessAR, FlipOnlyRollsTheSceneAndFourFlipsBringItBack)
{
	PlaceOnFloor();
	const FVector Location = Scene->GetActorLocation();
	const FQuat Start = Scene->GetActorQuat();
	P()->FlipZAxis();
	EXPECT_NEAR(Scene->GetActorRotation().Roll, 90.0, 1e-6);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(Location, 1e-9)) << "the markerless pawn does not drop the scene";
	for (int32 Flip = 0; Flip < 3; ++Flip)
	{
		P()->FlipZAxis();
	}
	EXPECT_TRUE(Scene->GetActorQuat().Equals(Start, 1e-9));
}

TEST_F(MarkerlessAR, AOneFingerMoveSlidesTheSceneOnlyPastSixTenthsOfAScreenUnit)
{
	PlaceOnFloor();
	struct FCase
	{
		FVector2D Step;
		bool bMoves;
	};
	// Touch positions are single precision: 0.59 stands for a step at the threshold.
	const FCase Cases[] = {{{0.59, 0.59}, false}, {{-0.59, -0.59}, false}, {{0.61, 0}, true}, {{0, -0.61}, true}};
	for (const FCase& Case : Cases)
	{
		// Pressed on the plane away from the scene and off the ring's band: the scene slides under the
		// finger once it moves far enough.
		Scene->SetActorLocation(FVector(200, -60, Scene->GetActorLocation().Z));
		const FVector Before = Scene->GetActorLocation();
		const FVector2D OnPlane = ScreenOf(FVector(300, 70, 0));
		FVector2D At(std::round(OnPlane.X), std::round(OnPlane.Y));
		Finger(0, ETouchType::Began, At);
		P()->UpdateObjectMovementState(0.016f);
		ASSERT_TRUE(P()->bIsMovingObject);
		// The first movement turns the press into a move; the movement is measured from then on.
		At += FVector2D(1, 1);
		Finger(0, ETouchType::Moved, At);
		P()->UpdateObjectMovementState(0.016f);
		ASSERT_TRUE(Scene->GetActorLocation().Equals(Before, 1e-9));
		At += Case.Step;
		Finger(0, ETouchType::Moved, At);
		P()->UpdateObjectMovementState(0.016f);
		EXPECT_EQ(!Scene->GetActorLocation().Equals(Before, 1.0), Case.bMoves) << Case.Step.X << ", " << Case.Step.Y;
		// Held still before the release, so the next drag does not start with this one's last movement.
		Finger(0, ETouchType::Moved, At);
		Finger(0, ETouchType::Ended, At);
		P()->UpdateObjectMovementState(0.016f);
	}
}

TEST_F(MarkerlessAR, ThePlacingTapRunsNoNodeActionAndTheNextTapDoes)
{
	// The scene carries an action on the tap's channel.
	const TriggerChannel Channel = P()->InteractionHandler->GetTriggerChannel();
	auto* Box = NewObject<UVornicActionMessageBoxComponent>(Scene.Get());
	Box->SetChannel(Channel);
	Scene->SetInteractionComponent(Box, Channel);
	Scene->FinalizeLoad();
	ScanUntilCandidate();
	// A tap as the engine delivers it: the input actions start and complete, the player's input hands
	// the touch release to the pawn on the next frame, and the click follows 0.2 s after the release.
	const auto FullTap = [&](const FVector2D& At) {
		Finger(0, ETouchType::Began, At);
		Finger(0, ETouchType::Ended, At);
		Play->TickFor(0.3f, 0.05f);
	};
	FullTap(ScreenCentre);
	ASSERT_TRUE(P()->bModelPlaced);
	EXPECT_TRUE(Box->GetSpawnedMessageBox() == nullptr || !Box->GetSpawnedMessageBox()->IsMessageBoxShown()) << "the placing tap reaches no node";
	// The scene now stands under the screen centre.
	FullTap(ScreenCentre);
	ASSERT_NE(Box->GetSpawnedMessageBox(), nullptr);
	EXPECT_TRUE(Box->GetSpawnedMessageBox()->IsMessageBoxShown());
}

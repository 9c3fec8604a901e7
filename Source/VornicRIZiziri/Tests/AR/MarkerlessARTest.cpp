// The markerless AR pawn on a scripted AR session: scanning, the plane candidate under the screen
// centre, placing the scene by a tap, dragging, pinching and turning it, rays that cannot meet a
// plane, and a failed session started again.
#include "../Play/PlayTestWorld.h"

#include "AR/VornicARModelActor.h"
#include "AR/VornicARPlaneActor.h"
#include "ARBlueprintLibrary.h"
#include "ARTrackable.h"
#include "Camera/CameraComponent.h"
#include "Characters/AR/VornicMarkerlessARPawn.h"
#include "Characters/VornicController.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerInput.h"
#include "Interaction/VornicInputHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "ScriptedARSystem.h"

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
	void SetUp() override { Start(FloorScript); }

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
		AVornicDocumentNode* Root = Play->GetWorld()->SpawnActor<AVornicDocumentNode>();
		Root->SetNodeMobility(EComponentMobility::Movable);
		UBoxComponent* Box = NewObject<UBoxComponent>(Root);
		Box->SetupAttachment(Root->GetBaseComponent());
		Box->SetBoxExtent(FVector(50, 50, 50));
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetRelativeLocation(FVector(0, 0, 50));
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
	void Finger(int32 Id, ETouchType::Type Type, const FVector2D& At)
	{
		Player->InputTouch(uint32(Id), Type, At, 1.0f, 0);
		if (Type == ETouchType::Began)
		{
			P()->InputHandler->BeginClick(Id);
		}
		else if (Type == ETouchType::Ended)
		{
			P()->InputHandler->EndClick(Id);
		}
		else
		{
			P()->InputHandler->UpdateInput(0.0f, Id);
		}
	}

	void Tap(int32 Id, const FVector2D& At)
	{
		Player->InputTouch(uint32(Id), ETouchType::Began, At, 1.0f, 0);
		Player->InputTouch(uint32(Id), ETouchType::Ended, At, 1.0f, 0);
		P()->OnTouchHoldDown(static_cast<ETouchIndex::Type>(Id), FVector(At.X, At.Y, 0.0));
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
	EXPECT_FALSE(P()->IsScanningDone());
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
	Finger(0, ETouchType::Began, At);
	P()->UpdateObjectMovementState(0.016f);
	EXPECT_TRUE(P()->bIsRotatingObject);
	// The first movement only starts the drag.
	At.Y += 3;
	Finger(0, ETouchType::Moved, At);
	P()->UpdateObjectMovementState(0.016f);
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
		Finger(0, ETouchType::Moved, At);
		P()->UpdateObjectMovementState(0.016f);
		EXPECT_NEAR(FRotator::NormalizeAxis(Scene->GetActorRotation().Yaw - Yaw0), Step.ExpectedTurn, 1e-3) << Step.Dx;
	}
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

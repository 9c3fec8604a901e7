// The scripted AR session: its timeline of planes, points, light and failures; the session's
// statuses, pause, stop and resume after a failure; traces against planes (extent and outline),
// feature points and the ground, in 3D and from the screen; light estimates; session
// configuration assets; and the library's answers without an AR system.
#include "ARBlueprintLibrary.h"
#include "ARLightEstimate.h"
#include "ARSessionConfig.h"
#include "ARTrackable.h"
#include "Engine/ContentRegistry.h"
#include "ScriptedARSystem.h"
#include "Tests/GameplayTestWorld.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
	void ExpectNear(const FVector& A, const FVector& B, double Tolerance = 1e-3)
	{
		EXPECT_NEAR(A.X, B.X, Tolerance);
		EXPECT_NEAR(A.Y, B.Y, Tolerance);
		EXPECT_NEAR(A.Z, B.Z, Tolerance);
	}

	// A floor plane 1 m ahead and 1.4 m down, an L-shaped table top beside it, a wall, a point.
	const TCHAR* const RoomScript = TEXT(R"({
		"sessionTypes": ["World"],
		"timeline": [
			{ "time": 0.0, "light": { "lumens": 1000, "kelvin": 6500 } },
			{ "time": 0.5, "plane": { "id": "floor", "location": [100, 0, -140], "extent": [50, 25] } },
			{ "time": 1.0, "plane": { "id": "table", "location": [0, 200, -60], "extent": [40, 40],
				"boundary": [[-40, -40], [40, -40], [40, 0], [0, 0], [0, 40], [-40, 40]] } },
			{ "time": 1.0, "plane": { "id": "wall", "location": [300, 0, 0], "rotation": [90, 0, 0], "extent": [100, 100],
				"orientation": "Vertical" } },
			{ "time": 1.5, "point": { "id": "p1", "location": [150, 0, -20] } },
			{ "time": 2.0, "light": { "lumens": 250, "kelvin": 3000 } },
			{ "time": 3.0, "plane": { "id": "table", "remove": true } },
			{ "time": 4.0, "session": { "status": "FatalError", "info": "camera lost" } }
		] })");

	class FARSessionTest : public ::testing::Test
	{
	protected:
		void Install(const TCHAR* Json = RoomScript)
		{
			FARScript Script;
			FString Error;
			ASSERT_TRUE(FARScript::ParseJson(Json, Script, Error)) << TCHAR_TO_UTF8(*Error);
			System = FScriptedARSystem::Install(Script);
			Config = NewObject<UARSessionConfig>();
			Config->AddToRoot();
		}

		void TearDown() override
		{
			if (System.IsValid())
			{
				System->Uninstall();
			}
			System.Reset();
			if (Config)
			{
				Config->RemoveFromRoot();
			}
		}

		// The tracked geometries' names, comma-separated.
		std::string GeometryNames() const
		{
			FString Names;
			for (UARTrackedGeometry* Geometry : UARBlueprintLibrary::GetAllGeometries())
			{
				Names += (Names.IsEmpty() ? TEXT("") : TEXT(",")) + Geometry->GetDebugName().ToString();
			}
			return TCHAR_TO_UTF8(*Names);
		}

		TSharedPtr<FScriptedARSystem, ESPMode::ThreadSafe> System;
		UARSessionConfig* Config = nullptr;
	};
}

TEST_F(FARSessionTest, TheTimelinePlaysWhileTheSessionRuns)
{
	Install();
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::NotStarted);
	System->AdvanceSession(10.0);
	EXPECT_EQ(System->GetSessionTime(), 0.0) << "the clock stands until the session starts";

	UARBlueprintLibrary::StartARSession(Config);
	ASSERT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
	EXPECT_EQ(UARBlueprintLibrary::GetSessionConfig(), Config);
	EXPECT_TRUE(GeometryNames().empty());

	System->AdvanceSession(0.5);
	EXPECT_EQ(GeometryNames(), "floor");
	System->AdvanceSession(1.0);
	EXPECT_EQ(GeometryNames(), "floor,table,wall,p1");
	EXPECT_EQ(UARBlueprintLibrary::GetAllTrackedPlanes().Num(), 3);

	UARPlaneGeometry* Table = UARBlueprintLibrary::GetAllTrackedPlanes()[1];
	EXPECT_EQ(Table->GetBoundaryPolygonInLocalSpace().Num(), 6);
	EXPECT_EQ(UARBlueprintLibrary::GetAllTrackedPlanes()[0]->GetBoundaryPolygonInLocalSpace().Num(), 4) << "an outline from the extent";
	EXPECT_EQ(UARBlueprintLibrary::GetAllTrackedPlanes()[2]->GetOrientation(), EARPlaneOrientation::Vertical);

	// Removed geometries stop tracking and leave the list; the object a holder kept stays readable.
	System->AdvanceSession(1.5);
	EXPECT_EQ(GeometryNames(), "floor,wall,p1");
	EXPECT_EQ(Table->GetTrackingState(), EARTrackingState::StoppedTracking);
	EXPECT_EQ(Table->GetDebugName(), FName(TEXT("table")));

	// Pausing keeps what was found and stops the clock; starting again goes on from there.
	UARBlueprintLibrary::PauseARSession();
	EXPECT_NE(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
	EXPECT_TRUE(GeometryNames().empty());
	System->AdvanceSession(5.0);
	UARBlueprintLibrary::StartARSession(Config);
	EXPECT_EQ(GeometryNames(), "floor,wall,p1");
	EXPECT_DOUBLE_EQ(System->GetSessionTime(), 3.0);

	// Stopping forgets everything; the next start plays the timeline from its beginning.
	UARBlueprintLibrary::StopARSession();
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::NotStarted);
	UARBlueprintLibrary::StartARSession(Config);
	EXPECT_TRUE(GeometryNames().empty());
	System->AdvanceSession(0.6);
	EXPECT_EQ(GeometryNames(), "floor");
}

TEST_F(FARSessionTest, AFailedSessionResumesWhenStartedAgain)
{
	Install();
	UARBlueprintLibrary::StartARSession(Config);
	System->AdvanceSession(3.5);
	EXPECT_EQ(GeometryNames(), "floor,wall,p1");

	System->AdvanceSession(0.5);
	const FARSessionStatus Failed = UARBlueprintLibrary::GetARSessionStatus();
	EXPECT_EQ(Failed.Status, EARSessionStatus::FatalError);
	EXPECT_TRUE(Failed.AdditionalInfo == TEXT("camera lost"));
	EXPECT_TRUE(GeometryNames().empty());
	EXPECT_EQ(UARBlueprintLibrary::GetCurrentLightEstimate(), nullptr);
	EXPECT_TRUE(UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(100, 0, 0), FVector(100, 0, -500)).IsEmpty());

	// Started again (as a pawn does every frame while the session has failed): what is there at
	// the session's time is found again, and the failure does not repeat.
	UARBlueprintLibrary::StartARSession(Config);
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
	EXPECT_EQ(GeometryNames(), "floor,wall,p1");
	System->AdvanceSession(10.0);
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::Running);
}

TEST_F(FARSessionTest, StartingIsRefusedForWhatTheDeviceCannotDo)
{
	struct FCase
	{
		const TCHAR* Json;
		bool bNullConfig;
		EARSessionType Type;
		EARSessionStatus Expected;
	};
	const FCase Cases[] = {
		{TEXT(R"({ "supported": false })"), false, EARSessionType::World, EARSessionStatus::NotSupported},
		{TEXT(R"({ "permissionGranted": false })"), false, EARSessionType::World, EARSessionStatus::PermissionNotGranted},
		{TEXT(R"({ "sessionTypes": ["World"] })"), false, EARSessionType::Face, EARSessionStatus::UnsupportedConfiguration},
		{TEXT(R"({})"), true, EARSessionType::World, EARSessionStatus::UnsupportedConfiguration},
		{TEXT(R"({})"), false, EARSessionType::Orientation, EARSessionStatus::Running},
	};
	for (const FCase& Case : Cases)
	{
		Install(Case.Json);
		Config->SessionType = Case.Type;
		UARBlueprintLibrary::StartARSession(Case.bNullConfig ? nullptr : Config);
		EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, Case.Expected) << TCHAR_TO_UTF8(Case.Json);
		TearDown();
	}
}

TEST_F(FARSessionTest, DetectionFollowsTheSessionConfiguration)
{
	Install();
	Config->bVerticalPlaneDetection = false;
	Config->bGenerateFeaturePoints = false;
	Config->LightEstimationMode = EARLightEstimationMode::None;
	UARBlueprintLibrary::StartARSession(Config);
	System->AdvanceSession(2.0);
	EXPECT_EQ(GeometryNames(), "floor,table");
	EXPECT_EQ(UARBlueprintLibrary::GetCurrentLightEstimate(), nullptr);
}

TEST_F(FARSessionTest, LightEstimatesFollowTheTimeline)
{
	Install();
	UARBlueprintLibrary::StartARSession(Config);
	const UARBasicLightEstimate* Light = Cast<UARBasicLightEstimate>(UARBlueprintLibrary::GetCurrentLightEstimate());
	ASSERT_NE(Light, nullptr);
	EXPECT_FLOAT_EQ(Light->GetAmbientIntensityLumens(), 1000.0f);
	const FLinearColor Neutral = Light->GetAmbientColor();
	EXPECT_NEAR(Neutral.R, Neutral.B, 0.06f) << "6500 K is about white";

	System->AdvanceSession(2.0);
	EXPECT_FLOAT_EQ(Light->GetAmbientIntensityLumens(), 250.0f);
	EXPECT_FLOAT_EQ(Light->GetAmbientColorTemperatureKelvin(), 3000.0f);
	EXPECT_GT(Light->GetAmbientColor().R, Light->GetAmbientColor().B) << "3000 K is warm";
}

TEST_F(FARSessionTest, TracesHitPlanesPointsAndTheGroundNearestFirst)
{
	Install();
	UARBlueprintLibrary::StartARSession(Config);
	System->AdvanceSession(2.0);

	// Straight down through the feature point, the table's height (outside the table) and the
	// floor plane; the estimated ground is the lowest horizontal plane, without bounds.
	TArray<FARTraceResult> Hits = UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(150, 0, 100), FVector(150, 0, -1000));
	ASSERT_EQ(Hits.Num(), 3);
	EXPECT_EQ(Hits[0].GetTraceChannel(), EARLineTraceChannels::FeaturePoint);
	EXPECT_NEAR(Hits[0].GetDistanceFromCamera(), 120.0f, 1e-3f);
	const FARTraceResult& Floor = Hits[1].GetTraceChannel() == EARLineTraceChannels::PlaneUsingExtent ? Hits[1] : Hits[2];
	const FARTraceResult& Ground = Hits[1].GetTraceChannel() == EARLineTraceChannels::PlaneUsingExtent ? Hits[2] : Hits[1];
	EXPECT_EQ(Ground.GetTraceChannel(), EARLineTraceChannels::GroundPlane);
	EXPECT_EQ(Ground.GetTrackedGeometry(), nullptr);
	EXPECT_NEAR(Ground.GetDistanceFromCamera(), 240.0f, 1e-3f);
	EXPECT_EQ(Floor.GetTraceChannel(), EARLineTraceChannels::PlaneUsingExtent);
	ASSERT_NE(Floor.GetTrackedGeometry(), nullptr);
	EXPECT_EQ(Floor.GetTrackedGeometry()->GetDebugName(), FName(TEXT("floor")));
	ExpectNear(Floor.GetLocalToWorldTransform().GetLocation(), FVector(150, 0, -140));
	// Beside the floor's extent only the ground answers.
	Hits = UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(500, 500, 100), FVector(500, 500, -1000));
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_EQ(Hits[0].GetTraceChannel(), EARLineTraceChannels::GroundPlane);

	// The table's outline is an L: its cut-out corner is inside the extent, outside the outline.
	struct FCase
	{
		FVector Point;
		bool bExtents;
		bool bOutline;
		EARLineTraceChannels::Type Expected;
	};
	const FCase Cases[] = {
		{FVector(-20, 180, 0), false, true, EARLineTraceChannels::PlaneUsingBoundaryPolygon},
		{FVector(20, 220, 0), false, true, EARLineTraceChannels::None},
		{FVector(20, 220, 0), true, false, EARLineTraceChannels::PlaneUsingExtent},
		{FVector(20, 220, 0), true, true, EARLineTraceChannels::PlaneUsingExtent},
		{FVector(60, 200, 0), true, true, EARLineTraceChannels::None},
	};
	for (const FCase& Case : Cases)
	{
		Hits = UARBlueprintLibrary::LineTraceTrackedObjects3D(Case.Point, Case.Point - FVector(0, 0, 100), false, false, Case.bExtents, Case.bOutline);
		if (Case.Expected == EARLineTraceChannels::None)
		{
			EXPECT_TRUE(Hits.IsEmpty()) << TCHAR_TO_UTF8(*Case.Point.ToString());
			continue;
		}
		ASSERT_EQ(Hits.Num(), 1) << TCHAR_TO_UTF8(*Case.Point.ToString());
		EXPECT_EQ(Hits[0].GetTraceChannel(), Case.Expected) << TCHAR_TO_UTF8(*Case.Point.ToString());
	}

	// The wall faces the ray; a ray that ends before it, or runs along the floor, hits nothing.
	Hits = UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(0, 0, 0), FVector(1000, 0, 0), false, false, true, true);
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_NEAR(Hits[0].GetDistanceFromCamera(), 300.0f, 1e-3f);
	EXPECT_TRUE(UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(0, 0, 0), FVector(299, 0, 0), false, false, true, true).IsEmpty());
	EXPECT_TRUE(UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(0, 0, -140), FVector(200, 0, -140), false, false, true, true).IsEmpty());

	// The alignment carries the tracking space into the world.
	UARBlueprintLibrary::SetAlignmentTransform(FTransform(FVector(0, 0, 40)));
	Hits = UARBlueprintLibrary::LineTraceTrackedObjects3D(FVector(150, 0, 100), FVector(150, 0, -1000), false, false, true, false);
	ASSERT_EQ(Hits.Num(), 1);
	ExpectNear(Hits[0].GetLocalToWorldTransform().GetLocation(), FVector(150, 0, -100));
	ExpectNear(Hits[0].GetLocalToTrackingTransform().GetLocation(), FVector(150, 0, -140));
}

TEST_F(FARSessionTest, EngineFramesRunTheSessionAndScreenTracesGoThroughTheFirstPlayersView)
{
	Install();
	FGameplayTestWorld Test;
	Test.GameMode->DefaultPawnClass = nullptr;
	APlayerController* PC = Test.AddPlayer();
	ASSERT_NE(PC, nullptr);
	PC->SetControlRotation(FRotator(-45.0, 0.0, 0.0));
	Test.BeginPlay();
	UARBlueprintLibrary::StartARSession(Config);
	// The engine's frames run the session's clock.
	Test.TickFor(2.0f, 0.125f);
	EXPECT_NEAR(System->GetSessionTime(), 2.0, 1e-3);

	FVector2D Screen;
	ASSERT_TRUE(PC->ProjectWorldLocationToScreen(FVector(120, 10, -140), Screen));
	const TArray<FARTraceResult> Hits = UARBlueprintLibrary::LineTraceTrackedObjects(Screen, false, false, true, true);
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_EQ(Hits[0].GetTrackedGeometry()->GetDebugName(), FName(TEXT("floor")));
	ExpectNear(Hits[0].GetLocalToWorldTransform().GetLocation(), FVector(120, 10, -140), 0.05);
	EXPECT_TRUE(UARBlueprintLibrary::LineTraceTrackedObjects(FVector2D(NAN, 0.0)).IsEmpty());
}

TEST_F(FARSessionTest, PinsHoldTheirPlaceInTrackingSpace)
{
	Install();
	EXPECT_EQ(UARBlueprintLibrary::PinComponent(FTransform::Identity), nullptr) << "no pins before the session runs";
	UARBlueprintLibrary::StartARSession(Config);
	UARBlueprintLibrary::SetAlignmentTransform(FTransform(FVector(10, 0, 0)));
	UARPin* Pin = UARBlueprintLibrary::PinComponent(FTransform(FVector(50, 0, 0)), nullptr, FName(TEXT("chair")));
	ASSERT_NE(Pin, nullptr);
	ExpectNear(Pin->GetLocalToTrackingTransform().GetLocation(), FVector(40, 0, 0));
	UARBlueprintLibrary::SetAlignmentTransform(FTransform(FVector(20, 0, 0)));
	ExpectNear(Pin->GetLocalToWorldTransform().GetLocation(), FVector(60, 0, 0));
	EXPECT_EQ(UARBlueprintLibrary::GetAllPins().Num(), 1);
	UARBlueprintLibrary::RemovePin(Pin);
	EXPECT_TRUE(UARBlueprintLibrary::GetAllPins().IsEmpty());
	EXPECT_EQ(Pin->GetTrackingState(), EARTrackingState::StoppedTracking);
	EXPECT_EQ(UARBlueprintLibrary::PinComponent(FTransform(FVector(NAN, 0, 0))), nullptr);
}

TEST(ARScript, MalformedScriptsAreRefused)
{
	const TCHAR* const Bad[] = {
		TEXT("[1, 2]"),
		TEXT(R"({ "sessionTypes": ["Holodeck"] })"),
		TEXT(R"({ "timeline": [ 3 ] })"),
		TEXT(R"({ "timeline": [ { "plane": { "id": "a", "extent": [1, 1] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": -1, "plane": { "id": "a", "extent": [1, 1] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "extent": [1, 1] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "id": "a" } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "id": "a", "extent": [-1, 1] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "id": "a", "extent": [1, 1], "location": [0, 0] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "id": "a", "extent": [1, 1], "orientation": "Sideways" } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "id": "a", "extent": [1, 1], "boundary": [[0, 0], [1, 0]] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "plane": { "id": "a", "extent": [1, 1], "boundary": [[0, 0], [1, 0], [1]] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "point": { "id": "p", "location": [0, "x", 0] } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "light": { "lumens": -5 } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "light": { "kelvin": 100 } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "session": { "status": "Running" } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "session": { "status": "Exploded" } } ] })"),
		TEXT(R"({ "timeline": [ { "time": 0, "teleport": {} } ] })"),
	};
	for (const TCHAR* Json : Bad)
	{
		FARScript Script;
		FString Error;
		EXPECT_FALSE(FARScript::ParseJson(Json, Script, Error)) << TCHAR_TO_UTF8(Json);
		EXPECT_FALSE(Error.IsEmpty()) << TCHAR_TO_UTF8(Json);
	}

	FARScript Script;
	EXPECT_FALSE(Script.AddPlane(NAN, FName(TEXT("a")), FTransform::Identity, FVector2D(1, 1)));
	EXPECT_FALSE(Script.AddPlane(0.0, FName(TEXT("a")), FTransform(FVector(INFINITY, 0, 0)), FVector2D(1, 1)));
	EXPECT_FALSE(Script.AddPlane(0.0, NAME_None, FTransform::Identity, FVector2D(1, 1)));
	EXPECT_FALSE(Script.AddFeaturePoint(0.0, FName(TEXT("p")), FVector(NAN, 0, 0)));
	EXPECT_FALSE(Script.AddLight(0.0, INFINITY, 6500.0f));
	EXPECT_TRUE(Script.PlaneKeys.IsEmpty() && Script.PointKeys.IsEmpty() && Script.LightKeys.IsEmpty());

	FString Error;
	EXPECT_FALSE(FARScript::LoadFile(TEXT("/nonexistent/ar.json"), Script, Error));
	EXPECT_FALSE(Error.IsEmpty());

	// A file past the size cap is refused before it is read (a sparse file: nothing is written).
	const std::string Huge = ::testing::TempDir() + "ar-script-too-large.json";
	{
		std::ofstream(Huge, std::ios::binary) << "{}";
	}
	std::filesystem::resize_file(Huge, std::uintmax_t(ARScriptMaxFileBytes) + 1);
	EXPECT_FALSE(FARScript::LoadFile(UTF8_TO_TCHAR(Huge.c_str()), Script, Error));
	EXPECT_TRUE(Error.Contains(TEXT("larger than"))) << TCHAR_TO_UTF8(*Error);
	std::filesystem::remove(Huge);
}

TEST(ARSessionConfigAsset, ContentDescribesTheSessionsDetection)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = ARSessionConfig\nPath = /Game/Tests/ARSessionVertical\nSessionType = World\n"
													 "PlaneDetection = Vertical\nLightEstimationMode = None\nFeaturePoints = false\n"),
		TEXT("ARSessionVertical.asset")));
	const UARSessionConfig* Config = Cast<UARSessionConfig>(Registry.LoadAsset(TEXT("/Game/Tests/ARSessionVertical")));
	ASSERT_NE(Config, nullptr);
	EXPECT_EQ(Config->GetSessionType(), EARSessionType::World);
	EXPECT_FALSE(Config->ShouldDetectHorizontalPlanes());
	EXPECT_TRUE(Config->ShouldDetectVerticalPlanes());
	EXPECT_EQ(Config->GetLightEstimationMode(), EARLightEstimationMode::None);
	EXPECT_FALSE(Config->bGenerateFeaturePoints);

	// The project's own session asset detects planes and estimates light.
	Registry.Scan();
	const UARSessionConfig* Project = Cast<UARSessionConfig>(Registry.LoadAsset(TEXT("/Game/ARElement/ARSession")));
	ASSERT_NE(Project, nullptr);
	EXPECT_TRUE(Project->ShouldDetectHorizontalPlanes());
	EXPECT_NE(Project->GetLightEstimationMode(), EARLightEstimationMode::None);
}

TEST(ARWithoutSystem, TheLibraryAnswersNeutralValues)
{
	ASSERT_EQ(GetEngineARSystem().Get(), nullptr);
	UARBlueprintLibrary::StartARSession(nullptr);
	EXPECT_FALSE(UARBlueprintLibrary::IsARSupported());
	EXPECT_EQ(UARBlueprintLibrary::GetARSessionStatus().Status, EARSessionStatus::NotSupported);
	EXPECT_TRUE(UARBlueprintLibrary::GetAllGeometries().IsEmpty());
	EXPECT_TRUE(UARBlueprintLibrary::LineTraceTrackedObjects(FVector2D(10, 10)).IsEmpty());
	EXPECT_EQ(UARBlueprintLibrary::GetCurrentLightEstimate(), nullptr);
	EXPECT_EQ(UARBlueprintLibrary::PinComponent(FTransform::Identity), nullptr);
	EXPECT_TRUE(UARBlueprintLibrary::GetAlignmentTransform().Equals(FTransform::Identity));
}

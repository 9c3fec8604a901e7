// AprilTag placement: a tag image made with ImageMagick from the family's own code bits, seen by the
// engine's tag tracker, places the scene on the tag's pose; a modelled tag is made to coincide with
// the detected one; a declared marker that names another tag, poses that are not finite or not
// normalised, and tag sizes outside (0, 10] m are refused; a lost tag can hide the model; once
// placed, a click on any node of the model can hand the whole model to the scene-building gizmo.
#include "../Play/PlayTestWorld.h"
#include "AprilTagEventListener.h"

#include "AprilTag/VornicAprilTagDebugVisualizer.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "AprilTag/VornicAprilTagPlacementActor.h"
#include "AprilTag/VornicAprilTagPlacementSubsystem.h"
#include "AprilTagDetector.h"
#include "AprilTagTrackerComponent.h"
#include "Components/BoxComponent.h"
#include "Data/Vornic360TextureStream.h"
#include "Engine/CollisionProfile.h"
#include "HAL/IConsoleManager.h"
#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Components/TextRenderComponent.h"
#include "GameFramework/Pawn.h"
#include "HAL/PlatformTime.h"
#include "GameFramework/PlayerController.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Characters/VornicController.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/VornicRopeNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "ScriptedXRSystem.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

namespace fs = std::filesystem;

namespace
{
	std::string ImageMagick()
	{
		return fs::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
	}

	UBoxComponent* AddBox(AVornicTransformNode* Node, const FVector& RelativeAt, const FVector& HalfSize)
	{
		UBoxComponent* Box = NewObject<UBoxComponent>(Node);
		Box->SetupAttachment(Node->GetBaseComponent());
		Box->SetBoxExtent(HalfSize);
		Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Box->RegisterComponent();
		Box->SetRelativeLocation(RelativeAt);
		return Box;
	}
}

class AprilTagPlacement : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Play = std::make_unique<VornicPlayTests::FPlayWorld>();
		AVornicDocumentNode* Root = Play->GetWorld()->SpawnActor<AVornicDocumentNode>();
		Root->SetNodeMobility(EComponentMobility::Movable);
		AddBox(Root, FVector(0, 0, 50), FVector(50, 50, 50));
		Scene = Root;
		Play->GameState->GetSceneManager()->SetTheScene(Root);

		AVornicAprilTagPlacementActor* NewActor = SpawnPlacement();
		// The tracker only gives the tag size here; the tests call the detector's handlers by name.
		Tracker = NewObject<UAprilTagTrackerComponent>(NewActor);
		Tracker->RegisterComponent();
		Tracker->TagSizeCm = 10.0f;
		NewActor->TrackerComponent = Tracker;
		Placement = NewActor;
	}

	// An actor that places at once, whatever the mode, exactly on the tag's pose.
	AVornicAprilTagPlacementActor* SpawnPlacement()
	{
		AVornicAprilTagPlacementActor* NewActor = Play->GetWorld()->SpawnActor<AVornicAprilTagPlacementActor>();
		NewActor->bDiagnosticsOnly = false;
		NewActor->bRequireMRMode = false;
		NewActor->Anchor = EVornicAprilTagAnchor::Origin;
		NewActor->Orientation = EVornicAprilTagOrientation::Full;
		NewActor->Surface = EVornicAprilTagSurface::Custom;
		NewActor->PlacementRotationOffset = FRotator::ZeroRotator;
		return NewActor;
	}

	void TearDown() override { Play.reset(); }

	// The detector's calls, by name, as a tracker makes them.
	void CallByName(const TCHAR* Name, int32 TagId, const FTransform* Pose, AVornicAprilTagPlacementActor* On = nullptr)
	{
		AVornicAprilTagPlacementActor* Actor = On ? On : Placement.Get();
		UFunction* Function = Actor->FindFunction(FName(Name));
		ASSERT_NE(Function, nullptr);
		TArray<uint8> Parms;
		Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1));
		Function->InitializeParms(Parms.GetData());
		*Function->GetOwnProperties()[0]->ContainerPtrToValuePtr<int32>(Parms.GetData()) = TagId;
		if (Pose)
		{
			*Function->GetOwnProperties()[1]->ContainerPtrToValuePtr<FTransform>(Parms.GetData()) = *Pose;
		}
		Actor->ProcessEvent(Function, Parms.GetData());
		Function->DestroyParms(Parms.GetData());
	}
	void Acquire(int32 TagId, const FTransform& Pose, AVornicAprilTagPlacementActor* On = nullptr)
	{
		CallByName(TEXT("HandleTagAcquired"), TagId, &Pose, On);
	}
	void Lose(int32 TagId) { CallByName(TEXT("HandleTagLost"), TagId, nullptr); }

	std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
	TWeakObjectPtr<AVornicTransformNode> Scene;
	TWeakObjectPtr<AVornicAprilTagPlacementActor> Placement;
	UAprilTagTrackerComponent* Tracker = nullptr;
};

TEST_F(AprilTagPlacement, TagImageSeenByTheTrackerPlacesTheSceneOnTheTagsPose)
{
	// The printable tag 0 of tag36h11 (10 x 10 cells with its white border), scaled by ImageMagick to
	// 20 pixels a cell on a grey surround: a 480 x 480 camera picture with the tag square-on.
	FAprilTagDetector Family;
	TArray<uint8> Cells;
	int32 Side = 0;
	ASSERT_TRUE(Family.RenderTag(0, Cells, Side));
	ASSERT_EQ(Side, 10);
	char Template[] = "/tmp/vornictagXXXXXX";
	ASSERT_NE(mkdtemp(Template), nullptr);
	const fs::path Dir = Template;
	{
		std::ofstream Pgm(Dir / "tag.pgm", std::ios::binary);
		Pgm << "P5\n" << Side << " " << Side << "\n255\n";
		Pgm.write(reinterpret_cast<const char*>(Cells.GetData()), Cells.Num());
	}
	ASSERT_EQ(std::system((ImageMagick() + " '" + (Dir / "tag.pgm").string() + "' -filter point -resize 2000% -bordercolor gray50 -border 140 '" +
		(Dir / "tag.png").string() + "'").c_str()), 0);
	TArray<uint8> Bgra;
	int32 Width = 0, Height = 0;
	ASSERT_TRUE(FVornic360TextureStream::LoadTexture(FString((Dir / "tag.png").string().c_str()), Bgra, Width, Height));
	fs::remove_all(Dir);
	ASSERT_EQ(Width, 480);
	ASSERT_EQ(Height, 480);
	TArray<FColor> Frame;
	Frame.SetNumUninitialized(Width * Height);
	for (int32 Pixel = 0; Pixel < Width * Height; ++Pixel)
	{
		Frame[Pixel] = FColor(Bgra[Pixel * 4 + 2], Bgra[Pixel * 4 + 1], Bgra[Pixel * 4], 255);
	}

	// The black square is 160 pixels and 16 cm; a 90-degree camera (focal length 240 pixels) sees it
	// 24 cm ahead.
	UAprilTagTrackerComponent* Tracker = NewObject<UAprilTagTrackerComponent>(Placement.Get());
	Tracker->RegisterComponent();
	Tracker->TagSizeCm = 16.0f;
	Tracker->HorizontalFOV = 90.0f;
	// The armed actor listens to the tracker's events (not its by-name calls, which pass the
	// tracker's own frames).
	Tracker->EventTarget = nullptr;
	Placement->TrackerComponent = Tracker;
	ASSERT_TRUE(Placement->Arm());
	const FTransform Camera(FRotator::ZeroRotator, FVector(0, 0, 100));
	ASSERT_TRUE(Tracker->ProcessColorFrame(Frame, Width, Height, Camera));
	ASSERT_EQ(Tracker->GetLastDetections().Num(), 1);
	EXPECT_EQ(Tracker->GetLastDetections()[0].Id, 0);

	ASSERT_TRUE(Placement->bLocked);
	const FVector At = Scene->GetActorLocation();
	EXPECT_NEAR(At.X, 24.0, 0.5);
	EXPECT_NEAR(At.Y, 0.0, 0.5);
	EXPECT_NEAR(At.Z, 100.0, 0.5);
	// The tag stands upright facing the camera: the scene looks into its face and stays upright.
	EXPECT_NEAR(Scene->GetActorQuat().GetForwardVector().X, 1.0, 0.02);
	EXPECT_NEAR(Scene->GetActorQuat().GetUpVector().Z, 1.0, 0.02);
	EXPECT_NEAR(Placement->GetLastTagSizeMeters(), 0.16f, 1e-6f);
	EXPECT_FALSE(Scene->GetRootComponent()->bHiddenInGame) << "shown once placed";
}

TEST_F(AprilTagPlacement, DefaultsAndUnusablePosesPlaceNothing)
{
	const FTransform Tag(FRotator(0, 90, 0), FVector(200, 0, 0));
	// Out of the box the actor only watches.
	Placement->bDiagnosticsOnly = true;
	ASSERT_TRUE(Placement->Arm());
	Acquire(3, Tag);
	EXPECT_FALSE(Placement->bLocked);
	Placement->bDiagnosticsOnly = false;

	const double NaN = std::numeric_limits<double>::quiet_NaN();
	struct FCase
	{
		const char* Name;
		FTransform Pose;
	};
	FTransform Unnormalised = Tag;
	Unnormalised.SetRotation(FQuat(0.5, 0.5, 0.5, 0.9));
	FTransform NaNRotation = Tag;
	NaNRotation.SetRotation(FQuat(NaN, 0, 0, 1));
	FTransform ZeroScale = Tag;
	ZeroScale.SetScale3D(FVector(1, 0, 1));
	const FCase Cases[] = {
		{"NaN location", FTransform(FRotator::ZeroRotator, FVector(NaN, 0, 0))},
		{"NaN rotation", NaNRotation},
		{"infinite location", FTransform(FRotator::ZeroRotator, FVector(0, std::numeric_limits<double>::infinity(), 0))},
		{"unnormalised rotation", Unnormalised},
		{"zero scale", ZeroScale},
	};
	const FVector Before = Scene->GetActorLocation();
	for (const FCase& Case : Cases)
	{
		Acquire(3, Case.Pose);
		EXPECT_FALSE(Placement->bLocked) << Case.Name;
		EXPECT_TRUE(Scene->GetActorLocation().Equals(Before)) << Case.Name;
	}
	EXPECT_EQ(Placement->RefusedPoses, int32(std::size(Cases)));
	// The same tag with a good pose is placed.
	Acquire(3, Tag);
	EXPECT_TRUE(Placement->bLocked);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(200, 0, 0), 1e-6));
}

TEST_F(AprilTagPlacement, OnlyTagSizesAboveZeroAndUpToTenMetresPlace)
{
	const FTransform Tag(FRotator(0, 90, 0), FVector(200, 0, 0));
	ASSERT_TRUE(Placement->Arm());
	struct FCase
	{
		const char* Name;
		float SizeCm;
		bool bPlaces;
	};
	const FCase Cases[] = {
		{"zero", 0.0f, false},
		{"negative", -5.0f, false},
		{"NaN", std::numeric_limits<float>::quiet_NaN(), false},
		{"above ten metres", 1000.5f, false},
		{"a millimetre", 0.1f, true},
		{"ten centimetres", 10.0f, true},
		{"ten metres", 1000.0f, true},
	};
	int32 Refused = 0;
	for (const FCase& Case : Cases)
	{
		Placement->ResetPlacement();
		const float SizeBefore = Placement->GetLastTagSizeMeters();
		Tracker->TagSizeCm = Case.SizeCm;
		Acquire(3, Tag);
		EXPECT_EQ(Placement->bLocked, Case.bPlaces) << Case.Name;
		if (Case.bPlaces)
		{
			EXPECT_NEAR(Placement->LockedTagSize, Case.SizeCm / 100.0, 1e-6) << Case.Name;
			EXPECT_NEAR(Placement->GetLastTagSizeMeters(), Case.SizeCm / 100.0f, 1e-6f) << Case.Name;
		}
		else
		{
			++Refused;
			EXPECT_EQ(Placement->GetLastTagSizeMeters(), SizeBefore) << Case.Name;
		}
		EXPECT_EQ(Placement->RefusedPoses, Refused) << Case.Name;
	}
	// Without a tracker the size is unknown, and the sighting is refused as well.
	Placement->ResetPlacement();
	Placement->TrackerComponent = nullptr;
	Acquire(3, Tag);
	EXPECT_FALSE(Placement->bLocked);
	EXPECT_EQ(Placement->RefusedPoses, Refused + 1);
}

TEST_F(AprilTagPlacement, DeclaredMarkerMustNameTheTagSeen)
{
	Scene->SetNodeAttribute(TEXT("AprilTag"), TEXT("  7 "));
	ASSERT_TRUE(Placement->Arm());
	EXPECT_FALSE(Placement->VerifyDeclaredMarkerMatches(8));
	Acquire(8, FTransform(FVector(50, 0, 0)));
	EXPECT_FALSE(Placement->bLocked) << "the marker names tag 7";
	Acquire(7, FTransform(FVector(50, 0, 0)));
	EXPECT_TRUE(Placement->bLocked);
	// A number is read as a decimal integer; letters or nothing never contradict a tag.
	Scene->SetNodeAttribute(TEXT("AprilTag"), TEXT("8.0"));
	EXPECT_TRUE(Placement->VerifyDeclaredMarkerMatches(8));
	EXPECT_FALSE(Placement->VerifyDeclaredMarkerMatches(7));
	Scene->SetNodeAttribute(TEXT("AprilTag"), TEXT("floor tag"));
	EXPECT_TRUE(Placement->VerifyDeclaredMarkerMatches(8));
}

TEST_F(AprilTagPlacement, ModelledTagIsMadeToCoincideWithTheDetectedOne)
{
	// A thin tag plate lying flat on a table in the model, 30 cm to the side of the scene's origin.
	AVornicTransformNode* TagNode = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	TagNode->SetNodeMobility(EComponentMobility::Movable);
	TagNode->AttachToActor(Scene.Get(), FAttachmentTransformRules::KeepRelativeTransform);
	TagNode->SetActorRelativeLocation(FVector(30, 0, 80));
	TagNode->SetNodeName(TEXT("Printed AprilTag"));
	AddBox(TagNode, FVector::ZeroVector, FVector(8, 8, 0.05));
	ASSERT_TRUE(Placement->Arm());

	// The physical tag lies on a real table at (100, 50, 75), its top edge 40 degrees round; its
	// frame looks down into the table.
	const FTransform Tag(FRotator(-90, 40, 0), FVector(100, 50, 75));
	Acquire(1, Tag);
	ASSERT_TRUE(Placement->bLocked);
	FTransform Frame;
	FString Name;
	ASSERT_TRUE(Placement->FindModelTagTransform(Scene.Get(), Frame, Name));
	EXPECT_EQ(Name, TEXT("Printed AprilTag"));
	const FTransform ModelTagInWorld = Frame * Scene->GetActorTransform();
	EXPECT_TRUE(ModelTagInWorld.GetLocation().Equals(Tag.GetLocation(), 1e-3)) << TCHAR_TO_UTF8(*ModelTagInWorld.GetLocation().ToString());
	// The plate's normal pointed up; the frame turns it to face down into the table, so the model
	// stands upright on the detected tag.
	EXPECT_NEAR(Scene->GetActorQuat().GetUpVector().Z, 1.0, 1e-6);
	EXPECT_TRUE(TagNode->GetActorLocation().Equals(FVector(100, 50, 75), 1e-3));
}

TEST_F(AprilTagPlacement, ReSightingsBlendAndALostTagHidesTheModel)
{
	ASSERT_TRUE(Placement->Arm());
	EXPECT_TRUE(Scene->GetRootComponent()->bHiddenInGame) << "hidden until a tag is seen";
	Acquire(2, FTransform(FVector(100, 0, 0)));
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(100, 0, 0), 1e-6));
	// A later sighting elsewhere is followed smoothly, not jumped to.
	Acquire(2, FTransform(FVector(140, 0, 0)));
	Play->Tick(0.05f);
	// Smoothed with a time constant of 0.12 s.
	const double Between = Scene->GetActorLocation().X;
	EXPECT_NEAR(Between, 100.0 + 40.0 * (1.0 - std::exp(-0.05 / 0.12)), 1e-6);
	Play->TickFor(2.0f, 0.05f);
	EXPECT_NEAR(Scene->GetActorLocation().X, 140.0, 0.01);

	Placement->TrackingLoss = EVornicAprilTagTrackingLoss::HideModel;
	Lose(2);
	EXPECT_TRUE(Scene->GetRootComponent()->bHiddenInGame);
	EXPECT_FALSE(Placement->bLocked);
	EXPECT_NEAR(Scene->GetActorLocation().X, 140.0, 0.5) << "the loss commits where the tag was last seen";
}

TEST(AprilTagPlacementSubsystem, NoWorldLocksToMarkersUnlessAPlacementRegisters)
{
	VornicPlayTests::FPlayWorld Play;
	EXPECT_FALSE(UVornicAprilTagPlacementSubsystem::SceneLocksToMarkers(Play.GetWorld()));
	EXPECT_FALSE(UVornicAprilTagPlacementSubsystem::SceneLocksToMarkers(nullptr));
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("apriltag.demo.RequireMR"))->GetInt(), 1);
}

TEST_F(AprilTagPlacement, WithoutAModelledTagTheBoundsBottomLandsOnAFloorTagTurnedByItsHeading)
{
	// The shipped rule: floor tag, heading only, the bottom centre of the bounds on the tag.
	Placement->Orientation = EVornicAprilTagOrientation::Yaw;
	Placement->Surface = EVornicAprilTagSurface::FloorOrTable;
	Placement->Anchor = EVornicAprilTagAnchor::Bottom;
	// The model's box stands 40 cm forward of its origin and 30 cm above it.
	UBoxComponent* Box = Scene->FindComponentByClass<UBoxComponent>();
	ASSERT_NE(Box, nullptr);
	Box->SetRelativeLocation(FVector(40, 0, 80));
	ASSERT_TRUE(Placement->Arm());
	Acquire(4, FTransform(FRotator(-90, 30, 0), FVector(100, 0, 0)));
	ASSERT_TRUE(Placement->bLocked);
	EXPECT_NEAR(Scene->GetActorRotation().Yaw, 30.0, 1e-6);
	EXPECT_NEAR(Scene->GetActorRotation().Pitch, 0.0, 1e-6);
	FBox Bounds;
	ASSERT_TRUE(Placement->MeasureWorldBounds(Scene.Get(), Bounds));
	EXPECT_NEAR(Bounds.Min.Z, 0.0, 1e-3);
	EXPECT_NEAR(Bounds.GetCenter().X, 100.0, 1e-3);
	EXPECT_NEAR(Bounds.GetCenter().Y, 0.0, 1e-3);
}

TEST_F(AprilTagPlacement, PollsKeepTheArmingUntilTheUserLeavesMixedReality)
{
	IConsoleVariable* RequireMR = IConsoleManager::Get().FindConsoleVariable(TEXT("apriltag.demo.RequireMR"));
	ASSERT_NE(RequireMR, nullptr);
	// Mixed reality is not asked for: the actor is in it from the start.
	RequireMR->Set(TEXT("0"));
	Placement->bRequireMRMode = true;
	ASSERT_TRUE(Placement->Arm());
	Play->TickFor(2.0f, 0.1f);
	EXPECT_TRUE(Placement->IsArmed()) << "the periodic check leaves an armed actor armed";
	// Mixed reality required again: this user (a desktop) is not in it.
	RequireMR->Set(TEXT("1"));
	Play->TickFor(0.6f, 0.1f);
	EXPECT_FALSE(Placement->IsArmed());
	EXPECT_FALSE(Scene->GetRootComponent()->bHiddenInGame) << "the target is shown again";
	// Arming outside mixed reality is not undone by later checks, which see no change.
	ASSERT_TRUE(Placement->Arm());
	Play->TickFor(1.0f, 0.1f);
	EXPECT_TRUE(Placement->IsArmed());
	// The poll itself, called by name, ends any arming.
	ASSERT_TRUE(Scene->GetRootComponent()->bHiddenInGame) << "hidden until a tag is seen";
	UFunction* Poll = Placement->FindFunction(FName(TEXT("PollMRMode")));
	ASSERT_NE(Poll, nullptr);
	Placement->ProcessEvent(Poll, nullptr);
	EXPECT_FALSE(Placement->IsArmed());
	EXPECT_FALSE(Scene->GetRootComponent()->bHiddenInGame);
	RequireMR->Set(TEXT("1"));
}

TEST_F(AprilTagPlacement, AVerboseFirstPlacementReportsAndSuspendsSelfUpdatingTargets)
{
	AVornic3DBillboardNode* Billboard = Play->GetWorld()->SpawnActor<AVornic3DBillboardNode>();
	ASSERT_NE(Billboard, nullptr);
	Billboard->SetNodeMobility(EComponentMobility::Movable);
	AddBox(Billboard, FVector(0, 0, 25), FVector(10, 20, 25));
	AVornicRopeNode* Rope = Play->GetWorld()->SpawnActor<AVornicRopeNode>();
	Rope->SetNodeMobility(EComponentMobility::Movable);
	ASSERT_TRUE(Rope->AttachToActor(Billboard, FAttachmentTransformRules::KeepRelativeTransform));
	Billboard->PrimaryActorTick.bCanEverTick = true;
	Rope->PrimaryActorTick.bCanEverTick = true;
	Billboard->SetActorTickEnabled(true);
	Rope->SetActorTickEnabled(true);
	ASSERT_TRUE(Billboard->IsActorTickEnabled());
	Placement->PlacementTarget = EVornicAprilTagPlacementTarget::SpecificActor;
	Placement->ActorToPlace = Billboard;
	Placement->bVerboseDiagnostics = true;
	ASSERT_TRUE(Placement->Arm());
	Acquire(0, FTransform(FRotator::ZeroRotator, FVector(100, 0, 0)));
	ASSERT_TRUE(Placement->bLocked);
	EXPECT_TRUE(Placement->bDiagnosticsReported);
	EXPECT_FALSE(Billboard->IsActorTickEnabled()) << "a self-updating billboard would fight the placement";
	EXPECT_TRUE(Rope->IsActorTickEnabled()) << "attached writers are only listed";
	const TArray<FString> Report = Placement->DiagnosticReport;
	const auto Has = [&Report](const FString& Start, const FString& Part) {
		return Report.ContainsByPredicate([&](const FString& Line) { return Line.StartsWith(Start) && Line.Contains(Part); });
	};
	EXPECT_TRUE(Has(TEXT("writer: "), Rope->GetName()));
	EXPECT_TRUE(Has(TEXT("dimensions: "), TEXT("20.00 x 40.00 x 50.00")));
	// Disarming restores the billboard's own updates.
	Placement->Disarm();
	EXPECT_TRUE(Billboard->IsActorTickEnabled());
}

TEST(AprilTagFloor, TheFloorLiesUnderAHeadsetTrackedFromAFloorOrigin)
{
	double Floor = 1.0;
	{
		VornicPlayTests::FPlayWorld Play;
		EXPECT_FALSE(AVornicAprilTagPlacementActor::MeasureFloorWorldZ(Play.GetWorld(), Floor)) << "no headset";
		EXPECT_EQ(Floor, 0.0);
	}
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector(0, 0, 160), FRotator::ZeroRotator);
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = FScriptedXRSystem::Install(Script);
	{
		VornicPlayTests::FPlayWorld Play;
		System->EnableHMD(true);
		Play.Tick();
		const APlayerController* Controller = Play.GetWorld()->GetFirstPlayerController();
		ASSERT_TRUE(Controller && Controller->PlayerCameraManager);
		const double CameraZ = Controller->PlayerCameraManager->GetCameraLocation().Z;
		struct FCase
		{
			EHMDTrackingOrigin Origin;
			bool bMeasured;
		};
		for (const FCase& Case : {FCase{EHMDTrackingOrigin::View, false}, FCase{EHMDTrackingOrigin::Local, false},
				 FCase{EHMDTrackingOrigin::LocalFloor, true}, FCase{EHMDTrackingOrigin::Stage, true}})
		{
			UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(Case.Origin);
			FVornicAprilTagFloorTerms Terms;
			EXPECT_EQ(AVornicAprilTagPlacementActor::MeasureFloorWorldZ(Play.GetWorld(), Floor, &Terms), Case.bMeasured) << TCHAR_TO_UTF8(*Terms.TrackingOriginName);
			if (Case.bMeasured)
			{
				EXPECT_NEAR(Floor, CameraZ - 160.0, 1e-6);
				EXPECT_TRUE(Terms.bPlausibleHeight);
			}
		}
	}
	System->Uninstall();
}

TEST(AprilTagDebugVisualizer, StaleVisualsHideAndThePanelHangsBeforeTheCamera)
{
	VornicPlayTests::FPlayWorld Play;
	// A local user whose pawn carries a camera.
	APawn* User = Play.GetWorld()->SpawnActor<APawn>();
	UCameraComponent* Camera = NewObject<UCameraComponent>(User, TEXT("Camera"));
	User->SetRootComponent(Camera);
	Camera->RegisterComponent();
	Play.LocalController->Possess(User);

	AVornicAprilTagDebugVisualizer* Visualizer = Play.GetWorld()->SpawnActor<AVornicAprilTagDebugVisualizer>();
	ASSERT_NE(Visualizer, nullptr);
	const auto AddVisual = [&](int32 TagId, double Age) {
		FVornicAprilTagDebugVisual Visual;
		Visual.Label = NewObject<UTextRenderComponent>(Visualizer);
		Visual.Label->SetupAttachment(Visualizer->GetRootComponent());
		Visual.Label->RegisterComponent();
		Visual.LastUpdateSeconds = FPlatformTime::Seconds() - Age;
		Visual.SampleCount = 5;
		Visualizer->Visuals.Add(TagId, Visual);
	};
	AddVisual(1, 1.0);
	AddVisual(2, 1.01);
	// What hangs under a label hides with it.
	UTextRenderComponent* Under = NewObject<UTextRenderComponent>(Visualizer);
	Under->SetupAttachment(Visualizer->Visuals[2].Label);
	Under->RegisterComponent();
	Visualizer->bShowStatusPanel = false;
	Visualizer->Tick(0.25f);
	EXPECT_TRUE(Visualizer->Visuals[1].Label->IsVisible()) << "held for VisualHoldSeconds";
	EXPECT_FALSE(Visualizer->Visuals[2].Label->IsVisible());
	EXPECT_FALSE(Under->IsVisible());
	EXPECT_EQ(Visualizer->Visuals[2].SampleCount, 0);
	EXPECT_EQ(Visualizer->Visuals.Num(), 2) << "entries stay";
	EXPECT_EQ(Visualizer->StatusPanel, nullptr) << "no panel when it is not wanted";

	Visualizer->bShowStatusPanel = true;
	Visualizer->Tick(0.25f);
	ASSERT_NE(Visualizer->StatusPanel, nullptr);
	EXPECT_EQ(Visualizer->StatusPanel->GetAttachParent(), Camera);
	EXPECT_TRUE(Visualizer->StatusPanel->GetRelativeLocation().Equals(FVector(120, -42, 22)));
	EXPECT_TRUE(Visualizer->StatusPanel->GetRelativeRotation().Equals(FRotator(0, 180, 0))) << "facing the camera";
	EXPECT_EQ(Visualizer->StatusPanel->HorizontalAlignment, EHTA_Left);
	EXPECT_FLOAT_EQ(Visualizer->StatusPanel->WorldSize, 2.2f);
	EXPECT_EQ(Visualizer->StatusPanel->TextRenderColor, FColor(255, 235, 140, 255));
	EXPECT_EQ(Visualizer->StatusPanel->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	UTextRenderComponent* Panel = Visualizer->StatusPanel;
	Visualizer->Tick(0.25f);
	EXPECT_EQ(Visualizer->StatusPanel, Panel) << "made once";
}

TEST_F(AprilTagPlacement, AfterPlacementAClickOnAnyNodeOfTheModelHandsTheWholeModelToTheGizmo)
{
	// The local user, with an interaction handler, stands outside the scene.
	AVornicController* Player = Play->LocalController;
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(-500, 0, 92), FQuat::Identity);
	APawn* User = Player->GetPawn();
	ASSERT_NE(User, nullptr);
	UVornicInteractionHandler* Handler = User->FindComponentByClass<UVornicInteractionHandler>();
	ASSERT_NE(Handler, nullptr);
	AVornicTransformNode* Leaf = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Leaf->SetNodeMobility(EComponentMobility::Movable);
	Leaf->SetParentNode(Scene.Get(), TEXT("KeepWorld"));

	// Allowed, the first placement switches scene building on; a click on the leaf then selects the
	// whole model.
	EXPECT_FALSE(Placement->bAllowManualMoveAfterPlacement) << "off by default";
	Placement->bAllowManualMoveAfterPlacement = true;
	ASSERT_TRUE(Placement->Arm());
	Acquire(3, FTransform(FVector(200, 0, 0)));
	ASSERT_TRUE(Placement->bLocked);
	EXPECT_TRUE(Handler->IsSceneBuildingActive());
	EXPECT_EQ(Handler->GetSceneBuildingTarget(), nullptr);
	Leaf->OnNodeInteractionEnded.Broadcast(Leaf, FInteractionPropagationParamaters());
	EXPECT_EQ(Handler->GetSceneBuildingTarget(), Scene.Get());
}

namespace
{
	bool SameRotation(const FQuat& A, const FQuat& B)
	{
		return std::abs(A | B) > 1.0 - 1e-9;
	}

	void SetConsoleAngle(const TCHAR* Name, float Value)
	{
		IConsoleManager::Get().FindConsoleVariable(Name)->Set(*FString::SanitizeFloat(Value));
	}
}

// Without a modelled tag: the surface's rotation offset (or the console's overrides below 999), the
// orientation mode, the kept target scale and the anchor of the bounds (the scene's box spans z 0 to
// 100 above its origin).
TEST_F(AprilTagPlacement, WithoutAModelledTagTheRuleOfSurfaceOrientationScaleAndAnchorPlaces)
{
	using EO = EVornicAprilTagOrientation;
	using ES = EVornicAprilTagSurface;
	using EA = EVornicAprilTagAnchor;
	// A tag whose face looks along yaw 30 (its normal is horizontal), and one lying flat.
	const FTransform Standing(FRotator(-90, 30, 0), FVector(100, 0, 0));
	const FTransform Flat(FRotator(0, 30, 0), FVector(100, 0, 0));
	struct FCase
	{
		const char* Name;
		EO Orientation;
		ES Surface;
		EA Anchor;
		FTransform Tag;
		float Pitch;
		float Yaw;
		double TargetYaw;
		double TargetScale;
		bool bPreserveScale;
		FQuat Rotation;
		FVector Translation;
		double Scale;
	};
	const FQuat StandingPitchedDown = Standing.GetRotation() * FRotator(-90, 0, 0).Quaternion();
	const FCase Cases[] = {
		{"floor, heading", EO::Yaw, ES::FloorOrTable, EA::Origin, Standing, 999, 999, 0, 1, true, FRotator(0, 30, 0).Quaternion(), {100, 0, 0}, 1},
		{"wall adds 180", EO::Yaw, ES::Wall, EA::Origin, Standing, 999, 999, 0, 1, true, FRotator(0, 210, 0).Quaternion(), {100, 0, 0}, 1},
		{"custom yaw", EO::Yaw, ES::Custom, EA::Origin, Standing, 999, 999, 0, 1, true, FRotator(0, 75, 0).Quaternion(), {100, 0, 0}, 1},
		{"999.5 overrides nothing", EO::Yaw, ES::Custom, EA::Origin, Standing, 999.5f, 999.5f, 0, 1, true, FRotator(0, 75, 0).Quaternion(), {100, 0, 0}, 1},
		{"yaw override", EO::Yaw, ES::Custom, EA::Origin, Standing, 999, -20, 0, 1, true, FRotator(0, 10, 0).Quaternion(), {100, 0, 0}, 1},
		{"flat tag keeps the rotation", EO::Yaw, ES::FloorOrTable, EA::Origin, Flat, 999, 999, 15, 1, true, FRotator(0, 15, 0).Quaternion(), {100, 0, 0}, 1},
		{"full with a pitch override", EO::Full, ES::FloorOrTable, EA::Origin, Standing, -90, 999, 0, 1, true, StandingPitchedDown, {100, 0, 0}, 1},
		{"scale kept", EO::Keep, ES::FloorOrTable, EA::Origin, Standing, 999, 999, 0, 2, true, FQuat::Identity, {100, 0, 0}, 2},
		{"scale of the tag", EO::Keep, ES::FloorOrTable, EA::Origin, Standing, 999, 999, 0, 2, false, FQuat::Identity, {100, 0, 0}, 1},
		{"bottom", EO::Keep, ES::FloorOrTable, EA::Bottom, Flat, 999, 999, 0, 1, true, FQuat::Identity, {100, 0, 0}, 1},
		{"centre", EO::Keep, ES::FloorOrTable, EA::Centre, Flat, 999, 999, 0, 1, true, FQuat::Identity, {100, 0, -50}, 1},
		{"top", EO::Keep, ES::FloorOrTable, EA::Top, Flat, 999, 999, 0, 1, true, FQuat::Identity, {100, 0, -100}, 1},
		{"ground without a headset is the bottom", EO::Keep, ES::FloorOrTable, EA::Ground, Flat, 999, 999, 0, 1, true, FQuat::Identity, {100, 0, 0}, 1},
	};
	for (const FCase& Case : Cases)
	{
		Placement->Orientation = Case.Orientation;
		Placement->Surface = Case.Surface;
		Placement->PlacementRotationOffset = FRotator(0, 45, 0);
		Placement->Anchor = Case.Anchor;
		Placement->bPreserveTargetScale = Case.bPreserveScale;
		SetConsoleAngle(TEXT("apriltag.demo.Pitch"), Case.Pitch);
		SetConsoleAngle(TEXT("apriltag.demo.Yaw"), Case.Yaw);
		Scene->SetActorTransform(FTransform(FRotator(0, Case.TargetYaw, 0), FVector::ZeroVector, FVector(Case.TargetScale)));
		const FTransform Placed = Placement->ComputePlacement(Scene.Get(), Case.Tag);
		EXPECT_TRUE(SameRotation(Placed.GetRotation(), Case.Rotation)) << Case.Name << ": " << TCHAR_TO_UTF8(*Placed.Rotator().ToString());
		EXPECT_TRUE(Placed.GetTranslation().Equals(Case.Translation, 1e-6)) << Case.Name << ": " << TCHAR_TO_UTF8(*Placed.GetTranslation().ToString());
		EXPECT_TRUE(Placed.GetScale3D().Equals(FVector(Case.Scale))) << Case.Name;
	}
	SetConsoleAngle(TEXT("apriltag.demo.Pitch"), 999);
	SetConsoleAngle(TEXT("apriltag.demo.Yaw"), 999);
}

// A modelled tag's frame is turned by its rotation offset before it is matched; the console's angle
// overrides do not reach it.
TEST_F(AprilTagPlacement, AModelledTagIsTurnedByItsOffsetAndIgnoresTheConsolesAngles)
{
	AVornicTransformNode* TagNode = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	TagNode->SetNodeMobility(EComponentMobility::Movable);
	TagNode->AttachToActor(Scene.Get(), FAttachmentTransformRules::KeepRelativeTransform);
	TagNode->SetActorRelativeLocation(FVector(30, 0, 80));
	TagNode->SetNodeName(TEXT("AprilTag"));
	Placement->ModelTagRotationOffset = FRotator(0, 90, 0);
	SetConsoleAngle(TEXT("apriltag.demo.Pitch"), -90);
	const FTransform Tag(FRotator(0, 40, 0), FVector(100, 50, 75));
	const FTransform Placed = Placement->ComputePlacement(Scene.Get(), Tag);
	SetConsoleAngle(TEXT("apriltag.demo.Pitch"), 999);
	// The tag's frame in the model is (30, 0, 80) unturned; turned by 90 it must meet yaw 40.
	EXPECT_TRUE(SameRotation(Placed.GetRotation(), FRotator(0, -50, 0).Quaternion())) << TCHAR_TO_UTF8(*Placed.Rotator().ToString());
	EXPECT_TRUE((Placed.GetTranslation() + Placed.GetRotation().RotateVector(FVector(30, 0, 80))).Equals(Tag.GetTranslation(), 1e-6));
}

// Which sightings still count once a tag was placed: not while locked without continuous following,
// and not after a move by hand while the tag yields to it.
TEST_F(AprilTagPlacement, LaterSightingsAreFollowedUnlessLockedOrYieldingToAMoveByHand)
{
	struct FCase
	{
		const char* Name;
		bool bFollowContinuously;
		bool bMovedByHand;
		bool bYields;
		bool bFollows;
	};
	const FCase Cases[] = {
		{"following", true, false, true, true},
		{"locked", false, false, true, false},
		{"moved by hand", true, true, true, false},
		{"moved by hand, not yielding", true, true, false, true},
	};
	ASSERT_TRUE(Placement->Arm());
	for (const FCase& Case : Cases)
	{
		Placement->ResetPlacement();
		Placement->bFollowContinuously = Case.bFollowContinuously;
		Placement->bTagYieldsToManualMove = Case.bYields;
		Acquire(2, FTransform(FVector(100, 0, 0)));
		ASSERT_TRUE(Placement->bPlacedOnce) << Case.Name;
		if (Case.bMovedByHand)
		{
			Placement->NotifyMovedManually();
		}
		Acquire(2, FTransform(FVector(140, 0, 0)));
		EXPECT_EQ(Placement->bFollowing, Case.bFollows) << Case.Name;
		Play->TickFor(1.0f, 0.05f);
		EXPECT_NEAR(Scene->GetActorLocation().X, Case.bFollows ? 140.0 : 100.0, 0.5) << Case.Name;
	}
}

// A later commit blends to its place over 0.2 s along a smoothstep; the local pawn standing on the
// target stops the blend where it is.
TEST_F(AprilTagPlacement, ARecommitBlendsAlongASmoothstepAndStopsUnderTheLocalPawn)
{
	ASSERT_TRUE(Placement->Arm());
	Acquire(2, FTransform(FVector(100, 0, 0)));
	ASSERT_TRUE(Scene->GetActorLocation().Equals(FVector(100, 0, 0), 1e-6));
	Placement->CommitLock(Scene.Get(), FTransform(FVector(200, 0, 0)), 0.1, TEXT(""));
	EXPECT_TRUE(Placement->bBlending);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(100, 0, 0), 1e-6)) << "the tick moves it";
	Play->Tick(0.05f);
	// A quarter of the blend: 0.25^2 x (3 - 0.5) = 0.15625 of the way.
	EXPECT_NEAR(Scene->GetActorLocation().X, 115.625, 1e-3);
	Play->TickFor(0.3f, 0.05f);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(200, 0, 0), 1e-6));
	EXPECT_FALSE(Placement->bBlending);
	EXPECT_FALSE(Placement->IsActorTickEnabled());

	APawn* Pawn = Play->LocalController->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	Pawn->AttachToActor(Scene.Get(), FAttachmentTransformRules::KeepWorldTransform);
	Placement->CommitLock(Scene.Get(), FTransform(FVector(300, 0, 0)), 0.1, TEXT(""));
	Play->Tick(0.05f);
	EXPECT_FALSE(Placement->bBlending);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(200, 0, 0), 1e-6));
}

// Leaving the arming shows the target again, whether disarmed or ended; a chosen actor that is not
// there is no target, and the scene is not taken in its place.
TEST_F(AprilTagPlacement, LeavingTheArmingShowsTheTargetAndAMissingChosenActorIsNoTarget)
{
	ASSERT_TRUE(Placement->Arm());
	ASSERT_TRUE(Scene->GetRootComponent()->bHiddenInGame);
	Placement->Disarm();
	EXPECT_FALSE(Placement->IsArmed());
	EXPECT_FALSE(Scene->GetRootComponent()->bHiddenInGame);
	ASSERT_TRUE(Placement->Arm());
	ASSERT_TRUE(Scene->GetRootComponent()->bHiddenInGame);
	Placement->Destroy();
	EXPECT_FALSE(Scene->GetRootComponent()->bHiddenInGame);

	AVornicAprilTagPlacementActor* Chosen = Play->GetWorld()->SpawnActor<AVornicAprilTagPlacementActor>();
	Chosen->PlacementTarget = EVornicAprilTagPlacementTarget::SpecificActor;
	EXPECT_FALSE(Chosen->Arm());
}

// The first placement switches the node's and its components' physics off and makes it movable; the
// declared marker stays hidden while the model is shown; a plain actor is only moved, keeping its
// physics.
TEST_F(AprilTagPlacement, TheFirstPlacementStopsPhysicsAndHidesTheMarkerAndAPlainActorIsOnlyMoved)
{
	UBoxComponent* Box = Scene->FindComponentByClass<UBoxComponent>();
	ASSERT_NE(Box, nullptr);
	Scene->Tags.Add(FName(TEXT("SimulatePhysics")));
	Scene->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("1"));
	Scene->SetNodeSimulatePhysics(true);
	Box->SetSimulatePhysics(true);
	ASSERT_TRUE(Scene->IsNodeSimulatingPhysics());
	ASSERT_TRUE(Box->IsSimulatingPhysics());
	AVornicTransformNode* Marker = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Marker->SetNodeMobility(EComponentMobility::Movable);
	Marker->SetParentNode(Scene.Get(), TEXT("KeepWorld"));
	Marker->SetNodeAttribute(TEXT("AprilTag"), TEXT("3"));
	Scene->SetNodeMobility(EComponentMobility::Static);
	ASSERT_TRUE(Placement->Arm());
	Acquire(3, FTransform(FVector(200, 0, 0)));
	ASSERT_TRUE(Placement->bLocked);
	EXPECT_FALSE(Scene->IsNodeSimulatingPhysics());
	EXPECT_FALSE(Box->IsSimulatingPhysics());
	EXPECT_EQ(Scene->GetRootComponent()->Mobility, EComponentMobility::Movable);
	EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(200, 0, 0), 1e-6));
	EXPECT_FALSE(Scene->GetRootComponent()->bHiddenInGame);
	EXPECT_TRUE(Marker->GetRootComponent()->bHiddenInGame) << "the printed marker's model stays hidden";

	AActor* Plain = Play->GetWorld()->SpawnActor<AActor>();
	UBoxComponent* Root = NewObject<UBoxComponent>(Plain);
	Plain->SetRootComponent(Root);
	Root->SetBoxExtent(FVector(10.0));
	Root->RegisterComponent();
	Root->SetSimulatePhysics(true);
	Marker->Destroy();
	AVornicAprilTagPlacementActor* Other = SpawnPlacement();
	Other->PlacementTarget = EVornicAprilTagPlacementTarget::SpecificActor;
	Other->ActorToPlace = Plain;
	Other->TrackerComponent = Tracker;
	ASSERT_TRUE(Other->Arm());
	Acquire(3, FTransform(FVector(0, 300, 0)), Other);
	ASSERT_TRUE(Other->bLocked);
	EXPECT_TRUE(Plain->GetActorLocation().Equals(FVector(0, 300, 0), 1e-6));
	EXPECT_TRUE(Root->IsSimulatingPhysics()) << "only scene nodes lose their physics";
}

// A running behaviour of the target is paused by a commit, recorded once however often, and resumed
// when the arming ends.
TEST_F(AprilTagPlacement, TheTargetsRunningBehavioursPauseUntilTheArmingEnds)
{
	UVornicBehaviourFallDown* Behaviour = NewObject<UVornicBehaviourFallDown>(Scene.Get());
	Behaviour->RegisterComponent();
	Behaviour->SetComponentTickEnabled(true);
	ASSERT_TRUE(Placement->Arm());
	Acquire(2, FTransform(FVector(100, 0, 0)));
	ASSERT_TRUE(Placement->bLocked);
	EXPECT_FALSE(Behaviour->IsComponentTickEnabled());
	Placement->SuspendTargetBehaviours(Scene.Get());
	EXPECT_EQ(Placement->SuspendedBehaviours.Num(), 1);
	Placement->Disarm();
	EXPECT_TRUE(Behaviour->IsComponentTickEnabled());
	EXPECT_EQ(Placement->SuspendedBehaviours.Num(), 0);
}

// The gizmo is offered only when the console allows it and takes nothing from another node it holds;
// once offered, the query finds this actor for the model the gizmo targets, and unbound nodes select
// nothing.
TEST_F(AprilTagPlacement, TheGizmoIsOfferedOnlyWhenAllowedAndFreeAndTheQueryFindsItsActor)
{
	AVornicController* Player = Play->LocalController;
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(-500, 0, 92), FQuat::Identity);
	UVornicInteractionHandler* Handler = Player->GetPawn()->FindComponentByClass<UVornicInteractionHandler>();
	ASSERT_NE(Handler, nullptr);
	Placement->bAllowManualMoveAfterPlacement = true;
	ASSERT_TRUE(Placement->Arm());
	IConsoleVariable* Allow = IConsoleManager::Get().FindConsoleVariable(TEXT("apriltag.demo.AllowManualMove"));
	Allow->Set(TEXT("0"));
	Acquire(3, FTransform(FVector(200, 0, 0)));
	Allow->Set(TEXT("1"));
	ASSERT_TRUE(Placement->bLocked);
	EXPECT_FALSE(Placement->bManualMoveEnabled);
	EXPECT_FALSE(Handler->IsSceneBuildingActive());

	// The gizmo holds another node: nothing now, and the next commit tries again.
	AVornicTransformNode* Elsewhere = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Elsewhere->SetNodeMobility(EComponentMobility::Movable);
	Handler->SetSceneBuildingActive(true);
	FVornicSetTargetInfo Info;
	Info.bEnableSceneBuild = true;
	Info.InteractionID = -1;
	Handler->SetSceneBuildingTarget(Elsewhere, Info);
	ASSERT_EQ(Handler->GetSceneBuildingTarget(), Elsewhere);
	Placement->CommitLock(Scene.Get(), FTransform(FVector(210, 0, 0)), 0.1, TEXT(""));
	EXPECT_FALSE(Placement->bManualMoveEnabled);
	EXPECT_EQ(AVornicAprilTagPlacementActor::FindForCurrentSceneTarget(Player), nullptr);
	Handler->SetSceneBuildingTarget(Scene.Get(), Info);
	Placement->CommitLock(Scene.Get(), FTransform(FVector(220, 0, 0)), 0.1, TEXT(""));
	EXPECT_TRUE(Placement->bManualMoveEnabled);
	EXPECT_EQ(AVornicAprilTagPlacementActor::FindForCurrentSceneTarget(Player), Placement.Get());

	Handler->SetSceneBuildingTarget(Elsewhere, Info);
	Placement->UnbindClickToSelect();
	Scene->OnNodeInteractionEnded.Broadcast(Scene.Get(), FInteractionPropagationParamaters());
	EXPECT_EQ(Handler->GetSceneBuildingTarget(), Elsewhere) << "no longer bound";
}

// Every commit announces the tag of the actor and the placement; a lost tag that hides the model
// announces the lost tag; offering the gizmo announces the node it moves.
TEST_F(AprilTagPlacement, CommitsLossesAndTheGizmoAreAnnounced)
{
	UAprilTagEventListener* Listener = NewObject<UAprilTagEventListener>();
	Listener->AddToRoot();
	Placement->OnObjectPlaced.AddDynamic(Listener, &UAprilTagEventListener::OnPlaced);
	Placement->OnObjectHidden.AddDynamic(Listener, &UAprilTagEventListener::OnHidden);
	Placement->OnReadyForManualMove.AddDynamic(Listener, &UAprilTagEventListener::OnReady);
	Play->LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(-500, 0, 92), FQuat::Identity);
	Placement->TargetTagId = 9;
	Placement->bAllowManualMoveAfterPlacement = true;
	Placement->TrackingLoss = EVornicAprilTagTrackingLoss::HideModel;
	ASSERT_TRUE(Placement->Arm());
	Acquire(4, FTransform(FVector(100, 0, 0)));
	Lose(4);
	const FString Expected[] = {FString(TEXT("ready 9 ")) + Scene->GetName(), TEXT("placed 9 at X=100.000 Y=0.000 Z=0.000"), TEXT("hidden 4")};
	ASSERT_EQ(Listener->Events.Num(), 3);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Listener->Events[Index], Expected[Index]);
	}
	Listener->RemoveFromRoot();
}

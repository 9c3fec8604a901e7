// The headset pawn's checks on the owning machine: HTC wands bring the Vive pawn (once per process),
// the mixed-reality tracking record, the preview picture of a place, the grab joints of the hands,
// the standalone headsets' hub-menu button and the re-centring the other machines see.
#include "VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/Texture2D.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "PhysicsEngine/PhysicsConstraintComponent.h"
#include "Tools/VornicPreviewLinesActor.h"

#include <limits>

using namespace VornicVRTests;

namespace
{
	const TCHAR* const ViveWands = TEXT("/interaction_profiles/htc/vive_controller");

	FXRScript NoProfileScript()
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = FString();
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Right, ETrackingStatus::Tracked, FVector(30.0, 20.0, 120.0), FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Left, ETrackingStatus::Tracked, FVector(30.0, -20.0, 120.0), FRotator::ZeroRotator);
		return Script;
	}

	float Opacity(const UStaticMeshComponent* Plane)
	{
		const UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Plane->GetMaterial(0));
		float Value = -1.0f;
		if (Material)
		{
			Material->GetScalarParameterValue(TEXT("Opacity"), Value);
		}
		return Value;
	}
}

TEST_F(FVRSessionTest, HtcWandsFoundLateBringTheVivePawnOncePerProcess)
{
	if (AVornicVRCharacter::HasReenteredVRForViveWands())
	{
		GTEST_SKIP() << "the one swap of this process already happened";
	}
	ASSERT_NE(Start(NoProfileScript()), nullptr);
	Player->SetNavigationType(ENavigationMode::eVR, FVector(0.0, 0.0, 100.0), FQuat::Identity);
	const TWeakObjectPtr<AVornicVRCharacter> First = Cast<AVornicVRCharacter>(Player->GetPawn());
	ASSERT_TRUE(First.IsValid());
	ASSERT_FALSE(First->IsA<AVornicVRViveCharacter>());

	// No controller named yet: the check keeps looking.
	RunFor(1.5);
	EXPECT_FALSE(First->IsControllerProfileChecked());
	EXPECT_EQ(Player->GetPawn(), First.Get());

	// The wands show up: within a second the controller spawns the Vive pawn in its place.
	First->SetActorLocation(FVector(120.0, -40.0, 100.0));
	System->GetScript().Profiles[1] = ViveWands;
	RunFor(1.2);
	AVornicVRCharacter* Vive = Cast<AVornicVRViveCharacter>(Player->GetPawn());
	ASSERT_NE(Vive, nullptr);
	EXPECT_FALSE(First.IsValid());
	EXPECT_TRUE(AVornicVRCharacter::HasReenteredVRForViveWands());
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eVR);
	EXPECT_NEAR(Vive->GetActorLocation().X, 120.0, 1e-3);
	EXPECT_NEAR(Vive->GetActorLocation().Y, -40.0, 1e-3);

	// Another headset pawn under the same wands is left alone: the swap happens once per process.
	const TWeakObjectPtr<AVornicVROculusCharacter> Second = Play->GetWorld()->SpawnActor<AVornicVROculusCharacter>(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
	ASSERT_TRUE(Second.IsValid());
	Player->Possess(Second.Get());
	RunFor(2.0);
	ASSERT_TRUE(Second.IsValid());
	EXPECT_TRUE(Second->IsControllerProfileChecked());
	EXPECT_EQ(Player->GetPawn(), Second.Get());
}

TEST_F(FVRSessionTest, HtcWandsLeaveAPawnAloneOutsideTheVRModeAndTheVivePawnItself)
{
	FXRScript Script = NoProfileScript();
	Script.Profiles[0] = ViveWands;
	// Possessed directly: the controller's navigation mode is not eVR.
	const TWeakObjectPtr<AVornicVRCharacter> Oculus = Start(Script);
	ASSERT_TRUE(Oculus.IsValid());
	ASSERT_NE(Player->GetViewerMode(), ENavigationMode::eVR);
	RunFor(1.5);
	ASSERT_TRUE(Oculus.IsValid());
	EXPECT_TRUE(Oculus->IsControllerProfileChecked());
	EXPECT_EQ(Player->GetPawn(), Oculus.Get());

	// The Vive pawn under the wands, in the VR mode, stays.
	const TWeakObjectPtr<AVornicVRViveCharacter> Vive = Play->GetWorld()->SpawnActor<AVornicVRViveCharacter>(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
	ASSERT_TRUE(Vive.IsValid());
	Player->Possess(Vive.Get());
	RunFor(1.5);
	ASSERT_TRUE(Vive.IsValid());
	EXPECT_TRUE(Vive->IsControllerProfileChecked());
	EXPECT_EQ(Player->GetPawn(), Vive.Get());
}

TEST_F(FVRSessionTest, TheMixedRealityRecordIsTakenEveryTwoSecondsOnlyWithTheRoomOption)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunFor(2.5);
	EXPECT_LT(Character->GetMRTrackingRecord().Time, 0.0);

	Player->SetMultiPlayerNavMRModeOption(true);
	ASSERT_TRUE(Player->GetMultiPlayerNavMRModeOption());
	Play->Tick(Frame);
	const AVornicVRCharacter::FMRTrackingRecord First = Character->GetMRTrackingRecord();
	ASSERT_GE(First.Time, 0.0);
	// The probe finds the floor under the camera, not the user's own capsule.
	EXPECT_TRUE(First.bFloorHit);
	EXPECT_NEAR(First.FloorLocation.Z, 0.0, 1e-3);
	EXPECT_TRUE(First.CameraLocation.Equals(Character->CameraComponent->GetComponentLocation(), 1e-3));
	RunFor(1.0);
	EXPECT_EQ(Character->GetMRTrackingRecord().Time, First.Time);
	RunFor(1.1);
	EXPECT_NEAR(Character->GetMRTrackingRecord().Time, First.Time + 2.0, 2.0 * Frame);
}

TEST_F(FVRSessionTest, ThePreviewPictureStandsBesideThePlaceAndFadesInBeforeItsLines)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UStaticMeshComponent* Plane = Character->PreviewPlane;
	ASSERT_NE(Plane, nullptr);
	const TWeakObjectPtr<AVornicPreviewLinesActor> Lines = Play->GetWorld()->SpawnActor<AVornicPreviewLinesActor>();
	ASSERT_TRUE(Lines.IsValid());
	Character->LinesActor = Lines.Get();
	Lines->ShowLines(false);
	UTexture2D* Picture = NewObject<UTexture2D>(Character);

	const FVector Camera = Character->CameraComponent->GetComponentLocation();
	const FVector Place = Camera + FVector(500.0, 0.0, 0.0);
	Character->ShowPreviewTexture(Place, Picture);
	EXPECT_TRUE(Plane->IsVisible());
	EXPECT_TRUE(Character->IsPreviewFading());
	EXPECT_EQ(Opacity(Plane), 0.0f);
	const UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Plane->GetMaterial(0));
	ASSERT_NE(Material, nullptr);
	UTexture* Shown = nullptr;
	Material->GetTextureParameterValue(TEXT("DiffuseTexture"), Shown);
	EXPECT_EQ(Shown, Picture);
	// Straight ahead at 500: turned 90 about both axes, scaled for the distance and moved sideways.
	EXPECT_NEAR(Plane->GetComponentRotation().Yaw, 90.0, 1e-3);
	EXPECT_NEAR(Plane->GetComponentRotation().Roll, 90.0, 1e-3);
	EXPECT_TRUE(Plane->GetComponentScale().Equals(FVector(500.0 * 0.8 * 0.00058, 500.0 * 0.4 * 0.00058, 500.0 * 0.00058), 1e-6));
	EXPECT_TRUE(Plane->GetComponentLocation().Equals(Place - Plane->GetRightVector() * (5.0 * 0.038 * 500.0), 1e-3));

	// Opacity rises by 3 a second (once, not again in the common character's tick) ...
	Play->Tick(0.1f);
	EXPECT_NEAR(Opacity(Plane), 0.3f, 1e-4);
	EXPECT_FALSE(Lines->Line1->IsVisible());
	// ... and once it is full the lines join the place to the picture.
	Play->Tick(0.2f);
	Play->Tick(0.2f);
	EXPECT_EQ(Opacity(Plane), 1.0f);
	EXPECT_FALSE(Character->IsPreviewFading());
	EXPECT_TRUE(Lines->Line1->IsVisible());

	// A second picture reuses the material and fades in again.
	Character->ShowPreviewTexture(Place + FVector(0.0, 300.0, 0.0), Picture);
	EXPECT_EQ(Plane->GetMaterial(0), Material);
	EXPECT_EQ(Opacity(Plane), 0.0f);
	Character->HidePreviewTexture();
	EXPECT_FALSE(Plane->IsVisible());
	EXPECT_FALSE(Lines->Line1->IsVisible());
	EXPECT_FALSE(Character->IsPreviewFading());
	Play->Tick(0.1f);
	EXPECT_EQ(Opacity(Plane), 0.0f);

	// A place that is no point shows nothing.
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	Character->ShowPreviewTexture(FVector(NaN, 0.0, 0.0), Picture);
	EXPECT_FALSE(Plane->IsVisible());
	EXPECT_FALSE(Plane->GetComponentTransform().ContainsNaN());
}

TEST_F(FVRSessionTest, EachHandHoldsGrabbedBodiesWithItsOwnJointOnItsControllerMesh)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	ASSERT_NE(Character->LeftHandController, nullptr);
	ASSERT_NE(Character->RightHandController, nullptr);
	for (AVornicVRActor* Hand : {Character->LeftHandController, Character->RightHandController})
	{
		UPhysicsConstraintComponent* Joint = Hand->GetGrabPhysicsConstraint();
		ASSERT_NE(Joint, nullptr);
		EXPECT_EQ(Joint->GetFName(), FName(TEXT("GrabConstraint")));
		UPrimitiveComponent* First = nullptr;
		UPrimitiveComponent* Second = nullptr;
		FName Bone1;
		FName Bone2;
		Joint->GetConstrainedComponents(First, Bone1, Second, Bone2);
		EXPECT_EQ(First, Hand->ControllerMesh);
		// No body is held before a grab (the controller mesh's own body is the joint's first part).
		EXPECT_EQ(Second, nullptr);
		EXPECT_TRUE(Hand->ControllerMesh->GetBodyInstance()->IsValidBodyInstance());
	}
	// Through the character: 4 is the left hand, every other id the right hand.
	EXPECT_EQ(Character->GetGrabPhysicsConstraint(4), Character->LeftHandController->GetGrabPhysicsConstraint());
	EXPECT_EQ(Character->GetGrabPhysicsConstraint(3), Character->RightHandController->GetGrabPhysicsConstraint());
	EXPECT_EQ(Character->GetGrabPhysicsConstraint(0), Character->RightHandController->GetGrabPhysicsConstraint());
	EXPECT_NE(Character->GetGrabPhysicsConstraint(3), Character->GetGrabPhysicsConstraint(4));
}

TEST_F(FVRSessionTest, TheStandaloneHubMenuButtonWaitsWhileTheMainMenuIsShown)
{
	AVornicVRPicoNeo2Pawn* Pico = Start<AVornicVRPicoNeo2Pawn>(StandingScript());
	ASSERT_NE(Pico, nullptr);
	UVornicUIManager* UI = Play->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	EXPECT_EQ(UI->GetVRGUIActor(), nullptr);
	// Without a main menu the button toggles the hub menu.
	Pico->ToggleHubMenuOculus();
	const TWeakObjectPtr<AVornicHubMenuGUIActor> Hub = Pico->GetHubMenu();
	ASSERT_TRUE(Hub.IsValid());
	EXPECT_TRUE(Hub->IsMenuShown());

	// The portal's main menu is up: the button does nothing.
	const TWeakObjectPtr<AVornicVRMainMenuGUIActor> Main = UI->GetOrSpawnPortalMainGUIActor();
	ASSERT_TRUE(Main.IsValid());
	EXPECT_EQ(UI->GetOrSpawnPortalMainGUIActor(), Main.Get());
	EXPECT_EQ(Main->GetOwner(), Player);
	UI->SetUIMode(EUIMode::ePORTAL);
	ASSERT_TRUE(Main->IsTheMenuVisible());
	Pico->ToggleHubMenuOculus();
	EXPECT_TRUE(Hub->IsMenuShown());
	// A hidden scenes panel, or the scene interface, lets it toggle again.
	Main->ScenesWidget->SetVisibility(false);
	EXPECT_FALSE(Main->IsTheMenuVisible());
	Main->bShowingQRResult = true;
	EXPECT_TRUE(Main->IsTheMenuVisible());
	UI->SetUIMode(EUIMode::eSCENE);
	EXPECT_FALSE(Main->IsTheMenuVisible());
	Pico->ToggleHubMenuOculus();
	EXPECT_FALSE(Hub->IsMenuShown());

	// A destroyed main menu is replaced.
	Main->Destroy();
	Play->Tick(Frame);
	EXPECT_EQ(UI->GetVRGUIActor(), nullptr);
	AVornicVRMainMenuGUIActor* Again = UI->GetOrSpawnPortalMainGUIActor();
	EXPECT_NE(Again, nullptr);
	EXPECT_NE(Again, Main.Get());
}

TEST_F(FVRSessionTest, RecentringPublishesTheFloorOriginForTheOtherMachines)
{
	struct FCase
	{
		const char* Name;
		bool bPico;
	};
	for (const FCase& Case : {FCase{"oculus", false}, FCase{"pico", true}})
	{
		SCOPED_TRACE(Case.Name);
		AVornicVRCharacter* Character = Case.bPico ? static_cast<AVornicVRCharacter*>(Start<AVornicVRPicoNeo2Pawn>(StandingScript()))
												   : Start<AVornicVROculusCharacter>(StandingScript());
		ASSERT_NE(Character, nullptr);
		Character->OriginComponent->SetRelativeRotation(FRotator(0.0, 30.0, 0.0));
		Character->ResetVRTransform();
		EXPECT_EQ(Character->ServerCapsuleHalfHeight, 25.0f);
		EXPECT_TRUE(Character->ServerOriginComponentTransform.GetLocation().Equals(FVector(0.0, 0.0, -25.0), 1e-6));
		EXPECT_TRUE(Character->ServerOriginComponentTransform.Equals(Character->OriginComponent->GetRelativeTransform(), 1e-6));
		EXPECT_TRUE(Character->ServerFPSCamTransform.GetLocation().IsNearlyZero(1e-6));
		// The Pico pawn keeps the origin's turn, the Oculus pawn clears it.
		EXPECT_NEAR(Character->OriginComponent->GetRelativeRotation().Yaw, Case.bPico ? 30.0 : 0.0, 1e-3);
		TearDown();
	}
}

TEST_F(FVRSessionTest, TheLeftStickWalksOnlyWhileTheHubMenuLeavesThePointersFree)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	Character->ToggleVRWalking(true);
	Play->Tick(Frame);
	ASSERT_EQ(Character->GetVRNavigationMode(), EVornicVRNavigationMode::eVRWalk);
	Character->ToggleHubMenu();
	const TWeakObjectPtr<AVornicHubMenuGUIActor> Hub = Character->GetHubMenu();
	ASSERT_TRUE(Hub.IsValid());
	ASSERT_TRUE(Hub->bGUIActive);

	// The pawn settles on the floor first.
	RunFor(1.5);
	Character->SetThumbAxis(AVornicVRCharacter::LeftHandId, true, 1.0f);
	const FVector Before = Character->GetActorLocation();
	RunFor(0.5);
	EXPECT_LT(FVector::Dist2D(Character->GetActorLocation(), Before), 0.5);

	// Closing the menu frees the stick.
	Character->ToggleHubMenu();
	ASSERT_FALSE(Hub->bGUIActive);
	RunFor(0.5);
	EXPECT_GT(FVector::Dist2D(Character->GetActorLocation(), Before), 10.0);
}

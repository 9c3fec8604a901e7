// The phone-in-a-viewer pawn: steering without head tracking, the view against the headset's yaw,
// the dwell mode and its floating menu, screen-centre hits, the preview plane and the widget pointer.
#include "HeadsetTestWorld.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRMobileCharacter.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Texture2D.h"
#include "GUI/VornicFreeInteractionGUIActor.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputActionValue.h"
#include "Interaction/VornicFreeInteractionMode.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Materials/MaterialInstanceDynamic.h"

using namespace VornicHeadsetTests;

namespace
{
	FXRScript HeadsetLooking(double Yaw)
	{
		FXRScript Script;
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 0.0), FRotator(0.0, Yaw, 0.0));
		return Script;
	}
}

TEST_F(FHeadsetTest, PhoneTurnAndLookUpSteerOnlyWithoutHeadTracking)
{
	struct FCase
	{
		bool bTracked;
		double ExpectedYaw;
		double ExpectedPitch;
	};
	for (const FCase& Case : {FCase{false, 20.0, 89.0}, FCase{true, 0.0, 0.0}})
	{
		const FXRScript Script = HeadsetLooking(0.0);
		StartWorld(Case.bTracked ? &Script : nullptr);
		Player->DeviceData.Platform = EOSPlatform::eWindows;
		TWeakObjectPtr<AVornicVRMobileCharacter> Pawn = SpawnPawn<AVornicVRMobileCharacter>(FVector(0, 0, 10));
		ASSERT_TRUE(Pawn.IsValid());
		Pawn->Turn(FInputActionValue(10.0f));
		Pawn->Turn(FInputActionValue(10.0f));
		Pawn->LookUp(FInputActionValue(-200.0f));
		// Readings that are not numbers are ignored.
		Pawn->Turn(FInputActionValue(NaNf));
		Pawn->LookUp(FInputActionValue(NaNf));
		const FRotator Camera = Pawn->MobileCamera->GetComponentRotation();
		EXPECT_NEAR(Camera.Yaw, Case.ExpectedYaw, 1e-3) << Case.bTracked;
		EXPECT_NEAR(Camera.Pitch, Case.ExpectedPitch, 1e-3) << Case.bTracked;
		if (!Case.bTracked)
		{
			// The desktop's view is the camera's.
			FVector Location;
			FRotator View;
			Pawn->GetView(Location, View);
			EXPECT_NEAR(View.Yaw, 20.0, 1e-3);
			EXPECT_NEAR(View.Pitch, 89.0, 1e-3);
		}
		TearDown();
	}
}

TEST_F(FHeadsetTest, PhoneViewTurnsTheRootAgainstTheHeadsetYaw)
{
	const FXRScript Script = HeadsetLooking(20.0);
	StartWorld(&Script);
	TWeakObjectPtr<AVornicVRMobileCharacter> Pawn = SpawnPawn<AVornicVRMobileCharacter>(FVector(100, 50, 10));
	ASSERT_TRUE(Pawn.IsValid());
	Pawn->MobileOrigin->SetRelativeRotation(FRotator(0.0, 5.0, 0.0));
	Pawn->SetCharacterView(FRotator(30.0, 90.0, 10.0));
	const FRotator Root = Pawn->GetRootComponent()->GetComponentRotation();
	EXPECT_NEAR(Root.Pitch, 0.0, 1e-4);
	EXPECT_NEAR(Root.Yaw, 70.0, 1e-4);
	EXPECT_NEAR(Root.Roll, 0.0, 1e-4);
	EXPECT_TRUE(Pawn->MobileOrigin->GetRelativeRotation().IsNearlyZero(1e-6));
	EXPECT_TRUE(Pawn->MobileCamera->GetRelativeRotation().IsNearlyZero(1e-6));

	// The view looks where the headset looks in the turned space, from the root, 180 below the origin.
	FVector Location;
	FRotator View;
	Pawn->GetView(Location, View);
	EXPECT_NEAR(View.Yaw, 90.0, 1e-3);
	EXPECT_NEAR(FVector::Dist(Location, FVector(100, 50, 10)), 0.0, 1e-6);
	EXPECT_NEAR(Pawn->MobileOrigin->GetComponentLocation().Z - Location.Z, 180.0, 1e-6);

	// A tracked headset ignores the steering input; a view that is not a number changes nothing.
	Pawn->Turn(FInputActionValue(10.0f));
	Pawn->SetCharacterView(FRotator(0.0, double(NaNf), 0.0));
	EXPECT_NEAR(Pawn->GetRootComponent()->GetComponentRotation().Yaw, 70.0, 1e-4);
}

TEST_F(FHeadsetTest, PhonePawnFromTheControllerRunsTheDwellModeWithItsMenu)
{
	const FXRScript Script = HeadsetLooking(0.0);
	StartWorld(&Script);
	Player->Server_SetNavigationType(ENavigationMode::eVRMobile, FVector(0, 0, 100), FRotator(0.0, 45.0, 0.0).Quaternion());
	TWeakObjectPtr<AVornicVRMobileCharacter> Pawn = Cast<AVornicVRMobileCharacter>(Player->GetPawn());
	ASSERT_TRUE(Pawn.IsValid());
	Tick();
	EXPECT_FALSE(Player->ShouldShowMouseCursor());
	EXPECT_NEAR(Pawn->GetActorLocation().Z, 10.0, 1e-3);
	EXPECT_NEAR(Pawn->GetRootComponent()->GetComponentRotation().Yaw, 45.0, 1e-3);

	// The handler runs the free mode; the pawn's accessors reach its sub-modes.
	UVornicFreeInteractionMode* Free = Cast<UVornicFreeInteractionMode>(Pawn->InteractionHandler->GetFreeMode());
	ASSERT_NE(Free, nullptr);
	EXPECT_EQ(Pawn->GetInteractionModeType(), EInteractionMode::Free);
	EXPECT_EQ(Pawn->GetInteractionMode(), Free);
	Pawn->SetInteractionMode(EInteractionMode::LargeNavigation);
	EXPECT_EQ(Pawn->GetInteractionModeType(), EInteractionMode::LargeNavigation);
	EXPECT_EQ(Pawn->GetInteractionMode(), Free->GetFreeInternalMode());

	// The menu belongs to the controller, rides on the root and, when shown, turns to the view.
	TWeakObjectPtr<AVornicFreeInteractionGUIActor> Menu = Pawn->FreeMenuActor;
	ASSERT_TRUE(Menu.IsValid());
	EXPECT_EQ(Menu->GetOwner(), Player);
	EXPECT_EQ(Menu->GetRootComponent()->GetAttachParent(), Pawn->GetRootComponent());
	Menu->ScenesWidget->SetVisibility(true);
	Tick();
	EXPECT_NEAR(Menu->GUITransformParent->GetComponentRotation().Yaw, 45.0, 1e-3);

	// Leaving destroys the menu and switches the display off.
	Pawn->Destroy();
	Tick();
	EXPECT_FALSE(Menu.IsValid());
	EXPECT_FALSE(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled());
}

// A navigation dwell of two seconds on walkable ground moves the pawn there with its own view kept
// (where the headset looks), not the controller's rotation. Each free mode keeps its own dwell: another
// one that sees nothing meanwhile does not restart it.
TEST_F(FHeadsetTest, TheDwellTeleportMovesThePawnAndKeepsItsOwnViewWhateverAnotherFreeModeSees)
{
	const FXRScript Script = HeadsetLooking(30.0);
	StartWorld(&Script);
	Player->Server_SetNavigationType(ENavigationMode::eVRMobile, FVector(0, 0, 100), FRotator(0.0, 45.0, 0.0).Quaternion());
	AVornicVRMobileCharacter* Pawn = Cast<AVornicVRMobileCharacter>(Player->GetPawn());
	ASSERT_NE(Pawn, nullptr);
	Tick();
	UVornicFreeInteractionMode* Free = Cast<UVornicFreeInteractionMode>(Pawn->InteractionHandler->GetFreeMode());
	ASSERT_NE(Free, nullptr);
	// The controller looks elsewhere than the pawn does.
	Player->SetControlRotation(FRotator(0.0, -120.0, 0.0));
	FVector Eye;
	FRotator Before;
	Pawn->GetView(Eye, Before);
	ASSERT_GT(FMath::Abs(FRotator::NormalizeAxis(Before.Yaw - Player->GetControlRotation().Yaw)), 10.0);

	AVornicTransformNode* Ground = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Ground->SetNodeAttribute(TEXT("ground"), TEXT("1"));
	const FVector Spot(300.0, 200.0, 100.0);
	Free->FreeTargetNode = Ground;
	Free->TargetLocation = Spot;
	Free->TargetNormal = FVector::UpVector;
	Free->LastPosition = Spot;
	Free->NavTimer = -1.0f;
	UVornicFreeInteractionMode* Other = NewObject<UVornicFreeInteractionMode>(Pawn);
	for (int32 Step = 0; Step < 31; ++Step)
	{
		Free->ProcessFreeNavigation(0.1f);
		Other->ProcessFreeNavigation(0.1f);
	}
	FRotator After;
	Pawn->GetView(Eye, After);
	EXPECT_NEAR(Pawn->GetActorLocation().X, Spot.X, 1.0);
	EXPECT_NEAR(Pawn->GetActorLocation().Y, Spot.Y, 1.0);
	EXPECT_NEAR(FRotator::NormalizeAxis(After.Yaw - Before.Yaw), 0.0, 0.5);
}

TEST_F(FHeadsetTest, PhoneScreenCentreHitsTheSameTargetForEveryId)
{
	StartWorld(nullptr);
	AActor* Wall = Play->GetWorld()->SpawnActor<AActor>();
	AddBox(Wall, FVector(400, 0, 190), FVector(10, 300, 300));
	TWeakObjectPtr<AVornicVRMobileCharacter> Pawn = SpawnPawn<AVornicVRMobileCharacter>(FVector(0, 0, 10));
	ASSERT_TRUE(Pawn.IsValid());
	Player->SetShowMouseCursor(false);
	Tick();
	for (const int32 Id : {0, 3, -1})
	{
		FHitResult Hit;
		ASSERT_TRUE(Pawn->GetHitTarget(Hit, Id)) << Id;
		EXPECT_EQ(Hit.GetActor(), Wall) << Id;
		EXPECT_NEAR(Hit.Location.X, 390.0, 1.0) << Id;
	}
	// Without a viewer controller nothing is hit.
	Player->UnPossess();
	FHitResult Hit;
	EXPECT_FALSE(Pawn->GetHitTarget(Hit, 0));
	EXPECT_EQ(Pawn->GetSimController(), nullptr);
}

TEST_F(FHeadsetTest, PhonePreviewAndWidgetPointer)
{
	StartWorld(nullptr);
	TWeakObjectPtr<AVornicVRMobileCharacter> Pawn = SpawnPawn<AVornicVRMobileCharacter>(FVector(0, 0, 10));
	ASSERT_TRUE(Pawn.IsValid());
	UTexture2D* First = NewObject<UTexture2D>(Pawn.Get());
	UTexture2D* Second = NewObject<UTexture2D>(Pawn.Get());
	Pawn->ShowPreviewTexture(FVector(1e6, 0, 0), First);
	UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Pawn->PreviewPlane->GetMaterial(0));
	ASSERT_NE(Material, nullptr);
	Pawn->ShowPreviewTexture(FVector::ZeroVector, Second);
	EXPECT_EQ(Pawn->PreviewPlane->GetMaterial(0), Material);
	UTexture* Shown = nullptr;
	EXPECT_TRUE(Material->GetTextureParameterValue(TEXT("DiffuseTexture"), Shown));
	EXPECT_EQ(Shown, Second);
	EXPECT_TRUE(Pawn->PreviewPlane->IsVisible());
	// The plane stays at its place in front of the camera.
	EXPECT_NEAR(Pawn->PreviewPlane->GetRelativeLocation().X, 70.0, 1e-6);
	Pawn->HidePreviewTexture();
	EXPECT_FALSE(Pawn->PreviewPlane->IsVisible());

	UWidgetInteractionComponent* Pointer = Pawn->GetWidgetInteraction(0);
	EXPECT_EQ(Pawn->GetWidgetInteraction(3), Pointer);
	EXPECT_EQ(Pawn->GetWidgetInteraction(-7), Pointer);
	// Activating an active pointer changes nothing, not even its user; deactivating keeps the user.
	ASSERT_TRUE(Pointer->IsActive());
	const int32 User = Pointer->VirtualUserIndex;
	Pawn->SetWidgetInteractionActive(true, User + 2);
	EXPECT_EQ(Pointer->VirtualUserIndex, User);
	Pawn->SetWidgetInteractionActive(false, User + 5);
	EXPECT_FALSE(Pointer->IsActive());
	EXPECT_EQ(Pointer->VirtualUserIndex, User);
	Pawn->SetWidgetInteractionActive(true, User + 1);
	EXPECT_TRUE(Pointer->IsActive());
	EXPECT_EQ(Pointer->VirtualUserIndex, User + 1);
}

TEST(FreeInteractionMenu, FacesTheViewAndFollowsOnlyLargeTurns)
{
	VornicPlayTests::FPlayWorld Play;
	TWeakObjectPtr<AVornicFreeInteractionGUIActor> Menu = Play.GetWorld()->SpawnActor<AVornicFreeInteractionGUIActor>();
	ASSERT_TRUE(Menu.IsValid());
	auto Yaw = [&] { return Menu->GUITransformParent->GetComponentRotation().Yaw; };
	// Hidden, it keeps following the view at 5 x frame time, so that it shows up in front.
	Menu->UpdateWithView(FRotator(0.0, 60.0, 0.0).Quaternion(), 0.1f);
	EXPECT_NEAR(Yaw(), 30.0, 1e-2);
	// The first visible frame faces the view at once, ignoring its pitch.
	Menu->ScenesWidget->SetVisibility(true);
	Menu->UpdateWithView(FRotator(-40.0, 60.0, 0.0).Quaternion(), 0.1f);
	EXPECT_NEAR(Yaw(), 60.0, 1e-3);
	EXPECT_NEAR(Menu->GUITransformParent->GetComponentRotation().Pitch, 0.0, 1e-3);
	// A turn of 70 degrees keeps the menu where it is; one of 100 starts a blend at 5 x frame time.
	Menu->UpdateWithView(FRotator(0.0, 130.0, 0.0).Quaternion(), 0.1f);
	EXPECT_NEAR(Yaw(), 60.0, 1e-3);
	Menu->UpdateWithView(FRotator(0.0, 160.0, 0.0).Quaternion(), 0.1f);
	EXPECT_NEAR(Yaw(), 110.0, 1e-2);
	Menu->UpdateWithView(FRotator(0.0, 160.0, 0.0).Quaternion(), 0.3f);
	EXPECT_NEAR(Yaw(), 160.0, 1e-2);
	// Hiding forgets the target: shown again, it faces the view straight away.
	Menu->ScenesWidget->SetVisibility(false);
	Menu->UpdateWithView(FRotator(0.0, -90.0, 0.0).Quaternion(), 0.1f);
	Menu->ScenesWidget->SetVisibility(true);
	Menu->UpdateWithView(FRotator(0.0, -90.0, 0.0).Quaternion(), 0.1f);
	EXPECT_NEAR(Yaw(), -90.0, 1e-3);
	// A view that is not a number is ignored.
	Menu->UpdateWithView(FQuat(NaNf, 0.0, 0.0, 1.0), 0.1f);
	EXPECT_NEAR(Yaw(), -90.0, 1e-3);
}

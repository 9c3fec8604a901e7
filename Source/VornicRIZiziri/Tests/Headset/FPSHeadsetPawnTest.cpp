// The first-person headset pawn: teleporting onto ground nodes aimed at with the screen centre
// (headset poses and the teleport button from a script), the dot cursor's colours, and turning by
// the headset's base rotation.
#include "HeadsetTestWorld.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRFPSCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "IXRTrackingSystem.h"
#include "Materials/MaterialInstanceDynamic.h"

using namespace VornicHeadsetTests;

namespace
{
	// The headset at the origin's eye point, looking down by default; the right thumbstick press
	// (the teleport button) held from 0.2 s to 0.6 s.
	FXRScript AimingDown(double Pitch = -30.0)
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
		Script.AddHMDPose(0.0, FVector::ZeroVector, FRotator(Pitch, 0.0, 0.0));
		Script.AddInput(0.2, EControllerHand::Right, TEXT("thumbstick"), 1.0f);
		Script.AddInput(0.6, EControllerHand::Right, TEXT("thumbstick"), 0.0f);
		return Script;
	}

	FLinearColor ColourOf(UMaterialInstanceDynamic* Material)
	{
		FLinearColor Colour(-1, -1, -1, -1);
		if (Material)
		{
			Material->GetVectorParameterValue(FMaterialParameterInfo(TEXT("Color")), Colour);
		}
		return Colour;
	}
}

TEST_F(FHeadsetTest, FPSTeleportsOntoTheAimedGroundInWorldAxes)
{
	// Turned pawns too: the offset is in world axes.
	for (const double Yaw : {0.0, 90.0})
	{
		const FXRScript Script = AimingDown();
		StartWorld(&Script);
		AddFloor(true);
		TWeakObjectPtr<AVornicVRFPSCharacter> Pawn = SpawnPawn<AVornicVRFPSCharacter>(FVector(0, 0, 90), FRotator(0.0, Yaw, 0.0));
		ASSERT_TRUE(Pawn.IsValid());
		Player->SetShowMouseCursor(false);
		RunFor(0.4);
		ASSERT_TRUE(Pawn->bTeleportActive) << Yaw;
		EXPECT_TRUE(Pawn->CylinderTargetComponent->IsVisible());
		EXPECT_EQ(ColourOf(Pawn->TargetMaterial), FLinearColor(0.3f, 1.0f, 0.2f, 1.0f));
		const FVector Target = Pawn->CylinderTargetComponent->GetComponentLocation();
		const FVector Ahead = FRotator(0.0, Yaw, 0.0).RotateVector(FVector(1, 0, 0));
		// The screen centre's ray, 30 degrees down from the eye.
		const FVector Eye = Pawn->CameraComponent->GetComponentLocation();
		EXPECT_NEAR(FVector::DotProduct(Target - Eye, Ahead), Eye.Z / FMath::Tan(FMath::DegreesToRadians(30.0)), 1.0) << Yaw;
		const FVector Offset = Pawn->TeleportOffset;
		const FVector Before = Pawn->GetActorLocation();

		RunFor(0.3);
		EXPECT_FALSE(Pawn->bTeleportActive);
		EXPECT_FALSE(Pawn->CylinderTargetComponent->IsVisible());
		EXPECT_GT(Player->PlayerCameraManager->FadeAmount, 0.0f);
		// The feet stand where the target was.
		const UCapsuleComponent* Capsule = Pawn->GetCapsuleComponent();
		const FVector Feet = Pawn->GetActorLocation() - FVector(0, 0, Capsule->GetScaledCapsuleHalfHeight());
		EXPECT_NEAR(FVector::Dist2D(Feet, Target), 0.0, 1.0) << Yaw;
		EXPECT_NEAR(Feet.Z, Target.Z, 3.0) << Yaw;
		EXPECT_NEAR(FVector::Dist2D(Pawn->GetActorLocation() - Before, Offset), 0.0, 1.0) << Yaw;
		TearDown();
	}
}

TEST_F(FHeadsetTest, FPSReleaseWithoutGroundNeitherMovesNorFades)
{
	struct FCase
	{
		const char* Name;
		bool bGroundNode;
		double Pitch;
	};
	// A floor that is no node (red target), and a view into the sky (no hit at all).
	for (const FCase& Case : {FCase{"floor", false, -30.0}, FCase{"sky", true, 30.0}})
	{
		const FXRScript Script = AimingDown(Case.Pitch);
		StartWorld(&Script);
		AddFloor(Case.bGroundNode);
		TWeakObjectPtr<AVornicVRFPSCharacter> Pawn = SpawnPawn<AVornicVRFPSCharacter>(FVector(0, 0, 90));
		ASSERT_TRUE(Pawn.IsValid());
		Player->SetShowMouseCursor(false);
		RunFor(0.4);
		ASSERT_TRUE(Pawn->bTeleportActive) << Case.Name;
		if (Case.bGroundNode)
		{
			EXPECT_FALSE(Pawn->CylinderTargetComponent->IsVisible()) << Case.Name;
		}
		else
		{
			EXPECT_EQ(ColourOf(Pawn->TargetMaterial), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f)) << Case.Name;
		}
		EXPECT_TRUE(Pawn->TeleportOffset.IsZero()) << Case.Name;
		const FVector Before = Pawn->GetActorLocation();
		RunFor(0.3);
		EXPECT_FALSE(Pawn->bTeleportActive);
		EXPECT_NEAR(FVector::Dist(Pawn->GetActorLocation(), Before), 0.0, 0.01) << Case.Name;
		EXPECT_FLOAT_EQ(Player->PlayerCameraManager->FadeAmount, 0.0f) << Case.Name;
		TearDown();
	}
}

TEST_F(FHeadsetTest, FPSDotCursorTakesLinearColoursAndHidingKeepsThem)
{
	const FXRScript Script = AimingDown();
	StartWorld(&Script);
	TWeakObjectPtr<AVornicVRFPSCharacter> Pawn = SpawnPawn<AVornicVRFPSCharacter>(FVector(0, 0, 90));
	ASSERT_TRUE(Pawn.IsValid());
	Pawn->ShowDotCursor(true, FColor(255, 255, 255, 255));
	EXPECT_EQ(ColourOf(Pawn->TargetMaterial), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
	EXPECT_TRUE(Pawn->SphereTargetComponent->IsVisible());
	EXPECT_EQ(Pawn->SphereTargetComponent->GetAttachParent(), Pawn->CameraComponent);
	EXPECT_NEAR(Pawn->SphereTargetComponent->GetRelativeLocation().X, 300.0, 1e-6);
	// sRGB 128 is linear 0.2158; alpha 51 is 0.2.
	Pawn->ShowDotCursor(true, FColor(128, 0, 255, 51));
	const FLinearColor Mid = ColourOf(Pawn->TargetMaterialSphere);
	EXPECT_NEAR(Mid.R, 0.2158, 1e-3);
	EXPECT_NEAR(Mid.B, 1.0, 1e-6);
	EXPECT_NEAR(Mid.A, 0.2, 1e-6);
	Pawn->ShowDotCursor(false, FColor(0, 255, 0, 255));
	EXPECT_FALSE(Pawn->SphereTargetComponent->IsVisible());
	EXPECT_NEAR(ColourOf(Pawn->TargetMaterialSphere).R, 0.2158, 1e-3);
	EXPECT_FALSE(Pawn->bDotCursorShown);
}

TEST_F(FHeadsetTest, FPSViewTurnsTheHeadsetBaseNotThePawn)
{
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector::ZeroVector, FRotator::ZeroRotator);
	StartWorld(&Script);
	ASSERT_TRUE(FVornicHardwareManager::Get()->HasHMD());
	TWeakObjectPtr<AVornicVRFPSCharacter> Pawn = SpawnPawn<AVornicVRFPSCharacter>(FVector(0, 0, 90));
	ASSERT_TRUE(Pawn.IsValid());
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	ASSERT_NE(XR, nullptr);
	Pawn->SetCharacterView(FRotator(0.0, 90.0, 0.0));
	EXPECT_NEAR(FRotator::NormalizeAxis(XR->GetBaseRotation().Yaw), -90.0, 1e-3);
	EXPECT_NEAR(Pawn->GetActorRotation().Yaw, 0.0, 1e-6);
	// Input that is not a number is ignored.
	Pawn->AddControllerYawInput(NaNf);
	EXPECT_NEAR(FRotator::NormalizeAxis(XR->GetBaseRotation().Yaw), -90.0, 1e-3);
}

TEST_F(FHeadsetTest, FPSWalksAndLooksAtHalfTheCommonSpeeds)
{
	const FXRScript Script = AimingDown();
	StartWorld(&Script);
	AddFloor(true);
	TWeakObjectPtr<AVornicVRFPSCharacter> Pawn = SpawnPawn<AVornicVRFPSCharacter>(FVector(0, 0, 90));
	ASSERT_TRUE(Pawn.IsValid());
	EXPECT_FLOAT_EQ(Pawn->BaseTurnRate, 45.0f);
	EXPECT_FLOAT_EQ(Pawn->BaseLookUpRate, 45.0f);
	// The walk factor 0.2 and the look factor 0.25 reach the movement and the controller's turn scale.
	Pawn->UpdateControlSpeed();
	EXPECT_FLOAT_EQ(Pawn->GetCharacterMovement()->MaxWalkSpeed, 200.0f);
	EXPECT_FLOAT_EQ(Player->GetDeprecatedInputYawScale(), 0.25f * 1.75f);
}


// A touch-screen device that also has a headset: the controller's rotation update takes the
// headset's rotation through the XR camera, on top of the yaw the player's look input adds, when no
// camera of the view target decides the view; elsewhere the engine's own update runs.
#include "VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"

using namespace VornicVRTests;

TEST_F(FVRSessionTest, ATouchScreenTakesTheHeadsetsRotationWhenNoCameraDecidesTheView)
{
	struct FCase
	{
		const char* Name;
		EDeviceCategory Device;
		bool bPawnControlCamera;
		bool bHMDEnabled;
		FRotator Expected;
	};
	// The headset looks 10° up and 30° to the right; the player's look input adds 20° of yaw.
	const FRotator WithHeadset(10.0, 50.0, 0.0);
	const FRotator InputOnly(0.0, 20.0, 0.0);
	const FCase Cases[] = {
		{"touch screen, camera follows the control rotation", EDeviceCategory::eTouchScreen, true, true, WithHeadset},
		{"touch screen, the pawn's own camera decides", EDeviceCategory::eTouchScreen, false, true, InputOnly},
		{"touch screen, display switched off", EDeviceCategory::eTouchScreen, true, false, InputOnly},
		{"desktop: the engine's update", EDeviceCategory::eDesktopComputer, true, true, InputOnly},
	};
	for (const FCase& Case : Cases)
	{
		FXRScript Script;
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator(10.0, 30.0, 0.0));
		AVornicVROculusCharacter* Character = Start(Script);
		ASSERT_NE(Character, nullptr) << Case.Name;
		System->EnableHMD(Case.bHMDEnabled);
		Player->DeviceData.DeviceCategory = Case.Device;
		Character->CameraComponent->SetUsePawnControlRotation(Case.bPawnControlCamera);
		Player->SetControlRotation(FRotator::ZeroRotator);
		Player->RotationInput = FRotator(0.0, 20.0, 0.0);
		Player->UpdateRotation(Frame);
		EXPECT_TRUE(Player->GetControlRotation().Equals(Case.Expected, 1e-3)) << Case.Name << ": " << TCHAR_TO_UTF8(*Player->GetControlRotation().ToString());
		// Without further input the view stays put.
		Player->RotationInput = FRotator::ZeroRotator;
		Player->UpdateRotation(Frame);
		EXPECT_TRUE(Player->GetControlRotation().Equals(Case.Expected, 1e-3)) << Case.Name;
		TearDown();
	}
}

TEST(XRCameraOfTheScriptedHeadset, TurnsOnlyAboutTheVerticalWithInput)
{
	// The headset rolls 15° and pitches 10°; look input of pitch 40 and yaw 90 keeps only the yaw.
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator(10.0, 0.0, 15.0));
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = FScriptedXRSystem::Install(Script);
	VornicPlayTests::FPlayWorld Play;
	APlayerController* PC = Play.LocalController;
	ASSERT_NE(PC, nullptr);
	TSharedPtr<IXRCamera, ESPMode::ThreadSafe> Camera = System->GetXRCamera();
	ASSERT_TRUE(Camera.IsValid());
	EXPECT_EQ(System->GetXRCamera().Get(), Camera.Get()) << "one camera per headset";
	EXPECT_FALSE(System->GetXRCamera(FScriptedXRSystem::LeftControllerDeviceId).IsValid());
	PC->SetControlRotation(FRotator::ZeroRotator);
	FRotator View(40.0, 90.0, 0.0);
	Camera->ApplyHMDRotation(PC, View);
	EXPECT_TRUE(View.Equals(FRotator(10.0, 90.0, 15.0), 1e-3)) << TCHAR_TO_UTF8(*View.ToString());
	// Bad values and no controller change nothing.
	FRotator Bad(NAN, 0.0, 0.0);
	Camera->ApplyHMDRotation(PC, Bad);
	EXPECT_TRUE(Bad.ContainsNaN());
	FRotator Kept(1.0, 2.0, 3.0);
	Camera->ApplyHMDRotation(nullptr, Kept);
	EXPECT_TRUE(Kept.Equals(FRotator(1.0, 2.0, 3.0)));
	System->Uninstall();
}

// What a headset user's hands show for the interaction under way (beam colour, beam, pencil), and the
// tracked hands' gestures turned into interactions and the hub menu.
#include "VRSessionFixture.h"

#include "GUI/VornicHubMenuGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"
#include "XRScript.h"

using namespace VornicVRTests;

TEST_F(FVRSessionTest, AHandsBeamTakesTheColourOfTheInteractionUnderWay)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	ASSERT_TRUE(Hand && Handler);

	// Nothing under way: the base colour and no pencil.
	RunFor(0.1);
	EXPECT_TRUE(Hand->GetBeamColor().Equals(AVornicVRCharacter::BeamBaseBlue));
	EXPECT_FALSE(Hand->Pencil->IsVisible());

	struct FCase
	{
		const char* Name;
		TFunction<void(bool)> Switch;
		FLinearColor Colour;
	};
	const FCase Cases[] = {
		{"writing", [Handler](bool bOn) { Handler->SetWritingActive(bOn); }, AVornicVRCharacter::BeamBaseBlue},
	};
	for (const FCase& Case : Cases)
	{
		Case.Switch(true);
		RunFor(0.1);
		EVornicIndicator Kind = -1;
		ASSERT_TRUE(Handler->GetInteractionIndicator(AVornicVRCharacter::RightHandId, Kind)) << Case.Name;
		EXPECT_TRUE(Hand->GetBeamColor().Equals(Case.Colour)) << Case.Name << " kind " << Kind;
		EXPECT_TRUE(Character->UpdateIndicator(AVornicVRCharacter::RightHandId)) << Case.Name;
		// Aiming a teleport hides the beam and shows no indicator.
		Character->BeginTeleportVR(AVornicVRCharacter::RightHandId);
		ASSERT_TRUE(Hand->bTeleporterActive);
		EXPECT_FALSE(Character->UpdateIndicator(AVornicVRCharacter::RightHandId)) << Case.Name;
		EXPECT_FALSE(Hand->BeamSpline->IsVisible()) << Case.Name;
		Character->CancelTeleportVR(AVornicVRCharacter::RightHandId);
		Case.Switch(false);
		RunFor(0.1);
		EXPECT_TRUE(Hand->GetBeamColor().Equals(AVornicVRCharacter::BeamBaseBlue)) << Case.Name;
	}

	// A user who may not interact shows no beam at all.
	Player->Server_SetEnableInteract(false);
	Handler->SetWritingActive(true);
	RunFor(0.1);
	EXPECT_FALSE(Character->UpdateIndicator(AVornicVRCharacter::RightHandId));
	EXPECT_FALSE(Hand->BeamSpline->IsVisible());
}

TEST_F(FVRSessionTest, TrackedHandGesturesInteractAndOpenTheHubMenuOnlyWithoutControllers)
{
	// Controllers first; from 0.5 s the bare right hand, open.
	FXRScript Script = StandingScript();
	Script.AddControllerPose(0.5, EControllerHand::Right, ETrackingStatus::NotTracked, FVector(30.0, 20.0, 120.0), FRotator::ZeroRotator);
	Script.AddControllerPose(0.5, EControllerHand::Left, ETrackingStatus::NotTracked, FVector(30.0, -20.0, 120.0), FRotator::ZeroRotator);
	Script.AddHandGesture(0.5, EControllerHand::Right, TEXT("open"), FTransform(FRotator::ZeroRotator, FVector(40.0, 20.0, 120.0)));
	AVornicVRCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);

	// With controllers in the hands, a gesture does nothing.
	Character->OnGesturePressed(TEXT("HubMenuButton"), AVornicVRCharacter::LeftHandId);
	EXPECT_EQ(Character->GetHubMenu(), nullptr);

	RunTo(0.8);
	ASSERT_TRUE(Character->RightHandController->IsHandTracked());
	Character->OnGesturePressed(TEXT("hubmenubutton"), AVornicVRCharacter::LeftHandId);
	ASSERT_NE(Character->GetHubMenu(), nullptr);
	EXPECT_TRUE(Character->GetHubMenu()->IsMenuShown());
	Character->OnGesturePressed(TEXT("HubMenuButton"), AVornicVRCharacter::LeftHandId);
	EXPECT_FALSE(Character->GetHubMenu()->IsMenuShown());
	// The hub-menu hand toggles the menu as it ends, not as it starts; the button's end does nothing.
	struct FStep
	{
		bool bPress;
		const TCHAR* Gesture;
		bool bShownAfter;
	};
	const FStep Steps[] = {
		{true, TEXT("HubMenuHand"), false},
		{false, TEXT("HubMenuHand"), true},
		{false, TEXT("HubMenuButton"), true},
		{false, TEXT("hubmenuhand"), false},
	};
	for (const FStep& Step : Steps)
	{
		if (Step.bPress)
		{
			Character->OnGesturePressed(Step.Gesture, AVornicVRCharacter::LeftHandId);
		}
		else
		{
			Character->OnGestureReleased(Step.Gesture, AVornicVRCharacter::LeftHandId);
		}
		EXPECT_EQ(Character->GetHubMenu()->IsMenuShown(), Step.bShownAfter) << (Step.bPress ? "+" : "-") << TCHAR_TO_UTF8(Step.Gesture);
	}

	// A teleport gesture of the right hand aims; its release drops the aim a moment later.
	Character->OnGesturePressed(TEXT("TeleportBegin"), AVornicVRCharacter::RightHandId);
	EXPECT_TRUE(Character->RightHandController->bTeleporterActive);
	Character->OnGestureReleased(TEXT("TeleportBegin"), AVornicVRCharacter::RightHandId);
	EXPECT_TRUE(Character->RightHandController->bTeleporterActive);
	RunFor(0.2);
	EXPECT_FALSE(Character->RightHandController->bTeleporterActive);
	// The left hand never aims by gesture.
	Character->OnGesturePressed(TEXT("TeleportBegin"), AVornicVRCharacter::LeftHandId);
	EXPECT_FALSE(Character->LeftHandController->bTeleporterActive);
}

TEST_F(FVRSessionTest, AUserWhoSwitchedTheLaserBeamOffShowsNoBeam)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	RunFor(0.1);
	Hand->SetShowBeam(true);
	RunFor(0.1);
	ASSERT_TRUE(Hand->bShowBeam);
	EXPECT_TRUE(Hand->BeamSpline->IsVisible()) << "the right hand points down at the floor";

	Character->SetInteractionLaserBeamShown(false);
	Hand->ShowBeam(true, true);
	EXPECT_FALSE(Hand->BeamSpline->IsVisible());
	Hand->SetShowBeam(false);
	Hand->SetShowBeam(true);
	EXPECT_FALSE(Hand->bShowBeam);
	RunFor(0.1);
	EXPECT_FALSE(Hand->BeamSpline->IsVisible());
}

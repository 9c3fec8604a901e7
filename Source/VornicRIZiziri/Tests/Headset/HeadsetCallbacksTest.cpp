// The headset character's thumbstick callbacks: each axis handler stores its hand's axis as the
// single-precision reading, leaves the other axis and the touch state alone, and a released stick
// (Completed with 0) goes back to 0.
#include "../VR/VRSessionFixture.h"

#include "InputActionValue.h"

#include <limits>

using namespace VornicVRTests;

TEST_F(FVRSessionTest, ThumbAxisHandlersStoreSinglePrecisionReadingsPerHandAndAxis)
{
	FXRScript Script = StandingScript();
	Script.AddInput(0.3, EControllerHand::Right, TEXT("thumbstick_x"), 0.3f);
	Script.AddInput(0.5, EControllerHand::Right, TEXT("thumbstick_x"), 0.0f);
	Script.AddInput(0.3, EControllerHand::Left, TEXT("thumbstick_y"), -0.7f);
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	const FVector RightBefore = Character->GetThumbValue(AVornicVRCharacter::RightHandId);
	RunTo(0.4);
	const FVector Right = Character->GetThumbValue(AVornicVRCharacter::RightHandId);
	EXPECT_EQ(Right.X, double(0.3f));
	EXPECT_EQ(Right.X, 0.30000001192092896);
	EXPECT_EQ(Right.Y, RightBefore.Y);
	EXPECT_EQ(Right.Z, RightBefore.Z);
	const FVector Left = Character->GetThumbValue(AVornicVRCharacter::LeftHandId);
	EXPECT_EQ(Left.Y, double(-0.7f));
	EXPECT_EQ(Left.X, 0.0);
	RunTo(0.6);
	EXPECT_EQ(Character->GetThumbValue(AVornicVRCharacter::RightHandId).X, 0.0);
	EXPECT_EQ(Character->GetThumbValue(AVornicVRCharacter::LeftHandId).Y, double(-0.7f));

	// The reading is stored as it comes, beyond the stick's usual range too; one that is not a
	// number counts as centred.
	Character->OnRightThumb_Y(FInputActionValue(1.5f));
	EXPECT_EQ(Character->GetThumbValue(AVornicVRCharacter::RightHandId).Y, 1.5);
	Character->OnLeftThumb_X(FInputActionValue(std::numeric_limits<float>::quiet_NaN()));
	EXPECT_EQ(Character->GetThumbValue(AVornicVRCharacter::LeftHandId).X, 0.0);
}

// Keys: names, validity, kinds and display names.
#include "InputCoreTypes.h"

#include <gtest/gtest.h>

// Checks the key table through the public FKey and EKeys calls: which names are known, which kind
// flags are derived from them, how display names read and what adding a key does. Both tests use
// the same process-wide table, which fills on the first lookup.
TEST(InputCore, KeysKnowTheirKind)
{
	EXPECT_FALSE(EKeys::Invalid.IsValid());
	EXPECT_FALSE(FKey(TEXT("NoSuchKey")).IsValid());
	EXPECT_TRUE(EKeys::SpaceBar.IsValid());
	EXPECT_EQ(EKeys::SpaceBar.GetFName(), FName(TEXT("SpaceBar")));
	EXPECT_EQ(FKey(TEXT("spacebar")), EKeys::SpaceBar); // names compare without case

	struct FCase
	{
		FKey Key;
		bool bMouse, bGamepad, bTouch, bModifier, bAxis1D, bAxis2D;
	};
	const FCase Cases[] = {
		{EKeys::A, false, false, false, false, false, false},
		{EKeys::LeftMouseButton, true, false, false, false, false, false},
		{EKeys::MouseX, true, false, false, false, true, false},
		{EKeys::Mouse2D, true, false, false, false, false, true},
		{EKeys::Gamepad_LeftX, false, true, false, false, true, false},
		{EKeys::Gamepad_Left2D, false, true, false, false, false, true},
		{EKeys::Gamepad_FaceButton_Bottom, false, true, false, false, false, false},
		{EKeys::Virtual_Accept, false, true, false, false, false, false},
		{EKeys::MotionController_Right_TriggerAxis, false, true, false, false, true, false},
		{EKeys::Touch1, false, false, true, false, false, false},
		{EKeys::LeftShift, false, false, false, true, false, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*C.Key.ToString()));
		EXPECT_EQ(C.Key.IsMouseButton(), C.bMouse);
		EXPECT_EQ(C.Key.IsGamepadKey(), C.bGamepad);
		EXPECT_EQ(C.Key.IsTouch(), C.bTouch);
		EXPECT_EQ(C.Key.IsModifierKey(), C.bModifier);
		EXPECT_EQ(C.Key.IsAxis1D(), C.bAxis1D);
		EXPECT_EQ(C.Key.IsAxis2D(), C.bAxis2D);
		// No row is a 3D axis, so being digital here means neither 1D nor 2D.
		EXPECT_EQ(C.Key.IsDigital(), !C.bAxis1D && !C.bAxis2D);
	}
	// The name equals one of the two trigger names that FlagsForName lists;
	// Gamepad_LeftTriggerAxis would be Axis1D instead.
	EXPECT_TRUE(EKeys::Gamepad_LeftTrigger.IsButtonAxis());
}

TEST(InputCore, DisplayNamesAndAddedKeys)
{
	EXPECT_EQ(EKeys::SpaceBar.GetDisplayName().ToString(), TEXT("Space Bar"));
	EXPECT_EQ(EKeys::Seven.GetDisplayName().ToString(), TEXT("7"));
	EXPECT_EQ(EKeys::Gamepad_LeftX.GetDisplayName().ToString(), TEXT("Gamepad Left X"));
	EXPECT_EQ(EKeys::F12.GetDisplayName().ToString(), TEXT("F12"));

	// Taken before the add so the later comparison can show that growing the table left this entry
	// at its address.
	const FKeyDetails* Before = EKeys::GetKeyDetails(EKeys::A);
	const FKey Custom(TEXT("Vendor_Button1"));
	EXPECT_FALSE(Custom.IsValid());
	EXPECT_TRUE(EKeys::AddKey(FKeyDetails(Custom, FText::FromString(TEXT("Vendor 1")), FKeyDetails::GamepadKey)));
	// The refused second add carries no flags, so IsGamepadKey still being true below shows the
	// first details were kept.
	EXPECT_FALSE(EKeys::AddKey(FKeyDetails(Custom, FText::FromString(TEXT("again")))));
	EXPECT_FALSE(EKeys::AddKey(FKeyDetails(EKeys::Invalid, FText())));
	EXPECT_TRUE(Custom.IsGamepadKey());
	EXPECT_EQ(EKeys::GetKeyDetails(EKeys::A), Before); // details stay where they were
	TArray<FKey> All;
	EKeys::GetAllKeys(All);
	EXPECT_TRUE(All.Contains(Custom));
	EXPECT_EQ(EKeys::TouchKeyForIndex(2), EKeys::Touch3);
	// Index 9 gives Touch10, the last one; 10 is out of range.
	EXPECT_EQ(EKeys::TouchKeyForIndex(10), EKeys::Invalid);
}

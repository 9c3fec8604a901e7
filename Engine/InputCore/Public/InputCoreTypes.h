// Input keys: FKey names a key, button or axis of any device; EKeys lists the keys the engine knows,
// with their details (mouse, gamepad, touch, modifier, axis kind) and display names.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "InputCoreTypes.generated.h"

namespace ETouchIndex
{
	enum Type
	{
		Touch1,
		Touch2,
		Touch3,
		Touch4,
		Touch5,
		Touch6,
		Touch7,
		Touch8,
		Touch9,
		Touch10,
		CursorPointerIndex,
		MAX_TOUCHES,
	};
}

// Gestures a touch surface or a trackpad reports.
enum class EGestureEvent : uint8
{
	None,
	Scroll,
	Magnify,
	Swipe,
	Rotate,
	LongPress,
	Count,
};

namespace ETouchType
{
	enum Type
	{
		Began,
		Moved,
		Stationary,
		ForceChanged,
		FirstMove,
		Ended,
		NumTypes,
	};
}

UENUM(BlueprintType)
enum class EControllerHand : uint8
{
	Left,
	Right,
	AnyHand,
	Pad,
	ExternalCamera,
	Gun,
	HMD,
	Chest,
	LeftShoulder,
	RightShoulder,
	LeftElbow,
	RightElbow,
	Waist,
	LeftKnee,
	RightKnee,
	LeftFoot,
	RightFoot,
	Special,
	ControllerHand_Count,
};

struct FKeyDetails;

// A key by name. The empty name is the invalid key; any other name is valid once EKeys knows it.
USTRUCT(BlueprintType)
struct INPUTCORE_API FKey
{
	GENERATED_BODY()

	FKey() = default;
	FKey(FName InName) : KeyName(InName) {}
	FKey(const TCHAR* InName) : KeyName(InName) {}
	FKey(const ANSICHAR* InName) : KeyName(InName) {}

	// True when the key is known to EKeys.
	bool IsValid() const;
	FName GetFName() const { return KeyName; }
	FString ToString() const { return KeyName.ToString(); }
	FText GetDisplayName(bool bLongDisplayName = true) const;

	bool IsModifierKey() const;
	bool IsGamepadKey() const;
	bool IsTouch() const;
	bool IsMouseButton() const;
	bool IsButtonAxis() const;
	bool IsAxis1D() const;
	bool IsAxis2D() const;
	bool IsAxis3D() const;
	// An axis of any dimension (an analog input), as opposed to a button.
	bool IsAnalog() const { return IsAxis1D() || IsAxis2D() || IsAxis3D(); }
	bool IsDigital() const { return !IsAnalog(); }
	bool IsGesture() const;
	// The details EKeys holds for this key; null for an unknown key.
	const FKeyDetails* GetDetails() const;

	bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
	bool operator!=(const FKey& Other) const { return KeyName != Other.KeyName; }
	bool operator<(const FKey& Other) const { return KeyName.LexicalLess(Other.KeyName); }
	friend uint32 GetTypeHash(const FKey& Key) { return GetTypeHash(Key.KeyName); }

	UPROPERTY(EditAnywhere)
	FName KeyName;
};

// The kind of a key, as flags.
struct INPUTCORE_API FKeyDetails
{
	enum EKeyFlags : uint32
	{
		GamepadKey = 1 << 0,
		Touch = 1 << 1,
		MouseButton = 1 << 2,
		ModifierKey = 1 << 3,
		Axis1D = 1 << 4,
		Axis2D = 1 << 5,
		Axis3D = 1 << 6,
		ButtonAxis = 1 << 7,
		Gesture = 1 << 8,
		NoFlags = 0,
	};

	FKeyDetails() = default;
	FKeyDetails(const FKey& InKey, const FText& InDisplayName, uint32 InFlags = 0)
		: Key(InKey), DisplayName(InDisplayName), Flags(InFlags)
	{
	}

	const FKey& GetKey() const { return Key; }
	FText GetDisplayName(bool bLongDisplayName = true) const
	{
		(void)bLongDisplayName;
		return DisplayName;
	}
	bool IsModifierKey() const { return (Flags & ModifierKey) != 0; }
	bool IsGamepadKey() const { return (Flags & GamepadKey) != 0; }
	bool IsTouch() const { return (Flags & Touch) != 0; }
	bool IsMouseButton() const { return (Flags & MouseButton) != 0; }
	bool IsButtonAxis() const { return (Flags & ButtonAxis) != 0; }
	bool IsAxis1D() const { return (Flags & Axis1D) != 0; }
	bool IsAxis2D() const { return (Flags & Axis2D) != 0; }
	bool IsAxis3D() const { return (Flags & Axis3D) != 0; }
	bool IsGesture() const { return (Flags & Gesture) != 0; }

	FKey Key;
	FText DisplayName;
	uint32 Flags = 0;
};

// The engine's keys. Each is an FKey whose name is the member's name ("A", "SpaceBar",
// "LeftMouseButton", "Gamepad_LeftX", ...). Virtual_Accept is the controller's confirm button
// whatever the platform puts it on (a gamepad key).
#define VORNIC_EKEYS_LIST(Entry) \
	Entry(AnyKey) \
	Entry(MouseX) Entry(MouseY) Entry(Mouse2D) Entry(MouseScrollUp) Entry(MouseScrollDown) Entry(MouseWheelAxis) \
	Entry(LeftMouseButton) Entry(RightMouseButton) Entry(MiddleMouseButton) Entry(ThumbMouseButton) Entry(ThumbMouseButton2) \
	Entry(BackSpace) Entry(Tab) Entry(Enter) Entry(Pause) Entry(CapsLock) Entry(Escape) Entry(SpaceBar) Entry(PageUp) Entry(PageDown) Entry(End) Entry(Home) \
	Entry(Left) Entry(Up) Entry(Right) Entry(Down) Entry(Insert) Entry(Delete) \
	Entry(Zero) Entry(One) Entry(Two) Entry(Three) Entry(Four) Entry(Five) Entry(Six) Entry(Seven) Entry(Eight) Entry(Nine) \
	Entry(A) Entry(B) Entry(C) Entry(D) Entry(E) Entry(F) Entry(G) Entry(H) Entry(I) Entry(J) Entry(K) Entry(L) Entry(M) Entry(N) Entry(O) Entry(P) Entry(Q) Entry(R) Entry(S) Entry(T) \
	Entry(U) Entry(V) Entry(W) Entry(X) Entry(Y) Entry(Z) \
	Entry(NumPadZero) Entry(NumPadOne) Entry(NumPadTwo) Entry(NumPadThree) Entry(NumPadFour) Entry(NumPadFive) Entry(NumPadSix) \
	Entry(NumPadSeven) Entry(NumPadEight) Entry(NumPadNine) Entry(Multiply) Entry(Add) Entry(Subtract) Entry(Decimal) Entry(Divide) \
	Entry(F1) Entry(F2) Entry(F3) Entry(F4) Entry(F5) Entry(F6) Entry(F7) Entry(F8) Entry(F9) Entry(F10) Entry(F11) Entry(F12) \
	Entry(NumLock) Entry(ScrollLock) \
	Entry(LeftShift) Entry(RightShift) Entry(LeftControl) Entry(RightControl) Entry(LeftAlt) Entry(RightAlt) Entry(LeftCommand) Entry(RightCommand) \
	Entry(Semicolon) Entry(Equals) Entry(Comma) Entry(Underscore) Entry(Hyphen) Entry(Period) Entry(Slash) Entry(Tilde) Entry(LeftBracket) \
	Entry(Backslash) Entry(RightBracket) Entry(Apostrophe) \
	Entry(Gamepad_Left2D) Entry(Gamepad_LeftX) Entry(Gamepad_LeftY) Entry(Gamepad_Right2D) Entry(Gamepad_RightX) Entry(Gamepad_RightY) \
	Entry(Gamepad_LeftTriggerAxis) Entry(Gamepad_RightTriggerAxis) \
	Entry(Gamepad_LeftThumbstick) Entry(Gamepad_RightThumbstick) Entry(Gamepad_Special_Left) Entry(Gamepad_Special_Right) \
	Entry(Gamepad_FaceButton_Bottom) Entry(Gamepad_FaceButton_Right) Entry(Gamepad_FaceButton_Left) Entry(Gamepad_FaceButton_Top) \
	Entry(Gamepad_LeftShoulder) Entry(Gamepad_RightShoulder) Entry(Gamepad_LeftTrigger) Entry(Gamepad_RightTrigger) \
	Entry(Gamepad_DPad_Up) Entry(Gamepad_DPad_Down) Entry(Gamepad_DPad_Right) Entry(Gamepad_DPad_Left) \
	Entry(Gamepad_LeftStick_Up) Entry(Gamepad_LeftStick_Down) Entry(Gamepad_LeftStick_Right) Entry(Gamepad_LeftStick_Left) \
	Entry(Gamepad_RightStick_Up) Entry(Gamepad_RightStick_Down) Entry(Gamepad_RightStick_Right) Entry(Gamepad_RightStick_Left) \
	Entry(Virtual_Accept) \
	Entry(MotionController_Left_FaceButton1) Entry(MotionController_Left_FaceButton2) \
	Entry(MotionController_Left_Trigger) Entry(MotionController_Left_Grip1) Entry(MotionController_Left_Thumbstick) \
	Entry(MotionController_Left_Thumbstick_X) Entry(MotionController_Left_Thumbstick_Y) \
	Entry(MotionController_Left_TriggerAxis) Entry(MotionController_Left_Grip1Axis) \
	Entry(MotionController_Right_FaceButton1) Entry(MotionController_Right_FaceButton2) \
	Entry(MotionController_Right_Trigger) Entry(MotionController_Right_Grip1) Entry(MotionController_Right_Thumbstick) \
	Entry(MotionController_Right_Thumbstick_X) Entry(MotionController_Right_Thumbstick_Y) \
	Entry(MotionController_Right_TriggerAxis) Entry(MotionController_Right_Grip1Axis) \
	Entry(Touch1) Entry(Touch2) Entry(Touch3) Entry(Touch4) Entry(Touch5) Entry(Touch6) Entry(Touch7) Entry(Touch8) Entry(Touch9) Entry(Touch10) \
	Entry(Gesture_Pinch) Entry(Gesture_Flick) Entry(Gesture_Rotate)

struct INPUTCORE_API EKeys
{
#define VORNIC_EKEYS_DECLARE(Name) static const FKey Name;
	VORNIC_EKEYS_LIST(VORNIC_EKEYS_DECLARE)
#undef VORNIC_EKEYS_DECLARE

	// The empty key.
	static const FKey Invalid;

	// Builds the key table (done on first use; calling it again does nothing).
	static void Initialize();
	// Adds a key (a device-specific key not in the list above); false when the name is taken or empty.
	static bool AddKey(const FKeyDetails& KeyDetails);
	static void GetAllKeys(TArray<FKey>& OutKeys);
	static const FKeyDetails* GetKeyDetails(const FKey& Key);
	static FText GetKeyDisplayName(const FKey& Key, bool bLongDisplayName = true);
	static bool IsGamepadKey(const FKey& Key) { return Key.IsGamepadKey(); }
	static bool IsTouch(const FKey& Key) { return Key.IsTouch(); }

	// Touch key for a finger index; Invalid outside Touch1..Touch10.
	static FKey TouchKeyForIndex(int32 FingerIndex);
};

// Input and focus events of the UI application: pointer (mouse and touch), key, character, analog,
// navigation and focus events, each knowing the user (hardware user 0 or a virtual user) it is for.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Set.h"
#include "InputCoreTypes.h"
#include "Math/Vector2D.h"
#include "Types/SlateEnums.h"
#include "Events.generated.h"

class FWidgetPath;

// Why the keyboard focus of a user changed.
enum class EFocusCause : uint8
{
	Mouse,
	Navigation,
	SetDirectly,
	Cleared,
	OtherWidgetLostFocus,
	WindowActivate,
};

class FFocusEvent
{
public:
	FFocusEvent() = default;
	FFocusEvent(EFocusCause InCause, uint32 InUserIndex) : Cause(InCause), UserIndex(InUserIndex) {}
	EFocusCause GetCause() const { return Cause; }
	uint32 GetUser() const { return UserIndex; }

private:
	EFocusCause Cause = EFocusCause::SetDirectly;
	uint32 UserIndex = 0;
};

// The modifier keys held when an event happened.
class FModifierKeysState
{
public:
	FModifierKeysState() = default;
	FModifierKeysState(bool bInLeftShift, bool bInRightShift, bool bInLeftControl, bool bInRightControl, bool bInLeftAlt, bool bInRightAlt,
		bool bInLeftCommand, bool bInRightCommand, bool bInCapsLocked)
		: bLeftShift(bInLeftShift), bRightShift(bInRightShift), bLeftControl(bInLeftControl), bRightControl(bInRightControl), bLeftAlt(bInLeftAlt),
		  bRightAlt(bInRightAlt), bLeftCommand(bInLeftCommand), bRightCommand(bInRightCommand), bCapsLocked(bInCapsLocked)
	{
	}
	bool IsShiftDown() const { return bLeftShift || bRightShift; }
	bool IsLeftShiftDown() const { return bLeftShift; }
	bool IsRightShiftDown() const { return bRightShift; }
	bool IsControlDown() const { return bLeftControl || bRightControl; }
	bool IsLeftControlDown() const { return bLeftControl; }
	bool IsRightControlDown() const { return bRightControl; }
	bool IsAltDown() const { return bLeftAlt || bRightAlt; }
	bool IsCommandDown() const { return bLeftCommand || bRightCommand; }
	bool AreCapsLocked() const { return bCapsLocked; }
	bool AnyModifiersDown() const { return IsShiftDown() || IsControlDown() || IsAltDown() || IsCommandDown(); }

private:
	bool bLeftShift = false;
	bool bRightShift = false;
	bool bLeftControl = false;
	bool bRightControl = false;
	bool bLeftAlt = false;
	bool bRightAlt = false;
	bool bLeftCommand = false;
	bool bRightCommand = false;
	bool bCapsLocked = false;
};

// Input and pointer events are reflected so that handlers bound by name can take them.
USTRUCT(BlueprintType)
class SLATE_API FInputEvent
{
	GENERATED_BODY()

public:
	FInputEvent() = default;
	FInputEvent(const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat)
		: ModifierKeys(InModifierKeys), UserIndex(InUserIndex), bIsRepeat(bInIsRepeat)
	{
	}
	virtual ~FInputEvent() = default;

	bool IsRepeat() const { return bIsRepeat; }
	bool IsShiftDown() const { return ModifierKeys.IsShiftDown(); }
	bool IsControlDown() const { return ModifierKeys.IsControlDown(); }
	bool IsAltDown() const { return ModifierKeys.IsAltDown(); }
	bool IsCommandDown() const { return ModifierKeys.IsCommandDown(); }
	const FModifierKeysState& GetModifierKeys() const { return ModifierKeys; }
	uint32 GetUserIndex() const { return UserIndex; }
	// The path the event is being routed along (set by the application while routing).
	const FWidgetPath* GetEventPath() const { return EventPath; }
	void SetEventPath(const FWidgetPath& InEventPath) const { EventPath = &InEventPath; }
	virtual bool IsPointerEvent() const { return false; }
	virtual bool IsKeyEvent() const { return false; }

protected:
	FModifierKeysState ModifierKeys;
	uint32 UserIndex = 0;
	bool bIsRepeat = false;
	mutable const FWidgetPath* EventPath = nullptr;
};

class FKeyEvent : public FInputEvent
{
public:
	FKeyEvent() = default;
	FKeyEvent(const FKey InKey, const FModifierKeysState& InModifierKeys, const uint32 InUserIndex, const bool bInIsRepeat,
		const uint32 InCharacterCode = 0, const uint32 InKeyCode = 0)
		: FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Key(InKey), CharacterCode(InCharacterCode), KeyCode(InKeyCode)
	{
	}
	FKey GetKey() const { return Key; }
	uint32 GetCharacter() const { return CharacterCode; }
	uint32 GetKeyCode() const { return KeyCode; }
	bool IsKeyEvent() const override { return true; }

private:
	FKey Key;
	uint32 CharacterCode = 0;
	uint32 KeyCode = 0;
};

class FAnalogInputEvent : public FKeyEvent
{
public:
	FAnalogInputEvent() = default;
	FAnalogInputEvent(const FKey InKey, const FModifierKeysState& InModifierKeys, const uint32 InUserIndex, const bool bInIsRepeat,
		const uint32 InCharacterCode, const uint32 InKeyCode, const float InAnalogValue)
		: FKeyEvent(InKey, InModifierKeys, InUserIndex, bInIsRepeat, InCharacterCode, InKeyCode), AnalogValue(InAnalogValue)
	{
	}
	float GetAnalogValue() const { return AnalogValue; }

private:
	float AnalogValue = 0.f;
};

// A typed character (after the keyboard layout), sent to the focused widget.
class FCharacterEvent : public FInputEvent
{
public:
	FCharacterEvent() = default;
	FCharacterEvent(const TCHAR InCharacter, const FModifierKeysState& InModifierKeys, const uint32 InUserIndex, const bool bInIsRepeat)
		: FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Character(InCharacter)
	{
	}
	TCHAR GetCharacter() const { return Character; }

private:
	TCHAR Character = 0;
};

class FNavigationEvent : public FInputEvent
{
public:
	FNavigationEvent() = default;
	FNavigationEvent(const FModifierKeysState& InModifierKeys, const uint32 InUserIndex, EUINavigation InNavigationType, ENavigationGenesis InNavigationGenesis)
		: FInputEvent(InModifierKeys, InUserIndex, false), NavigationType(InNavigationType), NavigationGenesis(InNavigationGenesis)
	{
	}
	EUINavigation GetNavigationType() const { return NavigationType; }
	ENavigationGenesis GetNavigationGenesis() const { return NavigationGenesis; }

private:
	EUINavigation NavigationType = EUINavigation::Invalid;
	ENavigationGenesis NavigationGenesis = ENavigationGenesis::User;
};

// A mouse, touch or virtual-pointer event at a position in the coordinates of the window it is
// routed in (desktop pixels for the game window, widget pixels for a widget component's window).
// Pointer index: the mouse is the cursor pointer; touches and virtual pointers have their index.
USTRUCT(BlueprintType)
class SLATE_API FPointerEvent : public FInputEvent
{
	GENERATED_BODY()

public:
	FPointerEvent() = default;
	// A mouse event of a user (a touch when bInIsTouchEvent: the touch that platforms also report as
	// a mouse event).
	FPointerEvent(uint32 InUserIndex, const FVector2D& InScreenSpacePosition, FKey InEffectingButton = FKey(), bool bInIsTouchEvent = false)
		: FInputEvent(FModifierKeysState(), InUserIndex, false)
		, ScreenSpacePosition(InScreenSpacePosition)
		, LastScreenSpacePosition(InScreenSpacePosition)
		, EffectingButton(InEffectingButton)
		, bIsTouchEvent(bInIsTouchEvent)
	{
		if (InEffectingButton.IsValid())
		{
			PressedButtons.Add(InEffectingButton);
		}
	}
	// A mouse event with its pressed buttons, wheel delta and modifiers.
	FPointerEvent(uint32 InUserIndex, uint32 InPointerIndex, const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition,
		const TSet<FKey>& InPressedButtons, FKey InEffectingButton, float InWheelDelta, const FModifierKeysState& InModifierKeys)
		: FInputEvent(InModifierKeys, InUserIndex, false)
		, ScreenSpacePosition(InScreenSpacePosition)
		, LastScreenSpacePosition(InLastScreenSpacePosition)
		, CursorDelta(InScreenSpacePosition - InLastScreenSpacePosition)
		, PressedButtons(InPressedButtons)
		, EffectingButton(InEffectingButton)
		, PointerIndex(InPointerIndex)
		, WheelOrGestureDelta(InWheelDelta)
	{
	}
	FPointerEvent(const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition, const TSet<FKey>& InPressedButtons,
		FKey InEffectingButton, float InWheelDelta, const FModifierKeysState& InModifierKeys)
		: FPointerEvent(0, CursorPointerIndex, InScreenSpacePosition, InLastScreenSpacePosition, InPressedButtons, InEffectingButton, InWheelDelta, InModifierKeys)
	{
	}
	// A touch of finger InPointerIndex.
	FPointerEvent(uint32 InUserIndex, uint32 InPointerIndex, const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition,
		float InForce, bool bPressLeftMouseButton)
		: FInputEvent(FModifierKeysState(), InUserIndex, false)
		, ScreenSpacePosition(InScreenSpacePosition)
		, LastScreenSpacePosition(InLastScreenSpacePosition)
		, CursorDelta(InScreenSpacePosition - InLastScreenSpacePosition)
		, EffectingButton(EKeys::LeftMouseButton)
		, PointerIndex(InPointerIndex)
		, bIsTouchEvent(true)
		, Force(InForce)
	{
		if (bPressLeftMouseButton)
		{
			PressedButtons.Add(EKeys::LeftMouseButton);
		}
	}
	// This event moved to another position (the same pointer and buttons).
	FPointerEvent(const FPointerEvent& Other, const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition)
		: FPointerEvent(Other)
	{
		ScreenSpacePosition = InScreenSpacePosition;
		LastScreenSpacePosition = InLastScreenSpacePosition;
		CursorDelta = InScreenSpacePosition - InLastScreenSpacePosition;
	}

	// The mouse's pointer index.
	static constexpr uint32 CursorPointerIndex = 10;

	const FVector2D& GetScreenSpacePosition() const { return ScreenSpacePosition; }
	const FVector2D& GetLastScreenSpacePosition() const { return LastScreenSpacePosition; }
	const FVector2D& GetCursorDelta() const { return CursorDelta; }
	FVector2D GetGestureDelta() const { return FVector2D(WheelOrGestureDelta, WheelOrGestureDelta); }
	bool IsMouseButtonDown(FKey MouseButton) const { return PressedButtons.Contains(MouseButton); }
	const TSet<FKey>& GetPressedButtons() const { return PressedButtons; }
	FKey GetEffectingButton() const { return EffectingButton; }
	float GetWheelDelta() const { return WheelOrGestureDelta; }
	uint32 GetPointerIndex() const { return PointerIndex; }
	uint32 GetTouchpadIndex() const { return 0; }
	float GetTouchForce() const { return Force; }
	bool IsTouchEvent() const { return bIsTouchEvent; }
	bool IsPointerEvent() const override { return true; }

private:
	FVector2D ScreenSpacePosition = FVector2D(0.0, 0.0);
	FVector2D LastScreenSpacePosition = FVector2D(0.0, 0.0);
	FVector2D CursorDelta = FVector2D(0.0, 0.0);
	TSet<FKey> PressedButtons;
	FKey EffectingButton;
	uint32 PointerIndex = CursorPointerIndex;
	float WheelOrGestureDelta = 0.f;
	bool bIsTouchEvent = false;
	float Force = 1.f;
};

// Sent to a widget that loses its pointer capture.
class FCaptureLostEvent
{
public:
	FCaptureLostEvent(uint32 InUserIndex, uint32 InPointerIndex) : UserIndex(InUserIndex), PointerIndex(InPointerIndex) {}
	uint32 GetUserIndex() const { return UserIndex; }
	uint32 GetPointerIndex() const { return PointerIndex; }

private:
	uint32 UserIndex;
	uint32 PointerIndex;
};

// Input and focus events of the headless Slate application.
#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Math/Vector2D.h"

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

// A mouse or touch event at a desktop position; touch events that the platform also reports as
// mouse events carry the touch flag.
class FPointerEvent
{
public:
	FPointerEvent() = default;
	FPointerEvent(uint32 InUserIndex, const FVector2D& InScreenSpacePosition, FKey InEffectingButton = FKey(), bool bInIsTouchEvent = false)
		: UserIndex(InUserIndex)
		, ScreenSpacePosition(InScreenSpacePosition)
		, EffectingButton(InEffectingButton)
		, bIsTouchEvent(bInIsTouchEvent)
	{
	}
	uint32 GetUserIndex() const { return UserIndex; }
	const FVector2D& GetScreenSpacePosition() const { return ScreenSpacePosition; }
	FKey GetEffectingButton() const { return EffectingButton; }
	bool IsTouchEvent() const { return bIsTouchEvent; }

private:
	uint32 UserIndex = 0;
	FVector2D ScreenSpacePosition = FVector2D(0.0, 0.0);
	FKey EffectingButton;
	bool bIsTouchEvent = false;
};

/*
 * Wraps content and reports a long press once the pointer has been held long enough without
 * moving. Pointer handlers start or cancel the press, and NativeTick measures the time and
 * broadcasts, so the widget has to tick for a press to complete. The pointer handlers that return
 * a reply return Unhandled, which lets other widgets handle the same events.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"

#include "Components/NamedSlot.h"
#include "HAL/PlatformTime.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"

void UVornicNewPortalLongPress::BuildLayout()
{
	UNamedSlot* Slot = NewWidget<UNamedSlot>(TEXT("LongPressSlot"));
	if (!Slot)
	{
		return;
	}
	WidgetTree->RootWidget = Slot;
	if (Content)
	{
		Slot->AddChild(Content);
	}
	// Visible makes the wrapper itself hit-testable, so it receives pointer events.
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalLongPress::Begin(const FGeometry& Geometry, const FPointerEvent& Event)
{
	bPressing = true;
	PressStartTime = FPlatformTime::Seconds();
	PressStartPosition = Event.GetScreenSpacePosition();
	PressStartOrigin = Geometry.GetAbsolutePosition();
}

// Measures the straight distance from the start point, not the path travelled. A distance equal to
// MoveTolerance still counts as holding.
void UVornicNewPortalLongPress::CancelWhenMoved(const FPointerEvent& Event)
{
	if (bPressing && FVector2D::Distance(Event.GetScreenSpacePosition(), PressStartPosition) > MoveTolerance)
	{
		bPressing = false;
	}
}

void UVornicNewPortalLongPress::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (!bPressing)
	{
		return;
	}
	// The widget can move under a still pointer, for example when a list around it scrolls; that
	// cancels the press too.
	if (FVector2D::Distance(MyGeometry.GetAbsolutePosition(), PressStartOrigin) > MoveTolerance)
	{
		bPressing = false;
		return;
	}
	if (FPlatformTime::Seconds() - PressStartTime >= HoldSeconds)
	{
		// Cleared before the broadcast, so one press fires once even if the pointer stays down.
		bPressing = false;
		OnLongPress.Broadcast();
	}
}

FReply UVornicNewPortalLongPress::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	// Touch input can also arrive as a mouse event, so it is accepted beside the left button.
	if (InMouseEvent.GetEffectingButton() == EKeys::LeftMouseButton || InMouseEvent.IsTouchEvent())
	{
		Begin(InGeometry, InMouseEvent);
	}
	return FReply::Unhandled();
}

FReply UVornicNewPortalLongPress::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	(void)InMouseEvent;
	bPressing = false;
	return FReply::Unhandled();
}

FReply UVornicNewPortalLongPress::NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	CancelWhenMoved(InMouseEvent);
	return FReply::Unhandled();
}

void UVornicNewPortalLongPress::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
	(void)InMouseEvent;
	bPressing = false;
}

FReply UVornicNewPortalLongPress::NativeOnTouchStarted(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent)
{
	Begin(InGeometry, InGestureEvent);
	return FReply::Unhandled();
}

FReply UVornicNewPortalLongPress::NativeOnTouchMoved(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent)
{
	(void)InGeometry;
	CancelWhenMoved(InGestureEvent);
	return FReply::Unhandled();
}

FReply UVornicNewPortalLongPress::NativeOnTouchEnded(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent)
{
	(void)InGeometry;
	(void)InGestureEvent;
	bPressing = false;
	return FReply::Unhandled();
}

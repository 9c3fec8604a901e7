// IInputProcessor: sees the application's input before any widget does. A handler that returns true
// consumes the event; every handler defaults to not handled.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class FSlateApplication;
class FPointerEvent;
class FKeyEvent;
class FAnalogInputEvent;
class ICursor;

class SLATE_API IInputProcessor
{
public:
	virtual ~IInputProcessor() = default;

	virtual void Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor) = 0;
	virtual bool HandleKeyDownEvent(FSlateApplication& SlateApp, const FKeyEvent& InKeyEvent)
	{
		(void)SlateApp;
		(void)InKeyEvent;
		return false;
	}
	virtual bool HandleKeyUpEvent(FSlateApplication& SlateApp, const FKeyEvent& InKeyEvent)
	{
		(void)SlateApp;
		(void)InKeyEvent;
		return false;
	}
	virtual bool HandleAnalogInputEvent(FSlateApplication& SlateApp, const FAnalogInputEvent& InAnalogInputEvent)
	{
		(void)SlateApp;
		(void)InAnalogInputEvent;
		return false;
	}
	virtual bool HandleMouseMoveEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
	{
		(void)SlateApp;
		(void)MouseEvent;
		return false;
	}
	virtual bool HandleMouseButtonDownEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
	{
		(void)SlateApp;
		(void)MouseEvent;
		return false;
	}
	virtual bool HandleMouseButtonUpEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
	{
		(void)SlateApp;
		(void)MouseEvent;
		return false;
	}
	virtual bool HandleMouseButtonDoubleClickEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
	{
		(void)SlateApp;
		(void)MouseEvent;
		return false;
	}
	virtual bool HandleMouseWheelOrGestureEvent(FSlateApplication& SlateApp, const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent)
	{
		(void)SlateApp;
		(void)InWheelEvent;
		(void)InGestureEvent;
		return false;
	}
	virtual const TCHAR* GetDebugName() const { return TEXT(""); }
};

// IInputProcessor: sees the application's input before any widget does. A handler that returns true
// consumes the event; every handler defaults to not handled.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class FSlateApplication;
class FPointerEvent;
class ICursor;

class ENGINE_API IInputProcessor
{
public:
	virtual ~IInputProcessor() = default;

	virtual void Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor) = 0;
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
	virtual const TCHAR* GetDebugName() const { return TEXT(""); }
};

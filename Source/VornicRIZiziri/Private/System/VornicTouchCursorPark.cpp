// Parks the cursor off screen during touch-only use.
#include "System/VornicTouchCursorPark.h"

#include "Framework/Application/SlateApplication.h"
#include "Input/Events.h"
#include "Input/ICursor.h"

const FVector2D FVornicTouchCursorParkInput::ParkPosition = FVector2D(-10000.0, -10000.0);

void FVornicTouchCursorParkInput::Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor)
{
	(void)DeltaTime;
	// After the first real mouse event the cursor is left to the user; nothing in this code sets
	// the flag back.
	if (bMouseSeen)
	{
		return;
	}
	const FVector2D Position = Cursor->GetPosition();
	// A cursor within one unit of the park position counts as parked: X -9999.5 passes, -9998 is
	// moved again. This saves setting the position on each tick.
	if (FMath::Abs(Position.X - ParkPosition.X) <= 1.0 && FMath::Abs(Position.Y - ParkPosition.Y) <= 1.0)
	{
		return;
	}
	SlateApp.SetCursorPos(ParkPosition);
}

bool FVornicTouchCursorParkInput::HandleMouseMoveEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
{
	(void)SlateApp;
	if (!MouseEvent.IsTouchEvent())
	{
		bMouseSeen = true;
	}
	// False lets the event go on to the widgets; this processor just watches.
	return false;
}

bool FVornicTouchCursorParkInput::HandleMouseButtonDownEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
{
	(void)SlateApp;
	if (!MouseEvent.IsTouchEvent())
	{
		bMouseSeen = true;
	}
	return false;
}

bool UVornicTouchCursorPark::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	return false;
}

void UVornicTouchCursorPark::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	if (!FSlateApplication::IsInitialized())
	{
		return;
	}
	InputProcessor = MakeShared<FVornicTouchCursorParkInput>();
	FSlateApplication::Get().RegisterInputPreProcessor(InputProcessor);
}

void UVornicTouchCursorPark::Deinitialize()
{
	// Slate may already be shut down when the subsystem ends, and FSlateApplication::Get needs a
	// live application.
	if (InputProcessor && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().UnregisterInputPreProcessor(InputProcessor);
	}
	InputProcessor.Reset();
	Super::Deinitialize();
}

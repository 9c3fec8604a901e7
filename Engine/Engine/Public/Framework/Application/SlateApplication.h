// FSlateApplication: the headless UI application. It keeps the users (the hardware user 0 with the
// keyboard and the platform cursor, and virtual users without a cursor through which world-space
// widgets are pointed at), each user's focused widget, the game viewport widget, the input
// pre-processors and the focus-changing event. Tests create it with Create and drive input with the
// Process* calls; nothing draws.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Input/Events.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

class ICursor;
class IInputProcessor;
class SViewport;
class SWidget;

// The widgets from the root to a focused widget (here: the focused widget itself).
class FWidgetPath
{
public:
	FWidgetPath() = default;
	explicit FWidgetPath(TSharedPtr<SWidget> InLast) : Last(InLast) {}
	TSharedPtr<SWidget> GetLastWidget() const { return Last; }
	bool IsValid() const { return Last.IsValid(); }

private:
	TSharedPtr<SWidget> Last;
};

class FWeakWidgetPath
{
public:
	FWeakWidgetPath() = default;
	explicit FWeakWidgetPath(TSharedPtr<SWidget> InLast) : Last(InLast) {}
	TWeakPtr<SWidget> GetLastWidget() const { return Last; }

private:
	TWeakPtr<SWidget> Last;
};

class ENGINE_API FSlateUser
{
public:
	FSlateUser(int32 InUserIndex, bool bInHasCursor) : UserIndex(InUserIndex), bHasCursor(bInHasCursor) {}
	int32 GetUserIndex() const { return UserIndex; }
	bool HasCursor() const { return bHasCursor; }
	bool IsVirtualUser() const { return !bHasCursor; }
	TSharedPtr<SWidget> GetFocusedWidget() const { return FocusedWidget.Pin(); }

private:
	friend class FSlateApplication;
	int32 UserIndex;
	bool bHasCursor;
	TWeakPtr<SWidget> FocusedWidget;
};

class ENGINE_API FSlateApplication
{
public:
	// Creates the application (with hardware user 0); Shutdown destroys it.
	static FSlateApplication& Create();
	static void Shutdown();
	static bool IsInitialized();
	static FSlateApplication& Get();

	~FSlateApplication();

	// Users ---------------------------------------------------------------------------------------
	int32 GetUserIndexForKeyboard() const { return 0; }
	// A virtual user (no cursor of its own) with the next free index.
	int32 RegisterVirtualUser();
	void ForEachUser(TFunctionRef<void(FSlateUser&)> InPredicate, bool bIncludeVirtualUsers = false);

	// Focus ---------------------------------------------------------------------------------------
	TSharedPtr<SWidget> GetUserFocusedWidget(uint32 UserIndex) const;
	// Broadcasts the focus-changing event, then moves the user's focus; false for an unknown user.
	bool SetUserFocus(uint32 UserIndex, const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void ClearUserFocus(uint32 UserIndex, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void SetUserFocusToGameViewport(uint32 UserIndex, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void RegisterGameViewport(TSharedRef<SViewport> InViewport);
	TSharedPtr<SViewport> GetGameViewport() const;

	DECLARE_EVENT_FiveParams(FSlateApplication, FOnFocusChanging, const FFocusEvent&, const FWeakWidgetPath&, const TSharedPtr<SWidget>&,
		const FWidgetPath&, const TSharedPtr<SWidget>&);
	FOnFocusChanging& OnFocusChanging() { return FocusChangingDelegate; }

	// Input pre-processors ------------------------------------------------------------------------
	// Index INDEX_NONE appends; false when it is already registered or null.
	bool RegisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor, const int32 Index = INDEX_NONE);
	void UnregisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor);
	int32 GetNumInputPreProcessors() const { return PreProcessors.Num(); }

	// Cursor and frame ----------------------------------------------------------------------------
	TSharedPtr<ICursor> GetPlatformCursor() const { return PlatformCursor; }
	FVector2D GetCursorPos() const;
	void SetCursorPos(const FVector2D& MouseCoordinate);
	// Ticks the pre-processors.
	void Tick(float DeltaTime = 1.0f / 60.0f);

	// Input from the platform; true when a pre-processor consumed the event.
	bool ProcessMouseMoveEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent);

private:
	FSlateApplication();
	FSlateUser* FindUser(uint32 UserIndex) const;
	void ChangeFocus(FSlateUser& User, const TSharedPtr<SWidget>& NewFocus, EFocusCause Cause);

	TArray<TSharedPtr<FSlateUser>> Users;
	TArray<TSharedPtr<IInputProcessor>> PreProcessors;
	TSharedPtr<ICursor> PlatformCursor;
	TWeakPtr<SViewport> GameViewportWidget;
	FOnFocusChanging FocusChangingDelegate;
};

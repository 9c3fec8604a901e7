// FSlateApplication: the UI application. It keeps the users (the hardware user 0 with the keyboard
// and the platform cursor, and virtual users without a cursor through which world-space widgets are
// pointed at), each user's focus, pointer captures and hovered widgets, the top-level windows (the
// game window among them), the input pre-processors and the renderer. Input comes in through the
// Process* calls (from the platform window or tests) and the Route* calls (virtual pointers, which
// find their widgets themselves); it reaches widgets along widget paths: previews from the window
// down, then bubbling from the deepest widget up until one handles it. Tick paints the windows.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/Margin.h"
#include "Layout/WidgetPath.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

class FDragDropEvent;
class FDragDropOperation;
class FSlateRenderer;
class ICursor;
class IInputProcessor;
class SViewport;
class SWidget;
class SWindow;

class SLATE_API FSlateUser
{
public:
	FSlateUser(int32 InUserIndex, bool bInHasCursor) : UserIndex(InUserIndex), bHasCursor(bInHasCursor) {}
	int32 GetUserIndex() const { return UserIndex; }
	bool HasCursor() const { return bHasCursor; }
	bool IsVirtualUser() const { return !bHasCursor; }
	TSharedPtr<SWidget> GetFocusedWidget() const { return FocusedWidget.Pin(); }
	// The widgets from the focused widget's window down to it.
	const FWeakWidgetPath& GetWeakFocusPath() const { return FocusPath; }
	EFocusCause GetFocusCause() const { return FocusCause; }
	bool HasFocus(const SWidget* Widget) const { return Widget && FocusedWidget.Pin().Get() == Widget; }
	bool HasFocusedDescendants(const SWidget* Widget) const;
	// The pointer's capturing widget, if any.
	TSharedPtr<SWidget> GetPointerCaptor(uint32 PointerIndex) const;
	bool HasAnyCapture() const;
	bool DoesWidgetHaveAnyCapture(const SWidget* Widget) const;
	// Where this user's pointer was last routed (virtual users: the last virtual pointer position).
	FVector2D GetCursorPosition() const { return CursorPosition; }
	FVector2D GetPreviousCursorPosition() const { return PreviousCursorPosition; }

private:
	friend class FSlateApplication;
	int32 UserIndex;
	bool bHasCursor;
	TWeakPtr<SWidget> FocusedWidget;
	FWeakWidgetPath FocusPath;
	EFocusCause FocusCause = EFocusCause::SetDirectly;
	TMap<uint32, FWeakWidgetPath> PointerCaptors;
	TMap<uint32, FWeakWidgetPath> HoverPaths;
	// Pressed position of each pointer (for precise clicks and drag detection).
	TMap<uint32, FVector2D> PressedPositions;
	FVector2D CursorPosition = FVector2D(0.0, 0.0);
	FVector2D PreviousCursorPosition = FVector2D(0.0, 0.0);
	// Drag detection requested by a reply: the widget and its button.
	TWeakPtr<SWidget> DragDetector;
	FKey DragDetectButton;
	uint32 DragDetectPointer = 0;
};

// A virtual user held while a pointer component exists.
class SLATE_API FSlateVirtualUserHandle
{
public:
	FSlateVirtualUserHandle(int32 InUserIndex, int32 InVirtualUserIndex) : UserIndex(InUserIndex), VirtualUserIndex(InVirtualUserIndex) {}
	int32 GetUserIndex() const { return UserIndex; }
	int32 GetVirtualUserIndex() const { return VirtualUserIndex; }

private:
	int32 UserIndex;
	int32 VirtualUserIndex;
};

class SLATE_API FSlateApplication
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
	int32 GetUserIndexForMouse() const { return 0; }
	// A virtual user (no cursor of its own) with the next free index.
	int32 RegisterVirtualUser();
	// The virtual user that virtual pointer components of VirtualUserIndex share (made on first use).
	TSharedRef<FSlateVirtualUserHandle> FindOrCreateVirtualUser(int32 VirtualUserIndex);
	void ForEachUser(TFunctionRef<void(FSlateUser&)> InPredicate, bool bIncludeVirtualUsers = false);
	TSharedPtr<FSlateUser> GetUser(int32 UserIndex) const;
	TSharedPtr<FSlateUser> GetCursorUser() const { return GetUser(0); }
	int32 GetNumUsers() const { return Users.Num(); }

	// Windows -------------------------------------------------------------------------------------
	TSharedRef<SWindow> AddWindow(TSharedRef<SWindow> InSlateWindow, const bool bShowImmediately = true);
	void RequestDestroyWindow(TSharedRef<SWindow> WindowToDestroy);
	void DestroyWindowImmediately(TSharedRef<SWindow> WindowToDestroy) { RequestDestroyWindow(WindowToDestroy); }
	const TArray<TSharedRef<SWindow>>& GetTopLevelWindows() const { return Windows; }
	TArray<TSharedRef<SWindow>> GetInteractiveTopLevelWindows() const;
	TSharedPtr<SWindow> GetActiveTopLevelWindow() const;
	// Windows of widget components (not on the desktop): known for focus and navigation.
	void RegisterVirtualWindow(TSharedRef<SWindow> InWindow);
	void UnregisterVirtualWindow(TSharedRef<SWindow> InWindow);
	// The widgets under a point of the desktop in the given windows (the topmost window first).
	FWidgetPath LocateWindowUnderMouse(FVector2D ScreenspaceMouseCoordinate, const TArray<TSharedRef<SWindow>>& InWindows, bool bIgnoreEnabledStatus = false,
		int32 UserIndex = INDEX_NONE);
	FWidgetPath LocateWidgetInWindow(FVector2D ScreenspaceMouseCoordinate, const TSharedRef<SWindow>& Window, bool bIgnoreEnabledStatus, int32 UserIndex);
	// The path from the widget's window down to the widget (false when it is in no painted tree).
	bool FindPathToWidget(TSharedRef<const SWidget> InWidget, FWidgetPath& OutWidgetPath, EVisibility VisibilityFilter = EVisibility::Visible);
	TSharedPtr<SWindow> FindWidgetWindow(TSharedRef<const SWidget> InWidget) const;

	// Focus ---------------------------------------------------------------------------------------
	TSharedPtr<SWidget> GetUserFocusedWidget(uint32 UserIndex) const;
	TSharedPtr<SWidget> GetKeyboardFocusedWidget() const { return GetUserFocusedWidget(0); }
	// Broadcasts the focus-changing event, then moves the user's focus (telling the old and new
	// widgets); false for an unknown user.
	bool SetUserFocus(uint32 UserIndex, const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	bool SetKeyboardFocus(const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly)
	{
		return SetUserFocus(0, WidgetToFocus, ReasonFocusIsChanging);
	}
	void SetAllUserFocus(const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void ClearUserFocus(uint32 UserIndex, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void ClearKeyboardFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly) { ClearUserFocus(0, ReasonFocusIsChanging); }
	void ClearAllUserFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void SetUserFocusToGameViewport(uint32 UserIndex, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void SetAllUserFocusToGameViewport(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	void RegisterGameViewport(TSharedRef<SViewport> InViewport);
	void UnregisterGameViewport();
	TSharedPtr<SViewport> GetGameViewport() const;
	// The user whose focus is on the widget (INDEX_NONE when none).
	TOptional<EFocusCause> HasUserFocus(const SWidget* Widget, int32 UserIndex) const;
	TOptional<EFocusCause> HasAnyUserFocus(const SWidget* Widget) const;
	bool HasFocusedDescendants(const SWidget* Widget) const;
	bool HasUserFocusedDescendants(const SWidget* Widget, int32 UserIndex) const;
	// Some user's pointer is over the widget and over none of its children.
	bool IsWidgetDirectlyHovered(const SWidget* Widget) const;

	DECLARE_EVENT_FiveParams(FSlateApplication, FOnFocusChanging, const FFocusEvent&, const FWeakWidgetPath&, const TSharedPtr<SWidget>&,
		const FWidgetPath&, const TSharedPtr<SWidget>&);
	FOnFocusChanging& OnFocusChanging() { return FocusChangingDelegate; }

	// Pointer capture -----------------------------------------------------------------------------
	bool DoesWidgetHaveMouseCapture(const TSharedPtr<const SWidget> Widget) const;
	bool DoesWidgetHaveMouseCaptureByUser(const TSharedPtr<const SWidget> Widget, int32 UserIndex, TOptional<int32> PointerIndex) const;
	TSharedPtr<SWidget> GetMouseCaptor() const;
	bool HasUserMouseCapture(int32 UserIndex) const;
	void ReleaseAllPointerCapture();
	void ReleaseAllPointerCapture(int32 UserIndex);
	void ReleaseMouseCaptureForUser(int32 UserIndex) { ReleaseAllPointerCapture(UserIndex); }

	// Input pre-processors ------------------------------------------------------------------------
	// Index INDEX_NONE appends; false when it is already registered or null.
	bool RegisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor, const int32 Index = INDEX_NONE);
	void UnregisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor);
	int32 GetNumInputPreProcessors() const { return PreProcessors.Num(); }

	// Cursor, modifiers and frame -----------------------------------------------------------------
	TSharedPtr<ICursor> GetPlatformCursor() const { return PlatformCursor; }
	FVector2D GetCursorPos() const;
	FVector2D GetLastCursorPos() const { return LastCursorPos; }
	void SetCursorPos(const FVector2D& MouseCoordinate);
	bool IsMouseAttached() const { return true; }
	const FModifierKeysState& GetModifierKeys() const { return ModifierKeys; }
	// Ticks the pre-processors, shows or hides the tooltip and paints every visible top-level window.
	void Tick(float DeltaTime = 1.0f / 60.0f);
	// Paints the visible top-level windows (no pre-processor tick).
	void DrawWindows();
	// Lays out and paints the visible top-level windows without ticking their widgets, so that
	// geometry and hit-testing follow changes made since the last frame.
	void RelayoutWindows();
	double GetCurrentTime() const { return CurrentTime; }
	float GetDeltaTime() const { return LastDeltaTime; }
	// Counts paint passes; widgets painted in a pass carry its number.
	uint64 GetPaintFrameCounter() const { return PaintFrameCounter; }
	uint64 BeginPaintFrame() { return ++PaintFrameCounter; }
	// The renderer (never null: a drawing-less one without a GPU renderer).
	FSlateRenderer* GetRenderer() const;

	// Input from the platform; true when a pre-processor or a widget handled the event.
	bool ProcessMouseMoveEvent(const FPointerEvent& MouseEvent, bool bIsSynthetic = false);
	bool ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseButtonDoubleClickEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseWheelOrGestureEvent(const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent = nullptr);
	bool ProcessTouchStartedEvent(const FPointerEvent& TouchEvent);
	bool ProcessTouchMovedEvent(const FPointerEvent& TouchEvent);
	bool ProcessTouchEndedEvent(const FPointerEvent& TouchEvent);
	bool ProcessKeyDownEvent(const FKeyEvent& InKeyEvent);
	bool ProcessKeyUpEvent(const FKeyEvent& InKeyEvent);
	bool ProcessKeyCharEvent(const FCharacterEvent& InCharacterEvent);
	bool ProcessAnalogInputEvent(const FAnalogInputEvent& InAnalogInputEvent);
	// A gamepad axis value (a real stick's or one drawn on screen) for a user: offered to the
	// pre-processors and the focused widgets as an analog event; what they leave reaches the
	// unhandled-analog handler, through which the engine gives it to that user's player input.
	bool OnControllerAnalog(FName KeyName, int32 UserIndex, float AnalogValue);
	using FUnhandledAnalogHandler = TFunction<bool(const FKey& Key, int32 ControllerId, float AnalogValue)>;
	// Process-wide: kept across application restarts (the engine installs it once).
	static void SetUnhandledAnalogHandler(FUnhandledAnalogHandler Handler);

	// Input that reached the window while the game thread waited on another program's window (a
	// desktop file dialog) was meant for that program: the next pump of the window's events drops
	// the keys, text, mouse and touch input queued until then, so that an Enter typed in the dialog
	// does not press the focused button again.
	void DiscardPendingInput() { bDiscardPendingInput = true; }
	// Whether the window's pump should drop its queued input; asking clears it.
	bool TakePendingInputDiscard()
	{
		const bool bDiscard = bDiscardPendingInput;
		bDiscardPendingInput = false;
		return bDiscard;
	}

	// Routing along a path found by the caller (virtual pointers, tests).
	FReply RoutePointerDownEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent);
	FReply RoutePointerUpEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent);
	bool RoutePointerMoveEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent, bool bIsSynthetic);
	FReply RoutePointerDoubleClickEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent);
	FReply RouteMouseWheelOrGestureEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent = nullptr);
	// Tells the widgets a virtual pointer was over that it left (a pointer that stops pointing).
	void RoutePointerLeave(uint32 UserIndex, uint32 PointerIndex, const FPointerEvent& PointerEvent);

	// Navigation: the direction a key asks for (arrows, tab, the gamepad's d-pad and left stick).
	EUINavigation GetNavigationDirectionFromKey(const FKeyEvent& InKeyEvent) const;
	// Moves the user's focus from its focused widget in a direction; true when it moved.
	bool NavigateFromFocus(uint32 UserIndex, EUINavigation Direction, ENavigationGenesis Genesis = ENavigationGenesis::User);
	// Focuses the destination as a navigation.
	bool NavigateToWidget(uint32 UserIndex, const TSharedPtr<SWidget>& NavigationDestination);

	// Closes every open menu.
	void DismissAllMenus();

	// Drag and drop ---------------------------------------------------------------------------------
	bool IsDragDropping() const { return DragDropContent.IsValid(); }
	TSharedPtr<FDragDropOperation> GetDragDroppingContent() const { return DragDropContent; }
	// Ends the drag without a drop: the widgets it was over are told it left.
	void CancelDragDrop();
	// A drag from the desktop entered the window at the event's position: it then moves with the
	// mouse (widgets get OnDragEnter, OnDragOver, OnDragLeave) until a mouse button is released,
	// which drops it (OnDrop, bubbling from the deepest widget). True when a widget took the drag.
	bool ProcessDragEnterEvent(TSharedRef<SWindow> WindowEntered, const FDragDropEvent& DragDropEvent);
	// The drag left the window without a drop.
	void ProcessDragLeaveEvent(TSharedRef<SWindow> WindowLeft);
	// Files or text dropped from the desktop at a point of the window: the drag enters there, the
	// windows are laid out (so that widgets shown only during drags can take it) and a release drops
	// it. True when a widget or an input pre-processor took it.
	bool ProcessExternalDrop(TSharedRef<SWindow> Window, FVector2D ScreenPosition, TSharedRef<FDragDropOperation> Operation);

	// Safe zone -------------------------------------------------------------------------------------
	// The margins, in pixels, of a screen of that size (the game window's when it is zero) that UI
	// should keep clear of: the custom safe zone when one is set, else what the debug ratio
	// r.DebugSafeZone.TitleRatio (the fraction of width and height that is safe, 1 by default)
	// leaves at each side. Zero margins on a desktop.
	void GetSafeZoneSize(FMargin& SafeZone, const FVector2D& OverrideSize);
	// A safe zone in pixels for tests and devices; margins that are not finite or negative are
	// refused (told once).
	void SetCustomSafeZone(const FMargin& InSafeZone);
	void ResetCustomSafeZone();
	// Broadcast when the safe zone changes.
	FSimpleMulticastDelegate& OnSafeFrameChanged() { return SafeFrameChangedDelegate; }

	// Tooltips --------------------------------------------------------------------------------------
	// The tooltip shown in the window (a widget's tooltip or one made for its tooltip text) and its
	// place in the window's coordinates; null while none shows. Windows paint it over their content.
	TSharedPtr<SWidget> GetToolTipForWindow(const SWindow& Window, FVector2D& OutPosition) const;
	// The widget whose tooltip shows (null while none shows).
	TSharedPtr<SWidget> GetToolTipOwner() const { return ToolTipOwner.Pin(); }
	// Seconds a pointer rests on a widget before its tooltip shows.
	static float GetToolTipDelay();

private:
	FSlateApplication();
	bool bDiscardPendingInput = false;
	FSlateUser* FindUser(uint32 UserIndex) const;
	void ChangeFocus(FSlateUser& User, const TSharedPtr<SWidget>& NewFocus, EFocusCause Cause);
	// Applies what a reply asks for: capture, release, focus, navigation.
	void ProcessReply(const FWidgetPath& CurrentEventPath, const FReply& TheReply, const FPointerEvent* PointerEvent, uint32 UserIndex);
	// The path the pointer's events go to: its captor's path when captured, else the given one.
	FWidgetPath CaptorPathOrElse(FSlateUser& User, uint32 PointerIndex, const FWidgetPath& WidgetsUnderPointer) const;
	void UpdateHover(FSlateUser& User, const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent);
	void SetCaptor(FSlateUser& User, uint32 PointerIndex, const TSharedPtr<SWidget>& Captor, const FWidgetPath& PathHint);
	void ReleaseCapture(FSlateUser& User, uint32 PointerIndex);
	bool RunPreProcessors(TFunctionRef<bool(IInputProcessor&)> Handler);
	void UpdateModifierKeys(const FKey& Key, bool bDown);
	// The focusable widgets of a window in tree order, with their painted geometry.
	void GatherFocusableWidgets(const TSharedRef<SWidget>& Root, TArray<TSharedRef<SWidget>>& OutWidgets) const;
	// Moves the drag over the widgets under the pointer; true when one took it.
	bool RouteDragOver(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent);
	// Drops the drag on the widgets under the pointer and ends it; true when one took it.
	bool RouteDrop(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent);
	void EndDragDrop(bool bDropWasHandled, const FPointerEvent& PointerEvent);
	// Shows the tooltip of the widget the cursor rests on, after the delay; hides it when it moves off.
	void UpdateToolTip();
	void HideToolTip();

	TArray<TSharedPtr<FSlateUser>> Users;
	TMap<int32, TSharedPtr<FSlateVirtualUserHandle>> VirtualUsers;
	TArray<TSharedPtr<IInputProcessor>> PreProcessors;
	TSharedPtr<ICursor> PlatformCursor;
	FVector2D LastCursorPos = FVector2D(0.0, 0.0);
	TWeakPtr<SViewport> GameViewportWidget;
	TArray<TSharedRef<SWindow>> Windows;
	TArray<TWeakPtr<SWindow>> VirtualWindows;
	FOnFocusChanging FocusChangingDelegate;
	FModifierKeysState ModifierKeys;
	bool bShiftDown[2] = {false, false};
	bool bControlDown[2] = {false, false};
	bool bAltDown[2] = {false, false};
	bool bCommandDown[2] = {false, false};
	double CurrentTime = 0.0;
	float LastDeltaTime = 0.f;
	uint64 PaintFrameCounter = 0;
	int32 FocusChangeDepth = 0;
	TSharedPtr<FDragDropOperation> DragDropContent;
	FWeakWidgetPath DragHoverPath;
	TOptional<FMargin> CustomSafeZone;
	FSimpleMulticastDelegate SafeFrameChangedDelegate;
	// The widget under the cursor with a tooltip, since when it is, and the tooltip once shown.
	TWeakPtr<SWidget> ToolTipCandidate;
	double ToolTipCandidateSince = 0.0;
	TWeakPtr<SWidget> ToolTipOwner;
	TSharedPtr<SWidget> ToolTipWidget;
	TWeakPtr<SWindow> ToolTipWindow;
	FVector2D ToolTipPosition = FVector2D(0.0, 0.0);
};

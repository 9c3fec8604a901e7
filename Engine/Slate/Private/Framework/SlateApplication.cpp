// The UI application: users, focus, captures, hover, windows, pre-processors, input routing,
// navigation and painting of the windows.
#include "Framework/Application/SlateApplication.h"

#include "Framework/Application/IInputProcessor.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Input/DragAndDrop.h"
#include "Input/HittestGrid.h"
#include "Input/ICursor.h"
#include "Layout/Children.h"
#include "Rendering/SlateRenderer.h"
#include "Styling/CoreStyle.h"
#include "Styling/SlateBrush.h"
#include "Widgets/Input/SMenuAnchor.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/SViewport.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"
#include "Widgets/Text/STextBlock.h"

#include <limits>

DEFINE_LOG_CATEGORY_STATIC(LogSlate, Log, All);

namespace
{
	// Keeps the cursor's position and shape in memory only; nothing here asks the operating
	// system. SetPosition takes whole pixels, so GetPosition returns whole numbers even though the
	// stored type is a double vector.
	class FDesktopCursor final : public ICursor
	{
	public:
		FVector2D GetPosition() const override { return Position; }
		void SetPosition(const int32 X, const int32 Y) override { Position = FVector2D(double(X), double(Y)); }
		EMouseCursor::Type GetType() const override { return Type; }
		void SetType(const EMouseCursor::Type InNewCursor) override { Type = InNewCursor; }

	private:
		FVector2D Position = FVector2D(0.0, 0.0);
		EMouseCursor::Type Type = EMouseCursor::Default;
	};

	// The one owner of the application object. Create, Shutdown, IsInitialized and Get all go
	// through this function-local static, which starts out empty, so nothing exists before the
	// first Create.
	TUniquePtr<FSlateApplication>& Instance()
	{
		static TUniquePtr<FSlateApplication> App;
		return App;
	}

	// How far a pressed pointer moves before a drag is detected.
	constexpr double DragTriggerDistance = 5.0;

	// True when Widget is Ancestor or lies below it (parents followed upwards).
	bool IsWithin(const SWidget* Widget, const SWidget* Ancestor)
	{
		if (!Widget || !Ancestor)
		{
			return false;
		}
		// Ends the walk after 4096 parents, so a loop in the parent links cannot hang the caller.
		int32 Guard = 0;
		// AsShared needs a live shared owner. A widget without one starts the walk with an empty
		// pointer, and only the plain comparison after the loop can still match it.
		for (TSharedPtr<const SWidget> Current = Widget->DoesSharedInstanceExist() ? Widget->AsShared().ToSharedPtr() : TSharedPtr<const SWidget>();
			 Current && Guard < 4096; Current = Current->GetParentWidget(), ++Guard)
		{
			if (Current.Get() == Ancestor)
			{
				return true;
			}
		}
		return Widget == Ancestor;
	}

	FGeometry GeometryOf(const TSharedRef<SWidget>& Widget)
	{
		return Widget->GetPaintSpaceGeometry();
	}

	TAutoConsoleVariable<float> CVarTitleSafeZoneRatio(TEXT("r.DebugSafeZone.TitleRatio"), 1.f,
		TEXT("The fraction of the screen's width and height that is safe to show UI in (1: all of it); for trying a device's safe zone"));
	TAutoConsoleVariable<float> CVarToolTipDelay(TEXT("Slate.ToolTipDelay"), 0.15f, TEXT("Seconds a pointer rests on a widget before its tooltip shows"));

	// Where a tooltip shows relative to the cursor.
	const FVector2D ToolTipOffset(12.0, 18.0);

	// Zero margins pass; NaN, infinity and anything below zero do not. SetCustomSafeZone depends
	// on this check, as GetSafeZoneSize hands a stored custom zone out without testing it again.
	bool IsFiniteMargin(const FMargin& M)
	{
		return FMath::IsFinite(M.Left) && FMath::IsFinite(M.Top) && FMath::IsFinite(M.Right) && FMath::IsFinite(M.Bottom) && M.Left >= 0.f && M.Top >= 0.f
			&& M.Right >= 0.f && M.Bottom >= 0.f;
	}

	// The tooltip look for a widget's tooltip text: light text on a dark plate.
	TSharedRef<SWidget> MakeTextToolTip(const FText& Text)
	{
		// The border is given the brush's address, so the brush has to outlive each tooltip built
		// here; being static ensures that.
		static const FSlateColorBrush Plate(FLinearColor(0.02f, 0.02f, 0.025f, 0.92f));
		return SNew(SBorder).BorderImage(&Plate).Padding(FMargin(8.f, 4.f))
			[SNew(STextBlock).Text(Text).Font(FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 9.f)).ColorAndOpacity(FLinearColor(0.9f, 0.9f, 0.9f, 1.f))];
	}
}

// ---- users ----

bool FSlateUser::HasFocusedDescendants(const SWidget* Widget) const
{
	// Strictly below: when Widget itself holds the focus the answer is false.
	// RoutePointerDownEvent therefore tests both cases separately.
	const TSharedPtr<SWidget> Focused = FocusedWidget.Pin();
	return Focused && Focused.Get() != Widget && IsWithin(Focused.Get(), Widget);
}

// The captor is the last widget of the path stored for the pointer. The paths are weak, so an
// entry can outlast its widget; the result is then null, just as if there were no entry.
TSharedPtr<SWidget> FSlateUser::GetPointerCaptor(uint32 PointerIndex) const
{
	if (const FWeakWidgetPath* Path = PointerCaptors.Find(PointerIndex))
	{
		return Path->GetLastWidget().Pin();
	}
	return TSharedPtr<SWidget>();
}

bool FSlateUser::HasAnyCapture() const
{
	for (const TPair<uint32, FWeakWidgetPath>& Pair : PointerCaptors)
	{
		// An entry whose widgets are gone does not count as a capture, so the map's size alone
		// would not answer the question.
		if (Pair.Value.IsValid())
		{
			return true;
		}
	}
	return false;
}

bool FSlateUser::DoesWidgetHaveAnyCapture(const SWidget* Widget) const
{
	for (const TPair<uint32, FWeakWidgetPath>& Pair : PointerCaptors)
	{
		// The null test matters: a captor that was destroyed pins to null, and without the test a
		// null Widget would match it.
		if (Widget && Pair.Value.GetLastWidget().Pin().Get() == Widget)
		{
			return true;
		}
	}
	return false;
}

// ---- life ----

FSlateApplication& FSlateApplication::Create()
{
	// A repeated call returns the existing application and changes nothing. After Shutdown it
	// builds a new one with fresh users and no windows.
	if (!Instance())
	{
		Instance().Reset(new FSlateApplication());
	}
	return *Instance();
}

void FSlateApplication::Shutdown()
{
	Instance().Reset();
}

bool FSlateApplication::IsInitialized()
{
	return Instance().IsValid();
}

// Create must have run, and Shutdown must not have run since. Code that may run outside that span
// asks IsInitialized first.
FSlateApplication& FSlateApplication::Get()
{
	check(Instance().IsValid());
	return *Instance();
}

FSlateApplication::FSlateApplication()
	: PlatformCursor(MakeShared<FDesktopCursor>())
	, CurrentTime(FPlatformTime::Seconds())
{
	// User 0 exists from the start. The tooltip code, GetMouseCaptor and the cursor updates all
	// rely on that index, and it is the one user made here with true where RegisterVirtualUser
	// passes false.
	Users.Add(MakeShared<FSlateUser>(0, true));
}

FSlateApplication::~FSlateApplication()
{
	Windows.Empty();
}

FSlateRenderer* FSlateApplication::GetRenderer() const
{
	return &FSlateRenderer::Get();
}

// ---- users ----

int32 FSlateApplication::RegisterVirtualUser()
{
	// The index is read before the add, so it equals the new user's slot in Users. FindUser and
	// GetUser look users up by slot, so the array's order must not change.
	const int32 Index = Users.Num();
	Users.Add(MakeShared<FSlateUser>(Index, false));
	return Index;
}

// Maps a caller's own number to a user of this application and keeps the handle, so asking again
// with the same number gives the same user. With only user 0 present, a first call with 5
// registers user 1 and files its handle under 5.
TSharedRef<FSlateVirtualUserHandle> FSlateApplication::FindOrCreateVirtualUser(int32 VirtualUserIndex)
{
	if (const TSharedPtr<FSlateVirtualUserHandle>* Found = VirtualUsers.Find(VirtualUserIndex))
	{
		return Found->ToSharedRef();
	}
	const TSharedRef<FSlateVirtualUserHandle> Handle = MakeShared<FSlateVirtualUserHandle>(RegisterVirtualUser(), VirtualUserIndex);
	VirtualUsers.Add(VirtualUserIndex, Handle);
	return Handle;
}

void FSlateApplication::ForEachUser(TFunctionRef<void(FSlateUser&)> InPredicate, bool bIncludeVirtualUsers)
{
	// A copy, so that a predicate that changes focus does not disturb the walk.
	const TArray<TSharedPtr<FSlateUser>> Snapshot = Users;
	// The snapshot also holds references, so a user stays alive for its turn. Users added by the
	// predicate are not visited in this walk.
	for (const TSharedPtr<FSlateUser>& User : Snapshot)
	{
		if (User && (bIncludeVirtualUsers || !User->IsVirtualUser()))
		{
			InPredicate(*User);
		}
	}
}

TSharedPtr<FSlateUser> FSlateApplication::GetUser(int32 UserIndex) const
{
	return Users.IsValidIndex(UserIndex) ? Users[UserIndex] : TSharedPtr<FSlateUser>();
}

// The index is unsigned, so a negative number cast to it becomes huge and fails the range test.
// The returned pointer is still owned by Users and should not be kept.
FSlateUser* FSlateApplication::FindUser(uint32 UserIndex) const
{
	return UserIndex < static_cast<uint32>(Users.Num()) ? Users[static_cast<int32>(UserIndex)].Get() : nullptr;
}

// ---- windows ----

TSharedRef<SWindow> FSlateApplication::AddWindow(TSharedRef<SWindow> InSlateWindow, const bool bShowImmediately)
{
	// A window is listed once however often it is added. Its place matters: the lookups below walk
	// from the end, so the window added last counts as the topmost.
	if (!Windows.Contains(InSlateWindow))
	{
		Windows.Add(InSlateWindow);
	}
	if (bShowImmediately)
	{
		InSlateWindow->ShowWindow();
	}
	return InSlateWindow;
}

// Drops the application's reference and nothing more. The window is destroyed when the last other
// holder lets go, and until then it is simply no longer drawn, hit or found here.
void FSlateApplication::RequestDestroyWindow(TSharedRef<SWindow> WindowToDestroy)
{
	Windows.Remove(WindowToDestroy);
}

TArray<TSharedRef<SWindow>> FSlateApplication::GetInteractiveTopLevelWindows() const
{
	TArray<TSharedRef<SWindow>> Result;
	// Last added comes first. LocateWindowUnderMouse tries windows in the order given, so this
	// order is what lets a later window win where two overlap.
	for (int32 i = Windows.Num() - 1; i >= 0; --i)
	{
		if (Windows[i]->IsVisible())
		{
			Result.Add(Windows[i]);
		}
	}
	return Result;
}

TSharedPtr<SWindow> FSlateApplication::GetActiveTopLevelWindow() const
{
	for (int32 i = Windows.Num() - 1; i >= 0; --i)
	{
		if (Windows[i]->IsVisible())
		{
			return Windows[i];
		}
	}
	return TSharedPtr<SWindow>();
}

void FSlateApplication::RegisterVirtualWindow(TSharedRef<SWindow> InWindow)
{
	// The list holds weak pointers, so windows that have died are swept out on each registration.
	// The loop after this then keeps a live window from being listed twice.
	VirtualWindows.RemoveAll([](const TWeakPtr<SWindow>& W) { return !W.IsValid(); });
	for (const TWeakPtr<SWindow>& W : VirtualWindows)
	{
		if (W.Pin() == InWindow)
		{
			return;
		}
	}
	VirtualWindows.Add(InWindow);
}

void FSlateApplication::UnregisterVirtualWindow(TSharedRef<SWindow> InWindow)
{
	VirtualWindows.RemoveAll([&InWindow](const TWeakPtr<SWindow>& W) { return !W.IsValid() || W.Pin() == InWindow; });
}

FWidgetPath FSlateApplication::LocateWidgetInWindow(FVector2D ScreenspaceMouseCoordinate, const TSharedRef<SWindow>& Window, bool bIgnoreEnabledStatus, int32 UserIndex)
{
	if (ScreenspaceMouseCoordinate.ContainsNaN() || !Window->IsVisible())
	{
		return FWidgetPath();
	}
	// The window's hit test grid does the search and returns the widgets from the outermost to the
	// deepest. The routing code depends on that order: index 0 is the root and the last entry is
	// the widget directly under the pointer.
	const TArray<FWidgetAndPointer> Bubble = Window->GetHittestGrid().GetBubblePath(ScreenspaceMouseCoordinate, 0.f, bIgnoreEnabledStatus, UserIndex);
	TArray<FArrangedWidget> Arranged;
	for (const FWidgetAndPointer& W : Bubble)
	{
		Arranged.Add(W);
	}
	return FWidgetPath(Arranged);
}

FWidgetPath FSlateApplication::LocateWindowUnderMouse(FVector2D ScreenspaceMouseCoordinate, const TArray<TSharedRef<SWindow>>& InWindows, bool bIgnoreEnabledStatus,
	int32 UserIndex)
{
	if (ScreenspaceMouseCoordinate.ContainsNaN())
	{
		return FWidgetPath();
	}
	// A window that contains the point but has no widget hit there does not end the search; the
	// next window in the list gets its chance. An empty path means nothing was hit in any window.
	for (const TSharedRef<SWindow>& Window : InWindows)
	{
		if (!Window->IsVisible() || !Window->GetClientRectInScreen().ContainsPoint(ScreenspaceMouseCoordinate))
		{
			continue;
		}
		FWidgetPath Path = LocateWidgetInWindow(ScreenspaceMouseCoordinate, Window, bIgnoreEnabledStatus, UserIndex);
		if (Path.IsValid())
		{
			return Path;
		}
	}
	return FWidgetPath();
}

bool FSlateApplication::FindPathToWidget(TSharedRef<const SWidget> InWidget, FWidgetPath& OutWidgetPath, EVisibility VisibilityFilter)
{
	FWidgetPath Path(ConstCastSharedRef<SWidget>(InWidget).ToSharedPtr());
	// A path has to reach a window. A widget that is not attached to one fails here, and the
	// caller's path is left as it was.
	if (!Path.IsValid() || !Path.GetWindow())
	{
		return false;
	}
	// Any filter other than All is treated alike: each widget on the path, ancestors included,
	// must be visible. One hidden parent is enough to fail.
	if (VisibilityFilter != EVisibility::All)
	{
		for (const FArrangedWidget& W : Path.Widgets)
		{
			if (!W.Widget->GetVisibility().IsVisible())
			{
				return false;
			}
		}
	}
	OutWidgetPath = Path;
	return true;
}

TSharedPtr<SWindow> FSlateApplication::FindWidgetWindow(TSharedRef<const SWidget> InWidget) const
{
	return InWidget->FindParentWindow();
}

// ---- focus ----

TSharedPtr<SWidget> FSlateApplication::GetUserFocusedWidget(uint32 UserIndex) const
{
	const FSlateUser* User = FindUser(UserIndex);
	return User ? User->GetFocusedWidget() : TSharedPtr<SWidget>();
}

// Moves one user's focus in a fixed order: tell the listeners, store the new state, tell the old
// widget, then tell the new one. A null NewFocus clears the focus through the same steps. The
// other focus setters and the replies of widgets end up here.
void FSlateApplication::ChangeFocus(FSlateUser& User, const TSharedPtr<SWidget>& NewFocus, EFocusCause Cause)
{
	const TSharedPtr<SWidget> OldFocus = User.GetFocusedWidget();
	// Focusing the widget that already has focus sends no events. The depth test stops widgets
	// that keep passing focus to each other: the outermost call sees depth 0, the ninth nested
	// level sees 8 and still runs, and the tenth sees 9 and returns.
	if (OldFocus == NewFocus || FocusChangeDepth > 8)
	{
		return;
	}
	++FocusChangeDepth;
	const FFocusEvent Event(Cause, static_cast<uint32>(User.GetUserIndex()));
	const FWeakWidgetPath OldPath = User.FocusPath;
	const FWidgetPath NewPath(NewFocus);
	// Broadcast before the user is changed, so a listener that asks for the focused widget still
	// gets the old one.
	FocusChangingDelegate.Broadcast(Event, OldPath, OldFocus, NewPath, NewFocus);
	// Stored before OnFocusLost and OnFocusReceived run, so handlers that query the focus see the
	// new state, and a focus change made from inside a handler starts from it.
	User.FocusedWidget = NewFocus;
	User.FocusPath = FWeakWidgetPath(NewPath);
	User.FocusCause = Cause;
	if (OldFocus)
	{
		OldFocus->OnFocusLost(Event);
	}
	// OnFocusLost may itself have moved the focus elsewhere. The new widget is told it received
	// the focus only if it still holds it.
	if (NewFocus && User.GetFocusedWidget() == NewFocus)
	{
		const FReply Reply = NewFocus->OnFocusReceived(GeometryOf(NewFocus.ToSharedRef()), Event);
		// A widget may pass the focus on (a text box to its text field).
		const TSharedPtr<SWidget> Forward = Reply.GetUserFocusRecepient();
		if (Reply.IsEventHandled() && Forward && Forward != NewFocus)
		{
			ChangeFocus(User, Forward, Cause);
		}
	}
	--FocusChangeDepth;
}

// True means that the user exists, not that the focus ended up on this widget: it may already have
// been there, or the widget may have passed it on.
bool FSlateApplication::SetUserFocus(uint32 UserIndex, const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
	FSlateUser* User = FindUser(UserIndex);
	if (!User)
	{
		return false;
	}
	ChangeFocus(*User, WidgetToFocus, ReasonFocusIsChanging);
	return true;
}

void FSlateApplication::SetAllUserFocus(const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
	// Virtual users are included, so one call can move the focus of each registered user.
	ForEachUser([this, &WidgetToFocus, ReasonFocusIsChanging](FSlateUser& User) { ChangeFocus(User, WidgetToFocus, ReasonFocusIsChanging); }, true);
}

void FSlateApplication::ClearUserFocus(uint32 UserIndex, EFocusCause ReasonFocusIsChanging)
{
	if (FSlateUser* User = FindUser(UserIndex))
	{
		ChangeFocus(*User, TSharedPtr<SWidget>(), ReasonFocusIsChanging);
	}
}

void FSlateApplication::ClearAllUserFocus(EFocusCause ReasonFocusIsChanging)
{
	ForEachUser([this, ReasonFocusIsChanging](FSlateUser& User) { ChangeFocus(User, TSharedPtr<SWidget>(), ReasonFocusIsChanging); }, true);
}

void FSlateApplication::RegisterGameViewport(TSharedRef<SViewport> InViewport)
{
	// Held weakly. Once the viewport is destroyed, GetGameViewport returns null and the two
	// functions that focus the viewport do nothing, even without a call to UnregisterGameViewport.
	GameViewportWidget = InViewport;
}

void FSlateApplication::UnregisterGameViewport()
{
	GameViewportWidget.Reset();
}

TSharedPtr<SViewport> FSlateApplication::GetGameViewport() const
{
	return GameViewportWidget.Pin();
}

void FSlateApplication::SetUserFocusToGameViewport(uint32 UserIndex, EFocusCause ReasonFocusIsChanging)
{
	const TSharedPtr<SViewport> Viewport = GameViewportWidget.Pin();
	if (Viewport)
	{
		SetUserFocus(UserIndex, Viewport, ReasonFocusIsChanging);
	}
}

void FSlateApplication::SetAllUserFocusToGameViewport(EFocusCause ReasonFocusIsChanging)
{
	const TSharedPtr<SViewport> Viewport = GameViewportWidget.Pin();
	if (Viewport)
	{
		SetAllUserFocus(Viewport, ReasonFocusIsChanging);
	}
}

TOptional<EFocusCause> FSlateApplication::HasUserFocus(const SWidget* Widget, int32 UserIndex) const
{
	// A negative index is answered with "no user" before the cast to unsigned. The result is empty
	// without focus and otherwise carries the reason the focus was given.
	const FSlateUser* User = UserIndex >= 0 ? FindUser(uint32(UserIndex)) : nullptr;
	if (User && User->HasFocus(Widget))
	{
		return User->GetFocusCause();
	}
	return TOptional<EFocusCause>();
}

TOptional<EFocusCause> FSlateApplication::HasAnyUserFocus(const SWidget* Widget) const
{
	// Users are checked in index order, so when several have focused the same widget the cause
	// returned is that of the lowest index.
	for (const TSharedPtr<FSlateUser>& User : Users)
	{
		if (User && User->HasFocus(Widget))
		{
			return User->GetFocusCause();
		}
	}
	return TOptional<EFocusCause>();
}

bool FSlateApplication::HasFocusedDescendants(const SWidget* Widget) const
{
	for (const TSharedPtr<FSlateUser>& User : Users)
	{
		if (User && User->HasFocusedDescendants(Widget))
		{
			return true;
		}
	}
	return false;
}

bool FSlateApplication::HasUserFocusedDescendants(const SWidget* Widget, int32 UserIndex) const
{
	const FSlateUser* User = UserIndex >= 0 ? FindUser(uint32(UserIndex)) : nullptr;
	return User && User->HasFocusedDescendants(Widget);
}

bool FSlateApplication::IsWidgetDirectlyHovered(const SWidget* Widget) const
{
	for (const TSharedPtr<FSlateUser>& User : Users)
	{
		if (!User)
		{
			continue;
		}
		for (const TPair<uint32, FWeakWidgetPath>& Pair : User->HoverPaths)
		{
			// Only the deepest widget of each pointer's path counts as directly hovered; its
			// parents do not. The null test keeps a null Widget from matching a path whose last
			// widget has died.
			if (Widget && Pair.Value.GetLastWidget().Pin().Get() == Widget)
			{
				return true;
			}
		}
	}
	return false;
}

// ---- capture ----

void FSlateApplication::SetCaptor(FSlateUser& User, uint32 PointerIndex, const TSharedPtr<SWidget>& Captor, const FWidgetPath& PathHint)
{
	// Gives the pointer to a new captor and tells the previous one that it lost it. Setting the
	// same captor again sends no loss event and just replaces the stored path.
	const TSharedPtr<SWidget> Old = User.GetPointerCaptor(PointerIndex);
	if (Old && Old != Captor)
	{
		// Removed before the old captor is told, so a query made from its handler no longer finds
		// it as the captor of this pointer.
		User.PointerCaptors.Remove(PointerIndex);
		Old->OnMouseCaptureLost(FCaptureLostEvent(uint32(User.GetUserIndex()), PointerIndex));
	}
	if (!Captor)
	{
		return;
	}
	// The path of the current event is cut off at the captor, which keeps the geometries that were
	// hit. When the captor is not on that path, for example a widget elsewhere in the window, a
	// path is built from the widget itself.
	FWidgetPath Path = PathHint.ContainsWidget(Captor.Get()) ? PathHint.GetPathDownTo(Captor.ToSharedRef()) : FWidgetPath(Captor);
	User.PointerCaptors.Add(PointerIndex, FWeakWidgetPath(Path));
}

void FSlateApplication::ReleaseCapture(FSlateUser& User, uint32 PointerIndex)
{
	// The strong pointer is taken first, as removing the entry would lose the way to the widget.
	// The entry goes before the call, so the handler sees the capture as already released. A
	// captor that has died is dropped silently.
	const TSharedPtr<SWidget> Old = User.GetPointerCaptor(PointerIndex);
	User.PointerCaptors.Remove(PointerIndex);
	if (Old)
	{
		Old->OnMouseCaptureLost(FCaptureLostEvent(uint32(User.GetUserIndex()), PointerIndex));
	}
}

bool FSlateApplication::DoesWidgetHaveMouseCapture(const TSharedPtr<const SWidget> Widget) const
{
	for (const TSharedPtr<FSlateUser>& User : Users)
	{
		if (User && User->DoesWidgetHaveAnyCapture(Widget.Get()))
		{
			return true;
		}
	}
	return false;
}

bool FSlateApplication::DoesWidgetHaveMouseCaptureByUser(const TSharedPtr<const SWidget> Widget, int32 UserIndex, TOptional<int32> PointerIndex) const
{
	const FSlateUser* User = UserIndex >= 0 ? FindUser(uint32(UserIndex)) : nullptr;
	if (!User)
	{
		return false;
	}
	// With a pointer index only that pointer is compared; without one, a capture by any of the
	// user's pointers is enough.
	if (PointerIndex.IsSet())
	{
		return Widget && User->GetPointerCaptor(uint32(PointerIndex.GetValue())).Get() == Widget.Get();
	}
	return User->DoesWidgetHaveAnyCapture(Widget.Get());
}

TSharedPtr<SWidget> FSlateApplication::GetMouseCaptor() const
{
	// The answer concerns user 0's cursor pointer alone. Captures held by touches or by other
	// users do not show up here.
	const FSlateUser* User = FindUser(0);
	return User ? User->GetPointerCaptor(FPointerEvent::CursorPointerIndex) : TSharedPtr<SWidget>();
}

bool FSlateApplication::HasUserMouseCapture(int32 UserIndex) const
{
	const FSlateUser* User = UserIndex >= 0 ? FindUser(uint32(UserIndex)) : nullptr;
	return User && User->HasAnyCapture();
}

void FSlateApplication::ReleaseAllPointerCapture()
{
	for (int32 i = 0; i < Users.Num(); ++i)
	{
		ReleaseAllPointerCapture(i);
	}
}

void FSlateApplication::ReleaseAllPointerCapture(int32 UserIndex)
{
	FSlateUser* User = UserIndex >= 0 ? FindUser(uint32(UserIndex)) : nullptr;
	if (!User)
	{
		return;
	}
	// The keys are copied out because ReleaseCapture removes entries, and its handlers may add
	// some; walking the map itself would then be invalid.
	TArray<uint32> Pointers;
	User->PointerCaptors.GetKeys(Pointers);
	for (const uint32 Pointer : Pointers)
	{
		ReleaseCapture(*User, Pointer);
	}
}

// ---- pre-processors, cursor, frame ----

bool FSlateApplication::RegisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor, const int32 Index)
{
	// Null and duplicates are refused. Tick counts on the first: it calls each processor without a
	// null test.
	if (!InputProcessor || PreProcessors.Contains(InputProcessor))
	{
		return false;
	}
	// INDEX_NONE or an index past the end appends. Any other negative index goes to the front
	// through the Max. With three processors, index 1 places the new one between the first and the
	// second. Earlier processors see input first.
	if (Index == INDEX_NONE || Index >= PreProcessors.Num())
	{
		PreProcessors.Add(InputProcessor);
	}
	else
	{
		PreProcessors.Insert(InputProcessor, FMath::Max(Index, 0));
	}
	return true;
}

void FSlateApplication::UnregisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor)
{
	PreProcessors.Remove(InputProcessor);
}

bool FSlateApplication::RunPreProcessors(TFunctionRef<bool(IInputProcessor&)> Handler)
{
	// The copy lets a handler register or unregister processors during the event. One removed
	// part-way is still held by the copy and still gets its turn for this event. The walk stops at
	// the first processor that returns true.
	const TArray<TSharedPtr<IInputProcessor>> Snapshot = PreProcessors;
	for (const TSharedPtr<IInputProcessor>& Processor : Snapshot)
	{
		if (Processor && Handler(*Processor))
		{
			return true;
		}
	}
	return false;
}

FVector2D FSlateApplication::GetCursorPos() const
{
	return PlatformCursor->GetPosition();
}

void FSlateApplication::SetCursorPos(const FVector2D& MouseCoordinate)
{
	if (MouseCoordinate.ContainsNaN())
	{
		return;
	}
	// Remembers where the cursor was before the move, so this has to come before SetPosition.
	LastCursorPos = GetCursorPos();
	// A double outside the int32 range must not be cast, and the limit of one thousand million
	// lies well inside it. The cast then cuts towards zero: 10.7 becomes 10 and -10.7 becomes -10.
	const double X = FMath::Clamp(MouseCoordinate.X, -1.0e9, 1.0e9);
	const double Y = FMath::Clamp(MouseCoordinate.Y, -1.0e9, 1.0e9);
	PlatformCursor->SetPosition(static_cast<int32>(X), static_cast<int32>(Y));
}

// Runs one frame. The clock is read first because tooltips and painting use it, then the
// processors tick, and the tooltip is settled before the windows paint. Changing the order would
// make them work with the previous frame's state.
void FSlateApplication::Tick(float DeltaTime)
{
	// A negative or non-finite step becomes 0, so processors and windows are not handed a step
	// that runs backwards or is NaN.
	LastDeltaTime = FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f;
	CurrentTime = FPlatformTime::Seconds();
	const TArray<TSharedPtr<IInputProcessor>> Snapshot = PreProcessors;
	for (const TSharedPtr<IInputProcessor>& Processor : Snapshot)
	{
		Processor->Tick(LastDeltaTime, *this, PlatformCursor.ToSharedRef());
	}
	UpdateToolTip();
	DrawWindows();
}

void FSlateApplication::RelayoutWindows()
{
	// Paints the visible windows with a time step of 0 and false as the last argument, where
	// DrawWindows passes true. ProcessExternalDrop calls this between the drag's entry and the
	// pointer move that follows.
	const TArray<TSharedRef<SWindow>> Snapshot = Windows;
	for (const TSharedRef<SWindow>& Window : Snapshot)
	{
		if (Window->IsVisible())
		{
			Window->PaintWindow(CurrentTime, 0.f, false);
		}
	}
}

// ---- tooltips ----

float FSlateApplication::GetToolTipDelay()
{
	const float Delay = CVarToolTipDelay.GetValueOnGameThread();
	// A delay below zero counts as 0, which shows the tooltip on the next update. A non-finite
	// value falls back to 0.15, the variable's own default.
	return FMath::IsFinite(Delay) ? FMath::Max(0.f, Delay) : 0.15f;
}

void FSlateApplication::HideToolTip()
{
	// Leaves ToolTipCandidate and its start time alone. The widget is still the candidate, so
	// unless the start time is changed as well, the next UpdateToolTip can build the tooltip
	// again.
	ToolTipOwner.Reset();
	ToolTipWidget.Reset();
	ToolTipWindow.Reset();
}

void FSlateApplication::UpdateToolTip()
{
	// The deepest widget under the cursor that has a tooltip.
	TSharedPtr<SWidget> Candidate;
	TSharedPtr<SWindow> Window;
	// Only the cursor of user 0 brings up tooltips; touches and other users do not.
	if (const FSlateUser* User = FindUser(0))
	{
		if (const FWeakWidgetPath* Hover = User->HoverPaths.Find(FPointerEvent::CursorPointerIndex))
		{
			// The hover path is the one of the last pointer move: a widget hidden since (or one under
			// a hidden parent) is no longer under the pointer and shows no tooltip.
			int32 Shown = 0;
			// Counts the widgets from the root down to the first one that is gone or hidden. If
			// the third of five widgets is hidden, Shown ends at 2 and the deeper three are
			// ignored, even if they are visible themselves.
			while (Shown < Hover->Widgets.Num())
			{
				const TSharedPtr<SWidget> W = Hover->Widgets[Shown].Pin();
				if (!W || !W->GetVisibility().IsVisible())
				{
					break;
				}
				++Shown;
			}
			// Searches from the deepest shown widget upwards, so a button's own tooltip wins over
			// that of the panel around it, while a child without one inherits the panel's.
			for (int32 i = Shown - 1; i >= 0 && !Candidate; --i)
			{
				const TSharedPtr<SWidget> W = Hover->Widgets[i].Pin();
				if (W && (W->GetToolTip().IsValid() || !W->GetToolTipText().IsEmpty()))
				{
					Candidate = W;
				}
			}
			Window = Hover->Window.Pin();
		}
	}
	// A change of candidate, including to none, takes the tooltip down and restarts the wait.
	// Moving around inside the same candidate does neither.
	if (Candidate != ToolTipCandidate.Pin())
	{
		HideToolTip();
		ToolTipCandidate = Candidate;
		ToolTipCandidateSince = CurrentTime;
	}
	// A valid owner means the tooltip is already up and is not rebuilt. With a delay of 0.15, a
	// candidate since 10.00 gets nothing at 10.10 and its tooltip at the first update from 10.15
	// on.
	if (!Candidate || !Window || ToolTipOwner.IsValid() || CurrentTime - ToolTipCandidateSince < double(GetToolTipDelay()))
	{
		return;
	}
	// A tooltip widget set on the candidate is preferred over its tooltip text.
	const TSharedPtr<SWidget> Custom = Candidate->GetToolTip();
	// Tooltips take no hits, so they never hide what they describe from the pointer.
	ToolTipWidget = SNew(SBorder).Visibility(EVisibility::HitTestInvisible).BorderImage(nullptr).Padding(FMargin(0.f))
		[Custom ? Custom.ToSharedRef() : MakeTextToolTip(Candidate->GetToolTipText())];
	ToolTipOwner = Candidate;
	ToolTipWindow = Window;
	// Made relative to the window and fixed when the tooltip appears; it does not follow the
	// pointer. With the cursor at (500, 300) and the window at (100, 50), the result is (412,
	// 268).
	ToolTipPosition = GetCursorPos() - Window->GetPositionInScreen() + ToolTipOffset;
}

TSharedPtr<SWidget> FSlateApplication::GetToolTipForWindow(const SWindow& Window, FVector2D& OutPosition) const
{
	// The tooltip widget is held strongly but its owner only weakly, so the owner is tested too;
	// otherwise the tooltip of a destroyed widget would stay up. OutPosition is left untouched
	// when null is returned.
	if (ToolTipWindow.Pin().Get() != &Window || !ToolTipOwner.IsValid())
	{
		return TSharedPtr<SWidget>();
	}
	OutPosition = ToolTipPosition;
	return ToolTipWidget;
}

// ---- drag and drop ----

bool FSlateApplication::RouteDragOver(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent)
{
	const FDragDropEvent Event(PointerEvent, DragDropContent);
	// The old path is copied and the new one stored before any handler runs, so a handler that
	// ends the drag finds the current path. Moving from A, B, C to A, B, D sends a leave to C and
	// an enter to D; A and B get neither.
	const FWeakWidgetPath Previous = DragHoverPath;
	DragHoverPath = FWeakWidgetPath(WidgetsUnderPointer);
	for (int32 i = Previous.Widgets.Num() - 1; i >= 0; --i)
	{
		const TSharedPtr<SWidget> W = Previous.Widgets[i].Pin();
		if (W && !WidgetsUnderPointer.ContainsWidget(W.Get()))
		{
			W->OnDragLeave(Event);
		}
	}
	for (const FArrangedWidget& W : WidgetsUnderPointer.Widgets)
	{
		if (!Previous.ContainsWidget(W.GetWidgetPtr()))
		{
			W.Widget->OnDragEnter(W.Geometry, Event);
		}
	}
	if (DragDropContent)
	{
		DragDropContent->OnDragged(Event);
	}
	// Offered from the deepest widget upwards until one handles it. Only the handled flag of the
	// reply is used here, while RouteDrop also carries out what the reply asks for.
	for (int32 i = WidgetsUnderPointer.Widgets.Num() - 1; i >= 0; --i)
	{
		const FArrangedWidget& W = WidgetsUnderPointer.Widgets[i];
		if (W.Widget->OnDragOver(W.Geometry, Event).IsEventHandled())
		{
			return true;
		}
	}
	return false;
}

bool FSlateApplication::RouteDrop(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent)
{
	const FDragDropEvent Event(PointerEvent, DragDropContent);
	bool bHandled = false;
	// The deepest widget that handles the drop takes it, and its parents are not asked. Its reply
	// is processed while the drag is still active, because EndDragDrop comes after the loop.
	for (int32 i = WidgetsUnderPointer.Widgets.Num() - 1; i >= 0 && !bHandled; --i)
	{
		const FArrangedWidget& W = WidgetsUnderPointer.Widgets[i];
		const FReply Reply = W.Widget->OnDrop(W.Geometry, Event);
		if (Reply.IsEventHandled())
		{
			bHandled = true;
			ProcessReply(WidgetsUnderPointer.GetPathDownTo(W.Widget), Reply, &PointerEvent, PointerEvent.GetUserIndex());
		}
	}
	// Runs whether or not a widget took the drop, so the drag is over after each call; the
	// operation learns the outcome through bHandled.
	EndDragDrop(bHandled, PointerEvent);
	return bHandled;
}

void FSlateApplication::EndDragDrop(bool bDropWasHandled, const FPointerEvent& PointerEvent)
{
	// The operation is let go first, so that the widgets told it left see no drag any more.
	const TSharedPtr<FDragDropOperation> Operation = MoveTemp(DragDropContent);
	DragDropContent.Reset();
	const FWeakWidgetPath Hovered = DragHoverPath;
	DragHoverPath.Reset();
	// Without an operation there is nobody to tell. That makes CancelDragDrop harmless when no
	// drag is running, and the hover path has been cleared either way.
	if (!Operation)
	{
		return;
	}
	const FDragDropEvent Event(PointerEvent, Operation);
	for (int32 i = Hovered.Widgets.Num() - 1; i >= 0; --i)
	{
		if (const TSharedPtr<SWidget> W = Hovered.Widgets[i].Pin())
		{
			W->OnDragLeave(Event);
		}
	}
	// The operation is told last, after the hovered widgets have received their leave, and is then
	// released when the local pointer goes out of scope.
	Operation->OnDrop(bDropWasHandled, PointerEvent);
}

void FSlateApplication::CancelDragDrop()
{
	EndDragDrop(false, FPointerEvent(0, GetCursorPos()));
}

bool FSlateApplication::ProcessDragEnterEvent(TSharedRef<SWindow> WindowEntered, const FDragDropEvent& DragDropEvent)
{
	if (!DragDropEvent.GetOperation() || DragDropEvent.GetScreenSpacePosition().ContainsNaN())
	{
		return false;
	}
	// A different operation still in flight is cancelled first, so its widgets get their leave and
	// it gets its OnDrop with false. Entering again with the same operation simply continues it.
	if (DragDropContent && DragDropContent != DragDropEvent.GetOperation())
	{
		CancelDragDrop();
	}
	DragDropContent = DragDropEvent.GetOperation();
	SetCursorPos(DragDropEvent.GetScreenSpacePosition());
	// Only the entered window is searched, unlike the mouse routes, which search the visible
	// windows from the top down.
	const FWidgetPath Path = LocateWidgetInWindow(DragDropEvent.GetScreenSpacePosition(), WindowEntered, false, int32(DragDropEvent.GetUserIndex()));
	return RouteDragOver(Path, DragDropEvent);
}

void FSlateApplication::ProcessDragLeaveEvent(TSharedRef<SWindow> WindowLeft)
{
	(void)WindowLeft;
	CancelDragDrop();
}

bool FSlateApplication::ProcessExternalDrop(TSharedRef<SWindow> Window, FVector2D ScreenPosition, TSharedRef<FDragDropOperation> Operation)
{
	if (ScreenPosition.ContainsNaN())
	{
		return false;
	}
	const FPointerEvent Pointer(0, ScreenPosition);
	// Plays a whole drag in one call: enter, relayout, move, release. The move is marked
	// synthetic, so pre-processors do not see it, and as a drag is active it is routed as a
	// drag-over.
	ProcessDragEnterEvent(Window, FDragDropEvent(Pointer, Operation));
	RelayoutWindows();
	ProcessMouseMoveEvent(Pointer, true);
	// A pre-processor that takes the release ends the drag itself; one that lets it through
	// leaves it to the widgets.
	bool bTaken = false;
	const FPointerEvent Release(0, ScreenPosition, EKeys::LeftMouseButton);
	if (RunPreProcessors([this, &Release](IInputProcessor& P) { return P.HandleMouseButtonUpEvent(*this, Release); }))
	{
		bTaken = true;
	}
	else if (IsDragDropping())
	{
		// The path is located again for the release, since the handlers run since the entry may
		// have changed what lies under the point.
		const FWidgetPath Path = LocateWindowUnderMouse(ScreenPosition, GetInteractiveTopLevelWindows(), false, 0);
		bTaken = RouteDrop(Path, Release);
	}
	// Reached with a live drag when a pre-processor took the release but did not end the drag.
	// Cancelling it here means no drag outlives this call.
	if (IsDragDropping())
	{
		CancelDragDrop();
	}
	return bTaken;
}

// ---- safe zone ----

void FSlateApplication::GetSafeZoneSize(FMargin& SafeZone, const FVector2D& OverrideSize)
{
	SafeZone = FMargin(0.f);
	// A custom zone replaces the console variable completely and is given in its own units;
	// OverrideSize plays no part in it.
	if (CustomSafeZone.IsSet())
	{
		SafeZone = CustomSafeZone.GetValue();
		return;
	}
	float Ratio = CVarTitleSafeZoneRatio.GetValueOnGameThread();
	static bool bToldRatio = false;
	if (!FMath::IsFinite(Ratio) || Ratio <= 0.f || Ratio > 1.f)
	{
		// The flag keeps a bad value from being logged on each call. It is cleared once the value
		// is valid again, so a later mistake is reported too.
		if (!bToldRatio)
		{
			bToldRatio = true;
			UE_LOG(LogSlate, Warning, TEXT("r.DebugSafeZone.TitleRatio %f is not a fraction above 0 and at most 1; the whole screen is safe"), Ratio);
		}
		return;
	}
	bToldRatio = false;
	if (Ratio >= 1.f)
	{
		return;
	}
	FVector2D Size = OverrideSize;
	// An unusable override size falls back to the client size of the topmost visible window. With
	// no such window the size is 0 and so are the margins.
	if (Size.ContainsNaN() || Size.X <= 0.0 || Size.Y <= 0.0)
	{
		const TSharedPtr<SWindow> Screen = GetActiveTopLevelWindow();
		Size = Screen ? Screen->GetClientSizeInScreen() : FVector2D(0.0, 0.0);
	}
	// The part outside the ratio is split between two opposite sides. With a ratio of 0.9 at 1920
	// by 1080, Side is 0.05, which gives 96 pixels left and right and 54 at the top and bottom.
	const float Side = (1.f - Ratio) * 0.5f;
	SafeZone = FMargin(float(Size.X) * Side, float(Size.Y) * Side);
}

void FSlateApplication::SetCustomSafeZone(const FMargin& InSafeZone)
{
	// A refused zone leaves the previous one in force and sends no change notice. The warning is
	// logged once per run.
	if (!IsFiniteMargin(InSafeZone))
	{
		static bool bTold = false;
		if (!bTold)
		{
			bTold = true;
			UE_LOG(LogSlate, Warning, TEXT("A safe zone with margins that are not finite or below zero was refused"));
		}
		return;
	}
	// Stored before the broadcast, so listeners that call GetSafeZoneSize in response get the new
	// margins.
	CustomSafeZone = InSafeZone;
	SafeFrameChangedDelegate.Broadcast();
}

void FSlateApplication::ResetCustomSafeZone()
{
	CustomSafeZone.Reset();
	SafeFrameChangedDelegate.Broadcast();
}

void FSlateApplication::DrawWindows()
{
	// Painting runs widget code that may open or close windows; the copy keeps the walk valid and
	// the windows alive until it ends.
	const TArray<TSharedRef<SWindow>> Snapshot = Windows;
	for (const TSharedRef<SWindow>& Window : Snapshot)
	{
		if (Window->IsVisible())
		{
			Window->PaintWindow(CurrentTime, LastDeltaTime, true);
		}
	}
}

void FSlateApplication::UpdateModifierKeys(const FKey& Key, bool bDown)
{
	// Each modifier has two slots, 0 for left and 1 for right. With both Shift keys down,
	// releasing the left one clears slot 0 only, so Shift still counts as held.
	const int32 Side = (Key == EKeys::RightShift || Key == EKeys::RightControl || Key == EKeys::RightAlt || Key == EKeys::RightCommand) ? 1 : 0;
	if (Key == EKeys::LeftShift || Key == EKeys::RightShift)
	{
		bShiftDown[Side] = bDown;
	}
	else if (Key == EKeys::LeftControl || Key == EKeys::RightControl)
	{
		bControlDown[Side] = bDown;
	}
	else if (Key == EKeys::LeftAlt || Key == EKeys::RightAlt)
	{
		bAltDown[Side] = bDown;
	}
	else if (Key == EKeys::LeftCommand || Key == EKeys::RightCommand)
	{
		bCommandDown[Side] = bDown;
	}
	else
	{
		// Other keys leave the state as it is, so the combined value is rebuilt only when a
		// modifier changes.
		return;
	}
	ModifierKeys = FModifierKeysState(bShiftDown[0], bShiftDown[1], bControlDown[0], bControlDown[1], bAltDown[0], bAltDown[1], bCommandDown[0], bCommandDown[1], false);
}

// ---- replies ----

void FSlateApplication::ProcessReply(const FWidgetPath& CurrentEventPath, const FReply& TheReply, const FPointerEvent* PointerEvent, uint32 UserIndex)
{
	FSlateUser* User = FindUser(UserIndex);
	if (!User)
	{
		return;
	}
	// Key, character and analog events pass no pointer event. Capture requests in their replies
	// then apply to the cursor pointer.
	const uint32 Pointer = PointerEvent ? PointerEvent->GetPointerIndex() : FPointerEvent::CursorPointerIndex;
	// Release comes before capture. A reply that asks for both ends with the new captor in place;
	// in the other order it would lose the capture it had just asked for.
	if (TheReply.ShouldReleaseMouse())
	{
		ReleaseCapture(*User, Pointer);
	}
	if (const TSharedPtr<SWidget> Captor = TheReply.GetMouseCaptor())
	{
		SetCaptor(*User, Pointer, Captor, CurrentEventPath);
	}
	if (const TSharedPtr<SWidget> Detector = TheReply.GetDetectDragRequest())
	{
		// Only noted here; RoutePointerMoveEvent starts the drag once the same pointer has moved
		// far enough. There is one slot per user, so a later request replaces an earlier one.
		User->DragDetector = Detector;
		User->DragDetectButton = TheReply.GetDetectDragRequestButton();
		User->DragDetectPointer = Pointer;
	}
	// Naming a focus recipient takes precedence over releasing the focus. The release is looked at
	// only when the reply has no recipient.
	if (const TSharedPtr<SWidget> FocusRecipient = TheReply.GetUserFocusRecepient())
	{
		if (TheReply.AffectsAllUsers())
		{
			SetAllUserFocus(FocusRecipient, TheReply.GetFocusCause());
		}
		else
		{
			ChangeFocus(*User, FocusRecipient, TheReply.GetFocusCause());
		}
	}
	else if (TheReply.ShouldReleaseUserFocus())
	{
		if (TheReply.AffectsAllUsers())
		{
			ClearAllUserFocus(TheReply.GetFocusCause());
		}
		else
		{
			ChangeFocus(*User, TSharedPtr<SWidget>(), TheReply.GetFocusCause());
		}
	}
	// Navigation comes last, so it starts from the focus this reply may just have set.
	if (TheReply.GetNavigationType() != EUINavigation::Invalid)
	{
		NavigateFromFocus(UserIndex, TheReply.GetNavigationType(), TheReply.GetNavigationGenesis());
	}
}

// Decides who gets a pointer's events: the captor's path if the pointer is captured, otherwise the
// widgets under it. A captor that has died, or whose path can no longer be rebuilt, falls back to
// the widgets under the pointer, so a stale entry does not swallow input.
FWidgetPath FSlateApplication::CaptorPathOrElse(FSlateUser& User, uint32 PointerIndex, const FWidgetPath& WidgetsUnderPointer) const
{
	if (const FWeakWidgetPath* Captor = User.PointerCaptors.Find(PointerIndex))
	{
		if (Captor->IsValid())
		{
			FWidgetPath Path = Captor->ToWidgetPath();
			if (Path.IsValid())
			{
				return Path;
			}
		}
	}
	return WidgetsUnderPointer;
}

// ---- routing ----

void FSlateApplication::UpdateHover(FSlateUser& User, const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent)
{
	FWeakWidgetPath& Old = User.HoverPaths.FindOrAdd(PointerEvent.GetPointerIndex());
	// The old path is copied and the new one stored before any widget is called. The reference
	// into the map is not used after that, which matters because a handler may cause entries to be
	// added and the map to move them.
	const FWeakWidgetPath Previous = Old;
	Old = FWeakWidgetPath(WidgetsUnderPointer);
	// Leaves run from the deepest widget outwards and enters from the outermost inwards, so a
	// child is left before its parent and entered after it. Widgets on both paths get neither
	// call. The hovered flag is set before each call, so handlers see the new value.
	for (int32 i = Previous.Widgets.Num() - 1; i >= 0; --i)
	{
		const TSharedPtr<SWidget> W = Previous.Widgets[i].Pin();
		if (W && !WidgetsUnderPointer.ContainsWidget(W.Get()))
		{
			W->SetHovered(false);
			W->OnMouseLeave(PointerEvent);
		}
	}
	for (const FArrangedWidget& W : WidgetsUnderPointer.Widgets)
	{
		if (!Previous.ContainsWidget(W.GetWidgetPtr()))
		{
			W.Widget->SetHovered(true);
			W.Widget->OnMouseEnter(W.Geometry, PointerEvent);
		}
	}
}

void FSlateApplication::RoutePointerLeave(uint32 UserIndex, uint32 PointerIndex, const FPointerEvent& PointerEvent)
{
	FSlateUser* User = FindUser(UserIndex);
	// Without this test UpdateHover would create a hover entry for a pointer that has none.
	if (!User || !User->HoverPaths.Contains(PointerIndex))
	{
		return;
	}
	(void)PointerIndex;
	// The empty path shares no widget with the old one, so each widget still alive on the old path
	// gets its leave.
	UpdateHover(*User, FWidgetPath(), PointerEvent);
}

FReply FSlateApplication::RoutePointerDownEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent)
{
	FSlateUser* User = FindUser(PointerEvent.GetUserIndex());
	if (!User)
	{
		return FReply::Unhandled();
	}
	const uint32 Pointer = PointerEvent.GetPointerIndex();
	User->PreviousCursorPosition = User->CursorPosition;
	User->CursorPosition = PointerEvent.GetScreenSpacePosition();
	// Kept for drag detection: RoutePointerMoveEvent measures the distance from this point. A
	// release with no button left down removes it.
	User->PressedPositions.Add(Pointer, PointerEvent.GetScreenSpacePosition());
	// Done before routing and with the widgets really under the pointer rather than the captor's
	// path, so a press outside a menu closes it even when a captor takes the press.
	SMenuAnchor::DismissMenusNotInPath(WidgetsUnderPointer);

	const FWidgetPath Path = CaptorPathOrElse(*User, Pointer, WidgetsUnderPointer);
	if (!Path.IsValid())
	{
		return FReply::Unhandled();
	}
	PointerEvent.SetEventPath(Path);
	const uint32 UserIndex = PointerEvent.GetUserIndex();
	// Taken before any handler runs, to tell afterwards whether one of them moved the focus
	// directly instead of through its reply.
	const TSharedPtr<SWidget> FocusBefore = User->GetFocusedWidget();

	FReply Reply = FReply::Unhandled();
	// The preview runs from the root down, so a parent can take the press before its children see
	// it. Once it is handled, the normal pass is skipped.
	for (int32 i = 0; i < Path.Widgets.Num(); ++i)
	{
		const FArrangedWidget& W = Path.Widgets[i];
		Reply = W.Widget->OnPreviewMouseButtonDown(W.Geometry, PointerEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(W.Widget), Reply, &PointerEvent, UserIndex);
			break;
		}
	}
	if (!Reply.IsEventHandled())
	{
		for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
		{
			const FArrangedWidget& W = Path.Widgets[i];
			// A touch is offered as a touch first and then as a mouse press to the same widget,
			// before its parent is asked. Widgets that know only the mouse thus work with fingers
			// too.
			if (PointerEvent.IsTouchEvent())
			{
				Reply = W.Widget->OnTouchStarted(W.Geometry, PointerEvent);
			}
			if (!Reply.IsEventHandled())
			{
				Reply = W.Widget->OnMouseButtonDown(W.Geometry, PointerEvent);
			}
			if (Reply.IsEventHandled())
			{
				// The path is cut off at the widget that replied, so a capture made by the reply
				// ends at the right widget and not at a child under the pointer.
				ProcessReply(Path.GetPathDownTo(W.Widget), Reply, &PointerEvent, UserIndex);
				break;
			}
		}
	}

	// A press moves the focus to the deepest focusable widget under it, unless a widget already
	// moved (or released) the focus.
	if (!Reply.GetUserFocusRecepient() && !Reply.ShouldReleaseUserFocus() && User->GetFocusedWidget() == FocusBefore)
	{
		for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
		{
			const TSharedRef<SWidget>& W = Path.Widgets[i].Widget;
			if (W->SupportsKeyboardFocus() && W->IsEnabled())
			{
				// The focus stays put when it is already on this widget or inside it. Pressing the
				// frame of a box whose inner field is focused would otherwise take the focus away
				// from the field.
				if (User->GetFocusedWidget() != W && !User->HasFocusedDescendants(&W.Get()))
				{
					ChangeFocus(*User, W, EFocusCause::Mouse);
				}
				// Only the deepest widget that is focusable and enabled is considered; the search
				// does not go on to its parents.
				break;
			}
		}
	}
	return Reply;
}

FReply FSlateApplication::RoutePointerUpEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent)
{
	FSlateUser* User = FindUser(PointerEvent.GetUserIndex());
	if (!User)
	{
		return FReply::Unhandled();
	}
	const uint32 Pointer = PointerEvent.GetPointerIndex();
	const uint32 UserIndex = PointerEvent.GetUserIndex();
	User->PreviousCursorPosition = User->CursorPosition;
	User->CursorPosition = PointerEvent.GetScreenSpacePosition();
	const TSharedPtr<SWidget> Captor = User->GetPointerCaptor(Pointer);
	FReply Reply = FReply::Unhandled();
	if (Captor)
	{
		// A captured release goes to the captor alone and does not bubble to its parents, even if
		// the captor leaves it unhandled.
		const FWidgetPath Path = CaptorPathOrElse(*User, Pointer, WidgetsUnderPointer);
		PointerEvent.SetEventPath(Path);
		// The captor's own geometry is used when there is no path at all: the captor's could not
		// be rebuilt and nothing lies under the pointer.
		const FGeometry Geometry = Path.IsValid() ? Path.Widgets.Last().Geometry : GeometryOf(Captor.ToSharedRef());
		if (PointerEvent.IsTouchEvent())
		{
			Reply = Captor->OnTouchEnded(Geometry, PointerEvent);
		}
		if (!Reply.IsEventHandled())
		{
			Reply = Captor->OnMouseButtonUp(Geometry, PointerEvent);
		}
		ProcessReply(Path, Reply, &PointerEvent, UserIndex);
	}
	else if (WidgetsUnderPointer.IsValid())
	{
		PointerEvent.SetEventPath(WidgetsUnderPointer);
		for (int32 i = WidgetsUnderPointer.Widgets.Num() - 1; i >= 0; --i)
		{
			const FArrangedWidget& W = WidgetsUnderPointer.Widgets[i];
			if (PointerEvent.IsTouchEvent())
			{
				Reply = W.Widget->OnTouchEnded(W.Geometry, PointerEvent);
			}
			if (!Reply.IsEventHandled())
			{
				Reply = W.Widget->OnMouseButtonUp(W.Geometry, PointerEvent);
			}
			if (Reply.IsEventHandled())
			{
				ProcessReply(WidgetsUnderPointer.GetPathDownTo(W.Widget), Reply, &PointerEvent, UserIndex);
				break;
			}
		}
	}
	// With no button left down (or the finger lifted) nothing keeps the pointer captured.
	TSet<FKey> StillPressed = PointerEvent.GetPressedButtons();
	// The button being released may still be listed as pressed in the event. Releasing left while
	// right is held leaves one button, so the capture stays; releasing the last one ends it.
	StillPressed.Remove(PointerEvent.GetEffectingButton());
	if (PointerEvent.IsTouchEvent() || StillPressed.Num() == 0)
	{
		if (User->GetPointerCaptor(Pointer))
		{
			// Comes after the release was delivered, so the captor gets its button-up before it
			// hears that the capture is lost. A reply that already released the capture makes this
			// step do nothing.
			ReleaseCapture(*User, Pointer);
		}
		User->PressedPositions.Remove(Pointer);
		// A press that ended without enough movement is a click; the pending drag request must not
		// carry over into later moves.
		User->DragDetector.Reset();
	}
	return Reply;
}

bool FSlateApplication::RoutePointerMoveEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent, bool bIsSynthetic)
{
	(void)bIsSynthetic;
	FSlateUser* User = FindUser(PointerEvent.GetUserIndex());
	if (!User)
	{
		return false;
	}
	const uint32 Pointer = PointerEvent.GetPointerIndex();
	const uint32 UserIndex = PointerEvent.GetUserIndex();
	User->PreviousCursorPosition = User->CursorPosition;
	User->CursorPosition = PointerEvent.GetScreenSpacePosition();
	// Hover follows the widgets really under the pointer, even while another widget has it
	// captured.
	UpdateHover(*User, WidgetsUnderPointer, PointerEvent);

	// A drag that a widget asked to detect.
	if (const TSharedPtr<SWidget> Detector = User->DragDetector.Pin())
	{
		const FVector2D* Pressed = User->PressedPositions.Find(Pointer);
		// The distance has to exceed 5. From a press at (100, 100), a move to (103, 104) is
		// exactly 5 and does nothing, while (104, 104) is about 5.66 and counts. Movement by
		// another pointer of the same user is ignored.
		if (User->DragDetectPointer == Pointer && Pressed && FVector2D::Distance(*Pressed, PointerEvent.GetScreenSpacePosition()) > DragTriggerDistance)
		{
			// Cleared before the call, so one request gives one detection; the handler's reply can
			// still ask for a new one without it being wiped out.
			User->DragDetector.Reset();
			const FWidgetPath DetectorPath(Detector);
			const FReply DragReply = Detector->OnDragDetected(GeometryOf(Detector.ToSharedRef()), PointerEvent);
			ProcessReply(DetectorPath, DragReply, &PointerEvent, UserIndex);
		}
	}

	FReply Reply = FReply::Unhandled();
	// Looked up after the drag detection, so a capture taken or released by that reply already
	// applies to this same move.
	if (const TSharedPtr<SWidget> Captor = User->GetPointerCaptor(Pointer))
	{
		const FWidgetPath Path = CaptorPathOrElse(*User, Pointer, WidgetsUnderPointer);
		PointerEvent.SetEventPath(Path);
		const FGeometry Geometry = Path.IsValid() ? Path.Widgets.Last().Geometry : GeometryOf(Captor.ToSharedRef());
		if (PointerEvent.IsTouchEvent())
		{
			Reply = Captor->OnTouchMoved(Geometry, PointerEvent);
		}
		if (!Reply.IsEventHandled())
		{
			Reply = Captor->OnMouseMove(Geometry, PointerEvent);
		}
		ProcessReply(Path, Reply, &PointerEvent, UserIndex);
		// As with a release, the captor is the only one asked; the widgets under the pointer do
		// not get the move.
		return Reply.IsEventHandled();
	}
	PointerEvent.SetEventPath(WidgetsUnderPointer);
	for (int32 i = WidgetsUnderPointer.Widgets.Num() - 1; i >= 0; --i)
	{
		const FArrangedWidget& W = WidgetsUnderPointer.Widgets[i];
		if (PointerEvent.IsTouchEvent())
		{
			Reply = W.Widget->OnTouchMoved(W.Geometry, PointerEvent);
		}
		if (!Reply.IsEventHandled())
		{
			Reply = W.Widget->OnMouseMove(W.Geometry, PointerEvent);
		}
		if (Reply.IsEventHandled())
		{
			ProcessReply(WidgetsUnderPointer.GetPathDownTo(W.Widget), Reply, &PointerEvent, UserIndex);
			break;
		}
	}
	return Reply.IsEventHandled();
}

FReply FSlateApplication::RoutePointerDoubleClickEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& PointerEvent)
{
	FSlateUser* User = FindUser(PointerEvent.GetUserIndex());
	if (!User)
	{
		return FReply::Unhandled();
	}
	const FWidgetPath Path = CaptorPathOrElse(*User, PointerEvent.GetPointerIndex(), WidgetsUnderPointer);
	PointerEvent.SetEventPath(Path);
	FReply Reply = FReply::Unhandled();
	for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
	{
		const FArrangedWidget& W = Path.Widgets[i];
		// A widget that handles the double click ends it here, so none of the work of a press is
		// done: no menu is dismissed, no press position is stored and the focus does not move.
		Reply = W.Widget->OnMouseButtonDoubleClick(W.Geometry, PointerEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(W.Widget), Reply, &PointerEvent, PointerEvent.GetUserIndex());
			return Reply;
		}
	}
	// A double click nobody takes is a press.
	return RoutePointerDownEvent(WidgetsUnderPointer, PointerEvent);
}

FReply FSlateApplication::RouteMouseWheelOrGestureEvent(const FWidgetPath& WidgetsUnderPointer, const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent)
{
	FSlateUser* User = FindUser(InWheelEvent.GetUserIndex());
	if (!User || !WidgetsUnderPointer.IsValid())
	{
		return FReply::Unhandled();
	}
	// Wheel and gesture input goes to what lies under the pointer; a capture does not redirect it.
	InWheelEvent.SetEventPath(WidgetsUnderPointer);
	FReply Reply = FReply::Unhandled();
	for (int32 i = WidgetsUnderPointer.Widgets.Num() - 1; i >= 0; --i)
	{
		const FArrangedWidget& W = WidgetsUnderPointer.Widgets[i];
		if (InGestureEvent)
		{
			Reply = W.Widget->OnTouchGesture(W.Geometry, *InGestureEvent);
		}
		// Each widget is offered the gesture first and then the wheel before its parent is asked.
		// The delta test keeps a gesture without wheel movement from arriving as a wheel event of
		// 0.
		if (!Reply.IsEventHandled() && InWheelEvent.GetWheelDelta() != 0.f)
		{
			Reply = W.Widget->OnMouseWheel(W.Geometry, InWheelEvent);
		}
		if (Reply.IsEventHandled())
		{
			ProcessReply(WidgetsUnderPointer.GetPathDownTo(W.Widget), Reply, &InWheelEvent, InWheelEvent.GetUserIndex());
			break;
		}
	}
	return Reply;
}

// ---- platform input ----

bool FSlateApplication::ProcessMouseMoveEvent(const FPointerEvent& MouseEvent, bool bIsSynthetic)
{
	if (MouseEvent.GetScreenSpacePosition().ContainsNaN())
	{
		return false;
	}
	// Synthetic moves are ones this class makes itself, as ProcessExternalDrop does;
	// pre-processors are asked about real moves only.
	if (!bIsSynthetic && RunPreProcessors([this, &MouseEvent](IInputProcessor& P) { return P.HandleMouseMoveEvent(*this, MouseEvent); }))
	{
		return true;
	}
	// There is one cursor, and it belongs to user 0. Touches and other users have positions of
	// their own and must not pull it along.
	if (!MouseEvent.IsTouchEvent() && MouseEvent.GetUserIndex() == 0)
	{
		SetCursorPos(MouseEvent.GetScreenSpacePosition());
	}
	const FWidgetPath Path = LocateWindowUnderMouse(MouseEvent.GetScreenSpacePosition(), GetInteractiveTopLevelWindows(), false, int32(MouseEvent.GetUserIndex()));
	// During a drag a mouse move becomes a drag-over and skips hover updates and move handlers.
	// Touches still take the normal route.
	if (IsDragDropping() && !MouseEvent.IsTouchEvent())
	{
		return RouteDragOver(Path, MouseEvent);
	}
	return RoutePointerMoveEvent(Path, MouseEvent, bIsSynthetic);
}

bool FSlateApplication::ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetScreenSpacePosition().ContainsNaN())
	{
		return false;
	}
	// A press hides the tooltip until the pointer moves to another widget.
	HideToolTip();
	// A start time this large makes the elapsed time hugely negative, so the delay is not reached
	// for the same candidate. UpdateToolTip sets a real time when the candidate changes. This
	// comes before the pre-processors, so a press they take hides the tooltip too.
	ToolTipCandidateSince = std::numeric_limits<double>::max();
	if (RunPreProcessors([this, &MouseEvent](IInputProcessor& P) { return P.HandleMouseButtonDownEvent(*this, MouseEvent); }))
	{
		return true;
	}
	if (!MouseEvent.IsTouchEvent() && MouseEvent.GetUserIndex() == 0)
	{
		SetCursorPos(MouseEvent.GetScreenSpacePosition());
	}
	const FWidgetPath Path = LocateWindowUnderMouse(MouseEvent.GetScreenSpacePosition(), GetInteractiveTopLevelWindows(), false, int32(MouseEvent.GetUserIndex()));
	return RoutePointerDownEvent(Path, MouseEvent).IsEventHandled();
}

bool FSlateApplication::ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetScreenSpacePosition().ContainsNaN())
	{
		return false;
	}
	if (RunPreProcessors([this, &MouseEvent](IInputProcessor& P) { return P.HandleMouseButtonUpEvent(*this, MouseEvent); }))
	{
		return true;
	}
	const FWidgetPath Path = LocateWindowUnderMouse(MouseEvent.GetScreenSpacePosition(), GetInteractiveTopLevelWindows(), false, int32(MouseEvent.GetUserIndex()));
	// A release during a drag drops it.
	if (IsDragDropping() && !MouseEvent.IsTouchEvent())
	{
		// The result is true whether or not a widget took the drop, because ending the drag
		// already used up the release.
		RouteDrop(Path, MouseEvent);
		return true;
	}
	return RoutePointerUpEvent(Path, MouseEvent).IsEventHandled();
}

bool FSlateApplication::ProcessMouseButtonDoubleClickEvent(const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetScreenSpacePosition().ContainsNaN())
	{
		return false;
	}
	if (RunPreProcessors([this, &MouseEvent](IInputProcessor& P) { return P.HandleMouseButtonDoubleClickEvent(*this, MouseEvent); }))
	{
		return true;
	}
	const FWidgetPath Path = LocateWindowUnderMouse(MouseEvent.GetScreenSpacePosition(), GetInteractiveTopLevelWindows(), false, int32(MouseEvent.GetUserIndex()));
	return RoutePointerDoubleClickEvent(Path, MouseEvent).IsEventHandled();
}

bool FSlateApplication::ProcessMouseWheelOrGestureEvent(const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent)
{
	// An infinite or NaN delta is dropped before pre-processors or widgets can add it to a scroll
	// offset.
	if (InWheelEvent.GetScreenSpacePosition().ContainsNaN() || !FMath::IsFinite(InWheelEvent.GetWheelDelta()))
	{
		return false;
	}
	if (RunPreProcessors([this, &InWheelEvent, InGestureEvent](IInputProcessor& P) { return P.HandleMouseWheelOrGestureEvent(*this, InWheelEvent, InGestureEvent); }))
	{
		return true;
	}
	const FWidgetPath Path = LocateWindowUnderMouse(InWheelEvent.GetScreenSpacePosition(), GetInteractiveTopLevelWindows(), false, int32(InWheelEvent.GetUserIndex()));
	return RouteMouseWheelOrGestureEvent(Path, InWheelEvent, InGestureEvent).IsEventHandled();
}

bool FSlateApplication::ProcessTouchStartedEvent(const FPointerEvent& TouchEvent)
{
	// Touches share the mouse route. What sets them apart is the event's own IsTouchEvent, which
	// the routing code checks to call the touch handlers first and to leave the cursor alone.
	return ProcessMouseButtonDownEvent(TouchEvent);
}

bool FSlateApplication::ProcessTouchMovedEvent(const FPointerEvent& TouchEvent)
{
	return ProcessMouseMoveEvent(TouchEvent);
}

bool FSlateApplication::ProcessTouchEndedEvent(const FPointerEvent& TouchEvent)
{
	return ProcessMouseButtonUpEvent(TouchEvent);
}

bool FSlateApplication::ProcessKeyDownEvent(const FKeyEvent& InKeyEvent)
{
	// Updated before the pre-processors run, so the modifier state stays right even when one of
	// them takes the key.
	UpdateModifierKeys(InKeyEvent.GetKey(), true);
	if (RunPreProcessors([this, &InKeyEvent](IInputProcessor& P) { return P.HandleKeyDownEvent(*this, InKeyEvent); }))
	{
		return true;
	}
	FSlateUser* User = FindUser(InKeyEvent.GetUserIndex());
	if (!User)
	{
		return false;
	}
	const FWidgetPath Path = User->FocusPath.ToWidgetPath();
	// Without a focused widget a key goes nowhere, and it does not navigate either.
	if (!Path.IsValid())
	{
		return false;
	}
	InKeyEvent.SetEventPath(Path);
	FReply Reply = FReply::Unhandled();
	// Root to focused widget for the preview, then back up for the normal pass. Both loops test
	// the reply, so once the preview handles the key the second pass does not start.
	for (int32 i = 0; i < Path.Widgets.Num() && !Reply.IsEventHandled(); ++i)
	{
		Reply = Path.Widgets[i].Widget->OnPreviewKeyDown(Path.Widgets[i].Geometry, InKeyEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(Path.Widgets[i].Widget), Reply, nullptr, InKeyEvent.GetUserIndex());
		}
	}
	for (int32 i = Path.Widgets.Num() - 1; i >= 0 && !Reply.IsEventHandled(); --i)
	{
		Reply = Path.Widgets[i].Widget->OnKeyDown(Path.Widgets[i].Geometry, InKeyEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(Path.Widgets[i].Widget), Reply, nullptr, InKeyEvent.GetUserIndex());
		}
	}
	// Navigation is the last resort. A text field that handles Left keeps the arrow key for its
	// caret; one that does not lets it move the focus.
	if (!Reply.IsEventHandled())
	{
		const EUINavigation Direction = GetNavigationDirectionFromKey(InKeyEvent);
		if (Direction != EUINavigation::Invalid)
		{
			return NavigateFromFocus(InKeyEvent.GetUserIndex(), Direction, ENavigationGenesis::Keyboard);
		}
	}
	return Reply.IsEventHandled();
}

bool FSlateApplication::ProcessKeyUpEvent(const FKeyEvent& InKeyEvent)
{
	UpdateModifierKeys(InKeyEvent.GetKey(), false);
	if (RunPreProcessors([this, &InKeyEvent](IInputProcessor& P) { return P.HandleKeyUpEvent(*this, InKeyEvent); }))
	{
		return true;
	}
	FSlateUser* User = FindUser(InKeyEvent.GetUserIndex());
	if (!User)
	{
		return false;
	}
	const FWidgetPath Path = User->FocusPath.ToWidgetPath();
	InKeyEvent.SetEventPath(Path);
	// With nothing focused the path is empty, the loop does not run and the key counts as
	// unhandled. There is no preview pass for releases.
	for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
	{
		const FReply Reply = Path.Widgets[i].Widget->OnKeyUp(Path.Widgets[i].Geometry, InKeyEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(Path.Widgets[i].Widget), Reply, nullptr, InKeyEvent.GetUserIndex());
			return true;
		}
	}
	return false;
}

bool FSlateApplication::ProcessKeyCharEvent(const FCharacterEvent& InCharacterEvent)
{
	// Characters go straight to the focused path; pre-processors are not asked about them.
	FSlateUser* User = FindUser(InCharacterEvent.GetUserIndex());
	if (!User)
	{
		return false;
	}
	const FWidgetPath Path = User->FocusPath.ToWidgetPath();
	InCharacterEvent.SetEventPath(Path);
	for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
	{
		const FReply Reply = Path.Widgets[i].Widget->OnKeyChar(Path.Widgets[i].Geometry, InCharacterEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(Path.Widgets[i].Widget), Reply, nullptr, InCharacterEvent.GetUserIndex());
			return true;
		}
	}
	return false;
}

bool FSlateApplication::ProcessAnalogInputEvent(const FAnalogInputEvent& InAnalogInputEvent)
{
	// Pre-processors come first, then the focused path from the deepest widget up. A false result
	// lets OnControllerAnalog try its fallback handler.
	if (RunPreProcessors([this, &InAnalogInputEvent](IInputProcessor& P) { return P.HandleAnalogInputEvent(*this, InAnalogInputEvent); }))
	{
		return true;
	}
	FSlateUser* User = FindUser(InAnalogInputEvent.GetUserIndex());
	if (!User)
	{
		return false;
	}
	const FWidgetPath Path = User->FocusPath.ToWidgetPath();
	InAnalogInputEvent.SetEventPath(Path);
	for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
	{
		const FReply Reply = Path.Widgets[i].Widget->OnAnalogValueChanged(Path.Widgets[i].Geometry, InAnalogInputEvent);
		if (Reply.IsEventHandled())
		{
			ProcessReply(Path.GetPathDownTo(Path.Widgets[i].Widget), Reply, nullptr, InAnalogInputEvent.GetUserIndex());
			return true;
		}
	}
	return false;
}

namespace
{
	// Kept in a function-local static instead of the application object, so the handler stays set
	// when the application is shut down and created again.
	FSlateApplication::FUnhandledAnalogHandler& UnhandledAnalogHandler()
	{
		static FSlateApplication::FUnhandledAnalogHandler Handler;
		return Handler;
	}
}

void FSlateApplication::SetUnhandledAnalogHandler(FUnhandledAnalogHandler Handler)
{
	UnhandledAnalogHandler() = MoveTemp(Handler);
}

bool FSlateApplication::OnControllerAnalog(FName KeyName, int32 UserIndex, float AnalogValue)
{
	const FKey Key(KeyName);
	// An unknown key name or a negative user is refused here, before the index is cast to
	// unsigned.
	if (!Key.IsValid() || UserIndex < 0)
	{
		return false;
	}
	const FAnalogInputEvent Event(Key, GetModifierKeys(), uint32(UserIndex), false, 0, 0, AnalogValue);
	if (ProcessAnalogInputEvent(Event))
	{
		return true;
	}
	// Asked only after pre-processors and focused widgets have passed on the value. An empty
	// handler counts as not handling it, which also makes setting an empty one the way to switch
	// it off.
	const FUnhandledAnalogHandler& Handler = UnhandledAnalogHandler();
	return Handler && Handler(Key, UserIndex, AnalogValue);
}

// ---- navigation ----

EUINavigation FSlateApplication::GetNavigationDirectionFromKey(const FKeyEvent& InKeyEvent) const
{
	const FKey Key = InKeyEvent.GetKey();
	if (Key == EKeys::Tab)
	{
		// Shift turns Tab around. The arrow keys, the directional pad and the left stick give the
		// four directions; other keys give Invalid, which ProcessKeyDownEvent takes as no
		// navigation.
		return InKeyEvent.IsShiftDown() ? EUINavigation::Previous : EUINavigation::Next;
	}
	if (Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left || Key == EKeys::Gamepad_LeftStick_Left)
	{
		return EUINavigation::Left;
	}
	if (Key == EKeys::Right || Key == EKeys::Gamepad_DPad_Right || Key == EKeys::Gamepad_LeftStick_Right)
	{
		return EUINavigation::Right;
	}
	if (Key == EKeys::Up || Key == EKeys::Gamepad_DPad_Up || Key == EKeys::Gamepad_LeftStick_Up)
	{
		return EUINavigation::Up;
	}
	if (Key == EKeys::Down || Key == EKeys::Gamepad_DPad_Down || Key == EKeys::Gamepad_LeftStick_Down)
	{
		return EUINavigation::Down;
	}
	return EUINavigation::Invalid;
}

// Lists the widgets below Root that can take the focus, depth first with parents before their
// children. NavigateFromFocus uses this order directly as the Tab order, and for the directions as
// the tie-breaker.
void FSlateApplication::GatherFocusableWidgets(const TSharedRef<SWidget>& Root, TArray<TSharedRef<SWidget>>& OutWidgets) const
{
	TArray<TSharedRef<SWidget>> Stack;
	Stack.Add(Root);
	int32 Guard = 0;
	// The count caps the walk at 100000 widgets, so a loop in the tree cannot keep it running.
	while (Stack.Num() > 0 && Guard++ < 100000)
	{
		const TSharedRef<SWidget> Widget = Stack.Pop();
		// A hidden or disabled widget is skipped together with everything below it, because its
		// children are not put on the stack.
		if (!Widget->GetVisibility().IsVisible() || !Widget->IsEnabled())
		{
			continue;
		}
		// Widgets whose PaintFrame is still 0 are left out, and so is the root itself.
		if (Widget->SupportsKeyboardFocus() && Widget->GetPersistentState().PaintFrame != 0 && Widget != Root)
		{
			OutWidgets.Add(Widget);
		}
		if (FChildren* Children = Widget->GetChildren())
		{
			// Pushed last to first, so they are popped first to last. A root with children A and
			// B, where A holds C, gives A, C, B.
			for (int32 i = Children->Num() - 1; i >= 0; --i)
			{
				Stack.Add(Children->GetChildAt(i));
			}
		}
	}
}

bool FSlateApplication::NavigateToWidget(uint32 UserIndex, const TSharedPtr<SWidget>& NavigationDestination)
{
	FSlateUser* User = FindUser(UserIndex);
	if (!User || !NavigationDestination)
	{
		return false;
	}
	ChangeFocus(*User, NavigationDestination, EFocusCause::Navigation);
	// True when the user has some focus afterwards. That need not be the destination, which may
	// have passed the focus on to another widget.
	return User->GetFocusedWidget() != nullptr;
}

bool FSlateApplication::NavigateFromFocus(uint32 UserIndex, EUINavigation Direction, ENavigationGenesis Genesis)
{
	FSlateUser* User = FindUser(UserIndex);
	if (!User || Direction == EUINavigation::Invalid || Direction == EUINavigation::Num)
	{
		return false;
	}
	const TSharedPtr<SWidget> Focused = User->GetFocusedWidget();
	if (!Focused)
	{
		return false;
	}
	const FWidgetPath FocusPath(Focused);
	const FNavigationEvent NavEvent(ModifierKeys, UserIndex, Direction, Genesis);
	// The focused widget and then its parents may rule on the move. The first Explicit or Stop
	// decides; any other rule passes the question up, and if nobody decides the search below picks
	// the target.
	for (int32 i = FocusPath.Widgets.Num() - 1; i >= 0; --i)
	{
		const FNavigationReply Reply = FocusPath.Widgets[i].Widget->OnNavigation(FocusPath.Widgets[i].Geometry, NavEvent);
		if (Reply.GetBoundaryRule() == EUINavigationRule::Explicit)
		{
			// An explicit rule without a recipient ends in false, as NavigateToWidget refuses
			// null; the search is not tried instead.
			return NavigateToWidget(UserIndex, Reply.GetFocusRecipient());
		}
		if (Reply.GetBoundaryRule() == EUINavigationRule::Stop)
		{
			return false;
		}
	}
	if (!FocusPath.IsValid())
	{
		return false;
	}

	TArray<TSharedRef<SWidget>> Candidates;
	// Starts at the outermost widget of the focused path, so navigation stays within that tree and
	// does not cross to another window.
	GatherFocusableWidgets(FocusPath.Widgets[0].Widget, Candidates);
	if (Candidates.Num() == 0)
	{
		return false;
	}
	if (Direction == EUINavigation::Next || Direction == EUINavigation::Previous)
	{
		int32 Index = INDEX_NONE;
		for (int32 i = 0; i < Candidates.Num(); ++i)
		{
			if (Candidates[i] == Focused.ToSharedRef())
			{
				Index = i;
				break;
			}
		}
		int32 Target;
		if (Index == INDEX_NONE)
		{
			// The focused widget may be missing from the list, for instance when it has been
			// disabled. Next then starts at the first candidate and Previous at the last.
			Target = Direction == EUINavigation::Next ? 0 : Candidates.Num() - 1;
		}
		else
		{
			// Wraps around at both ends. With four candidates, Next from index 3 gives (3 + 1) % 4
			// = 0 and Previous from 0 gives (0 + 3) % 4 = 3. Adding the count less one keeps the
			// left side from going negative, which % would not wrap.
			Target = (Index + (Direction == EUINavigation::Next ? 1 : Candidates.Num() - 1)) % Candidates.Num();
		}
		// True when the focused widget is the only candidate; there is nowhere to go.
		if (Candidates[Target] == Focused.ToSharedRef())
		{
			return false;
		}
		return NavigateToWidget(UserIndex, Candidates[Target]);
	}

	// Directions: the nearest candidate that lies that way (gap along the direction, then the
	// offset across it, counted twice).
	const FSlateRect From = Focused->GetPaintSpaceGeometry().GetRenderBoundingRect();
	const FVector2D FromCenter = From.GetCenter();
	TSharedPtr<SWidget> Best;
	double BestScore = std::numeric_limits<double>::max();
	for (const TSharedRef<SWidget>& Candidate : Candidates)
	{
		if (Candidate == Focused.ToSharedRef())
		{
			continue;
		}
		const FSlateRect To = Candidate->GetPaintSpaceGeometry().GetRenderBoundingRect();
		const FVector2D ToCenter = To.GetCenter();
		double Along = 0.0;
		double Across = 0.0;
		// Along is the gap between the facing edges and Across the distance between the centres
		// sideways. A candidate whose centre does not lie strictly that way is skipped; the
		// continue goes on with the loop, not the switch.
		switch (Direction)
		{
		case EUINavigation::Left:
			Along = From.Left - To.Right;
			Across = FMath::Abs(ToCenter.Y - FromCenter.Y);
			if (ToCenter.X >= FromCenter.X)
			{
				continue;
			}
			break;
		case EUINavigation::Right:
			Along = To.Left - From.Right;
			Across = FMath::Abs(ToCenter.Y - FromCenter.Y);
			if (ToCenter.X <= FromCenter.X)
			{
				continue;
			}
			break;
		case EUINavigation::Up:
			Along = From.Top - To.Bottom;
			Across = FMath::Abs(ToCenter.X - FromCenter.X);
			if (ToCenter.Y >= FromCenter.Y)
			{
				continue;
			}
			break;
		// Only Down gets here: Next and Previous returned earlier, and Invalid and Num were
		// refused at the top.
		default:
			Along = To.Top - From.Bottom;
			Across = FMath::Abs(ToCenter.X - FromCenter.X);
			if (ToCenter.Y <= FromCenter.Y)
			{
				continue;
			}
			break;
		}
		// Overlapping edges give a negative gap, which counts as 0. Going right from an edge at X
		// 100 and a centre at Y 50, a widget at X 120 and centre Y 50 scores 20, while one at X
		// 105 and centre Y 80 scores 5 + 60 = 65, so the aligned one wins.
		const double Score = FMath::Max(0.0, Along) + 2.0 * Across;
		// Strictly less, so on a tie the candidate gathered first is kept.
		if (Score < BestScore)
		{
			BestScore = Score;
			Best = Candidate;
		}
	}
	return Best ? NavigateToWidget(UserIndex, Best) : false;
}

void FSlateApplication::DismissAllMenus()
{
	// Closing a menu may change the list of open ones, so a copy is walked. Its entries are weak:
	// a menu destroyed by the closing of an earlier one is skipped.
	const TArray<TWeakPtr<SMenuAnchor>> Open = SMenuAnchor::GetOpenMenus();
	for (const TWeakPtr<SMenuAnchor>& Menu : Open)
	{
		if (const TSharedPtr<SMenuAnchor> Anchor = Menu.Pin())
		{
			Anchor->SetIsOpen(false);
		}
	}
}

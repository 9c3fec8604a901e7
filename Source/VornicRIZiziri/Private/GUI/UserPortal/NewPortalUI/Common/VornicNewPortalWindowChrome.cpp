/*
 * Stands in for the desktop's title bar when the game window has none: moves the window by
 * dragging, toggles maximise on double click and draws minimise, maximise and close buttons. One
 * question, UsesOSTitleBar, steers it all. Widgets that depend on the answer register through
 * ShowWithoutOSTitleBar in a shared list, and a core ticker re-checks that list every frame, so
 * they follow a window that changes mode while running. The bar runs a drag as press, moves and
 * release under mouse capture, and the controls build their buttons late and poll the window for
 * the maximised state.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/WindowMode.h"
#include "GenericPlatform/GenericWindow.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "InputCoreTypes.h"
#include "Widgets/SWindow.h"

namespace VornicNewPortalWindowChromeImpl
{
	// Held weakly, so being in the list does not keep a widget alive; dead entries are dropped on
	// the next refresh. Shown is the visibility to give back when the portal draws its own chrome.
	struct FFollower
	{
		TWeakObjectPtr<UWidget> Widget;
		ESlateVisibility Shown = ESlateVisibility::Visible;
	};

	// The widgets that show only without the system's title bar, checked once a frame.
	TArray<FFollower>& Followers()
	{
		static TArray<FFollower> List;
		return List;
	}

	// Writes only on a difference, so the per-frame call is cheap while nothing changes. It also
	// means the list owns the visibility of a registered widget: a value set elsewhere is
	// overwritten on the next frame.
	void Apply(const FFollower& Follower, bool bOwnChrome)
	{
		UWidget* Widget = Follower.Widget.Get();
		const ESlateVisibility Wanted = bOwnChrome ? Follower.Shown : ESlateVisibility::Collapsed;
		if (Widget && Widget->GetVisibility() != Wanted)
		{
			Widget->SetVisibility(Wanted);
		}
	}

	void EnsureTicker()
	{
		// The flag is never reset, so however many widgets register, one ticker runs for the whole
		// process.
		static bool bAdded = false;
		if (!bAdded)
		{
			bAdded = true;
			// A delay of 0 fires every frame, and returning true keeps the ticker registered. It
			// cannot live in a widget's own tick, because Slate does not tick a collapsed widget,
			// which then could never show itself again.
			FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicWindowChrome"), 0.f, [](float) {
				FVornicNewPortalWindowChrome::RefreshTitleBarWidgets();
				return true;
			});
		}
	}

	// The window buttons' size and glyph size.
	constexpr float ButtonSize = 34.f;
	constexpr float GlyphSize = 13.f;
}

// Asked of the window rather than answered true for every window: on a desktop with the system's
// window manager, a window shown full screen or started without decorations (-borderless) has no title
// bar and no buttons of the system's, so the mouse could neither move, maximise, minimise nor close
// the viewer; the portal draws those itself then. Every decorated window, and a run with no window,
// answers true and the chrome stays passive.
bool FVornicNewPortalWindowChrome::UsesOSTitleBar()
{
	// Full screen is settled before the window is looked up, so it answers false even when there
	// is no window.
	if (FWindowMode::IsFullscreen(FWindowMode::Get()))
	{
		return false;
	}
	const TSharedPtr<SWindow> Window = GameWindow();
	return !Window.IsValid() || Window->HasOSWindowBorder();
}

bool FVornicNewPortalWindowChrome::IsMaximized()
{
	const TSharedPtr<SWindow> Window = GameWindow();
	return Window.IsValid() && Window->IsWindowMaximized();
}

// Null while there is no engine or game viewport, as in a run without a window; callers test the
// result before using it.
TSharedPtr<SWindow> FVornicNewPortalWindowChrome::GameWindow()
{
	return GEngine && GEngine->GameViewport ? GEngine->GameViewport->GetWindow() : nullptr;
}

TSharedPtr<FGenericWindow> FVornicNewPortalWindowChrome::NativeWindow()
{
	const TSharedPtr<SWindow> Window = GameWindow();
	return Window.IsValid() ? Window->GetNativeWindow() : nullptr;
}

void FVornicNewPortalWindowChrome::Minimize()
{
	if (const TSharedPtr<SWindow> Window = GameWindow())
	{
		Window->Minimize();
	}
}

void FVornicNewPortalWindowChrome::ToggleMaximized()
{
	if (const TSharedPtr<SWindow> Window = GameWindow())
	{
		if (Window->IsWindowMaximized())
		{
			Window->Restore();
		}
		else
		{
			Window->Maximize();
		}
	}
}

// Register a widget once, since each call appends an entry without looking for an earlier one. The
// visibility is applied at once, so the widget does not show wrongly until the first tick.
void FVornicNewPortalWindowChrome::ShowWithoutOSTitleBar(UWidget* Widget, ESlateVisibility Shown)
{
	using namespace VornicNewPortalWindowChromeImpl;
	if (!Widget)
	{
		return;
	}
	EnsureTicker();
	FFollower& Follower = Followers().AddDefaulted_GetRef();
	Follower.Widget = Widget;
	Follower.Shown = Shown;
	Apply(Follower, !UsesOSTitleBar());
}

void FVornicNewPortalWindowChrome::RefreshTitleBarWidgets()
{
	using namespace VornicNewPortalWindowChromeImpl;
	TArray<FFollower>& List = Followers();
	// Pruned before the empty test, so once the last widget is gone the tick ends here without
	// asking the window anything.
	List.RemoveAll([](const FFollower& Follower) { return !Follower.Widget.IsValid(); });
	if (List.IsEmpty())
	{
		return;
	}
	const bool bOwnChrome = !UsesOSTitleBar();
	for (const FFollower& Follower : List)
	{
		Apply(Follower, bOwnChrome);
	}
}

// Chrome bar ---------------------------------------------------------------------------------------

UVornicNewPortalWindowChromeBar::UVornicNewPortalWindowChromeBar()
{
	// A user widget starts as SelfHitTestInvisible, which lets presses pass through it; the bar
	// must be hit-testable itself to receive them.
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalWindowChromeBar::NativeConstruct()
{
	Super::NativeConstruct();
}

bool UVornicNewPortalWindowChromeBar::CanMoveWindow() const
{
	// The full screen test is needed beside the first one: UsesOSTitleBar answers false in full
	// screen too, and there the window must stay put. A true result also promises a valid native
	// window, which the press handler relies on.
	return !FVornicNewPortalWindowChrome::UsesOSTitleBar() && !FWindowMode::IsFullscreen(FWindowMode::Get())
		&& FVornicNewPortalWindowChrome::NativeWindow().IsValid();
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	// With the system's title bar (or full screen) the desktop moves the window, or nothing does.
	if (InMouseEvent.GetEffectingButton() == EKeys::LeftMouseButton && CanMoveWindow() && IsInDragRegion(InMouseEvent))
	{
		const TSharedPtr<FGenericWindow> Window = FVornicNewPortalWindowChrome::NativeWindow();
		bDragging = true;
		// The grip point inside the window, kept for the whole drag. With the cursor at (500, 310)
		// and the window at (400, 300) it is (100, 10); a move to (620, 330) then puts the window
		// at (520, 320).
		DragOffset = FVector2D(Window->GetCursorPosition() - Window->GetPosition());
		// Without capture the moves and the release would go elsewhere as soon as the pointer left
		// the bar, and the drag would not end.
		return FReply::Handled().CaptureMouse(TakeWidget());
	}
	return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (bDragging && InMouseEvent.GetEffectingButton() == EKeys::LeftMouseButton)
	{
		EndDrag();
		return FReply::Handled().ReleaseMouseCapture();
	}
	return Super::NativeOnMouseButtonUp(InGeometry, InMouseEvent);
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (!bDragging)
	{
		return Super::NativeOnMouseMove(InGeometry, InMouseEvent);
	}
	const TSharedPtr<FGenericWindow> Window = FVornicNewPortalWindowChrome::NativeWindow();
	// The window can go away in mid-drag, so it is fetched anew on each move and the capture is
	// given back if it is gone.
	if (!Window.IsValid())
	{
		EndDrag();
		return FReply::Handled().ReleaseMouseCapture();
	}
	const FVector2D Cursor(Window->GetCursorPosition());
	if (FVornicNewPortalWindowChrome::IsMaximized())
	{
		// The window comes back to its own size under the cursor, held at the same fraction of its
		// width and at most 40 below its top.
		const FIntPoint Position = Window->GetPosition();
		const FIntPoint Size = Window->GetSize();
		// For a maximised window at 0, 1920 wide, with the cursor at 1440, this is 0.75. If the
		// restored width is 1000, the new offset is 750 and the left edge lands at 690, still
		// under the cursor. The 0.5 avoids dividing by a zero width.
		const double Fraction = Size.X > 1 ? FMath::Clamp((Cursor.X - Position.X) / double(Size.X), 0.0, 1.0) : 0.5;
		// Position and size have to be read before this call, since restoring changes both.
		if (const TSharedPtr<SWindow> Game = FVornicNewPortalWindowChrome::GameWindow())
		{
			Game->Restore();
		}
		const FIntPoint Restored = Window->GetRestoredSize();
		DragOffset = FVector2D(Fraction * Restored.X, FMath::Min(DragOffset.Y, 40.0));
	}
	const FVector2D TopLeft = Cursor - DragOffset;
	Window->MoveWindowTo(FMath::RoundToInt(TopLeft.X), FMath::RoundToInt(TopLeft.Y));
	return FReply::Handled();
}

// Slate sends the second press of a double click here instead of to the button-down handler, so it
// starts no drag. Any drag state is cleared first, so a later move cannot pull the window along
// after the toggle.
FReply UVornicNewPortalWindowChromeBar::NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() == EKeys::LeftMouseButton && CanMoveWindow() && IsInDragRegion(InMouseEvent))
	{
		EndDrag();
		FVornicNewPortalWindowChrome::ToggleMaximized();
		return FReply::Handled().ReleaseMouseCapture();
	}
	return Super::NativeOnMouseButtonDoubleClick(InGeometry, InMouseEvent);
}

void UVornicNewPortalWindowChromeBar::EndDrag()
{
	bDragging = false;
	DragOffset = FVector2D::ZeroVector;
}

void UVornicNewPortalWindowDragStrip::BuildLayout()
{
	if (UBorder* Strip = NewWidget<UBorder>())
	{
		Strip->SetBrush(FVornicNewPortalStyle::Empty());
		Strip->SetPadding(FMargin(0.f));
		WidgetTree->RootWidget = Strip;
	}
}

// Window controls ----------------------------------------------------------------------------------

void UVornicNewPortalWindowControls::BuildLayout()
{
	Row = NewWidget<UHorizontalBox>(TEXT("WindowControlsRow"));
	WidgetTree->RootWidget = Row;
	if (!FVornicNewPortalWindowChrome::UsesOSTitleBar())
	{
		EnsureButtons();
	}
	// Collapsed with the system's title bar; the buttons come when the controls first show.
	FVornicNewPortalWindowChrome::ShowWithoutOSTitleBar(this, ESlateVisibility::SelfHitTestInvisible);
}

void UVornicNewPortalWindowControls::EnsureButtons()
{
	// CloseButton, made last, marks the row as built. That lets NativeTick call this every frame
	// and have it do nothing after the first time.
	if (!Row || CloseButton)
	{
		return;
	}
	TWeakObjectPtr<UVornicNewPortalWindowControls> WeakThis(this);
	// HoverFill left unset clears the override, so the button keeps its normal hover look.
	auto Make = [this](const TCHAR* Name, const TCHAR* Glyph, const FString& Tooltip, TOptional<FLinearColor> HoverFill = {})
	{
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
		if (Button)
		{
			Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, VornicNewPortalWindowChromeImpl::ButtonSize, VornicNewPortalWindowChromeImpl::GlyphSize,
				Tooltip);
			Button->HoverFillOverride = HoverFill;
			AddTo(Row, Button, HAlign_Fill, VAlign_Center);
		}
		return Button;
	};
	MinimizeButton = Make(TEXT("WindowMinimize"), TEXT("minus"), VornicNewPortalLoc(TEXT("Minimize"), TEXT("Minimize")));
	MaximizeButton = Make(TEXT("WindowMaximize"), TEXT("square"), VornicNewPortalLoc(TEXT("Maximize"), TEXT("Maximize")));
	// Flat like its neighbours, red under the pointer: the one button that ends the viewer.
	CloseButton = Make(TEXT("WindowClose"), TEXT("x"), VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), FVornicNewPortalStyle::RedA(0.85f));
	if (MinimizeButton)
	{
		MinimizeButton->OnClicked.AddWeakLambda(this, []() { FVornicNewPortalWindowChrome::Minimize(); });
	}
	if (MaximizeButton)
	{
		MaximizeButton->OnClicked.AddWeakLambda(this, []() { FVornicNewPortalWindowChrome::ToggleMaximized(); });
	}
	if (CloseButton)
	{
		// Closing is only announced here; whoever listens to OnCloseRequested decides what happens
		// to the window.
		CloseButton->OnClicked.AddWeakLambda(this, [WeakThis]() {
			if (UVornicNewPortalWindowControls* Self = WeakThis.Get())
			{
				Self->OnCloseRequested.Broadcast();
			}
		});
	}
	// Forced, because bLastMaximized may already equal the window's state, and the early return
	// would then leave the square on a maximised window.
	RefreshMaximizeIcon(true);
}

void UVornicNewPortalWindowControls::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// With the system's title bar at start the row is still empty. A collapsed widget gets no
	// tick, so this first runs once the controls have been shown.
	EnsureButtons();
	// A window shown full screen is neither maximised nor restored.
	if (MaximizeButton)
	{
		const ESlateVisibility Wanted = FWindowMode::IsFullscreen(FWindowMode::Get()) ? ESlateVisibility::Collapsed : ESlateVisibility::Visible;
		if (MaximizeButton->GetVisibility() != Wanted)
		{
			MaximizeButton->SetVisibility(Wanted);
		}
	}
	RefreshMaximizeIcon(false);
}

// Polled rather than set by the button's click, because the state also changes in other ways, such
// as dragging a maximised window off or double-clicking the bar. Configure runs only on a change
// or when forced.
void UVornicNewPortalWindowControls::RefreshMaximizeIcon(bool bForce)
{
	if (!MaximizeButton)
	{
		return;
	}
	const bool bMaximized = FVornicNewPortalWindowChrome::IsMaximized();
	if (!bForce && bMaximized == bLastMaximized)
	{
		return;
	}
	bLastMaximized = bMaximized;
	if (bMaximized)
	{
		// The 34 and 13 here and below must stay equal to ButtonSize and GlyphSize, or the button
		// changes size on its first toggle.
		MaximizeButton->Configure(TEXT("copy"), EVornicNewPortalIconButtonVariant::Ghost, 34.f, 13.f, VornicNewPortalLoc(TEXT("Restore"), TEXT("Restore")));
	}
	else
	{
		MaximizeButton->Configure(TEXT("square"), EVornicNewPortalIconButtonVariant::Ghost, 34.f, 13.f, VornicNewPortalLoc(TEXT("Maximize"), TEXT("Maximize")));
	}
}

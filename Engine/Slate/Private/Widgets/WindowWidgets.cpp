// Windows, virtual windows, the viewport widget and menu anchors.
#include "Framework/Application/SlateApplication.h"
#include "Layout/ArrangedChildren.h"
#include "Layout/LayoutUtils.h"
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/Input/SMenuAnchor.h"
#include "Widgets/SViewport.h"
#include "Widgets/SWindow.h"

DEFINE_LOG_CATEGORY_STATIC(LogSlateWindow, Log, All);

namespace
{
	// Numbers the frames when a window is painted without an application, so each paint still gets
	// a new number.
	uint64 GStandalonePaintFrame = 0;

	// Open menus in the order they opened.
	TArray<TWeakPtr<SMenuAnchor>>& OpenMenus()
	{
		// Weak entries, so being listed doesn't keep an anchor alive; readers must pin them and
		// expect some to have expired.
		static TArray<TWeakPtr<SMenuAnchor>> Menus;
		return Menus;
	}
}

// ---- SWindow ----

SWindow::SWindow() = default;

SWindow::~SWindow() = default;

void SWindow::Construct(const FArguments& InArgs)
{
	Title = InArgs._Title;
	ScreenPosition = InArgs._ScreenPosition.ContainsNaN() ? FVector2D(0.0, 0.0) : InArgs._ScreenPosition;
	bIsVirtual = InArgs._IsVirtual;
	bIsFocusable = InArgs._IsFocusable;
	// Goes through Resize so that the first size meets the same limits as later ones.
	Resize(InArgs._ClientSize);
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

void SWindow::SetContent(TSharedRef<SWidget> InContent)
{
	ChildSlot.AttachWidget(InContent);
}

// A size with NaN is ignored and the old one stays; otherwise each side is held between 0 and a
// million.
void SWindow::Resize(FVector2D NewClientSize)
{
	if (NewClientSize.ContainsNaN())
	{
		return;
	}
	ClientSize = FVector2D(FMath::Clamp(NewClientSize.X, 0.0, 1.0e6), FMath::Clamp(NewClientSize.Y, 0.0, 1.0e6));
}

void SWindow::MoveWindowTo(FVector2D NewPosition)
{
	if (!NewPosition.ContainsNaN())
	{
		ScreenPosition = NewPosition;
	}
}

void SWindow::SetDPIScaleFactor(float InDPIScale)
{
	if (!FMath::IsFinite(InDPIScale) || InDPIScale <= 0.f)
	{
		// One flag serves all windows, so the warning appears once per run even if a bad factor
		// arrives every frame.
		static bool bTold = false;
		if (!bTold)
		{
			bTold = true;
			UE_LOG(LogSlateWindow, Warning, TEXT("A window DPI factor of %f was refused; the window keeps %f"), InDPIScale, DPIScale);
		}
		return;
	}
	DPIScale = InDPIScale;
}

// Returns a finite scale above zero as long as DPIScale is one, which SetDPIScaleFactor sees to;
// the geometry code divides by it. A content scale that is unusable falls back to the DPI factor.
float SWindow::GetContentLayoutScale() const
{
	if (ContentLayoutScale.IsBound() || ContentLayoutScale.IsSet())
	{
		const float Scale = ContentLayoutScale.Get();
		if (FMath::IsFinite(Scale) && Scale > 0.f)
		{
			return Scale;
		}
	}
	return DPIScale;
}

FGeometry SWindow::GetWindowGeometryInScreen() const
{
	const float Scale = GetContentLayoutScale();
	// The local size is the client size divided by the scale: 1280 wide at scale 2 is laid out as
	// 640 units and covers 1280 again on screen.
	return FGeometry::MakeRoot(ClientSize / double(Scale), FSlateLayoutTransform(Scale, ScreenPosition));
}

FGeometry SWindow::GetWindowGeometryInWindow() const
{
	return GetWindowGeometryInScreen();
}

// Measures and paints the whole tree, then deferred menus, then the tooltip, and starts over if
// the layout changed on the way.
void SWindow::PaintWindow(double CurrentTime, float DeltaTime, bool bTickWidgets)
{
	// Taken once, outside the loop, so repeated passes count as the same frame.
	const uint64 Frame = FSlateApplication::IsInitialized() ? FSlateApplication::Get().BeginPaintFrame() : ++GStandalonePaintFrame;
	LastPaintFrame = Frame;
	const FGeometry WindowGeometry = GetWindowGeometryInScreen();
	const FSlateRect Culling = WindowGeometry.GetLayoutBoundingRect();
	// Texts that wrap at the width they are given settle in a second pass (a third at most).
	for (int32 Pass = 0; Pass < 3; ++Pass)
	{
		// Lowered before measuring, so a raised flag at the end of the pass means that this pass
		// changed the layout.
		GSlateLayoutChanged = false;
		SlatePrepass(WindowGeometry.Scale);
		// The draw list and hit-test grid are emptied on every pass, or the results of an
		// abandoned pass would remain beside the new ones.
		ElementList.ResetElementList();
		ElementList.SetWindowSize(ClientSize);
		HittestGrid.Clear();
		FPaintArgs Args(nullptr, HittestGrid, ScreenPosition, CurrentTime, DeltaTime);
		// Widgets tick in the first pass only; otherwise animations would advance two or three
		// times in one frame.
		Args.SetTickWidgets(bTickWidgets && Pass == 0);
		Args.SetPaintFrame(Frame);
		const int32 Layer = Paint(Args, WindowGeometry, Culling, ElementList, 0, FWidgetStyle(), true);
		// Menus queued while painting come after the whole tree and start from its top layer; the
		// tooltip goes one above them.
		const int32 TopLayer = ElementList.PaintDeferred(Args, Layer, Culling);
		PaintToolTip(Args, WindowGeometry, Culling, TopLayer + 1);
		if (!GSlateLayoutChanged)
		{
			break;
		}
	}
	// The third pass may end with the flag still raised, so it is lowered before leaving.
	GSlateLayoutChanged = false;
}

void SWindow::PaintToolTip(const FPaintArgs& Args, const FGeometry& WindowGeometry, const FSlateRect& Culling, int32 LayerId)
{
	FVector2D At;
	const TSharedPtr<SWidget> ToolTip = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetToolTipForWindow(*this, At) : nullptr;
	if (!ToolTip)
	{
		return;
	}
	// Below and right of the cursor, kept inside the window.
	const double Scale = WindowGeometry.Scale;
	// The tooltip isn't part of the window's own tree, so the window's measuring pass doesn't
	// cover it.
	ToolTip->SlatePrepass(float(Scale));
	const FVector2D Size = ToolTip->GetDesiredSize();
	const FVector2D Room = ClientSize / Scale;
	FVector2D Local = At / Scale;
	// The limit of 0 is applied last, so a tooltip wider than the window keeps its left edge
	// visible. With 300 units of room and a width of 120, a position of 250 becomes 180.
	Local.X = FMath::Max(0.0, FMath::Min(Local.X, Room.X - Size.X));
	Local.Y = FMath::Max(0.0, FMath::Min(Local.Y, Room.Y - Size.Y));
	ToolTip->Paint(Args.WithNewParent(this), WindowGeometry.MakeChild(Local, Size), Culling, ElementList, LayerId, FWidgetStyle(), true);
}

void SVirtualWindow::Construct(const FArguments& InArgs)
{
	SWindow::Construct(SWindow::FArguments().ClientSize(InArgs._Size).IsVirtual(true).IsFocusable(InArgs._IsFocusable));
}

// ---- SViewport ----

SViewport::SViewport() : ViewportSize(FVector2D(320.0, 240.0)) {}

void SViewport::Construct(const FArguments& InArgs)
{
	ViewportSize = InArgs._ViewportSize;
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

// A null pointer empties the viewport.
void SViewport::SetContent(TSharedPtr<SWidget> InContent)
{
	if (InContent)
	{
		ChildSlot.AttachWidget(InContent.ToSharedRef());
	}
	else
	{
		ChildSlot.DetachWidget();
	}
}

FVector2D SViewport::ComputeDesiredSize(float) const
{
	const FVector2D Size = ViewportSize.Get();
	// A bound size can return anything, so NaN gives an empty size and negative sides become 0.
	return Size.ContainsNaN() ? FVector2D(0.0, 0.0) : FVector2D(FMath::Max(0.0, Size.X), FMath::Max(0.0, Size.Y));
}

// ---- SMenuAnchor ----

SMenuAnchor::SMenuAnchor() : Children(this), MenuContent(SNullWidget::NullWidget), Placement(MenuPlacement_BelowAnchor) {}

SMenuAnchor::~SMenuAnchor()
{
	// While the anchor is being destroyed its weak entry can no longer be pinned, so the validity
	// test is what removes it.
	OpenMenus().RemoveAll([this](const TWeakPtr<SMenuAnchor>& W) { return !W.IsValid() || W.Pin().Get() == this; });
}

void SMenuAnchor::Construct(const FArguments& InArgs)
{
	// Slot 0 holds the anchor's content, and slot 1 exists only while a menu is open. The other
	// methods rely on this order.
	Children.Add(new FSimpleSlot());
	Children[0].AttachWidget(InArgs._Content.Widget);
	MenuContent = InArgs._MenuContent;
	OnGetMenuContent = InArgs._OnGetMenuContent;
	OnMenuOpenChanged = InArgs._OnMenuOpenChanged;
	Placement = InArgs._Placement;
	bFitInWindow = InArgs._FitInWindow;
}

void SMenuAnchor::SetContent(TSharedRef<SWidget> InContent)
{
	if (Children.Num() == 0)
	{
		Children.Add(new FSimpleSlot());
	}
	Children[0].AttachWidget(InContent);
}

void SMenuAnchor::SetMenuContent(TSharedRef<SWidget> InMenuContent)
{
	MenuContent = InMenuContent;
}

// Drops expired anchors first, then returns the live list by reference. Opening or closing a menu
// changes that list, so copy it before doing either in a loop.
const TArray<TWeakPtr<SMenuAnchor>>& SMenuAnchor::GetOpenMenus()
{
	OpenMenus().RemoveAll([](const TWeakPtr<SMenuAnchor>& W) { return !W.IsValid(); });
	return OpenMenus();
}

void SMenuAnchor::SetIsOpen(bool InIsOpen, bool bFocusMenu, int32 FocusUserIndex)
{
	// Asking for the present state does nothing, so listeners hear of real changes only.
	if (InIsOpen == bIsOpen)
	{
		return;
	}
	if (InIsOpen)
	{
		// The callback is asked at each opening and takes precedence over the fixed content.
		TSharedRef<SWidget> Menu = OnGetMenuContent.IsBound() ? OnGetMenuContent.Execute() : MenuContent;
		// With nothing to show the anchor stays closed and listeners aren't told.
		if (SNullWidget::IsNullWidget(&Menu.Get()))
		{
			return;
		}
		MenuWidget = Menu;
		// Set before focus moves and listeners run, so code they call back into already sees the
		// menu as open.
		bIsOpen = true;
		// Any leftover menu slot is removed so that the new one lands at index 1.
		while (Children.Num() > 1)
		{
			Children.RemoveAt(Children.Num() - 1);
		}
		Children.Add(new FSimpleSlot());
		Children[1].AttachWidget(Menu);
		OpenMenus().Add(StaticCastSharedRef<SMenuAnchor>(AsShared()));
		if (bFocusMenu && FSlateApplication::IsInitialized() && Menu->SupportsKeyboardFocus())
		{
			FSlateApplication::Get().SetUserFocus(uint32(FMath::Max(0, FocusUserIndex)), Menu, EFocusCause::SetDirectly);
		}
	}
	else
	{
		bIsOpen = false;
		while (Children.Num() > 1)
		{
			Children.RemoveAt(Children.Num() - 1);
		}
		MenuWidget.Reset();
		OpenMenus().RemoveAll([this](const TWeakPtr<SMenuAnchor>& W) { return !W.IsValid() || W.Pin().Get() == this; });
	}
	// Comes last, when the slots and the list of open menus already match the new state.
	OnMenuOpenChanged.ExecuteIfBound(bIsOpen);
}

void SMenuAnchor::DismissMenusNotInPath(const FWidgetPath& PressedPath)
{
	// A copy, because SetIsOpen(false) removes entries from the live list during the walk.
	const TArray<TWeakPtr<SMenuAnchor>> Menus = GetOpenMenus();
	for (const TWeakPtr<SMenuAnchor>& Weak : Menus)
	{
		// The pinned pointer keeps the anchor alive while its own close callback runs.
		const TSharedPtr<SMenuAnchor> Anchor = Weak.Pin();
		// A menu stays open when its anchor is in the pressed path, so a press on the anchor
		// itself doesn't close it here.
		if (Anchor && !PressedPath.ContainsWidget(Anchor.Get()))
		{
			Anchor->SetIsOpen(false);
		}
	}
}

// The open menu doesn't count, so opening it leaves the surrounding layout as it is.
FVector2D SMenuAnchor::ComputeDesiredSize(float) const
{
	if (Children.Num() == 0 || Children[0].GetWidget()->GetVisibility() == EVisibility::Collapsed)
	{
		return FVector2D(0.0, 0.0);
	}
	return Children[0].GetWidget()->GetDesiredSize();
}

void SMenuAnchor::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	if (Children.Num() > 0)
	{
		// The menu's slot is left out on purpose: OnPaint queues the menu with a geometry of its
		// own.
		ArrangeSingleChild(AllottedGeometry, ArrangedChildren, Children[0]);
	}
}

// Picks an offset from the anchor's top left corner in local units, then moves the result if it
// leaves the window. The starting values already mean below the anchor with left edges level.
FGeometry SMenuAnchor::ComputeMenuGeometry(const FGeometry& AnchorGeometry) const
{
	const FVector2D Anchor = AnchorGeometry.GetLocalSize();
	const FVector2D Menu = MenuWidget ? MenuWidget->GetDesiredSize() : FVector2D(0.0, 0.0);
	FVector2D Offset(0.0, Anchor.Y);
	FVector2D Size = Menu;
	switch (Placement.Get())
	{
	case MenuPlacement_CenteredBelowAnchor:
		Offset = FVector2D((Anchor.X - Menu.X) * 0.5, Anchor.Y);
		break;
	case MenuPlacement_BelowRightAnchor:
		Offset = FVector2D(Anchor.X - Menu.X, Anchor.Y);
		break;
	case MenuPlacement_ComboBox:
		// At least as wide as the anchor: a 120-wide menu under a 200-wide anchor becomes 200,
		// while a 260-wide one keeps its width.
		Size.X = FMath::Max(Anchor.X, Menu.X);
		break;
	case MenuPlacement_ComboBoxRight:
		Size.X = FMath::Max(Anchor.X, Menu.X);
		// Uses the widened size to keep the right edges level: a menu of 260 on an anchor of 200
		// starts at -60, a narrower one at 0.
		Offset = FVector2D(Anchor.X - Size.X, Anchor.Y);
		break;
	case MenuPlacement_MenuRight:
		Offset = FVector2D(Anchor.X, 0.0);
		break;
	case MenuPlacement_AboveAnchor:
		Offset = FVector2D(0.0, -Menu.Y);
		break;
	case MenuPlacement_CenteredAboveAnchor:
		Offset = FVector2D((Anchor.X - Menu.X) * 0.5, -Menu.Y);
		break;
	case MenuPlacement_AboveRightAnchor:
		Offset = FVector2D(Anchor.X - Menu.X, -Menu.Y);
		break;
	case MenuPlacement_MenuLeft:
		Offset = FVector2D(-Menu.X, 0.0);
		break;
	case MenuPlacement_Center:
		Offset = (Anchor - Menu) * 0.5;
		break;
	case MenuPlacement_RightLeftCenter:
		Offset = FVector2D(Anchor.X, (Anchor.Y - Menu.Y) * 0.5);
		break;
	case MenuPlacement_MatchBottomLeft:
		Offset = FVector2D(0.0, Anchor.Y - Menu.Y);
		break;
	default:
		break;
	}
	FGeometry Result = AnchorGeometry.MakeChild(Size, FSlateLayoutTransform(Offset));
	if (bFitInWindow)
	{
		// Kept inside the anchor's window where it fits.
		if (const TSharedPtr<SWindow> Window = FindParentWindow())
		{
			const FSlateRect WindowRect = Window->GetClientRectInScreen();
			const FSlateRect MenuRect = Result.GetLayoutBoundingRect();
			FVector2D Shift(0.0, 0.0);
			if (MenuRect.Right > WindowRect.Right)
			{
				Shift.X = WindowRect.Right - MenuRect.Right;
			}
			// Tested with the first shift applied, and replaces it instead of adding to it. A menu
			// wider than the window therefore lines up with the left edge; the top edge wins in
			// the same way below.
			if (MenuRect.Left + Shift.X < WindowRect.Left)
			{
				Shift.X = WindowRect.Left - MenuRect.Left;
			}
			if (MenuRect.Bottom > WindowRect.Bottom)
			{
				Shift.Y = WindowRect.Bottom - MenuRect.Bottom;
			}
			if (MenuRect.Top + Shift.Y < WindowRect.Top)
			{
				Shift.Y = WindowRect.Top - MenuRect.Top;
			}
			if (!Shift.IsZero() && AnchorGeometry.Scale > 0.f)
			{
				// The shift was measured on screen and the offset is local, hence the division:
				// 100 too far right at scale 2 moves the offset by -50.
				Result = AnchorGeometry.MakeChild(Size, FSlateLayoutTransform(Offset + Shift / double(AnchorGeometry.Scale)));
			}
		}
	}
	return Result;
}

int32 SMenuAnchor::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const int32 Layer = SPanel::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
	if (bIsOpen && MenuWidget)
	{
		FSlateWindowElementList::FDeferredPaint Deferred;
		Deferred.Widget = MenuWidget;
		Deferred.Geometry = ComputeMenuGeometry(AllottedGeometry);
		Deferred.WidgetStyle = InWidgetStyle;
		Deferred.bParentEnabled = bParentEnabled;
		// Painting is put off until PaintWindow has drawn the whole tree, so the menu covers
		// widgets painted after its anchor.
		OutDrawElements.QueueDeferredPainting(MoveTemp(Deferred));
	}
	// The menu's layers aren't included, as it is given its own when the queue is painted.
	return Layer;
}

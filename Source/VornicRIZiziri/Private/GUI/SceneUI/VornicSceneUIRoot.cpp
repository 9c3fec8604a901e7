/*
 * Lays out the scene's on-screen controls on one canvas and slides them in and out. BuildLayout
 * creates the child widgets, pins them to the screen edges and routes their clicks to
 * SetUIVisible, ShowPanel or an outgoing broadcast. Those two methods update the shared state
 * (bUIVisible, CurrentTool, bChromeOnly) first and then hand the motion to StartTween in the base
 * class, whose tick plays it. An input preprocessor, registered between construct and destruct,
 * flips the same visibility state on a middle click.
 */
#include "GUI/SceneUI/VornicSceneUIRoot.h"

#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/SizeBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIMiddleMouseToggle.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/Tour/VornicTourAnchors.h"

// Render offsets for the hidden pose, added to the slot position. The bar is 56 high at the top
// edge, so -72 leaves its lower edge at -16, out of view.
const FVector2D UVornicSceneUIRoot::SceneUITopBarHidden(0.0, -72.0);
const FVector2D UVornicSceneUIRoot::SceneUIRailHidden(-110.0, 0.0);
const FVector2D UVornicSceneUIRoot::SceneUIStackHidden(110.0, 0.0);
const FVector2D UVornicSceneUIRoot::SceneUIDockHidden(0.0, 120.0);
// The panel host starts at x 92 and is 340 wide, so its right edge is at 432; moving it by -460
// puts that edge at -28, past the left side.
const FVector2D UVornicSceneUIRoot::SceneUIPanelHidden(-460.0, 0.0);
const FVector2D UVornicSceneUIRoot::SceneUIPanelIn(-14.0, 0.0);

void UVornicSceneUIRoot::BuildLayout()
{
	// The root ignores the pointer while its children stay clickable. HitTestInvisible would
	// switch the children off as well.
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UCanvasPanel* Canvas = NewWidget<UCanvasPanel>(TEXT("SceneUIRootCanvas"));
	if (!Canvas)
	{
		return;
	}
	// The scene shows between the chrome: the canvas itself takes no pointer.
	Canvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	// GetRootCanvas finds the canvas through this field, so toasts, popups and the height limit
	// depend on it being set.
	WidgetTree->RootWidget = Canvas;
	TWeakObjectPtr<UVornicSceneUIRoot> WeakThis(this);

	TopBar = CreateWidget<UVornicSceneUITopBar>(this, UVornicSceneUITopBar::StaticClass(), TEXT("SceneUITopBarWidget"));
	if (TopBar)
	{
		TopBar->OnHideUIClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUIRoot* Self = WeakThis.Get())
			{
				Self->SetUIVisible(false, true);
			}
		});
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(TopBar))
		{
			// Stretched across the width but not down the height, so the margin's last value is
			// the bar's height, not a gap.
			Slot->SetAnchors(FAnchors(0.f, 0.f, 1.f, 0.f));
			Slot->SetOffsets(FMargin(0.f, 0.f, 0.f, 56.f));
		}
	}

	ToolRail = CreateWidget<UVornicSceneUIToolRail>(this, UVornicSceneUIToolRail::StaticClass(), TEXT("SceneUIToolRailWidget"));
	if (ToolRail)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneTools, ToolRail);
		ToolRail->OnToolClicked.AddWeakLambda(this, [WeakThis](EVornicSceneUITool Tool)
		{
			if (UVornicSceneUIRoot* Self = WeakThis.Get())
			{
				Self->ShowPanel(Tool, true);
			}
		});
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(ToolRail))
		{
			Slot->SetAnchors(FAnchors(0.f, 0.f));
			Slot->SetAutoSize(true);
			// 72 is the bar's 56 plus a gap of 16. The action stack and the panel host use the
			// same top line.
			Slot->SetPosition(FVector2D(16.0, 72.0));
		}
	}

	ActionStack = CreateWidget<UVornicSceneUIActionStack>(this, UVornicSceneUIActionStack::StaticClass(), TEXT("SceneUIActionStackWidget"));
	if (ActionStack)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneActions, ActionStack);
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(ActionStack))
		{
			Slot->SetAnchors(FAnchors(1.f, 0.f));
			// Alignment 1.0 makes the position refer to the right edge, so the 16 gap holds
			// whatever width auto-size gives.
			Slot->SetAlignment(FVector2D(1.0, 0.0));
			Slot->SetAutoSize(true);
			Slot->SetPosition(FVector2D(-16.0, 72.0));
		}
	}

	// The panel host beside the rail: one switcher page per tool, in ToolPageIndex order.
	PanelHost = NewWidget<USizeBox>(TEXT("SceneUIPanelHost"));
	PanelSwitcher = NewWidget<UWidgetSwitcher>(TEXT("SceneUIPanelSwitcher"));
	if (PanelHost && PanelSwitcher)
	{
		PanelHost->SetWidthOverride(340.f);
		PanelHost->AddChild(PanelSwitcher);
		// The panels must exist before they are collected below. A panel that could not be made is
		// skipped, which moves later pages down: without Environment, Material is page 1, not 2.
		// ShowPanel therefore selects a page by widget, not by index.
		CreateToolPanels(false);
		TArray<UVornicNewPortalWidget*> Panels;
		GetToolPanelWidgets(Panels);
		for (UVornicNewPortalWidget* Panel : Panels)
		{
			PanelSwitcher->AddChild(Panel);
		}
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(PanelHost))
		{
			Slot->SetAnchors(FAnchors(0.f, 0.f));
			Slot->SetAutoSize(true);
			Slot->SetPosition(FVector2D(92.0, 72.0));
		}
		PanelHost->SetVisibility(ESlateVisibility::Collapsed);
	}

	ModeDock = CreateWidget<UVornicSceneUIModeDock>(this, UVornicSceneUIModeDock::StaticClass(), TEXT("SceneUIModeDockWidget"));
	if (ModeDock)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneModes, ModeDock);
		ModeDock->OnModeSelected.AddWeakLambda(this, [WeakThis](EVornicSceneUIInteractionMode Mode)
		{
			if (UVornicSceneUIRoot* Self = WeakThis.Get())
			{
				// ModeIndicator is created further down, so it is looked up when the event fires,
				// not captured here.
				if (Self->ModeIndicator)
				{
					Self->ModeIndicator->SetMode(Mode);
				}
				Self->OnInteractionModeSelected.Broadcast(Mode);
			}
		});
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(ModeDock))
		{
			Slot->SetAnchors(FAnchors(0.5f, 1.f));
			// The position refers to the dock's bottom centre, which keeps it centred at any width
			// and 22 above the lower edge.
			Slot->SetAlignment(FVector2D(0.5, 1.0));
			Slot->SetAutoSize(true);
			Slot->SetPosition(FVector2D(0.0, -22.0));
		}
	}

	ModeIndicator = CreateWidget<UVornicSceneUIModeIndicator>(this, UVornicSceneUIModeIndicator::StaticClass(), TEXT("SceneUIModeIndicatorWidget"));
	if (ModeIndicator)
	{
		ModeIndicator->OnClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUIRoot* Self = WeakThis.Get())
			{
				Self->SetUIVisible(true, true);
			}
		});
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(ModeIndicator))
		{
			Slot->SetAnchors(FAnchors(0.f, 0.f));
			Slot->SetAutoSize(true);
			Slot->SetPosition(FVector2D(20.0, 20.0));
		}
		ModeIndicator->SetVisibility(ESlateVisibility::Collapsed);
	}
}

void UVornicSceneUIRoot::NativeConstruct()
{
	Super::NativeConstruct();
	// A widget can be constructed again after a destruct; this check keeps at most one
	// preprocessor registered per root.
	if (!MiddleMouseToggle)
	{
		MiddleMouseToggle = MakeShared<FVornicSceneUIMiddleMouseToggle>(this);
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication::Get().RegisterInputPreProcessor(MiddleMouseToggle);
		}
	}
}

void UVornicSceneUIRoot::NativeDestruct()
{
	// FSlateApplication::Get() needs a live application, which may already be gone at shutdown.
	// Unregistering needs the same pointer, so it comes before the reset.
	if (MiddleMouseToggle && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().UnregisterInputPreProcessor(MiddleMouseToggle);
	}
	MiddleMouseToggle.Reset();
	Super::NativeDestruct();
}

void UVornicSceneUIRoot::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// The canvas can change size at any time, but the limit is refreshed only every 0.25 s: at 60
	// frames per second, about one tick in 15.
	PanelHeightCountdown -= InDeltaTime;
	if (PanelHeightCountdown <= 0.f)
	{
		PanelHeightCountdown = 0.25f;
		UpdatePanelMaxHeight();
	}
}

UWidget* UVornicSceneUIRoot::GetTopBar() const
{
	return TopBar;
}

void UVornicSceneUIRoot::GetHudChrome(TArray<UWidget*>& Out) const
{
	Super::GetHudChrome(Out);
	if (PanelHost)
	{
		Out.Add(PanelHost);
	}
}

// Always starts from the hidden pose, wherever the widget is now, and ends at its slot position,
// opaque and Visible.
void UVornicSceneUIRoot::ShowChrome(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate)
{
	StartTween(Widget, Hidden, FVector2D::ZeroVector, 0.f, 1.f, Duration, false, bAnimate);
}

// The reverse of ShowChrome. It ends Collapsed, so the widget takes no space or clicks afterwards.
void UVornicSceneUIRoot::HideChrome(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate)
{
	StartTween(Widget, FVector2D::ZeroVector, Hidden, 1.f, 0.f, Duration, true, bAnimate);
}

void UVornicSceneUIRoot::SetUIVisible(bool bVisible, bool bAnimate)
{
	// Asking for the current state starts no tween and sends no broadcast.
	if (bVisible == bUIVisible)
	{
		return;
	}
	bUIVisible = bVisible;
	if (bChromeOnly)
	{
		bVisible ? ShowChrome(TopBar, SceneUITopBarHidden, 0.28f, bAnimate) : HideChrome(TopBar, SceneUITopBarHidden, 0.28f, bAnimate);
	}
	else if (bVisible)
	{
		ShowChrome(TopBar, SceneUITopBarHidden, 0.28f, bAnimate);
		ShowChrome(ToolRail, SceneUIRailHidden, 0.30f, bAnimate);
		ShowChrome(ActionStack, SceneUIStackHidden, 0.30f, bAnimate);
		ShowChrome(ModeDock, SceneUIDockHidden, 0.30f, bAnimate);
		if (CurrentTool != EVornicSceneUITool::None)
		{
			ShowChrome(PanelHost, SceneUIPanelHidden, 0.30f, bAnimate);
		}
		// StartTween makes its widget visible at once, so without this check a collapsed indicator
		// would flash up just to fade out.
		if (ModeIndicator && ModeIndicator->GetVisibility() != ESlateVisibility::Collapsed)
		{
			StartTween(ModeIndicator, FVector2D::ZeroVector, SceneUIPanelIn, 1.f, 0.f, 0.20f, true, bAnimate);
		}
	}
	else
	{
		HideChrome(TopBar, SceneUITopBarHidden, 0.28f, bAnimate);
		HideChrome(ToolRail, SceneUIRailHidden, 0.30f, bAnimate);
		HideChrome(ActionStack, SceneUIStackHidden, 0.30f, bAnimate);
		HideChrome(ModeDock, SceneUIDockHidden, 0.30f, bAnimate);
		// The tool stays current, so its panel comes back when the shell reopens.
		if (CurrentTool != EVornicSceneUITool::None)
		{
			HideChrome(PanelHost, SceneUIPanelHidden, 0.30f, bAnimate);
		}
		// While closed, the indicator tells which mode other than Select is on.
		if (ModeDock && ModeDock->GetActiveMode() != EVornicSceneUIInteractionMode::Select && ModeIndicator)
		{
			ModeIndicator->SetMode(ModeDock->GetActiveMode());
			StartTween(ModeIndicator, SceneUIPanelIn, FVector2D::ZeroVector, 0.f, 1.f, 0.26f, false, bAnimate);
		}
		else if (ModeIndicator)
		{
			ModeIndicator->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	// Sent once the new state is set and the tweens are started. With animation on, the widgets
	// are still moving when listeners run.
	OnUIVisibilityChanged.Broadcast(bUIVisible);
}

void UVornicSceneUIRoot::SetChromeOnly(bool bInChromeOnly)
{
	if (bInChromeOnly == bChromeOnly)
	{
		return;
	}
	const bool bWasOpen = bUIVisible;
	// Leaving the bar-only mode while open takes a close and a reopen. The close runs under the
	// old flag and hides just the bar; the later SetUIVisible(true) then shows the full set.
	// Without the close, that call would return early because the state is already visible.
	// Listeners hear false, then true.
	if (bWasOpen && !bInChromeOnly)
	{
		SetUIVisible(false, false);
	}
	bChromeOnly = bInChromeOnly;
	if (bChromeOnly)
	{
		// ShowPanel refuses real tools in this mode but still accepts None, so the flag may be set
		// before this call.
		ShowPanel(EVornicSceneUITool::None, false);
		for (UWidget* Chrome : {static_cast<UWidget*>(ToolRail), static_cast<UWidget*>(ActionStack), static_cast<UWidget*>(ModeDock), static_cast<UWidget*>(ModeIndicator), static_cast<UWidget*>(PanelHost)})
		{
			if (Chrome)
			{
				Chrome->SetVisibility(ESlateVisibility::Collapsed);
			}
		}
		if (TopBar)
		{
			TopBar->SetNavModesVisible(false);
		}
	}
	else if (bWasOpen)
	{
		SetUIVisible(true, false);
	}
}

void UVornicSceneUIRoot::ShowPanel(EVornicSceneUITool Tool, bool bAnimate)
{
	// Choosing the current tool again does nothing; None is the value that closes the panel.
	if ((Tool != EVornicSceneUITool::None && bChromeOnly) || Tool == CurrentTool)
	{
		return;
	}
	const EVornicSceneUITool Previous = CurrentTool;
	CurrentTool = Tool;
	if (ToolRail)
	{
		ToolRail->SetActiveTool(Tool);
	}
	if (Tool != EVornicSceneUITool::None)
	{
		// The tool's own page (pages follow ToolPageIndex when all five panels exist).
		if (UVornicNewPortalWidget* Panel = PanelSwitcher ? GetToolPanel(Tool) : nullptr)
		{
			PanelSwitcher->SetActiveWidget(Panel);
		}
		// The page is switched before this, so the host fades in from zero with the new page
		// already in it, also when going from one tool to another.
		StartTween(PanelHost, SceneUIPanelIn, FVector2D::ZeroVector, 0.f, 1.f, Previous == EVornicSceneUITool::None ? 0.26f : 0.24f, false, bAnimate);
	}
	else
	{
		// Closing moves twice the opening distance, to -28.
		StartTween(PanelHost, FVector2D::ZeroVector, SceneUIPanelIn * 2.0, 1.f, 0.f, 0.18f, true, bAnimate);
	}
	OnToolSelected.Broadcast(Tool);
}

void UVornicSceneUIRoot::UpdatePanelMaxHeight()
{
	const UCanvasPanel* Canvas = GetRootCanvas();
	// Passes 0 when there is no canvas or it has not been laid out yet; ClampToolPanelBodies then
	// works from the viewport size.
	ClampToolPanelBodies(Canvas ? float(Canvas->GetCachedGeometry().GetLocalSize().Y) : 0.f, &PanelMaxHeightFor);
}

FVornicSceneUIMiddleMouseToggle::FVornicSceneUIMiddleMouseToggle(UVornicSceneUIRoot* InRoot) : Root(InRoot) {}

// The input processor interface declares Tick pure virtual, so it needs a body even with nothing
// to do.
void FVornicSceneUIMiddleMouseToggle::Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor)
{
	(void)DeltaTime;
	(void)SlateApp;
	(void)Cursor;
}

// Runs before widgets see the press. Returning true consumes it, so a middle click that toggles
// the shell reaches nothing else; other buttons, or a shell that is gone or not in the viewport,
// return false and the press goes on as usual.
bool FVornicSceneUIMiddleMouseToggle::HandleMouseButtonDownEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
{
	(void)SlateApp;
	UVornicSceneUIRoot* Shell = Root.Get();
	if (MouseEvent.GetEffectingButton() != EKeys::MiddleMouseButton || !Shell || !Shell->IsInViewport())
	{
		return false;
	}
	Shell->SetUIVisible(!Shell->IsUIVisible(), true);
	return true;
}

/*
 * Builds the touch layout of the scene UI and switches it between an open state, with top bar,
 * tool rail, action stack and tool panel, and a closed one with a menu card, mode indicator and
 * touch buttons. Child widgets report through delegates to SetUIVisible, ShowPanel and
 * HandleModeSelected, which update the stored state first and broadcast to outside listeners last.
 * Chrome-only mode overrides both states: it forces the UI closed and blocks opening it.
 * NativeTick polls the geometry four times a second to refit panel heights and side insets.
 */
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"

#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/SizeBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/SceneUI/VornicSceneUIVirtualJoystick.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

// Offsets from a widget's resting place, used as the start or end of the slides; the resting place
// itself is zero. The panel's right edge lies at 92 + 360 = 452, so -480 carries it past the left
// screen edge. MobilePanelIn is a short nudge, shared by tool changes, the menu card and the
// indicator.
const FVector2D UVornicSceneUIMobileRoot::MobileTopBarHidden(0.0, -72.0);
const FVector2D UVornicSceneUIMobileRoot::MobileRailHidden(-140.0, 0.0);
const FVector2D UVornicSceneUIMobileRoot::MobileStackHidden(140.0, 0.0);
const FVector2D UVornicSceneUIMobileRoot::MobilePanelHidden(-480.0, 0.0);
const FVector2D UVornicSceneUIMobileRoot::MobilePanelIn(-14.0, 0.0);

namespace VornicSceneUIMobileRootSlots
{
	// A canvas slot anchored at one point with an alignment, sized by its child.
	UCanvasPanelSlot* Place(UCanvasPanel* Canvas, UWidget* Widget, const FVector2D& Anchor, const FVector2D& Alignment, const FVector2D& Position)
	{
		UCanvasPanelSlot* Slot = Canvas && Widget ? Canvas->AddChildToCanvas(Widget) : nullptr;
		if (Slot)
		{
			Slot->SetAnchors(FAnchors(float(Anchor.X), float(Anchor.Y)));
			Slot->SetAlignment(Alignment);
			Slot->SetAutoSize(true);
			Slot->SetPosition(Position);
		}
		return Slot;
	}

	void Collapse(UWidget* Widget)
	{
		if (Widget)
		{
			Widget->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
}

// Wraps an icon button in a rounded card and returns the card, which is what callers place and
// collapse. The result is null if the card failed, and a card without a button if only the button
// failed.
UBorder* UVornicSceneUIMobileRoot::NewCardButton(const TCHAR* Name, const TCHAR* Glyph, const FString& Tooltip, TFunction<void()> OnClick)
{
	UBorder* Card = NewPaddedRoundedBorder(FVornicSceneUIStyle::RailFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f), Name);
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), *(FString(Name) + TEXT("Button")));
	if (!Card || !Button)
	{
		return Card;
	}
	Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, 46.f, 22.f, Tooltip);
	// Bound weakly to this widget, so a click arriving after its destruction does not run the
	// callback.
	Button->OnClicked.AddWeakLambda(this, MoveTemp(OnClick));
	Card->AddChild(Button);
	return Card;
}

// Creates every part once, in paint order. The parts of the open state stay shown, while those of
// the closed state, the panel host and the mode dock start collapsed.
void UVornicSceneUIMobileRoot::BuildLayout()
{
	using namespace VornicSceneUIMobileRootSlots;
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UCanvasPanel* Canvas = NewWidget<UCanvasPanel>(TEXT("SceneUIMobileCanvas"));
	if (!Canvas)
	{
		return;
	}
	// The scene shows between the chrome: the canvas itself takes no pointer.
	Canvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	WidgetTree->RootWidget = Canvas;
	TWeakObjectPtr<UVornicSceneUIMobileRoot> WeakThis(this);
	// Turns an action on this widget into a parameterless callback that does nothing once the
	// widget is gone. It takes a plain function pointer, so the lambdas passed in cannot capture
	// anything and must work through Self.
	const auto OnSelf = [WeakThis](void (*Action)(UVornicSceneUIMobileRoot&)) {
		return [WeakThis, Action]() {
			if (UVornicSceneUIMobileRoot* Self = WeakThis.Get())
			{
				Action(*Self);
			}
		};
	};

	TopBar = CreateWidget<UVornicSceneUITopBar>(this, UVornicSceneUITopBar::StaticClass(), TEXT("SceneUIMobileTopBar"));
	if (TopBar)
	{
		TopBar->bShowCollab = true;
		TopBar->bShowModeMenu = true;
		TopBar->bShowExplore = false;
		TopBar->OnModeMenuClicked.AddWeakLambda(this, OnSelf([](UVornicSceneUIMobileRoot& Self) { Self.SetModeMenuOpen(!Self.bModeMenuOpen); }));
		TopBar->OnHideUIClicked.AddWeakLambda(this, OnSelf([](UVornicSceneUIMobileRoot& Self) { Self.SetUIVisible(false, true); }));
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(TopBar))
		{
			// Stretched across the width but not the height, so the last margin value is the bar's
			// height of 56, not a bottom gap.
			Slot->SetAnchors(FAnchors(0.f, 0.f, 1.f, 0.f));
			Slot->SetOffsets(FMargin(0.f, 0.f, 0.f, 56.f));
		}
	}

	ToolRail = CreateWidget<UVornicSceneUIToolRail>(this, UVornicSceneUIToolRail::StaticClass(), TEXT("SceneUIMobileToolRail"));
	if (ToolRail)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneTools, ToolRail);
		ToolRail->OnToolClicked.AddWeakLambda(this, [WeakThis](EVornicSceneUITool Tool)
		{
			if (UVornicSceneUIMobileRoot* Self = WeakThis.Get())
			{
				Self->ShowPanel(Tool, true);
			}
		});
		Place(Canvas, ToolRail, FVector2D(0.0, 0.0), FVector2D(0.0, 0.0), FVector2D(16.0, 72.0));
	}

	ActionStack = CreateWidget<UVornicSceneUIActionStack>(this, UVornicSceneUIActionStack::StaticClass(), TEXT("SceneUIMobileActionStack"));
	if (ActionStack)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneActions, ActionStack);
		// The top bar carries the collaboration bar here.
		ActionStack->bShowCollab = false;
		Place(Canvas, ActionStack, FVector2D(1.0, 0.0), FVector2D(1.0, 0.0), FVector2D(-16.0, 72.0));
	}

	// The panels must exist before GetToolPanelWidgets collects them for the switcher below.
	CreateToolPanels(false);
	PanelHost = NewWidget<USizeBox>(TEXT("SceneUIMobilePanelHost"));
	PanelSwitcher = NewWidget<UWidgetSwitcher>(TEXT("SceneUIMobilePanelSwitcher"));
	if (PanelHost && PanelSwitcher)
	{
		PanelHost->SetWidthOverride(360.f);
		PanelHost->AddChild(PanelSwitcher);
		TArray<UVornicNewPortalWidget*> Panels;
		GetToolPanelWidgets(Panels);
		for (UVornicNewPortalWidget* Panel : Panels)
		{
			// Pages go in by the order of the collected list. ShowPanel picks a page by
			// ToolPageIndex, so the two orders have to agree.
			PanelSwitcher->AddChild(Panel);
		}
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(PanelHost))
		{
			// Stretched in height only: 92 is the left position, 72 the gap above, 360 the width
			// and 16 the gap below. The 92 is the rail's 16 margin plus 64 and a 12 gap, the same
			// sum that ApplySafeInsets repeats.
			Slot->SetAnchors(FAnchors(0.f, 0.f, 0.f, 1.f));
			Slot->SetOffsets(FMargin(92.f, 72.f, 360.f, 16.f));
		}
		Collapse(PanelHost);
	}

	ModeDock = CreateWidget<UVornicSceneUIModeDock>(this, UVornicSceneUIModeDock::StaticClass(), TEXT("SceneUIMobileModeDock"));
	if (ModeDock)
	{
		ModeDock->OnModeSelected.AddWeakLambda(this, [WeakThis](EVornicSceneUIInteractionMode Mode)
		{
			if (UVornicSceneUIMobileRoot* Self = WeakThis.Get())
			{
				Self->HandleModeSelected(Mode);
			}
		});
		// Aligned by its top right corner, so the position that SetModeMenuOpen sets later is
		// where that corner lands.
		Place(Canvas, ModeDock, FVector2D(0.0, 0.0), FVector2D(1.0, 0.0), FVector2D(0.0, 72.0));
		Collapse(ModeDock);
	}

	TouchControls = CreateWidget<UVornicSceneUITouchControls>(this, UVornicSceneUITouchControls::StaticClass(), TEXT("SceneUITouchControls"));
	if (TouchControls)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneTouchAction, TouchControls);
		Place(Canvas, TouchControls, FVector2D(1.0, 1.0), FVector2D(1.0, 1.0), FVector2D(-166.0, -16.0));
		Collapse(TouchControls);
	}

	JumpButtonCard = NewCardButton(TEXT("SceneUIJumpCard"), TEXT("arrow-up"), VornicNewPortalLoc(TEXT("Jump"), TEXT("Jump")),
		OnSelf([](UVornicSceneUIMobileRoot& Self) { Self.OnJumpPressed.Broadcast(); }));
	if (JumpButtonCard)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneJump, JumpButtonCard);
		Place(Canvas, JumpButtonCard, FVector2D(1.0, 1.0), FVector2D(1.0, 1.0), FVector2D(-16.0, -136.0));
		Collapse(JumpButtonCard);
	}

	for (bool bLeft : {true, false})
	{
		UVornicSceneUIVirtualJoystick* Stick = CreateWidget<UVornicSceneUIVirtualJoystick>(this, UVornicSceneUIVirtualJoystick::StaticClass(),
			bLeft ? TEXT("SceneUIMoveStick") : TEXT("SceneUILookStick"));
		if (!Stick)
		{
			continue;
		}
		Stick->bLeftStick = bLeft;
		FVornicTourAnchors::Register(bLeft ? VornicTourAnchor::SceneMoveStick : VornicTourAnchor::SceneLookStick, Stick);
		// The two sticks mirror each other: the left one hangs from the bottom left corner, 16
		// units in, and the right one from the bottom right corner, 16 units in.
		Place(Canvas, Stick, FVector2D(bLeft ? 0.0 : 1.0, 1.0), FVector2D(bLeft ? 0.0 : 1.0, 1.0), FVector2D(bLeft ? 16.0 : -16.0, -16.0));
		Collapse(Stick);
		(bLeft ? LeftJoystick : RightJoystick) = Stick;
	}

	MenuButtonCard = NewCardButton(TEXT("SceneUIMenuCard"), TEXT("menu"), VornicNewPortalLoc(TEXT("Menu"), TEXT("Menu")),
		OnSelf([](UVornicSceneUIMobileRoot& Self) { Self.SetUIVisible(true, true); }));
	if (MenuButtonCard)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::SceneMenuButton, MenuButtonCard);
		Place(Canvas, MenuButtonCard, FVector2D(0.0, 0.0), FVector2D(0.0, 0.0), FVector2D(16.0, 16.0));
		Collapse(MenuButtonCard);
	}

	ModeIndicator = CreateWidget<UVornicSceneUIModeIndicator>(this, UVornicSceneUIModeIndicator::StaticClass(), TEXT("SceneUIMobileModeIndicator"));
	if (ModeIndicator)
	{
		ModeIndicator->OnClicked.AddWeakLambda(this, OnSelf([](UVornicSceneUIMobileRoot& Self) { Self.SetUIVisible(true, true); }));
		Place(Canvas, ModeIndicator, FVector2D(0.0, 0.0), FVector2D(0.0, 0.0), FVector2D(88.0, 16.0));
		Collapse(ModeIndicator);
	}
}

// Runs when the dock reports a choice. Indicator and top bar are updated and the menu is closed
// before the broadcast, so listeners find the UI already in the new mode.
void UVornicSceneUIMobileRoot::HandleModeSelected(EVornicSceneUIInteractionMode Mode)
{
	if (ModeIndicator)
	{
		ModeIndicator->SetMode(Mode);
	}
	if (TopBar)
	{
		TopBar->SetActiveInteractionMode(Mode);
	}
	bModeMenuOpen = false;
	VornicSceneUIMobileRootSlots::Collapse(ModeDock);
	OnInteractionModeSelected.Broadcast(Mode);
}

// The flag is stored even when there is no dock. The top bar's button toggles by this flag, so
// each place that collapses the dock must clear it too, or the next tap would only close a menu
// that is already closed.
void UVornicSceneUIMobileRoot::SetModeMenuOpen(bool bOpen)
{
	bModeMenuOpen = bOpen;
	if (!ModeDock)
	{
		return;
	}
	if (!bOpen)
	{
		ModeDock->SetVisibility(ESlateVisibility::Collapsed);
		return;
	}
	// The dock hangs right-aligned 8 units under the mode-menu button.
	UWidget* Button = TopBar ? TopBar->GetModeMenuButtonWidget() : nullptr;
	UPanelWidget* Parent = ModeDock->GetParent();
	UCanvasPanelSlot* Slot = Cast<UCanvasPanelSlot>(ModeDock->Slot);
	if (Button && Parent && Slot)
	{
		const FGeometry& ButtonGeometry = Button->GetCachedGeometry();
		// The local size, taken as a point, is the button's bottom right corner. It goes through
		// absolute space into the dock parent's space, because slot positions are in the parent's
		// units. A corner at (300, 48) there puts the dock at (300, 56).
		const FVector2D Corner = ButtonGeometry.LocalToAbsolute(ButtonGeometry.GetLocalSize());
		Slot->SetPosition(Parent->GetCachedGeometry().AbsoluteToLocal(Corner) + FVector2D(0.0, 8.0));
	}
	ModeDock->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
}

// Moves a widget from the hidden offset to its resting place while its opacity goes from 0 to 1.
// SlideOut is the exact reverse, and passes true for the flag before bAnimate where this passes
// false.
void UVornicSceneUIMobileRoot::SlideIn(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate)
{
	StartTransformTween(Widget, Hidden, FVector2D::ZeroVector, FVector2D(1.0, 1.0), FVector2D(1.0, 1.0), FVector2D(0.5, 0.5), 0.f, 1.f, Duration, false,
		bAnimate);
}

void UVornicSceneUIMobileRoot::SlideOut(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate)
{
	StartTransformTween(Widget, FVector2D::ZeroVector, Hidden, FVector2D(1.0, 1.0), FVector2D(1.0, 1.0), FVector2D(0.5, 0.5), 1.f, 0.f, Duration, true,
		bAnimate);
}

// Shows the touch and jump controls according to the flags kept by SetNavMode. It does not test
// whether the UI is closed, so callers must use it only in that state.
void UVornicSceneUIMobileRoot::ApplyClosedControls()
{
	if (TouchControls)
	{
		// The container itself lets touches through to the scene; only its children can take them.
		TouchControls->SetVisibility(bTouchActionsAllowed ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (JumpButtonCard)
	{
		JumpButtonCard->SetVisibility(bJumpAllowed ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

// Asking for the state that already holds does nothing, so neither the slides nor the broadcast
// repeat. SetChromeOnly has to work around this check.
void UVornicSceneUIMobileRoot::SetUIVisible(bool bVisible, bool bAnimate)
{
	using namespace VornicSceneUIMobileRootSlots;
	if (bVisible)
	{
		// The touch shell does not open while only its frame may show.
		if (bChromeOnly || bUIVisible)
		{
			return;
		}
		bUIVisible = true;
		SlideIn(TopBar, MobileTopBarHidden, 0.28f, bAnimate);
		SlideIn(ToolRail, MobileRailHidden, 0.30f, bAnimate);
		SlideIn(ActionStack, MobileStackHidden, 0.30f, bAnimate);
		// The chosen tool outlives a close, so opening again brings its panel back.
		if (CurrentTool != EVornicSceneUITool::None)
		{
			SlideIn(PanelHost, MobilePanelHidden, 0.30f, bAnimate);
		}
		// The indicator is up only for some modes. Sliding out a collapsed one would start its
		// tween from full opacity and make it flash.
		if (ModeIndicator && ModeIndicator->GetVisibility() != ESlateVisibility::Collapsed)
		{
			SlideOut(ModeIndicator, MobilePanelIn, 0.2f, bAnimate);
		}
		SlideOut(MenuButtonCard, MobilePanelIn, 0.2f, bAnimate);
		Collapse(TouchControls);
		Collapse(JumpButtonCard);
		OnUIVisibilityChanged.Broadcast(true);
		return;
	}
	if (!bUIVisible)
	{
		return;
	}
	bUIVisible = false;
	SlideOut(TopBar, MobileTopBarHidden, 0.28f, bAnimate);
	SlideOut(ToolRail, MobileRailHidden, 0.30f, bAnimate);
	SlideOut(ActionStack, MobileStackHidden, 0.30f, bAnimate);
	bModeMenuOpen = false;
	// The dock is placed under a top bar button, so it must not stay behind when the bar leaves.
	Collapse(ModeDock);
	if (CurrentTool != EVornicSceneUITool::None)
	{
		SlideOut(PanelHost, MobilePanelHidden, 0.30f, bAnimate);
	}
	// Without a dock the mode counts as Select, which shows no indicator. For other modes the
	// indicator tells the user which one is still active while the bars are away.
	const EVornicSceneUIInteractionMode Active = ModeDock ? ModeDock->GetActiveMode() : EVornicSceneUIInteractionMode::Select;
	if (ModeIndicator)
	{
		if (Active != EVornicSceneUIInteractionMode::Select && !bChromeOnly)
		{
			ModeIndicator->SetMode(Active);
			SlideIn(ModeIndicator, MobilePanelIn, 0.26f, bAnimate);
		}
		else
		{
			Collapse(ModeIndicator);
		}
	}
	if (bChromeOnly)
	{
		// No movement, no duration and zero opacity: in chrome-only mode the menu card goes at
		// once instead of sliding in.
		StartTween(MenuButtonCard, FVector2D::ZeroVector, FVector2D::ZeroVector, 0.f, 0.f, 0.f, true, false);
	}
	else
	{
		SlideIn(MenuButtonCard, MobilePanelIn, 0.26f, bAnimate);
	}
	ApplyClosedControls();
	OnUIVisibilityChanged.Broadcast(false);
}

// Leaving this mode does not reopen the UI or restore the earlier tool; it returns to the ordinary
// closed state.
void UVornicSceneUIMobileRoot::SetChromeOnly(bool bInChromeOnly)
{
	if (bInChromeOnly == bChromeOnly)
	{
		return;
	}
	// Set before the calls below, because SetUIVisible reads it to keep the menu card and the
	// indicator hidden.
	bChromeOnly = bInChromeOnly;
	if (bChromeOnly)
	{
		// None passes ShowPanel's chrome-only check. Clearing the tool first also means that
		// SetUIVisible finds no panel to slide out.
		ShowPanel(EVornicSceneUITool::None, false);
		if (bUIVisible)
		{
			SetUIVisible(false, false);
		}
		else
		{
			// The UI is already closed, so SetUIVisible would return early; the two widgets that a
			// normal close leaves on screen are hidden here directly.
			for (UWidget* Widget : {static_cast<UWidget*>(MenuButtonCard), static_cast<UWidget*>(ModeIndicator)})
			{
				StartTween(Widget, FVector2D::ZeroVector, FVector2D::ZeroVector, 0.f, 0.f, 0.f, true, false);
			}
		}
		return;
	}
	// The flag is raised briefly so that SetUIVisible does not return early. Listeners therefore
	// receive another closed notification, although the UI was closed before.
	if (!bUIVisible)
	{
		// The closing steps again bring the menu card and the indicator back.
		bUIVisible = true;
		SetUIVisible(false, false);
	}
}

// None closes the panel. Choosing the current tool again does nothing, and a real tool is refused
// in chrome-only mode.
void UVornicSceneUIMobileRoot::ShowPanel(EVornicSceneUITool Tool, bool bAnimate)
{
	if ((Tool != EVornicSceneUITool::None && bChromeOnly) || Tool == CurrentTool)
	{
		return;
	}
	// Remembered before the overwrite, because the slide takes 0.26 s from a closed panel and 0.24
	// s when one tool replaces another.
	const EVornicSceneUITool Previous = CurrentTool;
	CurrentTool = Tool;
	if (ToolRail)
	{
		ToolRail->SetActiveTool(Tool);
	}
	if (Tool != EVornicSceneUITool::None)
	{
		if (PanelSwitcher)
		{
			PanelSwitcher->SetActiveWidgetIndex(ToolPageIndex(Tool));
		}
		SlideIn(PanelHost, MobilePanelIn, Previous == EVornicSceneUITool::None ? 0.26f : 0.24f, bAnimate);
	}
	else
	{
		// Closing drifts the panel by twice the nudge, 28 units to the left, while it fades. The
		// long slide to MobilePanelHidden is used when the whole UI opens or closes.
		StartTransformTween(PanelHost, FVector2D::ZeroVector, MobilePanelIn * 2.0, FVector2D(1.0, 1.0), FVector2D(1.0, 1.0), FVector2D(0.5, 0.5), 1.f, 0.f,
			0.18f, true, bAnimate);
	}
	OnToolSelected.Broadcast(Tool);
}

// Jump is offered in Walking and Explore, and touch actions in every mode but Mechanical. While
// the UI is open the flags are only stored, and the next close applies them.
void UVornicSceneUIMobileRoot::SetNavMode(EVornicSceneUINavMode Mode)
{
	bJumpAllowed = Mode == EVornicSceneUINavMode::Walking || Mode == EVornicSceneUINavMode::Explore;
	bTouchActionsAllowed = Mode != EVornicSceneUINavMode::Mechanical;
	if (!bUIVisible)
	{
		ApplyClosedControls();
	}
}

// Works independently of the open or closed state. A stick being hidden is reset before it
// collapses, so a drag in progress does not outlast it.
void UVornicSceneUIMobileRoot::SetTouchJoysticksVisible(bool bVisible)
{
	for (UVornicSceneUIVirtualJoystick* Stick : {LeftJoystick, RightJoystick})
	{
		if (!Stick)
		{
			continue;
		}
		if (!bVisible)
		{
			Stick->ResetStick();
		}
		Stick->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

UWidget* UVornicSceneUIMobileRoot::GetTopBar() const
{
	return TopBar;
}

UVornicSceneUICollabBar* UVornicSceneUIMobileRoot::GetCollabBar() const
{
	return TopBar ? TopBar->GetCollabBar() : nullptr;
}

// Extends the base list with this layout's own parts. Widgets that were not created are skipped,
// while collapsed ones are still listed.
void UVornicSceneUIMobileRoot::GetHudChrome(TArray<UWidget*>& Out) const
{
	Super::GetHudChrome(Out);
	for (UWidget* Widget : {static_cast<UWidget*>(PanelHost), static_cast<UWidget*>(MenuButtonCard), static_cast<UWidget*>(TouchControls),
			 static_cast<UWidget*>(JumpButtonCard), static_cast<UWidget*>(LeftJoystick), static_cast<UWidget*>(RightJoystick)})
	{
		if (Widget)
		{
			Out.Add(Widget);
		}
	}
}

void UVornicSceneUIMobileRoot::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// Geometry is polled because nothing here announces a resize or rotation. A change may take up
	// to about a quarter of a second to show.
	LayoutRefreshTimer -= InDeltaTime;
	if (LayoutRefreshTimer <= 0.f)
	{
		LayoutRefreshTimer = 0.25f;
		UpdatePanelMaxHeight();
		UpdateSafeInsets();
		if (TopBar && ModeDock)
		{
			// The dock holds the active mode. Copying it regularly also covers changes that did
			// not pass through HandleModeSelected.
			TopBar->SetActiveInteractionMode(ModeDock->GetActiveMode());
		}
	}
}

void UVornicSceneUIMobileRoot::UpdatePanelMaxHeight()
{
	const UWidget* Measured = WidgetTree ? WidgetTree->RootWidget : nullptr;
	// The root's laid-out height goes in together with the rule that turns it into a panel limit.
	// Without a root the height is 0.
	ClampToolPanelBodies(Measured ? float(Measured->GetCachedGeometry().GetLocalSize().Y) : 0.f, &PanelMaxHeightFor);
}

void UVornicSceneUIMobileRoot::UpdateSafeInsets()
{
	if (!FSlateApplication::IsInitialized() || !TopBar)
	{
		return;
	}
	FMargin Margin;
	FSlateApplication::Get().GetSafeZoneSize(Margin, FVector2D::ZeroVector);
	const float Scale = TopBar->GetCachedGeometry().Scale;
	// With a scale this close to zero the margins cannot be converted sensibly, so the previous
	// insets stay in force.
	if (Scale <= 0.0001f)
	{
		return;
	}
	ApplySafeInsets(InsetFor(Margin.Left, Scale), InsetFor(Margin.Right, Scale));
}

void UVornicSceneUIMobileRoot::ApplySafeInsets(float Left, float Right)
{
	// Called on each poll, mostly with the same values; returning here spares the slots a needless
	// layout update.
	if (FMath::Abs(Left - SafeInsetLeft) <= 1e-8f && FMath::Abs(Right - SafeInsetRight) <= 1e-8f)
	{
		return;
	}
	SafeInsetLeft = Left;
	SafeInsetRight = Right;
	if (UCanvasPanelSlot* Slot = ToolRail ? Cast<UCanvasPanelSlot>(ToolRail->Slot) : nullptr)
	{
		Slot->SetPosition(FVector2D(16.0 + Left, 72.0));
	}
	if (UCanvasPanelSlot* Slot = PanelHost ? Cast<UCanvasPanelSlot>(PanelHost->Slot) : nullptr)
	{
		FMargin Offsets = Slot->GetOffsets();
		// Only the left offset changes, so top gap, width and bottom gap survive. With no inset
		// the sum is 92, as in BuildLayout; an inset of 44 gives 136 and moves the rail to 60,
		// which keeps the distance between them.
		Offsets.Left = 16.f + Left + 64.f + 12.f;
		Slot->SetOffsets(Offsets);
	}
	if (UCanvasPanelSlot* Slot = ActionStack ? Cast<UCanvasPanelSlot>(ActionStack->Slot) : nullptr)
	{
		// The stack is anchored to the right edge, so its inset pushes it in the negative
		// direction: 44 gives -60.
		Slot->SetPosition(FVector2D(-(16.0 + Right), 72.0));
	}
}

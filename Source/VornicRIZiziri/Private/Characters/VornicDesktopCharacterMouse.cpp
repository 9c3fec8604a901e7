// The desktop character's mouse: look and mouse-cursor modes, the explore mode's click, hold and
// drag, the hover highlight under the cursor, the menu keys and pushing the hand with the wheel.
#include "Characters/VornicDesktopCharacter.h"

#include "Actions/VornicActionComponent.h"
#include "Characters/VornicController.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "Interaction/VornicInteractionHandler.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

// Mouse modes -----------------------------------------------------------------------------------------

void AVornicDesktopCharacter::ToggleMouse(bool bEnable)
{
	// Kept apart from bEnable because explore mode turns a request to leave into one to enter.
	// That path also skips the equality test below, so the input mode, the cursor and its centring
	// are applied again even if the cursor was already on.
	bool bEnter = bEnable;
	if (bExploreMode && !bEnable)
	{
		// Explore mode keeps the cursor: leaving it is entering it again.
		bMouseCursorEnabled = true;
		bEnter = true;
	}
	else
	{
		if (bMouseCursorEnabled == bEnable)
		{
			return;
		}
		bMouseCursorEnabled = bEnable;
	}
	APlayerController* Player = Cast<APlayerController>(GetController());
	if (!Player)
	{
		return;
	}
	if (bEnter)
	{
		FInputModeGameAndUI Mode;
		// In explore mode a held button captures the mouse, and the lock keeps a drag from leaving
		// the viewport. Outside it the cursor may move to other windows.
		Mode.SetLockMouseToViewportBehavior(bExploreMode ? EMouseLockMode::LockOnCapture : EMouseLockMode::DoNotLock);
		Mode.SetHideCursorDuringCapture(false);
		Player->SetInputMode(Mode);
		Player->SetShowMouseCursor(true);
		CentreMouseCursor();
		return;
	}
	// Widgets under the cursor end their hover before the game takes the mouse.
	if (FSlateApplication::IsInitialized())
	{
		FSlateApplication& Slate = FSlateApplication::Get();
		Slate.ProcessMouseMoveEvent(FPointerEvent(0, Slate.GetCursorPos()), true);
	}
	Player->SetInputMode(FInputModeGameOnly());
	Player->SetShowMouseCursor(false);
	if (FSlateApplication::IsInitialized())
	{
		// Without this a widget used last could keep the keyboard focus and take the keys meant
		// for the game.
		FSlateApplication::Get().SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
	}
}

void AVornicDesktopCharacter::CentreMouseCursor()
{
	APlayerController* Player = Cast<APlayerController>(GetController());
	const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	UGameViewportClient* Viewport = Local ? Local->ViewportClient.Get() : nullptr;
	// Only a locally controlled character has a viewport to centre in; for others this does
	// nothing.
	if (!IsValid(Player) || !Viewport)
	{
		return;
	}
	FVector2D Size;
	Viewport->GetViewportSize(Size);
	// Rounded down to whole pixels: a view 1921 wide puts the cursor at 960.
	Viewport->SetMousePosition(FVector2D(FMath::FloorToInt32(Size.X / 2.0), FMath::FloorToInt32(Size.Y / 2.0)));
	if (bExploreMode)
	{
		Player->SetShowMouseCursor(true);
	}
}

void AVornicDesktopCharacter::CentreMouseCursorNowAndNextFrame()
{
	CentreMouseCursor();
	if (UWorld* World = GetWorld())
	{
		// The timer is bound to this object, so it does not fire if the character is gone by the
		// next tick.
		World->GetTimerManager().SetTimerForNextTick(this, &AVornicDesktopCharacter::CentreMouseCursor);
	}
}

void AVornicDesktopCharacter::OnToggleMouseCursor()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	// Decided by the cursor the player sees, not by bMouseCursorEnabled. Without a controller this
	// asks for the cursor. In explore mode a visible cursor leads to ToggleMouse(false), which
	// keeps it and centres it.
	ToggleMouse(!(Player && Player->ShouldShowMouseCursor()));
}

void AVornicDesktopCharacter::OnToggleMenu()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	AVornicHUD* Hud = Player ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	if (!Hud)
	{
		return;
	}
	// Read before ShowMenu changes it, so the menu and the mouse mode follow the same old state.
	// Closing the menu goes back to look mode, except in explore mode.
	const bool bShown = Hud->IsMenuShown();
	Hud->ShowMenu(!bShown);
	ToggleMouse(!bShown);
}

void AVornicDesktopCharacter::ShowSearchMenu()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	AVornicHUD* Hud = IsValid(Player) ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	if (!IsValid(Hud))
	{
		return;
	}
	ToggleMouse(true);
	if (!Hud->IsMenuShown())
	{
		Hud->ShowMenu(true);
	}
	// Without the new scene UI there is no search panel to open: the menu and the cursor are the
	// whole result.
	UVornicSceneUIRootBase* Root = Hud->UseNewSceneUI() ? Hud->GetOrCreateSceneUI() : nullptr;
	if (Root)
	{
		Root->ShowPanel(EVornicSceneUITool::Search, true);
	}
}

void AVornicDesktopCharacter::SetCursorShape(EMouseCursor::Type Shape)
{
	if (AVornicController* Controller = GetSimController())
	{
		Controller->CurrentMouseCursor = Shape;
	}
}

void AVornicDesktopCharacter::ClearExploreHover()
{
	// The reference is weak, so a responder destroyed while hovered gives null here and is simply
	// forgotten.
	if (UVornicActionComponent* Hovered = ExploreHoverResponder.Get())
	{
		Hovered->UnHighlightNode();
	}
	ExploreHoverResponder.Reset();
}

void AVornicDesktopCharacter::SetExploreMode(bool bEnable)
{
	if (bExploreMode == bEnable)
	{
		return;
	}
	// Has to change before the ToggleMouse call at the end: with the flag still set,
	// ToggleMouse(false) would enter cursor mode again instead of leaving it.
	bExploreMode = bEnable;
	if (!bEnable)
	{
		bExploreLookHeld = false;
		if (bExplorePressActive)
		{
			// The press ends here; its release is not a click.
			bExplorePressActive = false;
			bIgnoreNextRelease = true;
			if (UWorld* World = GetWorld())
			{
				World->GetTimerManager().ClearTimer(ExploreHoldTimer);
			}
			// An interaction begun by the hold timer is still open here. It is cancelled, not
			// ended, so leaving the mode does not complete it.
			if (bExploreHoldInteraction && InteractionHandler)
			{
				InteractionHandler->CancelInteraction(0);
			}
			bExploreHoldInteraction = false;
			ShowBeam(false, true);
		}
		ClearExploreHover();
		SetCursorShape(EMouseCursor::Default);
	}
	// Entering always enters mouse-cursor mode, leaving always look mode.
	bMouseCursorEnabled = !bEnable;
	// The flag was set to the opposite of the wanted state so that ToggleMouse does not return
	// early as unchanged. Otherwise, entering explore mode with the cursor already on would skip
	// its mouse lock and centring.
	ToggleMouse(bEnable);
}

// Explore presses -------------------------------------------------------------------------------------

bool AVornicDesktopCharacter::IsPlainPointing() const
{
	// False without an interaction handler. CanBeginExplorePress relies on this when it uses the
	// handler right after the call.
	return InteractionHandler && !InteractionHandler->IsMeasurementActive() && !InteractionHandler->IsDrawingActive()
		&& !InteractionHandler->IsSceneBuildingActive() && !InteractionHandler->IsLargeNavModeActive()
		&& InteractionHandler->GetInteractionModeType() == EInteractionMode::None;
}

bool AVornicDesktopCharacter::CanBeginExplorePress() const
{
	const AVornicController* Controller = GetSimController();
	return bExploreMode && bMouseCursorEnabled && !HandShown() && Controller && Controller->IsInteractionEnabled() && IsPlainPointing()
		&& !InteractionHandler->IsTargetingGUI(0);
}

void AVornicDesktopCharacter::BeginExplorePress()
{
	// A press has three outcomes: moving turns it into a look drag, staying still for
	// ExploreHoldTime opens an interaction, and an earlier release is a click. These flags tell
	// EndExplorePress which one happened, so they all start cleared.
	bExploreLookHeld = false;
	bExploreDragged = false;
	bExploreHoldInteraction = false;
	bExplorePressActive = true;
	ExploreDragDistance = 0.0f;
	ClearExploreHover();
	SetCursorShape(EMouseCursor::Default);
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(ExploreHoldTimer, this, &AVornicDesktopCharacter::OnExploreHold, ExploreHoldTime, false);
	}
}

void AVornicDesktopCharacter::OnExploreDrag()
{
	// Only the first movement of a press acts; later ones find bExploreDragged set.
	if (!bExplorePressActive || bExploreDragged)
	{
		return;
	}
	bExploreDragged = true;
	bExploreLookHeld = true;
	if (UWorld* World = GetWorld())
	{
		// Stopped so that a drag that pauses does not turn into a hold.
		World->GetTimerManager().ClearTimer(ExploreHoldTimer);
	}
	if (bExploreHoldInteraction)
	{
		// A drag can also follow a hold. The open interaction is cancelled and its flag cleared,
		// so the release finds nothing left to end.
		bExploreHoldInteraction = false;
		if (InteractionHandler)
		{
			InteractionHandler->CancelInteraction(0);
		}
		ShowBeam(false, true);
	}
}

void AVornicDesktopCharacter::OnExploreHold()
{
	if (!bExplorePressActive || bExploreDragged || bExploreHoldInteraction)
	{
		return;
	}
	bExploreHoldInteraction = true;
	// Left open on purpose: EndExplorePress ends it on release, while OnExploreDrag and
	// SetExploreMode cancel it.
	BeginCommonInteraction(0);
	const AVornicController* Controller = GetSimController();
	if (!HandShown() && Controller && Controller->IsInteractionEnabled())
	{
		ShowBeam(true, true);
	}
}

void AVornicDesktopCharacter::EndExplorePress()
{
	bExplorePressActive = false;
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(ExploreHoldTimer);
	}
	if (bExploreLookHeld)
	{
		bExploreLookHeld = false;
		// Looking around took the mouse, so the cursor comes back at the centre of the view.
		CentreMouseCursorNowAndNextFrame();
	}
	if (bExploreDragged)
	{
		if (bExploreHoldInteraction && InteractionHandler)
		{
			InteractionHandler->CancelInteraction(0);
		}
	}
	else if (!bExploreHoldInteraction)
	{
		// A short still press is a click.
		BeginCommonInteraction(0);
		// Begin and end follow each other directly because the timer had not opened an interaction
		// yet.
		EndCommonInteraction(0);
	}
	else
	{
		// The timer already began this interaction, so only its end is due; beginning it again
		// would start a second one.
		EndCommonInteraction(0);
	}
	bExploreHoldInteraction = false;
	ShowBeam(false, true);
}

void AVornicDesktopCharacter::UpdateExploreHover()
{
	AVornicController* Controller = GetSimController();
	if (!Controller || !InteractionHandler)
	{
		return;
	}
	UVornicActionComponent* Candidate = nullptr;
	FVector2D Mouse;
	// The order matters at the end of this condition: GetMousePosition fills Mouse, which the test
	// for UI under the cursor then reads.
	if (bMouseCursorEnabled && Controller->ShouldShowMouseCursor() && !bExplorePressActive && !bExploreLookHeld
		&& Controller->IsInteractionEnabled() && !HandShown() && IsPlainPointing() && Controller->GetMousePosition(Mouse)
		&& !Controller->IsScreenPositionOverUI(Mouse))
	{
		FHitResult Hit;
		// The qualified name calls the base class's version directly, whatever a derived class
		// overrides.
		if (AVornicCommonCharacter::GetHitTarget(Hit, 0))
		{
			if (const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Hit.GetActor()); IsValid(Node))
			{
				Candidate = Node->GetPossibleResponder(InteractionHandler->GetTriggerChannel());
			}
		}
	}
	// The old responder loses its highlight before the new one is stored, since ClearExploreHover
	// works on the stored reference. With no candidate this also removes the last highlight.
	if (Candidate != ExploreHoverResponder.Get())
	{
		ClearExploreHover();
		ExploreHoverResponder = Candidate;
	}
	if (Candidate)
	{
		// Repeated on each update while the cursor rests on the node, not only when the target
		// changes.
		Candidate->HighlightNode();
		SetCursorShape(EMouseCursor::Hand);
	}
	else
	{
		SetCursorShape(EMouseCursor::Default);
	}
}

// The hand with the wheel -----------------------------------------------------------------------------

void AVornicDesktopCharacter::PushHand(float Distance)
{
	if (!HandShown())
	{
		return;
	}
	// Moves along the hand's own X axis, so the direction follows the hand's rotation.
	MeshHand->AddLocalOffset(FVector(Distance, 0.0, 0.0));
	if (InteractionHandler && InteractionHandler->IsGrabbing(0) && GrabComponent)
	{
		// During a grab the sphere takes over the hand's new relative transform, so the two move
		// together.
		GrabComponent->SetRelativeTransform(MeshHand->GetRelativeTransform());
	}
}

void AVornicDesktopCharacter::OnMouseWheel(float Value)
{
	if (Value == 0.0f)
	{
		return;
	}
	if (InteractionHandler)
	{
		InteractionHandler->ScrollGui(Value, 0);
	}
	PushHand(Value);
}

void AVornicDesktopCharacter::LookUp(float Value)
{
	// While this flag is set, vertical mouse movement drives the hand and the view keeps its
	// pitch.
	if (!bHoldToDragDeskHand)
	{
		Super::LookUp(Value);
		return;
	}
	if (Value == 0.0f)
	{
		return;
	}
	if (InteractionHandler)
	{
		InteractionHandler->ScrollGui(Value, 0);
	}
	// The sign is the reverse of the wheel's: a value of 2 moves the hand by -2, where
	// OnMouseWheel moves it by 2.
	PushHand(-Value);
}

void AVornicDesktopCharacter::ToggleAdjacentObjects()
{
	const AVornicController* Controller = GetSimController();
	// Only a controller with interaction turned off blocks the broadcast; having no controller
	// does not.
	if (Controller && !Controller->IsInteractionEnabled())
	{
		return;
	}
	OnAdjacentObjectsToggled.Broadcast();
}

void AVornicDesktopCharacter::ToggleGrab()
{
	if (!IsInteractionAllowed() || IsSceneBuildingZooming())
	{
		return;
	}
	if (HandShown() && InteractionHandler)
	{
		InteractionHandler->ForceGrabHighlight();
	}
}

// Cursors --------------------------------------------------------------------------------------------

UVornicCharacterWidget* AVornicDesktopCharacter::GetDesktopCursorWidget() const
{
	const AVornicController* Player = GetSimController();
	// On other device categories the result is null, and ShowDotCursor and ShowScissorsCursor then
	// leave their state unchanged.
	if (!Player || Player->DeviceData.DeviceCategory != EDeviceCategory::eDesktopComputer)
	{
		return nullptr;
	}
	const AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	return Hud ? Hud->GetCharacterWidget() : nullptr;
}

void AVornicDesktopCharacter::ShowDotCursor(bool bShow, FColor Color)
{
	UVornicCharacterWidget* Widget = GetDesktopCursorWidget();
	if (!Widget)
	{
		return;
	}
	// The hand aims at the screen's centre: the crosshair stays while it is shown or holds.
	const bool bShown = bShow || HandShown() || (InteractionHandler && InteractionHandler->IsGrabbing(0));
	Widget->ShowDot(false);
	const AVornicController* Player = GetSimController();
	// ShowDotCursor(false) with the hand shown still gives true here; the touch interface turns it
	// to false in every case.
	bDotCursorShown = bShown && !(Player && Player->bTouchInterfaceToggled);
	SetDotCursorFlag(bDotCursorShown);
	DotCursorColor = Color;
}

void AVornicDesktopCharacter::ShowScissorsCursor(bool bShow)
{
	UVornicCharacterWidget* Widget = GetDesktopCursorWidget();
	if (Widget && bShow != bScissorsCursorShown)
	{
		Widget->ShowScissors(bShow);
		// Recorded only when a widget took the change, so a call made before the widget exists can
		// be repeated later.
		bScissorsCursorShown = bShow;
	}
}

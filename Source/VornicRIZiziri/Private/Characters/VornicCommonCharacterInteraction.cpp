// The common character's interactions: pointer presses through the interaction handler, the
// interaction modes and their keys, ending a grab from outside and the pointer's hit target.
#include "Characters/VornicCommonCharacter.h"

#include "Characters/VornicController.h"
#include "Characters/VornicPawnModes.h"
#include "EnhancedInputComponent.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "InputAction.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// A touch interface switched on by hand counts as touch whatever the device category is.
	bool HasTouchInput(const AVornicController& Controller)
	{
		return Controller.DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen || Controller.bTouchInterfaceToggled;
	}

	// The screen point the pointer aims at: the first finger's point with touch input (where it is
	// or was last down), the mouse while the cursor is shown, the viewport's centre while it is
	// hidden. False when there is none.
	bool PointerScreenPosition(const AVornicController& Controller, FVector2D& OutPosition)
	{
		if (HasTouchInput(Controller))
		{
			if (!Controller.GetLocalPlayer() || !Controller.PlayerInput)
			{
				return false;
			}
			float X = 0.0f;
			float Y = 0.0f;
			bool bDown = false;
			Controller.GetInputTouchState(ETouchIndex::Touch1, X, Y, bDown);
			OutPosition = FVector2D(X, Y);
			return true;
		}
		return Controller.GetLocalPlayer() && Controller.GetMousePosition(OutPosition);
	}

	// The pointer is on the on-screen interface: a touch there, or the shown cursor over it.
	bool IsPointerOverUI(const AVornicController& Controller)
	{
		FVector2D Position;
		// A hidden cursor is never over the interface, so presses aimed with the viewport's centre
		// are not swallowed by widgets there.
		const bool bPointer = HasTouchInput(Controller)
			? Controller.GetTouchPosition(Position, 0)
			: (Controller.ShouldShowMouseCursor() && Controller.GetLocalPlayer() && Controller.GetMousePosition(Position));
		return bPointer && Controller.IsScreenPositionOverUI(Position);
	}

	// Walks from the pawn through its player controller and HUD to the widget. A break anywhere in
	// that chain, such as a pawn without a player controller, gives null, so callers have to check
	// the result.
	UVornicCharacterWidget* CharacterWidgetOf(const AActor& Character)
	{
		const APawn* Pawn = Cast<const APawn>(&Character);
		const APlayerController* Player = Pawn ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
		const AVornicHUD* Hud = Player ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
		return Hud ? Hud->GetCharacterWidget() : nullptr;
	}
}

void AVornicCommonCharacter::BindEnableModesInput(UInputComponent* PlayerInputComponent)
{
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	struct FModeKey
	{
		UInputAction* Action;
		EInteractionMode Mode;
		void (AVornicCommonCharacter::*Handler)();
	};
	// Pairs each input action with the mode that decides whether it is bound and the handler it
	// runs. A new mode key needs a row here and a handler that passes the same mode.
	const FModeKey Keys[] = {
		{IADefaultMode, EInteractionMode::None, &AVornicCommonCharacter::OnDefaultModePressed},
		{IALargeSceneNavigation, EInteractionMode::LargeNavigation, &AVornicCommonCharacter::OnLargeSceneNavigationModePressed},
		{IASceneStateList, EInteractionMode::List, &AVornicCommonCharacter::OnSceneStateModePressed},
		{IASceneBuilding, EInteractionMode::SceneBuilding, &AVornicCommonCharacter::OnSceneBuildingModePressed},
		{IAMeasurmentMode, EInteractionMode::Measurement, &AVornicCommonCharacter::OnMesasumentModePressed},
		{IADrawingMode, EInteractionMode::Drawing, &AVornicCommonCharacter::OnDrawingModePressed},
	};
	// The permission is read once, while binding; a later change of the enabled modes does not add
	// or remove keys. Without a feature manager every assigned key is bound.
	for (const FModeKey& Key : Keys)
	{
		// The default mode's key always works; the others only where the scene allows their mode.
		const bool bAllowed = Key.Mode == EInteractionMode::None || !Features || Features->IsInteractionModeEnabled(static_cast<uint8>(Key.Mode));
		if (Key.Action && bAllowed)
		{
			// Completed fires when the action ends, so an ordinary key switches the mode on its
			// release, although the handlers are named after the press.
			Input->BindAction(Key.Action, ETriggerEvent::Completed, this, Key.Handler);
		}
	}
}

// This and the other key handlers pass true, so a key respects disabled interaction and blocked
// mode buttons. SetInteractionMode passes false to get past both.
void AVornicCommonCharacter::OnDefaultModePressed()
{
	EnableInteractionMode(EInteractionMode::None, true);
}

void AVornicCommonCharacter::OnLargeSceneNavigationModePressed()
{
	EnableInteractionMode(EInteractionMode::LargeNavigation, true);
}

void AVornicCommonCharacter::OnSceneStateModePressed()
{
	EnableInteractionMode(EInteractionMode::List, true);
}

void AVornicCommonCharacter::OnSceneBuildingModePressed()
{
	EnableInteractionMode(EInteractionMode::SceneBuilding, true);
}

void AVornicCommonCharacter::OnMesasumentModePressed()
{
	EnableInteractionMode(EInteractionMode::Measurement, true);
}

void AVornicCommonCharacter::OnDrawingModePressed()
{
	EnableInteractionMode(EInteractionMode::Drawing, true);
}

// Presses ---------------------------------------------------------------------------------------------

void AVornicCommonCharacter::BeginInteraction(int32 InteractionId)
{
	if (!InteractionHandler)
	{
		return;
	}
	// Without such a controller neither the interaction switch nor the interface test applies, and
	// the press goes on to the handler's own check.
	if (const AVornicController* Controller = GetSimController())
	{
		if (!Controller->IsInteractionEnabled())
		{
			return;
		}
		// A press on the user interface is the interface's.
		if (IsPointerOverUI(*Controller))
		{
			return;
		}
	}
	if (!InteractionHandler->IsInteractionEnabled(InteractionId))
	{
		return;
	}
	const bool bGUI = InteractionHandler->IsTargetingGUI(InteractionId);
	// The mode branches apply to presses aimed at the scene. A press whose target is a GUI goes on
	// to the ordinary call at the end, so panels in the scene still work in these modes, large
	// navigation excepted.
	if (InteractionHandler->IsSceneBuildingActive() && !bGUI)
	{
		// In scene building a press begins nothing while the mouse cursor is enabled;
		// EndInteraction makes the same test, so both halves of a click are skipped together.
		if (!IsMouseCursorEnabled())
		{
			InteractionHandler->BeginInteraction(InteractionId, -1, TriggerChannel::Channel_Null);
		}
		return;
	}
	// The navigation pointer is already running, started by ToggleLargeSceneNavigation. The press
	// is ignored and the release, in EndInteraction, chooses the target.
	if (InteractionHandler->IsLargeNavModeActive())
	{
		return;
	}
	if ((InteractionHandler->IsMeasurementActive() || InteractionHandler->IsDrawingActive()) && !bGUI)
	{
		InteractionHandler->BeginInteraction(InteractionId, -1, TriggerChannel::Channel_Null);
		return;
	}
	// The ordinary press hands over its own id as the second argument, where the mode presses
	// above hand over -1.
	InteractionHandler->BeginInteraction(InteractionId, InteractionId, TriggerChannel::Channel_Null);
}

void AVornicCommonCharacter::EndInteraction(int32 InteractionId)
{
	if (!InteractionHandler || !IsInteractionAllowed() || !InteractionHandler->IsInteractionEnabled(InteractionId))
	{
		return;
	}
	// The release of a press the interface took (nothing began) stays the interface's: ending the
	// interaction would act on the scene node behind the panel.
	const FInteractionData* Record = InteractionHandler->GetInteractionData(InteractionId);
	const AVornicController* Controller = GetSimController();
	if (Controller && (!Record || !Record->bIsInteracting) && IsPointerOverUI(*Controller))
	{
		return;
	}
	const bool bGUI = InteractionHandler->IsTargetingGUI(InteractionId);
	if (InteractionHandler->IsSceneBuildingActive() && !bGUI)
	{
		if (!IsMouseCursorEnabled())
		{
			InteractionHandler->EndInteraction(InteractionId);
		}
		return;
	}
	// Measurement ends here. Drawing has no branch of its own: it takes the common call below and
	// leaves at the navigation test, with the same effect.
	if (InteractionHandler->IsMeasurementActive() && !bGUI)
	{
		InteractionHandler->EndInteraction(InteractionId);
		return;
	}
	// Read before the interaction ends, so what follows depends on the mode in which the pointer
	// was released, even if ending it changes the mode.
	const bool bLargeNavigation = InteractionHandler->IsLargeNavModeActive();
	UVornicActionComponent* Ended = InteractionHandler->EndInteraction(InteractionId);
	if (!bLargeNavigation)
	{
		return;
	}
	// A navigation pointer let go on a target leaves the mode; on nothing it keeps pointing.
	if (Ended)
	{
		ToggleLargeSceneNavigation();
	}
	else
	{
		// Ending the interaction stopped the pointer, so it is started again with the same
		// arguments as when the mode was entered.
		InteractionHandler->BeginInteraction(InteractionId, -1, TriggerChannel::Channel_Null);
	}
}

// Modes -----------------------------------------------------------------------------------------------

EInteractionMode AVornicCommonCharacter::GetInteractionModeType() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionModeType() : EInteractionMode::None;
}

UVornicInteractionMode* AVornicCommonCharacter::GetInteractionMode() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionMode() : nullptr;
}

void AVornicCommonCharacter::EnableInteractionMode(EInteractionMode Mode, bool bCheckAllowed)
{
	if (!InteractionHandler)
	{
		return;
	}
	// Without a controller of this kind the interaction switch is not consulted, but blocked mode
	// buttons still refuse the change.
	if (bCheckAllowed && ((GetSimController() && !GetSimController()->IsInteractionEnabled()) || IsSwitchModeBlocked()))
	{
		return;
	}
	// Asking for the mode already on does not switch it off; going back takes a request for None.
	// For scene building, a repeated request highlights the actions instead.
	if (Mode == InteractionHandler->GetInteractionModeType())
	{
		if (Mode == EInteractionMode::SceneBuilding)
		{
			const AVornicViewerGameState* GameState = GetViewerGameState();
			if (UVornicActionsManager* Actions = GameState ? GameState->ActionsManagerInstance : nullptr)
			{
				Actions->HighlightActions(TriggerChannel::Channel0);
			}
		}
		return;
	}
	switch (Mode)
	{
	case EInteractionMode::None:
		ResetToDefaultMode();
		break;
	case EInteractionMode::LargeNavigation:
		ToggleLargeSceneNavigation();
		break;
	case EInteractionMode::List:
	case EInteractionMode::SceneBuilding:
	{
		// Read before the reset, which clears these flags. With bActive false, the reset first
		// leaves whatever mode was on and !bActive then switches the new one on.
		const bool bActive = Mode == EInteractionMode::List ? InteractionHandler->IsSceneStateListActive() : InteractionHandler->IsSceneBuildingActive();
		if (!bActive)
		{
			ResetToDefaultMode();
		}
		if (Mode == EInteractionMode::List)
		{
			InteractionHandler->SetSceneStateListActive(!bActive);
		}
		else
		{
			InteractionHandler->SetSceneBuildingActive(!bActive);
			// While this flag is set, SpaceMouseLook and ApplyTessaryMotion return early, so a
			// value left over from earlier would lock out the space mouse.
			bSceneBuildingZoom = false;
		}
		SetMenuButtonState();
		break;
	}
	case EInteractionMode::Measurement:
		ToggleMeasurement();
		break;
	case EInteractionMode::Drawing:
		ToggleDrawing();
		break;
	// Material editing and capture are not entered from here but through SetInteractionMode.
	default:
		break;
	}
	// The HUD is told after the switch has run, so it sees the resulting mode. It is also told
	// when the switch was refused, for instance navigation in a scene without teleport cameras.
	const APlayerController* Player = Cast<APlayerController>(GetController());
	if (AVornicHUD* Hud = GetSimController() && Player ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr)
	{
		Hud->NotifySceneUIModeChanged();
	}
}

void AVornicCommonCharacter::SetInteractionMode(EInteractionMode Mode)
{
	// The early return also leaves the mode buttons' block as it was.
	if (!InteractionHandler || Mode == InteractionHandler->GetInteractionModeType())
	{
		return;
	}
	switch (Mode)
	{
	case EInteractionMode::None:
		// No unblocking is needed here: the reset lifts the block itself when it leaves material
		// editing.
		ResetToDefaultMode();
		ShowDotCursor(false, FColor::White);
		break;
	case EInteractionMode::LargeNavigation:
	case EInteractionMode::List:
	case EInteractionMode::SceneBuilding:
	case EInteractionMode::Measurement:
	case EInteractionMode::Drawing:
		// The check is skipped because the current mode may have blocked the buttons, which would
		// refuse this change as well. The block is lifted afterwards.
		EnableInteractionMode(Mode, false);
		SetBlockSwitchMode(false);
		break;
	case EInteractionMode::EditMaterial:
		// Material editing is left through its own panel only.
		InteractionHandler->SetInteractionMode(Mode);
		SetBlockSwitchMode(true);
		break;
	case EInteractionMode::Capture:
		InteractionHandler->SetInteractionMode(Mode);
		SetBlockSwitchMode(false);
		break;
	default:
		SetBlockSwitchMode(false);
		break;
	}
}

void AVornicCommonCharacter::ToggleLargeSceneNavigation()
{
	if (!InteractionHandler)
	{
		return;
	}
	// Leaving comes first and has no conditions, so the mode can be left even if the scene no
	// longer has teleport cameras.
	if (InteractionHandler->IsLargeNavModeActive())
	{
		InteractionHandler->SetLargeNavMode(false);
		SetMenuButtonState();
		return;
	}
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	// Tested before the reset, so a refused request leaves the current mode untouched.
	if (!Scene || !Scene->HasTeleportVRCameras())
	{
		return;
	}
	// The reset calls this method back only while navigation is active. It is not at this point,
	// so the two do not recurse.
	ResetToDefaultMode();
	InteractionHandler->SetLargeNavMode(true);
	// The pointer starts at once for interaction 0, without a press; the user's next release then
	// picks the target.
	InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
	SetMenuButtonState();
}

// ResetToDefaultMode calls this only while measurement is active and relies on it to switch the
// mode off. ToggleDrawing is used the same way.
void AVornicCommonCharacter::ToggleMeasurement()
{
	VornicPawnModes::ToggleMode(*this, &UVornicInteractionHandler::IsMeasurementActive, &UVornicInteractionHandler::SetMeasurementActive);
}

void AVornicCommonCharacter::ToggleDrawing()
{
	VornicPawnModes::ToggleMode(*this, &UVornicInteractionHandler::IsDrawingActive, &UVornicInteractionHandler::SetDrawingActive);
}

// Tests the modes one after another rather than as alternatives, so it clears whichever flags are
// set and does nothing in the default mode. Mode switches call it before they turn their own mode
// on.
void AVornicCommonCharacter::ResetToDefaultMode()
{
	if (!InteractionHandler)
	{
		return;
	}
	if (InteractionHandler->IsLargeNavModeActive())
	{
		ToggleLargeSceneNavigation();
	}
	if (InteractionHandler->IsSceneStateListActive())
	{
		InteractionHandler->SetSceneStateListActive(false);
		SetMenuButtonState();
	}
	if (InteractionHandler->IsSceneBuildingActive())
	{
		InteractionHandler->SetSceneBuildingActive(false);
		SetMenuButtonState();
		bSceneBuildingZoom = false;
	}
	if (InteractionHandler->IsMeasurementActive())
	{
		ToggleMeasurement();
	}
	if (InteractionHandler->IsDrawingActive())
	{
		ToggleDrawing();
	}
	if (InteractionHandler->GetInteractionModeType() == EInteractionMode::EditMaterial)
	{
		// SetInteractionMode blocked the mode buttons on entering material editing. Without this
		// they would stay blocked after the mode was left.
		SetBlockSwitchMode(false);
		InteractionHandler->SetInteractionMode(EInteractionMode::None);
	}
	// The photo mode has no switch of its own either: without this the character stayed in it.
	if (InteractionHandler->GetInteractionModeType() == EInteractionMode::Capture)
	{
		InteractionHandler->SetInteractionMode(EInteractionMode::None);
	}
}

// The arguments are ignored: the widget is told to reload the current mode. Callers therefore have
// to change the mode first and call this afterwards.
void AVornicCommonCharacter::SetMenuButtonState(EGeneralMenuButtonType /*Button*/, bool /*bState*/, EInteractionMode /*Mode*/)
{
	if (!GetSimController())
	{
		return;
	}
	if (UVornicCharacterWidget* Widget = CharacterWidgetOf(*this))
	{
		Widget->ReloadCurrentMode();
	}
}

// The block is kept in the widget, not in the character. Without a widget the request is lost and
// IsSwitchModeBlocked answers false.
void AVornicCommonCharacter::SetBlockSwitchMode(bool bBlock)
{
	if (UVornicCharacterWidget* Widget = CharacterWidgetOf(*this))
	{
		Widget->SetBlockModeButtons(bBlock);
	}
}

bool AVornicCommonCharacter::IsSwitchModeBlocked() const
{
	const UVornicCharacterWidget* Widget = CharacterWidgetOf(*this);
	return Widget && Widget->IsModeButtonBlocked();
}

// Grabs ended from outside ----------------------------------------------------------------------------

void AVornicCommonCharacter::OnOverlapBegin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
	bool bFromSweep, const FHitResult& SweepResult)
{
	// Body overlaps are reported as interaction 0, the same one EndGrabInteraction works on.
	if (InteractionHandler)
	{
		InteractionHandler->BeginOverlap(0, OverlappedComp, OtherActor, OtherComp, OtherBodyIndex, bFromSweep, SweepResult);
	}
}

void AVornicCommonCharacter::OnOverlapEnd(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	if (InteractionHandler)
	{
		InteractionHandler->EndOverlap(0, OverlappedComp, OtherActor, OtherComp, OtherBodyIndex);
	}
}

void AVornicCommonCharacter::EndGrabInteraction(AVornicTransformNode* Node)
{
	// The grab is ended on the machine that controls the character. A server passes the call on
	// for a remote player's character, while a listen server's own player carries on below.
	if (HasAuthority() && !IsLocallyControlled())
	{
		Client_EndGrabInteraction(Node);
		return;
	}
	if (!InteractionHandler || !IsValid(Node))
	{
		return;
	}
	// With the node grabbed, the scene building test further down is not reached; that one covers
	// a node which is being moved in that mode without being the grabbed one.
	if (InteractionHandler->GetGrabbed(0) == Node)
	{
		// A grab the scene logic began ends as it began; the user's own ends with its interaction.
		if (InteractionHandler->HasScriptGrab(0))
		{
			InteractionHandler->ScriptEndGrab(0);
			return;
		}
		// This can return without ending anything, for example when interaction is not allowed or
		// the pointer is over the interface, which is another reason for the second check below.
		EndInteraction(0);
		// A grab that the end of the interaction left in place (one held without the shown hand)
		// ends too: the caller is about to move the node.
		if (InteractionHandler->GetGrabbed(0) == Node)
		{
			InteractionHandler->EndGrab(0);
		}
		return;
	}
	if (InteractionHandler->IsSceneBuildingInteracting() && InteractionHandler->GetSceneBuildingTarget() == Node)
	{
		EndInteraction(0);
	}
}

void AVornicCommonCharacter::Client_EndGrabInteraction_Implementation(AVornicTransformNode* Node)
{
	// On the owning client the authority test fails, so the same method now does the work instead
	// of sending the call on again.
	EndGrabInteraction(Node);
}

// Hit targets -----------------------------------------------------------------------------------------

bool AVornicCommonCharacter::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	AVornicController* Controller = GetSimController();
	FVector2D Position;
	// Once there is a screen position its result is final: a miss returns false and the trace
	// along the view is not tried.
	if (Controller && PointerScreenPosition(*Controller, Position))
	{
		return Controller->GetHitAtScreenPos(OutHit, Position);
	}
	(void)InteractionId;
	return Controller && TraceAlongView(OutHit, ECC_Visibility, *Controller);
}

bool AVornicCommonCharacter::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 /*InteractionId*/)
{
	AVornicController* Controller = GetSimController();
	FVector2D Position;
	if (Controller && PointerScreenPosition(*Controller, Position))
	{
		return Controller->GetHitAtScreenPosByChannel(OutHit, Channel, Position);
	}
	return Controller && TraceAlongView(OutHit, Channel, *Controller);
}

bool AVornicCommonCharacter::TraceAlongView(FHitResult& OutHit, ECollisionChannel Channel, const AVornicController& Controller) const
{
	// Without a viewport (a machine that draws nothing) the viewport's centre is the view itself.
	UWorld* World = GetWorld();
	// Touch input and a shown cursor need a real screen point. Tracing along the view for them
	// would report whatever is in the centre rather than what is pointed at.
	if (!World || HasTouchInput(Controller) || Controller.ShouldShowMouseCursor())
	{
		return false;
	}
	FVector Start;
	FRotator Rotation;
	GetView(Start, Rotation);
	// The length is at least twice the view's distance from the world origin. With a TraceDistance
	// of 10000, a view 3000 away traces 10000, while one 20000 away traces 40000 and so still
	// reaches past the origin when looking at it.
	const FVector End = Start + Rotation.Vector() * FMath::Max(static_cast<double>(Controller.TraceDistance), 2.0 * Start.Size());
	// Traces against the complex collision and leaves out this character, whose own body would
	// otherwise be hit from inside.
	FCollisionQueryParams Query(FName(TEXT("ActionTrace")), true, this);
	OutHit = FHitResult();
	const bool bHit = World->LineTraceSingleByChannel(OutHit, Start, End, Channel, Query);
	// Written after the trace and for a miss too, so the caller can read which segment was
	// searched.
	OutHit.TraceStart = Start;
	OutHit.TraceEnd = End;
	return bHit;
}

// The view's location and rotation with a scale of one, so the character's own scale does not
// enter the result.
FTransform AVornicCommonCharacter::GetPreviewTransform() const
{
	FVector Location;
	FRotator Rotation;
	GetView(Location, Rotation);
	return FTransform(Rotation, Location, FVector::OneVector);
}

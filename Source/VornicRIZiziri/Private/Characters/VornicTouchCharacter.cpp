/*
 * Lets a player point at, grab and drag scene nodes with a finger, on top of the grabbing done by
 * the base character. BeginInteraction turns a touch into a latched grab, Tick slides the hand
 * under the finger through MoveHandComponent, and ReleaseTouchGrab or ReleaseMobileGrab lets go.
 * The flags bTouchGrabActive, bDragGrabActive, bGrabTargetVerified and bTouchStartedOverUI carry
 * this state from call to call. The interaction button works on the same state: by the handler's
 * mode it ends an interaction, flips erase mode, releases a grab or shows and hides the hand.
 */
#include "Characters/VornicTouchCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Components/SkeletalMeshComponent.h"
#include "EnhancedInputComponent.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "InputAction.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicHardwareManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

namespace
{
	// The hand's trace channel (the project's sixth game trace channel).
	constexpr ECollisionChannel HandChannel = ECC_GameTraceChannel6;

	// Null for a null controller, for one that is no player and for a HUD of another class, so
	// callers need to test just the one result.
	AVornicHUD* ViewerHudOf(const AController* Controller)
	{
		const APlayerController* Player = Cast<const APlayerController>(Controller);
		return IsValid(Player) ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	}

	// A server's copy of a remote player has no ULocalPlayer, so the result is null there and the
	// capture mode changes only on the player's own machine.
	UGameViewportClient* ViewportOf(const AController* Controller)
	{
		const APlayerController* Player = Cast<const APlayerController>(Controller);
		const ULocalPlayer* Local = IsValid(Player) ? Player->GetLocalPlayer() : nullptr;
		return Local ? Local->ViewportClient : nullptr;
	}
}

AVornicTouchCharacter::AVornicTouchCharacter()
{
	// Loaded in the constructor so that it is set before SetupPlayerInputComponent binds it.
	IAReleaseTouchGrab = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ReleaseTouchGrab"));
}

void AVornicTouchCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		// A press and its release each call ReleaseTouchGrab, so it has to bear being called with
		// no grab held.
		Input->BindAction(IAReleaseTouchGrab, ETriggerEvent::Started, this, &AVornicTouchCharacter::ReleaseTouchGrab);
		Input->BindAction(IAReleaseTouchGrab, ETriggerEvent::Completed, this, &AVornicTouchCharacter::ReleaseTouchGrab);
		// bDragGrabActive follows this action: up while it is held, down when it ends. Tick moves
		// the hand only in between.
		Input->BindAction(IAInteract0, ETriggerEvent::Started, this, &AVornicTouchCharacter::EnableDragGrab);
		Input->BindAction(IAInteract0, ETriggerEvent::Completed, this, &AVornicTouchCharacter::DisableDragGrab);
	}
}

// Possession and the touch interface ---------------------------------------------------------------

void AVornicTouchCharacter::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	// PossessedBy runs on the server, but the touch interface lives with the player, hence the
	// client RPC. It must follow Super, which makes the new controller the owner that the RPC is
	// routed by.
	Client_PossessedBy(NewController);
}

void AVornicTouchCharacter::Client_PossessedBy_Implementation(AController* /*NewController*/)
{
	if (FVornicHardwareManager::Get() && FVornicHardwareManager::IsTouchScreenMode(true))
	{
		ToggleTouchInterface(true);
	}
}

// Switches joysticks, HUD, cursor and mouse capture together. The controller's
// bTouchInterfaceToggled remembers the state, so asking for the present one returns at once;
// without a controller nothing is remembered and the rest is applied again on each call.
void AVornicTouchCharacter::ToggleTouchInterface(bool bEnable)
{
	AVornicController* Controller = GetSimController();
	if (Controller && Controller->bTouchInterfaceToggled == bEnable)
	{
		return;
	}
	AVornicHUD* Hud = ViewerHudOf(GetController());
	UGameViewportClient* Viewport = ViewportOf(GetController());
	if (bEnable)
	{
		if (Controller)
		{
			Controller->bTouchInterfaceToggled = true;
			// The controller shows the joysticks on a touch screen only.
			Controller->SetTouchJoysticksVisible(true);
		}
		if (Hud)
		{
			Hud->SetupViewerWidgets();
			Hud->ShowMobileGUI(true);
		}
		if (APlayerController* Player = Cast<APlayerController>(GetController()))
		{
			Player->SetShowMouseCursor(true);
		}
		if (Viewport)
		{
			Viewport->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
		}
		return;
	}
	if (Controller)
	{
		// Hidden before the flag drops, the reverse of enabling, so SetTouchJoysticksVisible finds
		// the flag true both times.
		Controller->SetTouchJoysticksVisible(false);
		Controller->bTouchInterfaceToggled = false;
	}
	ToggleMouse(false);
	if (Hud)
	{
		Hud->ShowMobileGUI(false);
		Hud->SetupViewerWidgets();
	}
	if (Viewport)
	{
		Viewport->SetMouseCaptureMode(EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
	}
}

void AVornicTouchCharacter::ToggleMouse(bool bShow)
{
	APlayerController* Player = Cast<APlayerController>(GetController());
	if (bShow == IsMouseCursorEnabled() || !Player)
	{
		return;
	}
	FInputModeGameAndUI Mode;
	Mode.SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock);
	Mode.SetHideCursorDuringCapture(false);
	Player->SetInputMode(Mode);
	Player->SetShowMouseCursor(true);
	CentreMouseCursor();
}

// Touches ------------------------------------------------------------------------------------------

void AVornicTouchCharacter::SetButton(ETouchInteractionButtonType Type)
{
	if (AVornicHUD* Hud = ViewerHudOf(GetController()))
	{
		Hud->SetTouchInteractionButton(Type);
	}
}

// Turns touches away in a fixed order: over the interface, then within the pause after the last
// touch, then while a grab is latched. A touch that passes all three goes to the base class, and
// becomes a latched grab if isGrabbing is true afterwards.
void AVornicTouchCharacter::BeginInteraction(int32 InteractionId)
{
	// Erase mode replaces the id with 2: BeginInteraction(0) runs as 2. EndInteraction maps it the
	// same way, so an end meets the id that began as long as the mode stays the same in between.
	const int32 Id = bEraseMode ? 2 : InteractionId;
	const AVornicController* Controller = GetSimController();
	FVector2D Finger;
	if (Controller && Controller->GetTouchPosition(Finger, 0) && Controller->IsScreenPositionOverUI(Finger))
	{
		// The on-screen interface's touch, and its end, are not the scene's.
		bTouchStartedOverUI = true;
		return;
	}
	bTouchStartedOverUI = false;
	if (!bTouchInteractionAllowed)
	{
		return;
	}
	// The gate closes here and a one-shot timer calls AllowTouchInteraction after
	// TouchInteractionPause. A touch starts the pause even if the latched grab turns it away just
	// below.
	bTouchInteractionAllowed = false;
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(AllowInteractionTimer, this, &AVornicTouchCharacter::AllowTouchInteraction, TouchInteractionPause, false);
	}
	// The held node stays held: a further touch is there to drag it, not to begin another
	// interaction.
	if (bTouchGrabActive)
	{
		return;
	}
	AVornicHUD* Hud = ViewerHudOf(GetController());
	if (Hud)
	{
		Hud->ResetTouchGrabSlider();
	}
	Super::BeginInteraction(Id);
	if (!isGrabbing)
	{
		return;
	}
	bTouchGrabActive = true;
	// Sent relative to the hand's parent, so it stays right while the body moves.
	Server_SendHandTransform(MeshHand->GetRelativeTransform());
	if (Hud)
	{
		Hud->ResetTouchGrabSlider();
		Hud->SetTouchGrabSliderVisible(true);
		Hud->SetTouchInteractionButtonHidden(false);
		Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_GrabRelease);
	}
}

void AVornicTouchCharacter::EndInteraction(int32 InteractionId)
{
	const int32 Id = bEraseMode ? 2 : InteractionId;
	// One end uses the flag up: the touch that began over the interface is swallowed and the next
	// one counts again.
	if (bTouchStartedOverUI)
	{
		bTouchStartedOverUI = false;
		return;
	}
	// The grab outlives the finger.
	if (bTouchGrabActive)
	{
		return;
	}
	if (AVornicHUD* Hud = ViewerHudOf(GetController()))
	{
		Hud->ResetTouchGrabSlider();
		// Asked before Super ends the interaction, since the grab may be gone afterwards.
		if (InteractionHandler && InteractionHandler->IsGrabbing(Id))
		{
			Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_GrabHide);
		}
	}
	Super::EndInteraction(Id);
}

void AVornicTouchCharacter::EnableDragGrab()
{
	const AVornicController* Controller = GetSimController();
	FVector2D Finger;
	// A press on a widget must not drag the held node, so the drag flag stays down for it.
	if (Controller && Controller->GetTouchPosition(Finger, 0) && Controller->IsScreenPositionOverUI(Finger))
	{
		return;
	}
	bDragGrabActive = true;
}

void AVornicTouchCharacter::DisableDragGrab()
{
	bDragGrabActive = false;
	// The next drag has to prove again that it starts on the held node.
	bGrabTargetVerified = false;
}

void AVornicTouchCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// The finger drags only on the player's own machine, while pressed and while a grab is
	// latched. bGrabSliderHeld suspends it, so that the slider and the finger do not both move the
	// hand.
	if (bDragGrabActive && bTouchGrabActive && !bGrabSliderHeld && IsLocallyControlled())
	{
		MoveHandComponent();
	}
}

// Gives the world ray under the first finger on a touch screen, or under the mouse on other
// devices. On false the outputs may be unset or partly set and must not be used.
bool AVornicTouchCharacter::GetPointerRay(FVector& OutOrigin, FVector& OutDirection, FVector2D& OutScreen) const
{
	const AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	if (Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
	{
		if (!Controller->GetTouchPosition(OutScreen, 0))
		{
			return false;
		}
	}
	else if (!Controller->GetMousePosition(OutScreen))
	{
		return false;
	}
	// Without the NaN test a failed projection could put the hand at a place that is not a number.
	return Controller->DeprojectScreenPositionToWorld(float(OutScreen.X), float(OutScreen.Y), OutOrigin, OutDirection)
		&& !OutOrigin.ContainsNaN() && !OutDirection.ContainsNaN();
}

// Moves the hand and the grab component under the pointer. The sweep runs until it once finds the
// held node; after that bGrabTargetVerified skips it, so a fast drag may run off the node's
// outline without losing it.
void AVornicTouchCharacter::MoveHandComponent()
{
	const AVornicController* Controller = GetSimController();
	UWorld* World = GetWorld();
	if (!isGrabbing || !bTouchGrabActive || !Controller || !World || !MeshHand || !CameraComponent || !InteractionHandler)
	{
		return;
	}
	FVector Origin;
	FVector Direction;
	FVector2D Screen;
	if (!GetPointerRay(Origin, Direction, Screen))
	{
		return;
	}
	if (!bGrabTargetVerified)
	{
		// The drag must start on the held node (or on something fixed to it).
		if (Controller->IsScreenPositionOverUI(Screen))
		{
			return;
		}
		FCollisionQueryParams Query(FName(TEXT("TouchDragVerify")), false, this);
		// The hand and the grab component may lie between the camera and the node and would take
		// the hit.
		Query.AddIgnoredComponent(MeshHand);
		Query.AddIgnoredComponent(GrabComponent);
		FHitResult Hit;
		// A sphere and not a thin ray, so a finger slightly beside the node still finds it.
		const bool bHit = World->SweepSingleByChannel(Hit, Origin, Origin + Direction * DragVerifyReach, FQuat::Identity, HandChannel,
			FCollisionShape::MakeSphere(DragVerifyRadius), Query);
		const AActor* Held = InteractionHandler->GetGrabbed(0);
		const AActor* Touched = bHit ? Hit.GetActor() : nullptr;
		if (!Held || !Touched || !(Touched == Held || Touched->IsAttachedTo(Held)))
		{
			return;
		}
		bGrabTargetVerified = true;
	}
	// The hand slides in the plane through it that faces the camera.
	const FVector Normal = CameraComponent->GetForwardVector();
	// The cosine between the ray and the camera's forward. Near zero the ray runs along the plane
	// and the division below would blow up; below zero it points away.
	const float Facing = float(Normal | Direction);
	if (Facing <= 0.0001f)
	{
		return;
	}
	// Distance along the ray to the plane: the hand's depth from the ray's origin over Facing. At
	// a depth of 100 a ray on the axis gives 100, and one 60 degrees off (Facing 0.5) gives 200,
	// so the depth is kept.
	const double Along = (Normal | (MeshHand->GetComponentLocation() - Origin)) / Facing;
	if (Along <= 0.0)
	{
		return;
	}
	const FVector Point = Origin + Direction * Along;
	MeshHand->SetWorldLocation(Point);
	GrabComponent->SetWorldLocation(Point);
}

// Puts the grab component where the mouse ray meets something on the hand channel, or back on the
// hand if there is no ray or no hit. The hand itself does not move.
void AVornicTouchCharacter::MoveGrabComponent()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	UWorld* World = GetWorld();
	if (!Player || !World || !GrabComponent || !MeshHand)
	{
		return;
	}
	FVector Origin;
	FVector Direction;
	FHitResult Hit;
	bool bHit = false;
	if (Player->DeprojectMousePositionToWorld(Origin, Direction))
	{
		const FVector Start = Origin + FVector(0.0, 0.0, 1.0);
		FCollisionQueryParams Query(FName(TEXT("TouchHand")), false, this);
		Query.AddIgnoredComponent(MeshHand);
		Query.AddIgnoredComponent(GrabComponent);
		bHit = World->LineTraceSingleByChannel(Hit, Start, Start + Direction * HandReach, HandChannel, Query);
	}
	GrabComponent->SetWorldLocation(bHit ? Hit.Location : MeshHand->GetComponentLocation());
}

// The interaction button ---------------------------------------------------------------------------

void AVornicTouchCharacter::ToggleInteractionButton()
{
	// One button whose use depends on the handler's mode. Scene building ends the touch and drops
	// the target, measurement and drawing flip erase mode, and with no mode and no scene-building
	// zoom it goes on to the grab and the hand.
	AVornicController* Controller = GetSimController();
	const double Now = FPlatformTime::Seconds();
	if (Controller && Controller->bTouchInterfaceToggled)
	{
		// Holds back quick repeats on the touch interface only. A press that is dropped does not
		// extend the pause, because LastButtonTime moves only for one that gets through.
		if (Now - LastButtonTime < ButtonPause)
		{
			return;
		}
		LastButtonTime = Now;
	}
	if (!Controller || !Controller->GetEnableInteract())
	{
		return;
	}
	AVornicHUD* Hud = ViewerHudOf(Controller);
	const EInteractionMode Mode = InteractionHandler ? InteractionHandler->GetInteractionModeType() : EInteractionMode::None;
	if (Hud && Mode == EInteractionMode::SceneBuilding)
	{
		InteractionHandler->EndTouchSceneBuildingInteraction();
		// The finger is on the button, so BeginInteraction may have raised this flag, and
		// EndInteraction would stop at it.
		bTouchStartedOverUI = false;
		EndInteraction(0);
		if (InteractionHandler->GetSceneBuildingTarget())
		{
			FVornicSetTargetInfo Clear;
			Clear.bEnableSceneBuild = false;
			Clear.bSwapTarget = false;
			Clear.InteractionID = -1;
			SetSceneBuildTarget(nullptr, Clear);
		}
	}
	else if (Hud && (Mode == EInteractionMode::Measurement || Mode == EInteractionMode::Drawing))
	{
		// Taken before the flip: leaving erase mode shows the drawing button, entering it shows
		// the erase one.
		const bool bWasErasing = bEraseMode;
		bEraseMode = !bEraseMode;
		if (Mode == EInteractionMode::Measurement)
		{
			SetButton(bWasErasing ? ETouchInteractionButtonType::eTouchInteractionType_MeasureDraw
								  : ETouchInteractionButtonType::eTouchInteractionType_MeasureErase);
		}
		else
		{
			SetButton(bWasErasing ? ETouchInteractionButtonType::eTouchInteractionType_DrawEnable
								  : ETouchInteractionButtonType::eTouchInteractionType_DrawErase);
		}
	}
	if (Mode != EInteractionMode::None || IsSceneBuildingZooming())
	{
		return;
	}
	// A press that releases a grab leaves the hand's visibility alone; only a press with nothing
	// held flips it.
	bool bReleased = false;
	if (IsLocallyControlled() && InteractionHandler && InteractionHandler->IsGrabbing(0))
	{
		ReleaseTouchGrab();
		InteractionHandler->EndGrab(0);
		isGrabbing = false;
		bReleased = true;
	}
	if (!MeshHand)
	{
		SetBeamColor(FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
		return;
	}
	if (!bReleased)
	{
		SetHandShown(!MeshHand->IsVisible(), true);
	}
	// Read again after SetHandShown, so colour, HUD and server all follow what the hand now shows.
	const bool bShown = MeshHand->IsVisible();
	if (bShown)
	{
		SetBeamColor(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
		MeshHand->SetRelativeLocationAndRotation(HandRestLocation, FRotator::ZeroRotator);
		ToggleGrab();
		if (Hud)
		{
			Hud->SetTouchGrabSliderVisible(false);
			Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_GrabHide);
		}
	}
	else
	{
		SetBeamColor(FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
		if (Hud)
		{
			Hud->SetTouchGrabSliderVisible(false);
			Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
		}
	}
	// Sent after the rest pose is set, so the server gets the final transform.
	Server_SendHandVisible(bShown);
	Server_SendHandTransform(MeshHand->GetRelativeTransform());
}

// Letting go -----------------------------------------------------------------------------------------

void AVornicTouchCharacter::ReleaseTouchGrab()
{
	// The flags go down before EndInteraction: with the latch or the interface flag still up it
	// would return early and the base class would not end the grab.
	bTouchGrabActive = false;
	bDragGrabActive = false;
	bTouchStartedOverUI = false;
	EndInteraction(0);
	if (AVornicHUD* Hud = ViewerHudOf(GetController()))
	{
		Hud->ResetTouchGrabSlider();
	}
}

// Brings everything back to the hidden hand, whether or not something is held: grab, flags,
// opacity, rest pose, collision and button, and tells the server.
void AVornicTouchCharacter::ReleaseMobileGrab()
{
	bGrabTargetVerified = false;
	if (IsLocallyControlled() && InteractionHandler && InteractionHandler->IsGrabbing(0))
	{
		ReleaseTouchGrab();
		isGrabbing = false;
	}
	bTouchGrabActive = false;
	if (MeshHand)
	{
		if (HandMaterial)
		{
			HandMaterial->SetScalarParameterValue(TEXT("Opacity"), 1.0f);
		}
		SetHandShown(false, true);
		MeshHand->SetRelativeLocationAndRotation(HandRestLocation, FRotator::ZeroRotator);
		Server_SendHandVisible(false);
		Server_SendHandTransform(MeshHand->GetRelativeTransform());
	}
	if (GrabComponent)
	{
		GrabComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	}
	if (AVornicHUD* Hud = GetSimController() ? ViewerHudOf(GetController()) : nullptr)
	{
		Hud->SetTouchGrabSliderVisible(false);
		Hud->SetTouchInteractionButtonHidden(false);
		Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
	}
}

void AVornicTouchCharacter::OnInteractionPermissionChanged()
{
	const AVornicController* Controller = GetSimController();
	// Only a lost permission acts, and only if a hand is shown or a grab is latched; a permission
	// gained changes nothing here.
	if (Controller && !Controller->GetEnableInteract() && (HandShown() || bTouchGrabActive))
	{
		ReleaseMobileGrab();
	}
}

void AVornicTouchCharacter::EndGrabInteraction(AVornicTransformNode* Node)
{
	// A grab can also be ended from outside the release methods. A latch left up would then make
	// BeginInteraction refuse each new grab.
	bTouchGrabActive = false;
	Super::EndGrabInteraction(Node);
}

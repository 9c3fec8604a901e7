// The mechanical character's input: orbit, pan and pinch from the input handler's pointer records,
// clicks that interact or frame a node, the space mouse, the mode keys, and the camera it shows to
// the other machines.
#include "Characters/VornicMechanicalCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPawnModes.h"
#include "Components/StaticMeshComponent.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "HAL/IConsoleManager.h"
#include "InputActionValue.h"
#include "Interaction/VornicInputHandler.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Pointer record states of the input handler.
	constexpr int32 StateIdle = 0;
	constexpr int32 StateMoving = 3;

	TAutoConsoleVariable<int32> CVarLogMechanical(TEXT("SpaceMouse.LogMechanical"), 1,
		TEXT("Log mechanical space mouse navigation, throttled. 0 off, 1 on."));

	// Pointer deltas are treated as degrees, while OrbitVelocity, where they end up, is read by
	// SetOrbit as radians.
	float DegreesToRadiansF(double Degrees)
	{
		return float(Degrees) * (PI / 180.0f);
	}

	AVornicViewerGameState* ViewerGameStateOf(const AActor& Actor)
	{
		UWorld* World = Actor.GetWorld();
		return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}

	// A replicated camera is taken only when it is finite with a unit rotation.
	bool IsSendableTransform(const FTransform& Transform)
	{
		// A zero quaternion is finite too, but its squared size is a whole 1 off and fails.
		// Squared sizes from 0.99 to 1.01 pass, which leaves room for rounding.
		return !Transform.ContainsNaN() && FMath::Abs(Transform.GetRotation().SizeSquared() - 1.0) <= 0.01;
	}
}

bool AVornicMechanicalCharacter::IsTouchDevice() const
{
	// Without a controller of this type the answer is false, so BeginPlay can pick the mouse's
	// input ids for a touch device; SetupPlayerInputComponent picks them again.
	const AVornicController* Controller = GetSimController();
	return Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen;
}

bool AVornicMechanicalCharacter::IsInteractionBlocked() const
{
	const AVornicController* Controller = GetSimController();
	return Controller && !Controller->GetEnableInteract();
}

// Start, possession and input -------------------------------------------------------------------

void AVornicMechanicalCharacter::AddMappingContexts()
{
	// A pawn driven from another machine has no local player here and gets no mappings. BeginPlay
	// and PossessedBy both call this, since the controller may arrive before or after play begins.
	const AVornicController* Controller = GetSimController();
	const ULocalPlayer* Local = Controller ? Controller->GetLocalPlayer() : nullptr;
	UEnhancedInputLocalPlayerSubsystem* Input = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (!Input)
	{
		return;
	}
	if (InputMappingContext)
	{
		Input->AddMappingContext(InputMappingContext, 0);
	}
	const bool bTouchMode = FVornicHardwareManager::Get() && FVornicHardwareManager::IsTouchScreenMode(true);
	// Input was found through Controller, so Controller is not null here. Priority 1 ranks the
	// gamepad mappings above the default ones at 0.
	if (InputMappingContextGamepad && (Controller->bGamepadEnabled || bTouchMode))
	{
		Input->AddMappingContext(InputMappingContextGamepad, 1);
	}
}

void AVornicMechanicalCharacter::BeginPlay()
{
	Super::BeginPlay();
	if (InputHandler)
	{
		InputHandler->SetInputIDs(IsTouchDevice() ? TArray<int32>{0, 1} : TArray<int32>{0, 2});
	}
	// The copy of another user's pawn takes the pose it already holds, instead of waiting for the
	// next change.
	if (GetLocalRole() == ROLE_SimulatedProxy)
	{
		OnRep_ServerMoveUpdate();
	}
	AddMappingContexts();
}

void AVornicMechanicalCharacter::PossessedBy(AController* NewController)
{
	// The base call stores the controller that AddMappingContexts looks up through
	// GetSimController, so it must come first.
	Super::PossessedBy(NewController);
	AVornicController* Controller = Cast<AVornicController>(NewController);
	if (!Controller)
	{
		return;
	}
	AddMappingContexts();
	// Worn gadgets and the HUD move onto the new pawn through this event.
	Controller->PawnPossessedEvent.Broadcast(this);
}

void AVornicMechanicalCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input || !InputHandler)
	{
		return;
	}
	// The second id is 1 on touch devices and 2 otherwise. It must match both the IAInteract1
	// binding below and the SecondId that Navigate is given.
	InputHandler->SetInputIDs(IsTouchDevice() ? TArray<int32>{0, 1} : TArray<int32>{0, 2});
	InputHandler->AddActionBinding(Input, IAInteract0, 0);
	InputHandler->AddActionBinding(Input, IAInteract1, IsTouchDevice() ? 1 : 2);
	InputHandler->OnClickDelegate.BindUObject(this, &AVornicMechanicalCharacter::OnClick);
	// The same action also feeds the pointer record above. Bound to press and release, it lets
	// PerfromDeleteInteraction begin on one and end on the other.
	Input->BindAction(IAInteract1, ETriggerEvent::Started, this, &AVornicMechanicalCharacter::PerfromDeleteInteraction);
	Input->BindAction(IAInteract1, ETriggerEvent::Completed, this, &AVornicMechanicalCharacter::PerfromDeleteInteraction);
	Input->BindAction(IAMouseWheel, ETriggerEvent::Triggered, this, &AVornicMechanicalCharacter::OnMouseWheel);
	if (IASpaceMouseTranslate && IASpaceMouseRotate)
	{
		using FAxisHandler = void (AVornicMechanicalCharacter::*)(const FInputActionValue&);
		// The cast picks the overload that takes an FInputActionValue; the name alone also matches
		// the one for FVector.
		Input->BindAction(IASpaceMouseTranslate, ETriggerEvent::Triggered, this, static_cast<FAxisHandler>(&AVornicMechanicalCharacter::SpaceMouseMove));
		Input->BindAction(IASpaceMouseRotate, ETriggerEvent::Triggered, this, static_cast<FAxisHandler>(&AVornicMechanicalCharacter::SpaceMouseOrbit));
	}
	if (IASpaceMouseFit)
	{
		Input->BindAction(IASpaceMouseFit, ETriggerEvent::Started, this, &AVornicMechanicalCharacter::SpaceMouseFit);
	}
	Input->BindAction(IADefaultMode, ETriggerEvent::Completed, this, &AVornicMechanicalCharacter::ResetToDefaultMode);
	Input->BindAction(IASceneStateList, ETriggerEvent::Completed, this, &AVornicMechanicalCharacter::EnableSceneStateList);
	Input->BindAction(IAToggleHubMenu, ETriggerEvent::Completed, this, &AVornicMechanicalCharacter::ToggleHubMenu);
}

// Pointer navigation --------------------------------------------------------------------------------

void AVornicMechanicalCharacter::UpdateNavigation(float DeltaSeconds)
{
	Navigate(DeltaSeconds, 2, true);
}

void AVornicMechanicalCharacter::UpdateNavigationTouch(float DeltaSeconds)
{
	// A second finger moving alone does nothing, because panning is off for touch.
	Navigate(DeltaSeconds, 1, false);
}

// Picks a gesture from the states of two pointer records: the first moving alone orbits, both
// moving pinch to zoom, the second moving alone pans. Orbit and pinch just add to the pending
// velocities, so UpdateOrbitAndZoom has to run at the end of each call, with or without a gesture.
void AVornicMechanicalCharacter::Navigate(float DeltaSeconds, int32 SecondId, bool bPan)
{
	const FVornicInputData* First = InputHandler ? InputHandler->GetInputData().Find(0) : nullptr;
	const FVornicInputData* Second = InputHandler ? InputHandler->GetInputData().Find(SecondId) : nullptr;
	const int32 FirstState = First ? First->State : StateIdle;
	const int32 SecondState = Second ? Second->State : StateIdle;
	if (FirstState == StateMoving && SecondState == StateIdle)
	{
		OrbitVelocity.Pitch += OrbitSpeed * DegreesToRadiansF(First->Delta.Y);
		OrbitVelocity.Yaw += OrbitSpeed * DegreesToRadiansF(First->Delta.X);
	}
	if (FirstState == StateMoving && SecondState == StateMoving)
	{
		const float Distance = float(FVector2D::Distance(First->Position, Second->Position));
		// Zero marks the first frame of a pinch: with no earlier distance, the new one is stored
		// without zooming. After that, spreading from 200 to 220 adds 20 * ZoomSpeed * 0.05, as
		// much as a wheel value of 1.
		if (LastPinchDistance > 1e-8f)
		{
			ZoomVelocity += (Distance - LastPinchDistance) * ZoomSpeed * 0.05f;
		}
		LastPinchDistance = Distance;
	}
	else
	{
		// The distance is forgotten when the gesture ends, or the next pinch would start with a
		// jump.
		LastPinchDistance = 0.0f;
	}
	if (bPan && FirstState == StateIdle && SecondState == StateMoving && MechanicalCamera)
	{
		// The camera and the target move together: the scene follows the pointer at any distance.
		const float Distance = float((OrbitTarget - GetActorLocation()).Size());
		// With an X delta of 10 the sideways shift is 50 * OrbitSpeed at 500 units and twice that
		// at 1000. Local X stays 0, so panning adds no depth. SetTarget also lets go of a focused
		// node.
		const FVector Local(0.0, -Second->Delta.X * OrbitSpeed * 0.01 * Distance, Second->Delta.Y * OrbitSpeed * 0.01 * Distance);
		SetTarget(OrbitTarget + MechanicalCamera->GetComponentQuat().RotateVector(Local), Distance, false);
	}
	UpdateOrbitAndZoom(DeltaSeconds);
}

bool AVornicMechanicalCharacter::GetPointerScreenPos(FVector2D& OutPosition) const
{
	const AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	// A recorded click comes before the live pointer, which may have moved on since.
	if (InputHandler && InputHandler->GetValidClick(OutPosition))
	{
		return true;
	}
	const EOSPlatform Platform = Controller->DeviceData.Platform;
	if (Platform == EOSPlatform::eIOS || Platform == EOSPlatform::eAndroid)
	{
		return Controller->GetTouchPosition(OutPosition, 0);
	}
	if (!Controller->bShowMouseCursor)
	{
		// Without a cursor the view's centre is where the user points.
		int32 SizeX = 0;
		int32 SizeY = 0;
		Controller->GetViewportSize(SizeX, SizeY);
		OutPosition = FVector2D(SizeX * 0.5, SizeY * 0.5);
		return true;
	}
	return Controller->GetMousePosition(OutPosition);
}

bool AVornicMechanicalCharacter::GetHitTarget(FHitResult& OutHit, int32 /*InteractionId*/)
{
	AVornicController* Controller = GetSimController();
	FVector2D Screen;
	// Each test guards the next: without a controller or a pointer position no trace is made. The
	// id is ignored because one pointer serves them all.
	return Controller && GetPointerScreenPos(Screen) && Controller->GetHitAtScreenPos(OutHit, Screen);
}

bool AVornicMechanicalCharacter::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 /*InteractionId*/)
{
	AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	FVector2D Click;
	const bool bClick = InputHandler && InputHandler->GetValidClick(Click);
	// With the touch interface on and no click to use, no position is passed and the controller
	// has to choose it. Otherwise GetPointerScreenPos supplies one.
	if (!bClick && Controller->bTouchInterfaceToggled)
	{
		return Controller->GetHitAtScreenPosByChannel(OutHit, Channel, true);
	}
	FVector2D Screen;
	return GetPointerScreenPos(Screen) && Controller->GetHitAtScreenPosByChannel(OutHit, Channel, Screen);
}

// Clicks and focus ------------------------------------------------------------------------------------

void AVornicMechanicalCharacter::OnClick(int32 InputIndex)
{
	const FVornicInputData* Record = InputHandler ? InputHandler->GetInputData().Find(InputIndex) : nullptr;
	if (InputIndex != 0 || !Record)
	{
		return;
	}
	if (Record->ClickCount == 1)
	{
		PerfromInteraction();
	}
	else if (Record->ClickCount == 2)
	{
		FocusToHitTarget();
	}
}

// Turns a click into what the active mode expects. Measurement begins or ends depending on
// IsInteracting, drawing just begins, and material editing ends before it begins again. In the
// remaining modes one click is both begin and end, and an end that returns false leads to the
// highlight.
void AVornicMechanicalCharacter::PerfromInteraction()
{
	if (IsInteractionBlocked() || !InteractionHandler)
	{
		return;
	}
	const EInteractionMode Mode = InteractionHandler->GetInteractionModeType();
	const UVornicInteractionMode* Active = InteractionHandler->GetInteractionMode();
	if (Mode == EInteractionMode::Measurement)
	{
		if (Active && Active->IsInteracting())
		{
			InteractionHandler->EndInteraction(0);
		}
		else
		{
			InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
		}
		return;
	}
	if (Mode == EInteractionMode::Drawing)
	{
		InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
		return;
	}
	if (Mode == EInteractionMode::EditMaterial)
	{
		InteractionHandler->EndInteraction(0);
		InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
		return;
	}
	InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
	if (InteractionHandler->EndInteraction(0))
	{
		return;
	}
	// A click on nothing shows for a moment what can be clicked.
	AVornicViewerGameState* GameState = ViewerGameStateOf(*this);
	if (UVornicActionsManager* Actions = GameState ? GameState->ActionsManagerInstance : nullptr)
	{
		Actions->HighlightActions(InteractionHandler->GetTriggerChannel());
		Actions->RequestUnHighlightAll(1.0f);
	}
}

// Runs on press and release of the second input and does nothing outside measurement.
// IsInteracting tells the calls apart: with nothing running interaction 2 begins, and the next
// call, normally the release, ends it.
void AVornicMechanicalCharacter::PerfromDeleteInteraction()
{
	if (IsInteractionBlocked() || !InteractionHandler || !InteractionHandler->IsMeasurementActive())
	{
		return;
	}
	const UVornicInteractionMode* Active = InteractionHandler->GetInteractionMode();
	if (Active && Active->IsInteracting())
	{
		InteractionHandler->EndInteraction(2);
	}
	else
	{
		InteractionHandler->BeginInteraction(2, -1, TriggerChannel::Channel_Null);
	}
}

// Glides to 1.5 times the diagonal of the node's box, the same framing as FitScene. A node without
// a valid box leaves the camera alone.
void AVornicMechanicalCharacter::FocusToNode(AVornicTransformNode* Node)
{
	if (!IsValid(Node))
	{
		return;
	}
	const FBox Box = Node->GetOverallBoundingBox();
	if (!Box.IsValid)
	{
		return;
	}
	const float Distance = float(1.5 * (Box.Max - Box.Min).Size());
	const FVector Centre = Box.GetCenter();
	if (!IsLocallyControlled() && HasAuthority() && GetController())
	{
		Client_SetTarget(Centre, Distance, true);
	}
	else
	{
		OrbitNode.Reset();
		OrbitTarget = Centre;
		MinPanDistance = FMath::Max(0.5f * Distance, 10.0f);
		FollowDistance = Distance;
		bFollowingTarget = true;
	}
	// Must stay after the target is set, because the reset above would wipe it. On the controlling
	// machine Tick then keeps OrbitTarget at the node's centre until SetTarget releases the node.
	OrbitNode = Node;
}

// Focusing the same node twice widens the view to its root. For a child A under root R, repeated
// focus gives A, R, A: R becomes LastFocusedNode, so A counts as new again.
void AVornicMechanicalCharacter::FocusNodeOrItsRoot(AVornicTransformNode* Node)
{
	if (Node == LastFocusedNode.Get())
	{
		AVornicViewerGameState* GameState = ViewerGameStateOf(*this);
		const UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
		if (AVornicTransformNode* Root = Scene ? Scene->GetNodeRoot(Node) : nullptr)
		{
			Node = Root;
		}
	}
	LastFocusedNode = Node;
	FocusToNode(Node);
}

void AVornicMechanicalCharacter::FocusToHitTarget()
{
	FHitResult Hit;
	if (!GetHitTargetByChannel(Hit, ECC_Pawn, -1))
	{
		return;
	}
	if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Hit.GetActor()); IsValid(Node))
	{
		FocusNodeOrItsRoot(Node);
	}
}

void AVornicMechanicalCharacter::OnMouseWheel(const FInputActionValue& Value)
{
	OnMouseWheelZoom(Value.Get<float>());
}

// The space mouse -------------------------------------------------------------------------------------

void AVornicMechanicalCharacter::SpaceMouseMove(const FInputActionValue& Value)
{
	SpaceMouseMove(Value.Get<FVector>());
}

void AVornicMechanicalCharacter::SpaceMouseOrbit(const FInputActionValue& Value)
{
	SpaceMouseOrbit(Value.Get<FVector>());
}

// X goes into the pending zoom and is smoothed, while Y and Z pan at once. Scaling by frame time
// keeps the speed of a held deflection independent of the frame rate.
void AVornicMechanicalCharacter::SpaceMouseMove(const FVector& V)
{
	const UWorld* World = GetWorld();
	// A glide in progress takes no input. NaN must not reach ZoomVelocity, which accumulates, and
	// deflections up to 1e-4 count as rest.
	if (bUseTessaryNavigation || bFollowingTarget || !World || !MechanicalCamera || V.ContainsNaN() || V.GetAbsMax() <= 1e-4)
	{
		return;
	}
	// With the object metaphor the input moves the scene instead of the camera, so all three axes
	// reverse.
	const double Sign = bObjectMetaphor ? -1.0 : 1.0;
	const double Dt = World->GetDeltaSeconds();
	ZoomVelocity += float(Sign * V.X * 0.6 * Dt);
	if (FMath::Abs(V.Y) <= 1e-4 && FMath::Abs(V.Z) <= 1e-4)
	{
		return;
	}
	// Pan speed grows with distance but does not fade out close to the target: at 4 units with a
	// MinPanDistance of 100 it pans as if 100 away. A Y of 1 over 0.02 s then shifts 0.6 * 0.02 *
	// 100 = 1.2 units.
	const double Distance = FMath::Max((OrbitTarget - GetActorLocation()).Size(), double(MinPanDistance));
	const FVector Local(0.0, Sign * V.Y * 0.6 * Dt * Distance, Sign * V.Z * 0.6 * Dt * Distance);
	const FVector Offset = MechanicalCamera->GetComponentQuat().RotateVector(Local);
	if (OrbitNode.IsValid())
	{
		// The target stays on the node: only the camera moves.
		SetActorLocation(GetActorLocation() + Offset);
		return;
	}
	SetTarget(OrbitTarget + Offset, false);
}

void AVornicMechanicalCharacter::SpaceMouseOrbit(const FVector& V)
{
	const UWorld* World = GetWorld();
	if (bUseTessaryNavigation || bFollowingTarget || !World || V.ContainsNaN() || V.GetAbsMax() <= 1e-4)
	{
		return;
	}
	const float Now = float(World->GetTimeSeconds());
	// A negative LastLogTime means nothing was logged yet; after the first line at most about four
	// a second follow.
	if (CVarLogMechanical.GetValueOnGameThread() != 0 && (LastLogTime < 0.0f || Now - LastLogTime >= 0.25f))
	{
		LastLogTime = Now;
		UE_LOG(LogTemp, Log, TEXT("Space mouse orbit (%.3f, %.3f, %.3f)"), V.X, V.Y, V.Z);
	}
	const float Sign = bObjectMetaphor ? -1.0f : 1.0f;
	const float Dt = World->GetDeltaSeconds();
	// An axis held at 1 for a second adds a quarter turn, about 1.57 rad. V.Z is logged but turns
	// nothing, so there is no roll.
	OrbitVelocity.Pitch += Dt * Sign * float(V.X) * HALF_PI;
	OrbitVelocity.Yaw += Dt * Sign * float(V.Y) * HALF_PI;
}

// Frames the transform node at the centre of the view, and its root when pressed again on the same
// node. With no controller, a viewport of zero size or no node hit, it fits the whole scene.
void AVornicMechanicalCharacter::SpaceMouseFit()
{
	AVornicController* Controller = GetSimController();
	int32 SizeX = 0;
	int32 SizeY = 0;
	if (Controller)
	{
		Controller->GetViewportSize(SizeX, SizeY);
	}
	FHitResult Hit;
	if (Controller && SizeX > 0 && SizeY > 0
		&& Controller->GetHitAtScreenPosByChannel(Hit, ECC_Pawn, FVector2D(SizeX * 0.5, SizeY * 0.5)))
	{
		if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Hit.GetActor()); IsValid(Node))
		{
			FocusNodeOrItsRoot(Node);
			return;
		}
	}
	FitScene();
}

// Modes and the menu ------------------------------------------------------------------------------

AVornicController* AVornicMechanicalCharacter::GetSimController() const
{
	// Null before possession, for a controller of another type, and on clients for other users'
	// pawns, whose controllers are not replicated to them. Callers have to test the result.
	return Cast<AVornicController>(GetController());
}

UWidgetInteractionComponent* AVornicMechanicalCharacter::GetWidgetInteraction(int32 /*PointerId*/) const
{
	return WidgetInteraction;
}

void AVornicMechanicalCharacter::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	VornicPawnModes::SetWidgetPointerActive(WidgetInteraction, bActive, UserIndex);
}

EInteractionMode AVornicMechanicalCharacter::GetInteractionModeType() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionModeType() : EInteractionMode::None;
}

UVornicInteractionMode* AVornicMechanicalCharacter::GetInteractionMode() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionMode() : nullptr;
}

void AVornicMechanicalCharacter::SetInteractionMode(EInteractionMode Mode)
{
	// A request for the current mode must stop here: ToggleMeasurement and ToggleDrawing would
	// switch it off.
	if (!InteractionHandler || Mode == InteractionHandler->GetInteractionModeType())
	{
		return;
	}
	switch (Mode)
	{
	case EInteractionMode::None:
		ResetToDefaultMode();
		break;
	case EInteractionMode::List:
		ResetToDefaultMode();
		InteractionHandler->SetSceneStateListActive(true);
		SetMenuButtonState();
		break;
	case EInteractionMode::Measurement:
		ToggleMeasurement();
		break;
	case EInteractionMode::EditMaterial:
		// Material editing has no toggle: the mode is set directly and an interaction begins at
		// once, without waiting for a click.
		InteractionHandler->SetInteractionMode(Mode);
		InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
		break;
	case EInteractionMode::Drawing:
		ToggleDrawing();
		break;
	default:
		break;
	}
}

// Leaves whichever mode is active. Each toggle runs behind its own active test, so here it
// switches off and not on. While interaction is blocked the mode stays as it is.
void AVornicMechanicalCharacter::ResetToDefaultMode()
{
	if (IsInteractionBlocked() || !InteractionHandler)
	{
		return;
	}
	if (InteractionHandler->IsSceneStateListActive())
	{
		InteractionHandler->SetSceneStateListActive(false);
		SetMenuButtonState();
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
		InteractionHandler->SetInteractionMode(EInteractionMode::None);
	}
}

void AVornicMechanicalCharacter::ToggleMeasurement()
{
	VornicPawnModes::ToggleMode(*this, &UVornicInteractionHandler::IsMeasurementActive, &UVornicInteractionHandler::SetMeasurementActive);
}

void AVornicMechanicalCharacter::ToggleDrawing()
{
	VornicPawnModes::ToggleMode(*this, &UVornicInteractionHandler::IsDrawingActive, &UVornicInteractionHandler::SetDrawingActive);
}

void AVornicMechanicalCharacter::SetMenuButtonState(EGeneralMenuButtonType /*Button*/, bool /*bState*/, EInteractionMode /*Mode*/)
{
	// The widget reloads from the current mode, so the arguments are not needed.
	SetMenuButtonState();
}

void AVornicMechanicalCharacter::SetMenuButtonState()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	const AVornicHUD* Hud = IsValid(Player) ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	if (UVornicCharacterWidget* Widget = Hud ? Hud->GetCharacterWidget() : nullptr)
	{
		Widget->ReloadCurrentMode();
	}
}

void AVornicMechanicalCharacter::EnableSceneStateList()
{
	if (IsInteractionBlocked() || !InteractionHandler || InteractionHandler->IsSceneStateListActive())
	{
		return;
	}
	// Other modes are left first, so that the list does not run beside them.
	ResetToDefaultMode();
	InteractionHandler->SetSceneStateListActive(true);
	SetMenuButtonState();
}

// Unlike the mode keys, this does not ask IsInteractionBlocked, so the menu can be toggled while
// interaction is disabled.
void AVornicMechanicalCharacter::ToggleHubMenu()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	if (AVornicHUD* Hud = IsValid(Player) ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr)
	{
		Hud->ShowMenu(!Hud->IsMenuShown());
	}
}

// The camera the others see ---------------------------------------------------------------------------

bool AVornicMechanicalCharacter::SendMechMovement_Validate(FTransform /*MechTransform*/)
{
	// Returning false would disconnect the sender; an unusable transform is dropped in the
	// implementation instead.
	return true;
}

// Runs on the server with the owner's pose, moves the server's copy of the pawn and stores the
// pose for the other clients. A rejected transform changes nothing.
void AVornicMechanicalCharacter::SendMechMovement_Implementation(FTransform MechTransform)
{
	if (!IsSendableTransform(MechTransform))
	{
		return;
	}
	SetActorLocation(MechTransform.GetTranslation());
	if (MechanicalCamera)
	{
		MechanicalCamera->SetWorldRotation(MechTransform.GetRotation());
	}
	ServerMoveTransform = MechTransform;
}

void AVornicMechanicalCharacter::OnRep_ServerMoveUpdate()
{
	if (!IsSendableTransform(ServerMoveTransform))
	{
		return;
	}
	SetActorLocation(ServerMoveTransform.GetTranslation());
	if (MechanicalCamera)
	{
		MechanicalCamera->SetWorldRotation(ServerMoveTransform.GetRotation());
	}
}

void AVornicMechanicalCharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicMechanicalCharacter, InteractionHandler);
	// The owner is skipped: its camera is ahead of the server's copy, and an echoed pose would
	// pull it back.
	DOREPLIFETIME_CONDITION_NOTIFY(AVornicMechanicalCharacter, ServerMoveTransform, COND_SkipOwner, REPNOTIFY_OnChanged);
}

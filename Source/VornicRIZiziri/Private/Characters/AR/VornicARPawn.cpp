/*
 * Lets a viewer move, rotate and scale the scene model with one or two fingers in AR, using either
 * direct gestures or a selected tool. UpdateObjectMovementState drives it: finger records from the
 * input handler set the moving and rotating flags on press and clear them on release, and those
 * flags decide which update runs. Screen positions become world points through the controller's
 * screen ray and a plane. BeginPlay must find the model before AddRotationMesh can attach the ring
 * to it, and the rotation code relies on the poses saved when the ring was grabbed. Single taps
 * take a separate path through the interaction handler.
 */
#include "Characters/AR/VornicARPawn.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Engine.h"
#include "Engine/LocalPlayer.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "EnhancedInputSubsystems.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInputHandler.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

namespace
{
	// Compared directly with the State field of the finger records, so these numbers have to match
	// what the input handler writes there.
	constexpr int32 StateIdle = 0;
	constexpr int32 StatePressed = 1;
	constexpr int32 StateReleased = 2;
	constexpr int32 StateMoving = 3;

	// Both band limits are multiples of the ring's largest scale component. With a scale of 200, a
	// touch 170 to 260 units from the centre grabs the ring.
	constexpr float GrabBandInner = 0.85f;
	constexpr float GrabBandOuter = 1.3f;
	// Rotation moves in 15 degree steps. With the rotate tool each step costs 30 units of drag, so
	// a quarter turn takes 180.
	constexpr float RotationDetent = 15.0f;
	constexpr float DragUnitsPerDetent = 30.0f;
	constexpr double MoveThreshold = 0.6;

	// Vectors no longer than about 0.0001 come back unchanged to avoid dividing by zero, so
	// callers can't assume the result has unit length.
	FVector SafeUnit(const FVector& V)
	{
		return V.SizeSquared() > 1e-8 ? V / V.Size() : V;
	}

	bool IsFinite(const FVector& V)
	{
		return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
	}

	// Yields null when the world or its game state is absent or of another class, which lets
	// callers make a single check.
	UVornicViewerSceneManager* SceneManagerOf(const UWorld* World)
	{
		const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return State ? State->GetSceneManager() : nullptr;
	}
}

// Assets that fail to load leave null pointers, which is why later methods test the ring, its
// material and the mapping context before use. The ring starts hidden and is first shown by a
// press in gesture mode.
AVornicARPawn::AVornicARPawn()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("TheRoot"));
	SetRootComponent(Root);
	ARCameraOrigin = CreateDefaultSubobject<USceneComponent>(TEXT("ARCameraOrigin"));
	ARCameraOrigin->SetupAttachment(Root);
	ARCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("ARCamera"));
	ARCamera->SetupAttachment(ARCameraOrigin);
	ARCamera->SetFieldOfView(90.0f);

	RotationCircleMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("circle"));
	RotationCircleMesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Rotation_guide.Rotation_guide"), nullptr, LOAD_NoWarn));
	RotationCircleMesh->SetupAttachment(Root);
	RotationCircleMesh->SetWorldScale3D(FVector(200.0, 200.0, 200.0));
	RotationCircleMesh->SetRelativeLocation(FVector(0.0, 0.0, 0.2));
	RotationCircleMesh->SetVisibility(false, true);
	RotationCircleMesh->SetCollisionResponseToChannel(ECC_GameTraceChannel7, ECR_Block);

	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));
	InteractionHandler->SetInteractions({0, 1});
	InputHandler = CreateDefaultSubobject<UVornicInputHandler>(TEXT("VornicInputHandler"));
	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	// With a custom source the component does no tracing of its own; it works from a hit result
	// handed to it.
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;
	// Stays inactive until SetWidgetInteractionActive turns it on.
	WidgetInteraction->bAutoActivate = false;

	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	IAInteract0 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact0"));
	IAInteract1 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact1"));
	RotationCircleMaterial = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/RotationCircleMaterial.RotationCircleMaterial"), nullptr, LOAD_NoWarn);
}

void AVornicARPawn::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	ModelToLoaded = Scenes ? Cast<AVornicTransformNode>(Scenes->GetTheScene()) : nullptr;
	if (State)
	{
		State->SetRenderStateVisibility(false);
	}
	if (ModelToLoaded)
	{
		// Saved before any gesture can alter the model; EndPlay and UpdateSizeToRealSize return to
		// this scale.
		InitialModelScale = ModelToLoaded->GetActorScale3D();
		InitialModelLocation = ModelToLoaded->GetActorLocation();
		SceneBound = Scenes->GetSceneBound();
		// The engine refuses to move static components at runtime, so the node has to be movable
		// before any drag, turn or pinch.
		ModelToLoaded->SetNodeMobility(EComponentMobility::Movable);
		InputHandler->SetInputIDs({0, 1});
	}
	// Possession may come before or after BeginPlay, so both try to add the context. The attempt
	// made without a local player's controller does nothing.
	AddInputMappingContext();
}

void AVornicARPawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// The scene node is not owned by this pawn and may already be destroyed at shutdown; IsValid
	// covers that as well as null.
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorRotation(FRotator::ZeroRotator);
		ModelToLoaded->SetActorScale3D(InitialModelScale);
		ModelToLoaded->SetViewerVisibility(true, true, true);
	}
}

void AVornicARPawn::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	AddInputMappingContext();
}

void AVornicARPawn::AddInputMappingContext()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	UEnhancedInputLocalPlayerSubsystem* Subsystem = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (Subsystem && InputMappingContext)
	{
		Subsystem->AddMappingContext(InputMappingContext, 0);
	}
}

void AVornicARPawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	InputHandler->AddActionBinding(PlayerInputComponent, IAInteract0, 0);
	InputHandler->AddActionBinding(PlayerInputComponent, IAInteract1, 1);
	InputHandler->OnClickDelegate.BindUObject(this, &AVornicARPawn::OnClick);
}

AVornicController* AVornicARPawn::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

// A valid click position from the input handler takes priority; otherwise the controller picks the
// position itself. A null Channel selects the controller's default trace, which is how
// GetHitTarget and GetHitTargetByChannel share this code.
bool AVornicARPawn::HitAtClickOrPointer(FHitResult& OutHit, const ECollisionChannel* Channel) const
{
	// The controller's screen hit test: HUD hit boxes, reach and what the trace ignores as everywhere.
	AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	FVector2D Position;
	if (InputHandler && InputHandler->GetValidClick(Position))
	{
		return Channel ? Controller->GetHitAtScreenPosByChannel(OutHit, *Channel, Position) : Controller->GetHitAtScreenPos(OutHit, Position);
	}
	return Channel ? Controller->GetHitAtScreenPosByChannel(OutHit, *Channel, false) : Controller->GetHitAtScreenPos(OutHit, false);
}

bool AVornicARPawn::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	(void)InteractionId;
	return HitAtClickOrPointer(OutHit, nullptr);
}

bool AVornicARPawn::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
{
	(void)InteractionId;
	return HitAtClickOrPointer(OutHit, &Channel);
}

void AVornicARPawn::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetActorLocation();
	OutRotation = ARCamera ? ARCamera->GetComponentRotation() : GetActorRotation();
}

UWidgetInteractionComponent* AVornicARPawn::GetWidgetInteraction(int32 PointerId) const
{
	(void)PointerId;
	return WidgetInteraction;
}

void AVornicARPawn::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	// A call that doesn't change the active state is dropped whole, so UserIndex can't be switched
	// while the component is active; deactivate it first.
	if (!WidgetInteraction || WidgetInteraction->IsActive() == bActive)
	{
		return;
	}
	if (bActive)
	{
		// The index must be set before SetActive, because the component takes up its virtual user
		// on activation.
		WidgetInteraction->VirtualUserIndex = UserIndex;
	}
	WidgetInteraction->SetActive(bActive, false);
}

// OutId is written only when scene building is active. On a null return it keeps the caller's old
// value and shouldn't be read.
AVornicTransformNode* AVornicARPawn::GetSceneBuildTarget(int32& OutId)
{
	if (InteractionHandler && InteractionHandler->IsSceneBuildingActive())
	{
		OutId = InteractionHandler->GetMoveTargetID();
		return InteractionHandler->GetSceneBuildingTarget();
	}
	return nullptr;
}

EInteractionMode AVornicARPawn::GetInteractionModeType() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionModeType() : EInteractionMode::None;
}

UVornicInteractionMode* AVornicARPawn::GetInteractionMode() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionMode() : nullptr;
}

UPawnMovementComponent* AVornicARPawn::GetMovementComponent() const
{
	return MovementComponent;
}

// Returns a copy, and for an unknown id a fresh record with zeroed positions, so gesture code can
// read both fingers without checking that they exist.
FVornicInputData AVornicARPawn::GetInputRecord(int32 InputId) const
{
	if (InputHandler)
	{
		if (const FVornicInputData* Found = InputHandler->GetInputData().Find(InputId))
		{
			return *Found;
		}
	}
	FVornicInputData Idle(InputId);
	Idle.Position = FVector2D::ZeroVector;
	Idle.PressPosition = FVector2D::ZeroVector;
	return Idle;
}

FVector AVornicARPawn::GetRingCentre() const
{
	return RotationCircleMesh ? RotationCircleMesh->GetComponentLocation() : FVector::ZeroVector;
}

// The plane is horizontal in both cases. Marker tracking puts it through the world origin, other
// modes through the ring's centre.
FPlane AVornicARPawn::RingPlane() const
{
	return FPlane(TrackingMode == EARTrackingMode::Marker ? FVector::ZeroVector : GetRingCentre(), FVector::UpVector);
}

// OutPoint is written only on success. MoveWithOneFinger and OnGesturePress ignore the result and
// depend on their drag point surviving a miss.
bool AVornicARPawn::GetIntersectPoint(FVector2D ScreenPos, FVector& OutPoint, FPlane Plane, FHitResult Hit) const
{
	(void)Hit;
	const AVornicController* Controller = GetSimController();
	FVector Origin;
	FVector Direction;
	if (!Controller || !Controller->GetScreenRay(ScreenPos, Origin, Direction))
	{
		return false;
	}
	const FVector Normal(Plane.X, Plane.Y, Plane.Z);
	const double Facing = FVector::DotProduct(Direction, Normal);
	// A ray nearly parallel to the plane has a Facing close to zero, and dividing by it would give
	// a huge or infinite distance.
	if (!IsFinite(Origin) || !IsFinite(Direction) || !std::isfinite(Facing) || std::abs(Facing) < 1e-6)
	{
		return false;
	}
	// Distance along the ray; a plane behind the camera is not under the finger.
	const double Along = (Plane.W - FVector::DotProduct(Origin, Normal)) / Facing;
	if (!std::isfinite(Along) || Along < 0.0)
	{
		return false;
	}
	const FVector Point = FMath::LinePlaneIntersection(Origin, Origin + Direction, Plane);
	if (!IsFinite(Point))
	{
		return false;
	}
	OutPoint = Point;
	return true;
}

// Reusing a key replaces the message shown under it, so a check that fails repeatedly doesn't fill
// the screen. Shipping builds print nothing.
void AVornicARPawn::ShowDebug(int32 Key, const FString& Message)
{
#if !UE_BUILD_SHIPPING
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(Key, 10.0f, FColor::Red, Message);
	}
#else
	(void)Key;
	(void)Message;
#endif
}

// Besides testing the touch, a hit records the grab direction, its tangent and both starting
// rotations. UpdateModelRotation measures from these, so they must stay untouched until the drag
// ends.
bool AVornicARPawn::TestRotateCircleHit()
{
	const FVornicInputData Finger0 = GetInputRecord(0);
	FVector Point;
	if (!GetIntersectPoint(Finger0.Position, Point, RingPlane(), FHitResult()))
	{
		ShowDebug(66, TEXT(" !GetIntersectPoint"));
		return false;
	}
	const FVector D = Point - GetRingCentre();
	const FVector Scale = RotationCircleMesh ? RotationCircleMesh->GetComponentScale() : FVector::OneVector;
	const float S = float(Scale.GetMax());
	const float Distance = float(D.Size());
	if (Distance < GrabBandInner * S || Distance > GrabBandOuter * S)
	{
		ShowDebug(70, TEXT(" !GetIntersectPoint"));
		return false;
	}
	GrabDirection = SafeUnit(D);
	// Lies in the ring's plane at right angles to the grab, and supplies the sign that an
	// arccosine can't. A grab along +X gives a tangent along -Y.
	GrabTangent = SafeUnit(FVector::CrossProduct(GrabDirection, FVector::UpVector));
	ModelRotationAtGrab = IsValid(ModelToLoaded) ? ModelToLoaded->GetActorRotation() : FRotator::ZeroRotator;
	CircleRotationAtGrab = RotationCircleMesh ? RotationCircleMesh->GetComponentRotation() : FRotator::ZeroRotator;
	return true;
}

bool AVornicARPawn::IsRingVisible() const
{
	return RotationCircleMesh && RotationCircleMesh->IsVisible();
}

bool AVornicARPawn::IsHideRingPending() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(HideRotationTimer);
}

void AVornicARPawn::StartHideRingTimer()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(HideRotationTimer, this, &AVornicARPawn::HideRotationMesh, HideRingDelay, false);
	}
}

// Also invalidates the handle, so IsHideRingPending reports false afterwards and the next release
// can start a new countdown.
void AVornicARPawn::ClearHideRingTimer()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(HideRotationTimer);
	}
	HideRotationTimer.Invalidate();
}

void AVornicARPawn::SetRingColour()
{
	// The dynamic material exists only after AddRotationMesh has run with a loaded base material;
	// until then there is nothing to tint.
	if (!CircleMaterial)
	{
		return;
	}
	if (bIsRotatingObject)
	{
		CircleMaterial->SetVectorParameterValue(FName(TEXT("Color")), FLinearColor(0.15f, 0.15f, 1.0f, 1.0f));
		CircleMaterial->SetScalarParameterValue(FName(TEXT("Alpha")), 0.7f);
	}
	else
	{
		CircleMaterial->SetVectorParameterValue(FName(TEXT("Color")), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
		CircleMaterial->SetScalarParameterValue(FName(TEXT("Alpha")), 0.35f);
	}
}

// The order matters: press and release settle the flags first, then the flags choose the movement
// and rotation updates, so a release stops the model in the same update.
void AVornicARPawn::UpdateObjectMovementState(float DeltaSeconds)
{
	(void)DeltaSeconds;
	const FVornicInputData Finger0 = GetInputRecord(0);
	const FVornicInputData Finger1 = GetInputRecord(1);
	if (Finger0.State == StatePressed && Finger1.State == StateIdle)
	{
		// A countdown left from the previous release would otherwise hide the ring in the middle
		// of the new drag.
		ClearHideRingTimer();
		// False comes back only for the rotate tool, whose press just sets the flag; the rest of
		// this update is skipped and turning starts with later movement.
		if (!OnGesturePress(Finger0))
		{
			return;
		}
	}
	if (Finger0.State == StateReleased && (Finger1.State == StateIdle || Finger1.State == StateReleased))
	{
		bIsMovingObject = false;
		bIsRotatingObject = false;
		OnGestureRelease();
		// The pending check keeps the countdown from restarting on each update in which the finger
		// is still reported as released.
		if (IsRingVisible() && !IsHideRingPending())
		{
			StartHideRingTimer();
		}
	}
	OnGestureFingers(Finger0, Finger1);
	// Two fingers landing in the same update enable movement wherever they touch, because the
	// pinch is handled inside UpdateModelLocation.
	if (Finger0.State == StatePressed && Finger1.State == StatePressed && ARInteractionMode == EARInteractionMode::Gesture)
	{
		bIsMovingObject = true;
	}
	if (bIsMovingObject)
	{
		UpdateModelLocation();
	}
	SetRingColour();
	if (bIsRotatingObject)
	{
		if (ARInteractionMode != EARInteractionMode::Tool)
		{
			UpdateModelRotation();
		}
		else if (bRotatingActivated)
		{
			SetNewRotationValue(0.0f);
		}
	}
	if (!bIsMovingObject)
	{
		ScaleStep = 0.0f;
	}
}

// Gesture mode decides by what was touched, the model before the ring. Tool mode ignores the
// target and follows the activated tool.
bool AVornicARPawn::OnGesturePress(const FVornicInputData& Finger0)
{
	if (ARInteractionMode == EARInteractionMode::Gesture)
	{
		if (RotationCircleMesh)
		{
			RotationCircleMesh->SetVisibility(true, true);
		}
		FHitResult Hit;
		GetHitTargetByChannel(Hit, ECC_Pawn, -1);
		// The ring is a component of this pawn, so a hit on it reports the pawn, fails this cast
		// and goes on to the ring test.
		if (Cast<AVornicTransformNode>(Hit.GetActor()))
		{
			bIsMovingObject = true;
		}
		else if (TestRotateCircleHit())
		{
			bIsRotatingObject = true;
			bIsMovingObject = false;
		}
		GetIntersectPoint(Finger0.PressPosition, CurrentDragPoint, GroundPlane(), FHitResult());
		// Starting both points at the touch makes the first movement step relative, so the model
		// doesn't jump to the finger.
		PreviousDragPoint = CurrentDragPoint;
		return true;
	}
	if (bMovingActivated)
	{
		bIsMovingObject = true;
		GetIntersectPoint(Finger0.PressPosition, CurrentDragPoint, GroundPlane(), FHitResult());
		PreviousDragPoint = CurrentDragPoint;
	}
	bIsRotatingObject = bRotatingActivated;
	if (bRotatingActivated)
	{
		return false;
	}
	if (bScalingActivated)
	{
		// Scaling has no flag of its own: the pinch runs from UpdateModelLocation, which needs the
		// moving flag.
		bIsMovingObject = true;
	}
	return true;
}

void AVornicARPawn::UpdatePinch()
{
	const FVornicInputData Finger0 = GetInputRecord(0);
	const FVornicInputData Finger1 = GetInputRecord(1);
	const bool bPinch = Finger0.State == StateMoving && Finger1.State == StateMoving &&
		(ARInteractionMode == EARInteractionMode::Gesture || !bMovingActivated);
	if (!bPinch)
	{
		// Zero marks that no pinch is running. The next pinch then only records its starting
		// distance, rather than scaling by the gap between two separate pinches.
		PinchDistance = 0.0f;
		return;
	}
	const float Distance = float(FVector2D::Distance(Finger0.Position, Finger1.Position));
	if (PinchDistance > 1e-8f)
	{
		ScaleStep = (Distance - PinchDistance) * ScaleSensitivity * 0.05f;
	}
	PinchDistance = Distance;
	// A step of -1 or less would shrink the scene through nothing and turn it inside out.
	if (IsValid(ModelToLoaded) && std::isfinite(ScaleStep) && ScaleStep > -1.0f)
	{
		const FVector Scale = ModelToLoaded->GetActorScale3D();
		// The step is a fraction of the current scale, so 0.1 turns a scale of 2 into 2.2 and the
		// proportions are kept.
		const FVector NewScale = Scale + Scale * double(ScaleStep);
		const float Length = float(NewScale.Size());
		// The limits apply to the length of the scale vector, not to one axis: a uniform scale of
		// 1 has a length of about 1.73. A step that would leave the range is dropped, not clamped.
		if (std::isfinite(Length) && Length >= MinScaleLength && Length <= MaxScaleLength)
		{
			ModelToLoaded->SetActorScale3D(NewScale);
		}
	}
}

void AVornicARPawn::UpdateModelLocation()
{
	FHitResult Hit;
	GetHitTarget(Hit, 0);
	UpdatePinch();
	const FVornicInputData Finger0 = GetInputRecord(0);
	const FVornicInputData Finger1 = GetInputRecord(1);
	const bool bScaleTool = ARInteractionMode == EARInteractionMode::Tool && bScalingActivated;
	if (Finger0.State == StateMoving && Finger1.State == StateIdle && !bScaleTool)
	{
		// Delta.X and Delta.Y are tested separately: (0.5, 0.5) is treated as jitter, (0.7, 0)
		// moves. A skipped movement leaves CurrentDragPoint alone, so slow motion isn't lost; the
		// next accepted one covers the whole distance.
		if (std::abs(Finger0.Delta.X) > MoveThreshold || std::abs(Finger0.Delta.Y) > MoveThreshold)
		{
			MoveWithOneFinger(Finger0);
		}
		PreviousDragPoint = CurrentDragPoint;
	}
}

void AVornicARPawn::MoveWithOneFinger(const FVornicInputData& Finger0)
{
	// A point the ray cannot reach keeps the last one, so the model stays.
	GetIntersectPoint(Finger0.Position, CurrentDragPoint, GroundPlane(), FHitResult());
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorLocation(ModelToLoaded->GetActorLocation() + (CurrentDragPoint - PreviousDragPoint));
	}
}

// Computes the turn from the grab pose on every update instead of adding to the last one, so
// rounding errors can't build up and returning the finger to its start restores the model.
void AVornicARPawn::UpdateModelRotation()
{
	const FVornicInputData Finger0 = GetInputRecord(0);
	const FVornicInputData Finger1 = GetInputRecord(1);
	if (Finger1.State != StateIdle || Finger0.State != StateMoving)
	{
		return;
	}
	FHitResult Hit;
	GetHitTargetByChannel(Hit, ECC_Pawn, -1);
	FVector Point;
	if (!GetIntersectPoint(Finger0.Position, Point, RingPlane(), FHitResult()))
	{
		return;
	}
	const FVector D = SafeUnit(Point - GetRingCentre());
	// Rounding can push the dot product slightly past 1, where acos returns NaN.
	const float Cosine = FMath::Clamp(float(FVector::DotProduct(D, GrabDirection)), -1.0f, 1.0f);
	float Theta = FMath::RadiansToDegrees(std::acos(Cosine));
	if (FVector::DotProduct(D, GrabTangent) <= 0.0)
	{
		Theta = -Theta;
	}
	// Rounds to the nearest detent and flips the sign to match engine yaw. After a grab along +X,
	// moving 20 degrees toward +Y gives Theta -20, floor(-0.83) = -1 and a yaw of +15.
	const float Step = -RotationDetent * std::floor(Theta / RotationDetent + 0.5f);
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorRotation(ModelRotationAtGrab + FRotator(0.0, Step, 0.0));
	}
	if (RotationCircleMesh)
	{
		// Set as a world rotation after the model has turned, so a ring attached to the model
		// doesn't keep the model's turn on top of its own.
		RotationCircleMesh->SetWorldRotation(CircleRotationAtGrab + FRotator(0.0, Step, 0.0));
	}
}

// The rotate tool works from drag distance alone, so the finger needn't touch the ring. A second
// finger pauses it.
void AVornicARPawn::SetNewRotationValue(float Unused)
{
	(void)Unused;
	const FVornicInputData Finger0 = GetInputRecord(0);
	const FVornicInputData Finger1 = GetInputRecord(1);
	if (Finger0.State != StateMoving || Finger1.State != StateIdle)
	{
		return;
	}
	AccumulatedDragRotation.Yaw -= float(Finger0.Delta.X);
	// Only whole detents are applied and the rest stays for the next update. Dragging 35 units
	// left from zero gives floor(35 / 30) = 1, a 15 degree turn, with 5 units kept.
	const double P = std::floor(AccumulatedDragRotation.Pitch / DragUnitsPerDetent);
	const double Y = std::floor(AccumulatedDragRotation.Yaw / DragUnitsPerDetent);
	SetOrbit(FRotator(RotationDetent * P, RotationDetent * Y, 0.0), TEXT("Yaw"));
	AccumulatedDragRotation.Pitch -= DragUnitsPerDetent * P;
	AccumulatedDragRotation.Yaw -= DragUnitsPerDetent * Y;
}

void AVornicARPawn::SetOrbit(FRotator Delta, FString Axis)
{
	(void)Axis;
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorRotation(ModelToLoaded->GetActorRotation() + Delta);
	}
	if (RotationCircleMesh)
	{
		RotationCircleMesh->SetWorldRotation(RotationCircleMesh->GetComponentRotation() + FRotator(0.0, Delta.Yaw, 0.0));
	}
}

void AVornicARPawn::AddRotationMesh()
{
	if (!RotationCircleMesh || !IsValid(ModelToLoaded) || !ModelToLoaded->GetBaseComponent())
	{
		return;
	}
	// Once attached, the ring follows the model's moves and pinches, so its centre and grab band,
	// both read from its world transform, stay in step with the model.
	RotationCircleMesh->AttachToComponent(ModelToLoaded->GetBaseComponent(), FAttachmentTransformRules::KeepRelativeTransform);
	// The extent is half the box size, so (50, 30, 80) gives 160. The bounds date from BeginPlay;
	// without valid ones the ring gets zero scale.
	const float Diameter = SceneBound.IsValid ? float(2.0 * SceneBound.GetExtent().GetMax()) : 0.0f;
	RotationCircleMesh->SetWorldScale3D(FVector(Diameter, Diameter, Diameter));
	RotationCircleMesh->SetCollisionObjectType(ECC_Pawn);
	RotationCircleMesh->SetCollisionResponseToAllChannels(ECR_Block);
	CircleBaseRotation = RotationCircleMesh->GetComponentRotation();
	if (RotationCircleMaterial)
	{
		CircleMaterial = UMaterialInstanceDynamic::Create(RotationCircleMaterial, this);
		RotationCircleMesh->SetMaterial(0, CircleMaterial);
	}
}

void AVornicARPawn::HideRotationMesh()
{
	if (RotationCircleMesh)
	{
		RotationCircleMesh->SetVisibility(false, true);
	}
	ClearHideRingTimer();
}

// Lowers the model so its lowest point rests at height 0. Bounds from 40 to 240 have centre 140
// and extent 100, so Bottom is 40 and the model drops by 40.
void AVornicARPawn::RemoveOffsetFromModel()
{
	UVornicViewerSceneManager* Scenes = SceneManagerOf(GetWorld());
	if (!Scenes)
	{
		return;
	}
	const FBox Bound = Scenes->GetSceneBound();
	const double Bottom = Bound.GetCenter().Z - Bound.GetExtent().Z;
	ModelBasePoint = FVector(0.0, 0.0, Bottom);
	if (IsValid(ModelToLoaded) && std::isfinite(Bottom))
	{
		ModelToLoaded->SetActorLocation(ModelToLoaded->GetActorLocation() - FVector(0.0, 0.0, Bottom));
		// The bounds are queried again because the base point and the ring need the position after
		// the move.
		const FBox Lowered = Scenes->GetSceneBound();
		ModelBasePoint = FVector(Lowered.GetCenter().X, Lowered.GetCenter().Y, Lowered.GetCenter().Z - Lowered.GetExtent().Z);
		if (RotationCircleMesh)
		{
			RotationCircleMesh->SetWorldLocation(ModelBasePoint);
		}
	}
}

void AVornicARPawn::FlipZAxis()
{
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorRotation(ModelToLoaded->GetActorRotation() + FRotator(0.0, 0.0, 90.0));
	}
	// Turning the model changes which part is lowest, so under marker tracking it has to be set
	// down on the marker plane again.
	if (TrackingMode == EARTrackingMode::Marker)
	{
		RemoveOffsetFromModel();
	}
}

void AVornicARPawn::UpdateSizeToRealSize()
{
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorScale3D(InitialModelScale);
	}
	if (TrackingMode == EARTrackingMode::Marker)
	{
		bRealSize = true;
		// Scaling moves the underside as well, so the grounding has to follow the scale change.
		RemoveOffsetFromModel();
	}
}

void AVornicARPawn::OnClick(int32 InputId)
{
	if (InputId != 0)
	{
		return;
	}
	// Only a click count of exactly one acts, so further clicks of a multiple tap don't trigger
	// the interaction again.
	if (GetInputRecord(0).ClickCount == 1)
	{
		PerfromInteraction();
	}
}

void AVornicARPawn::PerfromInteraction()
{
	if (!bInteractionEnabled || !InteractionHandler)
	{
		return;
	}
	InteractionHandler->BeginInteraction(0, -1, TriggerChannel::Channel_Null);
	// A tap is a begin and an end in one call. A non-null result means something responded, and no
	// highlight is needed.
	if (InteractionHandler->EndInteraction(0) != nullptr)
	{
		return;
	}
	// Nothing interactive under the tap: flash what can be tapped.
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (UVornicActionsManager* Actions = State ? State->ActionsManagerInstance : nullptr)
	{
		Actions->HighlightActions(InteractionHandler->GetTriggerChannel());
		Actions->RequestUnHighlightAll(TapHighlightSeconds);
	}
}

// The three tool methods keep exactly one tool flag set. They also end any running drag and drop
// the unspent rotation, so a leftover partial detent can't turn the model when the rotate tool is
// next used.
void AVornicARPawn::ActivatieMovingObject()
{
	bMovingActivated = true;
	bRotatingActivated = false;
	bScalingActivated = false;
	bIsMovingObject = false;
	bIsRotatingObject = false;
	AccumulatedDragRotation = FRotator::ZeroRotator;
}

void AVornicARPawn::ActivatieRotatingObject()
{
	bMovingActivated = false;
	bRotatingActivated = true;
	bScalingActivated = false;
	bIsMovingObject = false;
	bIsRotatingObject = false;
	AccumulatedDragRotation = FRotator::ZeroRotator;
}

void AVornicARPawn::ActivatieScalingObject()
{
	bMovingActivated = false;
	bRotatingActivated = false;
	bScalingActivated = true;
	bIsMovingObject = false;
	bIsRotatingObject = false;
	AccumulatedDragRotation = FRotator::ZeroRotator;
}

// Leaves no tool selected, so in Tool mode a press moves nothing until one of the tool methods is
// called.
void AVornicARPawn::SetARInteractionMode(EARInteractionMode Mode)
{
	ARInteractionMode = Mode;
	bMovingActivated = false;
	bRotatingActivated = false;
	bScalingActivated = false;
	bIsMovingObject = false;
	bIsRotatingObject = false;
	AccumulatedDragRotation = FRotator::ZeroRotator;
	if (Mode == EARInteractionMode::Tool)
	{
		if (RotationCircleMesh)
		{
			RotationCircleMesh->SetVisibility(false, true);
		}
		// The ring is already hidden here, so a pending countdown has nothing left to do.
		ClearHideRingTimer();
	}
}

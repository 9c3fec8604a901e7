/*
 * Finds real surfaces with an AR session and lets the user place and handle the scene on one of
 * them. Tick drives the first stages: it scans for a while, then keeps a candidate plane under the
 * middle of the view until a tap selects one. The tap handler places the model, and presses after
 * that start moving or rotating. The flags for scanning done, plane selected and model placed
 * decide which stage is active, and resetting the tracking clears them together with the spawned
 * actors.
 */
#include "Characters/AR/VornicMarkerlessARPawn.h"

#include "AR/VornicARModelActor.h"
#include "AR/VornicARPlaneActor.h"
#include "ARBlueprintLibrary.h"
#include "ARLightEstimate.h"
#include "ARSessionConfig.h"
#include "ARTrackable.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/InputComponent.h"
#include "Components/SkyLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/World.h"
#include "HAL/PlatformApplicationMisc.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Interaction/VornicInputHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

namespace
{
	constexpr int32 StatePressed = 1;
	constexpr int32 StateMoving = 3;

	AVornicController* FirstViewerController(const UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}

	// The finger's last position, also once it was lifted: a tap is handled on its release.
	FVector2D TouchOf(const UWorld* World, int32 Finger)
	{
		// These zeros are what the caller gets when there is no viewer controller, so the result
		// is then the screen corner (0, 0).
		float X = 0.0f;
		float Y = 0.0f;
		bool bPressed = false;
		if (const AVornicController* Controller = FirstViewerController(World))
		{
			Controller->GetInputTouchState(static_cast<ETouchIndex::Type>(Finger), X, Y, bPressed);
		}
		return FVector2D(X, Y);
	}
}

AVornicMarkerlessARPawn::AVornicMarkerlessARPawn()
{
	PlaneColors = {
		FLinearColor(0.110677f, 0.110677f, 0.208333f, 1.0f),
		FLinearColor(0.071576f, 0.208333f, 0.090343f, 1.0f),
		FLinearColor(0.208333f, 0.093664f, 0.057006f, 1.0f),
		FLinearColor(0.206553f, 0.031484f, 0.208333f, 1.0f),
		FLinearColor(0.035777f, 0.029231f, 0.208333f, 1.0f),
		FLinearColor(0.0f, 0.208333f, 0.203642f, 1.0f),
		FLinearColor(0.449835f, 0.546875f, 0.0f, 1.0f),
		FLinearColor(0.546875f, 0.084461f, 0.0f, 1.0f),
		FLinearColor(0.303913f, 0.153664f, 0.546875f, 1.0f),
		FLinearColor(0.298271f, 0.546875f, 0.527815f, 1.0f),
	};
	// Session recovery, scanning, plane refresh and object movement all run from Tick.
	PrimaryActorTick.bCanEverTick = true;
	// A failed load leaves this null. Each place that starts a session checks for that first.
	ARSessionConfig = LoadObject<UARSessionConfig>(nullptr, TEXT("/Game/ARElement/ARSession"), nullptr, LOAD_NoWarn);
	ARInteractionMode = EARInteractionMode::Gesture;
	TrackingMode = EARTrackingMode::Markerless;
}

void AVornicMarkerlessARPawn::BeginPlay()
{
	Super::BeginPlay();
	// The phone is held still while it scans and shows the scene: keep the screen awake.
	FPlatformApplicationMisc::ControlScreensaver(EScreenSaverAction::Disable);
	AddRotationMesh();
	UHeadMountedDisplayFunctionLibrary::EnableHMD(false);
	if (ARSessionConfig)
	{
		UARBlueprintLibrary::StartARSession(ARSessionConfig);
		// The status is read for the debug messages alone; recovery from a fatal error is left to
		// Tick.
		switch (UARBlueprintLibrary::GetARSessionStatus().Status)
		{
		case EARSessionStatus::NotStarted:
			ShowDebug(87, TEXT("ARSession  Not started"));
			break;
		case EARSessionStatus::Running:
			ShowDebug(86, TEXT("ARSession is startded "));
			break;
		case EARSessionStatus::FatalError:
			ShowDebug(88, TEXT("ARSession FatalError"));
			break;
		case EARSessionStatus::Other:
			ShowDebug(89, TEXT("ARSession Other"));
			break;
		default:
			break;
		}
	}
	else
	{
		ShowDebug(90, TEXT("ARSession  Not configuired"));
	}
	// Clears the stage flags before the first Tick, so that scanning starts from zero.
	ResetTracking();
	bMovingActivated = bRotatingActivated = bScalingActivated = false;
	bIsMovingObject = bIsRotatingObject = false;
	ARInteractionMode = EARInteractionMode::Gesture;
	InputHandler->SetInputIDs({0, 1});
	ShowDebug(-1, TEXT(" Set Mode to MarkerLess"));
}

void AVornicMarkerlessARPawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// The spawned plane and model actors are removed before the session that supplied their
	// geometry is stopped.
	ResetTracking();
	UARBlueprintLibrary::StopARSession();
}

void AVornicMarkerlessARPawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (!PlayerInputComponent)
	{
		return;
	}
	// Action and axis names must match the project's input mappings; a binding to an unmapped name
	// does not fire.
	PlayerInputComponent->BindAction(FName(TEXT("AROneFingerTouch")), IE_Pressed, this, &AVornicMarkerlessARPawn::OnOneFingerActionPressed);
	PlayerInputComponent->BindAction(FName(TEXT("AROneFingerTouch")), IE_Released, this, &AVornicMarkerlessARPawn::OnOneFingerActionReleased);
	PlayerInputComponent->BindAction(FName(TEXT("ARTwoFingerTouch")), IE_Pressed, this, &AVornicMarkerlessARPawn::OnTwoFingerActionPressed);
	PlayerInputComponent->BindAction(FName(TEXT("ARTwoFingerTouch")), IE_Released, this, &AVornicMarkerlessARPawn::OnTwoFingerActionReleased);
	// Bound to the release, so a tap takes effect when the finger lifts.
	PlayerInputComponent->BindTouch(IE_Released, this, &AVornicMarkerlessARPawn::OnTouchHoldDown);
	PlayerInputComponent->BindAxis(FName(TEXT("TwoFingerMapping")), this, &AVornicMarkerlessARPawn::ZoomPinch);
}

void AVornicMarkerlessARPawn::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// A NaN or negative step counts as zero. A NaN added to a timer would stay there and make its
	// comparisons false from then on.
	const float Dt = std::isfinite(DeltaSeconds) && DeltaSeconds > 0.0f ? DeltaSeconds : 0.0f;
	switch (UARBlueprintLibrary::GetARSessionStatus().Status)
	{
	case EARSessionStatus::FatalError:
		// Started again after a wait that grows with each failure, not every frame.
		RestartWait -= Dt;
		// A running session sets the wait to zero, so the first failure after one restarts at
		// once.
		if (RestartWait <= 0.0f)
		{
			if (ARSessionConfig)
			{
				UARBlueprintLibrary::StartARSession(ARSessionConfig);
			}
			else
			{
				ShowDebug(-1, TEXT("Cannot Restart AR session!"));
			}
			++SessionRestarts;
			// The delay doubles with each failure: the first waits 1 times the base delay, the
			// third 4 times, the sixth and later 32 times, cut off at the maximum. Limiting the
			// exponent to 5 also keeps the shift from overflowing after many failures.
			RestartWait = FMath::Min(MaxRestartDelay, FirstRestartDelay * float(1 << FMath::Min(SessionRestarts - 1, 5)));
		}
		break;
	case EARSessionStatus::Running:
		SessionRestarts = 0;
		RestartWait = 0.0f;
		FeedLightEstimate();
		if (!bScanningDone)
		{
			ScanTimer += Dt;
			// Both conditions are needed. If the time runs out with no geometry found, the timer
			// keeps counting and scanning ends on the first frame that has some.
			if (ScanTimer >= ScanSeconds && UARBlueprintLibrary::GetAllGeometries().Num() > 0)
			{
				bScanningDone = true;
			}
		}
		break;
	default:
		break;
	}
	// Candidates are refreshed only between the end of the scan and the selection, so the chosen
	// plane is not replaced under the user.
	if (bScanningDone && !bPlaneSelected)
	{
		PlaneUpdateTimer += Dt;
		if (PlaneUpdateTimer > PlaneRefreshSeconds)
		{
			PlaneUpdateTimer = 0.0f;
			UpdatePlaneCanidate();
		}
	}
	if (bPlaneSelected)
	{
		UpdateObjectMovementState(Dt);
	}
}

void AVornicMarkerlessARPawn::UpdatePlaneCanidate()
{
	FVector2D Centre = FVector2D::ZeroVector;
	if (const AVornicController* Controller = FirstViewerController(GetWorld()))
	{
		int32 SizeX = 0;
		int32 SizeY = 0;
		Controller->GetViewportSize(SizeX, SizeY);
		Centre = FVector2D(SizeX * 0.5, SizeY * 0.5);
	}
	// Feature points and the ground plane are left out; plane extents and boundary polygons are
	// tested. The results come sorted by distance, so the first is the nearest surface.
	const TArray<FARTraceResult> Results = UARBlueprintLibrary::LineTraceTrackedObjects(Centre, false, false, true, true);
	if (Results.Num() == 0)
	{
		return;
	}
	UARTrackedGeometry* Geometry = Results[0].GetTrackedGeometry();
	AVornicARPlaneActor* Candidate = CreatePlaneCandidate(Cast<UARPlaneGeometry>(Geometry), Geometry);
	// The old candidate is destroyed only once its replacement exists, so a failed spawn or a hit
	// that is not a plane leaves the current one on show.
	if (IsValid(Candidate))
	{
		if (AVornicARPlaneActor* Previous = PlaneCandidate.Get())
		{
			Previous->Destroy();
		}
		PlaneCandidate = Candidate;
	}
}

AVornicARPlaneActor* AVornicMarkerlessARPawn::CreatePlaneCandidate(UARPlaneGeometry* Plane, UARTrackedGeometry* Geometry)
{
	UWorld* World = GetWorld();
	if (!World || !IsValid(Plane))
	{
		return nullptr;
	}
	const FTransform LocalToWorld = Plane->GetLocalToWorldTransform();
	if (!LocalToWorld.IsValid())
	{
		return nullptr;
	}
	AVornicARPlaneActor* Actor = World->SpawnActor<AVornicARPlaneActor>(LocalToWorld.GetLocation(), LocalToWorld.Rotator());
	if (!Actor)
	{
		return nullptr;
	}
	const FVector Extent = Plane->GetExtent();
	// An extent of (150, 75) gives a scale of (3.0, 1.5). The zero in Z flattens the mesh.
	Actor->Plane->SetRelativeScale3D(FVector(Extent.X * 0.02, Extent.Y * 0.02, 0.0));
	FLinearColor Colour(0.0f, 0.0f, 0.0f, 1.0f);
	const int32 Index = UARBlueprintLibrary::GetAllGeometries().Find(Geometry);
	if (Index != INDEX_NONE && PlaneColors.Num() > 0)
	{
		// The index wraps around the ten colours, so geometry 12 gets the colour at index 2.
		// Geometry not in the list stays black.
		Colour = PlaneColors[Index % PlaneColors.Num()];
	}
	if (Actor->FallbackMaterial)
	{
		// The instance is created per actor, so colouring one plane leaves the others unchanged.
		Actor->PlaneMaterialInstance = UMaterialInstanceDynamic::Create(Actor->FallbackMaterial, Actor);
		Actor->Plane->SetMaterial(0, Actor->PlaneMaterialInstance);
		Actor->PlaneMaterialInstance->SetVectorParameterValue(FName(TEXT("Color")), Colour);
	}
	return Actor;
}

void AVornicMarkerlessARPawn::FeedLightEstimate()
{
	const UARBasicLightEstimate* Light = Cast<UARBasicLightEstimate>(UARBlueprintLibrary::GetCurrentLightEstimate());
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!Light || !State)
	{
		return;
	}
	// 1000 lumens map to an intensity of 1.0, and 500 to 0.5. A result that is not finite is
	// dropped below, leaving the lights at their last values.
	const float Intensity = Light->GetAmbientIntensityLumens() / 1000.0f;
	if (!std::isfinite(Intensity))
	{
		return;
	}
	if (UDirectionalLightComponent* Sun = State->GetDirectionalLightInScene(); IsValid(Sun))
	{
		Sun->SetIntensity(Intensity);
		Sun->SetLightColor(Light->GetAmbientColor(), true);
	}
	if (USkyLightComponent* Sky = State->GetSkyComponentInScene(); IsValid(Sky))
	{
		Sky->SetIntensity(Intensity);
	}
}

bool AVornicMarkerlessARPawn::GetHitWorldInfo(FVector2D ScreenPos, FHitResult& OutHit) const
{
	// The controller's screen hit test, as every other tap of the pawn: nothing through a HUD hit
	// box. A tap chooses only what lies within 10 m.
	AVornicController* Controller = FirstViewerController(GetWorld());
	// A local hit is used so that the caller's result stays untouched when the test fails.
	FHitResult Hit;
	if (!Controller || !Controller->GetHitAtScreenPos(Hit, ScreenPos) || Hit.Distance > HitTraceLength)
	{
		return false;
	}
	OutHit = Hit;
	return true;
}

bool AVornicMarkerlessARPawn::AnyTouchedRecieved() const
{
	const AVornicController* Controller = FirstViewerController(GetWorld());
	FVector2D Ignored;
	// Looks at the first two fingers; a third finger on its own does not count.
	return Controller && (Controller->GetTouchPosition(Ignored, 0) || Controller->GetTouchPosition(Ignored, 1));
}

float AVornicMarkerlessARPawn::GetFingersDistance() const
{
	const AVornicController* Controller = FirstViewerController(GetWorld());
	FVector2D One;
	FVector2D Two;
	if (!Controller)
	{
		return 0.0f;
	}
	Controller->GetTouchPosition(One, 0);
	Controller->GetTouchPosition(Two, 1);
	return float(FVector2D::Distance(One, Two));
}

void AVornicMarkerlessARPawn::OnTouchHoldDown(ETouchIndex::Type FingerIndex, FVector Location)
{
	(void)Location;
	// Only the first finger taps, so lifting the second one after a pinch places nothing.
	if (FingerIndex != ETouchIndex::Touch1)
	{
		return;
	}
	HandleTap(TouchOf(GetWorld(), 0));
}

// One tap can do two stages: after selecting a plane it carries on and places the model at the
// same position. A later tap finds both flags set and just turns interaction on.
void AVornicMarkerlessARPawn::HandleTap(const FVector2D& Position)
{
	if (!bPlaneSelected)
	{
		FHitResult Hit;
		AVornicARPlaneActor* Plane = GetHitWorldInfo(Position, Hit) ? Cast<AVornicARPlaneActor>(Hit.GetActor()) : nullptr;
		if (!Plane || !Plane->Plane || !Plane->Plane->IsVisible())
		{
			return;
		}
		SelectedPlane = Plane;
		bPlaneSelected = true;
	}
	if (!bModelPlaced)
	{
		FHitResult Hit;
		// The hit must be on the selected plane itself, so a tap on another plane or object places
		// nothing.
		if (!GetHitWorldInfo(Position, Hit) || !SelectedPlane.IsValid() || Hit.GetActor() != SelectedPlane.Get())
		{
			return;
		}
		UWorld* World = GetWorld();
		AVornicARModelActor* Model = World->SpawnActor<AVornicARModelActor>(Hit.Location, FRotator::ZeroRotator);
		PlacedModelActor = Model;
		InitialModelLocation = Hit.Location;
		AVornicViewerGameState* State = World->GetGameState<AVornicViewerGameState>();
		UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
		ModelToLoaded = Scenes ? Cast<AVornicTransformNode>(Scenes->GetTheScene()) : nullptr;
		// Remembered so that the reset can return the scene to the rotation it had when placed.
		ModelPlacementRotation = ModelToLoaded ? ModelToLoaded->GetActorRotation() : FRotator::ZeroRotator;
		if (State)
		{
			State->SetRenderStateVisibility(true);
		}
		if (Model)
		{
			Model->PlaneActor = SelectedPlane;
		}
		bModelPlaced = true;
		// Hidden after the placement test, which needs the plane to be hit.
		SelectedPlane->Hide();
		// Interaction stays off until the next tap, so the placing tap does not also begin
		// handling the model.
		bInteractionEnabled = false;
		return;
	}
	bInteractionEnabled = true;
}

// Gives the horizontal plane on which finger positions become world points. While the selected
// plane is shown, it passes through that plane; otherwise it passes through the ring's centre when
// rotating and the world origin when moving.
FPlane AVornicMarkerlessARPawn::DragPlane() const
{
	if (bPlaneSelected && SelectedPlane.IsValid() && !SelectedPlane->IsHidden())
	{
		return FPlane(SelectedPlane->GetActorLocation(), FVector::UpVector);
	}
	return FPlane(bIsRotatingObject ? GetRingCentre() : FVector::ZeroVector, FVector::UpVector);
}

bool AVornicMarkerlessARPawn::OnGesturePress(const FVornicInputData& Finger0)
{
	if (ARInteractionMode == EARInteractionMode::Gesture)
	{
		if (RotationCircleMesh)
		{
			RotationCircleMesh->SetVisibility(true, true);
		}
		FHitResult Hit;
		GetHitTarget(Hit, -1);
		// No node test: any press off the ring moves the scene.
		const bool bRing = TestRotateCircleHit();
		// Set before the drag plane is asked for, because that choice depends on the rotating
		// flag.
		bIsRotatingObject = bRing;
		bIsMovingObject = !bRing;
		GetIntersectPoint(Finger0.PressPosition, CurrentDragPoint, DragPlane(), FHitResult());
		// Both points start equal, so the first movement is measured from the press and the object
		// does not jump.
		PreviousDragPoint = CurrentDragPoint;
	}
	else
	{
		// Outside gesture mode the activated tools decide, not what was pressed. Scaling shares
		// the moving flag.
		bIsRotatingObject = bRotatingActivated;
		bIsMovingObject = bMovingActivated || bScalingActivated;
	}
	return true;
}

void AVornicMarkerlessARPawn::OnGestureRelease()
{
	PreviousDragPoint = FVector::ZeroVector;
}

void AVornicMarkerlessARPawn::OnGestureFingers(const FVornicInputData& Finger0, const FVornicInputData& Finger1)
{
	const auto Down = [](int32 State) { return State == StatePressed || State == StateMoving; };
	// The drag ends only when neither finger is pressed or moving. Lifting one of two fingers
	// keeps it going.
	if (!Down(Finger0.State) && !Down(Finger1.State))
	{
		bIsMovingObject = false;
		bIsRotatingObject = false;
	}
}

void AVornicMarkerlessARPawn::MoveWithOneFinger(const FVornicInputData& Finger0)
{
	(void)Finger0;
	if (AVornicARModelActor* Carrier = PlacedModelActor.Get())
	{
		// Hands the carrier a screen position and leaves the move to it. Before placement there is
		// no carrier, and the drag does nothing.
		Carrier->SetModelPosition(TouchOf(GetWorld(), 0), false);
	}
}

void AVornicMarkerlessARPawn::HideRotationMesh()
{
	Super::HideRotationMesh();
}

void AVornicMarkerlessARPawn::ResetModelTransform()
{
	if (IsValid(ModelToLoaded))
	{
		ModelToLoaded->SetActorScale3D(InitialModelScale);
		ModelToLoaded->SetActorLocation(InitialModelLocation);
		ModelToLoaded->SetActorRotation(ModelPlacementRotation);
	}
}

// Returns to the first stage. It runs at the start and end of play and on resuming, so each actor
// may be absent and is checked before it is destroyed.
void AVornicMarkerlessARPawn::ResetTracking()
{
	bModelPlaced = false;
	bScanningDone = false;
	bPlaneSelected = false;
	// Without this a new scan would count the time of the previous one and could end at once.
	ScanTimer = 0.0f;
	if (AVornicARModelActor* Model = PlacedModelActor.Get())
	{
		// The scene must outlive its carrier.
		if (IsValid(ModelToLoaded) && ModelToLoaded->IsAttachedTo(Model))
		{
			ModelToLoaded->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
		}
		Model->Destroy();
	}
	PlacedModelActor = nullptr;
	if (AVornicARPlaneActor* Plane = SelectedPlane.Get())
	{
		Plane->Destroy();
	}
	SelectedPlane = nullptr;
	// The candidate may be the same actor as the selected plane, as candidates are what the user
	// can tap.
	if (AVornicARPlaneActor* Candidate = PlaneCandidate.Get())
	{
		Candidate->Destroy();
	}
	PlaneCandidate = nullptr;
}

void AVornicMarkerlessARPawn::PauseSession()
{
	UARBlueprintLibrary::StopARSession();
}

void AVornicMarkerlessARPawn::ResumeSession()
{
	// Tracking is cleared even if the session is still running, so the user scans and places the
	// model again after a pause.
	ResetTracking();
	if (ARSessionConfig && UARBlueprintLibrary::GetARSessionStatus().Status != EARSessionStatus::Running)
	{
		UARBlueprintLibrary::StartARSession(ARSessionConfig);
	}
}

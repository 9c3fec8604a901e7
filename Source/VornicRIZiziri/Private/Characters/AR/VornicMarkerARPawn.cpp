/*
 * Shows the loaded scene against a physical marker, with a backdrop fixed to the camera. Setup
 * finds the scene's root node through the game state, records its starting scale and location, and
 * turns it relative to the marker if there is one. The later reset depends on those recorded
 * values and on the real-size flag, so setup has to come first. With a marker the reset restores
 * the recorded scale; without one it moves the scene by its base point instead.
 */
#include "Characters/AR/VornicMarkerARPawn.h"

#include "Camera/CameraComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Interaction/VornicInputHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

AVornicMarkerARPawn::AVornicMarkerARPawn()
{
	ARCameraOrigin->SetMobility(EComponentMobility::Movable);
	ARCameraOrigin->SetWorldLocation(FVector::ZeroVector);
	ARCamera->SetMobility(EComponentMobility::Movable);
	ARCamera->bConstrainAspectRatio = true;
	ARCamera->bLockToHmd = false;

	// A wall 3.2 km ahead of the camera that the scene is seen against.
	Cube = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Cube"));
	Cube->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"), nullptr, LOAD_NoWarn));
	Cube->SetRelativeRotation(FRotator::ZeroRotator);
	// The engine cube has 100-unit edges, so this gives a slab 10 cm thick and 320 km wide and
	// high. Being attached to the camera, it stays ahead whichever way the device turns.
	Cube->SetRelativeScale3D(FVector(0.1, 320000.0, 320000.0));
	Cube->SetRelativeLocation(FVector(320000.0, 0.0, 0.0));
	Cube->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	if (UMaterial* Backdrop = LoadObject<UMaterial>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"), nullptr, LOAD_NoWarn))
	{
		Cube->SetMaterial(0, Backdrop);
	}
	Cube->SetupAttachment(ARCamera);
	CircleMaterial = nullptr;
}

void AVornicMarkerARPawn::BeginPlay()
{
	Super::BeginPlay();
	bInteractionEnabled = true;
	SetupModel();
	ShowDebug(-1, TEXT(" Set Mode to Marker"));
	TrackingMode = EARTrackingMode::Marker;
}

void AVornicMarkerARPawn::OnAndroidRecordPermissionsGranted(const TArray<FString>& Permissions, const TArray<bool>& GrantResults)
{
	(void)Permissions;
	(void)GrantResults;
	// The answers are ignored, so setup runs whether or not permission was given.
	SetupModel();
}

void AVornicMarkerARPawn::SetupModel()
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	ModelToLoaded = Scenes ? Cast<AVornicTransformNode>(Scenes->GetTheScene()) : nullptr;
	if (State)
	{
		State->SetRenderStateVisibility(false);
	}
	if (!ModelToLoaded)
	{
		return;
	}
	InitialModelScale = ModelToLoaded->GetActorScale3D();
	InitialModelLocation = ModelToLoaded->GetActorLocation();
	SceneBound = Scenes->GetSceneBound();
	AddRotationMesh();
	ModelToLoaded->SetNodeMobility(EComponentMobility::Movable);
	// State needs no check here: a non-null model can only have come through it.
	MarkerActor = State->GetMarker();
	if (const AActor* Marker = MarkerActor.Get())
	{
		// Expresses the model's rotation in the marker's frame: a marker yawed 30 degrees and a
		// model yawed 90 leave the model at 60.
		ModelToLoaded->SetActorRotation(Marker->GetActorQuat().Inverse() * ModelToLoaded->GetActorQuat());
		bRealSize = true;
	}
	InputHandler->SetInputIDs({0, 1});
}

void AVornicMarkerARPawn::ResetModelTransform()
{
	if (RotationCircleMesh)
	{
		RotationCircleMesh->SetWorldRotation(CircleBaseRotation);
	}
	AActor* Marker = MarkerActor.Get();
	if (Marker || bRealSize)
	{
		if (IsValid(ModelToLoaded))
		{
			ModelToLoaded->SetActorScale3D(InitialModelScale);
		}
		if (TrackingMode == EARTrackingMode::Marker)
		{
			bRealSize = true;
			RemoveOffsetFromModel();
		}
	}
	else
	{
		UpdateSizeToFitMarker();
	}
	const AVornicViewerGameState* State = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	if (Scenes)
	{
		const FBox Bound = Scenes->GetSceneBound();
		// Centre of the bound's bottom face: a box from (0, 0, 0) to (200, 100, 300) gives (100,
		// 50, 0). Without a scene manager the previous point stays in use.
		ModelBasePoint = FVector(Bound.GetCenter().X, Bound.GetCenter().Y, Bound.Min.Z);
	}
	if (!IsValid(ModelToLoaded))
	{
		return;
	}
	if (RotationCircleMesh)
	{
		RotationCircleMesh->SetWorldLocation(ModelBasePoint);
	}
	if (Marker)
	{
		const double Z = Marker->GetRootComponent() ? Marker->GetRootComponent()->GetComponentScale().Z : 1.0;
		Marker->SetActorScale3D(FVector(29.0, 21.0, Z));
	}
	else
	{
		// Shifts by the base point, so a location of (100, 50, 20) with base (100, 50, 0) becomes
		// (0, 0, 20).
		ModelToLoaded->SetActorLocation(ModelToLoaded->GetActorLocation() - ModelBasePoint);
	}
}

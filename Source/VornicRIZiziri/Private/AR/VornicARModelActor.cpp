/*
 * Hangs the viewer's scene under a movable anchor and lets a screen drag slide it across the AR
 * plane. BeginPlay attaches the scene root to ModelToBePlaced; from then on SetModelPosition moves
 * both together and calls UpdateArrow. The arrow follows each move although it stays invisible.
 */
#include "AR/VornicARModelActor.h"

#include "AR/VornicARPlaneActor.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Math/RotationMatrix.h"
#include "Materials/Material.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

AVornicARModelActor::AVornicARModelActor()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("TheRoot"));
	SetRootComponent(Root);
	AROriginComp = CreateDefaultSubobject<USceneComponent>(TEXT("ARModelOrigin"));
	AROriginComp->SetupAttachment(Root);
	ModelToBePlaced = CreateDefaultSubobject<USceneComponent>(TEXT("ModelToBePlaced Scene"));
	ModelToBePlaced->SetupAttachment(AROriginComp);

	UMaterial* Arrow = LoadObject<UMaterial>(nullptr, TEXT("/Game/ARElement/ARPlane/Materials/M_Arrow.M_Arrow"), nullptr, LOAD_NoWarn);
	M_ArrowSpline = CreateDefaultSubobject<USplineMeshComponent>(TEXT("M_ArrowSpline"));
	M_ArrowSpline->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Game/ARElement/ARPlane/Meshes/SM_ArrowBody.SM_ArrowBody"), nullptr, LOAD_NoWarn));
	// Gives the spline a length of one unit until UpdateArrow sets the real end; the last argument
	// rebuilds the mesh at once.
	M_ArrowSpline->SetEndPosition(FVector(1, 0, 0), true);
	M_ArrowSpline->SetupAttachment(AROriginComp);
	M_ArrowSpline->SetMobility(EComponentMobility::Movable);
	M_ArrowHead = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("M_ArrowHead"));
	M_ArrowHead->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Game/ARElement/ARPlane/Meshes/SM_ArrowHead.SM_ArrowHead"), nullptr, LOAD_NoWarn));
	M_ArrowHead->SetupAttachment(AROriginComp);
	M_ArrowHead->SetMobility(EComponentMobility::Movable);
	if (Arrow)
	{
		M_ArrowSpline->SetMaterial(0, Arrow);
		M_ArrowHead->SetMaterial(0, Arrow);
	}
	// The arrow is set up and kept up to date but never shown; it must not catch traces either.
	M_ArrowSpline->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	M_ArrowHead->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void AVornicARModelActor::BeginPlay()
{
	Super::BeginPlay();
	const AVornicViewerGameState* State = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	// Stays null when the game state, its scene manager or the scene is absent. SetModelPosition
	// then does nothing.
	VornicModel = Scenes ? Cast<AVornicTransformNode>(Scenes->GetTheScene()) : nullptr;
	if (VornicModel)
	{
		VornicModel->SetViewerVisibility(true, true, true);
		// Takes over the anchor's location and rotation but keeps the scene's own scale.
		VornicModel->AttachToComponent(ModelToBePlaced, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
		VornicModel->SetNodeMobility(EComponentMobility::Movable);
	}
	ResetVisuals();
}

void AVornicARModelActor::ResetVisuals()
{
	if (M_ArrowHead && M_ArrowSpline)
	{
		M_ArrowHead->SetVisibility(false, true);
		M_ArrowSpline->SetVisibility(false, true);
	}
	if (AVornicARPlaneActor* Plane = PlaneActor.Get(); Plane && Plane->Plane)
	{
		// Hiding does not touch collision, so the plane can still be hit by the drag in
		// SetModelPosition.
		Plane->Plane->SetVisibility(false, true);
		Plane->Plane->SetHiddenInGame(true, true);
	}
}

// Moves the scene to the point under the finger, provided that the hit lies on the scene itself or
// on the plane. Any other hit, or none, leaves everything where it was.
void AVornicARModelActor::SetModelPosition(FVector2D ScreenPos, bool bUnused)
{
	(void)bUnused;
	UWorld* World = GetWorld();
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (!Controller || !IsValid(VornicModel))
	{
		return;
	}
	// The controller's screen hit test, as every other touch of the AR pawns: nothing through a HUD
	// hit box. The drag reaches only what lies within TraceLength of the camera.
	FHitResult Hit;
	if (!Controller->GetHitAtScreenPos(Hit, ScreenPos) || Hit.Distance > TraceLength)
	{
		return;
	}
	AActor* HitActor = Hit.GetActor();
	// The scene's own nodes hang under its root; a hit on any of them is a hit on the scene.
	const bool bOnScene = HitActor && (HitActor == VornicModel || HitActor->IsAttachedTo(VornicModel));
	// The test of HitActor matters: without it, a hit that carries no actor would equal an unset
	// PlaneActor.
	const bool bOnPlane = HitActor && HitActor == PlaneActor.Get();
	if (!bOnScene && !bOnPlane)
	{
		return;
	}
	// Only X and Y follow the finger, so the scene keeps its height. A hit at (120, 40, 5) with
	// the scene at Z 80 gives (120, 40, 80).
	const FVector Target(Hit.Location.X, Hit.Location.Y, VornicModel->GetActorLocation().Z);
	ModelToBePlaced->SetWorldLocation(Target);
	// The scene is attached to the anchor and has moved with it already; setting it as well brings
	// its own origin exactly onto the target.
	VornicModel->SetActorLocation(Target);
	UpdateArrow();
}

void AVornicARModelActor::UpdateArrow()
{
	if (!ModelToBePlaced || !M_ArrowSpline || !M_ArrowHead)
	{
		return;
	}
	const FVector D = ModelToBePlaced->GetComponentLocation();
	// A unit direction from the world origin to the model: (300, 400, 0) gives (0.6, 0.8, 0).
	// Closer than 0.01 units there is no usable direction, and the tiny vector is used as it is.
	const FVector U = D.SizeSquared() > 0.0001 ? D.GetSafeNormal() : D;
	M_ArrowSpline->SetStartTangent(U, true);
	M_ArrowSpline->SetEndTangent(U, true);
	M_ArrowSpline->SetEndPosition(D, true);
	// The start tangent was set to U above, so the head sits one unit past the model: (300.6,
	// 400.8, 0) in that example.
	M_ArrowHead->SetWorldLocation(ModelToBePlaced->GetComponentLocation() + M_ArrowSpline->GetStartTangent());
	// Points from the head back to the spline's origin; the rotation below turns the head's X axis
	// that way.
	const FVector Forward = (M_ArrowSpline->GetComponentLocation() - M_ArrowHead->GetComponentLocation()).GetSafeNormal();
	M_ArrowHead->SetRelativeRotation(FRotationMatrix::MakeFromX(Forward).Rotator());
}

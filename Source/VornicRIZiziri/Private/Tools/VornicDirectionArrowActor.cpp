/*
 * Shows a row of arrows in front of the viewer that bends towards a tracked node and lights up
 * arrow by arrow. The constructor builds a two-point spline and spreads the arrow meshes along it,
 * and a repeating timer moves the light by writing one shared material parameter. Each Tick
 * measures the horizontal angle from the viewer's facing to the target, moves the spline's end
 * point to that angle, places the arrows on the curve and then carries the actor along with the
 * camera. The actor destroys itself once its target is gone, though not while a mode that hides it
 * is active.
 */
#include "Tools/VornicDirectionArrowActor.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneComponent.h"
#include "Components/SplineComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialParameterCollection.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Drops the height and normalises what is left. A vector shorter than 0.0001 in the horizontal
	// plane is returned as it is, since dividing by its length would give a meaningless direction.
	FVector Flat(const FVector& V)
	{
		const FVector H(V.X, V.Y, 0.0);
		return H.SizeSquared() > 1e-8 ? H.GetUnsafeNormal() : H;
	}
}

AVornicDirectionArrowActor::AVornicDirectionArrowActor()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("RootSceneComponent"));
	Root->SetRelativeLocation(FVector::ZeroVector);
	SetRootComponent(Root);
	ArrowMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Arrow_Direction.Arrow_Direction"), nullptr, LOAD_NoWarn);
	MaterialParameterColl = LoadObject<UMaterialParameterCollection>(nullptr, TEXT("/Game/Material/SelectedArrow.SelectedArrow"), nullptr, LOAD_NoWarn);
	DirectionMat = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/DirectionArrow.DirectionArrow"), nullptr, LOAD_NoWarn);
	TrimMat = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/ArrowTrimBody.ArrowTrimBody"), nullptr, LOAD_NoWarn);
	// The full width of the allowed fan, not the limit to one side: Tick halves it, so 90 lets the
	// curve bend 45 degrees left or right.
	MaxAngle = 90.f;
	// The order matters, because InitArrows attaches to SplinePath and divides its length. Both
	// create default subobjects, which the engine allows only during construction.
	InitSpline(70);
	InitArrows(5);
}

void AVornicDirectionArrowActor::InitSpline(int32 Length)
{
	SplineLength = Length;
	SplinePath = CreateDefaultSubobject<USplineComponent>(TEXT("SplinePath"));
	// The edits pass false to put off rebuilding the spline, and the last tangent call passes true
	// to rebuild it once. GetSplineLength in InitArrows depends on that rebuild.
	SplinePath->ClearSplinePoints(false);
	SplinePath->AddSplinePoint(FVector::ZeroVector, ESplineCoordinateSpace::Local, false);
	SplinePath->AddSplinePoint(FVector(Length, 0.0, 0.0), ESplineCoordinateSpace::Local, false);
	SplinePath->SetSplinePointType(0, ESplinePointType::CurveCustomTangent, false);
	SplinePath->SetSplinePointType(1, ESplinePointType::CurveCustomTangent, false);
	SplinePath->SetTangentsAtSplinePoint(0, FVector(Length, 0.0, 0.0), FVector(Length, 0.0, 0.0), ESplineCoordinateSpace::Local, false);
	SplinePath->SetTangentsAtSplinePoint(1, FVector::ZeroVector, FVector(Length, 0.0, 0.0), ESplineCoordinateSpace::Local, true);
	SplinePath->SetupAttachment(GetRootComponent());
	SplinePath->SetRelativeLocation(FVector(120.0, 0.0, -20.0));
}

void AVornicDirectionArrowActor::InitArrows(int32 Count)
{
	Arrows.Init(nullptr, Count);
	// Divides by the gaps, not the arrows: 5 arrows on a length of 70 stand 17.5 apart, at 0,
	// 17.5, 35, 52.5 and 70. A single arrow gets step 0, which avoids a division by zero.
	const float Step = Count > 1 ? SplinePath->GetSplineLength() / float(Count - 1) : 0.f;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const float Distance = Step * Index;
		UStaticMeshComponent* Arrow = CreateDefaultSubobject<UStaticMeshComponent>(*FString::Printf(TEXT("DirectionArrow%d"), Index));
		Arrow->SetStaticMesh(ArrowMesh);
		// The arrow materials light up when the collection's "Selected" reaches their "Current".
		for (const TPair<int32, UMaterial*>& Slot : {TPair<int32, UMaterial*>(0, DirectionMat), TPair<int32, UMaterial*>(1, TrimMat)})
		{
			if (Slot.Value)
			{
				// Each arrow needs its own instance, because "Current" holds that arrow's index
				// and a shared material could hold only one.
				UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Slot.Value, this);
				Material->SetScalarParameterValue(TEXT("Current"), float(Index));
				Arrow->SetMaterial(Slot.Key, Material);
			}
		}
		Arrow->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Arrow->SetMobility(EComponentMobility::Movable);
		Arrow->SetupAttachment(SplinePath);
		Arrow->SetRelativeLocationAndRotation(SplinePath->GetLocationAtDistanceAlongSpline(Distance, ESplineCoordinateSpace::Local),
			SplinePath->GetRotationAtDistanceAlongSpline(Distance, ESplineCoordinateSpace::Local));
		Arrow->SetRelativeScale3D(FVector(5.0));
		Arrow->SetVisibility(true);
		Arrows[Index] = Arrow;
	}
}

void AVornicDirectionArrowActor::BeginPlay()
{
	Super::BeginPlay();
	GetWorldTimerManager().SetTimer(AnimationTimer, this, &AVornicDirectionArrowActor::MaterialParamChanger, 0.1f, true, 0.1f);
}

void AVornicDirectionArrowActor::MaterialParamChanger()
{
	// Four dark steps after the last arrow before the light starts again.
	++SelectedIndex;
	// With 5 arrows the index runs from 0 to 8 and the step to 9 wraps to 0, so a full round is 9
	// timer calls, or about 0.9 seconds.
	if (SelectedIndex > Arrows.Num() + 3)
	{
		SelectedIndex = 0;
	}
	if (MaterialParameterColl)
	{
		UKismetMaterialLibrary::SetScalarParameterValue(this, MaterialParameterColl, TEXT("Selected"), float(SelectedIndex));
	}
}

void AVornicDirectionArrowActor::SetTrackingActor(AVornicTransformNode* Node)
{
	TrackingActor = Node;
	// A node that simulates physics without being a physics node itself is swapped for its first
	// physics child, if it has one; otherwise the node given is followed.
	if (Node && !Cast<AVornic3DPhysicsNode>(Node) && Node->IsNodeSimulatingPhysics())
	{
		if (AVornicTransformNode* Child = Node->GetFirstPhysicsChild())
		{
			TrackingActor = Child;
		}
	}
}

// Signed horizontal angle in degrees between the viewer's facing and the line from From to To. The
// dot product gives its size and the cross product's Z its sign: facing (1,0), a target towards
// (0,1) gives 90 and one towards (0,-1) gives -90. Without a character the result is 0, which
// leaves the arrows straight.
float AVornicDirectionArrowActor::GetAngle(const FVector& From, const FVector& To) const
{
	const UWorld* World = GetWorld();
	const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	const AVornicCommonCharacter* Character = Controller ? dynamic_cast<AVornicCommonCharacter*>(Controller->GetSimCharacter()) : nullptr;
	if (!Character)
	{
		return 0.f;
	}
	FRotator Facing = FRotator::ZeroRotator;
	// In VR the headset turns the camera apart from the body, so the camera gives the facing there
	// and the root component elsewhere.
	if (AVornicController::IsVRMode(Controller->DeviceData, Controller->GetViewerMode()) && Character->CameraComponent)
	{
		Facing = Character->CameraComponent->GetComponentRotation();
	}
	else if (const USceneComponent* Root = Character->GetRootComponent())
	{
		Facing = Root->GetComponentRotation();
	}
	const FVector F = Flat(Facing.Vector());
	const FVector D = Flat(To - From);
	// Rounding can push the dot product of two unit vectors just past 1, where Acos has no defined
	// result; the clamp prevents that.
	float Angle = FMath::RadiansToDegrees(FMath::Acos(static_cast<float>(FMath::Clamp(FVector::DotProduct(F, D), -1.0, 1.0))));
	if (F.X * D.Y - F.Y * D.X < 0.0)
	{
		Angle = -Angle;
	}
	return Angle;
}

void AVornicDirectionArrowActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!IsValid(OwnerController) || OwnerController->IsActorBeingDestroyed())
	{
		return;
	}
	const ENavigationMode Mode = OwnerController->GetViewerMode();
	if (Mode == ENavigationMode::eAR || Mode == ENavigationMode::eMechanical || Mode == ENavigationMode::e360)
	{
		if (!IsHidden())
		{
			SetActorHiddenInGame(true);
		}
		return;
	}
	if (IsHidden())
	{
		SetActorHiddenInGame(false);
	}
	if (!IsValid(TrackingActor) || TrackingActor->IsActorBeingDestroyed())
	{
		Destroy();
		return;
	}
	const FBox Box = TrackingActor->GetOverallBoundingBox();
	FVector TargetPoint = Box.GetCenter();
	// A box whose minimum is exactly the origin is taken as having no bounds, and the node's root
	// location is used in its place.
	if (Box.Min.IsZero())
	{
		TargetPoint = TrackingActor->GetRootComponent() ? TrackingActor->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
	}
	const float Angle = FMath::Clamp(GetAngle(SplinePath->GetLocationAtSplinePoint(0, ESplineCoordinateSpace::World), TargetPoint), -MaxAngle / 2.f, MaxAngle / 2.f);
	const double Radians = FMath::DegreesToRadians(double(Angle));
	// In the spline's local space, where X points ahead. At 30 degrees with length 70 the end lies
	// at about (60.6, 35, 0).
	const FVector End(SplineLength * FMath::Cos(Radians), SplineLength * FMath::Sin(Radians), 0.0);
	const float Step = Arrows.Num() > 1 ? SplinePath->GetSplineLength() / float(Arrows.Num() - 1) : 0.f;
	for (int32 Index = 0; Index < Arrows.Num(); ++Index)
	{
		if (UStaticMeshComponent* Arrow = Arrows[Index])
		{
			const float Distance = Index * Step - 2.f;
			Arrow->SetWorldLocationAndRotation(SplinePath->GetLocationAtDistanceAlongSpline(Distance, ESplineCoordinateSpace::World),
				SplinePath->GetRotationAtDistanceAlongSpline(Distance, ESplineCoordinateSpace::World));
		}
		SplinePath->SetLocationAtSplinePoint(1, End, ESplineCoordinateSpace::Local, false);
		// The sideways tangent makes the path curve into its end. At angle 0 it is zero, which
		// gives the straight line again.
		SplinePath->SetTangentsAtSplinePoint(1, FVector(0.0, SplineLength * FMath::Sin(Radians), 0.0), FVector(0.0, SplineLength * FMath::Sin(Radians), 0.0),
			ESplineCoordinateSpace::Local, true);
	}
	if (APlayerCameraManager* Camera = OwnerController->GetPlayerCameraManager())
	{
		// Brings the cached view up to date first, so the actor follows this frame's camera and
		// does not trail behind it.
		Camera->UpdateCamera(DeltaSeconds);
		const FMinimalViewInfo& View = Camera->GetCameraCacheView();
		const FRotator Current = GetActorRotation();
		// Only the yaw follows the camera. Looking up or down leaves the row level, 90 units below
		// the eye.
		SetActorLocationAndRotation(View.Location - FVector(0.0, 0.0, 90.0), FRotator(Current.Pitch, View.Rotation.Yaw, Current.Roll));
	}
}

/*
 * Drives a pawn whose camera orbits, zooms and pans around OrbitTarget, and passes its pose to the
 * other machines. Orbit and zoom input does not move the camera directly: it adds to OrbitVelocity
 * and ZoomVelocity, which UpdateOrbitAndZoom applies over the following frames. SetTarget either
 * jumps to a new target or starts a glide that FollowMechTarget finishes. On the controlling
 * machine Tick refreshes the target from a focused node, navigates, then publishes the pose. The
 * actor holds the position and MechanicalCamera the rotation, so a pose needs both.
 */
#include "Characters/VornicMechanicalCharacter.h"

#include "Camera/CameraComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInputHandler.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

AVornicMechanicalCharacter::AVornicMechanicalCharacter()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	// Every connection keeps every user relevant, however far away.
	NetCullDistanceSquared = 3.4028235e38f;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("TheRoot"));
	SetRootComponent(Root);
	MechanicalCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("MechanicalCamera"));
	MechanicalCamera->SetupAttachment(Root);
	// Head tracking and the controller's rotation both stay off the camera: either would overwrite
	// what SetOrbit writes.
	MechanicalCamera->bLockToHmd = false;
	MechanicalCamera->SetUsePawnControlRotation(false);
	MechanicalCamera->SetWorldRotation(FRotator(-45.0, 90.0, 0.0));
	TempCharacterHead = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("TempCharacterHead"));
	TempCharacterHead->SetupAttachment(MechanicalCamera);
	TempCharacterHead->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/Props/Sphere.Sphere'")));
	// The sphere sits exactly at the camera, so its owner would look out from inside it.
	TempCharacterHead->SetOwnerNoSee(true);
	TempCharacterHead->SetRelativeLocation(FVector::ZeroVector);
	TempCharacterHead->SetRelativeScale3D(FVector(35.0));
	// The head shows where the user looks from; it is nothing to walk into or point at.
	TempCharacterHead->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	MovementComponent = CreateDefaultSubobject<UFloatingPawnMovement>(TEXT("MovementComponent"));
	MovementComponent->SetUpdatedComponent(Root);
	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));
	InteractionHandler->SetInteractions({0, 2});
	InteractionHandler->SetInteractionFlags(2, 0);
	InteractionHandler->SetIsReplicated(true);
	InputHandler = CreateDefaultSubobject<UVornicInputHandler>(TEXT("VornicInputHandler"));
	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;
	WidgetInteraction->SetAutoActivate(false);

	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	InputMappingContextGamepad = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input_Gamepad"));
	IAInteract0 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact0"));
	IAInteract1 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact1"));
	IAMouseWheel = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Scroll"));
	IADefaultMode = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_DefaultMode"));
	IASceneStateList = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_SceneStateList"));
	IAToggleHubMenu = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleHubMenu"));
	IASpaceMouseTranslate = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Translate"));
	IASpaceMouseRotate = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Rotate"));
	IASpaceMouseFit = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Fit"));
}

UPawnMovementComponent* AVornicMechanicalCharacter::GetMovementComponent() const
{
	return MovementComponent;
}

void AVornicMechanicalCharacter::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetActorLocation();
	OutRotation = MechanicalCamera ? MechanicalCamera->GetComponentRotation() : GetActorRotation();
}

void AVornicMechanicalCharacter::FitScene()
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scene = IsValid(GameState) ? GameState->GetSceneManager() : nullptr;
	if (!Scene)
	{
		return;
	}
	// An empty scene has no bounds to frame: the camera stays where it is.
	const FBox Bound = Scene->GetSceneBound();
	if (!Bound.IsValid)
	{
		return;
	}
	// A box of 300 by 400 by 0 has a diagonal of 500, so the camera backs off 750 from its centre.
	const double Diagonal = (Bound.Max - Bound.Min).Size();
	SetTarget(Bound.GetCenter(), float(1.5 * Diagonal), false);
}

void AVornicMechanicalCharacter::SetTarget(FVector Target, float Distance, bool bFollow)
{
	// On the server, a pawn driven by a remote user passes the request to that user's machine.
	// There IsLocallyControlled holds, so the repeated call gets past this test.
	if (!IsLocallyControlled() && HasAuthority() && GetController())
	{
		Client_SetTarget(Target, Distance, bFollow);
		return;
	}
	OrbitNode.Reset();
	OrbitTarget = Target;
	// The floor for space mouse panning: a distance of 200 gives 100, a distance of 8 gives 10.
	MinPanDistance = FMath::Max(0.5f * Distance, 10.0f);
	if (bFollow)
	{
		FollowDistance = Distance;
		bFollowingTarget = true;
		return;
	}
	const FVector Forward = MechanicalCamera ? MechanicalCamera->GetForwardVector() : GetActorForwardVector();
	SetActorLocation(Target - Forward * Distance);
}

void AVornicMechanicalCharacter::SetTarget(FVector Target, bool bFollow)
{
	// The distance is measured to the old OrbitTarget, before the other overload replaces it.
	SetTarget(Target, float((OrbitTarget - GetActorLocation()).Size()), bFollow);
}

void AVornicMechanicalCharacter::Client_SetTarget_Implementation(FVector NewTarget, float Distance, bool bFollow)
{
	SetTarget(NewTarget, Distance, bFollow);
}

void AVornicMechanicalCharacter::OnMouseWheelZoom(float Value)
{
	if (FMath::IsFinite(Value))
	{
		ZoomVelocity += Value * ZoomSpeed;
	}
}

// Yaw and pitch are in radians here, although they travel in an FRotator, because FQuat's axis and
// angle constructor takes radians.
void AVornicMechanicalCharacter::SetOrbit(FRotator Orbit)
{
	bFollowingTarget = false;
	if (!MechanicalCamera)
	{
		return;
	}
	const FQuat Yaw(FVector::UpVector, Orbit.Yaw);
	const FQuat Pitch(MechanicalCamera->GetRightVector(), Orbit.Pitch);
	// Pitch applies first, then yaw about world up, which adds no roll. Turning the camera and its
	// offset from the target alike keeps the distance and the target's place in the view.
	const FQuat Turn = Yaw * Pitch;
	MechanicalCamera->SetWorldRotation(Turn * MechanicalCamera->GetComponentQuat());
	SetActorLocation(OrbitTarget + Turn.RotateVector(GetActorLocation() - OrbitTarget));
}

void AVornicMechanicalCharacter::FollowMechTarget(float DeltaSeconds)
{
	const FVector Forward = MechanicalCamera ? MechanicalCamera->GetForwardVector() : GetActorForwardVector();
	const FVector Goal = OrbitTarget - Forward * FollowDistance;
	// At 0.02 s a frame this covers a fifth of the remaining way. The clamp stops frames longer
	// than 0.1 s from overshooting.
	const float Alpha = FMath::Clamp(10.0f * DeltaSeconds, 0.0f, 1.0f);
	const FVector Next = GetActorLocation() + (Goal - GetActorLocation()) * Alpha;
	// The approach alone would only creep closer, so within 50 * DeltaSeconds, 1 unit at 0.02 s,
	// it snaps to the goal and following ends.
	if ((Goal - Next).Size() < 50.0 * DeltaSeconds)
	{
		SetActorLocation(Goal);
		bFollowingTarget = false;
		return;
	}
	SetActorLocation(Next);
}

void AVornicMechanicalCharacter::UpdateOrbitAndZoom(float DeltaSeconds)
{
	if (bFollowingTarget)
	{
		OrbitVelocity = FRotator::ZeroRotator;
		ZoomVelocity = 0.0f;
		FollowMechTarget(DeltaSeconds);
		return;
	}
	// The velocities are amounts still to be applied, not rates. With 0.1 rad of yaw pending and a
	// 0.02 s frame, Alpha is 0.3: 0.03 is turned now and 0.07 is left for later frames.
	const float Alpha = FMath::Clamp(DeltaSeconds * 15.0f, 0.0f, 1.0f);
	if (!OrbitVelocity.IsNearlyZero(1e-6))
	{
		const FRotator Step = OrbitVelocity * Alpha;
		SetOrbit(Step);
		OrbitVelocity -= Step;
	}
	// Clamped below a whole distance: one step never reaches or passes the target.
	const float ZoomStep = FMath::Clamp(Alpha * ZoomVelocity, -MaxZoomStep, MaxZoomStep);
	if (ZoomStep != 0.0f)
	{
		const FVector Root = GetActorLocation();
		// The step is a fraction of the distance to the target: 0.15 at 1000 units moves 150
		// closer, and a negative step moves away.
		const FVector Next = Root + (OrbitTarget - Root) * ZoomStep;
		if (Next.Size() <= MaxZoomDistanceFromOrigin)
		{
			SetActorLocation(Next);
		}
	}
	ZoomVelocity -= Alpha * ZoomVelocity;
}

void AVornicMechanicalCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Pawns of other users stop here: on the server SendMechMovement moves them, on other clients
	// OnRep_ServerMoveUpdate does.
	if (!IsLocallyControlled() && GetNetMode() != NM_Standalone)
	{
		return;
	}
	// The target follows a focused node while it moves.
	if (AVornicTransformNode* Node = OrbitNode.Get(); IsValid(Node))
	{
		if (const FBox Box = Node->GetOverallBoundingBox(); Box.IsValid)
		{
			OrbitTarget = Box.GetCenter();
		}
	}
	if (IsTouchDevice())
	{
		UpdateNavigationTouch(DeltaSeconds);
	}
	else
	{
		UpdateNavigation(DeltaSeconds);
	}
	if (!MechanicalCamera)
	{
		return;
	}
	const FTransform Move(MechanicalCamera->GetComponentQuat(), GetActorLocation(), FVector::OneVector);
	if (HasAuthority())
	{
		ServerMoveTransform = Move;
		return;
	}
	const UWorld* World = GetWorld();
	const float Now = World ? float(World->GetTimeSeconds()) : 0.0f;
	// A camera that stands still sends nothing: the call is reliable and must not flood the link.
	if (Now - LastMovementSendTime > MovementSendInterval && (!bMovementSent || !Move.Equals(LastSentMovement, MovementSendTolerance)))
	{
		LastMovementSendTime = Now;
		// Comparing with the last sent pose, not the last frame's, lets slow drift add up until it
		// is sent. bMovementSent lets the first pose through with nothing to compare.
		LastSentMovement = Move;
		bMovementSent = true;
		++MovementSends;
		SendMechMovement(Move);
	}
}

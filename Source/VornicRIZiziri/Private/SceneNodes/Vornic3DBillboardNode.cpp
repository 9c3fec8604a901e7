#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Math/RotationMatrix.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"

AVornic3DBillboardNode::AVornic3DBillboardNode()
{
	PrimaryActorTick.bCanEverTick = true;
}

void AVornic3DBillboardNode::BeginPlay()
{
	Super::BeginPlay();
	SetNodeMobility(EComponentMobility::Movable);
}

AVornicTransformNode* AVornic3DBillboardNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DBillboardNode>() : nullptr;
}

void AVornic3DBillboardNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (bViewerFound)
	{
		UpdateRotation();
		return;
	}
	const UWorld* World = GetWorld();
	APlayerController* First = World ? World->GetFirstPlayerController() : nullptr;
	if (!First)
	{
		return;
	}
	AVornicController* Controller = Cast<AVornicController>(First);
	ViewerController = Controller;
	if (!Controller)
	{
		return;
	}
	if (AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Controller->GetPawn()))
	{
		ViewerCharacter = Character;
		Position = GetVisualCentre();
		bViewerFound = true;
	}
	else
	{
		ViewerCharacter.Reset();
	}
	UpdateRotation();
}

void AVornic3DBillboardNode::UpdateRotation()
{
	AVornicController* Controller = ViewerController.Get();
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	// Billboards do not turn for the mechanical orbit camera.
	if (Cast<AVornicMechanicalCharacter>(Pawn))
	{
		ViewerCharacter.Reset();
	}
	const AVornicCommonCharacter* Character = ViewerCharacter.Get();
	if (!IsValid(Character))
	{
		ViewerCharacter = Cast<AVornicCommonCharacter>(Pawn);
		return;
	}
	FVector Direction = GetActorLocation() - Character->GetActorLocation();
	Direction.Z = 0.0;
	const double Squared = Direction.SizeSquared();
	if (Squared < 1e-8)
	{
		Direction = FVector::ZeroVector;
	}
	else if (Squared != 1.0)
	{
		Direction /= FMath::Sqrt(Squared);
	}
	FRotator Facing = FRotationMatrix::MakeFromX(Direction).Rotator();
	Facing.Yaw += 90.0;
	Facing.Roll = 0.0;
	SetActorRotation(Facing, ETeleportType::None);
}

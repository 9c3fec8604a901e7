#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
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

AVornicTransformNode* AVornic3DBillboardNode::CopyNode(bool bCopyActions)
{
	AVornic3DBillboardNode* Copy = Cast<AVornic3DBillboardNode>(Super::CopyNode(bCopyActions));
	if (!Copy)
	{
		return nullptr;
	}
	Copy->Height = Height;
	Copy->AspectRatio = AspectRatio;
	Copy->BillboardTexturePath = BillboardTexturePath;
	Copy->Position = Position;
	return Copy;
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
	APlayerController* First = VornicLocalPlayer::GetController(World);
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

// Branch billboards ---------------------------------------------------------------------------------

namespace
{
	// The horizontal part of V as a unit vector (zero when it is too short).
	FVector HorizontalUnit(FVector V)
	{
		V.Z = 0.0;
		const double Squared = V.SizeSquared();
		return Squared > 1e-8 ? V / FMath::Sqrt(Squared) : FVector::ZeroVector;
	}

	const AVornicCommonCharacter* LocalCharacter(const UWorld* World)
	{
		const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		const AVornicCommonCharacter* Character = Controller ? Cast<AVornicCommonCharacter>(Controller->GetPawn()) : nullptr;
		return IsValid(Character) ? Character : nullptr;
	}

	FTransform ParentTransform(const AVornicTransformNode* Node)
	{
		const AVornicTransformNode* Parent = Node->GetParentNode();
		const USceneComponent* Root = Parent ? Parent->GetRootComponent() : nullptr;
		return Root ? Root->GetComponentTransform() : FTransform::Identity;
	}
}

AVornic3DBranchBillboardNode::AVornic3DBranchBillboardNode()
{
	PrimaryActorTick.bCanEverTick = true;
}

void AVornic3DBranchBillboardNode::BeginPlay()
{
	// The scene node's BeginPlay already subscribes OnSceneStarted (virtual, so this class's) to
	// the viewer game state's scene-started event; subscribing again here would set the branch up
	// and multicast that set-up twice per scene start.
	Super::BeginPlay();
}

AVornicTransformNode* AVornic3DBranchBillboardNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DBranchBillboardNode>() : nullptr;
}

AVornicTransformNode* AVornic3DBranchBillboardNode::CopyNode(bool bCopyActions)
{
	AVornic3DBranchBillboardNode* Copy = Cast<AVornic3DBranchBillboardNode>(Super::CopyNode(bCopyActions));
	if (!Copy)
	{
		return nullptr;
	}
	Copy->Normal = GetNormal();
	if (USceneComponent* Base = Copy->GetBaseComponent())
	{
		Base->SetMobility(EComponentMobility::Movable);
	}
	return Copy;
}

void AVornic3DBranchBillboardNode::OnSceneStarted()
{
	Super::OnSceneStarted();
	EnableWalkThrough(true);
	Multicast_SetupBillboard();
}

void AVornic3DBranchBillboardNode::Multicast_SetupBillboard_Implementation()
{
	const FVector Centre = GetVisualCentre();
	CentreInParentSpace = ParentTransform(this).InverseTransformPosition(Centre);
	const USceneComponent* Root = GetRootComponent();
	InitialRotation = Root ? Root->GetComponentQuat() : FQuat::Identity;
	CentreInNodeSpace = (Root ? Root->GetComponentTransform() : FTransform::Identity).InverseTransformPosition(Centre);
	bBillboardSetUp = true;
}

void AVornic3DBranchBillboardNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateRotation();
}

bool AVornic3DBranchBillboardNode::FindViewer(FVector& OutCentre, FVector& OutViewer) const
{
	const AVornicCommonCharacter* Character = LocalCharacter(GetWorld());
	if (!Character)
	{
		return false;
	}
	OutCentre = ParentTransform(this).TransformPosition(CentreInParentSpace);
	OutViewer = Character->GetActorLocation();
	return true;
}

FVector AVornic3DBranchBillboardNode::GetNormal() const
{
	FVector Centre, Viewer;
	return FindViewer(Centre, Viewer) ? HorizontalUnit(Viewer - Centre) : FVector(1, 0, 0);
}

void AVornic3DBranchBillboardNode::UpdateRotation()
{
	FVector Centre, Viewer;
	if (!bBillboardSetUp || !FindViewer(Centre, Viewer))
	{
		return;
	}
	const FVector Toward = HorizontalUnit(Viewer - Centre);
	FVector Facing(Normal.X, Normal.Y, 0.0);
	if (Facing.SizeSquared() > 1e-8)
	{
		Facing.Normalize();
	}
	const FQuat Rotation = FQuat::FindBetweenNormals(Facing, Toward) * InitialRotation;
	const FVector Offset = Rotation.RotateVector(CentreInNodeSpace * GetActorScale3D());
	SetActorLocationAndRotation(Centre - Offset, Rotation.Rotator(), false, nullptr, ETeleportType::None);
}

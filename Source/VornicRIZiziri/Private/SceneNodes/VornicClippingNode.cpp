#include "SceneNodes/VornicClippingNode.h"

#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialParameterCollection.h"
#include "Net/UnrealNetwork.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	AVornicViewerGameState* ViewerState(const AActor* Actor)
	{
		UWorld* World = Actor->GetWorld();
		return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}

	UStaticMeshComponent* NewPart(AActor* Owner, const TCHAR* Name, UStaticMesh* Mesh, UMaterialInterface* Material)
	{
		UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Owner, Name);
		Part->RegisterComponent();
		Part->SetStaticMesh(Mesh);
		Part->SetMaterial(0, Material);
		Part->SetGenerateOverlapEvents(false);
		return Part;
	}
}

AVornicClippingNode::AVornicClippingNode()
{
	PrimaryActorTick.bCanEverTick = true;
	PlaneCornersComponents.SetNum(4);
	PlaneMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Plane.Plane"), nullptr, LOAD_NoWarn);
	PlaneCornerMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/PlaneCorner.PlaneCorner"), nullptr, LOAD_NoWarn);
	PlaneCenterMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/PlaneCenter.PlaneCenter"), nullptr, LOAD_NoWarn);
	ClippingMatParams = LoadObject<UMaterialParameterCollection>(nullptr, TEXT("/Game/Material/ClippingMaterials/ClippingMatParams.ClippingMatParams"), nullptr, LOAD_NoWarn);
	ShapesMaterialParent = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/ClippingMaterials/ClippingShapeMaterial.ClippingShapeMaterial"), nullptr, LOAD_NoWarn);
	ShapesMaterial2Parent = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/ClippingMaterials/ClippingShapeMaterial_2.ClippingShapeMaterial_2"), nullptr, LOAD_NoWarn);
}

void AVornicClippingNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicClippingNode, bHidePlane);
	DOREPLIFETIME(AVornicClippingNode, ClippableGUIDs);
}

AVornicTransformNode* AVornicClippingNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicClippingNode>() : nullptr;
}

void AVornicClippingNode::PostActorCreated()
{
	Super::PostActorCreated();
	SetupClipComponents();
}

void AVornicClippingNode::SetupClipComponents()
{
	if (ShapesMaterialParent.IsValid())
	{
		ShapesMaterial = UMaterialInstanceDynamic::Create(ShapesMaterialParent.Get(), this);
	}
	if (ShapesMaterial2Parent.IsValid())
	{
		ShapesMaterial2 = UMaterialInstanceDynamic::Create(ShapesMaterial2Parent.Get(), this);
	}
	PlaneMeshComponent = NewPart(this, TEXT("ClipPlane"), PlaneMesh, ShapesMaterial);
	PlaneMeshComponent->AttachToComponent(GetBaseComponent(), FAttachmentTransformRules::KeepRelativeTransform);
	PlaneMeshComponent->SetWorldScale3D(FVector(double(0.001f)));

	PlaneMeshComponentForOutline = NewPart(this, TEXT("ClipPlaneForOutline"), PlaneMesh, ShapesMaterial2);
	PlaneMeshComponentForOutline->SetRenderInMainPass(false);
	PlaneMeshComponentForOutline->AttachToComponent(PlaneMeshComponent, FAttachmentTransformRules::KeepRelativeTransform);
	PlaneMeshComponentForOutline->SetCastShadow(false);

	PlaneCenterMeshComponent = NewPart(this, TEXT("ClipPlaneCenter"), PlaneCenterMesh, ShapesMaterial2);
	PlaneCenterMeshComponent->SetUsingAbsoluteScale(true);
	PlaneCenterMeshComponent->AddLocalOffset(FVector(0, 0, 1));
	PlaneCenterMeshComponent->AttachToComponent(PlaneMeshComponent, FAttachmentTransformRules::KeepRelativeTransform);

	for (int32 k = 0; k < 4; ++k)
	{
		UStaticMeshComponent* Corner = NewPart(this, *FString::Printf(TEXT("ClipPlaneCorner%d"), k), PlaneCornerMesh, ShapesMaterial2);
		Corner->SetUsingAbsoluteScale(true);
		Corner->AttachToComponent(PlaneMeshComponent, FAttachmentTransformRules::KeepRelativeTransform);
		Corner->SetRelativeRotation(FRotator(0, 90.0 * k, 0));
		PlaneCornersComponents[k] = Corner;
		PlaneMeshComponent->SetGenerateOverlapEvents(false);
	}

	BoxCollision = NewObject<UBoxComponent>(this, TEXT("CollisionBox"));
	BoxCollision->RegisterComponent();
	BoxCollision->AttachToComponent(PlaneMeshComponent, FAttachmentTransformRules::KeepRelativeTransform);
	BoxCollision->SetBoxExtent(FVector(600, 600, 25), true);
	BoxCollision->SetRelativeTransform(FTransform::Identity);
	BoxCollision->SetRelativeLocation(PlaneMeshComponent->GetRelativeLocation());
	BoxCollision->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	BoxCollision->SetCollisionObjectType(ECC_WorldDynamic);
	BoxCollision->SetCollisionResponseToAllChannels(ECR_Block);
	for (ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_PhysicsBody, ECC_GameTraceChannel2})
	{
		BoxCollision->SetCollisionResponseToChannel(Channel, ECR_Overlap);
	}
	for (ECollisionChannel Channel : {ECC_Pawn, ECC_Visibility, ECC_GameTraceChannel4, ECC_GameTraceChannel1})
	{
		BoxCollision->SetCollisionResponseToChannel(Channel, ECR_Ignore);
	}
	BoxCollision->bMultiBodyOverlap = true;
	BoxCollision->SetGenerateOverlapEvents(true);
	BoxCollision->SetVisibility(true, false);
	BoxCollision->SetHiddenInGame(true, false);
}

void AVornicClippingNode::BeginPlay()
{
	Super::BeginPlay();
	AVornicViewerGameState* GameState = ViewerState(this);
	if (!GameState)
	{
		return;
	}
	GameState->SceneStartDelegate.AddUObject(this, &AVornicClippingNode::OnSceneStart);
	UVornicViewerSceneManager* Manager = GameState->GetSceneManager();
	ClipIndex = Manager ? Manager->RegisterClipNode(this) : INDEX_NONE;
}

void AVornicClippingNode::OnSceneStart()
{
	Clients_SetupClippableObjects();
}

void AVornicClippingNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	if (bIsCopy)
	{
		Clients_SetupClippableObjects();
	}
	if (GetWorld() && GetWorld()->GetNetMode() == NM_Client && !bClippablesSetUp)
	{
		Clients_SetupClippableObjects();
	}
}

void AVornicClippingNode::Clients_SetupClippableObjects_Implementation()
{
	bClippablesSetUp = true;
	AVornicViewerGameState* GameState = ViewerState(this);
	UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
	AVornicTransformNode* Root = Manager ? Cast<AVornicTransformNode>(Manager->GetTheScene()) : nullptr;
	if (!Root)
	{
		return;
	}
	TArray<AVornicTransformNode*> Below;
	AVornicTransformNode::GetRecursiveChildren(Root, Below, true);
	for (AVornicTransformNode* Node : Below)
	{
		// A node on its way out ends the walk (and the key list is left alone).
		if (!IsValid(Node))
		{
			return;
		}
		if (Node != Root && Node->NodeHasAttribute(TEXT("clip")))
		{
			Node->MakeClippableForPlane(ClipIndex);
		}
	}
	const UVornicData* Data = GameState->GetVornicData();
	for (const FVornicGUID& Guid : ClippableGUIDs)
	{
		AVornicTransformNode* Node = Data && Guid.IsValid() ? Data->GetUObjectEntity<AVornicTransformNode>(Guid) : nullptr;
		if (IsValid(Node))
		{
			Node->MakeClippableForPlane(ClipIndex);
		}
	}
}

void AVornicClippingNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (ClippingMatParams && ClipIndex != INDEX_NONE)
	{
		SetSlotScalar(TEXT("EnableClipPlane"), 1.f);
	}
	AVornicViewerGameState* GameState = ViewerState(this);
	if (UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr)
	{
		Manager->UnregisterClipNode(this);
	}
}

AVornicTransformNode* AVornicClippingNode::CopyNode(bool bCopyActions)
{
	AVornicClippingNode* Copy = Cast<AVornicClippingNode>(Super::CopyNode(bCopyActions));
	if (!Copy)
	{
		return nullptr;
	}
	if (Copy != this)
	{
		Copy->ClippableGUIDs = ClippableGUIDs;
	}
	Copy->bHidePlane = bHidePlane;
	Copy->bIsCopy = true;
	return Copy;
}

void AVornicClippingNode::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	Super::SetNodeHighlight(Code, bPropagate, bOnlyAttachedChildren);
	if (PlaneMeshComponent)
	{
		PlaneMeshComponent->SetScalarParameterValueOnMaterials(TEXT("IsGlow"), float(GetNodeHighlight()));
		PlaneMeshComponent->SetScalarParameterValueOnMaterials(TEXT("HatchIntensity"), 5.f);
	}
}

void AVornicClippingNode::SetSlotScalar(const TCHAR* Name, float Value)
{
	UKismetMaterialLibrary::SetScalarParameterValue(this, ClippingMatParams, FName(*FString::Printf(TEXT("%s%d"), Name, ClipIndex)), Value);
}

void AVornicClippingNode::SetSlotVector(const TCHAR* Name, const FVector& Value)
{
	const FLinearColor Colour(float(Value.X), float(Value.Y), float(Value.Z), 1.f);
	UKismetMaterialLibrary::SetVectorParameterValue(this, ClippingMatParams, FName(*FString::Printf(TEXT("%s%d"), Name, ClipIndex)), Colour);
}

void AVornicClippingNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	USceneComponent* Root = GetRootComponent();
	if (ViewerState(this) && IsVisible(false) && Root)
	{
		const bool bRenderState = AVornicViewerGameState::GetRenderState() != EVornicSceneRenderState(-1);
		if (Root->IsVisible() && bRenderState)
		{
			Root->SetVisibility(false, true);
		}
		else if (!Root->IsVisible() && !bRenderState)
		{
			Root->SetVisibility(true, true);
		}
	}
	USceneComponent* Base = GetBaseComponent();
	if (!Base)
	{
		return;
	}
	if (Base->Mobility != EComponentMobility::Movable)
	{
		Base->SetMobility(EComponentMobility::Movable);
	}
	if (ClipIndex == INDEX_NONE)
	{
		return;
	}
	if (!Base->IsVisible())
	{
		if (ClippingMatParams)
		{
			SetSlotScalar(TEXT("EnableClipPlane"), 1.f);
		}
		if (BoxCollision && BoxCollision->GetCollisionEnabled() != ECollisionEnabled::NoCollision)
		{
			BoxCollision->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		}
		return;
	}
	if (BoxCollision && BoxCollision->GetCollisionEnabled() == ECollisionEnabled::NoCollision)
	{
		BoxCollision->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	}
	if (PlaneMeshComponent)
	{
		PlaneMeshComponent->SetVisibility(!bHidePlane, true);
	}
	const FTransform T = Base->GetComponentTransform();
	const FVector Centre = T.GetLocation();
	const FVector Right = T.TransformVector(FVector(0, 0.5, 0));
	const FVector Up = T.TransformVector(FVector(0.5, 0, 0));
	const FVector Direction = T.TransformVector(FVector(0, 0, 1));
	UpdatePlaneCornersAndCenter(Centre, Right, Up);
	if (ClippingMatParams)
	{
		SetSlotScalar(TEXT("EnableClipPlane"), 0.f);
		SetSlotVector(TEXT("PlanePosition"), Centre);
		SetSlotVector(TEXT("PlaneDirection"), Direction);
		SetSlotVector(TEXT("PlaneRight"), Right);
		SetSlotVector(TEXT("PlaneUp"), Up);
	}
}

void AVornicClippingNode::UpdatePlaneCornersAndCenter(const FVector& Centre, const FVector& Right, const FVector& Up)
{
	if (!PlaneMeshComponent)
	{
		return;
	}
	const FVector Scale = PlaneMeshComponent->GetComponentScale();
	const float m = FMath::Min(FMath::Abs(float(Scale.X)), FMath::Abs(float(Scale.Y)));
	if (PlaneCenterMeshComponent)
	{
		PlaneCenterMeshComponent->SetWorldScale3D(FVector(m / 2.f, m / 2.f, 0.5f));
	}
	const FVector Spots[4] = {Centre + Up - Right, Centre + Right + Up, Centre + Right - Up, Centre - Right - Up};
	for (int32 k = 0; k < 4; ++k)
	{
		if (UStaticMeshComponent* Corner = PlaneCornersComponents[k])
		{
			Corner->SetWorldScale3D(FVector(m, m, 1.f));
			Corner->SetWorldLocation(Spots[k], false);
		}
	}
}

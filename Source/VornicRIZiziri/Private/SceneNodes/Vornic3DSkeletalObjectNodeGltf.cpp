#include "SceneNodes/Vornic3DSkeletalObjectNodeGltf.h"

#include "Components/BoxComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Net/UnrealNetwork.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "SceneNodes/Components/VornicGltfSkeletalMeshComponent.h"
#include "SceneNodes/VornicSkeletalAnimInstance.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	bool SameTransform(const FTransform& A, const FTransform& B)
	{
		return A.GetTranslation() == B.GetTranslation() && A.GetScale3D() == B.GetScale3D() && A.GetRotation().Equals(B.GetRotation(), 0.0);
	}
}

AVornic3DSkeletalObjectNodeGltf::AVornic3DSkeletalObjectNodeGltf()
{
	SkeletalMeshComponent = CreateDefaultSubobject<UVornicGltfSkeletalMeshComponent>(TEXT("SkeletalMeshComponent"));
	SkeletalMeshComponent->SetIsReplicated(false);
	SkeletalMeshComponent->SetupAttachment(GetBaseComponent());
	TWeakObjectPtr<AVornic3DSkeletalObjectNodeGltf> Weak(this);
	SkeletalMeshComponent->OnMeshVisibilityChanged.AddLambda([Weak](IVornicMeshComponent* Mesh, bool bVisible)
	{
		if (AVornic3DSkeletalObjectNodeGltf* Self = Weak.Get())
		{
			Self->OnVornicMeshVisibilityChanged(Mesh, bVisible);
		}
	});
	SkeletalMeshComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Block);
	SkeletalMeshComponent->SetMobility(EComponentMobility::Static);
	// The document is in metres; single-precision 0.01 as the stored scale.
	SkeletalMeshComponent->SetRelativeScale3D(FVector(double(0.01f)));
	SkeletalMeshComponent->SetAnimInstanceClass(UVornicSkeletalAnimInstance::StaticClass());
	PrimaryActorTick.bCanEverTick = true;
}

AVornicTransformNode* AVornic3DSkeletalObjectNodeGltf::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DSkeletalObjectNodeGltf>() : nullptr;
}

void AVornic3DSkeletalObjectNodeGltf::BeginPlay()
{
	Super::BeginPlay();
	if (AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SceneStartDelegate.AddUObject(this, &AVornic3DSkeletalObjectNodeGltf::InitBonesData);
	}
}

// Mesh ----------------------------------------------------------------------------------------------

bool AVornic3DSkeletalObjectNodeGltf::SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision)
{
	return SkeletalMeshComponent && SkeletalMeshComponent->CreateMeshSection(Index, Geometry, bEnableCollision);
}

bool AVornic3DSkeletalObjectNodeGltf::SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry)
{
	return SkeletalMeshComponent && SkeletalMeshComponent->CreateMeshSectionWithoutUpate(Index, Geometry);
}

void AVornic3DSkeletalObjectNodeGltf::UpdateVornicMeshAsync(FSimpleDelegate OnDone)
{
	if (!SkeletalMeshComponent)
	{
		// Nothing to build: the caller (a read waiting for its one build in flight) must still hear
		// that it is done.
		OnDone.ExecuteIfBound();
		return;
	}
	SkeletalMeshComponent->DocumentFolder = DocumentFolder;
	SkeletalMeshComponent->NodeGuid = GetEntityGuid();
	SkeletalMeshComponent->UpdateMeshCompAsync(OnDone);
}

void AVornic3DSkeletalObjectNodeGltf::UpdateVornicMesh()
{
	if (!SkeletalMeshComponent)
	{
		return;
	}
	SkeletalMeshComponent->DocumentFolder = DocumentFolder;
	SkeletalMeshComponent->NodeGuid = GetEntityGuid();
	SkeletalMeshComponent->UpdateMeshComp();
}

TSharedPtr<FVornicGeometry> AVornic3DSkeletalObjectNodeGltf::GetGeometry(int32 Index) const
{
	return SkeletalMeshComponent ? SkeletalMeshComponent->GetSectionGeometry(Index) : nullptr;
}

UPrimitiveComponent* AVornic3DSkeletalObjectNodeGltf::GetMeshComponent() const
{
	return SkeletalMeshComponent;
}

IVornicMeshComponent* AVornic3DSkeletalObjectNodeGltf::GetIVornicMeshComponent() const
{
	return SkeletalMeshComponent;
}

UPrimitiveComponent* AVornic3DSkeletalObjectNodeGltf::GetValidBoundComponent()
{
	UPrimitiveComponent* Collision = GetCollisionComponent();
	return Collision ? Collision : SkeletalMeshComponent;
}

void AVornic3DSkeletalObjectNodeGltf::SetMorphing(uint32 Index, double Weight)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetMorphing(Index, Weight);
	}
}

TMap<uint32, double> AVornic3DSkeletalObjectNodeGltf::GetMorphing()
{
	return SkeletalMeshComponent ? SkeletalMeshComponent->GetMorphing() : TMap<uint32, double>();
}

TSharedPtr<FVornicSkeletonTable> AVornic3DSkeletalObjectNodeGltf::GetSkeletonTable() const
{
	const TSharedPtr<FVornicGeometry> Geometry = GetGeometry(0);
	return Geometry ? Geometry->SkeletonTable : nullptr;
}

// Material ------------------------------------------------------------------------------------------

AVornicMaterial* AVornic3DSkeletalObjectNodeGltf::GetMaterial_Internal(int32 Section, bool bOwnOnly)
{
	return AVornic3DObjectNode::GetMaterial_Internal(Section, bOwnOnly);
}

void AVornic3DSkeletalObjectNodeGltf::SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic)
{
	if (!SkeletalMeshComponent)
	{
		return;
	}
	SkeletalMeshComponent->SetMaterial(Slot, NewBasic);
	bGlowPrepared = false;
	SkeletalMeshComponent->MarkRenderStateDirty();
}

void AVornic3DSkeletalObjectNodeGltf::MakeClippableForPlane(int32 PlaneIndex)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetScalarParameterValueOnMaterials(FName(*FString::Printf(TEXT("EnableClip%d"), PlaneIndex)), 1.f);
	}
}

// Collision -----------------------------------------------------------------------------------------

UPrimitiveComponent* AVornic3DSkeletalObjectNodeGltf::GetCollisionComponent() const
{
	if (bHasJoints)
	{
		return SkeletalMeshComponent;
	}
	return BoxComponent;
}

void AVornic3DSkeletalObjectNodeGltf::Setup3DNodeCollision()
{
	if (!SkeletalMeshComponent || SkeletalMeshComponent->GetNumMeshSections() == 0)
	{
		return;
	}
	const TSharedPtr<FVornicSkeletonTable> Table = GetSkeletonTable();
	bHasJoints = Table && Table->Nodes.Num() > 0;
	if (bHasJoints)
	{
		UPrimitiveComponent* C = SkeletalMeshComponent;
		C->SetGenerateOverlapEvents(true);
		C->bMultiBodyOverlap = true;
		C->SetCollisionObjectType(ECC_WorldStatic);
		C->SetCollisionResponseToAllChannels(ECR_Block);
		C->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
		C->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Overlap);
		C->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
		C->SetCollisionResponseToChannel(ECC_GameTraceChannel4, ECR_Ignore);
		C->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
		return;
	}
	if (IsValid(BoxComponent))
	{
		return;
	}
	BoxComponent = NewObject<UBoxComponent>(this, TEXT("CollisionBox"));
	BoxComponent->SetLineThickness(5.f);
	SkeletalMeshComponent->SetGenerateOverlapEvents(false);
	const TSharedPtr<FVornicGeometry> Geometry = GetGeometry(0);
	const FBox Local = Geometry ? Geometry->LocalBox : FBox(ForceInit);
	FVector Half = Local.IsValid ? Local.GetExtent() : FVector::ZeroVector;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// A flat mesh still gets a box that can be hit.
		if (Half[Axis] == 0.0)
		{
			Half[Axis] = 0.001;
		}
	}
	BoxComponent->SetBoxExtent(Half, true);
	if (USceneComponent* Root = GetRootComponent())
	{
		BoxComponent->SetupAttachment(Root);
		BoxComponent->SetRelativeTransform(FTransform(Root->GetComponentQuat(), Root->GetComponentLocation()));
	}
	BoxComponent->SetRelativeLocation(Local.IsValid ? Local.GetCenter() : FVector::ZeroVector);
	BoxComponent->SetGenerateOverlapEvents(true);
	BoxComponent->bMultiBodyOverlap = true;
	BoxComponent->SetVisibility(true);
	BoxComponent->SetHiddenInGame(true);
	BoxComponent->SetCollisionEnabled(SkeletalMeshComponent->GetCollisionEnabled());
	BoxComponent->SetCollisionObjectType(ECC_WorldDynamic);
	BoxComponent->SetCollisionResponseToAllChannels(ECR_Block);
	for (ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_GameTraceChannel2})
	{
		BoxComponent->SetCollisionResponseToChannel(Channel, ECR_Overlap);
	}
	for (ECollisionChannel Channel : {ECC_Pawn, ECC_Visibility, ECC_GameTraceChannel4, ECC_GameTraceChannel1, ECC_GameTraceChannel6})
	{
		BoxComponent->SetCollisionResponseToChannel(Channel, ECR_Ignore);
	}
	BoxComponent->RegisterComponent();
}

void AVornic3DSkeletalObjectNodeGltf::SetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	UPrimitiveComponent* Collision = GetCollisionComponent();
	if (!Collision)
	{
		return;
	}
	ECollisionResponse R = Response;
	if (Response == ECR_Ignore || Channel == ECC_Pawn || Channel == ECC_Visibility || Channel == ECC_GameTraceChannel1 || Channel == ECC_GameTraceChannel4)
	{
		R = ECR_Ignore;
	}
	else if (Channel == ECC_WorldStatic || Channel == ECC_WorldDynamic || Channel == ECC_GameTraceChannel2)
	{
		R = ECR_Overlap;
	}
	Collision->SetCollisionResponseToChannel(Channel, R);
}

void AVornic3DSkeletalObjectNodeGltf::SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	Super::SetCollisionResponse(Channel, Response);
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetCollisionResponseToChannel(Channel, Response);
	}
	if (GetCollisionComponent())
	{
		SetNodeCollisionResponse(Channel, Response);
	}
}

void AVornic3DSkeletalObjectNodeGltf::SetCollisionEnabled(ECollisionEnabled::Type Mode)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetCollisionEnabled(Mode);
	}
	if (UPrimitiveComponent* Collision = GetCollisionComponent())
	{
		Collision->SetCollisionEnabled(Mode);
	}
}

// Bounds --------------------------------------------------------------------------------------------

FBox AVornic3DSkeletalObjectNodeGltf::GetSkeletalMeshBoundingBox()
{
	USkeletalMesh* Mesh = SkeletalMeshComponent ? SkeletalMeshComponent->GetSkeletalMeshAsset() : nullptr;
	FSkeletalMeshRenderData* RenderData = SkeletalMeshComponent ? SkeletalMeshComponent->GetSkeletalMeshRenderData() : nullptr;
	if (!Mesh || !RenderData || RenderData->LODRenderData.Num() == 0)
	{
		return FBox(ForceInit);
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	if (LOD.GetNumVertices() == 0)
	{
		const FBoxSphereBounds& B = SkeletalMeshComponent->Bounds;
		return FBox(B.Origin - B.BoxExtent, B.Origin + B.BoxExtent);
	}
	const FTransform ComponentToWorld = SkeletalMeshComponent->GetComponentTransform();
	const TArray<FTransform>& Bones = SkeletalMeshComponent->GetComponentSpaceTransforms();
	if (bSkinnedBoundsCached && SkinnedBoundsRenderData == RenderData && SameTransform(ComponentToWorld, SkinnedBoundsComponentTransform)
		&& Bones.Num() == SkinnedBoundsBoneTransforms.Num())
	{
		bool bSame = true;
		for (int32 i = 0; bSame && i < Bones.Num(); ++i)
		{
			bSame = SameTransform(Bones[i], SkinnedBoundsBoneTransforms[i]);
		}
		if (bSame)
		{
			return SkinnedBounds;
		}
	}
	TArray<FMatrix44f> RefToLocals;
	SkeletalMeshComponent->GetCurrentRefToLocalMatrices(RefToLocals, 0);
	TArray<FVector3f> Positions;
	USkinnedMeshComponent::ComputeSkinnedPositions(SkeletalMeshComponent, Positions, RefToLocals, LOD, LOD.SkinWeightVertexBuffer);
	const FTransform3f World(ComponentToWorld);
	FBox Box(ForceInit);
	for (const FVector3f& P : Positions)
	{
		Box += FVector(World.TransformPosition(P));
	}
	++SkinnedBoundsComputations;
	SkinnedBounds = Box;
	SkinnedBoundsRenderData = RenderData;
	SkinnedBoundsComponentTransform = ComponentToWorld;
	SkinnedBoundsBoneTransforms = Bones;
	bSkinnedBoundsCached = true;
	return SkinnedBounds;
}

FBox AVornic3DSkeletalObjectNodeGltf::GetOverallBoundingBox()
{
	const FBox A = GetSkeletalMeshBoundingBox();
	const FBox B = AVornicTransformNode::GetOverallBoundingBox();
	if (A.IsValid && B.IsValid)
	{
		return A + B;
	}
	return A.IsValid ? A : B;
}

// Joints --------------------------------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeGltf::OnJointTransformChanged(FVornicGUID JointGuid)
{
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!Data || !JointGuid.IsValid())
	{
		return;
	}
	AVornicSkeletalJointNode* Joint = Data->GetUObjectEntity<AVornicSkeletalJointNode>(JointGuid);
	if (!IsValid(Joint) || !Joint->GetRootComponent() || !SkeletalMeshComponent)
	{
		return;
	}
	const FTransform T = Joint->GetRootComponent()->GetRelativeTransform();
	UVornicSkeletalAnimInstance* Anim = Cast<UVornicSkeletalAnimInstance>(SkeletalMeshComponent->GetAnimInstance());
	if (!IsValid(Anim))
	{
		return;
	}
	// Only bones the instance knows are written; no entry is created.
	if (FTransform* Entry = Anim->BoneTransforms.Find(SkeletalMeshComponent->GetJointBoneName(Joint)))
	{
		*Entry = T;
		Anim->bPoseChanged = true;
	}
}

void AVornic3DSkeletalObjectNodeGltf::Clients_OnJointTransformChanged_Implementation(FVornicGUID JointGuid)
{
	if (GetLocalRole() < ROLE_Authority && IsLoadFinalized())
	{
		OnJointTransformChanged(JointGuid);
	}
}

void AVornic3DSkeletalObjectNodeGltf::InitBonesData()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	if (World->GetNetMode() == NM_Standalone)
	{
		InitBonesData_Internal();
	}
	else if (HasAuthority())
	{
		World->GetTimerManager().SetTimer(InitBonesTimer, this, &AVornic3DSkeletalObjectNodeGltf::InitBonesData_Internal, 1.0f, false);
	}
}

void AVornic3DSkeletalObjectNodeGltf::InitBonesData_Internal()
{
	Setup3DNodeCollision();
	const TSharedPtr<FVornicSkeletonTable> Table = GetSkeletonTable();
	if (!Table)
	{
		return;
	}
	for (const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>& Entry : Table->Nodes)
	{
		if (Entry)
		{
			OnJointTransformChanged(Entry->Guid);
			Clients_OnJointTransformChanged(Entry->Guid);
		}
	}
}

void AVornic3DSkeletalObjectNodeGltf::FinalizeLoad()
{
	Super::FinalizeLoad();
	Setup3DNodeCollision();
	const TSharedPtr<FVornicSkeletonTable> Table = GetSkeletonTable();
	if (!Table)
	{
		return;
	}
	for (const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>& Entry : Table->Nodes)
	{
		if (Entry && !Entry->OnChanged.IsBoundToObject(this))
		{
			Entry->OnChanged.AddUObject(this, &AVornic3DSkeletalObjectNodeGltf::OnJointTransformChanged);
		}
	}
}

// Copies, mobility, highlight and visibility --------------------------------------------------------

void AVornic3DSkeletalObjectNodeGltf::LoadNodeCopyFrom(AVornicTransformNode* Source)
{
	Super::LoadNodeCopyFrom(Source);
	if (AVornic3DSkeletalObjectNodeGltf* Gltf = Cast<AVornic3DSkeletalObjectNodeGltf>(Source))
	{
		SetSectionMaterial(0, Gltf->GetMaterial_Internal(0, false));
	}
}

void AVornic3DSkeletalObjectNodeGltf::ApplyNodeMobility(EComponentMobility::Type Mobility)
{
	Super::ApplyNodeMobility(Mobility);
	if (Mobility == EComponentMobility::Static && SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetMobility(EComponentMobility::Static);
	}
}

void AVornic3DSkeletalObjectNodeGltf::UpdateHighlightState()
{
	int32 Kind = GetNodeHighlight();
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState && !GameState->SceneRenderInfo.bEnableHighlight && Kind != 0 && Kind != 68)
	{
		return;
	}
	if (!SkeletalMeshComponent)
	{
		return;
	}
	if (Kind == 0)
	{
		SkeletalMeshComponent->SetScalarParameterValueOnMaterials(TEXT("IsGlow"), 0.f);
		SkeletalMeshComponent->SetRenderDepthAndSetncil(false, 0);
		DestroySeeThroughStencilCopy();
		if (!GetGlowing())
		{
			return;
		}
		Kind = 68;
	}
	SkeletalMeshComponent->SetRenderDepthAndSetncil(true, Kind);
	UpdateSeeThroughStencil(SkeletalMeshComponent, true, Kind);
}

void AVornic3DSkeletalObjectNodeGltf::ShowViewerInvisible(bool bShow)
{
	if (!SkeletalMeshComponent)
	{
		return;
	}
	if (bShow)
	{
		if (IsVisible(false) && !IsViewerVisible())
		{
			SkeletalMeshComponent->SetRenderState(EVornicSceneRenderState(2));
			SkeletalMeshComponent->SetVisibility(true, false);
		}
		return;
	}
	SkeletalMeshComponent->SetRenderState(EVornicSceneRenderState(-1));
	ApplyVisibility(GetRootComponent(), IsVisible(true));
}

void AVornic3DSkeletalObjectNodeGltf::OnVornicMeshVisibilityChanged(IVornicMeshComponent* /*Mesh*/, bool bVisible)
{
	const ECollisionEnabled::Type Mode = bVisible && IsNodeCollisionEnabled() ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision;
	if (IsValid(BoxComponent))
	{
		BoxComponent->SetCollisionEnabled(Mode);
		if (Mode == ECollisionEnabled::NoCollision)
		{
			BoxComponent->ClearComponentOverlaps(true);
		}
	}
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetCollisionEnabled(Mode);
	}
}

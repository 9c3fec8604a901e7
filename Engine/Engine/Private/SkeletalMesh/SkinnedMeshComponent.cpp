#include "Components/SkinnedMeshComponent.h"

#include "CPUSkinning.h"
#include "Collision/TriangleMeshBVH.h"
#include "Engine/SkeletalMeshSocket.h"
#include "GameFramework/Actor.h"
#include "PrimitiveSceneProxy.h"
#include "Rendering/SkeletalMeshRenderData.h"

namespace
{
	FTransform ToSpace(const FTransform& World, ERelativeTransformSpace Space, const USceneComponent& Component)
	{
		switch (Space)
		{
		case RTS_Component:
		case RTS_ParentBoneSpace:
			return World.GetRelativeTransform(Component.GetComponentTransform());
		case RTS_Actor:
		{
			const AActor* Owner = Component.GetOwner();
			return Owner ? World.GetRelativeTransform(Owner->GetActorTransform()) : World;
		}
		default:
			return World;
		}
	}
}

USkinnedMeshComponent::USkinnedMeshComponent() : bComponentUseFixedSkelBounds(false), bCastCapsuleDirectShadow(false), bPerBoneMotionBlur(true) {}

USkinnedMeshComponent::~USkinnedMeshComponent() = default;

// ---- Mesh

void USkinnedMeshComponent::SetSkinnedAssetAndUpdate(USkeletalMesh* InSkinnedAsset, bool bReinitPose)
{
	if (InSkinnedAsset == SkeletalMesh && !bReinitPose)
	{
		return;
	}
	const bool bChanged = InSkinnedAsset != SkeletalMesh;
	SkeletalMesh = InSkinnedAsset;
	if (bChanged || bReinitPose)
	{
		ComponentSpaceTransforms.Reset();
	}
	AllocateTransformData();
	RecomputeMorphWeights();
	RebuildLeaderBoneMap();
	for (const TWeakObjectPtr<USkinnedMeshComponent>& Follower : FollowerPoseComponents)
	{
		if (USkinnedMeshComponent* F = Follower.Get())
		{
			F->RebuildLeaderBoneMap();
			F->UpdateFollowerComponent();
		}
	}
	bSkinnedCacheValid = false;
	PosedCollision.Reset();
	FinalizeBoneTransform();
	UpdateBounds();
	MarkRenderStateDirty();
	if (IsRegistered())
	{
		UpdateOverlaps();
	}
}

FSkeletalMeshRenderData* USkinnedMeshComponent::GetSkeletalMeshRenderData() const
{
	return SkeletalMesh ? SkeletalMesh->GetResourceForRendering() : nullptr;
}

// ---- Bones

int32 USkinnedMeshComponent::GetNumBones() const
{
	return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().GetNum() : 0;
}

int32 USkinnedMeshComponent::GetBoneIndex(FName BoneName) const
{
	return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FName USkinnedMeshComponent::GetBoneName(int32 BoneIndex) const
{
	return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().GetBoneName(BoneIndex) : NAME_None;
}

FName USkinnedMeshComponent::GetParentBone(FName BoneName) const
{
	if (!SkeletalMesh)
	{
		return NAME_None;
	}
	const FReferenceSkeleton& Ref = SkeletalMesh->GetRefSkeleton();
	return Ref.GetBoneName(Ref.GetParentIndex(Ref.FindBoneIndex(BoneName)));
}

void USkinnedMeshComponent::GetBoneNames(TArray<FName>& BoneNames) const
{
	BoneNames.Reset();
	for (int32 i = 0; i < GetNumBones(); ++i)
	{
		BoneNames.Add(GetBoneName(i));
	}
}

bool USkinnedMeshComponent::BoneIsChildOf(FName BoneName, FName ParentBoneName) const
{
	return SkeletalMesh && SkeletalMesh->GetRefSkeleton().BoneIsChildOf(GetBoneIndex(BoneName), GetBoneIndex(ParentBoneName));
}

FTransform USkinnedMeshComponent::GetBoneTransform(int32 BoneIndex) const
{
	return GetBoneTransform(BoneIndex, GetComponentTransform());
}

FTransform USkinnedMeshComponent::GetBoneTransform(int32 BoneIndex, const FTransform& LocalToWorld) const
{
	if (!ComponentSpaceTransforms.IsValidIndex(BoneIndex))
	{
		return LocalToWorld;
	}
	return ComponentSpaceTransforms[BoneIndex] * LocalToWorld;
}

FVector USkinnedMeshComponent::GetBoneLocation(FName BoneName, EBoneSpaces::Type Space) const
{
	const int32 Index = GetBoneIndex(BoneName);
	if (!ComponentSpaceTransforms.IsValidIndex(Index))
	{
		return Space == EBoneSpaces::WorldSpace ? GetComponentLocation() : FVector::ZeroVector;
	}
	return Space == EBoneSpaces::WorldSpace ? GetBoneTransform(Index).GetLocation() : ComponentSpaceTransforms[Index].GetLocation();
}

FQuat USkinnedMeshComponent::GetBoneQuaternion(FName BoneName, EBoneSpaces::Type Space) const
{
	const int32 Index = GetBoneIndex(BoneName);
	if (!ComponentSpaceTransforms.IsValidIndex(Index))
	{
		return Space == EBoneSpaces::WorldSpace ? GetComponentQuat() : FQuat::Identity;
	}
	return Space == EBoneSpaces::WorldSpace ? GetBoneTransform(Index).GetRotation() : ComponentSpaceTransforms[Index].GetRotation();
}

FTransform USkinnedMeshComponent::GetRefPoseTransform(int32 BoneIndex) const
{
	return SkeletalMesh && SkeletalMesh->GetRefSkeleton().IsValidIndex(BoneIndex) ? SkeletalMesh->GetRefSkeleton().GetRefBonePose()[BoneIndex] : FTransform::Identity;
}

bool USkinnedMeshComponent::HasValidPose() const
{
	return SkeletalMesh && ComponentSpaceTransforms.Num() == SkeletalMesh->GetRefSkeleton().GetNum() && ComponentSpaceTransforms.Num() > 0;
}

bool USkinnedMeshComponent::AllocateTransformData()
{
	if (SkeletalMesh == nullptr || SkeletalMesh->GetRefSkeleton().GetNum() == 0)
	{
		DeallocateTransformData();
		return false;
	}
	if (ComponentSpaceTransforms.Num() != SkeletalMesh->GetRefSkeleton().GetNum())
	{
		SkeletalMesh->GetRefSkeleton().GetComponentSpaceRefPose(ComponentSpaceTransforms);
		bRequiredBonesUpToDate = false;
	}
	return true;
}

void USkinnedMeshComponent::DeallocateTransformData()
{
	ComponentSpaceTransforms.Reset();
}

void USkinnedMeshComponent::FillComponentSpaceFromLocal(const TArray<FTransform>& LocalTransforms)
{
	if (SkeletalMesh == nullptr)
	{
		return;
	}
	const FReferenceSkeleton& Ref = SkeletalMesh->GetRefSkeleton();
	const int32 Num = FMath::Min(LocalTransforms.Num(), Ref.GetNum());
	ComponentSpaceTransforms.SetNum(Ref.GetNum());
	for (int32 i = 0; i < Num; ++i)
	{
		const int32 Parent = Ref.GetParentIndex(i);
		ComponentSpaceTransforms[i] = Parent == INDEX_NONE ? LocalTransforms[i] : LocalTransforms[i] * ComponentSpaceTransforms[Parent];
	}
}

void USkinnedMeshComponent::RefreshBoneTransforms(FActorComponentTickFunction* TickFunction)
{
	(void)TickFunction;
	if (LeaderPoseComponent.IsValid())
	{
		UpdateFollowerComponent();
		return;
	}
	if (!HasValidPose())
	{
		AllocateTransformData();
	}
	bRequiredBonesUpToDate = true;
	OnPoseChanged();
}

void USkinnedMeshComponent::FinalizeBoneTransform()
{
	++PoseRevision;
	bRenderDynamicDataDirty = true;
	for (int32 i = FollowerPoseComponents.Num() - 1; i >= 0; --i)
	{
		USkinnedMeshComponent* Follower = FollowerPoseComponents[i].Get();
		if (Follower == nullptr || Follower->GetLeaderPoseComponent() != this)
		{
			FollowerPoseComponents.RemoveAt(i);
			continue;
		}
		Follower->UpdateFollowerComponent();
	}
}

void USkinnedMeshComponent::OnPoseChanged()
{
	FinalizeBoneTransform();
	UpdateChildTransforms();
	UpdateBounds();
	MarkRenderTransformDirty();
	MarkRenderDynamicDataDirty();
}

void USkinnedMeshComponent::MarkRenderDynamicDataDirty()
{
	bRenderDynamicDataDirty = true;
}

void USkinnedMeshComponent::MarkRenderTransformDirty()
{
	bRenderDynamicDataDirty = true;
}

// ---- Skinning

void USkinnedMeshComponent::GetCurrentRefToLocalMatrices(TArray<FMatrix44f>& OutRefToLocals, int32 InLodIdx) const
{
	(void)InLodIdx;
	OutRefToLocals.Reset();
	if (SkeletalMesh == nullptr)
	{
		return;
	}
	const FReferenceSkeleton& Ref = SkeletalMesh->GetRefSkeleton();
	const int32 NumBones = Ref.GetNum();
	const TArray<FMatrix44f>* InvRef = &SkeletalMesh->GetRefBasesInvMatrix();
	TArray<FMatrix44f> LocalInvRef;
	if (InvRef->Num() != NumBones)
	{
		TArray<FTransform> RefCS;
		Ref.GetComponentSpaceRefPose(RefCS);
		LocalInvRef.SetNum(NumBones);
		for (int32 i = 0; i < NumBones; ++i)
		{
			LocalInvRef[i] = FMatrix44f(RefCS[i].ToMatrixWithScale().Inverse());
		}
		InvRef = &LocalInvRef;
	}
	OutRefToLocals.SetNum(NumBones);
	const bool bPosed = ComponentSpaceTransforms.Num() == NumBones;
	for (int32 i = 0; i < NumBones; ++i)
	{
		if (bPosed)
		{
			OutRefToLocals[i] = (*InvRef)[i] * FMatrix44f(ComponentSpaceTransforms[i].ToMatrixWithScale());
		}
		else
		{
			OutRefToLocals[i] = FMatrix44f();
		}
	}
}

void USkinnedMeshComponent::ComputeSkinnedPositions(USkinnedMeshComponent* Component, TArray<FVector3f>& OutPositions, TArray<FMatrix44f>& CachedRefToLocals,
	const FSkeletalMeshLODRenderData& LODData, const FSkinWeightVertexBuffer& SkinWeightBuffer)
{
	OutPositions.Reset();
	if (Component == nullptr || Component->SkeletalMesh == nullptr)
	{
		return;
	}
	int32 LODIndex = 0;
	if (const FSkeletalMeshRenderData* RenderData = Component->GetSkeletalMeshRenderData())
	{
		for (int32 i = 0; i < RenderData->LODRenderData.Num(); ++i)
		{
			if (&RenderData->LODRenderData[i] == &LODData)
			{
				LODIndex = i;
			}
		}
	}
	if (CachedRefToLocals.Num() != Component->SkeletalMesh->GetRefSkeleton().GetNum())
	{
		Component->GetCurrentRefToLocalMatrices(CachedRefToLocals, LODIndex);
	}
	CPUSkinning::SkinLOD(LODData, SkinWeightBuffer, CachedRefToLocals, Component->SkeletalMesh, LODIndex, &Component->MorphTargetWeights, &OutPositions, nullptr, nullptr);
}

void USkinnedMeshComponent::EnsureSkinned(bool bWithFrames) const
{
	const FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
	if (SkeletalMesh == nullptr || RenderData == nullptr || RenderData->LODRenderData.Num() == 0)
	{
		bSkinnedCacheValid = false;
		return;
	}
	if (bSkinnedCacheValid && SkinnedCache.PoseRevision == PoseRevision && SkinnedCache.MeshRevision == SkeletalMesh->GetRenderDataRevision() && (SkinnedCache.bHasFrames || !bWithFrames))
	{
		return;
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	TArray<FMatrix44f> RefToLocals;
	GetCurrentRefToLocalMatrices(RefToLocals, 0);
	if (bWithFrames)
	{
		CPUSkinning::SkinLOD(LOD, LOD.SkinWeightVertexBuffer, RefToLocals, SkeletalMesh, 0, &MorphTargetWeights, &SkinnedCache.Positions, &SkinnedCache.Normals, &SkinnedCache.Tangents);
	}
	else
	{
		SkinnedCache.Normals.Reset();
		SkinnedCache.Tangents.Reset();
		CPUSkinning::SkinLOD(LOD, LOD.SkinWeightVertexBuffer, RefToLocals, SkeletalMesh, 0, &MorphTargetWeights, &SkinnedCache.Positions, nullptr, nullptr);
	}
	SkinnedCache.bHasFrames = bWithFrames;
	SkinnedCache.LocalBox = FBox3f(ForceInit);
	for (const FVector3f& P : SkinnedCache.Positions)
	{
		SkinnedCache.LocalBox += P;
	}
	SkinnedCache.PoseRevision = PoseRevision;
	SkinnedCache.MeshRevision = SkeletalMesh->GetRenderDataRevision();
	bSkinnedCacheValid = true;
}

const FSkinnedVertexData* USkinnedMeshComponent::GetSkinnedVertexData(bool bWithFrames) const
{
	EnsureSkinned(bWithFrames);
	return bSkinnedCacheValid ? &SkinnedCache : nullptr;
}

FVector3f USkinnedMeshComponent::GetSkinnedVertexPosition(int32 VertexIndex) const
{
	const FSkinnedVertexData* Data = GetSkinnedVertexData(false);
	return Data && Data->Positions.IsValidIndex(VertexIndex) ? Data->Positions[VertexIndex] : FVector3f::ZeroVector;
}

// ---- Morph targets

void USkinnedMeshComponent::SetMorphWeightInternal(FName MorphTargetName, float Weight, bool bRemoveZeroWeight)
{
	if (!FMath::IsFinite(Weight))
	{
		return;
	}
	if (Weight == 0.f && bRemoveZeroWeight)
	{
		MorphTargetCurves.Remove(MorphTargetName);
	}
	else
	{
		MorphTargetCurves.Add(MorphTargetName, Weight);
	}
	RecomputeMorphWeights();
	FinalizeBoneTransform();
	UpdateBounds();
}

void USkinnedMeshComponent::RecomputeMorphWeights()
{
	MorphTargetWeights.Reset();
	if (SkeletalMesh == nullptr)
	{
		return;
	}
	MorphTargetWeights.SetNumZeroed(SkeletalMesh->GetMorphTargets().Num());
	for (const TPair<FName, float>& Curve : MorphTargetCurves)
	{
		int32 Index = INDEX_NONE;
		if (SkeletalMesh->FindMorphTargetAndIndex(Curve.Key, Index) && MorphTargetWeights.IsValidIndex(Index))
		{
			MorphTargetWeights[Index] = Curve.Value;
		}
	}
}

// ---- Leader pose

void USkinnedMeshComponent::SetLeaderPoseComponent(USkinnedMeshComponent* NewLeaderBoneComponent, bool bForceUpdate, bool bInFollowerShouldTickPose)
{
	(void)bInFollowerShouldTickPose;
	// A leader that leads back to this component would loop.
	for (USkinnedMeshComponent* L = NewLeaderBoneComponent; L; L = L->GetLeaderPoseComponent())
	{
		if (L == this)
		{
			NewLeaderBoneComponent = nullptr;
			break;
		}
	}
	USkinnedMeshComponent* Old = LeaderPoseComponent.Get();
	if (Old == NewLeaderBoneComponent && !bForceUpdate)
	{
		return;
	}
	if (Old)
	{
		Old->FollowerPoseComponents.Remove(TWeakObjectPtr<USkinnedMeshComponent>(this));
	}
	LeaderPoseComponent = NewLeaderBoneComponent;
	if (NewLeaderBoneComponent)
	{
		NewLeaderBoneComponent->FollowerPoseComponents.AddUnique(TWeakObjectPtr<USkinnedMeshComponent>(this));
	}
	RebuildLeaderBoneMap();
	UpdateFollowerComponent();
}

void USkinnedMeshComponent::RebuildLeaderBoneMap()
{
	LeaderBoneMap.Reset();
	const USkinnedMeshComponent* Leader = LeaderPoseComponent.Get();
	if (Leader == nullptr || SkeletalMesh == nullptr || Leader->SkeletalMesh == nullptr)
	{
		return;
	}
	const FReferenceSkeleton& Mine = SkeletalMesh->GetRefSkeleton();
	const FReferenceSkeleton& Theirs = Leader->SkeletalMesh->GetRefSkeleton();
	LeaderBoneMap.SetNum(Mine.GetNum());
	for (int32 i = 0; i < Mine.GetNum(); ++i)
	{
		LeaderBoneMap[i] = SkeletalMesh == Leader->SkeletalMesh ? i : Theirs.FindBoneIndex(Mine.GetBoneName(i));
	}
}

void USkinnedMeshComponent::UpdateFollowerComponent()
{
	const USkinnedMeshComponent* Leader = LeaderPoseComponent.Get();
	if (Leader == nullptr || SkeletalMesh == nullptr)
	{
		return;
	}
	if (LeaderBoneMap.Num() != SkeletalMesh->GetRefSkeleton().GetNum())
	{
		RebuildLeaderBoneMap();
	}
	const FReferenceSkeleton& Ref = SkeletalMesh->GetRefSkeleton();
	ComponentSpaceTransforms.SetNum(Ref.GetNum());
	const TArray<FTransform>& LeaderPose = Leader->GetComponentSpaceTransforms();
	for (int32 i = 0; i < Ref.GetNum(); ++i)
	{
		const int32 L = LeaderBoneMap.IsValidIndex(i) ? LeaderBoneMap[i] : INDEX_NONE;
		if (LeaderPose.IsValidIndex(L))
		{
			ComponentSpaceTransforms[i] = LeaderPose[L];
		}
		else
		{
			const int32 Parent = Ref.GetParentIndex(i);
			ComponentSpaceTransforms[i] = Parent == INDEX_NONE ? Ref.GetRefBonePose()[i] : Ref.GetRefBonePose()[i] * ComponentSpaceTransforms[Parent];
		}
	}
	// Followers take the leader's morph weights by name.
	MorphTargetCurves = Leader->MorphTargetCurves;
	RecomputeMorphWeights();
	OnPoseChanged();
}

// ---- Engine

int32 USkinnedMeshComponent::GetNumMaterials() const
{
	return SkeletalMesh ? SkeletalMesh->GetMaterials().Num() : 0;
}

int32 USkinnedMeshComponent::GetMaterialIndex(FName MaterialSlotName) const
{
	return SkeletalMesh ? SkeletalMesh->GetMaterialIndex(MaterialSlotName) : INDEX_NONE;
}

TArray<FName> USkinnedMeshComponent::GetMaterialSlotNames() const
{
	TArray<FName> Names;
	if (SkeletalMesh)
	{
		for (const FSkeletalMaterial& M : SkeletalMesh->GetMaterials())
		{
			Names.Add(M.MaterialSlotName);
		}
	}
	return Names;
}

UMaterialInterface* USkinnedMeshComponent::GetMeshMaterial(int32 ElementIndex) const
{
	return SkeletalMesh && SkeletalMesh->GetMaterials().IsValidIndex(ElementIndex) ? SkeletalMesh->GetMaterials()[ElementIndex].MaterialInterface.Get() : nullptr;
}

FBoxSphereBounds USkinnedMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (SkeletalMesh == nullptr)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
	}
	FBox Local(ForceInit);
	if (!bComponentUseFixedSkelBounds && HasValidPose())
	{
		if (const FSkinnedVertexData* Skinned = GetSkinnedVertexData(false))
		{
			if (Skinned->LocalBox.IsValid)
			{
				Local = FBox(FVector(Skinned->LocalBox.Min), FVector(Skinned->LocalBox.Max));
				Local = FBox(Local.Min - SkeletalMesh->NegativeBoundsExtension, Local.Max + SkeletalMesh->PositiveBoundsExtension);
			}
		}
	}
	if (!Local.IsValid)
	{
		const FBoxSphereBounds MeshBounds = SkeletalMesh->GetBounds();
		if (MeshBounds.SphereRadius <= 0 && MeshBounds.BoxExtent.IsNearlyZero())
		{
			return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
		}
		Local = MeshBounds.GetBox();
	}
	FBoxSphereBounds Result(Local);
	Result.BoxExtent *= BoundsScale;
	Result.SphereRadius *= BoundsScale;
	return Result.TransformBy(LocalToWorld);
}

bool USkinnedMeshComponent::UsesPerPolyCollision() const
{
	return SkeletalMesh && SkeletalMesh->bEnablePerPolyCollision;
}

const FTriangleMeshBVH* USkinnedMeshComponent::GetPosedCollisionMesh() const
{
	const FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
	const FSkinnedVertexData* Skinned = GetSkinnedVertexData(false);
	if (RenderData == nullptr || Skinned == nullptr)
	{
		return nullptr;
	}
	if (PosedCollision.IsValid() && PosedCollisionRevision == Skinned->PoseRevision && PosedCollisionMeshRevision == Skinned->MeshRevision)
	{
		return PosedCollision->IsEmpty() ? nullptr : PosedCollision.Get();
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	TArray<uint32> Indices;
	if (const FSkeletalMeshIndexBuffer* Buffer = LOD.MultiSizeIndexContainer.GetIndexBuffer())
	{
		for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
		{
			if (Section.bDisabled)
			{
				continue;
			}
			const uint32 End = FMath::Min<uint32>(Section.BaseIndex + Section.NumTriangles * 3, uint32(Buffer->Num()));
			for (uint32 i = Section.BaseIndex; i + 2 < End; i += 3)
			{
				Indices.Append({Buffer->Get(i), Buffer->Get(i + 1), Buffer->Get(i + 2)});
			}
		}
	}
	PosedCollision = MakeShared<FTriangleMeshBVH>();
	PosedCollision->Build(Skinned->Positions, Indices);
	PosedCollisionRevision = Skinned->PoseRevision;
	PosedCollisionMeshRevision = Skinned->MeshRevision;
	return PosedCollision->IsEmpty() ? nullptr : PosedCollision.Get();
}

bool USkinnedMeshComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	OutGeometry = FPrimitiveCollisionGeometry();
	if (SkeletalMesh == nullptr || !SkeletalMesh->HasValidRenderData())
	{
		return false;
	}
	const FTransform& T = GetComponentTransform();
	if (bTraceComplex && UsesPerPolyCollision())
	{
		if (const FTriangleMeshBVH* Mesh = GetPosedCollisionMesh())
		{
			OutGeometry = FPrimitiveCollisionGeometry::MakeTriangleMesh(Mesh, T);
			return true;
		}
	}
	// Simple queries: the box around the posed vertices.
	const FBoxSphereBounds LocalBounds = CalcBounds(FTransform::Identity);
	if (LocalBounds.BoxExtent.IsNearlyZero())
	{
		return false;
	}
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Box;
	OutGeometry.Center = T.TransformPosition(LocalBounds.Origin);
	OutGeometry.Rotation = T.GetRotation();
	OutGeometry.BoxExtent = LocalBounds.BoxExtent * T.GetScale3D().GetAbs();
	return true;
}

FCollisionShape USkinnedMeshComponent::GetCollisionShape(float Inflation) const
{
	if (SkeletalMesh == nullptr || !SkeletalMesh->HasValidRenderData())
	{
		return FCollisionShape();
	}
	const FVector Extent = CalcBounds(FTransform::Identity).BoxExtent * GetComponentTransform().GetScale3D().GetAbs() + FVector(Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector::ZeroVector));
}

USkeletalMeshSocket* USkinnedMeshComponent::FindSocket(FName InSocketName) const
{
	return SkeletalMesh ? SkeletalMesh->FindSocket(InSocketName) : nullptr;
}

FTransform USkinnedMeshComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	if (const USkeletalMeshSocket* Socket = FindSocket(InSocketName))
	{
		const int32 Bone = GetBoneIndex(Socket->BoneName);
		if (Bone != INDEX_NONE)
		{
			if (TransformSpace == RTS_ParentBoneSpace)
			{
				return Socket->GetSocketLocalTransform();
			}
			return ToSpace(Socket->GetSocketLocalTransform() * GetBoneTransform(Bone), TransformSpace, *this);
		}
	}
	const int32 Bone = GetBoneIndex(InSocketName);
	if (Bone != INDEX_NONE && ComponentSpaceTransforms.IsValidIndex(Bone))
	{
		if (TransformSpace == RTS_ParentBoneSpace)
		{
			const int32 Parent = SkeletalMesh->GetRefSkeleton().GetParentIndex(Bone);
			return Parent == INDEX_NONE ? ComponentSpaceTransforms[Bone] : ComponentSpaceTransforms[Bone].GetRelativeTransform(ComponentSpaceTransforms[Parent]);
		}
		return ToSpace(GetBoneTransform(Bone), TransformSpace, *this);
	}
	return UMeshComponent::GetSocketTransform(InSocketName, TransformSpace);
}

bool USkinnedMeshComponent::DoesSocketExist(FName InSocketName) const
{
	return FindSocket(InSocketName) != nullptr || GetBoneIndex(InSocketName) != INDEX_NONE || UMeshComponent::DoesSocketExist(InSocketName);
}

bool USkinnedMeshComponent::HasAnySockets() const
{
	return (SkeletalMesh && (SkeletalMesh->NumSockets() > 0 || SkeletalMesh->GetRefSkeleton().GetNum() > 0)) || UMeshComponent::HasAnySockets();
}

void USkinnedMeshComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	UMeshComponent::QuerySupportedSockets(OutSockets);
	if (SkeletalMesh == nullptr)
	{
		return;
	}
	for (const USkeletalMeshSocket* Socket : SkeletalMesh->Sockets)
	{
		if (Socket)
		{
			OutSockets.Add(FComponentSocketDescription(Socket->SocketName, EComponentSocketType::Socket));
		}
	}
	for (int32 i = 0; i < SkeletalMesh->GetRefSkeleton().GetNum(); ++i)
	{
		OutSockets.Add(FComponentSocketDescription(SkeletalMesh->GetRefSkeleton().GetBoneName(i), EComponentSocketType::Bone));
	}
}

void USkinnedMeshComponent::OnRegister()
{
	AllocateTransformData();
	UMeshComponent::OnRegister();
}

void USkinnedMeshComponent::OnUnregister()
{
	UMeshComponent::OnUnregister();
}

void USkinnedMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	UMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!LeaderPoseComponent.IsValid() && ShouldUpdateTransform(false))
	{
		RefreshBoneTransforms(ThisTickFunction);
	}
}

// ---- Drawing

TSharedPtr<const FRenderMeshData> USkinnedMeshComponent::BuildRenderMeshData() const
{
	const FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
	const FSkinnedVertexData* Skinned = GetSkinnedVertexData(true);
	if (RenderData == nullptr || Skinned == nullptr || RenderData->LODRenderData.Num() == 0)
	{
		return nullptr;
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	const FStaticMeshVertexBuffer& Tangents = LOD.StaticVertexBuffers.StaticMeshVertexBuffer;
	const int32 NumVerts = Skinned->Positions.Num();
	TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
	Mesh->Positions = Skinned->Positions;
	Mesh->Normals = Skinned->Normals;
	if (Skinned->Tangents.Num() == NumVerts && int32(Tangents.GetNumVertices()) == NumVerts)
	{
		Mesh->Tangents.SetNumUninitialized(NumVerts);
		for (int32 v = 0; v < NumVerts; ++v)
		{
			Mesh->Tangents[v] = FVector4f(Skinned->Tangents[v], Tangents.VertexTangentZ(uint32(v)).W);
		}
	}
	if (int32(Tangents.GetNumVertices()) == NumVerts)
	{
		const int32 Channels = FMath::Min<int32>(int32(Tangents.GetNumTexCoords()), FRenderMeshData::MaxUVChannels);
		for (int32 c = 0; c < Channels; ++c)
		{
			Mesh->UVs[c].SetNumUninitialized(NumVerts);
			for (int32 v = 0; v < NumVerts; ++v)
			{
				Mesh->UVs[c][v] = Tangents.GetVertexUV(uint32(v), uint32(c));
			}
		}
	}
	if (int32(LOD.StaticVertexBuffers.ColorVertexBuffer.GetNumVertices()) == NumVerts)
	{
		Mesh->Colors = LOD.StaticVertexBuffers.ColorVertexBuffer.GetColors();
	}
	if (const FSkeletalMeshIndexBuffer* Indices = LOD.MultiSizeIndexContainer.GetIndexBuffer())
	{
		Mesh->Indices = Indices->GetData();
	}
	for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
	{
		FRenderMeshSection& Out = Mesh->Sections.AddDefaulted_GetRef();
		Out.MaterialIndex = Section.MaterialIndex;
		Out.FirstIndex = Section.BaseIndex;
		Out.NumTriangles = Section.NumTriangles;
		Out.bCastShadow = Section.bCastShadow;
		Out.bVisible = !Section.bDisabled;
	}
	FString Problem;
	if (!Mesh->Validate(&Problem))
	{
		return nullptr;
	}
	return Mesh;
}

FPrimitiveSceneProxy* USkinnedMeshComponent::CreateSceneProxy()
{
	TSharedPtr<const FRenderMeshData> Mesh = BuildRenderMeshData();
	ProxyPoseRevision = PoseRevision;
	ProxyMesh = SkeletalMesh;
	ProxyMeshRevision = SkeletalMesh ? SkeletalMesh->GetRenderDataRevision() : 0;
	if (!Mesh.IsValid() || Mesh->GetNumTriangles() == 0)
	{
		return nullptr;
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	Proxy->SetMeshData(Mesh);
	TArray<UMaterialInterface*> Materials;
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		Materials.Add(GetMaterial(i));
	}
	Proxy->SetMaterials(Materials);
	return Proxy;
}

bool USkinnedMeshComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	return ProxyPoseRevision != PoseRevision || ProxyMesh != SkeletalMesh || (SkeletalMesh && ProxyMeshRevision != SkeletalMesh->GetRenderDataRevision())
		|| Proxy.GetNumMaterials() != GetNumMaterials();
}

#include "Engine/SkeletalMesh.h"

#include "Animation/MorphTarget.h"
#include "Animation/Skeleton.h"
#include "Components/SkinnedMeshComponent.h"
#include "Engine/SkeletalMeshSocket.h"
#include "PhysicsEngine/BodySetup.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogSkeletalMesh, Log, All);

USkeletalMesh::USkeletalMesh() : bEnablePerPolyCollision(false), bHasVertexColors(false), bSupportRayTracing(true) {}

USkeletalMesh::~USkeletalMesh() = default;

void USkeletalMesh::CalculateInvRefMatrices()
{
	TArray<FTransform> ComponentSpace;
	RefSkeleton.GetComponentSpaceRefPose(ComponentSpace);
	RefBasesInvMatrix.SetNum(ComponentSpace.Num());
	for (int32 i = 0; i < ComponentSpace.Num(); ++i)
	{
		RefBasesInvMatrix[i] = FMatrix44f(ComponentSpace[i].ToMatrixWithScale().Inverse());
	}
}

void USkeletalMesh::AllocateResourceForRendering()
{
	RenderData = MakeUnique<FSkeletalMeshRenderData>();
	++RenderDataRevision;
}

void USkeletalMesh::SetResourceForRendering(TUniquePtr<FSkeletalMeshRenderData>&& InRenderData)
{
	RenderData = MoveTemp(InRenderData);
	++RenderDataRevision;
}

void USkeletalMesh::InitResources()
{
	if (RenderData)
	{
		RenderData->bInitialized = true;
		++RenderDataRevision;
	}
}

void USkeletalMesh::ReleaseResources()
{
	if (RenderData)
	{
		RenderData->bInitialized = false;
	}
}

bool USkeletalMesh::HasValidRenderData() const
{
	return RenderData && RenderData->LODRenderData.Num() > 0 && RenderData->LODRenderData[0].GetNumVertices() > 0;
}

bool USkeletalMesh::ValidateRenderData(FString* OutProblem) const
{
	if (!RenderData || RenderData->LODRenderData.Num() == 0)
	{
		if (OutProblem)
		{
			*OutProblem = TEXT("no levels of detail");
		}
		return false;
	}
	if (RefSkeleton.GetNum() == 0)
	{
		if (OutProblem)
		{
			*OutProblem = TEXT("no bones");
		}
		return false;
	}
	for (int32 i = 0; i < RenderData->LODRenderData.Num(); ++i)
	{
		FString Problem;
		if (!RenderData->LODRenderData[i].IsConsistent(RefSkeleton.GetNum(), &Problem))
		{
			if (OutProblem)
			{
				*OutProblem = FString::Printf(TEXT("level %d: %s"), i, *Problem);
			}
			return false;
		}
	}
	return true;
}

int32 USkeletalMesh::GetMaterialIndex(FName MaterialSlotName) const
{
	for (int32 i = 0; i < Materials.Num(); ++i)
	{
		if (Materials[i].MaterialSlotName == MaterialSlotName)
		{
			return i;
		}
	}
	return INDEX_NONE;
}

void USkeletalMesh::RegisterMorphTarget(UMorphTarget* MorphTarget, bool bInvalidateRenderData)
{
	if (MorphTarget == nullptr)
	{
		return;
	}
	MorphTarget->BaseSkelMesh = this;
	bool bReplaced = false;
	for (TObjectPtr<UMorphTarget>& Existing : MorphTargets)
	{
		if (Existing == MorphTarget || (Existing && Existing->GetFName() == MorphTarget->GetFName()))
		{
			Existing = MorphTarget;
			bReplaced = true;
			break;
		}
	}
	if (!bReplaced)
	{
		MorphTargets.Add(MorphTarget);
	}
	InitMorphTargets();
	if (bInvalidateRenderData)
	{
		++RenderDataRevision;
	}
}

void USkeletalMesh::UnregisterMorphTarget(UMorphTarget* MorphTarget)
{
	if (MorphTargets.Remove(MorphTarget) > 0)
	{
		InitMorphTargets();
		++RenderDataRevision;
	}
}

UMorphTarget* USkeletalMesh::FindMorphTarget(FName MorphTargetName) const
{
	int32 Index = INDEX_NONE;
	return FindMorphTargetAndIndex(MorphTargetName, Index);
}

UMorphTarget* USkeletalMesh::FindMorphTargetAndIndex(FName MorphTargetName, int32& OutIndex) const
{
	OutIndex = INDEX_NONE;
	if (const int32* Found = MorphTargetIndexMap.Find(MorphTargetName))
	{
		if (MorphTargets.IsValidIndex(*Found))
		{
			OutIndex = *Found;
			return MorphTargets[*Found];
		}
	}
	return nullptr;
}

void USkeletalMesh::InitMorphTargets()
{
	MorphTargetIndexMap.Empty();
	for (int32 i = 0; i < MorphTargets.Num(); ++i)
	{
		if (MorphTargets[i])
		{
			MorphTargetIndexMap.Add(MorphTargets[i]->GetFName(), i);
		}
	}
}

FBoxSphereBounds USkeletalMesh::GetBounds() const
{
	FBox Box = ImportedBounds.GetBox();
	if (!bHasImportedBounds)
	{
		return FBoxSphereBounds(ForceInit);
	}
	Box = FBox(Box.Min - NegativeBoundsExtension, Box.Max + PositiveBoundsExtension);
	return FBoxSphereBounds(Box);
}

void USkeletalMesh::SetImportedBounds(const FBoxSphereBounds& InBounds)
{
	ImportedBounds = InBounds;
	bHasImportedBounds = true;
}

void USkeletalMesh::CalculateImportedBoundsFromRenderData()
{
	if (!HasValidRenderData())
	{
		return;
	}
	const FPositionVertexBuffer& Positions = RenderData->LODRenderData[0].StaticVertexBuffers.PositionVertexBuffer;
	FBox Box(ForceInit);
	for (uint32 i = 0; i < Positions.GetNumVertices(); ++i)
	{
		const FVector3f& P = Positions.VertexPosition(i);
		Box += FVector(P.X, P.Y, P.Z);
	}
	SetImportedBounds(FBoxSphereBounds(Box));
}

USkeletalMeshSocket* USkeletalMesh::FindSocket(FName InSocketName) const
{
	int32 Index = INDEX_NONE;
	return FindSocketAndIndex(InSocketName, Index);
}

USkeletalMeshSocket* USkeletalMesh::FindSocketAndIndex(FName InSocketName, int32& OutIndex) const
{
	OutIndex = INDEX_NONE;
	if (InSocketName.IsNone())
	{
		return nullptr;
	}
	for (int32 i = 0; i < Sockets.Num(); ++i)
	{
		if (Sockets[i] && Sockets[i]->SocketName == InSocketName)
		{
			OutIndex = i;
			return Sockets[i];
		}
	}
	return nullptr;
}

void USkeletalMesh::AddSocket(USkeletalMeshSocket* InSocket, bool bAddToSkeleton)
{
	(void)bAddToSkeleton;
	if (InSocket == nullptr || InSocket->SocketName.IsNone())
	{
		return;
	}
	int32 Index = INDEX_NONE;
	if (FindSocketAndIndex(InSocket->SocketName, Index))
	{
		Sockets[Index] = InSocket;
		return;
	}
	Sockets.Add(InSocket);
}

UBodySetup* USkeletalMesh::CreateBodySetup()
{
	if (BodySetup == nullptr)
	{
		BodySetup = NewObject<UBodySetup>(this);
		BodySetup->bDoubleSidedGeometry = true;
	}
	return BodySetup;
}

bool USkeletalMesh::GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool bInUseAllTriData)
{
	(void)bInUseAllTriData;
	if (CollisionData == nullptr || !HasValidRenderData() || !bEnablePerPolyCollision)
	{
		return false;
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	const FSkeletalMeshIndexBuffer* Indices = LOD.MultiSizeIndexContainer.GetIndexBuffer();
	if (Indices == nullptr)
	{
		return false;
	}
	CollisionData->Vertices = LOD.StaticVertexBuffers.PositionVertexBuffer.GetPositions();
	CollisionData->Indices.Reset();
	CollisionData->MaterialIndices.Reset();
	const int32 NumVerts = CollisionData->Vertices.Num();
	for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
	{
		for (uint32 t = 0; t < Section.NumTriangles; ++t)
		{
			const uint32 Base = Section.BaseIndex + t * 3;
			if (Base + 2 >= uint32(Indices->Num()))
			{
				break;
			}
			const FTriIndices Tri(int32(Indices->Get(Base)), int32(Indices->Get(Base + 1)), int32(Indices->Get(Base + 2)));
			if (Tri.v0 >= NumVerts || Tri.v1 >= NumVerts || Tri.v2 >= NumVerts)
			{
				continue;
			}
			CollisionData->Indices.Add(Tri);
			CollisionData->MaterialIndices.Add(Section.MaterialIndex);
		}
	}
	CollisionData->bFlipNormals = true;
	CollisionData->bDeformableMesh = true;
	return CollisionData->Vertices.Num() > 0 && CollisionData->Indices.Num() > 0;
}

bool USkeletalMesh::ContainsPhysicsTriMeshData(bool InUseAllTriData) const
{
	(void)InUseAllTriData;
	return bEnablePerPolyCollision && HasValidRenderData();
}

void USkeletalMesh::PostLoad()
{
	UObject::PostLoad();
	InitMorphTargets();
	if (RefBasesInvMatrix.Num() != RefSkeleton.GetNum())
	{
		CalculateInvRefMatrices();
	}
	if (!bHasImportedBounds)
	{
		CalculateImportedBoundsFromRenderData();
	}
	++RenderDataRevision;
}

// ---- USkeletalMeshSocket

FTransform USkeletalMeshSocket::GetSocketTransform(const USkinnedMeshComponent* SkelComp) const
{
	if (SkelComp == nullptr)
	{
		return FTransform::Identity;
	}
	const int32 BoneIndex = SkelComp->GetBoneIndex(BoneName);
	if (BoneIndex == INDEX_NONE)
	{
		return FTransform::Identity;
	}
	return GetSocketLocalTransform() * SkelComp->GetBoneTransform(BoneIndex);
}

bool USkeletalMeshSocket::GetSocketMatrix(FMatrix& OutMatrix, const USkinnedMeshComponent* SkelComp) const
{
	if (SkelComp == nullptr || SkelComp->GetBoneIndex(BoneName) == INDEX_NONE)
	{
		return false;
	}
	OutMatrix = GetSocketTransform(SkelComp).ToMatrixWithScale();
	return true;
}

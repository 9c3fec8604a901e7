// USkeletalMesh: a skinned mesh asset: reference skeleton, levels of detail with skin weights,
// morph targets, material slots, sockets and bounds, all as CPU data. Meshes are built at run time
// (loaders, procedural rigs) through the render data and the reference-skeleton modifier.
#pragma once

#include "CoreMinimal.h"
#include "Animation/MorphTarget.h"
#include "Engine/SkeletalMeshSocket.h"
#include "Engine/SkinnedAssetCommon.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "ReferenceSkeleton.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMesh.generated.h"

class FSkeletalMeshRenderData;
class UBodySetup;
class UMorphTarget;
class USkeletalMeshSocket;
class USkeleton;

UCLASS(BlueprintType)
class ENGINE_API USkeletalMesh : public UObject, public IInterface_CollisionDataProvider
{
	GENERATED_BODY()
public:
	USkeletalMesh();
	~USkeletalMesh() override;

	// Skeleton ---------------------------------------------------------------------------------------

	FReferenceSkeleton& GetRefSkeleton() { return RefSkeleton; }
	const FReferenceSkeleton& GetRefSkeleton() const { return RefSkeleton; }
	void SetRefSkeleton(const FReferenceSkeleton& InRefSkeleton) { RefSkeleton = InRefSkeleton; }
	USkeleton* GetSkeleton() const { return Skeleton; }
	void SetSkeleton(USkeleton* InSkeleton) { Skeleton = InSkeleton; }

	// Inverse of each bone's reference pose in component space (mesh space -> bone space).
	// Recomputed from the reference skeleton by CalculateInvRefMatrices; loaders whose bind pose
	// differs from the reference pose write their own.
	TArray<FMatrix44f>& GetRefBasesInvMatrix() { return RefBasesInvMatrix; }
	const TArray<FMatrix44f>& GetRefBasesInvMatrix() const { return RefBasesInvMatrix; }
	void CalculateInvRefMatrices();

	// Render data -------------------------------------------------------------------------------------

	FSkeletalMeshRenderData* GetResourceForRendering() const { return RenderData.Get(); }
	// Creates empty render data (replacing any).
	void AllocateResourceForRendering();
	void SetResourceForRendering(TUniquePtr<FSkeletalMeshRenderData>&& InRenderData);
	void InitResources();
	void ReleaseResources();
	bool HasValidRenderData() const;
	// Render data changes count up this number, so users can tell a rebuilt mesh.
	uint32 GetRenderDataRevision() const { return RenderDataRevision; }
	// Checks the render data against the skeleton: levels whose streams, index list, sections or
	// bone maps disagree are refused. True when level 0 exists and every level is sound.
	bool ValidateRenderData(FString* OutProblem = nullptr) const;

	TArray<FSkeletalMeshLODInfo>& GetLODInfoArray() { return LODInfo; }
	const TArray<FSkeletalMeshLODInfo>& GetLODInfoArray() const { return LODInfo; }
	FSkeletalMeshLODInfo& AddLODInfo() { return LODInfo.AddDefaulted_GetRef(); }
	FSkeletalMeshLODInfo* GetLODInfo(int32 Index) { return LODInfo.IsValidIndex(Index) ? &LODInfo[Index] : nullptr; }
	const FSkeletalMeshLODInfo* GetLODInfo(int32 Index) const { return LODInfo.IsValidIndex(Index) ? &LODInfo[Index] : nullptr; }
	int32 GetLODNum() const { return LODInfo.Num(); }
	int32 GetMinLodIdx() const { return MinLod; }
	void SetMinLodIdx(int32 InMinLod) { MinLod = FMath::Max(0, InMinLod); }

	// Materials ---------------------------------------------------------------------------------------

	TArray<FSkeletalMaterial>& GetMaterials() { return Materials; }
	const TArray<FSkeletalMaterial>& GetMaterials() const { return Materials; }
	void SetMaterials(const TArray<FSkeletalMaterial>& InMaterials) { Materials = InMaterials; }
	int32 GetMaterialIndex(FName MaterialSlotName) const;

	// Morph targets -----------------------------------------------------------------------------------

	TArray<TObjectPtr<UMorphTarget>>& GetMorphTargets() { return MorphTargets; }
	const TArray<TObjectPtr<UMorphTarget>>& GetMorphTargets() const { return MorphTargets; }
	// Adds (or replaces the one of the same name) and indexes the target by name.
	void RegisterMorphTarget(UMorphTarget* MorphTarget, bool bInvalidateRenderData = true);
	void UnregisterMorphTarget(UMorphTarget* MorphTarget);
	UMorphTarget* FindMorphTarget(FName MorphTargetName) const;
	UMorphTarget* FindMorphTargetAndIndex(FName MorphTargetName, int32& OutIndex) const;
	void InitMorphTargets();
	const TMap<FName, int32>& GetMorphTargetIndexMap() const { return MorphTargetIndexMap; }

	// Bounds ----------------------------------------------------------------------------------------

	// The bounds of the reference pose with the extensions.
	FBoxSphereBounds GetBounds() const;
	FBoxSphereBounds GetImportedBounds() const { return ImportedBounds; }
	void SetImportedBounds(const FBoxSphereBounds& InBounds);
	// Imported bounds from the positions of level 0.
	void CalculateImportedBoundsFromRenderData();
	UPROPERTY(EditAnywhere)
	FVector PositiveBoundsExtension = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector NegativeBoundsExtension = FVector::ZeroVector;

	// Sockets ----------------------------------------------------------------------------------------

	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<USkeletalMeshSocket>> Sockets;
	USkeletalMeshSocket* FindSocket(FName InSocketName) const;
	USkeletalMeshSocket* FindSocketAndIndex(FName InSocketName, int32& OutIndex) const;
	void AddSocket(USkeletalMeshSocket* InSocket, bool bAddToSkeleton = false);
	int32 NumSockets() const { return Sockets.Num(); }
	USkeletalMeshSocket* GetSocketByIndex(int32 Index) const { return Sockets.IsValidIndex(Index) ? Sockets[Index].Get() : nullptr; }

	// Flags -------------------------------------------------------------------------------------------

	// Collision uses the skinned triangles (complex queries and cooking).
	UPROPERTY(EditAnywhere)
	uint8 bEnablePerPolyCollision : 1;
	UPROPERTY(EditAnywhere)
	uint8 bHasVertexColors : 1;
	UPROPERTY(EditAnywhere)
	uint8 bSupportRayTracing : 1;
	void SetEnablePerPolyCollision(bool bValue) { bEnablePerPolyCollision = bValue; }
	bool GetEnablePerPolyCollision() const { return bEnablePerPolyCollision; }
	void SetHasVertexColors(bool bValue) { bHasVertexColors = bValue; }
	bool GetHasVertexColors() const { return bHasVertexColors; }
	void SetSupportRayTracing(bool bValue) { bSupportRayTracing = bValue; }
	bool GetSupportRayTracing() const { return bSupportRayTracing; }

	// Collision ---------------------------------------------------------------------------------------

	UBodySetup* GetBodySetup() const { return BodySetup; }
	// Makes the body setup when there is none; returns it.
	UBodySetup* CreateBodySetup();
	bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool bInUseAllTriData) override;
	bool ContainsPhysicsTriMeshData(bool InUseAllTriData) const override;

	// After a build: morph-target index, inverse reference matrices, bounds when none were set.
	void PostLoad() override;

private:
	FReferenceSkeleton RefSkeleton;
	UPROPERTY()
	TObjectPtr<USkeleton> Skeleton;
	TArray<FMatrix44f> RefBasesInvMatrix;
	TUniquePtr<FSkeletalMeshRenderData> RenderData;
	uint32 RenderDataRevision = 0;
	TArray<FSkeletalMeshLODInfo> LODInfo;
	int32 MinLod = 0;
	UPROPERTY(EditAnywhere)
	TArray<FSkeletalMaterial> Materials;
	UPROPERTY()
	TArray<TObjectPtr<UMorphTarget>> MorphTargets;
	TMap<FName, int32> MorphTargetIndexMap;
	FBoxSphereBounds ImportedBounds;
	bool bHasImportedBounds = false;
	UPROPERTY()
	TObjectPtr<UBodySetup> BodySetup;
};

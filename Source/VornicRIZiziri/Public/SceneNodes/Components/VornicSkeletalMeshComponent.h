// The skinned mesh of a document-rigged node. Section 0's geometry carries the rig: its skeleton
// table becomes the reference skeleton, its rig-weight table four-influence skin weights, its
// morphing table morph targets. The build runs on a background worker and is installed on the game
// thread. The component is posed bone by bone (parent-relative transforms written from the scene's
// joint nodes) instead of by an animation graph; physics and the node's box follow every tenth tick
// after a change.
#pragma once

#include "CoreMinimal.h"
#include "Animation/BoneContainer.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "Rendering/SkinWeightVertexBuffer.h"
#include "Data/VornicGUID.h"
#include "SceneNodes/Components/VornicMeshComponent.h"
#include "Settings/VornicRenderInfo.h"
#include "TimerManager.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include "VornicSkeletalMeshComponent.generated.h"

class FSkeletalMeshLODRenderData;
class FVornicGeometry;
class UBodySetup;
class UMorphTarget;

// The mesh the component builds: collision cooking takes the reference-pose triangles of level 0.
UCLASS()
class VORNICRIZIZIRI_API UVornicSkeletalMesh : public USkeletalMesh
{
	GENERATED_BODY()

public:
	bool ContainsPhysicsTriMeshData(bool InUseAllTriData) const override;
	bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool bInUseAllTriData) override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSkeletalMeshComponent : public USkeletalMeshComponent, public IVornicMeshComponent, public IInterface_CollisionDataProvider
{
	GENERATED_BODY()

public:
	UVornicSkeletalMeshComponent();

	// Mesh interface -------------------------------------------------------------------------------
	UObject* _getUObject() const override { return const_cast<UVornicSkeletalMeshComponent*>(this); }
	void SetRenderDepthAndSetncil(bool bRenderCustomDepth, int32 Stencil) override;
	// Builds in the background; OnDone runs on the game thread once the mesh is installed.
	void UpdateMeshCompAsync(FSimpleDelegate OnDone) override;
	// The whole build here and now.
	void UpdateMeshComp() override;
	void UpdateLocalBounds() override;
	void CreateVornicMeshBodySetup() override;
	void UpdateCollision() override;
	void UpdateCollisionAsync() override;
	void OnCookFinished(bool bSuccess);

	bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool bInUseAllTriData) override;
	bool ContainsPhysicsTriMeshData(bool InUseAllTriData) const override;

	// Engine ---------------------------------------------------------------------------------------
	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnVisibilityChanged() override;
	// While a render-state material shows, the slot's material is kept for later.
	void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override;
	// Waits for background builds before the engine lets go of the component.
	void OnUnregister() override;
	bool AllocateTransformData() override;
	void RefreshBoneTransforms(FActorComponentTickFunction* TickFunction = nullptr) override;
	bool ShouldUpdateTransform(bool bLODHasChanged) const override;

	// Morphs ---------------------------------------------------------------------------------------
	// The weight of the morphing table's target Index (its change callback applies it).
	void SetMorphing(uint32 Index, double Weight);
	// The current weight of every morph target by table index.
	TMap<uint32, double> GetMorphing() const;
	void OnMorphTargetWeightUpdated(uint32 Index, double Weight);

	// Materials ------------------------------------------------------------------------------------
	// Shows the render state's material on every slot (own materials saved), or restores them.
	void SetRenderState(EVornicSceneRenderState State);
	// The mesh's slot 0 follows the component's material 0.
	void UpdateInternalMaterial();

	// Pose -----------------------------------------------------------------------------------------
	// Sets a bone's pose; stored relative to its parent as the parent stands now. Unknown bones
	// change nothing.
	UFUNCTION(BlueprintCallable)
	void SetBoneTransformByName(FName BoneName, FTransform Transform, EBoneSpaces::Type Space);
	UFUNCTION(BlueprintCallable)
	FTransform GetBoneTransformByName(FName BoneName, EBoneSpaces::Type Space);
	UFUNCTION(BlueprintCallable)
	void ResetBoneTransformByName(FName BoneName);
	// Component space of every bone from BoneLocalTransforms.
	void FillComponentSpaceTransforms();

	// Build ----------------------------------------------------------------------------------------
	// The synchronous build and installation (nothing without a section 0 geometry).
	void Init();
	// The background build; nothing at all without a section 0 geometry.
	void InitAsync();
	void OnSceneStarted();
	void OnTimerFinish() { bPhysicsPoseDirty = true; }

	FBoxSphereBounds LocalBounds = FBoxSphereBounds(ForceInit);
	FSimpleDelegate OnMeshUpdated;
	int32 TickCounter = 0;
	bool bPhysicsPoseDirty = false;

	UPROPERTY()
	UVornicSkeletalMesh* VornicSkeletalMesh = nullptr;
	UPROPERTY()
	UBodySetup* VornicMeshBodySetup = nullptr;

	TArray<FSkinWeightInfo> SkinWeights;
	TMap<int32, TArray<int32>> DuplicatedVertices;
	TMap<uint32, FName> MorphTargetNames;
	FSkeletalMeshLODRenderData* LODRenderData = nullptr;
	UPROPERTY()
	TMap<uint32, UMorphTarget*> VornicMorphTargets;

	TArray<FTransform> BoneLocalTransforms;
	FBoneContainer PoseBones;
	bool bPoseDirty = false;
	bool bSceneStarted = false;
	bool bMeshBuilt = false;
	std::atomic<int32> BuildsInFlight{0};
	// Guards the worker's decrement of BuildsInFlight so that OnUnregister's wait sees it.
	std::mutex BuildsMutex;
	std::condition_variable BuildsDone;

	UPROPERTY()
	TArray<UMaterialInterface*> RenderStateSavedMaterials;
	bool bRenderStateMaterialsSaved = false;

	// Build steps, in order; they run on the worker for the asynchronous road.
	static void ConstructSkeletonData(FVornicGeometry& Geometry);
	static void ConstructRefSkeleton(USkeletalMesh& Mesh, const FVornicGeometry& Geometry);
	void PrepareForLoadingMesh(USkeletalMesh& Mesh, const FVornicGeometry& Geometry);
	void LoadStaticMeshData(const FVornicGeometry& Geometry);
	void LoadWeightsData(const FVornicGeometry& Geometry);
	void LoadMorphTargets(const FVornicGeometry& Geometry);
	void RegisterMorphTargets(const FVornicGeometry& Geometry);

	// The four influences of one vertex from its joint weights (at most the first four, normalised
	// unless they add up to 1 or to about 0), weights summing to 65535.
	static FSkinWeightInfo MakeSkinWeight(const TArray<TPair<FVornicGUID, double>>& Weights, const TMap<FVornicGUID, int32>& JointIndices);

private:
	// A new mesh, its level-of-detail info and morph objects (game thread, before the steps).
	bool BeginBuild(const TSharedPtr<FVornicGeometry>& Geometry);
	void InstallMesh(const TSharedPtr<FVornicGeometry>& Geometry);
	// Completes a request that had nothing to build, once, on the next tick.
	void FinishWithoutBuild();
	void RunBuildSteps(FVornicGeometry& Geometry);

	// Callers that asked for a build while one was running: a new build starts when it ends.
	TArray<FSimpleDelegate> WaitingBuilds;
	bool bRebuildWaiting = false;
	bool bBuildRunning = false;
	FTimerHandle SceneStartTimer;
};

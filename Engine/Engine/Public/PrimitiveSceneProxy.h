// What the renderer draws of a primitive component: its geometry as vertex streams and sections
// (FRenderMeshData, shared and never changed once handed over), the material of each slot, its
// placement in the world and its instances, and the visibility settings copied from the component.
// Components make their proxy in CreateSceneProxy; the renderer asks UPrimitiveComponent::GetSceneProxy
// each frame. Nothing here knows the graphics API.
#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/Matrix.h"
#include "Misc/Optional.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UMaterialInterface;
class UPrimitiveComponent;

// A run of triangles of the index list drawn with one material slot.
struct FRenderMeshSection
{
	int32 MaterialIndex = 0;
	// First index (a multiple of 3) and the number of triangles from there.
	uint32 FirstIndex = 0;
	uint32 NumTriangles = 0;
	bool bCastShadow = true;
	bool bVisible = true;
};

// Geometry in the component's space, as vertex streams of equal length and a triangle list. Optional
// streams are empty or hold one entry per position. A triangle's front face is the side that
// (B - A) ^ (C - A) points to (the side a back-face-culling line trace hits).
struct ENGINE_API FRenderMeshData
{
	static constexpr int32 MaxUVChannels = 4;
	// Limits on what one mesh may hold.
	static constexpr int32 MaxVertices = 1 << 24;
	static constexpr int32 MaxIndices = 3 << 24;

	FRenderMeshData();
	// A copy is new geometry with an identity of its own.
	FRenderMeshData(const FRenderMeshData& Other);
	FRenderMeshData& operator=(const FRenderMeshData& Other);

	TArray<FVector3f> Positions;
	// Unit normals; empty: the renderer shades each triangle with its face normal.
	TArray<FVector3f> Normals;
	// Tangent in XYZ, the sign of the bitangent (normal ^ tangent) in W; empty: derived from UV 0.
	TArray<FVector4f> Tangents;
	// Texture coordinates per channel; an empty channel reads (0, 0).
	TArray<FVector2f> UVs[MaxUVChannels];
	// Vertex colours (multiplied into the base colour); empty: white.
	TArray<FColor> Colors;
	// Triangles: three indices into the streams each.
	TArray<uint32> Indices;
	// Empty: one section over every triangle with material slot 0.
	TArray<FRenderMeshSection> Sections;

	// Checks the sizes, the indices and the sections; false with a reason for inconsistent data.
	bool Validate(FString* OutError = nullptr) const;
	int32 GetNumVertices() const { return Positions.Num(); }
	int32 GetNumTriangles() const { return Indices.Num() / 3; }
	int32 GetNumUVChannels() const;
	// The sections to draw (one over everything when none are given).
	TArray<FRenderMeshSection> GetDrawSections() const;
	// Box around the positions (invalid when there are none).
	FBox ComputeBounds() const;
	// Identifies this geometry for the renderer's caches (unique within the process).
	uint64 GetUniqueId() const { return UniqueId; }

private:
	uint64 UniqueId = 0;
};

// One level of detail: geometry and the screen size (fraction of the view's height covered by the
// bounds' diameter) below which the next level takes over.
struct FMeshLODRenderData
{
	TSharedPtr<const FRenderMeshData> Mesh;
	float ScreenSize = 0.f;
};

class FSceneView;
class FSceneViewFamily;

// One mesh drawn for one view by a proxy that chooses per view what it draws: the geometry, the run
// of its triangles (all sections of the mesh when Section is unset) and the material.
struct FMeshBatch
{
	TSharedPtr<const FRenderMeshData> Mesh;
	TOptional<FRenderMeshSection> Section;
	UMaterialInterface* Material = nullptr;
};

// Collects the batches of GetDynamicMeshElements, per view.
class ENGINE_API FMeshElementCollector
{
public:
	explicit FMeshElementCollector(int32 NumViews) { Batches.SetNum(NumViews); }
	void AddMesh(int32 ViewIndex, FMeshBatch Batch)
	{
		if (Batches.IsValidIndex(ViewIndex) && Batch.Mesh.IsValid())
		{
			Batches[ViewIndex].Add(MoveTemp(Batch));
		}
	}
	const TArray<FMeshBatch>& GetBatches(int32 ViewIndex) const { return Batches[ViewIndex]; }

private:
	TArray<TArray<FMeshBatch>> Batches;
};

class ENGINE_API FPrimitiveSceneProxy
{
public:
	// Takes placement, owner and visibility settings from the component.
	explicit FPrimitiveSceneProxy(const UPrimitiveComponent* InComponent);
	virtual ~FPrimitiveSceneProxy();
	FPrimitiveSceneProxy(const FPrimitiveSceneProxy&) = delete;
	FPrimitiveSceneProxy& operator=(const FPrimitiveSceneProxy&) = delete;

	// Geometry -------------------------------------------------------------------------------------

	// Sets one level of detail. New geometry for a moving or deforming mesh is handed over the same
	// way (the renderer uploads it on the next frame).
	void SetMeshData(TSharedPtr<const FRenderMeshData> InMesh);
	// Sets several levels, finest first.
	void SetLODs(TArray<FMeshLODRenderData> InLODs);
	const TArray<FMeshLODRenderData>& GetLODs() const { return LODs; }
	// The finest level (null when there is none).
	const FRenderMeshData* GetMeshData() const;
	// Drawing always uses this level when set (0-based; clamped to the levels there are).
	void SetForcedLOD(int32 InLODIndex) { ForcedLOD = InLODIndex; }
	int32 GetForcedLOD() const { return ForcedLOD; }

	// Materials --------------------------------------------------------------------------------------

	// The material of each slot the sections name; a missing or null entry draws with the engine's
	// default surface material. The renderer reads their parameters every frame.
	void SetMaterials(const TArray<UMaterialInterface*>& InMaterials);
	UMaterialInterface* GetMaterial(int32 MaterialIndex) const;
	int32 GetNumMaterials() const { return Materials.Num(); }

	// Placement --------------------------------------------------------------------------------------

	// Component to world, with scale (kept in step when the component moves).
	void SetLocalToWorld(const FMatrix& InLocalToWorld) { LocalToWorld = InLocalToWorld; }
	const FMatrix& GetLocalToWorld() const { return LocalToWorld; }
	// Instances in the component's space: each draws the mesh at Instance * LocalToWorld. Once
	// set, an empty list draws nothing; a proxy without instances draws the mesh once.
	void SetInstanceTransforms(TArray<FMatrix44f> InInstances);
	void ClearInstances() { Instances.Reset(); bInstanced = false; ++Revision; }
	bool IsInstanced() const { return bInstanced; }
	const TArray<FMatrix44f>& GetInstanceTransforms() const { return Instances; }
	// Box around the finest level's positions in the component's space (invalid without geometry).
	const FBox& GetLocalBounds() const { return LocalBounds; }
	// World-space box around every drawn instance (invalid without geometry).
	FBox GetWorldBounds() const;

	// Who it is and how it is seen -------------------------------------------------------------------

	const UPrimitiveComponent* GetPrimitiveComponent() const { return Component; }
	const AActor* GetOwner() const;
	bool CastsShadow() const { return bCastShadow; }
	bool ShouldRenderInMainPass() const { return bRenderInMainPass; }
	bool IsOwnerNoSee() const { return bOwnerNoSee; }
	bool IsOnlyOwnerSee() const { return bOnlyOwnerSee; }
	bool IsHiddenInSceneCapture() const { return bHiddenInSceneCapture; }
	bool IsVisibleInSceneCaptureOnly() const { return bVisibleInSceneCaptureOnly; }
	int32 GetTranslucencySortPriority() const { return TranslucencySortPriority; }
	bool ReceivesDecals() const { return bReceivesDecals; }

	// Per-view drawing -----------------------------------------------------------------------------

	// A proxy that decides per view what it draws (levels of detail, culling, replaced materials)
	// answers true and adds its batches in GetDynamicMeshElements; the renderer then draws those
	// instead of the proxy's levels of detail. VisibilityMap has one bit per view that sees it.
	virtual bool HasDynamicMeshElements() const { return false; }
	virtual void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap,
		FMeshElementCollector& Collector) const
	{
		(void)Views;
		(void)ViewFamily;
		(void)VisibilityMap;
		(void)Collector;
	}
	// The box around what the proxy draws, in the component's space (for proxies without levels).
	void SetLocalBounds(const FBox& InLocalBounds) { LocalBounds = InLocalBounds; }
	bool ShouldRenderCustomDepth() const { return bRenderCustomDepth; }
	int32 GetCustomDepthStencilValue() const { return CustomDepthStencilValue; }

	// Counts changes of geometry, materials and instances (for caches and tests).
	uint32 GetRevision() const { return Revision; }

private:
	const UPrimitiveComponent* Component = nullptr;
	TWeakObjectPtr<AActor> Owner;
	TArray<FMeshLODRenderData> LODs;
	TArray<TWeakObjectPtr<UMaterialInterface>> Materials;
	TArray<FMatrix44f> Instances;
	FBox LocalBounds = FBox(ForceInit);
	FMatrix LocalToWorld;
	int32 ForcedLOD = -1;
	int32 TranslucencySortPriority = 0;
	uint32 Revision = 0;
	bool bInstanced = false;
	bool bCastShadow = true;
	bool bRenderInMainPass = true;
	bool bOwnerNoSee = false;
	bool bOnlyOwnerSee = false;
	bool bHiddenInSceneCapture = false;
	bool bVisibleInSceneCaptureOnly = false;
	bool bReceivesDecals = true;
	bool bRenderCustomDepth = false;
	int32 CustomDepthStencilValue = 0;
};

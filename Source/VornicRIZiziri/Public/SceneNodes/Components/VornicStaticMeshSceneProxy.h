// The render counterpart of the viewer's static mesh component: it draws the component's mesh
// sections per view, choosing between three levels of detail when the mesh has them, dropping
// meshes too small on screen, and replacing the materials in the X-ray and ghost render states or
// with a mirror material.
#pragma once

#include "CoreMinimal.h"
#include "PrimitiveSceneProxy.h"
#include "SceneNodes/Components/VornicMeshComponent.h"

class FSceneView;
class FSceneViewFamily;
class FVornicGeometry;
class UVornicStaticMeshComponent;

class VORNICRIZIZIRI_API FVornicStaticMeshSceneProxy : public FPrimitiveSceneProxy
{
public:
	explicit FVornicStaticMeshSceneProxy(UVornicStaticMeshComponent* Component);

	bool HasDynamicMeshElements() const override { return true; }
	void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap,
		FMeshElementCollector& Collector) const override;
	// A mesh whose bounding sphere is smaller on screen than "vornic.DetailCulling.ScreenSize"
	// (radius over distance); never in captures nor while highlighted.
	bool IsCulledAsDetail(const FSceneView* View, const FSceneViewFamily& ViewFamily) const;
	// Highlighted meshes are never occlusion-culled.
	bool CanBeOccluded() const { return !ShouldRenderCustomDepth(); }

	// The render state in effect: the scene's when it has one, else the component's own.
	int32 GetEffectiveRenderState() const;
	// The level of detail (section number) chosen for the screen size and distance; -1 hides.
	static int32 ChooseLODSection(const FVornicMeshSection& First, int32 SectionCount, float ScreenSize, float Distance);

private:
	// The geometry drawn, in the renderer's form: the geometry's vertex factory.
	TSharedPtr<const FRenderMeshData> RenderMeshOf(const TSharedPtr<FVornicGeometry>& Geometry) const;
	UMaterialInterface* ChooseMaterial(int32 Section) const;

	// The component's section list, read in place.
	const TArray<FVornicMeshSection>* Sections = nullptr;
	TArray<UMaterialInterface*> SectionMaterials;
	TArray<TSharedPtr<const FRenderMeshData>> RenderMeshes;
	int32 SectionCount = 0;
	int32 RenderStateOverride = -1;
	UMaterialInterface* MirrorOverride = nullptr;
};

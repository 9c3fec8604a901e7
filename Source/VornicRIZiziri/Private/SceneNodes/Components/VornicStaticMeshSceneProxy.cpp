#include "SceneNodes/Components/VornicStaticMeshSceneProxy.h"

#include "Data/VornicGeometry.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneRendering.h"
#include "System/VornicViewerGameState.h"

namespace
{
	TAutoConsoleVariable<float> CVarDetailCullingScreenSize(TEXT("vornic.DetailCulling.ScreenSize"), 0.0f,
		TEXT("A mesh whose bounding sphere is smaller than this on screen (radius / distance) is not drawn.\n")
			TEXT("0 = off. 0.0015 is about 3 pixels across on the XR Elite."),
		ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> CVarDetailCullingLODScale(TEXT("vornic.DetailCulling.LODScale"), 1.0f,
		TEXT("Divides the screen size the package LODs (lod1 / lod2 / hide) are chosen by.\n")
			TEXT("1 = as authored; 2 = switch to the lower LOD at half the screen size."),
		ECVF_RenderThreadSafe);

	// Length of the transform's scale: each axis's row length (0 for a degenerate axis).
	double ScaleLength(const FMatrix& M)
	{
		double Sum = 0.0;
		for (int32 Row = 0; Row < 3; ++Row)
		{
			const double Squared = M.M[Row][0] * M.M[Row][0] + M.M[Row][1] * M.M[Row][1] + M.M[Row][2] * M.M[Row][2];
			Sum += Squared > 1e-8 ? Squared : 0.0;
		}
		return FMath::Sqrt(Sum);
	}
}

FVornicStaticMeshSceneProxy::FVornicStaticMeshSceneProxy(UVornicStaticMeshComponent* Component)
	: FPrimitiveSceneProxy(Component)
{
	Component->GetBodySetup();
	RenderStateOverride = Component->RenderStateOverride;
	MirrorOverride = Component->MirrorOverride;
	// The section list is read in place: a change of the component's sections marks its render
	// state dirty, and the stale proxy is replaced before it draws again.
	Sections = &Component->MeshSections;
	SectionCount = Sections->Num();
	FBox Bounds(ForceInit);
	for (int32 Index = 0; Index < SectionCount; ++Index)
	{
		UMaterialInterface* Material = Component->GetMaterial(Index);
		SectionMaterials.Add(Material ? Material : UMaterial::GetDefaultMaterial());
		RenderMeshes.Add(RenderMeshOf((*Sections)[Index].Geometry));
		if (const TSharedPtr<const FRenderMeshData>& Mesh = RenderMeshes.Last())
		{
			Bounds += Mesh->ComputeBounds();
		}
	}
	SetMaterials(SectionMaterials);
	SetLocalBounds(Bounds);
}

TSharedPtr<const FRenderMeshData> FVornicStaticMeshSceneProxy::RenderMeshOf(const TSharedPtr<FVornicGeometry>& Geometry) const
{
	if (!Geometry || !Geometry->IsValidGeometry())
	{
		return nullptr;
	}
	// The vertex factory is the geometry's, shared by every section and node that draws it; a
	// geometry the reader did not prepare (made by a tool or in code) gets it here.
	return Geometry->GetOrBuildVertexFactory();
}

int32 FVornicStaticMeshSceneProxy::GetEffectiveRenderState() const
{
	const int32 Scene = int32(AVornicViewerGameState::GetRenderState());
	return Scene != -1 ? Scene : RenderStateOverride;
}

UMaterialInterface* FVornicStaticMeshSceneProxy::ChooseMaterial(int32 Section) const
{
	const int32 State = GetEffectiveRenderState();
	UMaterialInterface* Chosen = State != -1 ? AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState(State)) : MirrorOverride;
	if (Chosen)
	{
		return Chosen;
	}
	return SectionMaterials.IsValidIndex(Section) ? SectionMaterials[Section] : UMaterial::GetDefaultMaterial();
}

int32 FVornicStaticMeshSceneProxy::ChooseLODSection(const FVornicMeshSection& First, int32 Count, float ScreenSize, float Distance)
{
	if (First.bLODHide && First.HideLODScreenSize > ScreenSize && (Distance > First.HideLODDistance || First.HideLODDistance == 0.f))
	{
		return -1;
	}
	int32 Section = 2;
	if (ScreenSize > First.LOD1ScreenSize && (First.LOD1Distance > Distance || First.LOD1Distance == 0.f))
	{
		Section = 0;
	}
	else if (ScreenSize > First.LOD2ScreenSize && (First.LOD2Distance > Distance || First.LOD2Distance == 0.f))
	{
		Section = First.LOD1SectionIndex;
	}
	return FMath::Min(Section, Count - 1);
}

bool FVornicStaticMeshSceneProxy::IsCulledAsDetail(const FSceneView* View, const FSceneViewFamily& ViewFamily) const
{
	const float Threshold = CVarDetailCullingScreenSize.GetValueOnRenderThread();
	if (Threshold <= 0.f || !View || ViewFamily.bIsSceneCapture || ShouldRenderCustomDepth())
	{
		return false;
	}
	const FBox Bounds = GetWorldBounds();
	if (!Bounds.IsValid)
	{
		return false;
	}
	const double Radius = Bounds.GetExtent().Size();
	const double Distance = FMath::Max(1.0, FVector::Dist(View->ViewLocation, Bounds.GetCenter()));
	return double(Threshold) > Radius / Distance;
}

void FVornicStaticMeshSceneProxy::GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap,
	FMeshElementCollector& Collector) const
{
	if (!Sections || Sections->IsEmpty() || !(*Sections)[0].Geometry || GetEffectiveRenderState() == 1)
	{
		return;
	}
	const FVornicMeshSection& First = (*Sections)[0];
	auto Draw = [&](int32 ViewIndex, int32 Section) {
		if (!RenderMeshes.IsValidIndex(Section) || !RenderMeshes[Section])
		{
			return false;
		}
		FMeshBatch Batch;
		Batch.Mesh = RenderMeshes[Section];
		Batch.Material = ChooseMaterial(First.bHasLOD ? 0 : Section);
		Collector.AddMesh(ViewIndex, MoveTemp(Batch));
		return true;
	};
	auto Sees = [&](int32 ViewIndex) {
		return ViewIndex < 32 && (VisibilityMap & (1u << ViewIndex)) != 0 && !IsCulledAsDetail(Views[ViewIndex], ViewFamily);
	};

	if (First.bHasLOD)
	{
		const FBox& LocalBox = First.Geometry->LocalBox;
		const double Radius = LocalBox.IsValid ? (LocalBox.GetSize() * 0.5).Size() : 0.0;
		const FVector Origin = GetLocalToWorld().GetOrigin();
		const double Scale = ScaleLength(GetLocalToWorld());
		const float LODScale = FMath::Max(0.1f, CVarDetailCullingLODScale.GetValueOnRenderThread());
		for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ++ViewIndex)
		{
			if (!Sees(ViewIndex))
			{
				continue;
			}
			const double Distance = FVector::Dist(Views[ViewIndex]->ViewLocation, Origin);
			float ScreenSize = float(Scale * Radius / FMath::Max(1.0, Distance));
			if (!ViewFamily.bIsSceneCapture)
			{
				ScreenSize /= LODScale;
			}
			// Hidden as too small, or a level without renderable data: only this view goes without
			// the mesh (other views may be nearer).
			const int32 Section = ChooseLODSection(First, SectionCount, ScreenSize, float(Distance));
			if (Section >= 0)
			{
				Draw(ViewIndex, Section);
			}
		}
		return;
	}

	// The component's sections changed since this proxy was made (a new proxy follows): nothing is
	// drawn from a list whose entries no longer match the meshes read at creation.
	if (SectionCount == 0 || SectionCount != Sections->Num())
	{
		return;
	}
	for (int32 Section = 0; Section < SectionCount; ++Section)
	{
		if (!RenderMeshes[Section])
		{
			return;
		}
		if (!(*Sections)[Section].bSectionVisible)
		{
			continue;
		}
		for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ++ViewIndex)
		{
			if (Sees(ViewIndex))
			{
				Draw(ViewIndex, Section);
			}
		}
	}
}

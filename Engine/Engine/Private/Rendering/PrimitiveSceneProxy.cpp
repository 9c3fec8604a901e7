// Render-side geometry and the primitive proxies that components hand to the renderer.
#include "PrimitiveSceneProxy.h"

#include "Components/PrimitiveComponent.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInterface.h"

#include <atomic>

namespace
{
	std::atomic<uint64> GNextRenderMeshId{1};
}

// ---- FRenderMeshData

FRenderMeshData::FRenderMeshData() : UniqueId(GNextRenderMeshId.fetch_add(1)) {}

FRenderMeshData::FRenderMeshData(const FRenderMeshData& Other)
	: Positions(Other.Positions)
	, Normals(Other.Normals)
	, Tangents(Other.Tangents)
	, Colors(Other.Colors)
	, Indices(Other.Indices)
	, Sections(Other.Sections)
	, UniqueId(GNextRenderMeshId.fetch_add(1))
{
	for (int32 c = 0; c < MaxUVChannels; ++c)
	{
		UVs[c] = Other.UVs[c];
	}
}

FRenderMeshData& FRenderMeshData::operator=(const FRenderMeshData& Other)
{
	if (this != &Other)
	{
		Positions = Other.Positions;
		Normals = Other.Normals;
		Tangents = Other.Tangents;
		for (int32 c = 0; c < MaxUVChannels; ++c)
		{
			UVs[c] = Other.UVs[c];
		}
		Colors = Other.Colors;
		Indices = Other.Indices;
		Sections = Other.Sections;
		UniqueId = GNextRenderMeshId.fetch_add(1);
	}
	return *this;
}

bool FRenderMeshData::Validate(FString* OutError) const
{
	auto Fail = [OutError](const FString& Reason) {
		if (OutError)
		{
			*OutError = Reason;
		}
		return false;
	};
	const int32 NumVerts = Positions.Num();
	if (NumVerts > MaxVertices || Indices.Num() > MaxIndices)
	{
		return Fail(FString::Printf(TEXT("too large (%d vertices, %d indices)"), NumVerts, Indices.Num()));
	}
	if (Indices.Num() % 3 != 0)
	{
		return Fail(FString::Printf(TEXT("%d indices do not make whole triangles"), Indices.Num()));
	}
	auto StreamFits = [NumVerts](int32 Count) { return Count == 0 || Count == NumVerts; };
	if (!StreamFits(Normals.Num()) || !StreamFits(Tangents.Num()) || !StreamFits(Colors.Num()))
	{
		return Fail(TEXT("a vertex stream does not match the number of positions"));
	}
	for (int32 c = 0; c < MaxUVChannels; ++c)
	{
		if (!StreamFits(UVs[c].Num()))
		{
			return Fail(FString::Printf(TEXT("texture coordinate channel %d does not match the number of positions"), c));
		}
	}
	for (const uint32 Index : Indices)
	{
		if (Index >= uint32(NumVerts))
		{
			return Fail(FString::Printf(TEXT("index %u is out of range of %d vertices"), Index, NumVerts));
		}
	}
	for (const FVector3f& P : Positions)
	{
		if (!FMath::IsFinite(P.X) || !FMath::IsFinite(P.Y) || !FMath::IsFinite(P.Z))
		{
			return Fail(TEXT("a position is not a finite number"));
		}
	}
	const uint32 NumTris = uint32(Indices.Num() / 3);
	for (const FRenderMeshSection& S : Sections)
	{
		if (S.MaterialIndex < 0 || S.FirstIndex % 3 != 0 || S.FirstIndex > uint32(Indices.Num()) || S.NumTriangles > NumTris - S.FirstIndex / 3)
		{
			return Fail(TEXT("a section lies outside the index list"));
		}
	}
	return true;
}

int32 FRenderMeshData::GetNumUVChannels() const
{
	int32 Count = 0;
	for (int32 c = 0; c < MaxUVChannels; ++c)
	{
		if (UVs[c].Num() > 0)
		{
			Count = c + 1;
		}
	}
	return Count;
}

TArray<FRenderMeshSection> FRenderMeshData::GetDrawSections() const
{
	if (Sections.Num() > 0)
	{
		return Sections;
	}
	TArray<FRenderMeshSection> One;
	if (Indices.Num() >= 3)
	{
		FRenderMeshSection& S = One.AddDefaulted_GetRef();
		S.NumTriangles = uint32(Indices.Num() / 3);
	}
	return One;
}

FBox FRenderMeshData::ComputeBounds() const
{
	FBox Box(ForceInit);
	for (const FVector3f& P : Positions)
	{
		Box += FVector(P.X, P.Y, P.Z);
	}
	return Box;
}

// ---- FPrimitiveSceneProxy

FPrimitiveSceneProxy::FPrimitiveSceneProxy(const UPrimitiveComponent* InComponent) : Component(InComponent)
{
	if (Component == nullptr)
	{
		return;
	}
	Owner = Component->GetOwner();
	LocalToWorld = Component->GetComponentTransform().ToMatrixWithScale();
	TranslucencySortPriority = Component->TranslucencySortPriority;
	bCastShadow = Component->CastShadow;
	bRenderInMainPass = Component->bRenderInMainPass;
	bOwnerNoSee = Component->bOwnerNoSee;
	bOnlyOwnerSee = Component->bOnlyOwnerSee;
	bHiddenInSceneCapture = Component->IsHiddenInSceneCapture();
	bVisibleInSceneCaptureOnly = Component->IsVisibleInSceneCaptureOnly();
	bReceivesDecals = Component->bReceivesDecals;
	bRenderCustomDepth = Component->bRenderCustomDepth;
	CustomDepthStencilValue = Component->CustomDepthStencilValue;
}

FPrimitiveSceneProxy::~FPrimitiveSceneProxy() = default;

const AActor* FPrimitiveSceneProxy::GetOwner() const
{
	return Owner.Get();
}

void FPrimitiveSceneProxy::SetMeshData(TSharedPtr<const FRenderMeshData> InMesh)
{
	LODs.Reset();
	if (InMesh.IsValid())
	{
		LODs.Add(FMeshLODRenderData{MoveTemp(InMesh), 0.f});
	}
	LocalBounds = LODs.Num() > 0 ? LODs[0].Mesh->ComputeBounds() : FBox(ForceInit);
	++Revision;
}

void FPrimitiveSceneProxy::SetLODs(TArray<FMeshLODRenderData> InLODs)
{
	LODs.Reset();
	for (FMeshLODRenderData& LOD : InLODs)
	{
		if (LOD.Mesh.IsValid())
		{
			LODs.Add(MoveTemp(LOD));
		}
	}
	LocalBounds = LODs.Num() > 0 ? LODs[0].Mesh->ComputeBounds() : FBox(ForceInit);
	++Revision;
}

const FRenderMeshData* FPrimitiveSceneProxy::GetMeshData() const
{
	return LODs.Num() > 0 ? LODs[0].Mesh.Get() : nullptr;
}

void FPrimitiveSceneProxy::SetMaterials(const TArray<UMaterialInterface*>& InMaterials)
{
	Materials.Reset();
	for (UMaterialInterface* Material : InMaterials)
	{
		Materials.Add(Material);
	}
	++Revision;
}

UMaterialInterface* FPrimitiveSceneProxy::GetMaterial(int32 MaterialIndex) const
{
	return Materials.IsValidIndex(MaterialIndex) ? Materials[MaterialIndex].Get() : nullptr;
}

void FPrimitiveSceneProxy::SetInstanceTransforms(TArray<FMatrix44f> InInstances)
{
	Instances = MoveTemp(InInstances);
	bInstanced = true;
	++Revision;
}

FBox FPrimitiveSceneProxy::GetWorldBounds() const
{
	const FBox& Local = LocalBounds;
	if (!Local.IsValid)
	{
		return FBox(ForceInit);
	}
	if (!bInstanced)
	{
		return Local.TransformBy(LocalToWorld);
	}
	FBox World(ForceInit);
	for (const FMatrix44f& Instance : Instances)
	{
		World += Local.TransformBy(FMatrix(Instance) * LocalToWorld);
	}
	return World;
}

#include "ProceduralMeshComponent.h"

#include "Collision/TriangleMeshBVH.h"
#include "GameFramework/Actor.h"
#include "PhysicsEngine/BodySetup.h"
#include "PrimitiveSceneProxy.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogProceduralMesh, Log, All);

UProceduralMeshComponent::UProceduralMeshComponent() = default;

bool UProceduralMeshComponent::BuildSection(const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
	const TArray<FLinearColor>* LinearColors, const TArray<FColor>* Colors, const TArray<FProcMeshTangent>& Tangents, FProcMeshSection& Out) const
{
	const int32 N = Vertices.Num();
	auto Fits = [N](int32 Count) { return Count == 0 || Count == N; };
	const int32 NumColors = LinearColors ? LinearColors->Num() : (Colors ? Colors->Num() : 0);
	if (N > MaxVertices || Triangles.Num() % 3 != 0 || !Fits(Normals.Num()) || !Fits(UV0.Num()) || !Fits(NumColors) || !Fits(Tangents.Num()))
	{
		UE_LOG(LogProceduralMesh, Warning, TEXT("%s: refused a section (%d vertices, %d indices, arrays of other lengths)"), *GetName(), N, Triangles.Num());
		return false;
	}
	for (const int32 Index : Triangles)
	{
		if (Index < 0 || Index >= N)
		{
			UE_LOG(LogProceduralMesh, Warning, TEXT("%s: refused a section with index %d of %d vertices"), *GetName(), Index, N);
			return false;
		}
	}
	Out.Reset();
	Out.ProcVertexBuffer.SetNum(N);
	for (int32 v = 0; v < N; ++v)
	{
		if (Vertices[v].ContainsNaN() || !FMath::IsFinite(Vertices[v].GetAbsMax()))
		{
			UE_LOG(LogProceduralMesh, Warning, TEXT("%s: refused a section with a position that is not finite"), *GetName());
			return false;
		}
		FProcMeshVertex& V = Out.ProcVertexBuffer[v];
		V.Position = Vertices[v];
		if (Normals.Num())
		{
			V.Normal = Normals[v].GetSafeNormal();
		}
		if (UV0.Num())
		{
			V.UV0 = UV0[v];
		}
		if (LinearColors && LinearColors->Num())
		{
			V.Color = (*LinearColors)[v].ToFColor(false);
		}
		else if (Colors && Colors->Num())
		{
			V.Color = (*Colors)[v];
		}
		if (Tangents.Num())
		{
			V.Tangent = Tangents[v];
		}
		Out.SectionLocalBox += V.Position;
	}
	Out.ProcIndexBuffer.SetNum(Triangles.Num());
	for (int32 i = 0; i < Triangles.Num(); ++i)
	{
		Out.ProcIndexBuffer[i] = uint32(Triangles[i]);
	}
	return true;
}

void UProceduralMeshComponent::CreateSectionInternal(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
	const TArray<FVector2D>& UV0, const TArray<FLinearColor>* LinearColors, const TArray<FColor>* Colors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	if (SectionIndex < 0 || SectionIndex >= MaxSections)
	{
		return;
	}
	FProcMeshSection Section;
	if (!BuildSection(Vertices, Triangles, Normals, UV0, LinearColors, Colors, Tangents, Section))
	{
		return;
	}
	Section.bEnableCollision = bCreateCollision;
	if (SectionIndex >= ProcMeshSections.Num())
	{
		ProcMeshSections.SetNum(SectionIndex + 1);
	}
	ProcMeshSections[SectionIndex] = MoveTemp(Section);
	SectionsChanged(true);
}

void UProceduralMeshComponent::CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
	const TArray<FVector2D>& UV0, const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	CreateSectionInternal(SectionIndex, Vertices, Triangles, Normals, UV0, nullptr, &VertexColors, Tangents, bCreateCollision);
}

void UProceduralMeshComponent::CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
	const TArray<FVector2D>& UV0, const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	CreateSectionInternal(SectionIndex, Vertices, Triangles, Normals, UV0, &VertexColors, nullptr, Tangents, bCreateCollision);
}

void UProceduralMeshComponent::UpdateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
	const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents)
{
	TArray<FLinearColor> Linear;
	for (const FColor& C : VertexColors)
	{
		Linear.Add(FLinearColor(C));
	}
	UpdateMeshSection_LinearColor(SectionIndex, Vertices, Normals, UV0, Linear, Tangents);
}

void UProceduralMeshComponent::UpdateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
	const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents)
{
	if (!ProcMeshSections.IsValidIndex(SectionIndex))
	{
		return;
	}
	FProcMeshSection& Section = ProcMeshSections[SectionIndex];
	const int32 N = Section.ProcVertexBuffer.Num();
	auto Fits = [N](int32 Count) { return Count == 0 || Count == N; };
	if (Vertices.Num() != N || !Fits(Normals.Num()) || !Fits(UV0.Num()) || !Fits(VertexColors.Num()) || !Fits(Tangents.Num()))
	{
		UE_LOG(LogProceduralMesh, Warning, TEXT("%s: an update of section %d must keep its %d vertices"), *GetName(), SectionIndex, N);
		return;
	}
	for (const FVector& P : Vertices)
	{
		if (P.ContainsNaN() || !FMath::IsFinite(P.GetAbsMax()))
		{
			return;
		}
	}
	Section.SectionLocalBox = FBox(ForceInit);
	for (int32 v = 0; v < N; ++v)
	{
		FProcMeshVertex& V = Section.ProcVertexBuffer[v];
		V.Position = Vertices[v];
		if (Normals.Num())
		{
			V.Normal = Normals[v].GetSafeNormal();
		}
		if (UV0.Num())
		{
			V.UV0 = UV0[v];
		}
		if (VertexColors.Num())
		{
			V.Color = VertexColors[v].ToFColor(false);
		}
		if (Tangents.Num())
		{
			V.Tangent = Tangents[v];
		}
		Section.SectionLocalBox += V.Position;
	}
	SectionsChanged(Section.bEnableCollision);
}

void UProceduralMeshComponent::ClearMeshSection(int32 SectionIndex)
{
	if (ProcMeshSections.IsValidIndex(SectionIndex))
	{
		ProcMeshSections[SectionIndex].Reset();
		SectionsChanged(true);
	}
}

void UProceduralMeshComponent::ClearAllMeshSections()
{
	ProcMeshSections.Empty();
	SectionsChanged(true);
}

void UProceduralMeshComponent::SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility)
{
	if (ProcMeshSections.IsValidIndex(SectionIndex) && ProcMeshSections[SectionIndex].bSectionVisible != bNewVisibility)
	{
		ProcMeshSections[SectionIndex].bSectionVisible = bNewVisibility;
		SectionsChanged(false);
	}
}

bool UProceduralMeshComponent::IsMeshSectionVisible(int32 SectionIndex) const
{
	return ProcMeshSections.IsValidIndex(SectionIndex) && ProcMeshSections[SectionIndex].bSectionVisible;
}

void UProceduralMeshComponent::SetProcMeshSection(int32 SectionIndex, const FProcMeshSection& Section)
{
	TArray<FVector> Positions;
	TArray<FVector> Normals;
	TArray<FVector2D> UVs;
	TArray<FColor> Colors;
	TArray<FProcMeshTangent> Tangents;
	for (const FProcMeshVertex& V : Section.ProcVertexBuffer)
	{
		Positions.Add(V.Position);
		Normals.Add(V.Normal);
		UVs.Add(V.UV0);
		Colors.Add(V.Color);
		Tangents.Add(V.Tangent);
	}
	TArray<int32> Triangles;
	for (const uint32 I : Section.ProcIndexBuffer)
	{
		Triangles.Add(I > uint32(MAX_int32) ? -1 : int32(I));
	}
	CreateMeshSection(SectionIndex, Positions, Triangles, Normals, UVs, Colors, Tangents, Section.bEnableCollision);
	SetMeshSectionVisible(SectionIndex, Section.bSectionVisible);
}

void UProceduralMeshComponent::AddCollisionConvexMesh(const TArray<FVector>& ConvexVerts)
{
	if (ConvexVerts.Num() >= 4)
	{
		ConvexMeshes.Add(ConvexVerts);
		SectionsChanged(true);
	}
}

void UProceduralMeshComponent::ClearCollisionConvexMeshes()
{
	ConvexMeshes.Empty();
	SectionsChanged(true);
}

void UProceduralMeshComponent::SetCollisionConvexMeshes(const TArray<TArray<FVector>>& InConvexMeshes)
{
	ConvexMeshes.Reset();
	for (const TArray<FVector>& Mesh : InConvexMeshes)
	{
		if (Mesh.Num() >= 4)
		{
			ConvexMeshes.Add(Mesh);
		}
	}
	SectionsChanged(true);
}

void UProceduralMeshComponent::UpdateLocalBounds()
{
	LocalBounds = FBox(ForceInit);
	for (const FProcMeshSection& Section : ProcMeshSections)
	{
		if (Section.SectionLocalBox.IsValid)
		{
			LocalBounds += Section.SectionLocalBox;
		}
	}
}

void UProceduralMeshComponent::SectionsChanged(bool bCollisionChanged)
{
	++MeshRevision;
	UpdateLocalBounds();
	if (bCollisionChanged)
	{
		TArray<FVector3f> Positions;
		TArray<uint32> Indices;
		for (const FProcMeshSection& Section : ProcMeshSections)
		{
			if (!Section.bEnableCollision)
			{
				continue;
			}
			const uint32 Base = uint32(Positions.Num());
			for (const FProcMeshVertex& V : Section.ProcVertexBuffer)
			{
				Positions.Add(FVector3f(V.Position));
			}
			for (const uint32 I : Section.ProcIndexBuffer)
			{
				Indices.Add(Base + I);
			}
		}
		Collision.Reset();
		TSharedPtr<FTriangleMeshBVH> Mesh = MakeShared<FTriangleMeshBVH>();
		if (Mesh->Build(Positions, Indices))
		{
			Collision = Mesh;
		}
		if (ProcMeshBodySetup)
		{
			ProcMeshBodySetup->AggGeom.ConvexElems.Reset();
			for (const TArray<FVector>& Convex : ConvexMeshes)
			{
				FKConvexElem& Elem = ProcMeshBodySetup->AggGeom.ConvexElems.AddDefaulted_GetRef();
				Elem.VertexData = Convex;
				Elem.UpdateElemBox();
			}
			ProcMeshBodySetup->CollisionTraceFlag = bUseComplexAsSimpleCollision ? CTF_UseComplexAsSimple : CTF_UseDefault;
			ProcMeshBodySetup->InvalidatePhysicsData();
		}
	}
	UpdateBounds();
	MarkRenderStateDirty();
	if (bCollisionChanged && IsRegistered())
	{
		UpdateOverlaps();
	}
}

UBodySetup* UProceduralMeshComponent::GetBodySetup()
{
	if (ProcMeshBodySetup == nullptr)
	{
		ProcMeshBodySetup = NewObject<UBodySetup>(this);
		ProcMeshBodySetup->bDoubleSidedGeometry = true;
		SectionsChanged(true);
	}
	return ProcMeshBodySetup;
}

FBoxSphereBounds UProceduralMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!LocalBounds.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
	}
	FBoxSphereBounds Local(LocalBounds);
	Local.BoxExtent *= BoundsScale;
	Local.SphereRadius *= BoundsScale;
	return Local.TransformBy(LocalToWorld);
}

bool UProceduralMeshComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	OutGeometry = FPrimitiveCollisionGeometry();
	const FTransform& T = GetComponentTransform();
	if ((bTraceComplex || bUseComplexAsSimpleCollision) && Collision.IsValid())
	{
		OutGeometry = FPrimitiveCollisionGeometry::MakeTriangleMesh(Collision.Get(), T);
		return true;
	}
	if (bUseComplexAsSimpleCollision || ConvexMeshes.Num() == 0)
	{
		return false;
	}
	// Simple queries: the box around the convex hulls.
	FBox Box(ForceInit);
	for (const TArray<FVector>& Convex : ConvexMeshes)
	{
		for (const FVector& P : Convex)
		{
			Box += P;
		}
	}
	OutGeometry = FPrimitiveCollisionGeometry::MakeBox(Box, T);
	return true;
}

FCollisionShape UProceduralMeshComponent::GetCollisionShape(float Inflation) const
{
	if (!LocalBounds.IsValid)
	{
		return FCollisionShape();
	}
	const FVector Extent = LocalBounds.GetExtent() * GetComponentTransform().GetScale3D().GetAbs() + FVector(Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector::ZeroVector));
}

FPrimitiveSceneProxy* UProceduralMeshComponent::CreateSceneProxy()
{
	ProxyRevision = MeshRevision;
	TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
	for (int32 s = 0; s < ProcMeshSections.Num(); ++s)
	{
		const FProcMeshSection& Section = ProcMeshSections[s];
		if (!Section.bSectionVisible || Section.ProcIndexBuffer.Num() == 0)
		{
			continue;
		}
		const uint32 Base = uint32(Mesh->Positions.Num());
		FRenderMeshSection& Out = Mesh->Sections.AddDefaulted_GetRef();
		Out.MaterialIndex = s;
		Out.FirstIndex = uint32(Mesh->Indices.Num());
		Out.NumTriangles = uint32(Section.ProcIndexBuffer.Num() / 3);
		for (const FProcMeshVertex& V : Section.ProcVertexBuffer)
		{
			Mesh->Positions.Add(FVector3f(V.Position));
			Mesh->Normals.Add(FVector3f(V.Normal));
			Mesh->Tangents.Add(FVector4f(FVector3f(V.Tangent.TangentX), V.Tangent.bFlipTangentY ? -1.f : 1.f));
			Mesh->UVs[0].Add(FVector2f(V.UV0));
			Mesh->Colors.Add(V.Color);
		}
		for (const uint32 I : Section.ProcIndexBuffer)
		{
			Mesh->Indices.Add(Base + I);
		}
	}
	if (Mesh->GetNumTriangles() == 0 || !Mesh->Validate())
	{
		return nullptr;
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	Proxy->SetMeshData(Mesh);
	Proxy->SetMaterials(GetMaterials());
	return Proxy;
}

bool UProceduralMeshComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	if (ProxyRevision != MeshRevision || Proxy.GetNumMaterials() != GetNumMaterials())
	{
		return true;
	}
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		if (Proxy.GetMaterial(i) != GetMaterial(i))
		{
			return true;
		}
	}
	return false;
}

bool UProceduralMeshComponent::GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool InUseAllTriData)
{
	(void)InUseAllTriData;
	if (CollisionData == nullptr)
	{
		return false;
	}
	CollisionData->Vertices.Reset();
	CollisionData->Indices.Reset();
	CollisionData->MaterialIndices.Reset();
	for (int32 s = 0; s < ProcMeshSections.Num(); ++s)
	{
		const FProcMeshSection& Section = ProcMeshSections[s];
		if (!Section.bEnableCollision)
		{
			continue;
		}
		const int32 Base = CollisionData->Vertices.Num();
		for (const FProcMeshVertex& V : Section.ProcVertexBuffer)
		{
			CollisionData->Vertices.Add(FVector3f(V.Position));
		}
		for (int32 t = 0; t + 2 < Section.ProcIndexBuffer.Num(); t += 3)
		{
			CollisionData->Indices.Add(FTriIndices(Base + int32(Section.ProcIndexBuffer[t]), Base + int32(Section.ProcIndexBuffer[t + 1]), Base + int32(Section.ProcIndexBuffer[t + 2])));
			CollisionData->MaterialIndices.Add(uint16(s));
		}
	}
	return CollisionData->Indices.Num() > 0;
}

bool UProceduralMeshComponent::ContainsPhysicsTriMeshData(bool InUseAllTriData) const
{
	(void)InUseAllTriData;
	for (const FProcMeshSection& Section : ProcMeshSections)
	{
		if (Section.bEnableCollision && Section.ProcIndexBuffer.Num() >= 3)
		{
			return true;
		}
	}
	return false;
}

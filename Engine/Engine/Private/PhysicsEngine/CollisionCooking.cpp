#include "PhysicsEngine/CollisionCooking.h"

#include "Collision/TriangleMeshBVH.h"
#include "HAL/IConsoleManager.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "Templates/TypeHash.h"

#include <cstring>
#include <unordered_map>

namespace
{
	TAutoConsoleVariable<int32> CVarEnableMeshClean(TEXT("p.EnableMeshClean"), 1, TEXT("Enable/Disable mesh cleanup during cook."));

	// Exact position key: -0 and 0 are one position.
	struct FPositionKey
	{
		uint32 Bits[3];
		bool operator==(const FPositionKey& O) const { return Bits[0] == O.Bits[0] && Bits[1] == O.Bits[1] && Bits[2] == O.Bits[2]; }
	};
	// Positions come from documents: the core's keyed hash, so that no sender can pick vertices that
	// share a bucket and turn the weld quadratic.
	struct FPositionKeyHash
	{
		size_t operator()(const FPositionKey& K) const { return size_t(UE::Core::KeyedHashOfWords(K.Bits[0], K.Bits[1], K.Bits[2], 0u)); }
	};
	FPositionKey KeyOf(const FVector3f& V)
	{
		FPositionKey K;
		const float C[3] = {V.X == 0.f ? 0.f : V.X, V.Y == 0.f ? 0.f : V.Y, V.Z == 0.f ? 0.f : V.Z};
		std::memcpy(K.Bits, C, sizeof(K.Bits));
		return K;
	}

	bool IsFinite(const FVector3f& V) { return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z); }
}

namespace Chaos
{
	bool VornicIsCollidableTriangle(const FVector3f& A, const FVector3f& B, const FVector3f& C)
	{
		const FVector DA(A.X, A.Y, A.Z), DB(B.X, B.Y, B.Z), DC(C.X, C.Y, C.Z);
		const FVector AB = DB - DA, AC = DC - DA, BC = DC - DB;
		const double K = (AB ^ AC).SizeSquared();
		if (K > 1e-12)
		{
			return true;
		}
		const double L = FMath::Max3(AB.SizeSquared(), AC.SizeSquared(), BC.SizeSquared());
		const double Bound = 1e-6 * L;
		return K > Bound * Bound;
	}

	void CleanTrimesh(TArray<FVector3f>& Vertices, TArray<int32>& Indices, TArray<int32>* OutFaceRemap, TArray<int32>* OutVertexRemap)
	{
		const int32 NumVerts = Vertices.Num();
		if (NumVerts == 0 || Indices.Num() % 3 != 0)
		{
			return;
		}
		for (const int32 I : Indices)
		{
			if (I < 0 || I >= NumVerts)
			{
				return;
			}
		}
		TArray<FVector3f> Welded;
		TArray<int32> VertexRemap;
		VertexRemap.SetNumUninitialized(NumVerts);
		std::unordered_map<FPositionKey, int32, FPositionKeyHash> Seen;
		Seen.reserve(size_t(NumVerts));
		for (int32 v = 0; v < NumVerts; ++v)
		{
			const auto Inserted = Seen.emplace(KeyOf(Vertices[v]), Welded.Num());
			if (Inserted.second)
			{
				Welded.Add(Vertices[v]);
			}
			VertexRemap[v] = Inserted.first->second;
		}
		TArray<int32> Kept;
		TArray<int32> FaceRemap;
		Kept.Reserve(Indices.Num());
		FaceRemap.Reserve(Indices.Num() / 3);
		for (int32 t = 0; t < Indices.Num() / 3; ++t)
		{
			const int32 I0 = VertexRemap[Indices[t * 3]], I1 = VertexRemap[Indices[t * 3 + 1]], I2 = VertexRemap[Indices[t * 3 + 2]];
			if (I0 == I1 || I1 == I2 || I0 == I2 || !VornicIsCollidableTriangle(Welded[I0], Welded[I1], Welded[I2]))
			{
				continue;
			}
			Kept.Append({I0, I1, I2});
			FaceRemap.Add(t);
		}
		Vertices = MoveTemp(Welded);
		Indices = MoveTemp(Kept);
		if (OutFaceRemap)
		{
			*OutFaceRemap = MoveTemp(FaceRemap);
		}
		if (OutVertexRemap)
		{
			*OutVertexRemap = MoveTemp(VertexRemap);
		}
	}

}

namespace Chaos::Cooking
{
	TSharedPtr<FTriangleMeshBVH> BuildTriangleMeshes(const TArray<FVector3f>& InVertices, const TArray<int32>& InIndices, bool bDoubleSided)
	{
		if (InVertices.Num() == 0 || InIndices.Num() < 3)
		{
			return nullptr;
		}
		for (const FVector3f& V : InVertices)
		{
			if (!IsFinite(V))
			{
				return nullptr;
			}
		}
		// Triangles that name a vertex that does not exist are left out; each kept one remembers its
		// source triangle.
		const int32 NumVerts = InVertices.Num();
		TArray<int32> Indices;
		TArray<int32> Source;
		Indices.Reserve(InIndices.Num() - InIndices.Num() % 3);
		Source.Reserve(InIndices.Num() / 3);
		for (int32 t = 0; t < InIndices.Num() / 3; ++t)
		{
			const int32 I0 = InIndices[t * 3], I1 = InIndices[t * 3 + 1], I2 = InIndices[t * 3 + 2];
			if (I0 < 0 || I1 < 0 || I2 < 0 || I0 >= NumVerts || I1 >= NumVerts || I2 >= NumVerts)
			{
				continue;
			}
			Indices.Append({I0, I1, I2});
			Source.Add(t);
		}
		TArray<FVector3f> Vertices = InVertices;
		TArray<int32> FaceRemap;
		if (CVarEnableMeshClean.GetValueOnAnyThread() != 0)
		{
			CleanTrimesh(Vertices, Indices, &FaceRemap);
		}
		TArray<uint32> MeshIndices;
		TArray<int32> MeshSources;
		MeshIndices.Reserve(Indices.Num());
		MeshSources.Reserve(Indices.Num() / 3);
		for (int32 t = 0; t < Indices.Num() / 3; ++t)
		{
			const int32 I0 = Indices[t * 3], I1 = Indices[t * 3 + 1], I2 = Indices[t * 3 + 2];
			if (!VornicIsCollidableTriangle(Vertices[I0], Vertices[I1], Vertices[I2]))
			{
				continue;
			}
			MeshIndices.Append({uint32(I0), uint32(I1), uint32(I2)});
			MeshSources.Add(Source[FaceRemap.Num() > 0 ? FaceRemap[t] : t]);
		}
		TSharedPtr<FTriangleMeshBVH> Mesh = MakeShared<FTriangleMeshBVH>();
		if (!Mesh->Build(Vertices, MeshIndices, &MeshSources))
		{
			return nullptr;
		}
		Mesh->SetCullsBackFaceRaycast(!bDoubleSided);
		return Mesh;
	}

	TSharedPtr<FTriangleMeshBVH> BuildTriangleMeshes(const FTriMeshCollisionData& Data, bool bDoubleSided)
	{
		// Providers give triangles with the engine's winding (front: (B - A) ^ (C - A)); the flip flag
		// is meant for physics back ends with the other winding and changes nothing here.
		TArray<int32> Indices;
		Indices.Reserve(Data.Indices.Num() * 3);
		for (const FTriIndices& T : Data.Indices)
		{
			Indices.Append({T.v0, T.v1, T.v2});
		}
		TSharedPtr<FTriangleMeshBVH> Mesh = BuildTriangleMeshes(Data.Vertices, Indices, bDoubleSided);
		if (Mesh.IsValid())
		{
			// Every stored triangle remembers its source triangle, whose material it keeps.
			Mesh->SetMaterialIndicesBySourceFace(Data.MaterialIndices);
		}
		return Mesh;
	}
}

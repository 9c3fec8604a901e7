#include "Data/VornicGeometry.h"

#include "Misc/App.h"
#include "Misc/LimitSetting.h"
#include "PrimitiveSceneProxy.h"

namespace
{
// Counts come from documents: a table never grows beyond this many entries (a larger one stays empty).
const TLimitSetting<int64> MaxTableEntries(TEXT("VornicDocuments"), TEXT("MaxGeometryTableEntries"), 64ll * 1024 * 1024, 1, MAX_int32);

uint32 CappedCount(uint64 Count)
{
	return Count > uint64(MaxTableEntries.Get()) ? 0u : uint32(Count);
}

FVector3f UnpackNormal(const FVornicPackedNormal& N)
{
	return FVector3f(float(N.X) / 127.f, float(N.Y) / 127.f, float(N.Z) / 127.f);
}
} // namespace

void FVornicPositionTable::Init(uint32 Count, bool /*bKeepCpuCopy*/)
{
	Positions.Reset();
	Positions.SetNumZeroed(int32(CappedCount(Count)));
	bBoundsValid = false;
}

void FVornicPositionTable::InitForWriting(uint32 Count)
{
	Positions.Reset();
	Positions.SetNumUninitialized(int32(CappedCount(Count)));
	bBoundsValid = false;
}

void FVornicPositionTable::UpdateBounds()
{
	bBoundsValid = Positions.Num() > 0;
	BoundsMin = FVector::ZeroVector;
	BoundsMax = FVector::ZeroVector;
	for (int32 Index = 0; Index < Positions.Num(); ++Index)
	{
		const FVector Point(Positions[Index].X, Positions[Index].Y, Positions[Index].Z);
		BoundsMin = Index == 0 ? Point : FVector(FMath::Min(BoundsMin.X, Point.X), FMath::Min(BoundsMin.Y, Point.Y), FMath::Min(BoundsMin.Z, Point.Z));
		BoundsMax = Index == 0 ? Point : FVector(FMath::Max(BoundsMax.X, Point.X), FMath::Max(BoundsMax.Y, Point.Y), FMath::Max(BoundsMax.Z, Point.Z));
	}
}

void FVornicTangentsTable::Init(uint32 Count, bool /*bKeepCpuCopy*/)
{
	const int32 Num = int32(CappedCount(Count));
	TangentX.Reset();
	TangentZ.Reset();
	TangentX.SetNum(Num);
	TangentZ.SetNum(Num);
}

void FVornicTangentsTable::InitForWriting(uint32 Count)
{
	const int32 Num = int32(CappedCount(Count));
	TangentX.Reset();
	TangentZ.Reset();
	TangentX.SetNumUninitialized(Num);
	TangentZ.SetNumUninitialized(Num);
}

bool FVornicUVsTable::Init(uint32 Count, uint32 InChannels, bool /*bKeepCpuCopy*/)
{
	const uint64 Total = uint64(Count) * uint64(InChannels);
	UVs.Reset();
	Channels.Reset();
	NumVertices = 0;
	if (Total > uint64(MaxTableEntries.Get()) || InChannels > 64)
	{
		return false;
	}
	NumVertices = Count;
	UVs.SetNumZeroed(int32(Total));
	Channels.SetNum(int32(InChannels));
	return true;
}

FVector2f FVornicUVsTable::GetUV(uint32 Channel, uint32 Vertex) const
{
	if (Vertex < NumVertices && Channel < uint32(Channels.Num()))
	{
		return UVs[int32(Vertex * uint32(Channels.Num()) + Channel)];
	}
	return FVector2f(0.f, 0.f);
}

void FVornicIndexTable::Init(uint32 Count, bool /*bKeepCpuCopy*/)
{
	Indices.Reset();
	Indices.SetNumZeroed(int32(CappedCount(Count)));
	bInitialised = true;
}

void FVornicIndexTable::InitForWriting(uint32 Count)
{
	Indices.Reset();
	Indices.SetNumUninitialized(int32(CappedCount(Count)));
	bInitialised = true;
}

TSet<uint32> FVornicRigGeometryTable::GetAllVerticesIndex() const
{
	TSet<uint32> Out;
	for (const auto& Pair : WeightsByVertex)
	{
		Out.Add(Pair.Key);
	}
	return Out;
}

void FVornicMorphingTarget::SetMorphingTargetData(uint32 InIndex, double InWeight, TArray<FVornicMorphDelta>&& InDeltas)
{
	Index = InIndex;
	Weight = InWeight;
	Deltas = MoveTemp(InDeltas);
}

void FVornicMorphingTarget::UpdateWeight(double InWeight)
{
	Weight = InWeight;
	if (OnWeightChanged)
	{
		OnWeightChanged(Index, Weight);
	}
}

FVornicMorphingTarget* FVornicMorphingTable::GetMorphTarget(uint32 Index) const
{
	const TSharedPtr<FVornicMorphingTarget>* Found = TargetsByIndex.Find(Index);
	return Found ? Found->Get() : nullptr;
}

namespace
{
// The engine's face normal of a triangle: front faces wind clockwise seen from the front, so in the
// engine's left-handed frame (B - A) ^ (C - A) points to the front (the side the renderer draws).
FVector FaceNormal(const FVornicPositionTable& Positions, uint32 A, uint32 B, uint32 C)
{
	const FVector P0(Positions[A]);
	const FVector P1(Positions[B]);
	const FVector P2(Positions[C]);
	return FVector::CrossProduct(P1 - P0, P2 - P0);
}

FVector VertexNormal(const FVornicTangentsTable& Tangents, uint32 Vertex)
{
	const FVornicPackedNormal& N = Tangents[Vertex];
	return FVector(N.X, N.Y, N.Z);
}

FVornicPackedNormal Negated(const FVornicPackedNormal& N)
{
	auto Flip = [](int8 V) { return int8(V == -128 ? 127 : -V); };
	return FVornicPackedNormal{Flip(N.X), Flip(N.Y), Flip(N.Z), 127};
}
} // namespace

void FVornicGeometry::FixedFlipedNormals(FVornicPositionTable* Positions, FVornicTangentsTable* Tangents, FVornicIndexTable* Indices)
{
	if (!Positions || !Tangents || !Indices || Indices->GetNumIndices() < 3 || Tangents->GetNumVertices() == 0)
	{
		return;
	}
	const uint32 NumVertices = FMath::Min(Positions->GetNumVertices(), Tangents->GetNumVertices());
	const uint32 NumTriangles = Indices->GetNumIndices() / 3;
	auto TriangleOk = [&](uint32 T, uint32 (&Out)[3]) {
		for (uint32 C = 0; C < 3; ++C)
		{
			Out[C] = (*Indices)[T * 3 + C];
			if (Out[C] >= NumVertices)
			{
				return false;
			}
		}
		return true;
	};
	// +1 the normals of a sample face agree with its winding, -1 they do not, 0 it cannot tell.
	auto Vote = [&](uint32 T) {
		uint32 V[3];
		if (!TriangleOk(T, V))
		{
			return 0;
		}
		const FVector Face = FaceNormal(*Positions, V[0], V[1], V[2]);
		const double Dot = FVector::DotProduct(Face, VertexNormal(*Tangents, V[0]) + VertexNormal(*Tangents, V[1]) + VertexNormal(*Tangents, V[2]));
		return Dot > 0.0 ? 1 : (Dot < 0.0 ? -1 : 0);
	};
	const int32 Votes[3] = {Vote(0), Vote(NumTriangles / 2), Vote(NumTriangles - 1)};
	if (Votes[0] >= 0 && Votes[1] >= 0 && Votes[2] >= 0)
	{
		return;
	}
	if (Votes[0] < 0 && Votes[1] < 0 && Votes[2] < 0)
	{
		for (uint32 Vertex = 0; Vertex < Tangents->GetNumVertices(); ++Vertex)
		{
			Tangents->SetTangent(Vertex, Negated((*Tangents)[Vertex]), Tangents->GetTangentX(Vertex));
		}
		return;
	}
	// Mixed: every vertex normal is compared with the faces around it.
	TArray<FVector> FaceSums;
	FaceSums.SetNumZeroed(int32(NumVertices));
	for (uint32 T = 0; T < NumTriangles; ++T)
	{
		uint32 V[3];
		if (!TriangleOk(T, V))
		{
			continue;
		}
		const FVector Face = FaceNormal(*Positions, V[0], V[1], V[2]);
		for (uint32 C = 0; C < 3; ++C)
		{
			FaceSums[int32(V[C])] += Face;
		}
	}
	for (uint32 Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		if (FVector::DotProduct(FaceSums[int32(Vertex)], VertexNormal(*Tangents, Vertex)) < 0.0)
		{
			Tangents->SetTangent(Vertex, Negated((*Tangents)[Vertex]), Tangents->GetTangentX(Vertex));
		}
	}
}

void FVornicGeometry::GenerateZeroNormals(FVornicTangentsTable* Tangents, int32 Count)
{
	if (!Tangents || Count < 0)
	{
		return;
	}
	Tangents->Init(uint32(Count));
	const FVornicPackedNormal TangentX{0, 127, 0, 127};
	const FVornicPackedNormal TangentZ{0, 0, 127, 127};
	for (uint32 Index = 0; Index < Tangents->GetNumVertices(); ++Index)
	{
		Tangents->SetTangent(Index, TangentZ, TangentX);
	}
}

void FVornicGeometry::GenerateZeroUVs(int32 Channel, FVornicUVsTable* UVs)
{
	if (!UVs || Channel < 0)
	{
		return;
	}
	for (uint32 Vertex = 0; Vertex < UVs->GetNumVertices(); ++Vertex)
	{
		UVs->SetUV(uint32(Channel), Vertex, FVector2f(0.f, 0.f));
	}
}

void FVornicGeometry::InitVertexFactory()
{
	if (FApp::CanEverRender())
	{
		BuildVertexFactory();
	}
}

const TSharedPtr<const FRenderMeshData>& FVornicGeometry::GetOrBuildVertexFactory()
{
	if (!bVertexFactoryBuilt)
	{
		BuildVertexFactory();
	}
	return VertexFactory;
}

void FVornicGeometry::BuildVertexFactory()
{
	bVertexFactoryBuilt = true;
	VertexFactory.Reset();
	if (PositionTable)
	{
		PositionTable->InitRHI();
	}
	if (TangentsTable)
	{
		TangentsTable->InitRHI();
	}
	if (UVsTable)
	{
		UVsTable->InitRHI();
	}
	if (IndexTable)
	{
		IndexTable->InitRHI();
	}
	if (!IsValidGeometry())
	{
		return;
	}
	const uint32 NumVertices = GetNumVertices();
	const uint32 NumIndices = GetNumIndices() - GetNumIndices() % 3;
	if (NumVertices > uint32(FRenderMeshData::MaxVertices) || NumIndices > uint32(FRenderMeshData::MaxIndices))
	{
		return;
	}
	TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
	Mesh->Positions.Reserve(NumVertices);
	for (uint32 Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		Mesh->Positions.Add((*PositionTable)[Vertex]);
	}
	if (TangentsTable && TangentsTable->GetNumVertices() == NumVertices)
	{
		Mesh->Normals.Reserve(NumVertices);
		for (uint32 Vertex = 0; Vertex < NumVertices; ++Vertex)
		{
			Mesh->Normals.Add(UnpackNormal((*TangentsTable)[Vertex]).GetSafeNormal(1e-8f, FVector3f(0.f, 0.f, 1.f)));
		}
	}
	if (UVsTable && UVsTable->GetNumVertices() == NumVertices)
	{
		const uint32 Channels = FMath::Min<uint32>(UVsTable->GetNumChannels(), FRenderMeshData::MaxUVChannels);
		for (uint32 Channel = 0; Channel < Channels; ++Channel)
		{
			Mesh->UVs[Channel].Reserve(NumVertices);
			for (uint32 Vertex = 0; Vertex < NumVertices; ++Vertex)
			{
				Mesh->UVs[Channel].Add(UVsTable->GetUV(Channel, Vertex));
			}
		}
	}
	// Triangles with an index outside the vertex table are dropped (the document is outside input).
	const FVornicIndexTable& Indices = *IndexTable;
	Mesh->Indices.Reserve(NumIndices);
	for (uint32 First = 0; First < NumIndices; First += 3)
	{
		const uint32 A = Indices[First], B = Indices[First + 1], C = Indices[First + 2];
		if (A < NumVertices && B < NumVertices && C < NumVertices)
		{
			Mesh->Indices.Append({A, B, C});
		}
	}
	if (!Mesh->Indices.IsEmpty() && Mesh->Validate())
	{
		VertexFactory = MoveTemp(Mesh);
	}
}

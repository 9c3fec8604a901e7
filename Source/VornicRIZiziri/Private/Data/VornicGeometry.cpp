#include "Data/VornicGeometry.h"

namespace
{
// Counts come from documents: a table never grows beyond this many entries.
constexpr uint64 MaxTableEntries = 64ull * 1024 * 1024;

uint32 CappedCount(uint64 Count)
{
	return Count > MaxTableEntries ? 0u : uint32(Count);
}
} // namespace

void FVornicPositionTable::Init(uint32 Count, bool /*bKeepCpuCopy*/)
{
	Positions.Reset();
	Positions.SetNumZeroed(int32(CappedCount(Count)));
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

void FVornicTangentsTable::SetTangent(uint32 Index, const FVornicPackedNormal& InTangentZ, const FVornicPackedNormal& InTangentX)
{
	if (Index < uint32(TangentZ.Num()))
	{
		TangentZ[int32(Index)] = InTangentZ;
		TangentX[int32(Index)] = InTangentX;
	}
}

bool FVornicUVsTable::Init(uint32 Count, uint32 InChannels, bool /*bKeepCpuCopy*/)
{
	const uint64 Total = uint64(Count) * uint64(InChannels);
	UVs.Reset();
	Channels.Reset();
	NumVertices = 0;
	if (Total > MaxTableEntries || InChannels > 64)
	{
		return false;
	}
	NumVertices = Count;
	UVs.SetNumZeroed(int32(Total));
	Channels.SetNum(int32(InChannels));
	return true;
}

void FVornicUVsTable::SetUV(uint32 Channel, uint32 Vertex, FVector2f UV)
{
	if (Vertex < NumVertices && Channel < uint32(Channels.Num()))
	{
		UVs[int32(Vertex * uint32(Channels.Num()) + Channel)] = UV;
	}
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

void FVornicRigGeometryTable::SetWeight(uint32 Vertex, const FVornicGUID& Joint, double Weight)
{
	Weights.FindOrAdd(Vertex).Add(Joint, Weight);
}

TSet<uint32> FVornicRigGeometryTable::GetAllVerticesIndex() const
{
	TSet<uint32> Out;
	for (const auto& Pair : Weights)
	{
		if (Pair.Value.Num() > 0)
		{
			Out.Add(Pair.Key);
		}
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

void FVornicMorphingTable::AddMorphTarget(const TSharedPtr<FVornicMorphingTarget>& Target)
{
	if (Target)
	{
		Targets.Add(Target->GetIndex(), Target);
	}
}

FVornicMorphingTarget* FVornicMorphingTable::GetMorphTarget(uint32 Index) const
{
	const TSharedPtr<FVornicMorphingTarget>* Found = Targets.Find(Index);
	return Found ? Found->Get() : nullptr;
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

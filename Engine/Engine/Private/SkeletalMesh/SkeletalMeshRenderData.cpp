#include "Rendering/SkeletalMeshRenderData.h"

#include "Animation/MorphTarget.h"

// ---- FDuplicatedVerticesBuffer

void FDuplicatedVerticesBuffer::Init(uint32 InNumVertices, const TMap<int32, TArray<int32>>& InOverlappingVertices)
{
	NumVertices = InNumVertices;
	DupVertData.Reset();
	DupVertIndexData.Reset();
	DupVertIndexData.SetNumZeroed(int32(InNumVertices) * 2);
	for (uint32 v = 0; v < InNumVertices; ++v)
	{
		DupVertIndexData[int32(v) * 2] = uint32(DupVertData.Num());
		if (const TArray<int32>* Overlaps = InOverlappingVertices.Find(int32(v)))
		{
			for (const int32 Other : *Overlaps)
			{
				DupVertData.Add(uint32(Other));
			}
			DupVertIndexData[int32(v) * 2 + 1] = uint32(Overlaps->Num());
		}
	}
}

// ---- FMultiSizeIndexContainer

void FMultiSizeIndexContainer::CreateIndexBuffer(uint8 InDataTypeSize)
{
	DataTypeSize = InDataTypeSize == 2 ? 2 : 4;
	Buffer.Empty();
	bCreated = true;
}

void FMultiSizeIndexContainer::RebuildIndexBuffer(uint8 InDataTypeSize, const TArray<uint32>& NewArray)
{
	CreateIndexBuffer(InDataTypeSize);
	Buffer.SetArray(NewArray);
}

// ---- FSkeletalMeshLODRenderData

uint32 FSkeletalMeshLODRenderData::GetTotalFaces() const
{
	uint32 Total = 0;
	for (const FSkelMeshRenderSection& Section : RenderSections)
	{
		Total += Section.NumTriangles;
	}
	return Total;
}

void FSkeletalMeshLODRenderData::GetSectionFromVertexIndex(int32 InVertIndex, int32& OutSectionIndex, int32& OutVertIndex) const
{
	OutSectionIndex = 0;
	OutVertIndex = 0;
	for (int32 i = 0; i < RenderSections.Num(); ++i)
	{
		const FSkelMeshRenderSection& S = RenderSections[i];
		if (uint32(InVertIndex) >= S.BaseVertexIndex && uint32(InVertIndex) < S.BaseVertexIndex + S.NumVertices)
		{
			OutSectionIndex = i;
			OutVertIndex = InVertIndex - int32(S.BaseVertexIndex);
			return;
		}
	}
}

bool FSkeletalMeshLODRenderData::IsConsistent(int32 NumRefBones, FString* OutProblem) const
{
	auto Fail = [OutProblem](const FString& Text)
	{
		if (OutProblem)
		{
			*OutProblem = Text;
		}
		return false;
	};
	const uint32 NumVerts = GetNumVertices();
	if (NumVerts == 0)
	{
		return Fail(TEXT("no vertices"));
	}
	if (StaticVertexBuffers.StaticMeshVertexBuffer.GetNumVertices() != 0 && StaticVertexBuffers.StaticMeshVertexBuffer.GetNumVertices() != NumVerts)
	{
		return Fail(TEXT("tangent stream size differs from the position stream"));
	}
	if (StaticVertexBuffers.ColorVertexBuffer.GetNumVertices() != 0 && StaticVertexBuffers.ColorVertexBuffer.GetNumVertices() != NumVerts)
	{
		return Fail(TEXT("colour stream size differs from the position stream"));
	}
	if (SkinWeightVertexBuffer.GetNumVertices() != NumVerts)
	{
		return Fail(TEXT("skin weights do not cover every vertex"));
	}
	for (uint32 v = 0; v < NumVerts; ++v)
	{
		const FVector3f& P = StaticVertexBuffers.PositionVertexBuffer.VertexPosition(v);
		if (!FMath::IsFinite(P.X) || !FMath::IsFinite(P.Y) || !FMath::IsFinite(P.Z))
		{
			return Fail(TEXT("a vertex position is not finite"));
		}
	}
	const FSkeletalMeshIndexBuffer* Indices = MultiSizeIndexContainer.GetIndexBuffer();
	if (Indices == nullptr || Indices->Num() == 0 || Indices->Num() % 3 != 0)
	{
		return Fail(TEXT("the index list is missing or not whole triangles"));
	}
	if (RenderSections.Num() == 0)
	{
		return Fail(TEXT("no render sections"));
	}
	const uint32 NumIndices = uint32(Indices->Num());
	const uint32 MaxInfluences = SkinWeightVertexBuffer.GetMaxBoneInfluences();
	for (const FSkelMeshRenderSection& S : RenderSections)
	{
		if (uint64(S.BaseIndex) + uint64(S.NumTriangles) * 3 > NumIndices)
		{
			return Fail(TEXT("a section's triangles lie outside the index list"));
		}
		if (uint64(S.BaseVertexIndex) + uint64(S.NumVertices) > NumVerts)
		{
			return Fail(TEXT("a section's vertices lie outside the vertex streams"));
		}
		if (S.BoneMap.Num() == 0)
		{
			return Fail(TEXT("a section without bones"));
		}
		for (const FBoneIndexType Bone : S.BoneMap)
		{
			if (int32(Bone) >= NumRefBones)
			{
				return Fail(TEXT("a section names a bone the skeleton lacks"));
			}
		}
		for (uint32 i = 0; i < S.NumTriangles * 3; ++i)
		{
			if (Indices->Get(S.BaseIndex + i) >= NumVerts)
			{
				return Fail(TEXT("an index is out of range"));
			}
		}
		for (uint32 v = S.BaseVertexIndex; v < S.BaseVertexIndex + S.NumVertices; ++v)
		{
			const FSkinWeightInfo& W = SkinWeightVertexBuffer.GetWeightData()[int32(v)];
			for (uint32 k = 0; k < MaxInfluences; ++k)
			{
				if (W.InfluenceWeights[k] != 0 && int32(W.InfluenceBones[k]) >= S.BoneMap.Num())
				{
					return Fail(TEXT("a skin weight names a bone outside its section's bone map"));
				}
			}
		}
	}
	return true;
}

// ---- FSkeletalMeshRenderData

int32 FSkeletalMeshRenderData::GetFirstValidLODIdx(int32 MinLODIdx) const
{
	for (int32 i = FMath::Max(0, MinLODIdx); i < LODRenderData.Num(); ++i)
	{
		if (LODRenderData[i].GetNumVertices() > 0)
		{
			return i;
		}
	}
	return INDEX_NONE;
}

int32 FSkeletalMeshRenderData::GetMaxBonesPerSection() const
{
	int32 Max = 0;
	for (const FSkeletalMeshLODRenderData& LOD : LODRenderData)
	{
		for (const FSkelMeshRenderSection& S : LOD.RenderSections)
		{
			Max = FMath::Max(Max, S.BoneMap.Num());
		}
	}
	return Max;
}

// ---- UMorphTarget

const FMorphTargetDelta* UMorphTarget::GetMorphTargetDelta(int32 LODIndex, int32& OutNumDeltas) const
{
	if (MorphLODModels.IsValidIndex(LODIndex))
	{
		OutNumDeltas = MorphLODModels[LODIndex].Vertices.Num();
		return OutNumDeltas > 0 ? MorphLODModels[LODIndex].Vertices.GetData() : nullptr;
	}
	OutNumDeltas = 0;
	return nullptr;
}

bool UMorphTarget::HasValidData() const
{
	for (const FMorphTargetLODModel& Model : MorphLODModels)
	{
		if (Model.Vertices.Num() > 0)
		{
			return true;
		}
	}
	return false;
}

// One level of detail of a skeletal mesh: vertex streams, indices, render sections with their bone
// maps, and skin weights. Kept on the CPU; the renderer and the CPU skinning read it.
#pragma once

#include "CoreMinimal.h"
#include "BoneIndices.h"
#include "Rendering/SkinWeightVertexBuffer.h"
#include "Rendering/StaticMeshVertexBuffers.h"

// Vertices that share a position with others (kept for tools; filled empty here).
class ENGINE_API FDuplicatedVerticesBuffer
{
public:
	void Init(uint32 InNumVertices, const TMap<int32, TArray<int32>>& InOverlappingVertices);
	uint32 GetNumVertices() const { return NumVertices; }
	const TArray<uint32>& GetDupVertData() const { return DupVertData; }

private:
	uint32 NumVertices = 0;
	TArray<uint32> DupVertData;
	TArray<uint32> DupVertIndexData;
};

// A run of triangles drawn with one material, skinned by the bones of its bone map.
struct ENGINE_API FSkelMeshRenderSection
{
	uint16 MaterialIndex = 0;
	uint32 BaseIndex = 0;
	uint32 NumTriangles = 0;
	bool bRecomputeTangent = false;
	bool bCastShadow = true;
	bool bVisibleInRayTracing = true;
	bool bDisabled = false;
	int32 CorrespondClothAssetIndex = INDEX_NONE;
	uint32 BaseVertexIndex = 0;
	uint32 NumVertices = 0;
	int32 MaxBoneInfluences = 4;
	// Skin-weight bone index i names reference-skeleton bone BoneMap[i].
	TArray<FBoneIndexType> BoneMap;
	FDuplicatedVerticesBuffer DuplicatedVerticesBuffer;

	uint32 GetNumVertices() const { return NumVertices; }
	uint32 GetVertexBufferIndex() const { return BaseVertexIndex; }
};

// The index list of a level of detail, 16- or 32-bit.
class ENGINE_API FSkeletalMeshIndexBuffer
{
public:
	int32 Num() const { return Indices.Num(); }
	uint32 Get(uint32 Index) const { return Indices[int32(Index)]; }
	void AddItem(uint32 Value) { Indices.Add(Value); }
	void Insert(int32 At, int32 Count) { Indices.InsertZeroed(At, Count); }
	void Empty(int32 Slack = 0) { Indices.Empty(Slack); }
	void GetArray(TArray<uint32>& Out) const { Out = Indices; }
	void SetArray(const TArray<uint32>& In) { Indices = In; }
	const TArray<uint32>& GetData() const { return Indices; }

private:
	TArray<uint32> Indices;
};

class ENGINE_API FMultiSizeIndexContainer
{
public:
	// DataTypeSize 2 or 4 (bytes per index).
	void CreateIndexBuffer(uint8 InDataTypeSize);
	void RebuildIndexBuffer(uint8 InDataTypeSize, const TArray<uint32>& NewArray);
	bool IsIndexBufferValid() const { return bCreated; }
	uint8 GetDataTypeSize() const { return DataTypeSize; }
	FSkeletalMeshIndexBuffer* GetIndexBuffer() { return bCreated ? &Buffer : nullptr; }
	const FSkeletalMeshIndexBuffer* GetIndexBuffer() const { return bCreated ? &Buffer : nullptr; }
	void GetIndexBuffer(TArray<uint32>& OutArray) const { Buffer.GetArray(OutArray); }

private:
	FSkeletalMeshIndexBuffer Buffer;
	uint8 DataTypeSize = 4;
	bool bCreated = false;
};

class ENGINE_API FSkeletalMeshLODRenderData
{
public:
	TArray<FSkelMeshRenderSection> RenderSections;
	FMultiSizeIndexContainer MultiSizeIndexContainer;
	FStaticMeshVertexBuffers StaticVertexBuffers;
	FSkinWeightVertexBuffer SkinWeightVertexBuffer;
	// Bones any section uses, sorted, and the bones the level needs (with their parents).
	TArray<FBoneIndexType> ActiveBoneIndices;
	TArray<FBoneIndexType> RequiredBones;
	float MaxDeviation = 0.f;

	uint32 GetNumVertices() const { return StaticVertexBuffers.PositionVertexBuffer.GetNumVertices(); }
	uint32 GetTotalFaces() const;
	uint32 GetNumTexCoords() const { return StaticVertexBuffers.StaticMeshVertexBuffer.GetNumTexCoords(); }
	FSkinWeightVertexBuffer* GetSkinWeightVertexBuffer() { return &SkinWeightVertexBuffer; }
	const FSkinWeightVertexBuffer* GetSkinWeightVertexBuffer() const { return &SkinWeightVertexBuffer; }
	// The section and the vertex's index inside it for a vertex of the whole level.
	void GetSectionFromVertexIndex(int32 InVertIndex, int32& OutSectionIndex, int32& OutVertIndex) const;
	// Whether the level's streams, index list and sections agree (sizes, ranges, bone maps).
	bool IsConsistent(int32 NumRefBones, FString* OutProblem = nullptr) const;
};

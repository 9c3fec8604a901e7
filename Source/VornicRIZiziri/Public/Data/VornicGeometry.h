// The plain mesh data the reader makes for each 3D object: position, tangent, UV and index tables,
// rig weights and morph targets, and the geometry that holds them. Buffers are CPU arrays here.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Templates/Function.h"

class FVornicSkeletonTable;
struct FRenderMeshData;

// Position table (entity type 30): one float triple a vertex and the bounding box of the positions.
class VORNICRIZIZIRI_API FVornicPositionTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 30; }
	void Init(uint32 Count, bool bKeepCpuCopy = true);
	// As Init, but the entries are left unset: for a caller that writes every one.
	void InitForWriting(uint32 Count);
	uint32 GetNumVertices() const { return uint32(Positions.Num()); }
	// No bounds check: callers stay below the vertex count.
	FVector3f& operator[](uint32 Index) { return Positions.GetData()[Index]; }
	const FVector3f& operator[](uint32 Index) const { return Positions.GetData()[Index]; }
	// Recomputes the bounding box from the positions.
	void UpdateBounds();
	void InitRHI() {}

	FVector BoundsMin = FVector::ZeroVector;
	FVector BoundsMax = FVector::ZeroVector;
	bool bBoundsValid = false;

private:
	TArray<FVector3f> Positions;
};

// Packed normal: four signed bytes, each component scaled by 127.
struct FVornicPackedNormal
{
	int8 X = 0;
	int8 Y = 0;
	int8 Z = 0;
	int8 W = 127;
};

// Tangent table (entity type 33): per vertex tangent X, then tangent Z (the normal).
class VORNICRIZIZIRI_API FVornicTangentsTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 33; }
	void Init(uint32 Count, bool bKeepCpuCopy = true);
	// As Init, but the entries are left unset: for a caller that writes every one.
	void InitForWriting(uint32 Count);
	uint32 GetNumVertices() const { return uint32(TangentZ.Num()); }
	void SetTangent(uint32 Index, const FVornicPackedNormal& InTangentZ, const FVornicPackedNormal& InTangentX)
	{
		if (Index < uint32(TangentZ.Num()))
		{
			TangentZ.GetData()[Index] = InTangentZ;
			TangentX.GetData()[Index] = InTangentX;
		}
	}
	// The packed tangent Z (the normal) of a vertex; no bounds check.
	const FVornicPackedNormal& operator[](uint32 Index) const { return TangentZ.GetData()[Index]; }
	const FVornicPackedNormal& GetTangentX(uint32 Index) const { return TangentX.GetData()[Index]; }
	void InitRHI() {}

	bool bNormalsFixPending = true;

private:
	TArray<FVornicPackedNormal> TangentX;
	TArray<FVornicPackedNormal> TangentZ;
};

struct FVornicUVsChannelInfo
{
	FString Name;
	FVornicGUID Guid;
};

// UV table (entity type 31): per vertex one float pair per channel, interleaved by vertex.
class VORNICRIZIZIRI_API FVornicUVsTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 31; }
	// Every pair starts at (0, 0); false when Count x Channels is too large.
	bool Init(uint32 Count, uint32 Channels, bool bKeepCpuCopy = true);
	uint32 GetNumVertices() const { return NumVertices; }
	uint32 GetNumChannels() const { return uint32(Channels.Num()); }
	// Ignores a vertex or channel out of range.
	void SetUV(uint32 Channel, uint32 Vertex, FVector2f UV)
	{
		if (Vertex < NumVertices && Channel < uint32(Channels.Num()))
		{
			UVs.GetData()[size_t(Vertex) * size_t(Channels.Num()) + Channel] = UV;
		}
	}
	// (0, 0) out of range.
	FVector2f GetUV(uint32 Channel, uint32 Vertex) const;
	// The channel's record; callers stay below the channel count.
	FVornicUVsChannelInfo& GetChannelInfo(int32 Channel) { return Channels[Channel]; }
	void InitRHI() {}

private:
	uint32 NumVertices = 0;
	TArray<FVector2f> UVs;
	TArray<FVornicUVsChannelInfo> Channels;
};

// Index table (entity type 32): 32-bit triangle indices.
class VORNICRIZIZIRI_API FVornicIndexTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 32; }
	void Init(uint32 Count, bool bKeepCpuCopy = true);
	// As Init, but the entries are left unset: for a caller that writes every one.
	void InitForWriting(uint32 Count);
	uint32 GetNumIndices() const { return uint32(Indices.Num()); }
	// The index buffer; null before Init.
	const TArray<uint32>* GetBuffer() const { return bInitialised ? &Indices : nullptr; }
	// No bounds check: callers stay below the count.
	uint32& operator[](uint32 Index) { return Indices.GetData()[Index]; }
	uint32 operator[](uint32 Index) const { return Indices.GetData()[Index]; }
	void InitRHI() {}

private:
	TArray<uint32> Indices;
	bool bInitialised = false;
};

// Per-vertex joint weights of a rigged mesh (entity type 36). Within a vertex the joints are kept in
// the order they were given (the reader gives them largest weight first).
class VORNICRIZIZIRI_API FVornicRigGeometryTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 36; }
	// Stores the weights of the vertex, replacing what it had.
	void AddWeightsForVertex(uint32 Vertex, TMap<FVornicGUID, double>&& InWeights) { WeightsByVertex.Add(Vertex, MoveTemp(InWeights)); }
	// Every vertex index that has an entry, also one with no joints.
	TSet<uint32> GetAllVerticesIndex() const;
	// The vertex's joint weights, null when it has no entry.
	const TMap<FVornicGUID, double>* GetWeightsForVertex(uint32 Vertex) const { return WeightsByVertex.Find(Vertex); }

private:
	TMap<uint32, TMap<FVornicGUID, double>> WeightsByVertex;
};

// One vertex move of a morph target.
struct FVornicMorphDelta
{
	FVector3f PositionDelta = FVector3f::ZeroVector;
	FVector3f TangentZDelta = FVector3f::ZeroVector;
	uint32 SourceIdx = 0;
};

// One morph target (entity type 40).
class VORNICRIZIZIRI_API FVornicMorphingTarget : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 40; }
	void SetMorphingTargetData(uint32 InIndex, double InWeight, TArray<FVornicMorphDelta>&& InDeltas);
	// Stores the weight and tells the bound listener (index, weight).
	void UpdateWeight(double InWeight);
	const TArray<FVornicMorphDelta>& GetMorphTargetDeltas() const { return Deltas; }
	uint32 GetIndex() const { return Index; }
	double GetWeight() const { return Weight; }

	TFunction<void(uint32, double)> OnWeightChanged;

private:
	uint32 Index = 0;
	double Weight = 0.0;
	TArray<FVornicMorphDelta> Deltas;
};

// The morph targets of a mesh by target index.
class VORNICRIZIZIRI_API FVornicMorphingTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 39; }
	// Stores the target under the index, replacing.
	void AddMorphTarget(uint32 Index, const TSharedPtr<FVornicMorphingTarget>& Target) { TargetsByIndex.Add(Index, Target); }
	// The target of the index; null when the index is absent or holds no target.
	FVornicMorphingTarget* GetMorphTarget(uint32 Index) const;
	int32 GetNumMorphTargets() const { return TargetsByIndex.Num(); }

private:
	TMap<uint32, TSharedPtr<FVornicMorphingTarget>> TargetsByIndex;
};

// The geometry of one mesh section: shared tables, each null when absent.
class VORNICRIZIZIRI_API FVornicGeometry : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 35; }

	// The position table's vertex count, 0 without one.
	uint32 GetNumVertices() const { return PositionTable ? PositionTable->GetNumVertices() : 0; }
	// The index table's entry count (three per triangle), 0 without one.
	uint32 GetNumIndices() const { return IndexTable ? IndexTable->GetNumIndices() : 0; }
	// True when position and index tables exist and neither is empty.
	bool IsValidGeometry() const { return GetNumVertices() > 0 && GetNumIndices() > 0; }

	// Makes the vertex normals (tangent Z) agree with the winding of the triangles, judged on the first,
	// middle and last triangle: when all three agree nothing changes, when none does every normal is
	// negated, otherwise each vertex normal that points against the faces around it is negated.
	// Nothing without tangents or with fewer than 3 indices; indices outside the tables are skipped.
	static void FixedFlipedNormals(FVornicPositionTable* Positions, FVornicTangentsTable* Tangents, FVornicIndexTable* Indices);
	// Gives every vertex the default basis: tangent X (0, 127, 0, 127), tangent Z (0, 0, 127, 127).
	static void GenerateZeroNormals(FVornicTangentsTable* Tangents, int32 Count);
	// Sets every UV of the channel to (0, 0).
	static void GenerateZeroUVs(int32 Channel, FVornicUVsTable* UVs);

	// Builds the vertex factory the renderer draws this geometry with (positions, normals, the UV
	// channels and the triangles whose indices stay inside the vertex table) and starts the render
	// resources of its tables. The reader calls it once the tables are attached; whoever changes the
	// tables afterwards calls it again. A process that never draws (a server, -nullrhi) builds
	// nothing here.
	void InitVertexFactory();
	// The vertex factory; null before it is built and for a geometry that cannot be drawn.
	const TSharedPtr<const FRenderMeshData>& GetVertexFactory() const { return VertexFactory; }
	// For the renderer: the vertex factory, built now when it never was.
	const TSharedPtr<const FRenderMeshData>& GetOrBuildVertexFactory();

	TSharedPtr<FVornicPositionTable> PositionTable;
	TSharedPtr<FVornicTangentsTable> TangentsTable;
	TSharedPtr<FVornicUVsTable> UVsTable;
	TSharedPtr<FVornicIndexTable> IndexTable;
	TSharedPtr<FVornicRigGeometryTable> RigGeometryTable;
	// The rig's skeleton (shared by every mesh of the rig).
	TSharedPtr<FVornicSkeletonTable> SkeletonTable;
	TSharedPtr<FVornicMorphingTable> MorphingTable;
	FBox LocalBox = FBox(ForceInit);
	// The simple collision shapes of the mesh, when it has them.
	TSharedPtr<class FVornicPhysicsCollisionTable> PhysicsCollisionTable;

private:
	void BuildVertexFactory();

	TSharedPtr<const FRenderMeshData> VertexFactory;
	bool bVertexFactoryBuilt = false;
};

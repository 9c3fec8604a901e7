// UStaticMeshDescription: a mesh built element by element at run time: vertices (positions),
// vertex instances (a vertex seen from one corner, with normal, UVs and colour), triangles and
// polygons (fans of triangles) in polygon groups, one group per material section. A static mesh is
// built from one description per level of detail (UStaticMesh::BuildFromStaticMeshDescriptions).
#pragma once

#include "CoreMinimal.h"
#include "MeshTypes.h"
#include "UObject/Object.h"
#include "StaticMeshDescription.generated.h"

class UStaticMesh;

UCLASS(BlueprintType)
class ENGINE_API UStaticMeshDescription : public UObject
{
	GENERATED_BODY()
public:
	// Vertices ---------------------------------------------------------------------------------------

	FVertexID CreateVertex();
	void SetVertexPosition(FVertexID VertexID, const FVector& Position);
	FVector GetVertexPosition(FVertexID VertexID) const;
	bool IsVertexValid(FVertexID VertexID) const { return Vertices.IsValidIndex(VertexID.GetValue()); }
	int32 GetVertexCount() const { return Vertices.Num(); }

	// Vertex instances ------------------------------------------------------------------------------

	// Invalid for a vertex that does not exist.
	FVertexInstanceID CreateVertexInstance(FVertexID VertexID);
	bool IsVertexInstanceValid(FVertexInstanceID ID) const { return Instances.IsValidIndex(ID.GetValue()); }
	FVertexID GetVertexInstanceVertex(FVertexInstanceID ID) const;
	void SetVertexInstanceNormal(FVertexInstanceID ID, const FVector& Normal);
	void SetVertexInstanceUV(FVertexInstanceID ID, const FVector2D& UV, int32 UVIndex = 0);
	void SetVertexInstanceColor(FVertexInstanceID ID, const FVector4& Color);
	int32 GetVertexInstanceCount() const { return Instances.Num(); }
	void SetNumUVChannels(int32 NumUVChannels) { NumUVs = FMath::Clamp(NumUVChannels, 1, MaxUVChannels); }
	int32 GetNumUVChannels() const { return NumUVs; }

	// Polygon groups -----------------------------------------------------------------------------------

	FPolygonGroupID CreatePolygonGroup();
	bool IsPolygonGroupValid(FPolygonGroupID ID) const { return Groups.IsValidIndex(ID.GetValue()); }
	void SetPolygonGroupMaterialSlotName(FPolygonGroupID ID, const FName& SlotName);
	FName GetPolygonGroupMaterialSlotName(FPolygonGroupID ID) const;
	int32 GetPolygonGroupCount() const { return Groups.Num(); }

	// Triangles and polygons ----------------------------------------------------------------------------

	// Invalid (and nothing added) unless the group and three distinct vertex instances exist.
	FTriangleID CreateTriangle(FPolygonGroupID PolygonGroupID, const TArray<FVertexInstanceID>& VertexInstanceIDs);
	// A convex polygon of three or more corners, as a fan of triangles from its first corner.
	FPolygonID CreatePolygon(FPolygonGroupID PolygonGroupID, const TArray<FVertexInstanceID>& VertexInstanceIDs);
	int32 GetTriangleCount() const { return Triangles.Num(); }
	int32 GetPolygonCount() const { return NumPolygons; }

	void Empty();

	// Flattens into per-corner streams: one vertex per vertex instance, triangles sorted by group.
	// Corners without a normal get the normal of the faces around their vertex.
	struct FFlattened
	{
		TArray<FVector3f> Positions;
		TArray<FVector3f> Normals;
		TArray<FVector2f> UVs;
		TArray<uint32> Indices;
		// Per group: first index and triangle count.
		TArray<TPair<uint32, uint32>> GroupRanges;
	};
	void Flatten(FFlattened& Out) const;

	static constexpr int32 MaxUVChannels = 8;

private:
	struct FInstance
	{
		int32 Vertex = INDEX_NONE;
		FVector3f Normal = FVector3f::ZeroVector;
		bool bHasNormal = false;
		FVector2f UVs[MaxUVChannels];
		FVector4f Color = FVector4f(1, 1, 1, 1);
	};
	struct FTriangle
	{
		int32 Group = 0;
		int32 Corners[3] = {0, 0, 0};
	};
	TArray<FVector3f> Vertices;
	TArray<FInstance> Instances;
	TArray<FName> Groups;
	TArray<FTriangle> Triangles;
	int32 NumPolygons = 0;
	int32 NumUVs = 1;
};

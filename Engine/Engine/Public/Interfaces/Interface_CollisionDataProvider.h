// Objects that hand triangles to collision cooking (meshes and mesh components).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "Interface_CollisionDataProvider.generated.h"

struct FTriIndices
{
	int32 v0 = 0;
	int32 v1 = 0;
	int32 v2 = 0;

	FTriIndices() = default;
	FTriIndices(int32 A, int32 B, int32 C) : v0(A), v1(B), v2(C) {}
};

// Triangles for collision cooking, in the provider's own space, wound as the renderer draws them
// (front: (B - A) ^ (C - A)); bFlipNormals is kept for callers and does not change the cooking.
struct FTriMeshCollisionData
{
	TArray<FVector3f> Vertices;
	TArray<FTriIndices> Indices;
	// One material (section) index per triangle.
	TArray<uint16> MaterialIndices;
	// Optional texture coordinates per channel, one per vertex.
	TArray<TArray<FVector2D>> UVs;
	uint32 bFlipNormals : 1;
	uint32 bDeformableMesh : 1;
	uint32 bFastCook : 1;
	uint32 bDisableActiveEdgePrecompute : 1;

	FTriMeshCollisionData() : bFlipNormals(false), bDeformableMesh(false), bFastCook(false), bDisableActiveEdgePrecompute(false) {}
};

UINTERFACE(MinimalAPI)
class UInterface_CollisionDataProvider : public UInterface
{
	GENERATED_BODY()
};

class ENGINE_API IInterface_CollisionDataProvider
{
	GENERATED_BODY()
public:
	// Fills the triangles; false when there are none.
	virtual bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool InUseAllTriData) { (void)CollisionData; (void)InUseAllTriData; return false; }
	virtual bool ContainsPhysicsTriMeshData(bool InUseAllTriData) const { (void)InUseAllTriData; return false; }
	virtual bool WantsNegXTriMesh() { return false; }
	virtual void GetMeshId(FString& OutMeshId) { OutMeshId.Reset(); }
};

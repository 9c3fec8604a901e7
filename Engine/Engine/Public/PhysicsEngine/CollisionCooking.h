// Collision cooking: render triangles become triangle-mesh collision. Duplicate vertices are welded and
// degenerate triangles dropped (mesh cleaning, switched by p.EnableMeshClean), and only triangles that
// can collide go into the mesh; small but well-shaped triangles are kept.
#pragma once

#include "CoreMinimal.h"

class FTriangleMeshBVH;
struct FTriMeshCollisionData;

namespace Chaos
{
	// True unless the triangle's area is negligible both in absolute terms (|AB x AC|^2 <= 1e-12) and
	// against its longest edge (|AB x AC| <= 1e-6 times the longest edge squared). Computed in double
	// precision; a triangle with a zero cross product is never collidable.
	ENGINE_API bool VornicIsCollidableTriangle(const FVector3f& A, const FVector3f& B, const FVector3f& C);

	// Welds exact duplicate vertices and keeps the triangles whose welded indices differ pairwise and
	// that are collidable, in source order. Vertices become all welded vertices (also those only dropped
	// triangles used). OutFaceRemap lists the source triangle of each kept one; OutVertexRemap the welded
	// vertex of each source vertex. Nothing changes with no vertices, an index count that is not a
	// multiple of 3 or an index out of range.
	ENGINE_API void CleanTrimesh(TArray<FVector3f>& Vertices, TArray<int32>& Indices, TArray<int32>* OutFaceRemap = nullptr, TArray<int32>* OutVertexRemap = nullptr);

}

namespace Chaos::Cooking
{
	// Builds the collision mesh of the triangles: triangles with an index out of range are left out,
	// the rest cleaned when p.EnableMeshClean is non-zero, and only collidable triangles kept. Each stored
	// triangle knows its source triangle (and, from the collision data, that triangle's material
	// index). Null when a vertex is not finite or no triangle remains.
	ENGINE_API TSharedPtr<FTriangleMeshBVH> BuildTriangleMeshes(const TArray<FVector3f>& Vertices, const TArray<int32>& Indices, bool bDoubleSided);
	ENGINE_API TSharedPtr<FTriangleMeshBVH> BuildTriangleMeshes(const FTriMeshCollisionData& Data, bool bDoubleSided);
}

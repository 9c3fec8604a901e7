// Skinning of a skeletal level of detail on the CPU: morph targets first, then the blend of the
// influencing bones' reference-to-pose matrices.
#pragma once

#include "CoreMinimal.h"

class FSkeletalMeshLODRenderData;
class FSkinWeightVertexBuffer;
class USkeletalMesh;

namespace CPUSkinning
{
	// RefToLocals: one matrix per reference bone. MorphWeights: one weight per morph target of Mesh
	// (may be null or empty). Out arrays that are given are sized to the level's vertex count;
	// vertices outside every section keep their reference position.
	void SkinLOD(const FSkeletalMeshLODRenderData& LOD, const FSkinWeightVertexBuffer& Weights, const TArray<FMatrix44f>& RefToLocals, const USkeletalMesh* Mesh,
		int32 LODIndex, const TArray<float>* MorphWeights, TArray<FVector3f>* OutPositions, TArray<FVector3f>* OutNormals, TArray<FVector3f>* OutTangents);
}

// UMorphTarget: per-vertex offsets of a skeletal mesh, blended in by a weight.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "MorphTarget.generated.h"

class USkeletalMesh;

// One moved vertex: position and normal offsets at weight 1.
struct FMorphTargetDelta
{
	FVector3f PositionDelta = FVector3f::ZeroVector;
	FVector3f TangentZDelta = FVector3f::ZeroVector;
	// The vertex of the level of detail it moves.
	uint32 SourceIdx = 0;
};

struct FMorphTargetLODModel
{
	TArray<FMorphTargetDelta> Vertices;
	int32 NumVertices = 0;
	int32 NumBaseMeshVerts = 0;
	TArray<int32> SectionIndices;
	bool bGeneratedByEngine = false;

	void Reset()
	{
		Vertices.Reset();
		NumVertices = 0;
		NumBaseMeshVerts = 0;
		SectionIndices.Reset();
		bGeneratedByEngine = false;
	}
};

UCLASS()
class ENGINE_API UMorphTarget : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY()
	TObjectPtr<USkeletalMesh> BaseSkelMesh;

	TArray<FMorphTargetLODModel>& GetMorphLODModels() { return MorphLODModels; }
	const TArray<FMorphTargetLODModel>& GetMorphLODModels() const { return MorphLODModels; }
	bool HasDataForLOD(int32 LODIndex) const { return MorphLODModels.IsValidIndex(LODIndex) && MorphLODModels[LODIndex].Vertices.Num() > 0; }
	// The deltas of a level of detail (null and 0 when it has none).
	const FMorphTargetDelta* GetMorphTargetDelta(int32 LODIndex, int32& OutNumDeltas) const;
	bool HasValidData() const;

	TArray<FMorphTargetLODModel> MorphLODModels;
};

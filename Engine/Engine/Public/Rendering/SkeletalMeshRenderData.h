// The render data of a skeletal mesh: its levels of detail.
#pragma once

#include "CoreMinimal.h"
#include "Containers/IndirectArray.h"
#include "Rendering/SkeletalMeshLODRenderData.h"

class ENGINE_API FSkeletalMeshRenderData
{
public:
	TIndirectArray<FSkeletalMeshLODRenderData> LODRenderData;
	// Whether the resources were handed to the renderer.
	bool bInitialized = false;

	int32 GetFirstValidLODIdx(int32 MinLODIdx) const;
	// The number of bones any level uses at most.
	int32 GetMaxBonesPerSection() const;
};

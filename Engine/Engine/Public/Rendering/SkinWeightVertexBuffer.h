// Per-vertex bone influences of a skinned level of detail. Bone indices index the render section's
// bone map; weights are 16-bit and add up to 65535.
#pragma once

#include "CoreMinimal.h"
#include "BoneIndices.h"
#include "GPUSkinPublicDefs.h"

struct FSkinWeightInfo
{
	FBoneIndexType InfluenceBones[MAX_TOTAL_INFLUENCES] = {};
	uint16 InfluenceWeights[MAX_TOTAL_INFLUENCES] = {};
};

class ENGINE_API FSkinWeightVertexBuffer
{
public:
	void Init(uint32 InNumVertices) { Weights.SetNum(int32(InNumVertices)); }
	void CleanUp() { Weights.Empty(); }
	FSkinWeightVertexBuffer& operator=(const TArray<FSkinWeightInfo>& InWeights)
	{
		Weights = InWeights;
		return *this;
	}
	void GetSkinWeights(TArray<FSkinWeightInfo>& OutVertices) const { OutVertices = Weights; }
	FSkinWeightInfo GetVertexSkinWeights(uint32 VertexIndex) const { return Weights.IsValidIndex(int32(VertexIndex)) ? Weights[int32(VertexIndex)] : FSkinWeightInfo(); }
	const TArray<FSkinWeightInfo>& GetWeightData() const { return Weights; }

	uint32 GetBoneIndex(uint32 VertexIndex, uint32 InfluenceIndex) const { return Weights[int32(VertexIndex)].InfluenceBones[InfluenceIndex]; }
	uint16 GetBoneWeight(uint32 VertexIndex, uint32 InfluenceIndex) const { return Weights[int32(VertexIndex)].InfluenceWeights[InfluenceIndex]; }
	uint32 GetNumVertices() const { return uint32(Weights.Num()); }

	// Influences read per vertex (1..MAX_TOTAL_INFLUENCES).
	void SetMaxBoneInfluences(uint32 InMaxBoneInfluences) { MaxBoneInfluences = FMath::Clamp<uint32>(InMaxBoneInfluences, 1u, MAX_TOTAL_INFLUENCES); }
	uint32 GetMaxBoneInfluences() const { return MaxBoneInfluences; }
	void SetUse16BitBoneIndex(bool bInUse16BitBoneIndex) { bUse16BitBoneIndex = bInUse16BitBoneIndex; }
	bool Use16BitBoneIndex() const { return bUse16BitBoneIndex; }
	void SetUse16BitBoneWeight(bool bInUse16BitBoneWeight) { bUse16BitBoneWeight = bInUse16BitBoneWeight; }
	bool Use16BitBoneWeight() const { return bUse16BitBoneWeight; }
	void SetNeedsCPUAccess(bool bInNeedsCPUAccess) { bNeedsCPUAccess = bInNeedsCPUAccess; }
	bool GetNeedsCPUAccess() const { return bNeedsCPUAccess; }

private:
	TArray<FSkinWeightInfo> Weights;
	uint32 MaxBoneInfluences = MAX_INFLUENCES_PER_STREAM;
	bool bUse16BitBoneIndex = true;
	bool bUse16BitBoneWeight = true;
	bool bNeedsCPUAccess = true;
};

#include "CPUSkinning.h"

#include "Animation/MorphTarget.h"
#include "Engine/SkeletalMesh.h"
#include "Rendering/SkeletalMeshLODRenderData.h"

#include <cstring>

namespace
{
	// A row-major 3x4 affine matrix (row vectors: p' = p * M).
	struct FAffine
	{
		float M[4][3];

		void SetZero()
		{
			for (int32 r = 0; r < 4; ++r)
			{
				M[r][0] = M[r][1] = M[r][2] = 0.f;
			}
		}
		void AddScaled(const FMatrix44f& Src, float W)
		{
			for (int32 r = 0; r < 4; ++r)
			{
				M[r][0] += Src.M[r][0] * W;
				M[r][1] += Src.M[r][1] * W;
				M[r][2] += Src.M[r][2] * W;
			}
		}
		FVector3f Point(const FVector3f& P) const
		{
			return FVector3f(P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + M[3][0], P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + M[3][1],
				P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + M[3][2]);
		}
		FVector3f Vector(const FVector3f& V) const
		{
			return FVector3f(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0], V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1], V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]);
		}
	};

	FVector3f SafeNormal(const FVector3f& V)
	{
		const float Len2 = V.X * V.X + V.Y * V.Y + V.Z * V.Z;
		return Len2 > 1e-12f ? V * (1.f / FMath::Sqrt(Len2)) : V;
	}
}

void CPUSkinning::SkinLOD(const FSkeletalMeshLODRenderData& LOD, const FSkinWeightVertexBuffer& Weights, const TArray<FMatrix44f>& RefToLocals, const USkeletalMesh* Mesh,
	int32 LODIndex, const TArray<float>* MorphWeights, TArray<FVector3f>* OutPositions, TArray<FVector3f>* OutNormals, TArray<FVector3f>* OutTangents)
{
	const FPositionVertexBuffer& PosBuffer = LOD.StaticVertexBuffers.PositionVertexBuffer;
	const FStaticMeshVertexBuffer& TanBuffer = LOD.StaticVertexBuffers.StaticMeshVertexBuffer;
	const int32 NumVerts = int32(PosBuffer.GetNumVertices());
	const bool bHasTangents = int32(TanBuffer.GetNumVertices()) == NumVerts;
	const bool bWantFrames = (OutNormals || OutTangents) && bHasTangents;

	// Morph targets on the reference vertices.
	TArray<FVector3f> MorphedPositions;
	TArray<FVector3f> MorphedNormals;
	const FVector3f* SrcPositions = PosBuffer.GetVertexData();
	bool bMorphed = false;
	if (Mesh && MorphWeights && MorphWeights->Num() > 0)
	{
		const TArray<TObjectPtr<UMorphTarget>>& Targets = Mesh->GetMorphTargets();
		for (int32 m = 0; m < Targets.Num() && m < MorphWeights->Num(); ++m)
		{
			const float W = (*MorphWeights)[m];
			int32 NumDeltas = 0;
			const FMorphTargetDelta* Deltas = (W != 0.f && Targets[m]) ? Targets[m]->GetMorphTargetDelta(LODIndex, NumDeltas) : nullptr;
			if (Deltas == nullptr)
			{
				continue;
			}
			if (!bMorphed)
			{
				MorphedPositions = PosBuffer.GetPositions();
				if (bWantFrames)
				{
					MorphedNormals.SetNum(NumVerts);
					for (int32 v = 0; v < NumVerts; ++v)
					{
						const FVector4f Z = TanBuffer.VertexTangentZ(uint32(v));
						MorphedNormals[v] = FVector3f(Z.X, Z.Y, Z.Z);
					}
				}
				bMorphed = true;
			}
			for (int32 d = 0; d < NumDeltas; ++d)
			{
				const int32 v = int32(Deltas[d].SourceIdx);
				if (v < NumVerts)
				{
					MorphedPositions[v] += Deltas[d].PositionDelta * W;
					if (bWantFrames)
					{
						MorphedNormals[v] += Deltas[d].TangentZDelta * W;
					}
				}
			}
		}
		if (bMorphed)
		{
			SrcPositions = MorphedPositions.GetData();
		}
	}

	if (OutPositions)
	{
		OutPositions->SetNumUninitialized(NumVerts);
		// An empty detail level has no position buffer at all: nothing to copy.
		if (NumVerts > 0)
		{
			std::memcpy(OutPositions->GetData(), SrcPositions, sizeof(FVector3f) * NumVerts);
		}
	}
	if (OutNormals)
	{
		OutNormals->SetNum(NumVerts);
	}
	if (OutTangents)
	{
		OutTangents->SetNum(NumVerts);
	}
	if (bWantFrames || (OutNormals && !bHasTangents))
	{
		for (int32 v = 0; v < NumVerts; ++v)
		{
			FVector3f Z(0, 0, 1);
			FVector3f X(1, 0, 0);
			if (bHasTangents)
			{
				const FVector4f Z4 = TanBuffer.VertexTangentZ(uint32(v));
				Z = bMorphed && MorphedNormals.Num() ? SafeNormal(MorphedNormals[v]) : FVector3f(Z4.X, Z4.Y, Z4.Z);
				const FVector4f X4 = TanBuffer.VertexTangentX(uint32(v));
				X = FVector3f(X4.X, X4.Y, X4.Z);
			}
			if (OutNormals)
			{
				(*OutNormals)[v] = Z;
			}
			if (OutTangents)
			{
				(*OutTangents)[v] = X;
			}
		}
	}

	const uint32 MaxInfluences = Weights.GetMaxBoneInfluences();
	const TArray<FSkinWeightInfo>& WeightData = Weights.GetWeightData();
	const int32 NumBones = RefToLocals.Num();
	for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
	{
		const int32 First = int32(Section.BaseVertexIndex);
		const int32 Last = FMath::Min(NumVerts, int32(Section.BaseVertexIndex + Section.NumVertices));
		const int32 MapSize = Section.BoneMap.Num();
		const uint32 SectionInfluences = FMath::Min<uint32>(MaxInfluences, uint32(FMath::Max(1, Section.MaxBoneInfluences)));
		for (int32 v = First; v < Last && v < WeightData.Num(); ++v)
		{
			const FSkinWeightInfo& Info = WeightData[v];
			FAffine Blend;
			Blend.SetZero();
			float Total = 0.f;
			for (uint32 k = 0; k < SectionInfluences; ++k)
			{
				const uint16 W16 = Info.InfluenceWeights[k];
				if (W16 == 0)
				{
					continue;
				}
				const int32 MapIndex = int32(Info.InfluenceBones[k]);
				const int32 Bone = MapIndex < MapSize ? int32(Section.BoneMap[MapIndex]) : INDEX_NONE;
				if (Bone < 0 || Bone >= NumBones)
				{
					continue;
				}
				const float W = float(W16) * (1.f / 65535.f);
				Blend.AddScaled(RefToLocals[Bone], W);
				Total += W;
			}
			if (Total <= 0.f)
			{
				continue; // no usable influence: the vertex keeps its reference position
			}
			if (FMath::Abs(Total - 1.f) > 1e-4f)
			{
				const float Inv = 1.f / Total;
				for (int32 r = 0; r < 4; ++r)
				{
					Blend.M[r][0] *= Inv;
					Blend.M[r][1] *= Inv;
					Blend.M[r][2] *= Inv;
				}
			}
			if (OutPositions)
			{
				(*OutPositions)[v] = Blend.Point(SrcPositions[v]);
			}
			if (OutNormals)
			{
				(*OutNormals)[v] = SafeNormal(Blend.Vector((*OutNormals)[v]));
			}
			if (OutTangents)
			{
				(*OutTangents)[v] = SafeNormal(Blend.Vector((*OutTangents)[v]));
			}
		}
	}
}

// Skeletal meshes built in code for the tests: a strip standing along Z, one bone per segment.
#pragma once

#include "CoreMinimal.h"
#include "Animation/Skeleton.h"
#include "Engine/SkeletalMesh.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace SkeletalTestMeshes
{
	// A strip of Segments quads, SegmentHeight tall each, two vertices per row (x = 0 and x = 10).
	// Bone i ("Bone0", "Bone1", ...) starts at z = i * SegmentHeight and is a child of bone i - 1.
	// Row r of vertices is bound wholly to bone min(r, Segments - 1).
	inline USkeletalMesh* MakeStrip(int32 Segments = 3, float SegmentHeight = 100.f)
	{
		USkeletalMesh* Mesh = NewObject<USkeletalMesh>(GetTransientPackage());
		{
			FReferenceSkeletonModifier Modifier(Mesh->GetRefSkeleton(), nullptr);
			for (int32 b = 0; b < Segments; ++b)
			{
				const FName Name(*FString::Printf(TEXT("Bone%d"), b));
				Modifier.Add(FMeshBoneInfo(Name, Name.ToString(), b - 1), FTransform(FVector(0, 0, b == 0 ? 0.0 : SegmentHeight)));
			}
		}
		Mesh->AllocateResourceForRendering();
		FSkeletalMeshLODRenderData* LOD = new FSkeletalMeshLODRenderData();
		Mesh->GetResourceForRendering()->LODRenderData.Add(LOD);
		const int32 Rows = Segments + 1;
		const int32 NumVerts = Rows * 2;
		LOD->StaticVertexBuffers.PositionVertexBuffer.Init(uint32(NumVerts));
		LOD->StaticVertexBuffers.StaticMeshVertexBuffer.Init(uint32(NumVerts), 1);
		TArray<FSkinWeightInfo> Weights;
		Weights.SetNum(NumVerts);
		for (int32 r = 0; r < Rows; ++r)
		{
			for (int32 c = 0; c < 2; ++c)
			{
				const int32 v = r * 2 + c;
				LOD->StaticVertexBuffers.PositionVertexBuffer.VertexPosition(uint32(v)) = FVector3f(c * 10.f, 0.f, r * SegmentHeight);
				LOD->StaticVertexBuffers.StaticMeshVertexBuffer.SetVertexTangents(uint32(v), FVector3f(1, 0, 0), FVector3f(0, 0, 1), FVector3f(0, -1, 0));
				Weights[v].InfluenceBones[0] = FBoneIndexType(FMath::Min(r, Segments - 1));
				Weights[v].InfluenceWeights[0] = 65535;
			}
		}
		TArray<uint32> Indices;
		for (int32 s = 0; s < Segments; ++s)
		{
			const uint32 A = uint32(s * 2);
			Indices.Append({A, A + 2, A + 1, A + 1, A + 2, A + 3});
		}
		LOD->MultiSizeIndexContainer.RebuildIndexBuffer(4, Indices);
		LOD->SkinWeightVertexBuffer = Weights;
		FSkelMeshRenderSection& Section = LOD->RenderSections.AddDefaulted_GetRef();
		Section.NumTriangles = uint32(Segments * 2);
		Section.NumVertices = uint32(NumVerts);
		for (int32 b = 0; b < Segments; ++b)
		{
			Section.BoneMap.Add(FBoneIndexType(b));
		}
		Mesh->GetMaterials().Add(FSkeletalMaterial(nullptr, FName(TEXT("Strip"))));
		USkeleton* Skeleton = NewObject<USkeleton>(Mesh);
		Skeleton->MergeAllBonesToBoneTree(Mesh);
		Mesh->SetSkeleton(Skeleton);
		Mesh->SetEnablePerPolyCollision(true);
		Mesh->PostLoad();
		return Mesh;
	}
}

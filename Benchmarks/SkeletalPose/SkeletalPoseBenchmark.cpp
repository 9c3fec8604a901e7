// CPU pose evaluation of 100 skinned meshes of 50 bones each: per frame every component's animation
// instance is updated and evaluated through a chain of 50 modify-bone nodes, the component-space
// pose is composed, and (second benchmark) the vertices are skinned and the bounds taken.

#include "BoneChainAnimInstance.h"

#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
	constexpr int32 NumMeshes = 100;
	constexpr int32 NumBones = 50;
	constexpr int32 RingVertices = 16;
	constexpr int32 RingsPerBone = 2;
	constexpr float BoneLength = 20.f;

	// A tube along Z around a chain of bones; each ring blends the two nearest bones.
	USkeletalMesh* MakeTube()
	{
		USkeletalMesh* Mesh = NewObject<USkeletalMesh>(GetTransientPackage());
		{
			FReferenceSkeletonModifier Modifier(Mesh->GetRefSkeleton(), nullptr);
			for (int32 b = 0; b < NumBones; ++b)
			{
				const FName Name(*FString::Printf(TEXT("Joint%02d"), b));
				Modifier.Add(FMeshBoneInfo(Name, Name.ToString(), b - 1), FTransform(FVector(0, 0, b == 0 ? 0.0 : BoneLength)));
			}
		}
		Mesh->AllocateResourceForRendering();
		FSkeletalMeshLODRenderData* LOD = new FSkeletalMeshLODRenderData();
		Mesh->GetResourceForRendering()->LODRenderData.Add(LOD);
		const int32 Rings = NumBones * RingsPerBone + 1;
		const int32 NumVerts = Rings * RingVertices;
		LOD->StaticVertexBuffers.PositionVertexBuffer.Init(uint32(NumVerts));
		LOD->StaticVertexBuffers.StaticMeshVertexBuffer.Init(uint32(NumVerts), 1);
		TArray<FSkinWeightInfo> Weights;
		Weights.SetNum(NumVerts);
		for (int32 r = 0; r < Rings; ++r)
		{
			const float Z = float(r) * BoneLength / RingsPerBone;
			const float BoneAt = Z / BoneLength;
			const int32 B0 = FMath::Min(int32(BoneAt), NumBones - 1);
			const int32 B1 = FMath::Min(B0 + 1, NumBones - 1);
			const float T = FMath::Clamp(BoneAt - float(B0), 0.f, 1.f);
			for (int32 k = 0; k < RingVertices; ++k)
			{
				const float A = 2.f * UE_PI * float(k) / RingVertices;
				const int32 v = r * RingVertices + k;
				const FVector3f N(std::cos(A), std::sin(A), 0.f);
				LOD->StaticVertexBuffers.PositionVertexBuffer.VertexPosition(uint32(v)) = FVector3f(N.X * 5.f, N.Y * 5.f, Z);
				LOD->StaticVertexBuffers.StaticMeshVertexBuffer.SetVertexTangents(uint32(v), FVector3f(0, 0, 1), FVector3f::CrossProduct(N, FVector3f(0, 0, 1)), N);
				const uint16 W1 = uint16(FMath::RoundToInt(T * 65535.f));
				Weights[v].InfluenceBones[0] = FBoneIndexType(B0);
				Weights[v].InfluenceWeights[0] = uint16(65535 - W1);
				Weights[v].InfluenceBones[1] = FBoneIndexType(B1);
				Weights[v].InfluenceWeights[1] = W1;
			}
		}
		TArray<uint32> Indices;
		for (int32 r = 0; r + 1 < Rings; ++r)
		{
			for (int32 k = 0; k < RingVertices; ++k)
			{
				const uint32 A = uint32(r * RingVertices + k);
				const uint32 B = uint32(r * RingVertices + (k + 1) % RingVertices);
				Indices.Append({A, B, A + RingVertices, B, B + RingVertices, A + RingVertices});
			}
		}
		LOD->MultiSizeIndexContainer.RebuildIndexBuffer(4, Indices);
		LOD->SkinWeightVertexBuffer = Weights;
		FSkelMeshRenderSection& Section = LOD->RenderSections.AddDefaulted_GetRef();
		Section.NumTriangles = uint32(Indices.Num() / 3);
		Section.NumVertices = uint32(NumVerts);
		for (int32 b = 0; b < NumBones; ++b)
		{
			Section.BoneMap.Add(FBoneIndexType(b));
		}
		USkeleton* Skeleton = NewObject<USkeleton>(Mesh);
		Skeleton->MergeAllBonesToBoneTree(Mesh);
		Mesh->SetSkeleton(Skeleton);
		Mesh->PostLoad();
		return Mesh;
	}

	struct FScene
	{
		USkeletalMesh* Mesh = nullptr;
		TArray<USkeletalMeshComponent*> Components;
		TArray<TArray<FName>> Names;

		FScene()
		{
			Mesh = MakeTube();
			for (int32 i = 0; i < NumMeshes; ++i)
			{
				USkeletalMeshComponent* C = NewObject<USkeletalMeshComponent>(GetTransientPackage());
				C->SetAnimInstanceClass(UBoneChainAnimInstance::StaticClass());
				C->SetSkeletalMesh(Mesh);
				C->AddToRoot();
				Components.Add(C);
			}
		}

		// Every bone bends a little, differently per mesh and frame.
		void Animate(int32 Frame)
		{
			for (int32 i = 0; i < Components.Num(); ++i)
			{
				UBoneChainAnimInstance* Instance = static_cast<UBoneChainAnimInstance*>(Components[i]->GetAnimInstance());
				for (TPair<FName, FTransform>& Entry : Instance->BoneTransforms)
				{
					const double Angle = 3.0 * std::sin(0.1 * Frame + 0.37 * i);
					Entry.Value = FTransform(FRotator(Angle, 0, Angle * 0.5), FVector(0, 0, BoneLength));
				}
			}
		}
	};

	FScene& GetScene()
	{
		static FScene Scene;
		return Scene;
	}

	// The tip must have left the straight line, on every mesh.
	bool CheckPosed(const FScene& Scene, benchmark::State& State)
	{
		for (const USkeletalMeshComponent* C : Scene.Components)
		{
			if (C->GetNumComponentSpaceTransforms() != NumBones)
			{
				State.SkipWithError("a pose does not have one transform per bone");
				return false;
			}
			const FVector Tip = C->GetComponentSpaceTransforms().Last().GetLocation();
			if (FVector(Tip.X, Tip.Y, 0).Size() < 1.0)
			{
				State.SkipWithError("a mesh was not posed");
				return false;
			}
		}
		return true;
	}

	void BM_PoseEvaluation(benchmark::State& State)
	{
		FScene& Scene = GetScene();
		int32 Frame = 1;
		int64 Evaluations = 0;
		for (auto _ : State)
		{
			Scene.Animate(Frame++);
			for (USkeletalMeshComponent* C : Scene.Components)
			{
				C->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
			}
			Evaluations += Scene.Components.Num();
		}
		if (!CheckPosed(Scene, State))
		{
			return;
		}
		State.counters["meshes"] = NumMeshes;
		State.counters["bones"] = NumBones;
		State.SetItemsProcessed(Evaluations * NumBones);
	}
	BENCHMARK(BM_PoseEvaluation)->Unit(benchmark::kMillisecond);

	void BM_PoseAndSkinning(benchmark::State& State)
	{
		FScene& Scene = GetScene();
		int32 Frame = 1;
		int64 Vertices = 0;
		for (auto _ : State)
		{
			Scene.Animate(Frame++);
			for (USkeletalMeshComponent* C : Scene.Components)
			{
				C->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
				const FSkinnedVertexData* Skinned = C->GetSkinnedVertexData();
				Vertices += Skinned ? Skinned->Positions.Num() : 0;
				benchmark::DoNotOptimize(C->CalcBounds(FTransform::Identity));
			}
		}
		if (!CheckPosed(Scene, State))
		{
			return;
		}
		const int64 Expected = int64(State.iterations()) * NumMeshes * (NumBones * RingsPerBone + 1) * RingVertices;
		if (Vertices != Expected)
		{
			State.SkipWithError("not every vertex of every mesh was skinned");
			return;
		}
		State.counters["meshes"] = NumMeshes;
		State.counters["vertices_per_mesh"] = double((NumBones * RingsPerBone + 1) * RingVertices);
		State.SetItemsProcessed(Vertices);
	}
	BENCHMARK(BM_PoseAndSkinning)->Unit(benchmark::kMillisecond);
}

// The parsed file behind a parser (tinygltf's model) and the checked readers of its data.
#pragma once

#include "CoreMinimal.h"

#include <tiny_gltf.h>

namespace glTFRuntime::Private
{
	struct FModel
	{
		tinygltf::Model Model;
		// Parent node of every node (INDEX_NONE for roots); empty when the hierarchy is broken
		// (a node with two parents, or a loop).
		TArray<int32> Parents;
		bool bHierarchyValid = false;
	};

	// Largest element count read from one accessor (Engine ini [VornicDocuments] MaxGltfAccessorCount,
	// 16,777,216); read it once per model.
	int64 MaxAccessorCount();

	// Reads an accessor as floats, NumComponents per element (normalized integers become 0..1 or
	// -1..1). Sparse accessors are applied. False for any index, size or type that does not fit.
	bool ReadFloats(const tinygltf::Model& Model, int32 AccessorIndex, int32 NumComponents, TArray<float>& Out, FString& OutError);
	// Reads an accessor of unsigned integers (indices, joints), NumComponents per element.
	bool ReadUInts(const tinygltf::Model& Model, int32 AccessorIndex, int32 NumComponents, TArray<uint32>& Out, FString& OutError);
	// The number of elements of an accessor, or -1.
	int64 AccessorCount(const tinygltf::Model& Model, int32 AccessorIndex);

	// The glTF-to-engine conversion: positions scale, directions do not.
	struct FBasis
	{
		// Row-vector matrix: engine = gltf * M (linear part only).
		FMatrix M;
		FMatrix Inverse;
		double Scale = 100.0;
		bool bMirrors = false;

		FVector3f Position(const FVector3f& P) const;
		FVector3f Direction(const FVector3f& D) const;
		// A glTF row-vector matrix (affine) to an engine transform.
		FTransform Transform(const FMatrix& GltfRowMatrix) const;
		FMatrix44f Matrix(const FMatrix& GltfRowMatrix) const;
	};

	// The node's local matrix in glTF space, row-vector form (p_parent = p_local * M).
	FMatrix NodeLocalMatrix(const tinygltf::Node& Node);
}

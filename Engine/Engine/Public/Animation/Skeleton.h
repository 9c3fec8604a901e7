// USkeleton: the bone tree that skeletal meshes and animation instances share.
#pragma once

#include "CoreMinimal.h"
#include "ReferenceSkeleton.h"
#include "UObject/Object.h"
#include "Skeleton.generated.h"

class USkeletalMesh;

UCLASS(BlueprintType)
class ENGINE_API USkeleton : public UObject
{
	GENERATED_BODY()
public:
	const FReferenceSkeleton& GetReferenceSkeleton() const { return ReferenceSkeleton; }

	// Adds the mesh's bones that the tree lacks (under their parent, which must already be known);
	// false without a mesh or when a bone's parent is missing from the tree. An empty tree takes the
	// mesh's whole skeleton.
	bool MergeAllBonesToBoneTree(const USkeletalMesh* InSkelMesh, bool bShowProgress = true);
	// Whether every bone of the mesh is in the tree under the same parent.
	bool IsCompatibleMesh(const USkeletalMesh* InSkelMesh) const;

private:
	FReferenceSkeleton ReferenceSkeleton;
};

// The skeleton of rigged meshes (entity type 41): a tree of joints gathered from the scene's skeletal
// joint nodes, indexed breadth-first from its root.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Delegates/DelegateCombinations.h"

class VORNICRIZIZIRI_API FVornicSkeletonTable : public IVornicObject
{
public:
	// Raised by the joint node of an entry with its own key when its transform changes.
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnJointChanged, const FVornicGUID&);

	// One joint. A parent holds its children; a child names its parent weakly, so a tree is released
	// with its last holder.
	struct SkeletonTableNode
	{
		FVornicGUID Guid;
		FString Name;
		TWeakPtr<SkeletonTableNode> Parent;
		FVornicGUID SkeletonGUID;
		FTransform InitialTransform = FTransform::Identity;
		bool bIsRoot = false;
		TArray<TSharedPtr<SkeletonTableNode>> Children;
		FOnJointChanged OnChanged;
	};

	~FVornicSkeletonTable() override;

	int32 GetEntityType() const override { return 41; }

	// Sets the root and indexes its tree breadth-first (children in order): Nodes, IndexByGuid,
	// NodesByGuid, and ParentIndices (-1 for the root).
	void SetRoot(const TSharedPtr<SkeletonTableNode>& InRoot);

	// Lets go of a tree one joint at a time (no recursion however deep the tree): the joints that
	// nobody else holds are taken apart; a joint another holder keeps stays whole with its subtree.
	static void ReleaseTree(TSharedPtr<SkeletonTableNode>& InRoot);

	TSharedPtr<SkeletonTableNode> Root;
	TMap<FVornicGUID, TSharedPtr<SkeletonTableNode>> NodesByGuid;
	TArray<TSharedPtr<SkeletonTableNode>> Nodes;
	TArray<int32> ParentIndices;
	TMap<FVornicGUID, int32> IndexByGuid;
};

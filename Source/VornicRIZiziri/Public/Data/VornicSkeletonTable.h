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

	// One joint. Parents and children hold each other; the table breaks the links when it goes.
	struct SkeletonTableNode
	{
		FVornicGUID Guid;
		FString Name;
		TSharedPtr<SkeletonTableNode> Parent;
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

	TSharedPtr<SkeletonTableNode> Root;
	TMap<FVornicGUID, TSharedPtr<SkeletonTableNode>> NodesByGuid;
	TArray<TSharedPtr<SkeletonTableNode>> Nodes;
	TArray<int32> ParentIndices;
	TMap<FVornicGUID, int32> IndexByGuid;
};

// A joint of a rigged scene: an ordinary scene node placed like the bone it stands for. When it
// finishes loading it finds its entry in its skeleton table; whenever its transform changes it
// raises that entry's joint-changed event with its own key, and the skinned nodes that listen
// re-pose their bones.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicSkeletonTable.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSkeletalJointNode.generated.h"

class AVornic3DSkeletalObjectNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicSkeletalJointNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	int32 GetEntityType() const override { return 20; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Joint"); }
	bool IsNetEntity() const override { return true; }

	void SetIsRoot(bool b) { bIsRoot = b; }
	bool IsRoot() const { return bIsRoot; }
	void SetReferenceTransform(const FTransform& T) { ReferenceTransform = T; }
	FTransform GetReferenceTransform() const { return ReferenceTransform; }
	void SetSkeletonTableGuid(const FVornicGUID& Guid) { SkeletonTableGuid = Guid; }
	const FVornicGUID& GetSkeletonTableGuid() const { return SkeletonTableGuid; }
	TSet<AVornic3DSkeletalObjectNode*> GetAffectedSkeletalObjects() const { return AffectedSkeletalObjects; }
	void AddAffectedSkeletalObject(AVornic3DSkeletalObjectNode* Node) { AffectedSkeletalObjects.Add(Node); }
	// The joint's entry in its skeleton table (null until FinalizeLoad found it).
	TSharedPtr<FVornicSkeletonTable::SkeletonTableNode> GetTableEntry() const { return TableEntry; }

	// Raises the entry's joint-changed event with this node's key (nothing without an entry).
	void OnNodeTransformChanged() override;
	// The base finishing, then the entry of this node's key in its skeleton table.
	void FinalizeLoad() override;
	void PostActorCreated() override;
	// Joints are never copied.
	AVornicTransformNode* CopyNode(bool /*bCopyActions*/) override { return nullptr; }

	UPROPERTY()
	FTransform ReferenceTransform = FTransform::Identity;

private:
	FVornicGUID SkeletonTableGuid;
	bool bIsRoot = false;
	TSet<AVornic3DSkeletalObjectNode*> AffectedSkeletalObjects;
	TSharedPtr<FVornicSkeletonTable::SkeletonTableNode> TableEntry;
};

// Small types shared by poses and bone controllers.
#pragma once

#include "CoreMinimal.h"
#include "BoneIndices.h"
#include "AnimTypes.generated.h"

// A bone of a compact pose (an index into the bone container's required bones).
struct FCompactPoseBoneIndex
{
	FCompactPoseBoneIndex() = default;
	explicit FCompactPoseBoneIndex(int32 InIndex) : Index(InIndex) {}
	int32 GetInt() const { return Index; }
	bool IsValid() const { return Index != INDEX_NONE; }
	bool IsRootBone() const { return Index == 0; }
	bool operator==(const FCompactPoseBoneIndex& Other) const { return Index == Other.Index; }
	bool operator!=(const FCompactPoseBoneIndex& Other) const { return Index != Other.Index; }
	bool operator<(const FCompactPoseBoneIndex& Other) const { return Index < Other.Index; }
	FCompactPoseBoneIndex& operator++() { ++Index; return *this; }

private:
	int32 Index = INDEX_NONE;
};

// A new transform for one bone of a component-space pose.
struct FBoneTransform
{
	FCompactPoseBoneIndex BoneIndex;
	FTransform Transform;

	FBoneTransform() = default;
	FBoneTransform(FCompactPoseBoneIndex InBoneIndex, const FTransform& InTransform) : BoneIndex(InBoneIndex), Transform(InTransform) {}
};

// The space a bone controller's values are given in.
UENUM()
enum EBoneControlSpace : int
{
	BCS_WorldSpace UMETA(DisplayName = "World Space"),
	BCS_ComponentSpace UMETA(DisplayName = "Component Space"),
	BCS_ParentBoneSpace UMETA(DisplayName = "Parent Bone Space"),
	BCS_BoneSpace UMETA(DisplayName = "Bone Space"),
	BCS_MAX UMETA(Hidden),
};

UENUM()
namespace EBoneSpaces
{
	enum Type : int
	{
		WorldSpace UMETA(DisplayName = "World Space"),
		ComponentSpace UMETA(DisplayName = "Component Space"),
	};
}

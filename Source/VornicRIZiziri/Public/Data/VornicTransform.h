// The shared transform record of one or more scene nodes: one engine-space local transform and the
// nodes bound to it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "UObject/WeakObjectPtr.h"

class AVornicTransformNode;

class VORNICRIZIZIRI_API FVornicTransform : public IVornicObject
{
public:
	static constexpr int32 EntityType = 34;

	int32 GetEntityType() const override { return EntityType; }

	const FTransform& GetTransform() const { return Transform; }
	// The transform as a matrix with scale (row-vector form, translation in the last row).
	FMatrix ToMatrix() const { return Matrix; }

	// Stores the transform, then updates every live bound node in list order: with bMakeMovable a
	// node that is not movable is made movable first; with bAnimate it moves to the new transform
	// over one second, else it is set at once (bReplicate reaches the node's replicated properties);
	// then the node is told that its transform changed.
	void SetTransform(const FTransform& InTransform, bool bMakeMovable, bool bAnimate, bool bReplicate);
	void SetTransform(const FMatrix& InMatrix, bool bMakeMovable, bool bAnimate, bool bReplicate);
	void SetTransformWithoutUpdate(const FTransform& InTransform);
	void SetMatrixWithoutUpdate(const FMatrix& InMatrix);

	// Pushes the stored transform to every live bound node; bNotifyFirst tells each node first.
	void UpdateTransform(bool bNotifyFirst, bool bMakeMovable, bool bReplicate);
	// Gives every bound node the mobility it had when it was bound.
	void ResetMobility();

	// Appends the node unless it is bound already; Remove keeps the order of the others.
	void AddTransformNode(AVornicTransformNode* Node);
	void RemoveTransformNode(AVornicTransformNode* Node);
	TArray<AVornicTransformNode*> GetTransformNodes() const;

	// The node's root component world transform as a matrix with scale; identity without a root.
	static FMatrix ComputeLocalToWorld(const AVornicTransformNode* Node);

private:
	void ApplyToNode(AVornicTransformNode* Node, bool bMakeMovable, bool bAnimate, bool bReplicate) const;

	FTransform Transform = FTransform::Identity;
	FMatrix Matrix = FMatrix::Identity;
	struct FBoundNode
	{
		TWeakObjectPtr<AVornicTransformNode> Node;
		uint8 OriginalMobility = 0;
	};
	TArray<FBoundNode> Nodes;
};

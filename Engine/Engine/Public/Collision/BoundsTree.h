// A tree of axis-aligned boxes that changes as they are added, moved and removed: each leaf holds one
// box and a value, each inner node the box around its two children. The tree is kept balanced by
// rotations (no subtree is more than one level taller than its sibling), so that adding, moving and
// removing a box costs the logarithm of their number, and a query visits the nodes whose boxes meet
// its box: its cost follows what is near it, not how many boxes there are.
#pragma once

#include "CoreMinimal.h"

class ENGINE_API FBoundsTree
{
public:
	// Adds a box with its value; the handle names its leaf until it is removed.
	int32 Add(const FBox& Box, int32 Value);
	// Moves a leaf to a new box.
	void Move(int32 Leaf, const FBox& Box);
	void Remove(int32 Leaf);

	const FBox& GetBox(int32 Leaf) const { return Nodes[Leaf].Box; }
	int32 GetValue(int32 Leaf) const { return Nodes[Leaf].Value; }
	int32 Num() const { return NumLeaves; }
	// The height of the tree (0 when empty, 1 for one leaf).
	int32 GetHeight() const { return Root == INDEX_NONE ? 0 : Nodes[Root].Height + 1; }

	// Adds to Out the value of every leaf whose box meets Box (boxes that touch meet).
	void Query(const FBox& Box, TArray<int32>& Out) const;

private:
	struct FNode
	{
		FBox Box;
		int32 Parent = INDEX_NONE;
		int32 Child1 = INDEX_NONE;
		int32 Child2 = INDEX_NONE;
		// Leaves 0; a free node -1.
		int32 Height = 0;
		int32 Value = INDEX_NONE;
		bool IsLeaf() const { return Child1 == INDEX_NONE; }
	};

	int32 AllocateNode();
	void FreeNode(int32 Node);
	void InsertLeaf(int32 Leaf);
	void RemoveLeaf(int32 Leaf);
	// Old's place under Parent (the root when Parent is none) goes to New.
	void ReplaceChild(int32 Parent, int32 Old, int32 New);
	// Refits the boxes and heights from Node up to the root, rotating where a node is unbalanced.
	void FixUpwards(int32 Node);
	// Rotates Node's taller child up when the heights of its children differ by more than one;
	// the node now at Node's place.
	int32 Balance(int32 Node);

	TArray<FNode> Nodes;
	int32 Root = INDEX_NONE;
	int32 FreeList = INDEX_NONE;
	int32 NumLeaves = 0;
};

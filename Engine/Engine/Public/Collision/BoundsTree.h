// A tree of axis-aligned boxes that changes as they are added, moved and removed: each leaf holds one
// box and a value, each inner node the box around its two children. The tree is kept balanced by
// rotations (no subtree is more than one level taller than its sibling), so that adding, moving and
// removing a box costs the logarithm of their number, and a query visits the nodes whose boxes meet
// its box: its cost follows what is near it, not how many boxes there are.
//
// A box goes beside the node where it adds the least surface, counting what every node above grows
// by (a branch and bound over the tree), and the rotations that keep the heights choose, and where
// they may add, the swaps that make the boxes smaller. Boxes are kept in separate trees by how far
// they reach from the origin (one for each factor of 2^16), so that boxes far away never share nodes
// with near ones: a near query meets a far tree only where its boxes surround it. Within a tree,
// surfaces are measured in the tree's own scale (a power of two), so that they stay finite for any
// finite box, however far or large, and far boxes split as near ones do.
//
// Boxes are finite: one that is not would poison the boxes of every node above it (the collision
// index keeps such boxes out, apart).
//
// Bullet, which the physics module links, keeps a tree of this kind (btDbvt), but in its btScalar,
// which this build of Bullet makes single precision: boxes past about 3.4e38 become infinite in it,
// and large coordinates lose the rounding the queries' boxes must keep (a box must hold its geometry
// in double precision); its insertion also steers by the distances between centres, which overflow
// as surfaces did here. So the collision queries keep this tree of doubles.
#pragma once

#include "CoreMinimal.h"

class ENGINE_API FBoundsTree
{
public:
	FBoundsTree();

	// Adds a box with its value; the handle names its leaf until it is removed.
	int32 Add(const FBox& Box, int32 Value);
	// Moves a leaf to a new box.
	void Move(int32 Leaf, const FBox& Box);
	void Remove(int32 Leaf);

	const FBox& GetBox(int32 Leaf) const { return Nodes[Leaf].Box; }
	int32 GetValue(int32 Leaf) const { return Nodes[Leaf].Value; }
	int32 Num() const { return NumLeaves; }
	// The height of the tallest of its trees (0 when empty, 1 for one leaf).
	int32 GetHeight() const;

	// Adds to Out the value of every leaf whose box meets Box (boxes that touch meet); the number of
	// nodes it visited.
	int32 Query(const FBox& Box, TArray<int32>& Out) const;

private:
	// One tree for each factor of 2^16 of the reach of its boxes from the origin.
	static constexpr int32 NumReaches = 64;

	struct FNode
	{
		FBox Box;
		int32 Parent = INDEX_NONE;
		int32 Child1 = INDEX_NONE;
		int32 Child2 = INDEX_NONE;
		// Leaves 0; a free node -1.
		int32 Height = 0;
		int32 Value = INDEX_NONE;
		// Its box's surface, in its tree's scale.
		double Surface = 0.0;
		// The tree it belongs to.
		uint8 Reach = 0;
		bool IsLeaf() const { return Child1 == INDEX_NONE; }
	};

	// The tree a box belongs to.
	static uint8 ReachOf(const FBox& Box);
	int32 AllocateNode();
	void FreeNode(int32 Node);
	void InsertLeaf(int32 Leaf);
	// The node the new box is best placed beside: of those at most one level tall, the one whose
	// union with it, with what every node above grows by, adds the least surface.
	int32 BestSibling(int32 TreeRoot, const FBox& LeafBox);
	void RemoveLeaf(int32 Leaf);
	// Old's place under Parent (its tree's root when Parent is none) goes to New.
	void ReplaceChild(int32 Parent, int32 Old, int32 New);
	// Refits the boxes and heights from Node up to its root, rotating each node on the way.
	void FixUpwards(int32 Node);
	// Node's box and height from its children.
	void Refit(int32 Node);
	// Swaps a child of A with a grandchild where the heights must be balanced again, or where that
	// makes the changed box smaller and keeps them balanced; whether it did.
	bool Rotate(int32 A);
	// Low, a child of a node, and High, a child of Low's sibling, change places.
	void Swap(int32 Low, int32 High);

	TArray<FNode> Nodes;
	int32 Roots[NumReaches];
	// The trees that hold boxes, one bit each.
	uint64 UsedReaches = 0;
	int32 FreeList = INDEX_NONE;
	int32 NumLeaves = 0;
	// A subtree BestSibling may still search, with what the nodes above it grow by; the heap of
	// them is kept between insertions.
	struct FCandidate
	{
		double Inherited = 0.0;
		int32 Node = INDEX_NONE;
	};
	TArray<FCandidate> SearchScratch;
};

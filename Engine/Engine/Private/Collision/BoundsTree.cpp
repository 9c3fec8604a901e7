#include "Collision/BoundsTree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
	FBox Union(const FBox& A, const FBox& B) { return FBox(A.Min.ComponentMin(B.Min), A.Max.ComponentMax(B.Max)); }

	// How much a tree's coordinates are scaled by before their surfaces are measured: its boxes
	// reach less than 2^(16 (Reach + 1)), so that scaled they lie within 1 and no extent or product
	// overflows. The scale is a power of two: the costs keep the ratios of the true surfaces
	// (exactly, while no product falls below the smallest normal double, which only boxes far
	// thinner than the rounding of their own coordinates do).
	double ScaleOf(uint8 Reach) { return std::ldexp(1.0, -16 * (int(Reach) + 1)); }

	// The cost of a box in the tree: its surface, which is what the chance of a query meeting it
	// grows with.
	FORCEINLINE double Surface(const FBox& Box, double Scale)
	{
		const FVector D = Box.Max * Scale - Box.Min * Scale;
		return 2.0 * (D.X * D.Y + D.Y * D.Z + D.Z * D.X);
	}

	// The surface of the box around A and B, without making it.
	FORCEINLINE double SurfaceOfUnion(const FBox& A, const FBox& B, double Scale)
	{
		const double X = FMath::Max(A.Max.X, B.Max.X) * Scale - FMath::Min(A.Min.X, B.Min.X) * Scale;
		const double Y = FMath::Max(A.Max.Y, B.Max.Y) * Scale - FMath::Min(A.Min.Y, B.Min.Y) * Scale;
		const double Z = FMath::Max(A.Max.Z, B.Max.Z) * Scale - FMath::Min(A.Min.Z, B.Min.Z) * Scale;
		return 2.0 * (X * Y + Y * Z + Z * X);
	}

	bool Meet(const FBox& A, const FBox& B)
	{
		return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z && B.Min.Z <= A.Max.Z;
	}
}

FBoundsTree::FBoundsTree()
{
	for (int32& Root : Roots)
	{
		Root = INDEX_NONE;
	}
}

uint8 FBoundsTree::ReachOf(const FBox& Box)
{
	int Exponent = 0;
	std::frexp(FMath::Max(Box.Min.GetAbsMax(), Box.Max.GetAbsMax()), &Exponent);
	return uint8(FMath::Clamp(Exponent / 16, 0, NumReaches - 1));
}

int32 FBoundsTree::GetHeight() const
{
	int32 Height = 0;
	for (uint64 Used = UsedReaches; Used != 0; Used &= Used - 1)
	{
		Height = FMath::Max(Height, Nodes[Roots[std::countr_zero(Used)]].Height + 1);
	}
	return Height;
}

int32 FBoundsTree::AllocateNode()
{
	if (FreeList == INDEX_NONE)
	{
		Nodes.AddDefaulted();
		return Nodes.Num() - 1;
	}
	const int32 Node = FreeList;
	FreeList = Nodes[Node].Parent;
	Nodes[Node] = FNode();
	return Node;
}

void FBoundsTree::FreeNode(int32 Node)
{
	Nodes[Node] = FNode();
	Nodes[Node].Height = -1;
	Nodes[Node].Parent = FreeList;
	FreeList = Node;
}

int32 FBoundsTree::Add(const FBox& Box, int32 Value)
{
	const int32 Leaf = AllocateNode();
	Nodes[Leaf].Box = Box;
	Nodes[Leaf].Value = Value;
	InsertLeaf(Leaf);
	++NumLeaves;
	return Leaf;
}

void FBoundsTree::Move(int32 Leaf, const FBox& Box)
{
	RemoveLeaf(Leaf);
	Nodes[Leaf].Box = Box;
	InsertLeaf(Leaf);
}

void FBoundsTree::Remove(int32 Leaf)
{
	RemoveLeaf(Leaf);
	FreeNode(Leaf);
	--NumLeaves;
}

int32 FBoundsTree::BestSibling(int32 TreeRoot, const FBox& LeafBox)
{
	// Branch and bound: the cost of a sibling is the surface of the parent it would share with the
	// new box and what every node above grows by; a subtree is passed by once the least it could
	// cost (the new box's own surface and what its nodes above grow by) is no better than the best
	// found. Searched cheapest first, from a first sibling found down the children that grow least.
	const auto Cheaper = [](const FCandidate& A, const FCandidate& B) { return A.Inherited > B.Inherited; };
	const double Scale = ScaleOf(Nodes[TreeRoot].Reach);
	const double LeafSurface = Surface(LeafBox, Scale);
	int32 Best = TreeRoot;
	double BestCost = 0.0;
	while (true)
	{
		const FNode& Node = Nodes[Best];
		const double Direct = SurfaceOfUnion(Node.Box, LeafBox, Scale);
		if (Node.Height <= 1)
		{
			BestCost += Direct;
			break;
		}
		BestCost += Direct - Node.Surface;
		const FNode& C1 = Nodes[Node.Child1];
		const FNode& C2 = Nodes[Node.Child2];
		const double Grow1 = SurfaceOfUnion(C1.Box, LeafBox, Scale) - C1.Surface;
		const double Grow2 = SurfaceOfUnion(C2.Box, LeafBox, Scale) - C2.Surface;
		Best = Grow1 < Grow2 || (Grow1 == Grow2 && C1.Surface <= C2.Surface) ? Node.Child1 : Node.Child2;
	}
	TArray<FCandidate>& Heap = SearchScratch;
	Heap.Reset();
	Heap.Add({0.0, TreeRoot});
	while (Heap.Num() > 0)
	{
		std::pop_heap(Heap.GetData(), Heap.GetData() + Heap.Num(), Cheaper);
		const FCandidate Candidate = Heap.Pop(EAllowShrinking::No);
		if (LeafSurface + Candidate.Inherited >= BestCost)
		{
			break;
		}
		const FNode& Node = Nodes[Candidate.Node];
		const double Cost = SurfaceOfUnion(Node.Box, LeafBox, Scale) + Candidate.Inherited;
		// A sibling at most one level tall keeps the new parent's children within a level of each
		// other, so that the rotations on the way up keep every node so.
		if (Node.Height <= 1 && Cost < BestCost)
		{
			BestCost = Cost;
			Best = Candidate.Node;
		}
		const double Inherited = Cost - Node.Surface;
		if (!Node.IsLeaf() && LeafSurface + Inherited < BestCost)
		{
			for (const int32 Child : {Node.Child1, Node.Child2})
			{
				Heap.Add({Inherited, Child});
				std::push_heap(Heap.GetData(), Heap.GetData() + Heap.Num(), Cheaper);
			}
		}
	}
	return Best;
}

void FBoundsTree::InsertLeaf(int32 Leaf)
{
	const FBox LeafBox = Nodes[Leaf].Box;
	const uint8 Reach = ReachOf(LeafBox);
	Nodes[Leaf].Reach = Reach;
	Nodes[Leaf].Surface = Surface(LeafBox, ScaleOf(Reach));
	Nodes[Leaf].Parent = INDEX_NONE;
	if (Roots[Reach] == INDEX_NONE)
	{
		Roots[Reach] = Leaf;
		UsedReaches |= uint64(1) << Reach;
		return;
	}
	const int32 Sibling = BestSibling(Roots[Reach], LeafBox);
	const int32 OldParent = Nodes[Sibling].Parent;
	const int32 NewParent = AllocateNode();
	FNode& Parent = Nodes[NewParent];
	Parent.Parent = OldParent;
	Parent.Reach = Reach;
	Parent.Child1 = Sibling;
	Parent.Child2 = Leaf;
	ReplaceChild(OldParent, Sibling, NewParent);
	Nodes[Sibling].Parent = NewParent;
	Nodes[Leaf].Parent = NewParent;
	FixUpwards(NewParent);
}

void FBoundsTree::RemoveLeaf(int32 Leaf)
{
	const uint8 Reach = Nodes[Leaf].Reach;
	if (Leaf == Roots[Reach])
	{
		Roots[Reach] = INDEX_NONE;
		UsedReaches &= ~(uint64(1) << Reach);
		return;
	}
	const int32 Parent = Nodes[Leaf].Parent;
	const int32 GrandParent = Nodes[Parent].Parent;
	const int32 Sibling = Nodes[Parent].Child1 == Leaf ? Nodes[Parent].Child2 : Nodes[Parent].Child1;
	ReplaceChild(GrandParent, Parent, Sibling);
	FreeNode(Parent);
	Nodes[Sibling].Parent = GrandParent;
	Nodes[Leaf].Parent = INDEX_NONE;
	FixUpwards(GrandParent);
}

void FBoundsTree::ReplaceChild(int32 Parent, int32 Old, int32 New)
{
	if (Parent == INDEX_NONE)
	{
		Roots[Nodes[Old].Reach] = New;
	}
	else if (Nodes[Parent].Child1 == Old)
	{
		Nodes[Parent].Child1 = New;
	}
	else
	{
		Nodes[Parent].Child2 = New;
	}
}

void FBoundsTree::FixUpwards(int32 Node)
{
	// Where a node's box and height come out as they were and it is not rotated, nothing above it
	// changes either.
	while (Node != INDEX_NONE)
	{
		const FBox Was = Nodes[Node].Box;
		const int32 WasHeight = Nodes[Node].Height;
		Refit(Node);
		const bool bRotated = Rotate(Node);
		if (!bRotated && Nodes[Node].Height == WasHeight && Nodes[Node].Box.Min == Was.Min && Nodes[Node].Box.Max == Was.Max)
		{
			break;
		}
		Node = Nodes[Node].Parent;
	}
}

void FBoundsTree::Refit(int32 Node)
{
	FNode& Here = Nodes[Node];
	Here.Height = 1 + FMath::Max(Nodes[Here.Child1].Height, Nodes[Here.Child2].Height);
	Here.Box = Union(Nodes[Here.Child1].Box, Nodes[Here.Child2].Box);
	Here.Surface = Surface(Here.Box, ScaleOf(Here.Reach));
}

bool FBoundsTree::Rotate(int32 A)
{
	if (Nodes[A].Height < 2)
	{
		return false;
	}
	// A child of A changes places with a child of the other (A keeps its box, the other takes a new
	// one). Of the swaps that leave each changed node's children within a level of each other, the
	// one that makes the changed box smallest: where a child is two levels taller than its sibling,
	// one must be made; elsewhere one is made only where it makes that box smaller.
	const double Scale = ScaleOf(Nodes[A].Reach);
	const int32 B = Nodes[A].Child1;
	const int32 C = Nodes[A].Child2;
	const int32 Difference = Nodes[C].Height - Nodes[B].Height;
	const bool bMust = Difference > 1 || Difference < -1;
	int32 BestLow = INDEX_NONE;
	int32 BestHigh = INDEX_NONE;
	double BestSurface = 0.0;
	for (const int32 Low : {B, C})
	{
		const FNode& Other = Nodes[Low == B ? C : B];
		if (Other.IsLeaf() || (bMust && Other.Height < Nodes[Low].Height))
		{
			continue;
		}
		const double Kept = Other.Surface;
		for (const int32 Up : {Other.Child1, Other.Child2})
		{
			const int32 Stay = Up == Other.Child1 ? Other.Child2 : Other.Child1;
			const int32 MadeHeight = 1 + FMath::Max(Nodes[Low].Height, Nodes[Stay].Height);
			if (FMath::Abs(Nodes[Low].Height - Nodes[Stay].Height) > 1 || FMath::Abs(MadeHeight - Nodes[Up].Height) > 1)
			{
				continue;
			}
			const double Made = SurfaceOfUnion(Nodes[Low].Box, Nodes[Stay].Box, Scale);
			if ((bMust || Made < Kept) && (BestLow == INDEX_NONE || Made < BestSurface))
			{
				BestLow = Low;
				BestHigh = Up;
				BestSurface = Made;
			}
		}
	}
	if (BestLow == INDEX_NONE)
	{
		return false;
	}
	Swap(BestLow, BestHigh);
	return true;
}

void FBoundsTree::Swap(int32 Low, int32 High)
{
	const int32 A = Nodes[Low].Parent;
	const int32 Other = Nodes[High].Parent;
	ReplaceChild(A, Low, High);
	ReplaceChild(Other, High, Low);
	Nodes[High].Parent = A;
	Nodes[Low].Parent = Other;
	Refit(Other);
	Refit(A);
}

int32 FBoundsTree::Query(const FBox& Box, TArray<int32>& Out) const
{
	// The walk holds at most one waiting node a level.
	TArray<int32> Stack;
	Stack.Reserve(64);
	for (uint64 Used = UsedReaches; Used != 0; Used &= Used - 1)
	{
		Stack.Add(Roots[std::countr_zero(Used)]);
	}
	int32 Visited = 0;
	while (Stack.Num() > 0)
	{
		const FNode& Node = Nodes[Stack.Pop(EAllowShrinking::No)];
		++Visited;
		if (!Meet(Node.Box, Box))
		{
			continue;
		}
		if (Node.IsLeaf())
		{
			Out.Add(Node.Value);
			continue;
		}
		Stack.Add(Node.Child2);
		Stack.Add(Node.Child1);
	}
	return Visited;
}

#include "Collision/BoundsTree.h"

namespace
{
	FBox Union(const FBox& A, const FBox& B) { return FBox(A.Min.ComponentMin(B.Min), A.Max.ComponentMax(B.Max)); }

	// The cost of a box in the tree: its surface, which is what the chance of a query meeting it
	// grows with.
	double Surface(const FBox& Box)
	{
		const FVector D = Box.Max - Box.Min;
		return 2.0 * (D.X * D.Y + D.Y * D.Z + D.Z * D.X);
	}

	bool Meet(const FBox& A, const FBox& B)
	{
		return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z && B.Min.Z <= A.Max.Z;
	}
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

void FBoundsTree::InsertLeaf(int32 Leaf)
{
	if (Root == INDEX_NONE)
	{
		Root = Leaf;
		Nodes[Leaf].Parent = INDEX_NONE;
		return;
	}
	// Down the tree towards the sibling whose union with the new box adds the least surface,
	// counting what every node above the new parent grows by.
	const FBox LeafBox = Nodes[Leaf].Box;
	int32 Index = Root;
	while (!Nodes[Index].IsLeaf())
	{
		const FNode& Node = Nodes[Index];
		const double Combined = Surface(Union(Node.Box, LeafBox));
		const double Here = 2.0 * Combined;
		const double Inherited = 2.0 * (Combined - Surface(Node.Box));
		const auto Descend = [&](int32 Child)
		{
			const FNode& C = Nodes[Child];
			const double Grown = Surface(Union(C.Box, LeafBox));
			return (C.IsLeaf() ? Grown : Grown - Surface(C.Box)) + Inherited;
		};
		const double Cost1 = Descend(Node.Child1);
		const double Cost2 = Descend(Node.Child2);
		if (Here < Cost1 && Here < Cost2)
		{
			break;
		}
		Index = Cost1 < Cost2 ? Node.Child1 : Node.Child2;
	}
	const int32 Sibling = Index;
	const int32 OldParent = Nodes[Sibling].Parent;
	const int32 NewParent = AllocateNode();
	FNode& Parent = Nodes[NewParent];
	Parent.Parent = OldParent;
	Parent.Box = Union(LeafBox, Nodes[Sibling].Box);
	Parent.Height = Nodes[Sibling].Height + 1;
	Parent.Child1 = Sibling;
	Parent.Child2 = Leaf;
	ReplaceChild(OldParent, Sibling, NewParent);
	Nodes[Sibling].Parent = NewParent;
	Nodes[Leaf].Parent = NewParent;
	FixUpwards(NewParent);
}

void FBoundsTree::RemoveLeaf(int32 Leaf)
{
	if (Leaf == Root)
	{
		Root = INDEX_NONE;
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
		Root = New;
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
	while (Node != INDEX_NONE)
	{
		Node = Balance(Node);
		FNode& Here = Nodes[Node];
		Here.Height = 1 + FMath::Max(Nodes[Here.Child1].Height, Nodes[Here.Child2].Height);
		Here.Box = Union(Nodes[Here.Child1].Box, Nodes[Here.Child2].Box);
		Node = Here.Parent;
	}
}

int32 FBoundsTree::Balance(int32 A)
{
	if (Nodes[A].IsLeaf() || Nodes[A].Height < 2)
	{
		return A;
	}
	const int32 B = Nodes[A].Child1;
	const int32 C = Nodes[A].Child2;
	const int32 Difference = Nodes[C].Height - Nodes[B].Height;
	if (Difference >= -1 && Difference <= 1)
	{
		return A;
	}
	// Up comes the taller child; A takes its place below it, with the shorter of its two children.
	const int32 Up = Difference > 1 ? C : B;
	const int32 Stay = Difference > 1 ? B : C;
	const int32 Taller = Nodes[Nodes[Up].Child1].Height > Nodes[Nodes[Up].Child2].Height ? Nodes[Up].Child1 : Nodes[Up].Child2;
	const int32 Shorter = Taller == Nodes[Up].Child1 ? Nodes[Up].Child2 : Nodes[Up].Child1;
	const int32 OldParent = Nodes[A].Parent;
	Nodes[Up].Parent = OldParent;
	ReplaceChild(OldParent, A, Up);
	Nodes[Up].Child1 = A;
	Nodes[Up].Child2 = Taller;
	Nodes[A].Parent = Up;
	Nodes[A].Child1 = Stay;
	Nodes[A].Child2 = Shorter;
	Nodes[Shorter].Parent = A;
	Nodes[A].Box = Union(Nodes[Stay].Box, Nodes[Shorter].Box);
	Nodes[A].Height = 1 + FMath::Max(Nodes[Stay].Height, Nodes[Shorter].Height);
	Nodes[Up].Box = Union(Nodes[A].Box, Nodes[Taller].Box);
	Nodes[Up].Height = 1 + FMath::Max(Nodes[A].Height, Nodes[Taller].Height);
	return Up;
}

void FBoundsTree::Query(const FBox& Box, TArray<int32>& Out) const
{
	if (Root == INDEX_NONE)
	{
		return;
	}
	// The walk holds at most one waiting node a level.
	TArray<int32> Stack;
	Stack.Reserve(64);
	Stack.Add(Root);
	while (Stack.Num() > 0)
	{
		const FNode& Node = Nodes[Stack.Pop(EAllowShrinking::No)];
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
}

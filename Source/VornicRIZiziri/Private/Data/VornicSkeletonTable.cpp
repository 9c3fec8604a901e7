#include "Data/VornicSkeletonTable.h"

FVornicSkeletonTable::~FVornicSkeletonTable()
{
	// The joints of a tree refer to each other; cut the links so that the tree is released.
	TArray<TSharedPtr<SkeletonTableNode>> Pending;
	if (Root)
	{
		Pending.Add(Root);
	}
	while (Pending.Num() > 0)
	{
		TSharedPtr<SkeletonTableNode> Node = Pending.Pop();
		Node->Parent.Reset();
		Pending.Append(Node->Children);
		Node->Children.Reset();
	}
}

void FVornicSkeletonTable::SetRoot(const TSharedPtr<SkeletonTableNode>& InRoot)
{
	Root = InRoot;
	NodesByGuid.Reset();
	Nodes.Reset();
	ParentIndices.Reset();
	IndexByGuid.Reset();
	if (!Root)
	{
		return;
	}
	Nodes.Add(Root);
	ParentIndices.Add(-1);
	// A joint reached twice (a malformed tree) is indexed once.
	TSet<const SkeletonTableNode*> Seen;
	Seen.Add(Root.Get());
	for (int32 Bone = 0; Bone < Nodes.Num(); ++Bone)
	{
		const TSharedPtr<SkeletonTableNode> Node = Nodes[Bone];
		IndexByGuid.Add(Node->Guid, Bone);
		NodesByGuid.Add(Node->Guid, Node);
		for (const TSharedPtr<SkeletonTableNode>& Child : Node->Children)
		{
			if (Child && !Seen.Contains(Child.Get()))
			{
				Seen.Add(Child.Get());
				Nodes.Add(Child);
				ParentIndices.Add(Bone);
			}
		}
	}
}

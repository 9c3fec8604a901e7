#include "Data/VornicSkeletonTable.h"

FVornicSkeletonTable::~FVornicSkeletonTable()
{
	NodesByGuid.Reset();
	Nodes.Reset();
	ReleaseTree(Root);
}

void FVornicSkeletonTable::ReleaseTree(TSharedPtr<SkeletonTableNode>& InRoot)
{
	TArray<TSharedPtr<SkeletonTableNode>> Pending;
	if (InRoot)
	{
		Pending.Add(MoveTemp(InRoot));
	}
	while (Pending.Num() > 0)
	{
		TSharedPtr<SkeletonTableNode> Node = Pending.Pop();
		if (Node.IsUnique())
		{
			Pending.Append(MoveTemp(Node->Children));
			Node->Children.Reset();
		}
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

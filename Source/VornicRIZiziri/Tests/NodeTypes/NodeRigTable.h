// A skeleton table of scene joint nodes for the rig tests: each joint under the one before,
// registered in the package, every joint pointed at the table.
#pragma once

#include "Data/VornicPackage.h"
#include "Data/VornicSkeletonTable.h"
#include "SceneNodes/VornicSkeletalJointNode.h"

namespace VornicNodeTests
{
	inline TSharedPtr<FVornicSkeletonTable> MakeJointTable(UVornicPackage* Package, const TArray<AVornicSkeletalJointNode*>& Joints)
	{
		using FEntry = FVornicSkeletonTable::SkeletonTableNode;
		TSharedPtr<FVornicSkeletonTable> Table = MakeShared<FVornicSkeletonTable>();
		Table->SetEntityGuid(FVornicGUID::Generate(Package->GetPackageID()));
		TSharedPtr<FEntry> Parent;
		TSharedPtr<FEntry> First;
		for (AVornicSkeletalJointNode* Joint : Joints)
		{
			TSharedPtr<FEntry> Entry = MakeShared<FEntry>();
			Entry->Guid = Joint->GetEntityGuid();
			Entry->Name = Joint->GetNodeName();
			Entry->SkeletonGUID = Table->GetEntityGuid();
			if (Parent)
			{
				Entry->Parent = Parent;
				Parent->Children.Add(Entry);
			}
			else
			{
				First = Entry;
			}
			Parent = Entry;
			Joint->SetSkeletonTableGuid(Table->GetEntityGuid());
		}
		Table->SetRoot(First);
		Package->AddBasicEntity(Table);
		return Table;
	}
}

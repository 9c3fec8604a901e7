#include "SceneNodes/VornicSkeletalJointNode.h"

#include "Components/SceneComponent.h"
#include "Data/VornicData.h"

void AVornicSkeletalJointNode::OnNodeTransformChanged()
{
	if (TableEntry.IsValid())
	{
		TableEntry->OnChanged.Broadcast(GetEntityGuid());
	}
}

void AVornicSkeletalJointNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	TableEntry.Reset();
	const UVornicData* Data = GetSceneData();
	const TSharedPtr<FVornicSkeletonTable> Table = Data ? Data->GetVornicObjectEntity<FVornicSkeletonTable>(SkeletonTableGuid) : nullptr;
	if (Table.IsValid())
	{
		if (const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>* Entry = Table->NodesByGuid.Find(GetEntityGuid()))
		{
			TableEntry = *Entry;
		}
	}
}

void AVornicSkeletalJointNode::PostActorCreated()
{
	Super::PostActorCreated();
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetMobility(EComponentMobility::Movable);
	}
}

#include "Data/VornicPackage.h"

#include "Actions/VornicActionComponent.h"
#include "Materials/VornicMaterial.h"

#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"

void UVornicPackage::AddEntity(const FVornicEntityRef& Ref)
{
	IVornicEntity* Entity = Ref.GetEntity();
	if (!Entity || !Ref.GetKey().IsValid())
	{
		return;
	}
	const bool bKnown = Entities.Contains(Ref.GetKey());
	Entities.Add(Ref.GetKey(), Ref);
	if (!bKnown)
	{
		AddNodeName(Cast<AVornicTransformNode>(Ref.GetUObject()));
	}
	if (!bKnown && Entity->IsNetEntity())
	{
		++NetEntityCount;
		if (Entity->IsNetCopy())
		{
			NetCopies.Add(Ref.GetKey());
		}
		if (Entity->IsNetRuntime())
		{
			NetRuntime.Add(Ref.GetKey());
		}
		Entity->OnNetEntityAdded(this);
	}
}

void UVornicPackage::LoadNetCopy(IVornicEntity* Entity)
{
	if (AVornicMaterial* Material = Entity ? Cast<AVornicMaterial>(Entity->AsUObject()) : nullptr)
	{
		Material->LoadCopyFromSource();
	}
}

void UVornicPackage::AddBasicEntity(const TSharedPtr<IVornicObject>& Entity)
{
	if (Entity && Entity->GetEntityGuid().IsValid())
	{
		Entities.Add(Entity->GetEntityGuid(), FVornicEntityRef(Entity));
	}
}

FVornicEntityRef* UVornicPackage::GetEntityRef(const FVornicGUID& Key)
{
	return Entities.Find(Key);
}

const FVornicEntityRef* UVornicPackage::GetEntityRef(const FVornicGUID& Key) const
{
	return Entities.Find(Key);
}

void UVornicPackage::RemoveVornicEntity(const FVornicGUID& Key)
{
	const FVornicEntityRef* Ref = Entities.Find(Key);
	if (!Ref)
	{
		return;
	}
	RemoveNodeName(Cast<AVornicTransformNode>(Ref->GetUObject()), FString());
	if (NetCopies.Remove(Key) + NetRuntime.Remove(Key) > 0 || (Ref->GetEntity() && Ref->GetEntity()->IsNetEntity()))
	{
		NetEntityCount = FMath::Max(0, NetEntityCount - 1);
	}
	Entities.Remove(Key);
}

bool UVornicPackage::HasEntityGuid(const FGuid& Guid) const
{
	return Entities.Contains(FVornicGUID(PackageID, Guid));
}

void UVornicPackage::BeginDestroyPackage()
{
	bBeingDestroyed = true;
	Entities.Reset();
	NetCopies.Reset();
	NetRuntime.Reset();
	NetEntityCount = 0;
	NodesByName.Reset();
	SceneStateMap.Reset();
	SequenceMap.Reset();
}

void UVornicPackage::AddNodeName(AVornicTransformNode* Node)
{
	if (Node && !Node->GetNodeName().IsEmpty())
	{
		NodesByName.FindOrAdd(Node->GetNodeName()).AddUnique(Node);
	}
}

void UVornicPackage::RemoveNodeName(AVornicTransformNode* Node, const FString& Name)
{
	if (!Node)
	{
		return;
	}
	const FString& Key = Name.IsEmpty() ? Node->GetNodeName() : Name;
	if (TArray<TWeakObjectPtr<AVornicTransformNode>>* Nodes = NodesByName.Find(Key))
	{
		Nodes->Remove(Node);
		if (Nodes->Num() == 0)
		{
			NodesByName.Remove(Key);
		}
	}
}

TArray<AVornicTransformNode*> UVornicPackage::GetNodesByName(const FString& Name) const
{
	TArray<AVornicTransformNode*> Out;
	if (const TArray<TWeakObjectPtr<AVornicTransformNode>>* Nodes = NodesByName.Find(Name))
	{
		for (const TWeakObjectPtr<AVornicTransformNode>& Node : *Nodes)
		{
			if (AVornicTransformNode* Live = Node.Get())
			{
				Out.Add(Live);
			}
		}
	}
	return Out;
}

void UVornicPackage::RenameEntity(AVornicTransformNode* Node, const FString& OldName)
{
	if (!Node)
	{
		return;
	}
	if (!OldName.IsEmpty())
	{
		RemoveNodeName(Node, OldName);
	}
	AddNodeName(Node);
}

void UVornicPackage::AddSceneState(AVornicSceneState* State)
{
	if (!State)
	{
		return;
	}
	SceneStates.Add(State);
	SceneStateMap.Add(State->GetEntityGuid(), State);
}

AVornicSceneState* UVornicPackage::FindSceneState(const FVornicGUID& Key) const
{
	const TWeakObjectPtr<AVornicSceneState>* Found = SceneStateMap.Find(Key);
	return Found ? Found->Get() : nullptr;
}

void UVornicPackage::AddSequence(AVornicAnimationSequence* Sequence)
{
	if (!Sequence)
	{
		return;
	}
	Sequences.Add(Sequence);
	SequenceMap.Add(Sequence->GetEntityGuid(), Sequence);
}

AVornicAnimationSequence* UVornicPackage::FindSequences(const FVornicGUID& Key) const
{
	const TWeakObjectPtr<AVornicAnimationSequence>* Found = SequenceMap.Find(Key);
	return Found ? Found->Get() : nullptr;
}

bool UVornicPackage::IsLocallyLoaded() const
{
	return DocumentNode && DocumentNode->GetServerDocState() == EVornicDocumentNodeState::eLoaded;
}

void UVornicPackage::AddVornicAction(UVornicActionComponent* Action)
{
	if (IsValid(Action))
	{
		Actions.Add(Action->LoadedActionID, Action);
	}
}

UVornicActionComponent* UVornicPackage::GetVornicAction(int32 ActionID) const
{
	const TWeakObjectPtr<UVornicActionComponent>* Found = Actions.Find(ActionID);
	UVornicActionComponent* Action = Found ? Found->Get() : nullptr;
	return IsValid(Action) && !Action->IsBeingDestroyed() ? Action : nullptr;
}

void UVornicPackage::LoadNetCopyEntities()
{
	for (const FVornicGUID& Key : TArray<FVornicGUID>(NetCopies))
	{
		const FVornicEntityRef* Ref = GetEntityRef(Key);
		if (AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr)
		{
			Node->LoadCopyFromSource();
		}
	}
}

void UVornicPackage::LoadNetRuntimeEntities()
{
	for (const FVornicGUID& Key : TArray<FVornicGUID>(NetRuntime))
	{
		const FVornicEntityRef* Ref = GetEntityRef(Key);
		if (AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr)
		{
			Node->LoadRuntimeNode();
		}
	}
}

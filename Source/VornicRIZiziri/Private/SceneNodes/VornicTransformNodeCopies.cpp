// Copies and instances of nodes with derived keys, the completion of copies and run-time nodes that
// arrive by replication, and deletion of subtrees.
#include "SceneNodes/VornicTransformNode.h"

#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// The transform node a key names in the scene data, null when any step fails.
	AVornicTransformNode* ResolveNode(const UVornicData* Data, const FVornicGUID& Key)
	{
		UVornicPackage* Package = IsValid(Data) && Key.IsValid() ? Data->GetPackage(Key.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Key) : nullptr;
		return Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
	}
}

AVornicTransformNode* AVornicTransformNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicTransformNode>() : nullptr;
}

AVornicTransformNode* AVornicTransformNode::CopyNode(bool bCopyActions)
{
	UVornicData* Data = GetSceneData();
	UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(GetEntityGuid().PackageID) : nullptr;
	AVornicTransformNode* Copy = CreateNodeType();
	if (!Copy)
	{
		return nullptr;
	}
	Copy->bIsCloned = true;
	if (Copy->HasAuthority())
	{
		Copy->Multicast_SetNodeIsClone(true);
	}
	const int32 PackageID = GetEntityGuid().PackageID;
	if (SharedTransform)
	{
		TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
		const FGuid RecordGuid = Data ? Data->DeriveGuid(SharedTransform->GetEntityGuid().Guid) : FGuid::NewGuid();
		Record->SetEntityGuid(FVornicGUID(PackageID, RecordGuid));
		Record->SetTransformWithoutUpdate(SharedTransform->GetTransform());
		if (Package)
		{
			Package->AddBasicEntity(Record);
		}
		Copy->SetVornicTransform(Record);
	}
	Copy->SetEntityGuid(FVornicGUID(PackageID, Data ? Data->DeriveGuid(GetEntityGuid().Guid) : FGuid::NewGuid()));
	Copy->SetNodeName(NodeName + TEXT("_Copy"));
	Copy->Attributes = Attributes;
	Copy->SetNodeMobility(EComponentMobility::Movable);
	Copy->SetNodeTransform_Internal(BaseComponent ? BaseComponent->GetComponentTransform() : FTransform::Identity, false, true);
	Copy->SetVisibility(bNodeVisible, false);
	Copy->SetViewerVisibility(true, false, true);
	if (bCopyActions)
	{
		for (UVornicActionComponent* Action : ActionComponents)
		{
			if (!IsValid(Action))
			{
				continue;
			}
			if (UVornicActionComponent* ActionCopy = Action->CopyAction(Copy, GetNetMode()))
			{
				ActionCopy->SetIsReplicated(Action->GetIsReplicated());
				Copy->SetInteractionComponent(ActionCopy, ActionCopy->GetChannel());
				Copy->AddInteractionComp(ActionCopy);
			}
		}
	}
	Copy->CopySourceGUID = GetEntityGuid();
	Copy->bLoadFinalized = true;
	static const FName SimulateTag(TEXT("SimulatePhysics"));
	if (Tags.Contains(SimulateTag))
	{
		Copy->Tags.AddUnique(SimulateTag);
	}
	CopiesOfThisNode.Add(Copy);
	if (Package)
	{
		Package->AddEntity(FVornicEntityRef(Copy));
	}
	return Copy;
}

AVornicTransformNode* AVornicTransformNode::MakeChainCopy(bool bInstance)
{
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!IsValid(GameState) || !IsValid(Data))
	{
		return nullptr;
	}
	const UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
	if (Clock && Clock->ReplayDepth > 0)
	{
		// A catch-up replay finds the copy the room already made instead of making another.
		const FVornicGUID Key = GetEntityGuid();
		const TOptional<FGuid> Adopted = Data->AdoptDerivedGuid(Key.Guid, [Data, Key](const FGuid& Candidate) {
			const AVornicTransformNode* Existing = ResolveNode(Data, FVornicGUID(Key.PackageID, Candidate));
			return IsValid(Existing) && Existing->CopySourceGUID == Key;
		});
		if (Adopted.IsSet())
		{
			return ResolveNode(Data, FVornicGUID(Key.PackageID, Adopted.GetValue()));
		}
	}
	UVornicViewerSceneManager* Manager = GameState->GetSceneManager();
	if (!Manager)
	{
		return nullptr;
	}
	TArray<TPair<FGuid, FGuid>> Pairs;
	TArray<TPair<FGuid, FGuid>>* Previous = Data->DerivationCollector;
	Data->DerivationCollector = &Pairs;
	AVornicTransformNode* Copy = bInstance ? Manager->InstanceNodeSubTree(this, true, true) : Manager->CopyNodeSubTree(this, true, true);
	Data->DerivationCollector = Previous;
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicCopy(this, Copy, Pairs, bInstance);
	}
	return Copy;
}

void AVornicTransformNode::LoadCopyFromSource()
{
	UVornicData* Data = GetSceneData();
	if (AVornicTransformNode* Parent = ResolveNode(Data, RepProperties.RepParentGUID); Parent && Parent != this && Parent->IsNetCopy() && !Parent->bLoadFinalized)
	{
		Parent->LoadCopyFromSource();
	}
	if (AVornicTransformNode* Source = ResolveNode(Data, CopySourceGUID); Source && Source != this)
	{
		LoadNodeCopyFrom(Source);
		Source->CopiesOfThisNode.Add(this);
	}
	bLoadFinalized = true;
}

void AVornicTransformNode::LoadNodeCopyFrom(AVornicTransformNode* Source)
{
	if (!IsValid(Source))
	{
		return;
	}
	NodeName = Source->NodeName + TEXT("_Copy");
	for (UVornicActionComponent* Action : TArray<UVornicActionComponent*>(ActionComponents))
	{
		if (IsValid(Action) && !Action->IsLoadFinalized())
		{
			Action->FinalizeLoad();
		}
	}
	UVornicData* Data = GetSceneData();
	if (Source->SharedTransform)
	{
		const int32 PackageID = Source->GetEntityGuid().PackageID;
		TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
		Record->SetEntityGuid(FVornicGUID::Generate(PackageID));
		SetVornicTransform(Record);
		Record->SetTransformWithoutUpdate(Source->BaseComponent ? Source->BaseComponent->GetComponentTransform() : FTransform::Identity);
		if (UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(PackageID) : nullptr)
		{
			Package->AddBasicEntity(Record);
		}
	}
	ApplyReplicatedNodeProperties();
	const AVornicTransformNode* Parent = GetParentNode();
	if (Parent && !Parent->IsNetCopy() && SharedTransform && BaseComponent && Parent->BaseComponent)
	{
		SharedTransform->SetTransformWithoutUpdate(BaseComponent->GetComponentTransform().GetRelativeTransform(Parent->BaseComponent->GetComponentTransform()));
	}
}

void AVornicTransformNode::LoadRuntimeNode()
{
	if (bLoadFinalized)
	{
		return;
	}
	UVornicData* Data = GetSceneData();
	if (AVornicTransformNode* Parent = ResolveNode(Data, RepProperties.RepParentGUID); Parent && Parent != this && Parent->IsNetRuntime() && !Parent->bLoadFinalized)
	{
		Parent->LoadRuntimeNode();
	}
	for (UVornicActionComponent* Action : TArray<UVornicActionComponent*>(ActionComponents))
	{
		if (IsValid(Action) && !Action->IsLoadFinalized())
		{
			Action->FinalizeLoad();
		}
	}
	const int32 PackageID = NodeGUID.PackageID;
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Record->SetEntityGuid(FVornicGUID::Generate(PackageID));
	SetVornicTransform(Record);
	Record->SetTransformWithoutUpdate(RepProperties.RepTransform);
	if (UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(PackageID) : nullptr)
	{
		Package->AddBasicEntity(Record);
	}
	ApplyReplicatedNodeProperties();
	bLoadFinalized = true;
}

void AVornicTransformNode::Multicast_SetNodeIsClone_Implementation(bool bClone)
{
	if (!HasAuthority())
	{
		bIsCloned = bClone;
	}
}

void AVornicTransformNode::DeleteNode()
{
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(GameState))
	{
		return;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicDelete(this);
	}
	UVornicData* Data = GameState->GetVornicData();
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : GetRecursiveChildren())
	{
		if (AVornicTransformNode* Node = Weak.Get(); IsValid(Node))
		{
			if (Data)
			{
				Data->DeletedNodeGuids.Add(Node->GetEntityGuid());
			}
			Node->OnNodeDeleted.Broadcast(Node);
		}
	}
	if (Data)
	{
		Data->DeletedNodeGuids.Add(GetEntityGuid());
	}
	OnNodeDeleted.Broadcast(this);
	if (UVornicViewerSceneManager* Manager = GameState->GetSceneManager())
	{
		Manager->DeleteNodeSubTree(this);
	}
}

void AVornicTransformNode::DestoryOnBeginPlay()
{
	const UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SceneStartDelegate.AddUObject(this, &AVornicTransformNode::DestroyNow);
	}
	bDestroyOnBeginPlay = true;
}

void AVornicTransformNode::DestroyNow()
{
	if (HasAuthority())
	{
		Destroy(false, true);
	}
}

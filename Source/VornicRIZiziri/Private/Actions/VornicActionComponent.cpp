/*
 * Gives an action its life on a scene node: it joins the node on registration, is set up once
 * loading is finalized, answers or forwards interaction events, and gives up its channel on
 * unregistration. FinalizeLoad first copies settings from a source action, then calls
 * SetupNodeOwner. Replicated ids and the channel may arrive later, so their notify functions
 * repeat the step concerned, held back by bLoadFinalized until loading is done. CopyAction records
 * in each copy which loaded action it came from, and that id lets a machine without authority find
 * the source again. The parameter helpers look up named values carried with an event.
 */
#include "Actions/VornicActionComponent.h"

#include "Characters/VornicCharacterInterface.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "Managers/VornicActionsManager.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

// Parameters -------------------------------------------------------------------------------------------

const FVariant* FInteractionPropagationParamaters::FindParam(const FString& Name) const
{
	// The result points into Params, so it must not be kept across a SetParam that adds an entry.
	for (const TPair<FString, FVariant>& Entry : Params)
	{
		if (Entry.Key.Equals(Name, ESearchCase::IgnoreCase))
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

// Out is left untouched on failure, so a caller's default survives. The type is checked before
// GetValue, which expects the stored type to match.
bool FInteractionPropagationParamaters::FindTransform(const FString& Name, FTransform& Out) const
{
	const FVariant* Value = FindParam(Name);
	if (!Value || Value->GetType() != EVariantTypes::Transform)
	{
		return false;
	}
	Out = Value->GetValue<FTransform>();
	return true;
}

// A name that differs only in case replaces the existing value: setting "Hand" and then "hand"
// leaves one entry, still spelled "Hand".
void FInteractionPropagationParamaters::SetParam(const FString& Name, FVariant Value)
{
	for (TPair<FString, FVariant>& Entry : Params)
	{
		if (Entry.Key.Equals(Name, ESearchCase::IgnoreCase))
		{
			Entry.Value = MoveTemp(Value);
			return;
		}
	}
	Params.Add(Name, MoveTemp(Value));
}

AActor* FInteractionPropagationParamaters::GetCharacterActor() const
{
	return Character ? dynamic_cast<AActor*>(Character) : nullptr;
}

// The action -------------------------------------------------------------------------------------------

UVornicActionComponent::UVornicActionComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
}

void UVornicActionComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Sent only with the initial state, while the three properties below are also sent when they
	// change later.
	DOREPLIFETIME_CONDITION(UVornicActionComponent, LoadedActionID, COND_InitialOnly);
	DOREPLIFETIME(UVornicActionComponent, Channel);
	DOREPLIFETIME(UVornicActionComponent, ActionPackageID);
	DOREPLIFETIME(UVornicActionComponent, SourceActionID);
}

AVornicTransformNode* UVornicActionComponent::GetOwnerNode() const
{
	return Cast<AVornicTransformNode>(GetOwner());
}

AVornicViewerGameState* UVornicActionComponent::GetViewerGameState() const
{
	UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

void UVornicActionComponent::OnRegister()
{
	Super::OnRegister();
	if (AVornicTransformNode* Node = GetOwnerNode())
	{
		Node->AddInteractionComp(this);
	}
}

void UVornicActionComponent::OnUnregister()
{
	Super::OnUnregister();
	if (AVornicViewerGameState* GameState = GetViewerGameState(); GameState && GameState->ActionsManagerInstance)
	{
		GameState->ActionsManagerInstance->UnregisterAction(this);
	}
	AVornicTransformNode* Node = GetOwnerNode();
	// The slot is cleared only if it still holds this action; another action that has taken over
	// the channel keeps its place and its highlight.
	if (IsValid(Node) && Node->GetInteractionComponent(Channel) == this)
	{
		Node->SetInteractionComponent(nullptr, Channel);
		Node->SetNodeHighlight(0, true, false);
	}
}

void UVornicActionComponent::BeginPlay()
{
	Super::BeginPlay();
	const AVornicTransformNode* Node = GetOwnerNode();
	// Catches a node that finished loading before this component began play. The flag keeps an
	// action that is already finalized from going through it again.
	if (Node && !bLoadFinalized && Node->IsLoadFinalized())
	{
		FinalizeLoad();
	}
}

void UVornicActionComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	if (AVornicTransformNode* Node = GetOwnerNode(); IsValid(Node))
	{
		Node->RemoveInteractionComp(this);
	}
	if (AVornicTransformNode* Bound = BoundDescendantNode.Get())
	{
		Bound->OnNodeDescendantsChanged.Remove(DescendantHandle);
	}
	BoundDescendantNode.Reset();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

// Highlight --------------------------------------------------------------------------------------------

void UVornicActionComponent::ShowHighlight(int32 Kind) const
{
	if (AVornicTransformNode* Node = GetOwnerNode())
	{
		Node->SetNodeHighlight(Kind, true, false);
	}
}

void UVornicActionComponent::HighlightNode()
{
	ShowHighlight(HighlightMode);
}

void UVornicActionComponent::UnHighlightNode()
{
	ShowHighlight(0);
}

void UVornicActionComponent::SetNodeHightlight(int32 Kind)
{
	ShowHighlight(Kind);
}

// Propagation ------------------------------------------------------------------------------------------

FInteractionPropagationResponse UVornicActionComponent::HandledBy()
{
	FInteractionPropagationResponse Response;
	Response.bHandled = true;
	Response.Node = GetOwnerNode();
	Response.Action = this;
	return Response;
}

FInteractionPropagationResponse UVornicActionComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel)
{
	AVornicTransformNode* Node = GetOwnerNode();
	// The node hands the call to its channel's action, which may be this one: never come back.
	if (!Node || bForwarding)
	{
		return FInteractionPropagationResponse();
	}
	// The flag is shared with PropagateEndInteraction, so neither can forward while the other is
	// doing so; the guard restores it on return.
	TGuardValue<bool> Guard(bForwarding, true);
	return Node->PropagateBeginInteraction(MoveTemp(Params), InChannel);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel)
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (!Node || bForwarding)
	{
		return FInteractionPropagationResponse();
	}
	TGuardValue<bool> Guard(bForwarding, true);
	return Node->PropagateEndInteraction(MoveTemp(Params), InChannel);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateBeginOverlap(FInteractionPropagationParamaters /*Params*/)
{
	return FInteractionPropagationResponse();
}

FInteractionPropagationResponse UVornicActionComponent::PropagateEndOverlap(FInteractionPropagationParamaters /*Params*/)
{
	return FInteractionPropagationResponse();
}

// Hover is answered only on the action's own channel; for another one the highlight stays as it is
// and the response is unhandled.
FInteractionPropagationResponse UVornicActionComponent::PropagateBeginHover(FInteractionPropagationParamaters /*Params*/, TriggerChannel InChannel)
{
	if (InChannel != Channel)
	{
		return FInteractionPropagationResponse();
	}
	ShowHighlight(ActiveHighlightMode);
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionComponent::PropagateEndHover(FInteractionPropagationParamaters /*Params*/, TriggerChannel InChannel)
{
	if (InChannel != Channel)
	{
		return FInteractionPropagationResponse();
	}
	ShowHighlight(HighlightMode);
	return HandledBy();
}

// Loading and setup ------------------------------------------------------------------------------------

void UVornicActionComponent::FinalizeLoad()
{
	// Set before the game state is checked, so the notify functions are let through afterwards
	// even if there was no game state at this point.
	bLoadFinalized = true;
	AVornicViewerGameState* GameState = GetViewerGameState();
	if (!GameState)
	{
		return;
	}
	// Copying comes before the setup, so that settings such as bNeedsMovableNode are in place when
	// the node's delegate is bound.
	TryCopyFromSource();
	if (Channel != TriggerChannel::Channel_Null)
	{
		SetupNodeOwner(GameState);
	}
}

// Fills an action on a machine without authority from the loaded one, found by package id and
// action id, where -1 means not set. bCopiedFromSource is set only after success, so an attempt
// that found the package or the source missing can be repeated by either id's notify function;
// once it is set, further calls do nothing.
void UVornicActionComponent::TryCopyFromSource()
{
	if (bCopiedFromSource || SourceActionID == -1 || ActionPackageID == -1)
	{
		return;
	}
	AActor* Owner = GetOwner();
	if (!Owner || Owner->HasAuthority())
	{
		return;
	}
	AVornicViewerGameState* GameState = GetViewerGameState();
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	UVornicPackage* Package = Data ? Data->GetPackage(ActionPackageID) : nullptr;
	if (!IsValid(Package))
	{
		return;
	}
	const UVornicActionComponent* Source = Package->GetVornicAction(SourceActionID);
	if (!IsValid(Source))
	{
		return;
	}
	CopyDataFrom(Source, Owner->GetNetMode());
	bCopiedFromSource = true;
}

void UVornicActionComponent::OnRep_ActionPackageID()
{
	if (bLoadFinalized)
	{
		TryCopyFromSource();
	}
}

void UVornicActionComponent::OnRep_SourceActionID()
{
	if (bLoadFinalized)
	{
		TryCopyFromSource();
	}
}

void UVornicActionComponent::OnRep_TriggerChannel()
{
	// Before loading is finalized there is nothing to do, because FinalizeLoad reads Channel
	// itself.
	if (!bLoadFinalized || (bNodeOwnerSetUp && Channel == TriggerChannel::Channel_Null))
	{
		return;
	}
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		SetupNodeOwner(GameState);
	}
}

void UVornicActionComponent::SetupNodeOwner(AVornicViewerGameState* GameState)
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (!Node || !GameState)
	{
		return;
	}
	// One binding for the action's life, whatever the number of setups.
	if (BoundDescendantNode.Get() != Node)
	{
		if (AVornicTransformNode* Old = BoundDescendantNode.Get())
		{
			Old->OnNodeDescendantsChanged.Remove(DescendantHandle);
		}
		DescendantHandle = Node->OnNodeDescendantsChanged.AddUObject(this, &UVornicActionComponent::OnNodeDescendantChanged);
		BoundDescendantNode = Node;
	}
	// The subtree's 3D object nodes get their collision, breadth first.
	TArray<AVornicTransformNode*> Queue{Node};
	TSet<AVornicTransformNode*> Seen{Node};
	// Walks by index because Queue grows during the loop. For a node A with children B and C, and
	// D under B, the order is A, B, C, D; Seen keeps a node from being queued twice.
	for (int32 Index = 0; Index < Queue.Num(); ++Index)
	{
		AVornicTransformNode* Current = Queue[Index];
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Current); Object && !Object->Is3DNodeCollisionSetup())
		{
			Object->Setup3DNodeCollision();
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Current->GetChildren())
		{
			AVornicTransformNode* Live = Child.Get();
			if (Live && !Seen.Contains(Live))
			{
				Seen.Add(Live);
				Queue.Add(Live);
			}
		}
	}
	if (GameState->ActionsManagerInstance)
	{
		GameState->ActionsManagerInstance->RegisterAction(this);
	}
	// The manager is told on every machine that has one, but the node's channel slot is filled
	// here only without authority.
	if (!Node->HasAuthority())
	{
		Node->SetInteractionComponent(this, Channel);
	}
	bNodeOwnerSetUp = true;
}

void UVornicActionComponent::OnNodeDescendantChanged(AVornicTransformNode* Node)
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	// Entity GUIDs are compared, so a notice about a node with another GUID is ignored.
	if (!Owner || !IsValid(Node) || !(Node->GetEntityGuid() == Owner->GetEntityGuid()))
	{
		return;
	}
	Node->SetupNodeCollision_Internal(false);
	if (bNeedsMovableNode)
	{
		Node->SetNodeMobility(EComponentMobility::Movable);
	}
}

// Copies -----------------------------------------------------------------------------------------------

UVornicActionComponent* UVornicActionComponent::CopyAction(UObject* Outer, ENetMode NetMode)
{
	UVornicActionComponent* Copy = CreateActionType(Outer);
	if (!Copy)
	{
		return nullptr;
	}
	Copy->CopyDataFrom(this, NetMode);
	Copy->Channel = Channel;
	Copy->ActionPackageID = ActionPackageID;
	Copy->LoadedActionID = -1;
	// The id leads back to the loaded action, not to a copy in between: copying action 12 gives
	// 12, and copying that copy, whose LoadedActionID is -1, gives 12 again.
	Copy->SourceActionID = LoadedActionID != -1 ? LoadedActionID : SourceActionID;
	return Copy;
}

// Channel and the ids are left out on purpose of this step: CopyAction sets them itself, and in
// TryCopyFromSource the component has its own replicated values, which a copy here would
// overwrite. Subclasses call this first and then add their own fields. An invalid source changes
// nothing.
void UVornicActionComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode /*NetMode*/)
{
	if (!IsValid(Source))
	{
		return;
	}
	HighlightMode = Source->HighlightMode;
	ActiveHighlightMode = Source->ActiveHighlightMode;
	bNeedsMovableNode = Source->bNeedsMovableNode;
}

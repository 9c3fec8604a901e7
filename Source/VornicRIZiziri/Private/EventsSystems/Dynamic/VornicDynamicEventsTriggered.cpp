/*
 * Runs an event when an interaction with a watched node ends, reporting the node, the user and
 * whatever values a derived kind adds. StaticPass fills WatchedNodes, Enable sets up or releases
 * each live one, and later query changes pass through OnNodeAdded and OnNodeRemoved. Nodes that
 * were set up are recorded by GUID, so that what was attached to them can be released later, even
 * on destruction.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsTriggered.h"

#include "SceneNodes/VornicTransformNode.h"

#include "Actions/VornicActionComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"

void UVornicDynamicEventNodeTriggered::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	WatchedNodes.Read(
		*this, [this](AVornicTransformNode* Node) { OnNodeAdded(Node); }, [this](AVornicTransformNode* Node) { OnNodeRemoved(Node); });
}

void UVornicDynamicEventNodeTriggered::Enable(bool bEnable)
{
	WatchedNodes.ForEachLive([this, bEnable](AVornicTransformNode* Node) { bEnable ? SetupNode(Node) : UnSetupNode(Node); });
}

void UVornicDynamicEventNodeTriggered::OnNodeAdded(AVornicTransformNode* Node)
{
	if (!Node)
	{
		return;
	}
	WatchedNodes.Nodes.Add(Node);
	if (bLastEnabled)
	{
		SetupNode(Node);
	}
}

void UVornicDynamicEventNodeTriggered::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (!Node)
	{
		return;
	}
	WatchedNodes.Nodes.Remove(Node);
	UnSetupNode(Node);
}

void UVornicDynamicEventNodeTriggered::SetupNode(AVornicTransformNode* Node)
{
	if (!VornicIsLive(Node))
	{
		return;
	}
	const FVornicGUID Guid = Node->GetEntityGuid();
	SetUpNodes.Add(Guid);
	// The weak reference lets BeginDestroy reach the node without keeping it alive.
	SetUpNodeRefs.Add(Guid, Node);
	// A repeated set-up binds once.
	if (!Node->OnNodeInteractionEnded.IsBoundToObject(this))
	{
		Node->OnNodeInteractionEnded.AddUObject(this, &UVornicDynamicEventNodeTriggered::OnNodeTriggered);
	}
	// Filed under this event's own ID, the same one that UnSetupNode and BeginDestroy hand back.
	Node->AddFakeActionComponentRef(GetUniqueID());
}

void UVornicDynamicEventNodeTriggered::UnSetupNode(AVornicTransformNode* Node)
{
	// Remove returns how many entries it took out. Zero means the node was not set up, so a
	// removal while disabled ends here.
	if (!Node || !SetUpNodes.Remove(Node->GetEntityGuid()))
	{
		return;
	}
	SetUpNodeRefs.Remove(Node->GetEntityGuid());
	Node->OnNodeInteractionEnded.RemoveAll(this);
	Node->RemoveFakeActionComponentRef(GetUniqueID());
}

void UVornicDynamicEventNodeTriggered::BeginDestroy()
{
	// Walks the set-up record, not WatchedNodes, so nodes no longer watched are covered too.
	// UnSetupNode is not called because it would change the map during the loop.
	for (const TPair<FVornicGUID, TWeakObjectPtr<AVornicTransformNode>>& Entry : SetUpNodeRefs)
	{
		if (AVornicTransformNode* Node = Entry.Value.Get())
		{
			Node->OnNodeInteractionEnded.RemoveAll(this);
			Node->RemoveFakeActionComponentRef(GetUniqueID());
		}
	}
	SetUpNodeRefs.Empty();
	SetUpNodes.Empty();
	Super::BeginDestroy();
}

void UVornicDynamicEventNodeTriggered::OnNodeTriggered(AVornicTransformNode* TriggeredNode, const FInteractionPropagationParamaters& Params)
{
	if (!TriggeredNode)
	{
		return;
	}
	// Interactions always carry their character; without one the user is unknown (none).
	AVornicController* User = Params.Character ? Params.Character->GetSimController() : nullptr;
	TArray<FVornicDynamicDataPtr> Values{MakeDynamicData<FSceneNodeData>(TriggeredNode->GetEntityGuid()), MakeDynamicData<FPlayerControllerData>(User)};
	// Extra values come after the node and the user, so a derived kind's first one is the third
	// value of the run.
	Values.Append(ExtraValues(Params));
	TriggerWithValues(MoveTemp(Values));
}

TArray<FVornicDynamicDataPtr> UVornicDynamicEventNodeTriggeredLocation::ExtraValues(const FInteractionPropagationParamaters& Params) const
{
	// Document space: X mirrored, centimetres to metres.
	const FVector Hit = Params.HitResult.IsSet() ? FVector(Params.HitResult->Location) : FVector::ZeroVector;
	// A hit at (250, 100, 50) gives -2.5, 1.0 and 0.5; without a hit result all three are zero.
	return {MakeDynamicData<FDoubleData>(Hit.X / -100.0), MakeDynamicData<FDoubleData>(Hit.Y / 100.0), MakeDynamicData<FDoubleData>(Hit.Z / 100.0)};
}

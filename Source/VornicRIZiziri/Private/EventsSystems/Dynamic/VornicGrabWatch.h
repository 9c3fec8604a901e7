// What the two grab states share: the watched nodes (the input's node, or the nodes its query
// matches, followed as nodes start and stop matching) and the keys of those grabbed now; true while any is grabbed.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "Managers/VornicQueryManager.h"
#include "VornicStateInput.h"
#include "SceneNodes/VornicTransformNode.h"

namespace VornicGrabWatch
{
	template <typename TState>
	void SetupNode(TState& State, AVornicTransformNode* Node)
	{
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			return;
		}
		// AddUObject binds weakly, so the node does not keep the state alive.
		Node->OnNodeGrabbed.AddUObject(&State, &TState::OnGrabStart);
		Node->OnNodeReleased.AddUObject(&State, &TState::OnGrabEnd);
	}

	template <typename TState>
	void UnSetupNode(TState& State, AVornicTransformNode* Node)
	{
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			return;
		}
		Node->OnNodeGrabbed.RemoveAll(&State);
		Node->OnNodeReleased.RemoveAll(&State);
		// A node that leaves while grabbed is treated as released, since its release will no
		// longer be heard. With A and B grabbed, removing A is silent and removing B publishes
		// false. A node that was not grabbed removes 0 keys and publishes nothing.
		if (State.GrabbedNodes.Remove(Node->GetEntityGuid()) > 0 && State.GrabbedNodes.Num() == 0)
		{
			State.PublishEdge(false);
		}
	}

	template <typename TState>
	void StaticPass(TState& State)
	{
		const FVornicDynamicDataPtr Input = State.GetInputPortStaticData(0);
		// For a query, the callbacks cover nodes that start or stop matching later. Nodes that
		// match now are only returned, so the loop below has to bind them.
		State.WatchedNodes = VornicStateInput::Watch(State, Input, &TState::SetupNode, &TState::UnSetupNode);
		for (const TWeakObjectPtr<AVornicTransformNode>& Watched : State.WatchedNodes)
		{
			if (AVornicTransformNode* Node = Watched.Get())
			{
				SetupNode(State, Node);
			}
		}
	}

	template <typename TState>
	void LivePass(TState& State)
	{
		if (State.GetOutputPort(State.StateOutputIndex))
		{
			State.PublishValue(false);
		}
	}

	template <typename TState>
	void OnGrabStart(TState& State, AVornicTransformNode* Node)
	{
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			return;
		}
		// Read before the Add, because only the step from no grabbed node to one publishes true.
		const bool bWasIdle = State.GrabbedNodes.Num() == 0;
		State.GrabbedNodes.Add(Node->GetEntityGuid());
		if (bWasIdle)
		{
			State.PublishEdge(true);
		}
	}

	template <typename TState>
	void OnGrabEnd(TState& State, AVornicTransformNode* Node)
	{
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			return;
		}
		// A release without a recorded grab removes 0 keys, so it cannot publish a second false.
		if (State.GrabbedNodes.Remove(Node->GetEntityGuid()) > 0 && State.GrabbedNodes.Num() == 0)
		{
			State.PublishEdge(false);
		}
	}
}

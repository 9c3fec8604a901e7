// What the two overlap states share: the components of the nodes of side A and side B (each side
// one node or the nodes a query matches, a node standing for its subtree), the component pairs that
// overlap now, and true while any pair overlaps. Side-A components are bound to the engine's
// overlap notifications; side-B components are recognised as their other party.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicStateInput.h"

namespace VornicOverlapWatch
{
	// Records the node's components for one side; the components in order.
	template <typename TState>
	TArray<UPrimitiveComponent*> Record(TState& State, AVornicTransformNode* Node, TMultiMap<FVornicGUID, uint32>& ComponentsOfNode, TMap<uint32, FVornicGUID>& NodeOfComponent)
	{
		TArray<UPrimitiveComponent*> List;
		AVornicEventManager::SetupNodeCollisionForEvents(Node, List, false);
		for (UPrimitiveComponent* Component : List)
		{
			const uint32 Index = Component->GetUniqueID();
			State.Components.Add(Index, Component);
			ComponentsOfNode.AddUnique(Node->GetEntityGuid(), Index);
			NodeOfComponent.Add(Index, Node->GetEntityGuid());
		}
		return List;
	}

	template <typename TState>
	bool EvaluateHasOverlaps(const TState& State)
	{
		for (const auto& Pair : State.Overlaps)
		{
			if (Pair.Value.Num() > 0)
			{
				return true;
			}
		}
		return false;
	}

	// Drops the pair sets of a node that left its side; when that ends the last overlap, the state
	// turns false (as an end notification would have made it).
	template <typename TState, typename TTest>
	void DropPairs(TState& State, TTest&& Leaves)
	{
		const bool bWasOverlapping = EvaluateHasOverlaps(State);
		for (auto It = State.Overlaps.CreateIterator(); It; ++It)
		{
			if (Leaves(It->Key))
			{
				It.RemoveCurrent();
			}
		}
		if (bWasOverlapping && !EvaluateHasOverlaps(State))
		{
			State.PublishEdge(false);
		}
	}

	template <typename TState>
	void SetupNodeA(TState& State, AVornicTransformNode* Node)
	{
		for (UPrimitiveComponent* Component : Record(State, Node, State.ComponentsOfNodeA, State.NodeOfComponentA))
		{
			Component->OnComponentBeginOverlap.AddUniqueDynamic(&State, &TState::OnStartOverlap);
			Component->OnComponentEndOverlap.AddUniqueDynamic(&State, &TState::OnEndOverlap);
			Component->UpdateOverlaps();
		}
	}

	template <typename TState>
	void SetupNodeB(TState& State, AVornicTransformNode* Node)
	{
		Record(State, Node, State.ComponentsOfNodeB, State.NodeOfComponentB);
	}

	template <typename TState>
	void UnSetupNodeA(TState& State, AVornicTransformNode* Node)
	{
		if (!Node)
		{
			return;
		}
		const FVornicGUID Key = Node->GetEntityGuid();
		TArray<uint32> Indexes;
		State.ComponentsOfNodeA.MultiFind(Key, Indexes);
		for (const uint32 Index : Indexes)
		{
			UPrimitiveComponent* Component = State.Components.FindRef(Index).Get();
			if (!IsValid(Component) || Component->IsBeingDestroyed())
			{
				continue;
			}
			Component->OnComponentBeginOverlap.RemoveDynamic(&State, &TState::OnStartOverlap);
			Component->OnComponentEndOverlap.RemoveDynamic(&State, &TState::OnEndOverlap);
			Component->UpdateOverlaps();
		}
		DropPairs(State, [&Key](const auto& Nodes) { return Nodes.Key == Key; });
	}

	template <typename TState>
	void UnSetupNodeB(TState& State, AVornicTransformNode* Node)
	{
		if (!Node)
		{
			return;
		}
		const FVornicGUID Key = Node->GetEntityGuid();
		DropPairs(State, [&Key](const auto& Nodes) { return Nodes.Value == Key; });
	}

	template <typename TState>
	void StaticPass(TState& State)
	{
		const FVornicDynamicDataPtr SideB = State.GetInputPortStaticData(1);
		if (!SideB.IsValid())
		{
			return;
		}
		State.NodesB = VornicStateInput::Watch(State, SideB, &TState::SetupNodeB, &TState::UnSetupNodeB);
		const FVornicDynamicDataPtr SideA = State.GetInputPortStaticData(0);
		if (!SideA.IsValid())
		{
			return;
		}
		State.NodesA = VornicStateInput::Watch(State, SideA, &TState::SetupNodeA, &TState::UnSetupNodeA);
		for (const TWeakObjectPtr<AVornicTransformNode>& Node : State.NodesA)
		{
			if (AVornicTransformNode* Live = Node.Get())
			{
				State.SetupNodeA(Live);
			}
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Node : State.NodesB)
		{
			if (AVornicTransformNode* Live = Node.Get())
			{
				State.SetupNodeB(Live);
			}
		}
	}

	template <typename TState>
	void LivePass(TState& State)
	{
		if (State.GetOutputPort(State.StateOutputIndex))
		{
			State.PublishValue(EvaluateHasOverlaps(State));
		}
	}

	// The pair set of a notification's two components; null when either was not recorded.
	template <typename TState>
	TSet<TPair<uint32, uint32>>* PairSet(TState& State, UPrimitiveComponent* OverlappedComp, UPrimitiveComponent* OtherComp, TPair<uint32, uint32>& OutPair)
	{
		if (!OverlappedComp || !OtherComp)
		{
			return nullptr;
		}
		const FVornicGUID* KeyA = State.NodeOfComponentA.Find(OverlappedComp->GetUniqueID());
		const FVornicGUID* KeyB = KeyA ? State.NodeOfComponentB.Find(OtherComp->GetUniqueID()) : nullptr;
		if (!KeyB)
		{
			return nullptr;
		}
		OutPair = TPair<uint32, uint32>(OverlappedComp->GetUniqueID(), OtherComp->GetUniqueID());
		return &State.Overlaps.FindOrAdd(TPair<FVornicGUID, FVornicGUID>(*KeyA, *KeyB));
	}

	template <typename TState>
	void OnStartOverlap(TState& State, UPrimitiveComponent* OverlappedComp, UPrimitiveComponent* OtherComp)
	{
		TPair<uint32, uint32> Pair;
		if (TSet<TPair<uint32, uint32>>* Set = PairSet(State, OverlappedComp, OtherComp, Pair))
		{
			const bool bWasOverlapping = EvaluateHasOverlaps(State);
			Set->Add(Pair);
			if (!bWasOverlapping)
			{
				State.PublishEdge(true);
			}
		}
	}

	template <typename TState>
	void OnEndOverlap(TState& State, UPrimitiveComponent* OverlappedComp, UPrimitiveComponent* OtherComp)
	{
		TPair<uint32, uint32> Pair;
		if (TSet<TPair<uint32, uint32>>* Set = PairSet(State, OverlappedComp, OtherComp, Pair))
		{
			Set->Remove(Pair);
			if (!EvaluateHasOverlaps(State))
			{
				State.PublishEdge(false);
			}
		}
	}
}

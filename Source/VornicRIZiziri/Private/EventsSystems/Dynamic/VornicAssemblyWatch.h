// What the four legacy assembly states share: the watched node (the node on input 0), its entering
// and leaving the assembly systems manager's shared query of the state's kind (each notice about it
// publishes and fires, without comparing with the value shown), and the first value, worked out from
// the node's assembly system and that system's starting state.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "SceneNodes/VornicTransformNode.h"

class AVornicEventManager;

namespace VornicAssemblyWatch
{
	enum class EKind : uint8
	{
		Assembled,
		Disassembled,
		CanAssemble,
		CanDisassemble,
	};

	// The manager's shared query of the kind (made on first request); null without a manager.
	TSharedPtr<FVornicSceneNodeQuery> QueryOf(UVornicAssemblySystemsManager* Manager, EKind Kind);
	// The kind's first value for the node; the kind's default when the assembly data is missing.
	bool ResolveInitialValue(EKind Kind, const AVornicTransformNode* Node, const AVornicEventManager* Events);

	// Finds the watched node and binds the state's two handlers (weakly) to the kind's query.
	template <typename TState>
	void StaticPass(TState& State, EKind Kind, void (TState::*Entered)(AVornicTransformNode*), void (TState::*Left)(AVornicTransformNode*))
	{
		const FVornicDynamicDataPtr Input = State.GetInputPortStaticData(0);
		if (!Input.IsValid())
		{
			return;
		}
		if (Input->GetType() == EDynamicPortDataType::eSceneNode && State.Data)
		{
			State.WatchedNode = State.Data->template GetUObjectEntity<AVornicTransformNode>(static_cast<const FSceneNodeData&>(*Input).GetGUID());
		}
		if (!IsValid(State.WatchedNode.Get()))
		{
			return;
		}
		if (const TSharedPtr<FVornicSceneNodeQuery> Query = QueryOf(State.AssemblySystemsManager, Kind))
		{
			Query->NodeAdded.AddUObject(&State, Entered);
			Query->NodeRemoved.AddUObject(&State, Left);
		}
	}

	// The first value, published without firing. The disassembled state publishes it (false) even
	// without a live watched node; the others then publish nothing.
	template <typename TState>
	void LivePass(TState& State, EKind Kind)
	{
		if (Kind != EKind::Disassembled && !IsValid(State.WatchedNode.Get()))
		{
			return;
		}
		if (State.GetOutputPort(State.StateOutputIndex))
		{
			State.PublishValue(State.ResolveInitialValue());
		}
	}

	template <typename TState>
	void OnNotice(TState& State, AVornicTransformNode* Node, bool bEntered)
	{
		const AVornicTransformNode* Watched = State.WatchedNode.Get();
		if (!IsValid(Node) || Node->IsActorBeingDestroyed() || !IsValid(Watched) || Node->GetEntityGuid() != Watched->GetEntityGuid())
		{
			return;
		}
		State.PublishEdge(bEntered);
	}
}

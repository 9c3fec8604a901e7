// The nodes a state node watches through one input: the input's node, or the nodes its query
// matches now; with a query, the state also follows nodes that start or stop matching later.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"

namespace VornicStateInput
{
	// Added and Removed (members of the state, or null) are bound weakly to the query's
	// notifications; the handles are not kept (the query lives as long as the scene).
	template <typename TState>
	TSet<TWeakObjectPtr<AVornicTransformNode>> Watch(TState& State, const FVornicDynamicDataPtr& Input,
		void (TState::*Added)(AVornicTransformNode*), void (TState::*Removed)(AVornicTransformNode*))
	{
		TSet<TWeakObjectPtr<AVornicTransformNode>> Nodes;
		if (!Input.IsValid())
		{
			return Nodes;
		}
		if (Input->GetType() == EDynamicPortDataType::eSceneNode)
		{
			AVornicTransformNode* Node = State.Data ? State.Data->template GetUObjectEntity<AVornicTransformNode>(static_cast<const FSceneNodeData&>(*Input).GetGUID()) : nullptr;
			if (IsValid(Node))
			{
				Nodes.Add(Node);
			}
			return Nodes;
		}
		if (Input->GetType() != EDynamicPortDataType::eSceneNodeQuery || !State.QueryManager)
		{
			return Nodes;
		}
		const FVornicGUID Key = static_cast<const FSceneNodeQueryData&>(*Input).GetGUID();
		const TSharedPtr<FVornicSceneNodeQuery> Query = State.QueryManager->GetQuery(Key);
		if (!Query)
		{
			return Nodes;
		}
		for (AVornicTransformNode* Node : State.QueryManager->GetQueryResults(Key))
		{
			Nodes.Add(Node);
		}
		if (Added)
		{
			Query->NodeAdded.AddUObject(&State, Added);
		}
		if (Removed)
		{
			Query->NodeRemoved.AddUObject(&State, Removed);
		}
		return Nodes;
	}
}

// The target an event node's input names: one live scene node, or a scene-node query.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"

namespace VornicEventTargets
{
	struct FTarget
	{
		// The node of a scene-node value, when it is alive now.
		AVornicTransformNode* Node = nullptr;
		// The query of a query value, when the scene knows it.
		TSharedPtr<FVornicSceneNodeQuery> Query;
	};

	inline FTarget Resolve(const UVornicDynamicEvent& Event, int32 Input)
	{
		FTarget Target;
		const FVornicDynamicDataPtr Value = Event.GetInputPortStaticData(Input);
		if (const FSceneNodeData* NodeValue = DynamicDataAs<FSceneNodeData>(Value, EDynamicPortDataType::eSceneNode))
		{
			AVornicTransformNode* Node = Event.Data ? Event.Data->GetUObjectEntity<AVornicTransformNode>(NodeValue->GetGUID()) : nullptr;
			Target.Node = VornicIsLive(Node) ? Node : nullptr;
		}
		else if (const FSceneNodeQueryData* QueryValue = DynamicDataAs<FSceneNodeQueryData>(Value, EDynamicPortDataType::eSceneNodeQuery))
		{
			Target.Query = IsValid(Event.QueryManager) ? Event.QueryManager->GetQuery(QueryValue->GetGUID()) : nullptr;
		}
		return Target;
	}

	// The text of a string input, when the input holds one.
	inline FString Text(const UVornicDynamicEvent& Event, int32 Input)
	{
		const FStringData* Value = Event.InputPorts.Num() > Input ? DynamicDataAs<FStringData>(Event.GetInputPortStaticData(Input), EDynamicPortDataType::eString) : nullptr;
		return Value ? Value->Value : FString();
	}
}

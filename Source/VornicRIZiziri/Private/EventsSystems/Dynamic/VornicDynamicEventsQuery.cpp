#include "EventsSystems/Dynamic/VornicDynamicEventsQuery.h"

#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	TSharedPtr<FVornicSceneNodeQuery> FindQuery(const UVornicDynamicEvent& Event)
	{
		const FSceneNodeQueryData* Value = DynamicDataAs<FSceneNodeQueryData>(Event.GetParameter(), EDynamicPortDataType::eSceneNodeQuery);
		return Value && IsValid(Event.QueryManager) ? Event.QueryManager->GetQuery(Value->GetGUID()) : nullptr;
	}

	// Subscribes the handler to one of the query's notifications, or removes the subscription.
	template <typename EventType>
	void Switch(EventType& Event, FVornicQueryNodeEvent FVornicSceneNodeQuery::*Notice, void (EventType::*Handler)(AVornicTransformNode*), bool bEnable)
	{
		if (!Event.Query)
		{
			return;
		}
		FVornicQueryNodeEvent& Notification = (*Event.Query).*Notice;
		if (bEnable)
		{
			Notification.Remove(Event.Subscription);
			Event.Subscription = Notification.AddUObject(&Event, Handler);
		}
		else if (Event.Subscription.IsValid())
		{
			Notification.Remove(Event.Subscription);
		}
	}

	// A run for the node, unless it is gone or being destroyed.
	void FireFor(UVornicDynamicEvent& Event, AVornicTransformNode* Node)
	{
		if (VornicIsLive(Node))
		{
			Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid())});
		}
	}
}

void UVornicDynamicEventQueryNodeAdded::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	Query = FindQuery(*this);
}

void UVornicDynamicEventQueryNodeAdded::Enable(bool bEnable)
{
	Switch(*this, &FVornicSceneNodeQuery::NodeAdded, &UVornicDynamicEventQueryNodeAdded::OnNodeAdded, bEnable);
}

void UVornicDynamicEventQueryNodeAdded::OnNodeAdded(AVornicTransformNode* Node)
{
	FireFor(*this, Node);
}

void UVornicDynamicEventQueryNodeRemoved::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	Query = FindQuery(*this);
}

void UVornicDynamicEventQueryNodeRemoved::Enable(bool bEnable)
{
	Switch(*this, &FVornicSceneNodeQuery::NodeRemoved, &UVornicDynamicEventQueryNodeRemoved::OnNodeRemoved, bEnable);
}

void UVornicDynamicEventQueryNodeRemoved::OnNodeRemoved(AVornicTransformNode* Node)
{
	// A deleted node is reported before its actor goes, so it fires; one already being destroyed does not.
	FireFor(*this, Node);
}

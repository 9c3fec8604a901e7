/*
 * Fires dynamic events when a node's dynamic menu item is chosen or when a node's attribute is
 * added, changed or removed. For watched nodes, the static pass resolves input 1 to a node or a
 * query, and query joins and departures keep the watched set current afterwards. Menu events bind
 * to their nodes in Enable, whereas attribute events bind as soon as a node is watched and test
 * bLastEnabled when a notification arrives. The variants for any node skip the watched set and
 * listen to one static delegate. The ID variants let a choice through only if its item ID matches.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsNodeMenu.h"

#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicEventTargets.h"

namespace
{
	void FireChoice(UVornicDynamicEvent& Event, AVornicTransformNode* Node, const FString& ItemId, AVornicController* User)
	{
		// A null node is reported as a default GUID, so the three outputs keep their positions:
		// node, item, user.
		Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node ? Node->GetEntityGuid() : FVornicGUID()), MakeDynamicData<FStringData>(ItemId),
			MakeDynamicData<FPlayerControllerData>(User)});
	}

	bool SameItem(const FString& Wanted, const FString& ItemId)
	{
		// Case is ignored but length is not: "Open" matches "OPEN", while "Open" and "Opened"
		// already differ at the cheap length test.
		return Wanted.Len() == ItemId.Len() && Wanted.Equals(ItemId, ESearchCase::IgnoreCase);
	}

	void BindMenu(UVornicDynamicEventDynamicMenuItemNodeTriggered& Event, AVornicTransformNode* Node)
	{
		// Registered under the event object, so RemoveAll(&Event) finds it, and the delegate skips
		// it once the event is destroyed; the captured reference is therefore not used after that.
		Node->OnDynamicMenuItemClicked.AddWeakLambda(&Event, [&Event](AVornicTransformNode* Owner, const FString& ItemId, AVornicController* User) {
			Event.OnNodeDynamicMenuItemTriggered(Owner, ItemId, User);
		});
	}
}

// Menus of watched nodes ----------------------------------------------------------------------------

void UVornicDynamicEventDynamicMenuItemNodeTriggered::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	if (InputPorts.Num() < 2)
	{
		return;
	}
	const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(*this, 1);
	if (Target.Node)
	{
		WatchedNodes.Add(Target.Node);
	}
	if (Target.Query)
	{
		// Members present now are added here; the two bindings below cover later changes. They are
		// not tied to Enable, so the set stays current while the event is disabled.
		for (AVornicTransformNode* Member : Target.Query->GetMembers())
		{
			WatchedNodes.Add(Member);
		}
		Target.Query->NodeAdded.AddUObject(this, &UVornicDynamicEventDynamicMenuItemNodeTriggered::OnNodeAdded);
		Target.Query->NodeRemoved.AddUObject(this, &UVornicDynamicEventDynamicMenuItemNodeTriggered::OnNodeRemoved);
	}
}

void UVornicDynamicEventDynamicMenuItemNodeTriggered::Enable(bool bEnable)
{
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : WatchedNodes.Array())
	{
		if (AVornicTransformNode* Node = Weak.Get())
		{
			// One binding per node, however often the event is enabled.
			Node->OnDynamicMenuItemClicked.RemoveAll(this);
			if (bEnable)
			{
				BindMenu(*this, Node);
			}
		}
	}
}

void UVornicDynamicEventDynamicMenuItemNodeTriggered::OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User)
{
	FireChoice(*this, Node, ItemId, User);
}

void UVornicDynamicEventDynamicMenuItemNodeTriggered::OnNodeAdded(AVornicTransformNode* Node)
{
	// Added even while disabled, so that the next Enable(true) binds it. The removal before
	// binding keeps a node that is added twice from firing twice.
	WatchedNodes.Add(Node);
	if (bLastEnabled && IsValid(Node))
	{
		Node->OnDynamicMenuItemClicked.RemoveAll(this);
		BindMenu(*this, Node);
	}
}

void UVornicDynamicEventDynamicMenuItemNodeTriggered::OnNodeRemoved(AVornicTransformNode* Node)
{
	// Unbinds whether or not the event is enabled; RemoveAll does nothing when there is no
	// binding.
	WatchedNodes.Remove(Node);
	if (Node)
	{
		Node->OnDynamicMenuItemClicked.RemoveAll(this);
	}
}

void UVornicDynamicEventDynamicMenuItemNodeIDTriggered::StaticPass()
{
	// Super fills the watched nodes from input 1; the wanted item comes from input 2.
	Super::StaticPass();
	ItemID = VornicEventTargets::Text(*this, 2);
}

void UVornicDynamicEventDynamicMenuItemNodeIDTriggered::OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User)
{
	// The node must be alive here, whereas the variant for any node compares the item alone and
	// may pass a null node on.
	if (VornicIsLive(Node) && SameItem(ItemID, ItemId))
	{
		Super::OnNodeDynamicMenuItemTriggered(Node, ItemId, User);
	}
}

// Menus of every node -------------------------------------------------------------------------------

void UVornicDynamicEventAnyDynamicMenuItemTriggered::Enable(bool bEnable)
{
	// One delegate serves all nodes, so there is no set to keep. Removing first leaves a single
	// binding after repeated enabling.
	AVornicTransformNode::StaticDynamicMenuItemClicked.RemoveAll(this);
	if (bEnable)
	{
		AVornicTransformNode::StaticDynamicMenuItemClicked.AddWeakLambda(this, [this](AVornicTransformNode* Owner, const FString& ItemId, AVornicController* User) {
			OnNodeDynamicMenuItemTriggered(Owner, ItemId, User);
		});
	}
}

void UVornicDynamicEventAnyDynamicMenuItemTriggered::OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User)
{
	FireChoice(*this, Node, ItemId, User);
}

void UVornicDynamicEventAnyDynamicMenuItemIDTriggered::StaticPass()
{
	Super::StaticPass();
	// There is no node input, so the item ID sits at input 1 rather than 2.
	ItemID = VornicEventTargets::Text(*this, 1);
}

void UVornicDynamicEventAnyDynamicMenuItemIDTriggered::OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User)
{
	if (SameItem(ItemID, ItemId))
	{
		Super::OnNodeDynamicMenuItemTriggered(Node, ItemId, User);
	}
}

// Node attributes -----------------------------------------------------------------------------------

namespace VornicAttributeEvents
{
	// Watches input 1's node or query's members: their notification is bound once, here, and a node
	// that joins the query later is bound when it joins (and unbound when it leaves).
	template <typename TEvent>
	void StaticPass(TEvent& Event)
	{
		if (Event.InputPorts.Num() < 2)
		{
			return;
		}
		const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(Event, 1);
		// Should a node occur twice in this list, Bind replaces its earlier binding, so it still
		// fires once.
		TArray<AVornicTransformNode*> Nodes;
		if (Target.Node)
		{
			Nodes.Add(Target.Node);
		}
		if (Target.Query)
		{
			Nodes.Append(Target.Query->GetMembers());
			Target.Query->NodeAdded.AddUObject(&Event, &TEvent::OnNodeAdded);
			Target.Query->NodeRemoved.AddUObject(&Event, &TEvent::OnNodeRemoved);
		}
		for (AVornicTransformNode* Node : Nodes)
		{
			// Goes through the event's own OnNodeAdded, which knows the notification and handler
			// of its kind, so first members and later joins are bound alike.
			Event.OnNodeAdded(Node);
		}
	}

	template <typename TEvent>
	void Bind(TEvent& Event, AVornicTransformNode* Node, bool bBind, FVornicNodeAttributeEvent AVornicTransformNode::*Notification,
		void (TEvent::*Handler)(AVornicTransformNode*, FString, FString))
	{
		if (!Node)
		{
			return;
		}
		(Node->*Notification).RemoveAll(&Event);
		if (bBind)
		{
			// The GUID is recorded next to the binding because Handle checks it again when the
			// notification fires.
			Event.WatchedNodeGuids.Add(Node->GetEntityGuid());
			(Node->*Notification).AddWeakLambda(&Event, [&Event, Handler](AVornicTransformNode* Changed, const FString& Category, const FString& Name) {
				(Event.*Handler)(Changed, Category, Name);
			});
		}
		else
		{
			Event.WatchedNodeGuids.Remove(Node->GetEntityGuid());
		}
	}

	void Handle(UVornicDynamicEvent& Event, const TSet<FVornicGUID>& Watched, AVornicTransformNode* Node, const FString& Category, const FString& Name)
	{
		// Bindings stay in place while the event is disabled, so the enabled test belongs here. A
		// node whose GUID is not in the watched set is ignored as well.
		if (!Node || !Event.bLastEnabled || !VornicIsLive(Node) || !Watched.Contains(Node->GetEntityGuid()))
		{
			return;
		}
		Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid()), MakeDynamicData<FStringData>(Category), MakeDynamicData<FStringData>(Name)});
	}
}

// Defines the four methods of one attribute event. Kind is pasted into the class and handler
// names: Added gives UVornicDynamicEventNodeAttributeAdded and OnNodeAttributeAdded. OnNodeAdded
// is about a node joining the watch, OnNodeAttributeAdded about an attribute. A line comment
// inside the body would swallow the lines spliced after it.
#define VORNIC_ATTRIBUTE_EVENT(Kind, Member)                                                                                                                 \
	void UVornicDynamicEventNodeAttribute##Kind::StaticPass()                                                                                                \
	{                                                                                                                                                        \
		if (!BeginStaticPass())                                                                                                                                 \
		{                                                                                                                                                    \
			return;                                                                                                                                             \
		}                                                                                                                                                    \
		VornicAttributeEvents::StaticPass(*this);                                                                                                            \
	}                                                                                                                                                        \
	void UVornicDynamicEventNodeAttribute##Kind::OnNodeAdded(AVornicTransformNode* Node)                                                                     \
	{                                                                                                                                                        \
		VornicAttributeEvents::Bind(*this, Node, true, &AVornicTransformNode::Member, &UVornicDynamicEventNodeAttribute##Kind::OnNodeAttribute##Kind);     \
	}                                                                                                                                                        \
	void UVornicDynamicEventNodeAttribute##Kind::OnNodeRemoved(AVornicTransformNode* Node)                                                                   \
	{                                                                                                                                                        \
		VornicAttributeEvents::Bind(*this, Node, false, &AVornicTransformNode::Member, &UVornicDynamicEventNodeAttribute##Kind::OnNodeAttribute##Kind);    \
	}                                                                                                                                                        \
	void UVornicDynamicEventNodeAttribute##Kind::OnNodeAttribute##Kind(AVornicTransformNode* Node, FString Category, FString Name)                          \
	{                                                                                                                                                        \
		VornicAttributeEvents::Handle(*this, WatchedNodeGuids, Node, Category, Name);                                                                        \
	}

// The three notifications share one type, so a mismatched pair would still compile and listen to
// the wrong one.
VORNIC_ATTRIBUTE_EVENT(Added, OnNodeAttributeAdded)
VORNIC_ATTRIBUTE_EVENT(Changed, OnNodeAttributeChanged)
VORNIC_ATTRIBUTE_EVENT(Removed, OnNodeAttributeRemoved)

#undef VORNIC_ATTRIBUTE_EVENT

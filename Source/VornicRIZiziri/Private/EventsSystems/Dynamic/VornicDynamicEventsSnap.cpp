/*
 * Runs events when a watched node snaps to a socket, or becomes able to. StaticPass collects the
 * targets from input 1, Enable attaches to or detaches from each live one, and a followed query's
 * notices keep the target set current in between. The first kind listens to the node's own snap
 * notification, while the second runs a tracking task per node and reacts to its state changes.
 * Both end in the same pair of values: the node and the target socket node.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsSnap.h"

#include "EventsSystems/Dynamic/VornicTrackSnapAsyncTask.h"
#include "Managers/VornicSnapManager.h"
#include "SceneNodes/VornicSocketNode.h"
#include "System/VornicViewerGameState.h"
#include "VornicEventTargets.h"

namespace
{
	// Input 1's node, or the live members of its query (followed from then on).
	template <typename TEvent>
	void ReadTargets(TEvent& Event)
	{
		if (Event.InputPorts.Num() < 2)
		{
			return;
		}
		const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(Event, 1);
		if (Target.Node)
		{
			Event.TargetNodes.Add(Target.Node);
		}
		if (Target.Query)
		{
			// Present members are copied by hand, because the subscriptions below report only
			// later changes.
			for (AVornicTransformNode* Member : Target.Query->GetMembers())
			{
				Event.TargetNodes.Add(Member);
			}
			// These two stay in place while the event is disabled, so the target set is already
			// current when it is enabled again.
			Target.Query->NodeAdded.AddUObject(&Event, &TEvent::OnNodeAdded);
			Target.Query->NodeRemoved.AddUObject(&Event, &TEvent::OnNodeRemoved);
		}
	}

	void FireSnap(UVornicDynamicEvent& Event, const AVornicTransformNode* Node, const AVornicSocketNode* Target)
	{
		Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid()), MakeDynamicData<FSceneNodeData>(Target->GetEntityGuid())});
	}

	UVornicSnapManager* SnapManagerOf(const UVornicDynamicEvent& Event)
	{
		return IsValid(Event.GameState) ? Event.GameState->VornicSnapManagerInstance : nullptr;
	}
}

// Node snapped --------------------------------------------------------------------------------------

void UVornicDynamicEventNodeSnapped::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	ReadTargets(*this);
}

void UVornicDynamicEventNodeSnapped::Enable(bool bEnable)
{
	// Array() copies the set, so a change to TargetNodes during the loop cannot upset the
	// iteration.
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : TargetNodes.Array())
	{
		AVornicTransformNode* Node = Weak.Get();
		if (!VornicIsLive(Node))
		{
			continue;
		}
		// Removing first is the whole of disabling, and on a repeated enable it keeps a snap from
		// firing twice.
		Node->OnNodeSnapped.RemoveAll(this);
		if (bEnable)
		{
			Node->OnNodeSnapped.AddUObject(this, &UVornicDynamicEventNodeSnapped::OnNodeSnapped);
		}
	}
}

void UVornicDynamicEventNodeSnapped::OnNodeAdded(AVornicTransformNode* Node)
{
	// The node is recorded even while disabled, so the next Enable finds it; it is bound at once
	// only if the event is already on.
	TargetNodes.Add(Node);
	if (bLastEnabled && Node)
	{
		Node->OnNodeSnapped.RemoveAll(this);
		Node->OnNodeSnapped.AddUObject(this, &UVornicDynamicEventNodeSnapped::OnNodeSnapped);
	}
}

void UVornicDynamicEventNodeSnapped::OnNodeRemoved(AVornicTransformNode* Node)
{
	TargetNodes.Remove(Node);
	// A null check is enough here: a node on its way out should still lose its binding.
	if (Node)
	{
		Node->OnNodeSnapped.RemoveAll(this);
	}
}

void UVornicDynamicEventNodeSnapped::OnNodeSnapped(AVornicTransformNode* Node, AVornicSocketNode*, AVornicSocketNode* TargetSocket)
{
	if (VornicIsLive(Node) && TargetSocket)
	{
		FireSnap(*this, Node, TargetSocket);
	}
}

// Node ready to snap --------------------------------------------------------------------------------

void UVornicDynamicEventNodeCanSnap::BeginDestroy()
{
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : TargetNodes.Array())
	{
		// Get(true) also returns a node already marked for destruction, whose tracker still has to
		// be stopped.
		UnSetupNode(Weak.Get(true));
	}
	// Trackers of nodes that left the targets without a removal notice stop too.
	for (auto& Pair : TrackingTasks)
	{
		if (Pair.Value)
		{
			Pair.Value->Stop();
		}
	}
	TrackingTasks.Empty();
	Super::BeginDestroy();
}

void UVornicDynamicEventNodeCanSnap::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	ReadTargets(*this);
}

void UVornicDynamicEventNodeCanSnap::Enable(bool bEnable)
{
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : TargetNodes.Array())
	{
		AVornicTransformNode* Node = Weak.Get();
		if (VornicIsLive(Node))
		{
			// Both branches tolerate repeats: SetupNode skips a node that has a tracker,
			// UnSetupNode one that has none.
			bEnable ? SetupNode(Node) : UnSetupNode(Node);
		}
	}
}

void UVornicDynamicEventNodeCanSnap::OnNodeAdded(AVornicTransformNode* Node)
{
	TargetNodes.Add(Node);
	if (bLastEnabled)
	{
		SetupNode(Node);
	}
}

void UVornicDynamicEventNodeCanSnap::OnNodeRemoved(AVornicTransformNode* Node)
{
	TargetNodes.Remove(Node);
	UnSetupNode(Node);
}

void UVornicDynamicEventNodeCanSnap::SetupNode(AVornicTransformNode* Node)
{
	UVornicSnapManager* Manager = SnapManagerOf(*this);
	// Without a snap manager there is nothing to track against.
	if (!VornicIsLive(Node) || !Manager || TrackingTasks.Contains(Node))
	{
		return;
	}
	bool bCan = false;
	FString Other;
	FTransform Where;
	// Only bCan is used, as the tracker's starting state; the other two results are discarded.
	Node->CanSnap(bCan, Other, Where);
	const TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe> Tracker = MakeShared<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>(Node, Manager->GetSnapSettings(), bCan);
	// Bound before Start, so that no early change goes unheard.
	Tracker->SnapStateChanged().AddUObject(this, &UVornicDynamicEventNodeCanSnap::HandleSnapStateChanged);
	// The map entry keeps the tracker alive after this method returns and marks the node as set
	// up.
	TrackingTasks.Add(Node, Tracker);
	Tracker->Start();
}

void UVornicDynamicEventNodeCanSnap::UnSetupNode(AVornicTransformNode* Node)
{
	// A node on its way out is still handled, so that deleting it stops its tracker.
	if (!Node)
	{
		return;
	}
	TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe> Tracker;
	// The entry leaves the map before the stop, so a later SetupNode can begin with a new tracker.
	if (TrackingTasks.RemoveAndCopyValue(Node, Tracker) && Tracker)
	{
		Tracker->Stop();
	}
}

void UVornicDynamicEventNodeCanSnap::HandleSnapStateChanged(AVornicTransformNode* Node, bool bCanSnap, const FSnapResult& Result)
{
	// Only a change to "can snap" fires; losing the ability is ignored.
	if (!VornicIsLive(Node) || !bCanSnap || !SnapManagerOf(*this))
	{
		return;
	}
	const AVornicSocketNode* Source = UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(Result.SourceSocket);
	// The source socket node is not reported, but without a live one the target is not even
	// resolved and nothing fires.
	const AVornicSocketNode* Target = Source && VornicIsLive(Source) ? UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(Result.TargetSocket) : nullptr;
	if (Target && VornicIsLive(Target))
	{
		FireSnap(*this, Node, Target);
	}
}

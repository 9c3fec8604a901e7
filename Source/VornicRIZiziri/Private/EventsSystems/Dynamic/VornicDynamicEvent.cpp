/*
 * Gives events their shared machinery: the Enabled input, the start of a run, access to the room
 * clock and the set of watched scene nodes. BootUpPass subscribes to input 0 and applies its first
 * value; later changes come through OnEnableStateChanged, where bLastEnabled filters out repeats.
 * To fire, an event packs its values into a context and TriggerEvent broadcasts it on output 0.
 * FireThroughClock hands an action to the clock under a key made from the node's GUID, or runs it
 * directly when there is no clock.
 */
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"

#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"

bool VornicIsLive(const UObject* Object)
{
	if (!IsValid(Object))
	{
		return false;
	}
	// Actors have their own destruction query, so they are asked through IsActorBeingDestroyed and
	// other objects through IsBeingDestroyed.
	const AActor* Actor = Object->IsA<AActor>() ? static_cast<const AActor*>(Object) : nullptr;
	return !(Actor ? Actor->IsActorBeingDestroyed() : Object->IsBeingDestroyed());
}

// Enabled input -------------------------------------------------------------------------------------

void UVornicDynamicEvent::BootUpPass()
{
	FVornicDynamicInputPort* Enabled = GetInputPort(0);
	if (!Enabled || Enabled->Type != EDynamicPortDataType::eBoolean)
	{
		return;
	}
	// Keeps a repeated pass from subscribing twice, which would call the handler twice for each
	// change.
	if (!Enabled->DataChangedDelegate.IsBoundToObject(this))
	{
		Enabled->DataChangedDelegate.AddUObject(this, &UVornicDynamicEvent::OnEnableStateChanged);
	}
	if (const FBooleanData* Value = DynamicDataAs<FBooleanData>(Enabled->Data, EDynamicPortDataType::eBoolean))
	{
		const bool bValue = Value->Value;
		// Applied without comparing it to bLastEnabled, because the first Enable has to happen
		// even when the two already match.
		Enable(bValue);
		bLastEnabled = bValue;
	}
}

void UVornicDynamicEvent::OnEnableStateChanged()
{
	const FVornicDynamicInputPort* Enabled = GetInputPort(0);
	const FBooleanData* Value = Enabled ? DynamicDataAs<FBooleanData>(Enabled->Data, EDynamicPortDataType::eBoolean) : nullptr;
	if (!Value || Value->Value == bLastEnabled)
	{
		return;
	}
	// Recorded before Enable, so a change raised from inside that call is compared with the new
	// value.
	bLastEnabled = Value->Value;
	Enable(bLastEnabled);
}

// Runs ------------------------------------------------------------------------------------------------

void UVornicDynamicEvent::TriggerEvent(const FVornicExecutionContextPtr& Context)
{
	if (IsValid(EventManager) && EventManager->bQuietEvents)
	{
		return;
	}
	// Stops an event from starting itself again through its own graph. The inner trigger is
	// dropped, not queued.
	if (TriggerDepth > 0)
	{
		return;
	}
	++TriggerDepth;
	// Placed after both checks, so dropped triggers are not noted.
	UVornicCollabSceneSession::NoteInputRan(EventManager);
	{
		// The inner block limits the lineage scope to the broadcast.
		const UVornicRoomClock::FLineageScope Lineage(EventManager, false, false);
		// The port list is held while the run goes on: a response may change the node's ports.
		if (const FVornicDynamicOutputPortPtr Execution = OutputPorts.IsValidIndex(0) ? OutputPorts[0] : nullptr)
		{
			Execution->ExecuteDelegate.Broadcast(Context);
		}
	}
	--TriggerDepth;
}

FVornicExecutionContextPtr UVornicDynamicEvent::MakeRunContext(TArray<FVornicDynamicDataPtr> Values) const
{
	const FVornicDynamicOutputPort* Execution = GetOutputPort(0);
	// The execution port's data takes index 0, so the array lines up with the output ports: a
	// single value x is stored as {port data, x} and belongs to output 1.
	Values.Insert(Execution ? Execution->Data : nullptr, 0);
	const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>(this);
	Context->NodeData.Add(NodeGUID, MoveTemp(Values));
	return Context;
}

FVornicExecutionContextPtr UVornicDynamicEvent::TriggerWithValues(TArray<FVornicDynamicDataPtr> Values)
{
	const FVornicExecutionContextPtr Context = MakeRunContext(MoveTemp(Values));
	TriggerEvent(Context);
	// Returned even when TriggerEvent dropped the run, so a context here does not prove that any
	// response ran.
	return Context;
}

// False tells an override to stop, as the pass is done or under way. Before returning true the
// base node's pass has been run, so the override can build on it.
bool UVornicDynamicEvent::BeginStaticPass()
{
	if (bStaticPassDone || bStaticPassRunning)
	{
		return false;
	}
	UVornicDynamicNode::StaticPass();
	return true;
}

FVornicDynamicDataPtr UVornicDynamicEvent::GetParameter() const
{
	// Input 0 is the Enabled flag, so the event's own parameter is input 1. Null stands for a
	// missing port as well as one without data.
	const FVornicDynamicInputPort* Port = GetInputPort(1);
	return Port ? Port->Data : nullptr;
}

FString UVornicDynamicEvent::GetClockKey() const
{
	return UVornicRoomClock::Key(NodeGUID);
}

UVornicRoomClock* UVornicDynamicEvent::GetRoomClock() const
{
	return IsValid(EventManager) && IsValid(EventManager->RoomClock) ? EventManager->RoomClock : nullptr;
}

uint8 UVornicDynamicEvent::GetClockMode() const
{
	const UVornicRoomClock* Clock = GetRoomClock();
	// An event without a clock counts as Solo, so callers need no null case.
	return Clock ? Clock->Mode : uint8(UVornicRoomClock::Solo);
}

void UVornicDynamicEvent::RegisterReplaySource(TFunction<void(const TArray<TSharedPtr<FJsonValue>>&)> Handler)
{
	if (UVornicRoomClock* Clock = GetRoomClock())
	{
		// Kept in every mode, so that a machine that follows later still replays.
		Clock->Sources.Add(GetClockKey(), MoveTemp(Handler));
	}
}

void UVornicDynamicEvent::FireThroughClock(const TArray<TSharedPtr<FJsonValue>>& Payload, TFunction<void()> Action, TFunction<bool()> Condition)
{
	if (UVornicRoomClock* Clock = GetRoomClock())
	{
		Clock->Fire(GetClockKey(), Payload, MoveTemp(Action), MoveTemp(Condition));
	}
	else if (Action)
	{
		// Payload and Condition matter only to the clock; on this path the action runs at once.
		Action();
	}
}

// Watched nodes -------------------------------------------------------------------------------------

void FVornicWatchedNodes::Read(UVornicDynamicEvent& Event, FNodeHandler OnAdded, FNodeHandler OnRemoved)
{
	const FVornicDynamicDataPtr Value = Event.GetParameter();
	// A single node gets no handlers, since only a query can gain or lose members later.
	if (const FSceneNodeData* Node = DynamicDataAs<FSceneNodeData>(Value, EDynamicPortDataType::eSceneNode))
	{
		AVornicTransformNode* Found = Event.Data ? Event.Data->GetUObjectEntity<AVornicTransformNode>(Node->GetGUID()) : nullptr;
		if (VornicIsLive(Found))
		{
			Nodes.Add(Found);
		}
		return;
	}
	const FSceneNodeQueryData* QueryValue = DynamicDataAs<FSceneNodeQueryData>(Value, EDynamicPortDataType::eSceneNodeQuery);
	if (!QueryValue)
	{
		return;
	}
	// Set before the lookup, so it records that the input was a query even when none is found.
	bQueryInput = true;
	Query = IsValid(Event.QueryManager) ? Event.QueryManager->GetQuery(QueryValue->GetGUID()) : nullptr;
	if (!Query)
	{
		return;
	}
	// Present members join the set without a call to OnAdded. The handlers bound below hear later
	// changes, and keeping Nodes in step with those is up to them.
	for (AVornicTransformNode* Member : Query->GetMembers())
	{
		Nodes.Add(Member);
	}
	if (OnAdded)
	{
		Query->NodeAdded.AddWeakLambda(&Event, MoveTemp(OnAdded));
	}
	if (OnRemoved)
	{
		Query->NodeRemoved.AddWeakLambda(&Event, MoveTemp(OnRemoved));
	}
}

void FVornicWatchedNodes::ForEachLive(TFunctionRef<void(AVornicTransformNode*)> Function) const
{
	// The function may change the set (a set-up that fires): walk a copy.
	const TArray<TWeakObjectPtr<AVornicTransformNode>> Now = Nodes.Array();
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Now)
	{
		// Resolved again at each step, because an earlier call may have destroyed a node that is
		// still in the copy.
		AVornicTransformNode* Node = Weak.Get();
		if (VornicIsLive(Node))
		{
			Function(Node);
		}
	}
}

bool FVornicWatchedNodes::Contains(const AVornicTransformNode* Node) const
{
	return Node && Nodes.Contains(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Node)));
}

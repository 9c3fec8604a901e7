// The base of every event node of the dynamic event graph. An event node watches one kind of
// happening while its enabled input (input 0) is true and, when it happens, starts a run of the graph:
// a fresh execution context, holding the node's output values under its key, broadcast on output 0.
// Also the shared piece of the node-watching kinds: the node or the query's nodes named by input 1.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEvent.generated.h"

class AVornicTransformNode;
class FVornicSceneNodeQuery;
class UVornicRoomClock;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEvent : public UVornicDynamicNode
{
	GENERATED_BODY()

public:
	// Applies the enabled input for the first time and follows its changes.
	void BootUpPass() override;
	// A kind subscribes to what it watches with true and unsubscribes with false; the base watches
	// nothing (a node of an unknown kind never fires).
	virtual void Enable(bool /*bEnable*/) {}
	// Handler of the enabled input's change notice: calls Enable on a change of its value.
	void OnEnableStateChanged();

	// Starts a run of the graph from this node with the context. Dropped while the event manager is
	// quiet (room state being applied) and when this node is already running one further up.
	void TriggerEvent(const FVornicExecutionContextPtr& Context);

	// A new context holding, under this node's key, output 0's current data followed by Values
	// (one per further output port).
	FVornicExecutionContextPtr MakeRunContext(TArray<FVornicDynamicDataPtr> Values) const;
	// Makes the run's context from the values and triggers it; returns the context.
	FVornicExecutionContextPtr TriggerWithValues(TArray<FVornicDynamicDataPtr> Values);

	// The node's static pass, once: false when it has run (or is running) already, so that a kind
	// reads its parameters and subscribes only once however often the passes come.
	bool BeginStaticPass();
	// The static value of input 1 (a kind's first parameter), when the node has one.
	FVornicDynamicDataPtr GetParameter() const;

	// Room routing of the kinds whose firings the room's host decides ----------------------------
	// The scene's room clock, or null (no clock: the scene runs solo).
	UVornicRoomClock* GetRoomClock() const;
	// The clock's mode; solo without a clock.
	uint8 GetClockMode() const;
	// Registers the handler of the host's recorded firings under this node's clock key, whatever
	// the clock's mode (a follower replays through it); nothing without a clock.
	void RegisterReplaySource(TFunction<void(const TArray<TSharedPtr<FJsonValue>>&)> Handler);
	// Hands one firing to the room clock under this node's key: solo runs the action at once, the
	// host on its next tick while the condition holds (and records it for the followers), a
	// follower does nothing. Without a clock the action runs at once.
	void FireThroughClock(const TArray<TSharedPtr<FJsonValue>>& Payload, TFunction<void()> Action, TFunction<bool()> Condition);
	// The room clock's key of this node (its GUID without the package).
	FString GetClockKey() const;

	// The last value of the enabled input that was applied through Enable.
	bool bLastEnabled = false;
	// How many TriggerEvent calls of this node are running.
	int32 TriggerDepth = 0;
};

// The nodes a node-watching kind follows: the one node named by its input 1, or the nodes of the
// query named there, whose joins and departures are followed for the event node's whole life.
struct VORNICRIZIZIRI_API FVornicWatchedNodes
{
	using FNodeHandler = TFunction<void(AVornicTransformNode*)>;

	// Reads the event's input 1 (a scene node or a scene-node query). With a query: its current
	// members are taken and OnAdded and OnRemoved are bound to its notifications, holding the event
	// weakly. Other values watch nothing.
	void Read(UVornicDynamicEvent& Event, FNodeHandler OnAdded, FNodeHandler OnRemoved);
	// Calls the function for every watched node that is still alive (dead entries are kept).
	void ForEachLive(TFunctionRef<void(AVornicTransformNode*)> Function) const;
	bool Contains(const AVornicTransformNode* Node) const;

	TSet<TWeakObjectPtr<AVornicTransformNode>> Nodes;
	TSharedPtr<FVornicSceneNodeQuery> Query;
	// Input 1 holds a query (found or not).
	bool bQueryInput = false;
};

// Whether the object exists and is not on its way out.
VORNICRIZIZIRI_API bool VornicIsLive(const UObject* Object);

// Event kinds of a user triggering a watched node (input 1: one node, or a query's nodes): an action
// interaction ended on it. Each run reports the node and the user, the location kind also the hit
// point in document space.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsTriggered.generated.h"

class AVornicTransformNode;
struct FInteractionPropagationParamaters;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeTriggered : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	// Releases the placeholder actions it put on its nodes.
	void BeginDestroy() override;
	virtual void OnNodeTriggered(AVornicTransformNode* TriggeredNode, const FInteractionPropagationParamaters& Params);

	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);

	FVornicWatchedNodes WatchedNodes;
	// The keys of the watched nodes that are set up now.
	TSet<FVornicGUID> SetUpNodes;

protected:
	// The run's values after the node and the user.
	virtual TArray<FVornicDynamicDataPtr> ExtraValues(const FInteractionPropagationParamaters& /*Params*/) const { return {}; }

private:
	// The set-up nodes, to release their placeholders when the event goes.
	TMap<FVornicGUID, TWeakObjectPtr<AVornicTransformNode>> SetUpNodeRefs;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeTriggeredLocation : public UVornicDynamicEventNodeTriggered
{
	GENERATED_BODY()

protected:
	// The hit point in document space (0, 0, 0 without a hit).
	TArray<FVornicDynamicDataPtr> ExtraValues(const FInteractionPropagationParamaters& Params) const override;
};

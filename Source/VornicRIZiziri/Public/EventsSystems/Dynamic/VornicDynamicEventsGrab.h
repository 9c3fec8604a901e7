// Event kinds of grabbing a watched node (input 1: one node, or a query's nodes) and of releasing it.
// The room's host decides each firing and every follower replays it; solo scenes fire at once. Each
// run reports the node and the user.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicDynamicEventsGrab.generated.h"


UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeGrabStart : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;

	// The event manager's grab notice (the host's path).
	void OnNodeGrabbed(AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed);
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	// Hands one grab to the room clock.
	UFUNCTION()
	void OnGrabStart(AVornicTransformNode* Node, AVornicController* Controller);
	// A follower's replay of the host's firing: [node key, holder's peer id].
	void RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Payload);
	void TriggerFor(const FVornicGUID& NodeGuid, AVornicController* Controller);

	FVornicWatchedNodes WatchedNodes;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeGrabEnd : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;

	void OnNodeGrabbed(AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed);
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	UFUNCTION()
	void OnGrabEnd(AVornicTransformNode* Node, AVornicController* Controller);
	void RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Payload);
	void TriggerFor(const FVornicGUID& NodeGuid, AVornicController* Controller);

	FVornicWatchedNodes WatchedNodes;
};

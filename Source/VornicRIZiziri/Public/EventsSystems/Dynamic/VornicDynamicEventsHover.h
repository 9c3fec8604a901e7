// Hovering watched nodes (input 1: a node or a query's nodes): "Node Hover Started" and "Node Hover
// Ended" report the node that answered the hover and the hovering user. Every machine of a room
// fires for every participant's hovers (the room session raises peers' hovers again); nothing goes
// through the room clock. A watched node holds a placeholder action reference while set up, so that
// it answers hovers on the default channel.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsHover.generated.h"

class AVornicController;
class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeHoverStart : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void BeginDestroy() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	UFUNCTION()
	void OnNodeHoverStart(AVornicTransformNode* Node, AVornicController* Controller);

	FVornicWatchedNodes WatchedNodes;
	TSet<FVornicGUID> SetUpNodes;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeHoverEnd : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void BeginDestroy() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	UFUNCTION()
	void OnNodeHoverEnd(AVornicTransformNode* Node, AVornicController* Controller);

	FVornicWatchedNodes WatchedNodes;
	TSet<FVornicGUID> SetUpNodes;
};

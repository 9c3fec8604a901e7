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
class FJsonObject;

// Hovers shared in a room. A participant's hover goes to the other peers as {"t": "hover", "g": the
// node's key, "on": 1 or 0}; each peer raises the node's hover notice again with that participant's
// controller, so that its own hover events fire for it.
namespace VornicSharedHover
{
	VORNICRIZIZIRI_API TSharedRef<FJsonObject> MakeMessage(const AVornicTransformNode& Node, bool bOn);
	// Raises the message's hover on the node of its key in the context's world (in a room the node
	// the room names so, a user's copy or a catalog model included): OnNodeHoverBegin when
	// "on" is not 0, OnNodeHoverEnd when it is, with the controller of the sending relay peer (null when
	// the room does not know it). False, raising nothing, for another message, an unknown or dead
	// node or a missing "on".
	VORNICRIZIZIRI_API bool Apply(const UObject* Context, const FJsonObject& Message, int32 SenderPeerId);
}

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

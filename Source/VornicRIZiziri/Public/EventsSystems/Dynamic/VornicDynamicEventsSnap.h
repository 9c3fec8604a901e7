// Socket snapping of target nodes (input 1: a node or a query's nodes): "Node Snapped" after a node
// snapped, "Node Ready to Snap" when a node comes within snapping reach of a socket or its best
// target socket changes while in reach (one snap tracker per target node while enabled). Both report
// the node and the socket node it snapped, or can snap, onto.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsSnap.generated.h"

class AVornicSocketNode;
class AVornicTransformNode;
class VornicTrackSnapAsyncTask;
struct FSnapResult;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeSnapped : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeSnapped(AVornicTransformNode* Node, AVornicSocketNode* SourceSocket, AVornicSocketNode* TargetSocket);

	TSet<TWeakObjectPtr<AVornicTransformNode>> TargetNodes;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanSnap : public UVornicDynamicEvent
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
	void HandleSnapStateChanged(AVornicTransformNode* Node, bool bCanSnap, const FSnapResult& Result);

	TSet<TWeakObjectPtr<AVornicTransformNode>> TargetNodes;
	// The running trackers, at most one per node.
	TMap<TWeakObjectPtr<AVornicTransformNode>, TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>> TrackingTasks;
};

// Scene nodes touching each other: "Node Entered Node" fires when a node of side A (input 1) starts
// overlapping a node of side B (input 2), "Node Exited Node" when such a pair stops overlapping. A
// node stands for the collision components of its subtree; each (A node, B node) pair fires on its
// own transitions only, however many component pairs make it up. The machine that watches the
// overlaps (alone, or the room's host) fires through the room clock; followers replay the host's
// firings.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsOverlap.generated.h"

class AActor;
class AVornicTransformNode;
class FJsonValue;
class UPrimitiveComponent;
struct FHitResult;

// The records both overlap events keep. Components are keyed by their engine unique ID and held
// weakly; one component may belong to several nodes of a side (a node and its ancestor).
struct VORNICRIZIZIRI_API FVornicNodeOverlapRecords
{
	using FComponentPair = TTuple<uint32, uint32>;
	using FNodePair = TTuple<FVornicGUID, FVornicGUID>;

	TSet<TWeakObjectPtr<AVornicTransformNode>> NodesA;
	TSet<TWeakObjectPtr<AVornicTransformNode>> NodesB;
	TMap<uint32, TWeakObjectPtr<UPrimitiveComponent>> ComponentsById;
	TMultiMap<FVornicGUID, uint32> NodeComponentIdsA;
	TMultiMap<FVornicGUID, uint32> NodeComponentIdsB;
	TMultiMap<uint32, FVornicGUID> ComponentNodesA;
	TMultiMap<uint32, FVornicGUID> ComponentNodesB;
	// Component overlaps in progress per ordered (A node, B node); emptied sets stay.
	TMap<FNodePair, TSet<FComponentPair>> BoxPairs;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventEnter : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnabled) override;

	void OnNodeAAdded(AVornicTransformNode* Node);
	void OnNodeARemoved(AVornicTransformNode* Node);
	void OnNodeBAdded(AVornicTransformNode* Node);
	void OnNodeBRemoved(AVornicTransformNode* Node);

	void SetupNodeA(AVornicTransformNode* Node);
	void SetupNodeB(AVornicTransformNode* Node);
	void UnSetupNodeA(AVornicTransformNode* Node);
	void UnSetupNodeB(AVornicTransformNode* Node);

	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	void StartBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair);
	void EndBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair);
	void TriggerPair(const FVornicGUID& A, const FVornicGUID& B);
	// A follower's replay of the host's firing: [A key, B key] (and "drop" for a dropped one).
	void RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Args);

	FVornicNodeOverlapRecords Records;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventLeave : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnabled) override;

	void OnNodeAAdded(AVornicTransformNode* Node);
	void OnNodeARemoved(AVornicTransformNode* Node);
	void OnNodeBAdded(AVornicTransformNode* Node);
	void OnNodeBRemoved(AVornicTransformNode* Node);
	// A query announces that a member is being deleted, just before it removes it.
	void OnNodeDeleting(AVornicTransformNode* Node);

	void SetupNodeA(AVornicTransformNode* Node);
	void SetupNodeB(AVornicTransformNode* Node);
	// By key, so that a teardown can run after the node is gone.
	void UnSetupNodeA(const FVornicGUID& NodeGuid);
	void UnSetupNodeB(const FVornicGUID& NodeGuid);

	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	void StartBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair);
	void EndBoxPair(const FVornicGUID& A, const FVornicGUID& B, const TTuple<uint32, uint32>& ComponentPair);
	void TriggerPair(const FVornicGUID& A, const FVornicGUID& B);
	// A follower's replay; a node deleted there meanwhile still counts when the scene lists it as
	// deleted.
	void RunFromGuids(const TArray<TSharedPtr<FJsonValue>>& Args);

	// Nodes whose deletion a query announced and whose removal was not handled yet.
	TSet<FVornicGUID> DeletingNodes;
	FVornicNodeOverlapRecords Records;
};

// The legacy user overlap state: true while a user's character overlaps one of the watched nodes
// (the input's node, or the nodes its query matches, each standing for its subtree). The boolean
// follows this machine's own overlaps; the true and false outputs go through the event manager's
// user zones, so that in a room every machine fires the edge that one machine trips.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"
#include "Engine/HitResult.h"
#include "VornicDynamicStateUserOverlapLegacy.generated.h"

class AActor;
class AVornicController;
class AVornicTransformNode;
class UPrimitiveComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateUserOverlapLegacy : public UVornicDynamicStateLegacy
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void LivePass() override;

	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	bool EvaluateHasOverlaps() const;
	// Fires the true or false output; the boolean is not published here.
	void RunEdge(bool bValue);
	// The key of a watched node's "on" or "off" zone.
	FString ZoneKey(const FVornicGUID& NodeKey, bool bOn) const;

	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	// A user's character: its controller, or null when the actor is no user (no character
	// interface, no controller or no player state, or one of them going away).
	static AVornicController* UserOf(AActor* Actor, int32* OutPlayerId = nullptr);

	TSet<TWeakObjectPtr<AVornicTransformNode>> WatchedNodes;
	TMap<uint32, TWeakObjectPtr<UPrimitiveComponent>> Components;
	TMultiMap<FVornicGUID, uint32> ComponentsOfNode;
	TMap<uint32, FVornicGUID> NodeOfComponent;
	// Per (player id, watched node key), the pairs (watched component, user component) overlapping now.
	TMap<TPair<int32, FVornicGUID>, TSet<TPair<uint32, uint32>>> Overlaps;
};

// The legacy overlap state: the boolean as the current form publishes it, with the true and false
// outputs fired through a named room-clock firing so that every machine fires the host's edges.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"
#include "Engine/HitResult.h"
#include "VornicDynamicStateOverlapLegacy.generated.h"

class AActor;
class AVornicTransformNode;
class UPrimitiveComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateOverlapLegacy : public UVornicDynamicStateLegacy
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void LivePass() override;

	void SetupNodeA(AVornicTransformNode* Node);
	void SetupNodeB(AVornicTransformNode* Node);
	void UnSetupNodeA(AVornicTransformNode* Node);
	void UnSetupNodeB(AVornicTransformNode* Node);
	bool EvaluateHasOverlaps() const;
	// Publishes the value at once and fires its edge through the room clock: at once in no room,
	// in the next tick generation on the host, on the host's firing on a follower.
	void PublishEdge(bool bNewValue);
	// Fires the true or false output (the room clock's action of the firing).
	void TriggerEdge(bool bNewValue);

	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);

	TSet<TWeakObjectPtr<AVornicTransformNode>> NodesA;
	TSet<TWeakObjectPtr<AVornicTransformNode>> NodesB;
	// Every recorded component of either side, by its object index.
	TMap<uint32, TWeakObjectPtr<UPrimitiveComponent>> Components;
	TMultiMap<FVornicGUID, uint32> ComponentsOfNodeA;
	TMultiMap<FVornicGUID, uint32> ComponentsOfNodeB;
	TMap<uint32, FVornicGUID> NodeOfComponentA;
	TMap<uint32, FVornicGUID> NodeOfComponentB;
	// Per (side-A node, side-B node), the component pairs that overlap now.
	TMap<TPair<FVornicGUID, FVornicGUID>, TSet<TPair<uint32, uint32>>> Overlaps;
};

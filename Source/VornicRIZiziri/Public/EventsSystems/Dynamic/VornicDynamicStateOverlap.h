// The current overlap state: true while a component of a side-A node (input 0: a node or the
// nodes a query matches, each with its subtree) overlaps one of a side-B node (input 1).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicState.h"
#include "Engine/HitResult.h"
#include "VornicDynamicStateOverlap.generated.h"

class AActor;
class AVornicTransformNode;
class UPrimitiveComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateOverlap : public UVornicDynamicState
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

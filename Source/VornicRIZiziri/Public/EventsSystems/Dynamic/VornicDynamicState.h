// The base of the graph's state nodes: a live boolean on one output, published as a new value
// object each time (a published value is never changed).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "VornicDynamicState.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicState : public UVornicDynamicNode
{
	GENERATED_BODY()

public:
	// Puts a new boolean on the state's output and announces it (pre-change, then change), without
	// comparing with the value before. Nothing without an output at StateOutputIndex.
	void PublishValue(bool bValue);
	// A state change as this kind announces it: the value published (the legacy kinds also fire an
	// edge). Not virtual: the shared state code calls the kind's own.
	void PublishEdge(bool bValue) { PublishValue(bValue); }

	// The index of the boolean output among the output ports.
	UPROPERTY()
	int32 StateOutputIndex = 0;
};

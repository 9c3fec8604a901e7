// The base of the legacy state nodes: the boolean on output 2 and two execution outputs, fired when
// the state becomes true (output 0) and false (output 1).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicState.h"
#include "VornicDynamicStateLegacy.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateLegacy : public UVornicDynamicState
{
	GENERATED_BODY()

public:
	UVornicDynamicStateLegacy();

	// Fires the true or false execution output with a new run whose record for this node holds that
	// output's current data. Nothing when the output is missing.
	void FireEdgeOutput(bool bValue);
	// The value published, then its edge fired.
	void PublishEdge(bool bValue)
	{
		PublishValue(bValue);
		FireEdgeOutput(bValue);
	}

	UPROPERTY()
	int32 TrueOutputIndex = 0;
	UPROPERTY()
	int32 FalseOutputIndex = 1;
};

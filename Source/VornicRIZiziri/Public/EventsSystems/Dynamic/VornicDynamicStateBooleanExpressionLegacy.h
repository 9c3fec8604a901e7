// The legacy boolean-expression state: a Lua condition over scene variables (input 0), evaluated
// again whenever a variable it names changes; a changed result is delivered in the room clock's
// next tick generation (its delivery publishes the value, then fires the true or false output).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"
#include "VornicDynamicStateBooleanExpressionLegacy.generated.h"

class UEventsVariable;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateBooleanExpressionLegacy : public UVornicDynamicStateLegacy
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	// Reads the condition and starts watching the variables it names.
	void StaticPass() override;
	// One evaluation, published without an edge.
	void LivePass() override;

	// The listener of every watched variable.
	UFUNCTION()
	void OnVariableChanged();
	void DeliverEdge(bool bNewValue);
	// Evaluates and publishes again without firing edge events (after values were set silently).
	void RePrime();

	// The last successful evaluation.
	bool bValue = false;
	FString Expression;
	TSet<UEventsVariable*> Variables;
};

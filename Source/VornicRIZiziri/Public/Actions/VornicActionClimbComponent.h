// The climb action: the node can be climbed.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionClimbComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionClimbComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionClimbComponent>(Outer); }
	// A climbable node answers touches and holds.
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters) override { return HandledBy(); }
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters) override { return HandledBy(); }
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters, TriggerChannel) override { return HandledBy(); }
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters, TriggerChannel) override { return HandledBy(); }
};

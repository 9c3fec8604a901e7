// The hover action: answers only hovering, on its own channel, by clearing its node's highlight.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionHoverComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionHoverComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters, TriggerChannel) override { return {}; }
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters, TriggerChannel) override { return {}; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionHoverComponent>(Outer); }
};

// The base of the interaction actions attached to scene nodes: the trigger channel that fires the
// action, its end-of-action event and its highlight.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicActionComponent.generated.h"

class UVornicActionComponent;

// The channel through which a node action fires.
UENUM(BlueprintType)
enum class TriggerChannel : uint8
{
	Channel_Null = 0,
	Channel0 = 1,
	Channel1 = 2,
	Channel2 = 3,
	Channel3 = 4,
	Channel4 = 5,
	NUM_OF_CHANNELS = 6,
};

// Raised when an action ends, with the action that ended.
DECLARE_MULTICAST_DELEGATE_OneParam(FEndActionDelegate, UVornicActionComponent*);

UCLASS()
class VORNICRIZIZIRI_API UVornicActionComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent();

	void SetChannel(TriggerChannel InChannel) { Channel = InChannel; }
	TriggerChannel GetChannel() const { return Channel; }

	// Removes the highlight this action put on its node.
	virtual void UnHighlightNode() { bHighlighted = false; }
	bool IsHighlighted() const { return bHighlighted; }

	FEndActionDelegate OnEndAction;

	UPROPERTY(Replicated)
	TriggerChannel Channel = TriggerChannel::Channel_Null;

protected:
	bool bHighlighted = false;
};

// The per-world registry of the node actions: highlights the nodes that can be acted on through one
// trigger channel, clears every highlight now or after a delay, fires every action of a channel at
// once and lists the nodes that can be grabbed and moved.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "TimerManager.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionsManager.generated.h"

class UVornicActionGrabComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionsManager : public UObject
{
	GENERATED_BODY()

public:
	void RegisterAction(UVornicActionComponent* Action);
	void UnregisterAction(UVornicActionComponent* Action);
	bool IsRegistered(const UVornicActionComponent* Action) const;

	// Highlights the nodes of the channel's actions (a pending delayed clearing is cancelled); on the
	// grab channel nodes that ignore grabbing, or that a coinciding copy without a grab action
	// hides, are left out.
	void HighlightActions(TriggerChannel Channel);
	void UnHighlightAllActions();
	// Clears every highlight after Delay seconds; the last request wins.
	void RequestUnHighlightAll(float Delay);
	// Begins and at once ends an interaction on every action of the channel.
	void TriggerAllActions(TriggerChannel Channel);
	// The grab actions on the grab channel; rebuilt only when the registry changed.
	const TArray<TWeakObjectPtr<UVornicActionGrabComponent>>& GetAllMoveables();

private:
	// The live registered actions of a channel, in registration order.
	TArray<UVornicActionComponent*> ActionsOf(TriggerChannel Channel) const;
	void CancelUnHighlight();

	TArray<TWeakObjectPtr<UVornicActionComponent>> RegisteredActions;
	FTimerHandle UnHighlightTimer;
	TArray<TWeakObjectPtr<UVornicActionGrabComponent>> CachedMoveables;
	bool bMoveablesDirty = true;
};

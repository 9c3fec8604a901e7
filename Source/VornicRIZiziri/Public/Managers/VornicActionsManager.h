// Keeps the scene's node actions: the highlight of every action on a trigger channel and the
// triggering of all actions of a channel.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Engine/TimerHandle.h"
#include "UObject/Object.h"
#include "VornicActionsManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionsManager : public UObject
{
	GENERATED_BODY()

public:
	// Every live node action of the world on the channel (Channel_Null: every channel).
	TArray<UVornicActionComponent*> GetActions(TriggerChannel Channel) const;
	// Highlights every action on the channel / removes every action highlight.
	void HighlightActions(TriggerChannel Channel);
	void UnHighlightAllActions();
	// Removes every action highlight after the delay (a newer request replaces an older one).
	void RequestUnHighlightAll(float Delay);
	// Gives every action on the channel one begin and one end of interaction.
	void TriggerAllActions(TriggerChannel Channel);

	// How often the highlight calls ran (read by the interaction tools).
	int32 NumHighlightCalls = 0;
	int32 NumUnHighlightAllCalls = 0;

private:
	FTimerHandle UnHighlightTimer;
};

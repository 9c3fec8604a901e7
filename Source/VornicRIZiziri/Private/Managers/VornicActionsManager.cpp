#include "Managers/VornicActionsManager.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

TArray<UVornicActionComponent*> UVornicActionsManager::GetActions(TriggerChannel Channel) const
{
	TArray<UVornicActionComponent*> Actions;
	UWorld* World = GetWorld();
	if (!World)
	{
		return Actions;
	}
	for (AVornicTransformNode* Node : TActorRange<AVornicTransformNode>(World))
	{
		if (!IsValid(Node))
		{
			continue;
		}
		for (UVornicActionComponent* Action : Node->GetActionComponents())
		{
			if (IsValid(Action) && (Channel == TriggerChannel::Channel_Null || Action->GetChannel() == Channel))
			{
				Actions.Add(Action);
			}
		}
	}
	return Actions;
}

void UVornicActionsManager::HighlightActions(TriggerChannel Channel)
{
	++NumHighlightCalls;
	for (UVornicActionComponent* Action : GetActions(Channel))
	{
		Action->HighlightNode();
	}
}

void UVornicActionsManager::UnHighlightAllActions()
{
	++NumUnHighlightAllCalls;
	for (UVornicActionComponent* Action : GetActions(TriggerChannel::Channel_Null))
	{
		Action->UnHighlightNode();
	}
}

void UVornicActionsManager::RequestUnHighlightAll(float Delay)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	World->GetTimerManager().SetTimer(UnHighlightTimer, this, &UVornicActionsManager::UnHighlightAllActions, FMath::Max(Delay, 0.001f), false);
}

void UVornicActionsManager::TriggerAllActions(TriggerChannel Channel)
{
	for (UVornicActionComponent* Action : GetActions(Channel))
	{
		FInteractionPropagationParamaters Params;
		Action->PropagateBeginInteraction(Params, Channel);
		if (IsValid(Action))
		{
			Action->PropagateEndInteraction(Params, Channel);
		}
	}
}

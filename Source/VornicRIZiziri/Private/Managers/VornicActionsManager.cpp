/*
 * Keeps weak references to registered actions and highlights, un-highlights or triggers them by
 * channel. ActionsOf filters out dead entries and returns a separate array, so the list may change
 * while actions are being processed. Registering or unregistering marks the cache of grab
 * components dirty, and GetAllMoveables rebuilds it on its next call. A single timer serves
 * delayed un-highlighting.
 */
#include "Managers/VornicActionsManager.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	bool Coincide(const FTransform& A, const FTransform& B)
	{
		const FQuat QA = A.GetRotation();
		const FQuat QB = B.GetRotation();
		// A quaternion and its negation are the same rotation, so B is tried with both signs:
		// (0,0,0,1) and (0,0,0,-1) match through the second test.
		const bool bSameRotation = QA.Equals(QB, 0.001) || QA.Equals(FQuat(-QB.X, -QB.Y, -QB.Z, -QB.W), 0.001);
		return A.GetTranslation().Equals(B.GetTranslation(), 0.1) && bSameRotation && A.GetScale3D().Equals(B.GetScale3D(), 0.001);
	}

	// A copy standing exactly where the node stands with no grab action of its own (or an
	// ancestor's) would take the grab, so the node is not shown as grabbable.
	bool HiddenByCopy(const AVornicTransformNode* Node)
	{
		// A node that ignores grabs counts as hidden whatever its copies do.
		if (Node->IsIgnoringGrab())
		{
			return true;
		}
		const USceneComponent* Base = Node->GetBaseComponent();
		if (!Base)
		{
			return false;
		}
		const FTransform Place = Base->GetComponentTransform();
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Node->GetCopiesOfThisNode())
		{
			const AVornicTransformNode* Copy = Weak.Get();
			if (!IsValid(Copy) || Copy->IsIgnoringGrab() || !Copy->GetBaseComponent() ||
				!Coincide(Place, Copy->GetBaseComponent()->GetComponentTransform()))
			{
				continue;
			}
			bool bCopyGrabs = false;
			// Walks from the copy up through its parents. One Channel0 interaction component on
			// the way means the copy has a grab of its own and does not hide the node.
			for (const AVornicTransformNode* Current = Copy; IsValid(Current); Current = Current->GetParentNode())
			{
				if (Current->GetInteractionComponent(TriggerChannel::Channel0))
				{
					bCopyGrabs = true;
					break;
				}
			}
			if (!bCopyGrabs)
			{
				return true;
			}
		}
		return false;
	}
}

void UVornicActionsManager::RegisterAction(UVornicActionComponent* Action)
{
	if (Action)
	{
		RegisteredActions.AddUnique(Action);
		bMoveablesDirty = true;
	}
}

void UVornicActionsManager::UnregisterAction(UVornicActionComponent* Action)
{
	RegisteredActions.Remove(Action);
	bMoveablesDirty = true;
}

bool UVornicActionsManager::IsRegistered(const UVornicActionComponent* Action) const
{
	return RegisteredActions.Contains(const_cast<UVornicActionComponent*>(Action));
}

TArray<UVornicActionComponent*> UVornicActionsManager::ActionsOf(TriggerChannel Channel) const
{
	TArray<UVornicActionComponent*> Actions;
	for (const TWeakObjectPtr<UVornicActionComponent>& Weak : RegisteredActions)
	{
		UVornicActionComponent* Action = Weak.Get();
		if (IsValid(Action) && Action->GetChannel() == Channel)
		{
			Actions.Add(Action);
		}
	}
	return Actions;
}

void UVornicActionsManager::CancelUnHighlight()
{
	UWorld* World = GetWorld();
	if (World && World->GetTimerManager().TimerExists(UnHighlightTimer))
	{
		World->GetTimerManager().ClearTimer(UnHighlightTimer);
	}
	UnHighlightTimer.Invalidate();
}

void UVornicActionsManager::HighlightActions(TriggerChannel Channel)
{
	// A pending un-highlight would otherwise switch off the highlights set below.
	CancelUnHighlight();
	for (UVornicActionComponent* Action : ActionsOf(Channel))
	{
		const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Action->GetOwner());
		if (Node && Channel == TriggerChannel::Channel0 && HiddenByCopy(Node))
		{
			continue;
		}
		Action->HighlightNode();
	}
}

void UVornicActionsManager::UnHighlightAllActions()
{
	CancelUnHighlight();
	for (const TWeakObjectPtr<UVornicActionComponent>& Weak : TArray<TWeakObjectPtr<UVornicActionComponent>>(RegisteredActions))
	{
		if (UVornicActionComponent* Action = Weak.Get(); IsValid(Action))
		{
			Action->UnHighlightNode();
		}
	}
}

// Each request restarts the wait: with a delay of 2, requests at 0 s and 1 s fire once, at 3 s. A
// delay of zero or less only cancels the pending timer.
void UVornicActionsManager::RequestUnHighlightAll(float Delay)
{
	CancelUnHighlight();
	UWorld* World = GetWorld();
	if (World && Delay > 0.f)
	{
		World->GetTimerManager().SetTimer(UnHighlightTimer, this, &UVornicActionsManager::UnHighlightAllActions, Delay, false);
	}
}

void UVornicActionsManager::TriggerAllActions(TriggerChannel Channel)
{
	for (UVornicActionComponent* Action : ActionsOf(Channel))
	{
		const FInteractionPropagationParamaters Defaults{};
		Action->PropagateBeginInteraction(Defaults, Channel);
		// Beginning the interaction may destroy the action, so it is tested again before the end
		// call.
		if (IsValid(Action))
		{
			Action->PropagateEndInteraction(Defaults, Channel);
		}
	}
}

// Returns the cache itself, so a later rebuild changes what the caller's reference shows. Entries
// are weak and have to be tested before use, as destruction alone does not mark the cache dirty.
const TArray<TWeakObjectPtr<UVornicActionGrabComponent>>& UVornicActionsManager::GetAllMoveables()
{
	if (bMoveablesDirty)
	{
		bMoveablesDirty = false;
		CachedMoveables.Reset();
		for (UVornicActionComponent* Action : ActionsOf(TriggerChannel::Channel0))
		{
			if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Action))
			{
				CachedMoveables.Add(Grab);
			}
		}
	}
	return CachedMoveables;
}

// The responder component of each trigger channel, the propagation of interactions, hovers and
// overlaps to the responding node, and the node's dynamic menu and message box.
#include "SceneNodes/VornicTransformNode.h"

#include "Actions/VornicActionSceneStateComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

namespace
{
	// Null, pending-kill and half-destroyed components all count as absent, so callers can pass
	// the result of a lookup straight in.
	bool IsLiveComponent(const UActorComponent* Component)
	{
		return IsValid(Component) && !Component->IsBeingDestroyed();
	}

	// The node whose component answers the channel: this node or its nearest ancestor with one.
	AVornicTransformNode* ResponderOf(AVornicTransformNode* Node, TriggerChannel Channel)
	{
		// The node itself is tested before its parents, so its own component wins over an
		// inherited one. If neither the node nor its parent has a live component but the
		// grandparent does, the grandparent is returned. The walk ends only at a responder or a
		// null parent, so it relies on the parent chain having no loop, which the cycle guard in
		// ChangeParentNode keeps out.
		for (AVornicTransformNode* Current = Node; Current; Current = Current->GetParentNode())
		{
			if (IsLiveComponent(Current->GetInteractionComponent(Channel)))
			{
				return Current;
			}
		}
		return nullptr;
	}

	AVornicController* FirstVornicController(UWorld* World)
	{
		// The cast gives null when the local controller is of another class; an actor spawned with
		// this as its owner then simply has none.
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
}

UVornicActionComponent* AVornicTransformNode::GetInteractionComponent(TriggerChannel Channel) const
{
	// The map holds weak pointers, so a key can outlive its component; the lookup then gives null,
	// just as for a channel that was never set.
	const TWeakObjectPtr<UVornicActionComponent>* Found = InteractionComponents.Find(Channel);
	return Found ? Found->Get() : nullptr;
}

// Puts a component on a channel, or clears the channel when given null. A registered component
// already there is destroyed, not just dropped; use TakeInteractionComponent to free the channel
// and keep the component.
void AVornicTransformNode::SetInteractionComponent(UVornicActionComponent* Component, TriggerChannel Channel)
{
	if (const TWeakObjectPtr<UVornicActionComponent>* Found = InteractionComponents.Find(Channel))
	{
		UVornicActionComponent* Current = Found->Get();
		if (IsLiveComponent(Current) && Current->IsRegistered())
		{
			// Setting the same component again must stop here, or the component would be destroyed
			// by its own replacement.
			if (Current == Component)
			{
				return;
			}
			Current->DestroyComponent();
		}
		// Also reached when the old entry is dead or not registered: such an entry is only
		// forgotten, nothing is destroyed.
		InteractionComponents.Remove(Channel);
	}
	if (!IsValid(Component))
	{
		return;
	}
	// A component already registered on this node only needs its map entry. Any other is moved
	// under this node first, because a component takes its owning actor from its outer and
	// registration works on that owner.
	if (!(Component->IsRegistered() && Component->GetOwner() == this))
	{
		if (Component->GetOuter() != this)
		{
			Component->Rename(nullptr, this);
		}
		AddInstanceComponent(Component);
		Component->RegisterComponent();
	}
	InteractionComponents.Add(Channel, Component);
}

UVornicActionComponent* AVornicTransformNode::TakeInteractionComponent(TriggerChannel Channel)
{
	TWeakObjectPtr<UVornicActionComponent> Taken;
	// The component is neither unregistered nor destroyed, and the caller decides what becomes of
	// it. The result is null if the channel was empty or its component is gone.
	InteractionComponents.RemoveAndCopyValue(Channel, Taken);
	return Taken.Get();
}

void AVornicTransformNode::AddInteractionComp(UVornicActionComponent* Component)
{
	if (Component)
	{
		// This list is separate from the channel map: a component added here does not make the
		// node answer a channel.
		ActionComponents.AddUnique(Component);
	}
}

bool AVornicTransformNode::RemoveInteractionComp(UVornicActionComponent* Component)
{
	const int32 Index = ActionComponents.Find(Component);
	if (Index == INDEX_NONE)
	{
		return false;
	}
	// The last element fills the gap, so order is not kept: removing B from A, B, C, D leaves A,
	// D, C.
	ActionComponents.RemoveAtSwap(Index);
	if (IsValid(Component) && Component->IsRegistered())
	{
		Component->UnregisterComponent();
	}
	return true;
}

void AVornicTransformNode::AddFakeActionComponentRef(uint32 Id)
{
	// The placeholder is made only for the first id, and only if no live component holds the
	// channel. With ids 3 and then 7, the first call creates it and the second just records its
	// id; it goes when both have been removed.
	if (FakeActionComponentRefs.Num() == 0 && !IsLiveComponent(GetInteractionComponent(TriggerChannel::Channel1)))
	{
		FakeActionComponent = NewObject<UVornicActionSceneStateComponent>(this);
		// Channel and replication are set before SetInteractionComponent, since that call
		// registers the component.
		FakeActionComponent->SetChannel(TriggerChannel::Channel1);
		FakeActionComponent->SetIsReplicated(true);
		SetInteractionComponent(FakeActionComponent, TriggerChannel::Channel1);
	}
	FakeActionComponentRefs.Add(Id);
}

void AVornicTransformNode::RemoveFakeActionComponentRef(uint32 Id)
{
	FakeActionComponentRefs.Remove(Id);
	if (FakeActionComponentRefs.Num() == 0)
	{
		// Only the placeholder goes: a node's own action on the channel stays.
		if (FakeActionComponent && GetInteractionComponent(TriggerChannel::Channel1) == FakeActionComponent)
		{
			SetInteractionComponent(nullptr, TriggerChannel::Channel1);
		}
		FakeActionComponent = nullptr;
		SetNodeHighlight(VornicNodeHighlight::None, true, false);
	}
}

UVornicActionComponent* AVornicTransformNode::GetPossibleResponder(TriggerChannel Channel) const
{
	AVornicTransformNode* Responder = ResponderOf(const_cast<AVornicTransformNode*>(this), Channel);
	return Responder ? Responder->GetInteractionComponent(Channel) : nullptr;
}

FInteractionPropagationResponse AVornicTransformNode::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel Channel)
{
	AVornicTransformNode* Responder = ResponderOf(this, Channel);
	// ResponderOf has already checked that this component is live, so it is used without another
	// test. With no responder the default response is returned.
	return Responder ? Responder->GetInteractionComponent(Channel)->PropagateBeginInteraction(Params, Channel) : FInteractionPropagationResponse();
}

FInteractionPropagationResponse AVornicTransformNode::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel Channel)
{
	AVornicTransformNode* Responder = ResponderOf(this, Channel);
	if (!Responder)
	{
		return FInteractionPropagationResponse();
	}
	FInteractionPropagationResponse Response = Responder->GetInteractionComponent(Channel)->PropagateEndInteraction(Params, Channel);
	// Sent after the component has handled the end, and on the responder, which may be an ancestor
	// of the node the interaction was on.
	Responder->OnNodeInteractionEnded.Broadcast(Responder, Params);
	return Response;
}

namespace
{
	FInteractionPropagationResponse PropagateHover(AVornicTransformNode* Node, const FInteractionPropagationParamaters& Params, TriggerChannel Channel,
		bool bBegin)
	{
		AVornicTransformNode* Responder = ResponderOf(Node, Channel);
		if (!Responder)
		{
			return FInteractionPropagationResponse();
		}
		UVornicActionComponent* Component = Responder->GetInteractionComponent(Channel);
		FInteractionPropagationResponse Response =
			bBegin ? Component->PropagateBeginHover(Params, Channel) : Component->PropagateEndHover(Params, Channel);
		FVornicSceneNodeArgDelegate& Event = bBegin ? Responder->OnNodeHoverBegin : Responder->OnNodeHoverEnd;
		// Without a listener on the responder the hover stops here, so the session is not asked to
		// share it either.
		if (!Event.IsBound())
		{
			return Response;
		}
		AVornicController* Controller = Params.Character ? Params.Character->GetSimController() : nullptr;
		UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Responder);
		// With no active session the event is always raised locally; with one, the result of
		// ShareHover decides.
		if (!Session || Session->ShareHover(Responder, Controller, bBegin))
		{
			Event.Broadcast(Responder, Controller);
		}
		return Response;
	}
}

FInteractionPropagationResponse AVornicTransformNode::PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel Channel)
{
	return PropagateHover(this, Params, Channel, true);
}

FInteractionPropagationResponse AVornicTransformNode::PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel Channel)
{
	return PropagateHover(this, Params, Channel, false);
}

// A named channel is answered by that channel's component alone, and ExcludedChannel plays no
// part. With Channel_Null every live component except the excluded channel's is called. Either way
// the parent is tried only if nothing on this node was called.
FInteractionPropagationResponse AVornicTransformNode::PropagateBeginOverlap(FInteractionPropagationParamaters Params, TriggerChannel Channel,
	TriggerChannel ExcludedChannel)
{
	FInteractionPropagationResponse Response;
	if (Channel != TriggerChannel::Channel_Null)
	{
		if (UVornicActionComponent* Component = GetInteractionComponent(Channel); IsLiveComponent(Component))
		{
			return Component->PropagateBeginOverlap(Params);
		}
	}
	else
	{
		bool bCalled = false;
		for (const TPair<TriggerChannel, TWeakObjectPtr<UVornicActionComponent>>& Entry : InteractionComponents)
		{
			UVornicActionComponent* Component = Entry.Value.Get();
			if (Entry.Key == ExcludedChannel || !IsLiveComponent(Component))
			{
				continue;
			}
			// Later components are still called once one has answered; only the first answer is
			// returned.
			FInteractionPropagationResponse Answer = Component->PropagateBeginOverlap(Params);
			if (!bCalled)
			{
				Response = MoveTemp(Answer);
				bCalled = true;
			}
		}
		if (bCalled)
		{
			return Response;
		}
	}
	if (AVornicTransformNode* Parent = GetParentNode())
	{
		return Parent->PropagateBeginOverlap(Params, Channel, ExcludedChannel);
	}
	return Response;
}

// Dynamic menu and message box ------------------------------------------------------------------------

AVornicTransformNode* AVornicTransformNode::PhysicsRedirectionTarget()
{
	// Follows first physics children while the current node simulates and is not itself a physics
	// node. A node that does not simulate gives itself, so the result is never null. The step
	// limit ends the walk if the children form a loop.
	AVornicTransformNode* Target = this;
	for (int32 Steps = 0; Steps < 1024 && !Target->IsA<AVornic3DPhysicsNode>() && Target->bSimulatingPhysics; ++Steps)
	{
		AVornicTransformNode* Child = Target->GetFirstPhysicsChild();
		if (!Child || Child == Target)
		{
			break;
		}
		Target = Child;
	}
	return Target;
}

void AVornicTransformNode::ShowDynamicMenu()
{
	if (!HasAuthority())
	{
		return;
	}
	// The menu actor is kept on the target rather than on this node; HideDynamicMenu resolves the
	// same target to find it again.
	AVornicTransformNode* Target = PhysicsRedirectionTarget();
	UWorld* World = GetWorld();
	if ((!IsValid(Target->DynamicMenuGUIActor) || Target->DynamicMenuGUIActor->IsActorBeingDestroyed()) && World)
	{
		FActorSpawnParameters Params;
		Params.Owner = FirstVornicController(World);
		Target->DynamicMenuGUIActor = World->SpawnActor<AVornicDynamicMenuGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
		if (Target->DynamicMenuGUIActor)
		{
			Target->DynamicMenuGUIActor->SetDynamicMenuOwner(Target);
		}
	}
	// Tested again because the spawn can fail or there may be no world.
	if (IsValid(Target->DynamicMenuGUIActor))
	{
		Target->DynamicMenuGUIActor->Clients_ShowDynamicMenu(true);
	}
}

void AVornicTransformNode::HideDynamicMenu()
{
	if (!HasAuthority())
	{
		return;
	}
	AVornicTransformNode* Target = PhysicsRedirectionTarget();
	if (IsValid(Target->DynamicMenuGUIActor))
	{
		Target->DynamicMenuGUIActor->Clients_ShowDynamicMenu(false);
	}
}

void AVornicTransformNode::SetDynamicMenuVisibility(bool bShow)
{
	if (!HasAuthority())
	{
		return;
	}
	if (IsValid(DynamicMenuGUIActor))
	{
		if (DynamicMenuGUIActor->IsDynamicMenuShown() != bShow)
		{
			bShow ? ShowDynamicMenu() : HideDynamicMenu();
		}
		return;
	}
	if (bShow)
	{
		ShowDynamicMenu();
	}
}

bool AVornicTransformNode::IsDynamicMenuShown() const
{
	return IsValid(DynamicMenuGUIActor) && DynamicMenuGUIActor->IsDynamicMenuShown();
}

void AVornicTransformNode::ShowMessageBox(const FString& Title, const FString& Text)
{
	if (!HasAuthority())
	{
		return;
	}
	AVornicTransformNode* Target = PhysicsRedirectionTarget();
	if (Target != this)
	{
		// The whole call is handed over, so the box is stored on and owned by the target, where
		// HideMessageBox looks for it.
		Target->ShowMessageBox(Title, Text);
		return;
	}
	UWorld* World = GetWorld();
	if ((!IsValid(MessageBoxGUIActor) || MessageBoxGUIActor->IsActorBeingDestroyed()) && World)
	{
		FActorSpawnParameters Params;
		Params.Owner = FirstVornicController(World);
		MessageBoxGUIActor = World->SpawnActor<AVornicMessageBoxGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
		if (MessageBoxGUIActor)
		{
			MessageBoxGUIActor->SetMessageBoxOwner(this);
		}
	}
	if (IsValid(MessageBoxGUIActor))
	{
		MessageBoxGUIActor->RepProperties.Title = Title;
		MessageBoxGUIActor->RepProperties.Text = Text;
		MessageBoxGUIActor->RepProperties.bShow = true;
		// The engine runs a C++ rep-notify only where a value is received, so the authority calls
		// it by hand, after all the fields are set.
		MessageBoxGUIActor->OnRep_MessageBoxProperties();
	}
}

void AVornicTransformNode::HideMessageBox()
{
	if (!HasAuthority())
	{
		return;
	}
	AVornicTransformNode* Target = PhysicsRedirectionTarget();
	if (IsValid(Target->MessageBoxGUIActor))
	{
		// The actor stays alive with its title and text, and the next ShowMessageBox reuses it.
		Target->MessageBoxGUIActor->RepProperties.bShow = false;
		Target->MessageBoxGUIActor->OnRep_MessageBoxProperties();
	}
}

bool AVornicTransformNode::IsMessageBoxShown() const
{
	return IsValid(MessageBoxGUIActor) && MessageBoxGUIActor->IsMessageBoxShown();
}

#include "Actions/VornicActionGrabComponent.h"

#include "Components/SceneComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tools/VornicMoveTransformActor.h"

UVornicActionGrabComponent::UVornicActionGrabComponent()
{
	bKeepNodeMovable = true;
}

void UVornicActionGrabComponent::BeginPlay()
{
	Super::BeginPlay();
	if (AVornicTransformNode* Node = GetOwnerNode())
	{
		Node->SetNodeGrabbing(true);
	}
}

void UVornicActionGrabComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		// The node is no longer held through this action.
		if (GrabbingCharacter)
		{
			Node->SetNodeIsGrabbed(false);
		}
		GrabbingCharacter = nullptr;
		Node->SetNodeGrabbing(false);
	}
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

void UVornicActionGrabComponent::SetGrabbingCharacter(IVornicCharacterInterface* Character)
{
	GrabbingCharacter = Character;
	if (AVornicTransformNode* Node = GetOwnerNode())
	{
		Node->SetNodeIsGrabbed(Character != nullptr);
	}
}

AVornicMoveTransformActor* UVornicActionGrabComponent::GetMoveGizmoActor() const
{
	return MoveGizmoActor.Get();
}

void UVornicActionGrabComponent::SetMoveGizmoActor(AVornicMoveTransformActor* Gizmo)
{
	MoveGizmoActor = Gizmo;
}

void UVornicActionGrabComponent::DetachFromHand()
{
	AVornicTransformNode* Node = GetOwnerNode();
	USceneComponent* Root = IsValid(Node) ? Node->GetRootComponent() : nullptr;
	if (!Root)
	{
		return;
	}
	AVornicTransformNode* Parent = Node->GetParentNode();
	if (IsValid(Parent) && Parent->GetRootComponent())
	{
		Root->AttachToComponent(Parent->GetRootComponent(), FAttachmentTransformRules::KeepWorldTransform);
	}
	else
	{
		Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	}
}

void UVornicActionGrabComponent::SimulateBeginGrabOnClient(const FInteractionPropagationParamaters& Params)
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (!IsValid(Node) || !Node->GetRootComponent() || !Params.GrabComponent)
	{
		return;
	}
	bPredictedGrabPending = true;
	Node->GetRootComponent()->AttachToComponent(Params.GrabComponent, FAttachmentTransformRules::KeepWorldTransform);
}

void UVornicActionGrabComponent::SimulateEndGrabOnClient(const FInteractionPropagationParamaters& /*Params*/)
{
	bPredictedGrabPending = false;
	DetachFromHand();
}

void UVornicActionGrabComponent::Client_CancelGrabbing(USceneComponent* Parent, const FTransform& ServerTransform)
{
	bPredictedGrabPending = false;
	SetGrabbingCharacter(nullptr);
	OnEndAction.Broadcast(this);
	AVornicTransformNode* Node = GetOwnerNode();
	USceneComponent* Root = IsValid(Node) ? Node->GetRootComponent() : nullptr;
	if (!Root)
	{
		return;
	}
	if (Parent && Parent != Root)
	{
		Root->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform);
	}
	else
	{
		Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	}
	Root->SetWorldTransform(ServerTransform);
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	AVornicTransformNode* Node = GetOwnerNode();
	USceneComponent* Root = IsValid(Node) ? Node->GetRootComponent() : nullptr;
	if (!Root || !Params.GrabComponent || IsGrabbingActive() || bLocked)
	{
		return FInteractionPropagationResponse();
	}
	bPredictedGrabPending = false;
	Node->SetNodeMobility(EComponentMobility::Movable);
	Root->AttachToComponent(Params.GrabComponent, FAttachmentTransformRules::KeepWorldTransform);
	// The client's pose of the node in its hand, when it predicted the grab.
	if (const FTransform* Begin = Params.Params.Find(TEXT("ClientBeginTrasform")))
	{
		Root->SetRelativeTransform(*Begin);
	}
	SetGrabbingCharacter(Params.Character);
	return HandledBy(Params);
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	bPredictedGrabPending = false;
	SetGrabbingCharacter(nullptr);
	DetachFromHand();
	AVornicTransformNode* Node = GetOwnerNode();
	if (const FTransform* End = Params.Params.Find(TEXT("ClientEndTrasform")); End && IsValid(Node) && Node->GetRootComponent())
	{
		Node->GetRootComponent()->SetWorldTransform(*End);
	}
	OnEndAction.Broadcast(this);
	return HandledBy(Params);
}

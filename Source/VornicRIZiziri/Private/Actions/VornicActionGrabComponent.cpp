#include "Actions/VornicActionGrabComponent.h"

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

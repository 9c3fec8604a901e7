#include "Actions/VornicActionGrabSequenceComponent.h"

#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"

UVornicActionGrabSequenceComponent::UVornicActionGrabSequenceComponent()
{
	bNeedsMovableNode = true;
}

void UVornicActionGrabSequenceComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UVornicActionGrabSequenceComponent, SequencePackageID);
	DOREPLIFETIME(UVornicActionGrabSequenceComponent, SequenceName);
	DOREPLIFETIME(UVornicActionGrabSequenceComponent, SequenceGUID);
	DOREPLIFETIME(UVornicActionGrabSequenceComponent, SequenceScale);
}

void UVornicActionGrabSequenceComponent::BeginPlay()
{
	Super::BeginPlay();
	if (AVornicTransformNode* Node = GetOwnerNode())
	{
		Node->SetNodeGrabbing(true);
	}
}

void UVornicActionGrabSequenceComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		Node->SetNodeGrabbing(false);
	}
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}

void UVornicActionGrabSequenceComponent::ChangeSequence(AVornicAnimationSequence* InSequence)
{
	if (Sequence.Get() == InSequence)
	{
		return;
	}
	++NumRailChanges;
	// A rail that changes under a held node ends the grab.
	if (AVornicTransformNode* Node = GetOwnerNode(); Node && Node->IsNodeGrabbed())
	{
		Node->SetNodeIsGrabbed(false);
	}
	Sequence = InSequence;
	if (IsValid(InSequence))
	{
		SequenceGUID = InSequence->GetEntityGuid();
	}
	else
	{
		SequenceGUID = FVornicGUID();
	}
}

AVornicAnimationSequence* UVornicActionGrabSequenceComponent::GetSequence() const
{
	return Sequence.Get();
}

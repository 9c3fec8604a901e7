#include "Actions/VornicActionAttachSequenceComponent.h"

#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicAnimationSequence.h"

UVornicActionAttachSequenceComponent::UVornicActionAttachSequenceComponent()
{
	SetIsReplicated(true);
}

void UVornicActionAttachSequenceComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UVornicActionAttachSequenceComponent, RepProperties);
	DOREPLIFETIME(UVornicActionAttachSequenceComponent, SequenceName);
}

void UVornicActionAttachSequenceComponent::Server_RelativeAttachLocation_Implementation(FVector SeekValue)
{
	RepProperties.RelativeAttachLocation = SeekValue;
}

void UVornicActionAttachSequenceComponent::Server_SeekSequence_Implementation(float SeekValue)
{
	if (AVornicAnimationSequence* Target = Sequence.Get(); IsValid(Target) && !Target->IsActorBeingDestroyed())
	{
		Target->Seek(SeekValue);
	}
}

void UVornicActionAttachSequenceComponent::ApplyAttachSequenceData(AVornicTransformNode* Target, AVornicTransformNode* ControllerNode,
	AVornicVRActor* Hand, int32 BoneIndex)
{
	RepProperties.TargetNode = Target;
	RepProperties.ControllerNode = ControllerNode;
	RepProperties.Hand = Hand;
	RepProperties.BoneIndex = BoneIndex;
}

void UVornicActionAttachSequenceComponent::ChangeSequence(AVornicAnimationSequence* InSequence)
{
	Sequence = InSequence;
}

AVornicAnimationSequence* UVornicActionAttachSequenceComponent::GetSequence() const
{
	return Sequence.Get();
}

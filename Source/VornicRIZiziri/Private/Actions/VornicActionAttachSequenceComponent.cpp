#include "Actions/VornicActionAttachSequenceComponent.h"

#include "SceneNodes/VornicAnimationSequence.h"

UVornicActionAttachSequenceComponent::UVornicActionAttachSequenceComponent()
{
	SetIsReplicated(true);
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

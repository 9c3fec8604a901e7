// The attach-sequence action: a node follows an animation sequence that a user drives by hand. The
// user's client reaches the server-side action through the global relay.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionAttachSequenceComponent.generated.h"

class AVornicAnimationSequence;

// The action's state as the server keeps it for every machine.
USTRUCT()
struct FVornicAttachSequenceRepProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FVector RelativeAttachLocation = FVector::ZeroVector;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionAttachSequenceComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionAttachSequenceComponent();

	// Where the node sits relative to what it is attached to.
	UFUNCTION(Server, Reliable)
	void Server_RelativeAttachLocation(FVector SeekValue);
	// Moves the action's sequence to the frame, when it has a sequence.
	UFUNCTION(Server, Reliable)
	void Server_SeekSequence(float SeekValue);

	UPROPERTY(Replicated)
	FVornicAttachSequenceRepProperties RepProperties;

	// The sequence the action drives.
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
};

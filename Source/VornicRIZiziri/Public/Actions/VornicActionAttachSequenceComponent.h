// The attach-sequence action: a node is attached to a point that moves along an animation sequence,
// relative to a target node or to a user's hand. The user's client reaches the server-side action
// through the global relay.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionAttachSequenceComponent.generated.h"

class AVornicAnimationSequence;
class AVornicTransformNode;
class AVornicVRActor;

// The action's state as the server keeps it for every machine.
USTRUCT()
struct FVornicAttachSequenceRepProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FVector RelativeAttachLocation = FVector::ZeroVector;
	UPROPERTY()
	AVornicTransformNode* TargetNode = nullptr;
	UPROPERTY()
	AVornicTransformNode* ControllerNode = nullptr;
	UPROPERTY()
	AVornicVRActor* Hand = nullptr;
	UPROPERTY()
	int32 BoneIndex = 0;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionAttachSequenceComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionAttachSequenceComponent>(Outer); }
	UVornicActionAttachSequenceComponent();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Where the node sits relative to what it is attached to.
	UFUNCTION(Server, Reliable)
	void Server_RelativeAttachLocation(FVector SeekValue);
	// Moves the action's sequence to the frame, when it has a sequence.
	UFUNCTION(Server, Reliable)
	void Server_SeekSequence(float SeekValue);

	// Binds the sequence that drives the attach point (null unbinds).
	void ChangeSequence(AVornicAnimationSequence* InSequence);
	AVornicAnimationSequence* GetSequence() const;
	// Stores what the node is attached to: a target node (its visual centre) or a hand and the
	// tracked-hand bone the attach point follows.
	void ApplyAttachSequenceData(AVornicTransformNode* Target, AVornicTransformNode* ControllerNode, AVornicVRActor* Hand, int32 BoneIndex);

	UPROPERTY(Replicated)
	FVornicAttachSequenceRepProperties RepProperties;
	// The name of the bound sequence as recorded for saving and peers.
	UPROPERTY(Replicated)
	FString SequenceName;

	// The sequence the action drives.
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
};

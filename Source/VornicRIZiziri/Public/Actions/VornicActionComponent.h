// The base of the interaction actions attached to scene nodes: the trigger channel that fires the
// action, its number in the package it was loaded from, its end-of-action event, its highlight and
// its reactions to the interactions that nodes propagate to it.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Engine/HitResult.h"
#include "Misc/Optional.h"
#include "VornicActionComponent.generated.h"

class AVornicTransformNode;
class IVornicCharacterInterface;
class USceneComponent;
class UVornicActionComponent;

// The channel through which a node action fires.
UENUM(BlueprintType)
enum class TriggerChannel : uint8
{
	Channel_Null = 0,
	Channel0 = 1,
	Channel1 = 2,
	Channel2 = 3,
	Channel3 = 4,
	Channel4 = 5,
	NUM_OF_CHANNELS = 6,
};

// What the interaction handler hands to node actions: the interacting character, the interaction
// id, an optional hit, the component a grab attaches to and the node it concerns, and named
// transforms ("ClientBeginTrasform", "ClientEndTrasform"). Each propagation step gets its own copy.
struct FInteractionPropagationParamaters
{
	IVornicCharacterInterface* Character = nullptr;
	int32 InteractionID = -1;
	TOptional<FHitResult> HitResult;
	USceneComponent* GrabComponent = nullptr;
	AVornicTransformNode* Node = nullptr;
	TMap<FString, FTransform> Params;
	FVector2D Values = FVector2D::ZeroVector;
	TMap<FString, FString> NamedValues;
};

// What an action answers to a propagated interaction; empty when no action answered.
struct FInteractionPropagationResponse
{
	bool bHandled = false;
	TWeakObjectPtr<AVornicTransformNode> RespondingNode;
	// The action that answered; null when none did.
	TWeakObjectPtr<UVornicActionComponent> Responder;
	TMap<FString, FString> Values;
	TOptional<FInteractionPropagationParamaters> RespondingParams;

	bool IsEmpty() const { return !bHandled && RespondingNode.IsExplicitlyNull() && Responder.IsExplicitlyNull() && Values.Num() == 0 && !RespondingParams.IsSet(); }
};

// Raised when an action ends, with the action that ended.
DECLARE_MULTICAST_DELEGATE_OneParam(FEndActionDelegate, UVornicActionComponent*);

UCLASS()
class VORNICRIZIZIRI_API UVornicActionComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent();

	void SetChannel(TriggerChannel InChannel) { Channel = InChannel; }
	TriggerChannel GetChannel() const { return Channel; }

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Second-pass initialisation after loading; marks the action load-finalised.
	virtual void FinalizeLoad() { bLoadFinalized = true; }
	bool IsLoadFinalized() const { return bLoadFinalized; }

	// A copy of the action owned by NewOwner, null when the action cannot be copied.
	virtual UVornicActionComponent* CopyAction(UObject* NewOwner, ENetMode NetMode);

	// Shows / removes the action's highlight on its node.
	virtual void HighlightNode() { bHighlighted = true; }
	virtual void UnHighlightNode() { bHighlighted = false; }
	bool IsHighlighted() const { return bHighlighted; }
	// The action keeps its node movable (a node whose mobility is reset stays movable).
	bool KeepsNodeMovable() const { return bKeepNodeMovable; }

	// The action's reactions to what its node propagates; an empty response means "not handled".
	virtual FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params);
	// The end of a touch that PropagateBeginOverlap answered.
	virtual FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params);

	// The scene node the action sits on, null when its owner is none.
	AVornicTransformNode* GetOwnerNode() const;

	FEndActionDelegate OnEndAction;

	UPROPERTY(Replicated)
	TriggerChannel Channel = TriggerChannel::Channel_Null;
	// The action's number in its package; -1 for an action that did not come from the document.
	UPROPERTY(Replicated)
	int32 LoadedActionID = -1;
	UPROPERTY(Replicated)
	int32 ActionPackageID = -1;

protected:
	// A reaction that says the action answered, with its node.
	FInteractionPropagationResponse HandledBy(const FInteractionPropagationParamaters& Params);

	bool bHighlighted = false;
	bool bLoadFinalized = false;
	bool bKeepNodeMovable = false;
};

// The base of the interaction actions attached to scene nodes: the trigger channel that fires the
// action, the identity that ties a runtime copy to the document action it came from, its highlight
// kinds, its registration with the node and the actions manager, and the propagation operations
// through which the interaction handler, the node and the actions manager drive it.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Engine/HitResult.h"
#include "Misc/Optional.h"
#include "Misc/Variant.h"
#include "UObject/UObjectGlobals.h"
#include "VornicActionComponent.generated.h"

class AActor;
class AVornicTransformNode;
class AVornicViewerGameState;
class IVornicCharacterInterface;
class UPrimitiveComponent;
class USceneComponent;
class UVornicActionComponent;

// The channel through which a node action fires.
UENUM(BlueprintType)
enum class TriggerChannel : uint8
{
	Channel_Null = 0,
	// Grabbing and climbing.
	Channel0 = 1,
	// The ordinary click channel.
	Channel1 = 2,
	Channel2 = 3,
	// Teleport points.
	Channel3 = 4,
	Channel4 = 5,
	NUM_OF_CHANNELS = 6,
};

// What the interaction handler hands to node actions: the interacting character, the interaction
// id, an optional hit, the component a grab attaches to, the node concerned and named values (keys
// compared ignoring case). Each propagation step gets its own copy.
struct VORNICRIZIZIRI_API FInteractionPropagationParamaters
{
	IVornicCharacterInterface* Character = nullptr;
	int32 InteractionID = -1;
	TOptional<FHitResult> HitResult;
	USceneComponent* GrabComponent = nullptr;
	AVornicTransformNode* Node = nullptr;
	TMap<FString, FVariant> Params;

	// The named value, null when there is none (keys compared ignoring case).
	const FVariant* FindParam(const FString& Name) const;
	// The named transform; false when it is missing or holds another type.
	bool FindTransform(const FString& Name, FTransform& Out) const;
	void SetParam(const FString& Name, FVariant Value);
	// The actor behind the character, null when there is none.
	AActor* GetCharacterActor() const;
};

// What an action answers to a propagated interaction.
USTRUCT(BlueprintType)
struct FInteractionPropagationResponse
{
	GENERATED_BODY()

	UPROPERTY()
	bool bHandled = false;
	UPROPERTY()
	AActor* Node = nullptr;
	UPROPERTY()
	UVornicActionComponent* Action = nullptr;

	bool IsEmpty() const { return !bHandled && Node == nullptr && Action == nullptr; }
};

// Raised when an action starts or ends, with the action.
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FStartActionDelegate, UVornicActionComponent*, sender);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FEndActionDelegate, UVornicActionComponent*, sender);

UCLASS()
class VORNICRIZIZIRI_API UVornicActionComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent();

	void SetChannel(TriggerChannel InChannel) { Channel = InChannel; }
	TriggerChannel GetChannel() const { return Channel; }
	int32 GetHighlightMode() const { return HighlightMode; }
	int32 GetActiveHighlightMode() const { return ActiveHighlightMode; }
	void SetHighlightModes(int32 Idle, int32 Active)
	{
		HighlightMode = Idle;
		ActiveHighlightMode = Active;
	}

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void OnRegister() override;
	void OnUnregister() override;
	void BeginPlay() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	// Highlights the node with the idle kind / removes the highlight / shows the given kind.
	virtual void HighlightNode();
	virtual void UnHighlightNode();
	void SetNodeHightlight(int32 Kind);

	// The reactions to what the node, the handler or the actions manager propagate.
	virtual FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params);
	virtual FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params);
	virtual FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel);
	virtual FInteractionPropagationResponse PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel);

	// Second-pass initialisation once the node has loaded: on a client the configuration is copied
	// from the document action, and with a channel the action is set up on its node.
	virtual void FinalizeLoad();
	bool IsLoadFinalized() const { return bLoadFinalized; }
	// Whether the action must replicate as a sub-action of a multi-action.
	virtual bool NeedReplicationAsSubAction() const { return false; }

	// Registers with the actions manager and (on clients) claims the node's channel entry.
	void SetupNodeOwner(AVornicViewerGameState* GameState);
	bool IsNodeOwnerSetUp() const { return bNodeOwnerSetUp; }
	bool IsCopiedFromSource() const { return bCopiedFromSource; }
	void OnNodeDescendantChanged(AVornicTransformNode* Node);

	UFUNCTION()
	void OnRep_TriggerChannel();
	UFUNCTION()
	void OnRep_ActionPackageID();
	UFUNCTION()
	void OnRep_SourceActionID();

	// A copy of the action owned by Outer that still points at the document action; null when the
	// action's class cannot be copied.
	UVornicActionComponent* CopyAction(UObject* Outer, ENetMode NetMode);
	// A new, empty action of this action's class; null for classes that cannot be copied.
	virtual UVornicActionComponent* CreateActionType(UObject* Outer) { (void)Outer; return nullptr; }
	// Copies Source's configuration into this action.
	virtual void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode);

	// The action keeps its node movable.
	bool KeepsNodeMovable() const { return bNeedsMovableNode; }
	// The scene node the action sits on, null when its owner is none.
	AVornicTransformNode* GetOwnerNode() const;
	AVornicViewerGameState* GetViewerGameState() const;

	UPROPERTY(BlueprintAssignable)
	FStartActionDelegate OnStartAction;
	UPROPERTY(BlueprintAssignable)
	FEndActionDelegate OnEndAction;

	UPROPERTY(ReplicatedUsing = OnRep_ActionPackageID)
	int32 ActionPackageID = -1;
	// The action's id in its document; -1 on copies.
	UPROPERTY(Replicated)
	int32 LoadedActionID = -1;
	// On a copy: the document id of the action it descends from.
	UPROPERTY(ReplicatedUsing = OnRep_SourceActionID)
	int32 SourceActionID = -1;
	UPROPERTY(ReplicatedUsing = OnRep_TriggerChannel)
	TriggerChannel Channel = TriggerChannel::Channel_Null;

protected:
	// Answers handled with the owner node and this action.
	FInteractionPropagationResponse HandledBy();
	// Puts a highlight kind on the whole node subtree (nothing when the owner is no node).
	void ShowHighlight(int32 Kind) const;
	// Copies the document action's configuration once both ids are known.
	void TryCopyFromSource();
	// A new action of class T under Outer, for CreateActionType.
	template <typename T>
	static T* MakeAction(UObject* Outer)
	{
		return IsValid(Outer) ? NewObject<T>(Outer) : nullptr;
	}

	bool bNeedsMovableNode = false;
	int32 HighlightMode = 0;
	int32 ActiveHighlightMode = 0;
	bool bLoadFinalized = false;
	bool bCopiedFromSource = false;
	bool bNodeOwnerSetUp = false;

private:
	// The node whose descendant event this action listens to (bound once).
	TWeakObjectPtr<AVornicTransformNode> BoundDescendantNode;
	FDelegateHandle DescendantHandle;
	// Guards the forwarding to the node against coming back to this action.
	bool bForwarding = false;
};

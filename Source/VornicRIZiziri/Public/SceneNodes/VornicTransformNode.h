// The base of every node actor of a scene graph.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicEntity.h"
#include "Engine/EngineTypes.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicTransformNode.generated.h"

class FVornicTransform;
class AVornicTransformNode;
class UVornicNodeAnchorComponent;
struct FAttachmentTransformRules;

// The node's transform as the authority last stored it for the other machines.
struct FVornicTransformNodeRepProperties
{
	FTransform RelativeTransform = FTransform::Identity;
	bool bHasTransform = false;
	// The node's mixed-reality anchor: where it is pinned (identity when not anchored) and whether it is.
	FTransform AnchorTransform = FTransform::Identity;
	bool bRepAnchored = false;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNodeEvent, AVornicTransformNode*);

UCLASS()
class VORNICRIZIZIRI_API AVornicTransformNode : public AActor, public IVornicEntity
{
	GENERATED_BODY()

public:
	AVornicTransformNode();

	// Shows or hides the node for the viewer; Propagate reaches the child nodes too.
	virtual void SetViewerVisibility(bool bVisible, bool bPropagate, bool bForce);
	bool GetViewerVisibility() const { return bViewerVisible; }
	bool IsViewerVisible() const { return bViewerVisible; }
	// The node's own visibility; with bIncludeViewer the viewer visibility must be set as well.
	bool IsVisible(bool bIncludeViewer) const { return bNodeVisible && (!bIncludeViewer || bViewerVisible); }
	bool IsNodeVisible() const { return bNodeVisible; }

	// Bound to the world's viewer game state at begin of play: raised before and at the start of
	// the scene (in that order). Before the start the node's anchor component sets itself up.
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	virtual void OnPreSceneStarted();
	virtual void OnSceneStarted() {}
	// Every node below this one in the scene tree (children, their children and so on); not the
	// node itself.
	TSet<TWeakObjectPtr<AVornicTransformNode>> GetRecursiveChildren() const;

	// Identity, shared transform and deletion -------------------------------------------------------
	void SetEntityGuid(const FVornicGUID& Guid) override { NodeGUID = Guid; }
	const FVornicGUID& GetEntityGuid() const override { return NodeGUID; }
	int32 GetEntityType() const override { return 1; }
	bool IsUObject() const override { return true; }
	UObject* AsUObject() override { return this; }
	const UObject* AsUObject() const override { return this; }
	bool IsNetEntity() const override { return false; }
	bool IsNetCopy() const override { return false; }
	bool IsNetRuntime() const override { return false; }
	void OnNetEntityAdded(UVornicPackage*) override {}

	// Binds the node to a shared transform record (unbinding it from the previous one).
	void SetVornicTransform(const TSharedPtr<FVornicTransform>& InTransform);
	const TSharedPtr<FVornicTransform>& GetVornicTransform() const { return VornicTransform; }

	// Sets the root's relative transform at once. bUpdateRecord also stores it in the node's shared
	// record; bUpdateReplicated makes the authority keep it in RepProperties.
	void SetNodeTransform_Internal(const FTransform& InTransform, bool bUpdateRecord, bool bUpdateReplicated);
	// Moves the root's relative transform to the target over Duration seconds (at once for 0).
	void AnimatedSetNodeLocalTransform(const FTransform& Target, float Duration);
	bool IsAnimatingTransform() const { return AnimationDuration > 0.f; }
	void SetNodeMobility(EComponentMobility::Type Mobility);
	EComponentMobility::Type GetNodeMobility() const;
	virtual void OnNodeTransformChanged() { TransformChangedEvent.Broadcast(this); }
	void Tick(float DeltaSeconds) override;

	// Removes the node and its subtree from the scene: the key of every node below it, then its own,
	// joins the scene data's deleted keys and each node's deletion event is raised, then the actors go.
	void DeleteNode();
	// Scene logic's copy of the node with its subtree, keys derived from the originals; null when the
	// world has no scene data.
	AVornicTransformNode* MakeChainCopy(bool bInstance);

	// Gadget nodes get ready for a scene save and tidy up after it.
	virtual void PrepareObjectForSaving() {}
	virtual void AfterSavingAction() {}
	// The sequence the node was attached to lets it go.
	virtual void DetachNodeSequence() {}

	// Interaction, highlight, glow and attributes ------------------------------------------------------

	// The action that answers interactions of a channel (null when none); setting null clears it.
	UVornicActionComponent* GetInteractionComponent(TriggerChannel Channel) const;
	void SetInteractionComponent(UVornicActionComponent* Component, TriggerChannel Channel);
	// Kind 0 clears the highlight; bOnPrimitives applies it to the node's own primitives, bSubtree to
	// every node below it too.
	virtual void SetNodeHighlight(int32 Kind, bool bOnPrimitives, bool bSubtree);
	int32 GetNodeHighlight() const { return NodeHighlight; }
	void SetNodeGlowState(bool bGlow) { bGlowing = bGlow; }
	bool IsNodeGlowing() const { return bGlowing; }
	// The attribute's value in whichever category holds it; empty when the node has none.
	FString GetNodeAttribute(const FString& Name) const;
	// Attaches the node's root to the parent component.
	void AttachNodeTo(USceneComponent* Parent, const FAttachmentTransformRules& Rules);

	// The node's anchor component (null when the node has no "Anchor" attribute).
	UPROPERTY()
	UVornicNodeAnchorComponent* NodeAnchorComponent = nullptr;
	// The move gizmo has taken the node as its target.
	bool bIsSceneTarget = false;
	FVornicAttributes Attributes;

	// The node's name in its document; the package indexes nodes by it.
	FString NodeName;
	FVornicNodeEvent OnNodeDeleted;
	FVornicNodeEvent TransformChangedEvent;
	FVornicTransformNodeRepProperties RepProperties;

	// The node's own visibility as its document or scene logic set it.
	bool bNodeVisible = true;

private:
	bool bViewerVisible = true;
	bool bGlowing = false;
	int32 NodeHighlight = 0;
	TMap<TriggerChannel, TWeakObjectPtr<UVornicActionComponent>> InteractionComponents;
	FVornicGUID NodeGUID;
	TSharedPtr<FVornicTransform> VornicTransform;
	FTransform AnimationStart = FTransform::Identity;
	FTransform AnimationTarget = FTransform::Identity;
	float AnimationDuration = 0.f;
	float AnimationElapsed = 0.f;
};

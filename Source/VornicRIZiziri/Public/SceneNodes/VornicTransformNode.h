// The base of every node actor of a scene graph: the document identity of the entity it stands for,
// its place in the tree of nodes, its transform in document space, attributes, visibility,
// collision, highlight, interaction, grabbing, sockets, copies and the state it replicates.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Actions/VornicActionSceneStateComponent.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicEntity.h"
#include "Engine/EngineTypes.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicTransformNode.generated.h"

class AVornicAnimationSequence;
class AVornicController;
class AVornicDynamicMenuGUIActor;
class AVornicMessageBoxGUIActor;
class AVornicSocketNode;
class AVornicTransformNode;
class AVornicVRActor;
class AVornicVRCharacter;
class FVornicTransform;
class UPrimitiveComponent;
class UStaticMeshSocket;
class UVornicActionAttachSequenceComponent;
class UVornicActionGrabSequenceComponent;
class UVornicActionSceneStateComponent;
class UVornicNodeAnchorComponent;
class UVornicSceneNodeAnswer;

// The highlight code of a node. 61..68 is the glow band (68 the plain glow), 81..84 the quiz answer
// band (81 plus the answer state); every other code is a base highlight, 0 none.
using ENodeHighlight = int32;
namespace VornicNodeHighlight
{
	constexpr int32 None = 0;
	constexpr int32 Glow = 68;
	constexpr int32 AnswerBase = 81;
	inline bool IsGlow(int32 Code) { return Code >= 61 && Code <= 68; }
	inline bool IsAnswer(int32 Code) { return Code >= 81 && Code <= 84; }
}

// The look of a quiz answer node, 0 to 3.
UENUM(BlueprintType)
enum class EAnswerGlowState : uint8
{
	State0 = 0,
	State1 = 1,
	State2 = 2,
	State3 = 3,
};

// How a reset of a node's orientation treats the axes.
UENUM(BlueprintType)
enum class EOrientationType : uint8
{
	eALL = 0,
	eUP = 1,
};

// The collision channels the nodes use by number.
namespace VornicNodeChannels
{
	// Characters find grabbable nodes by tracing on it (block: grabbable).
	constexpr ECollisionChannel Grab = ECC_GameTraceChannel6;
	// The right-hand and left-hand overlap object types.
	constexpr ECollisionChannel RightHand = ECC_GameTraceChannel3;
	constexpr ECollisionChannel LeftHand = ECC_GameTraceChannel5;
}

// What a node replicates of its state to the other machines, written by the authority.
USTRUCT()
struct VORNICRIZIZIRI_API FRepNodeProperties
{
	GENERATED_BODY()

	UPROPERTY()
	bool bRepVisiblity = false;
	UPROPERTY()
	bool bRepViewerVisiblity = false;
	// The relative transform of the node's root component (engine space).
	UPROPERTY()
	FTransform RepTransform = FTransform::Identity;
	UPROPERTY()
	TEnumAsByte<EComponentMobility::Type> RepMobility = EComponentMobility::Static;
	UPROPERTY()
	USceneComponent* RepAttachmentComp = nullptr;
	// Set while something else than replication decides the attachment (a hand holds the node).
	UPROPERTY()
	bool bDisableAttachmentRep = false;
	UPROPERTY()
	FVornicGUID RepParentGUID;
	UPROPERTY()
	bool bRepGrabbable = false;
	UPROPERTY()
	bool bRepAnchored = false;
	UPROPERTY()
	bool bIsSceneTarget = false;
	UPROPERTY()
	bool bIsGlowing = false;
	UPROPERTY()
	bool bCollisionEnabled = true;
	UPROPERTY()
	bool bWalkThrough = false;
	UPROPERTY()
	bool bSimpleCollisionSetup = false;
	UPROPERTY()
	bool bSimpleCollisionIgnorePawn = false;
	UPROPERTY()
	FTransform AnchorTransform = FTransform::Identity;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNodeEvent, AVornicTransformNode*);
DECLARE_MULTICAST_DELEGATE_OneParam(FNodeVisibilityChangedDelegate, bool);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneNodeArgDelegate, AVornicTransformNode*, AVornicController*);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneNodeArgDelegateWithParams, AVornicTransformNode*, const FInteractionPropagationParamaters&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicNodeAttributeEvent, AVornicTransformNode*, const FString& /*Category*/, const FString& /*Name*/);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicNodeSnapped, AVornicTransformNode*, AVornicSocketNode* /*Source*/, AVornicSocketNode* /*Target*/);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicDynamicMenuClicked, AVornicTransformNode*, const FString& /*Item*/, AVornicController*);

UCLASS()
class VORNICRIZIZIRI_API AVornicTransformNode : public AActor, public IVornicEntity
{
	GENERATED_BODY()

public:
	AVornicTransformNode();

	// Events ----------------------------------------------------------------------------------------
	FVornicSceneNodeArgDelegateWithParams OnNodeInteractionEnded;
	FNodeVisibilityChangedDelegate OnNodeVisibilityChanged;
	FVornicSceneNodeArgDelegate OnNodeGrabbed;
	FVornicSceneNodeArgDelegate OnNodeReleased;
	FVornicNodeAttributeEvent OnNodeAttributeChanged;
	FVornicNodeAttributeEvent OnNodeAttributeAdded;
	FVornicNodeAttributeEvent OnNodeAttributeRemoved;
	FVornicSceneNodeArgDelegate OnNodeHoverBegin;
	FVornicSceneNodeArgDelegate OnNodeHoverEnd;
	// On the new parent and its ancestors after a re-parent.
	FVornicNodeEvent OnNodeDescendantsChanged;
	// On a re-parented node and each of its descendants.
	FVornicNodeEvent OnNodeAncestryChanged;
	// On every node of a deleted subtree, children first.
	FVornicNodeEvent OnNodeDeleted;
	FVornicNodeSnapped OnNodeSnapped;
	FVornicDynamicMenuClicked OnDynamicMenuItemClicked;
	// After any attribute change of any node, in this order.
	static FVornicNodeEvent OnNodeAttributesChanged;
	static FVornicNodeEvent OnNodeAttributesWritten;
	// Raised by every dynamic menu after the node's own event.
	static FVornicDynamicMenuClicked StaticDynamicMenuItemClicked;
	// How many nodes of the process hold a scene-local pose.
	static int32 HeldNodeCount;

	// Lifecycle and identity --------------------------------------------------------------------------
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;
	void PostNetInit() override;
	void PostNetReceiveLocationAndRotation() override {}
	void OnRep_AttachmentReplication() override {}
	void Tick(float DeltaSeconds) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags) override;

	// Bound to the viewer game state's two scene-start events, raised in this order.
	virtual void OnPreSceneStarted();
	virtual void OnSceneStarted() {}
	// Called once by the reader after the node's record was applied (and for late replicated nodes).
	virtual void FinalizeLoad();
	bool IsLoadFinalized() const { return bLoadFinalized; }
	void SetLoadFinalized(bool b) { bLoadFinalized = b; }

	void SetEntityGuid(const FVornicGUID& Guid) override { NodeGUID = Guid; }
	const FVornicGUID& GetEntityGuid() const override { return NodeGUID; }
	int32 GetEntityType() const override { return 1; }
	bool IsUObject() const override { return true; }
	UObject* AsUObject() override { return this; }
	const UObject* AsUObject() const override { return this; }
	bool IsNetEntity() const override { return true; }
	bool IsNetCopy() const override { return IsNetEntity() && CopySourceGUID.IsValid(); }
	bool IsNetRuntime() const override { return bIsPseudoParent; }
	void OnNetEntityAdded(UVornicPackage* Package) override;

	UFUNCTION(BlueprintCallable)
	virtual FString GetNodeTypeInfo() const { return TEXT("SceneNode"); }
	// The node's key as one line of JSON: type, package id and GUID.
	UFUNCTION(BlueprintCallable)
	virtual FString Save() const;
	// Hides the GUI actor a node class shows (nothing in the base class).
	virtual void HideGUIActor() {}
	void SetIsSearchableChild(bool b) { bIsSearchableChild = b; }
	bool GetIsSearchableChild() const { return bIsSearchableChild; }
	void SetIsViewerStartNode(bool b) { bIsViewerStartNode = b; }
	bool IsViewerStartNode() const { return bIsViewerStartNode; }
	USceneComponent* GetBaseComponent() const { return BaseComponent; }
	// The scene-building menu unfolds over this node (catalog placeholders offer only their answers).
	bool bShowsSceneBuildMenu = true;
	// Gadget nodes get ready for a scene save and tidy up after it.
	virtual void PrepareObjectForSaving() {}
	virtual void AfterSavingAction() {}

	// Replication -------------------------------------------------------------------------------------
	UFUNCTION()
	virtual void OnRep_NodeProperties();
	// Applies RepProperties to the local node without fighting its engine state.
	virtual void ApplyReplicatedNodeProperties();

	// Attributes and name -----------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	FString GetNodeAttribute(const FString& Name) const;
	UFUNCTION(BlueprintCallable)
	FString GetNodeAttributeFromCategory(const FString& Category, const FString& Name) const;
	UFUNCTION(BlueprintCallable)
	TArray<FString> GetNodeAttributeCategoryNames(const FString& Category) const;
	UFUNCTION(BlueprintCallable)
	TArray<FString> GetNodeAttributeCategories() const;
	UFUNCTION(BlueprintCallable)
	bool NodeHasAttribute(const FString& Name) const;
	UFUNCTION(BlueprintCallable)
	bool NodeHasAttributeInCategory(const FString& Category, const FString& Name) const;
	UFUNCTION(BlueprintCallable)
	void SetNodeAttribute(const FString& Name, const FString& Value);
	UFUNCTION(BlueprintCallable)
	void SetNodeAttributeInCategory(const FString& Category, const FString& Name, const FString& Value);
	UFUNCTION(BlueprintCallable)
	void RemoveNodeAttribute(const FString& Name);
	UFUNCTION(BlueprintCallable)
	void RemoveNodeAttributeFromCategory(const FString& Category, const FString& Name);
	// Replaces every attribute without notifications (loading).
	void LoadAttributes(FVornicAttributes InAttributes) { Attributes = MoveTemp(InAttributes); }
	const FVornicAttributes& GetAttributes() const { return Attributes; }
	void SetNodeName(const FString& Name);
	UFUNCTION(BlueprintCallable)
	FString GetNodeName() const { return NodeName; }

	// Visibility, walk-through, mobility and collision -----------------------------------------------
	bool IsNodeVisible() const { return bNodeVisible; }
	bool IsViewerVisible() const { return bViewerVisible; }
	bool IsVisible(bool bIncludeViewer) const { return bNodeVisible && (!bIncludeViewer || bViewerVisible); }
	virtual void SetVisibility(bool bVisible, bool bPropagate);
	virtual void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag);
	UFUNCTION(BlueprintCallable)
	void SetNodeVisibility(bool bVisible);
	UFUNCTION(BlueprintCallable)
	void ShowNode() { SetNodeVisibility(true); }
	UFUNCTION(BlueprintCallable)
	void HideNode() { SetNodeVisibility(false); }
	// Sets the engine visibility of a component tree of this node (other actors' components left alone).
	void ApplyVisibility(USceneComponent* Component, bool bVisible);
	void RefreshSubtreeVisibility();
	// True for every player but the wearer of a worn gadget (gadget nodes override it).
	virtual bool IsSubtreeHiddenForLocalPlayer() const { return false; }

	UFUNCTION(BlueprintCallable)
	void EnableWalkThrough(bool bEnable);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_EnableWalkThrough(bool bEnable);
	virtual void ApplyWalkThrough();
	UFUNCTION(BlueprintCallable)
	bool IsWalkThrough() const;

	void SetNodeMobility(EComponentMobility::Type Mobility);
	EComponentMobility::Type GetNodeMobility() const;
	virtual void ApplyNodeMobility(EComponentMobility::Type Mobility);
	virtual bool MakeMoveableIfNeeded();
	void ResetMobility();

	bool CanSetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response) const;
	UFUNCTION(BlueprintCallable)
	virtual void SetNodeCollisionEnabled(bool bEnable);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetNodeCollisionEnabled(bool bEnable);
	virtual void ApplyNodeCollisionEnabled(bool bEnable);
	bool IsNodeCollisionEnabled() const { return bCollisionEnabled; }
	virtual void SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response);
	virtual void SetupNodeCollision(bool bIgnorePawn);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupNodeCollision(bool bIgnorePawn);
	void SetupNodeCollision_Internal(bool bIgnorePawn);
	bool IsNodeCollisionSetup() const { return bCollisionSetup; }
	TArray<UPrimitiveComponent*> GetCollisionComponents() const;

	// Glow, highlight, quiz answers, clipping and bounds ---------------------------------------------
	UFUNCTION(BlueprintCallable)
	void SetNodeGlowState(bool bGlow);
	UFUNCTION(BlueprintCallable)
	void GlowNode() { SetNodeGlowState(true); }
	UFUNCTION(BlueprintCallable)
	void StopGlowNode() { SetNodeGlowState(false); }
	void SetGlowing_Internal(bool bGlow);
	void EndGlowHighlight();
	UFUNCTION(BlueprintCallable)
	bool IsNodeGlowing() const { return RepProperties.bIsGlowing; }
	bool GetGlowing() const { return RepProperties.bIsGlowing; }
	// Whether the glow is applied on this machine.
	bool IsGlowApplied() const { return bGlowing; }
	virtual void PrepareNodeGlowing();
	UFUNCTION(Server, Reliable)
	void Server_PrepareNodeGlowing();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_PrepareNodeGlowing();
	bool IsGlowPrepared() const { return bGlowPrepared; }
	FTimerHandle& GetGlowTimerHandle() { return GlowTimerHandle; }

	virtual void SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren);
	ENodeHighlight GetNodeHighlight() const { return NodeHighlight; }
	ENodeHighlight GetBaseNodeHighlight() const { return BaseNodeHighlight; }

	void SetNodeAnswerData(UVornicSceneNodeAnswer* Answer);
	UVornicSceneNodeAnswer* GetNodeAnswerData() const { return NodeAnswerData; }
	virtual void SetSelectedNodeAnswer(bool bSelected);
	virtual void SetAnswerGlowState(EAnswerGlowState State);

	virtual void MakeClippableForPlane(int32 PlaneIndex);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_MakeClippableForPlane(int32 PlaneIndex);
	TArray<int32> GetClippableForPlanes() const { return ClippablePlanes; }

	// The box of the subtree's geometry (invalid when it has none).
	virtual FBox GetOverallBoundingBox();
	FVector GetVisualCentre();
	TArray<FBox> GetSubTreeBoundingBoxes();
	static bool CheckBBoxGroupOverlap(const TArray<FBox>& BoxesA, const TArray<FBox>& BoxesB);

	// Interaction components, dynamic menu and message box ------------------------------------------
	UVornicActionComponent* GetInteractionComponent(TriggerChannel Channel) const;
	void SetInteractionComponent(UVornicActionComponent* Component, TriggerChannel Channel);
	// Takes the channel's component off the channel intact (not destroyed, still registered), so
	// that it can be put back with SetInteractionComponent; null when the channel has none.
	UVornicActionComponent* TakeInteractionComponent(TriggerChannel Channel);
	void AddInteractionComp(UVornicActionComponent* Component);
	bool RemoveInteractionComp(UVornicActionComponent* Component);
	const TArray<UVornicActionComponent*>& GetActionComponents() const { return ActionComponents; }
	void AddFakeActionComponentRef(uint32 Id);
	void RemoveFakeActionComponentRef(uint32 Id);
	UVornicActionComponent* GetPossibleResponder(TriggerChannel Channel) const;
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel Channel);
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel Channel);
	FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel Channel);
	FInteractionPropagationResponse PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel Channel);
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params, TriggerChannel Channel, TriggerChannel ExcludedChannel);

	UFUNCTION(BlueprintCallable)
	void ShowDynamicMenu();
	UFUNCTION(BlueprintCallable)
	void HideDynamicMenu();
	UFUNCTION(BlueprintCallable)
	void SetDynamicMenuVisibility(bool bShow);
	UFUNCTION(BlueprintCallable)
	bool IsDynamicMenuShown() const;
	UFUNCTION(BlueprintCallable)
	void ShowMessageBox(const FString& Title, const FString& Text);
	UFUNCTION(BlueprintCallable)
	void HideMessageBox();
	UFUNCTION(BlueprintCallable)
	bool IsMessageBoxShown() const;
	AVornicDynamicMenuGUIActor* GetDynamicMenuGUIActor() const { return DynamicMenuGUIActor; }
	AVornicMessageBoxGUIActor* GetMessageBoxGUIActor() const { return MessageBoxGUIActor; }

	// Hierarchy ------------------------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	AVornicTransformNode* GetParentNode() const;
	// Re-parents under InParent (the scene root when null) with the named attachment rule.
	UFUNCTION(BlueprintCallable)
	void SetParentNode(AVornicTransformNode* InParent, const FString& InAttachRules);
	UFUNCTION(BlueprintCallable)
	void ResetToInitialParentNode(const FString& InAttachRules);
	UFUNCTION(BlueprintCallable)
	AVornicTransformNode* GetInitialParentNode() const { return InitialParentNode.Get(); }
	UFUNCTION(BlueprintCallable)
	AVornicTransformNode* GetReplacementNode() const { return ReplacementNode.Get(); }
	UFUNCTION(BlueprintCallable)
	void SetReplacementNode(AVornicTransformNode* InParent) { ReplacementNode = InParent; }
	UFUNCTION(BlueprintCallable)
	TArray<AVornicTransformNode*> GetChildrenNodes() const;
	UFUNCTION(BlueprintCallable)
	TArray<AVornicTransformNode*> GetDescendantNodes() const;
	UFUNCTION(BlueprintCallable)
	TArray<AVornicTransformNode*> GetAncestorNodes(bool bIncludingMe) const;
	// The engine rule an attachment rule text names ("KeepWorld", "KeepRelative",
	// "SnapToTargetWithScale", "SnapToTarget"; keep world when it names none).
	static FAttachmentTransformRules AttachRulesFromText(const FString& Text, bool* bOutNamed = nullptr);

	bool SetParent_Internal(AVornicTransformNode* NewParent, const FAttachmentTransformRules& Rules);
	bool ChangeParentNode(AVornicTransformNode* NewParent, const FAttachmentTransformRules& Rules);
	void SetInitialParent(AVornicTransformNode* Node) { InitialParentNode = Node; }
	TArray<TWeakObjectPtr<AVornicTransformNode>> GetAncestors(bool bIncludeSelf) const;
	const TSet<TWeakObjectPtr<AVornicTransformNode>>& GetChildren() const { return Children; }
	int32 GetNumOfChildren() const { return Children.Num(); }
	AVornicTransformNode* GetChildAt(int32 Index) const;
	// Every node below this one, depth first, each child before its own descendants.
	TSet<TWeakObjectPtr<AVornicTransformNode>> GetRecursiveChildren() const;
	// Appends the subtree of Node in post-order; without action nodes a node with any interaction
	// component is left out with its whole subtree.
	static void GetRecursiveChildren(AVornicTransformNode* Node, TArray<AVornicTransformNode*>& OutNodes, bool bIncludeActionNodes);
	void PreparePseudoParent();
	AVornicTransformNode* GetMyPseudoParent() const { return MyPseudoParent; }
	void SetIsPseudoParent(bool b) { bIsPseudoParent = b; }
	bool IsPseudoParent() const { return bIsPseudoParent; }

	// Transforms and units --------------------------------------------------------------------------------
	// Document space (right-handed, metres) to engine space (left-handed, centimetres): X mirrored;
	// global transforms also scale translation and scale by 100.
	static FTransform VornicToUE(const FTransform& Transform, bool bLocal);
	static FTransform UEtoVornic(const FTransform& Transform, bool bLocal);
	static FVector ToUnrealUnits(const FVector& Vector);
	static FVector ToVornicUnits(const FVector& Vector);

	UFUNCTION(BlueprintCallable)
	FTransform GetNodeGlobalTransform() const;
	UFUNCTION(BlueprintCallable)
	FTransform GetNodeLocalTransform() const;
	UFUNCTION(BlueprintCallable)
	void SetNodeGlobalTransform(const FTransform& InTransform);
	UFUNCTION(BlueprintCallable)
	void SetNodeLocalTransform(const FTransform& InTransform);
	UFUNCTION(BlueprintCallable)
	FVector GetNodeGlobalLocation() const;
	UFUNCTION(BlueprintCallable)
	FVector GetNodeLocalLocation() const { return GetNodeLocalTransform().GetTranslation(); }
	UFUNCTION(BlueprintCallable)
	void SetNodeLocalLocation(const FVector& InLocation);
	UFUNCTION(BlueprintCallable)
	void SetNodeGlobalLocation(const FVector& InLocation);
	UFUNCTION(BlueprintCallable)
	void SetNodeVisualLocation(const FVector& InLocation);
	UFUNCTION(BlueprintCallable)
	FRotator GetNodeGlobalRotation() const { return GetNodeGlobalTransform().Rotator(); }
	UFUNCTION(BlueprintCallable)
	FRotator GetNodeLocalRotation() const { return GetNodeLocalTransform().Rotator(); }
	UFUNCTION(BlueprintCallable)
	void SetNodeGlobalRotation(const FRotator& InRotation);
	UFUNCTION(BlueprintCallable)
	void SetNodeLocalRotation(const FRotator& InRotation);
	UFUNCTION(BlueprintCallable)
	FVector GetNodeGlobalScale() const { return GetNodeGlobalTransform().GetScale3D(); }
	UFUNCTION(BlueprintCallable)
	FVector GetNodeLocalScale() const { return GetNodeLocalTransform().GetScale3D(); }
	UFUNCTION(BlueprintCallable)
	void SetNodeGlobalScale(const FVector& InScale);
	UFUNCTION(BlueprintCallable)
	void SetNodeLocalScale(const FVector& InScale);
	UFUNCTION(BlueprintCallable)
	FVector GetNodeVisualLocation() const;
	UFUNCTION(BlueprintCallable)
	FTransform GetInitialGlobalTransform() const { return InitialGlobalTransform; }
	UFUNCTION(BlueprintCallable)
	FTransform GetInitialLocalTransform() const { return InitialLocalTransform; }

	// The core setter in engine space that every move goes through.
	void SetNodeTransform_Internal(const FTransform& Transform, bool bRelative, bool bUpdateReplicated);
	FTransform GetNodeTransform_Internal(bool bRelative) const;
	FVector GetLocationForVisualLocation(const FVector& Location) const;
	void SetInitialGlobalTransform_Internal(const FTransform& Transform);
	void SetInitialLocalTransform_Internal(const FTransform& Transform);
	const FTransform& GetInitialGlobalTransform_Internal() const { return InitialGlobalTransformInternal; }
	const FTransform& GetInitialLocalTransform_Internal() const { return InitialLocalTransformInternal; }
	void SetVornicTransform(const TSharedPtr<FVornicTransform>& Record);
	TSharedPtr<FVornicTransform> GetVornicTransform() const { return SharedTransform; }
	void SetPivotTransform(const FTransform& Transform) { PivotTransform = Transform; }
	void SetIsDefaultPivot(bool b) { bIsDefaultPivot = b; }
	void SetIsFixedPivot(bool b) { bIsFixedPivot = b; }
	const FTransform& GetPivotTransform() const { return PivotTransform; }
	bool IsDefaultPivot() const { return bIsDefaultPivot; }
	bool IsFixedPivot() const { return bIsFixedPivot; }
	// Hook the shared transform record calls on each node it moves.
	virtual void OnNodeTransformChanged() {}

	// Held scene-local poses ------------------------------------------------------------------------------
	void HoldSceneLocal(const FMatrix& Matrix);
	void FitHeldPoses();
	void FitOwnPose();
	FMatrix ParentSceneWorld() const;
	FMatrix GetSceneWorldMatrix() const;
	bool HoldsSceneLocalPose() const { return bHoldsSceneLocalPose; }
	const FTransform& GetHeldSceneLocalPose() const { return HeldSceneLocalPose; }

	// Sockets and snapping -------------------------------------------------------------------------------
	void AddSocket(AVornicSocketNode* SocketNode);
	void RemoveSocket(AVornicSocketNode* SocketNode);
	void RemoveSocketByName(FName Name);
	AVornicSocketNode* GetSocketNodeByName(FName Name) const;
	UStaticMeshSocket* GetSocketByName(FName Name) const;
	AVornicTransformNode* GetSocketsParent() const;
	bool HasAnySocketsRecursive() const;
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const;
	bool DoesSocketExist(FName Name) const;
	FTransform GetSocketTransform(FName Name, ERelativeTransformSpace Space) const;
	UFUNCTION(BlueprintCallable)
	void CanSnap(bool& bOutCan, FString& OutOtherNode, FTransform& OutTransform);
	UFUNCTION(BlueprintCallable)
	void Snap();
	UFUNCTION(BlueprintCallable)
	void AnimatedSnap(float InPlayDurationSeconds);
	int32 GetNumSockets() const { return NameToSocketsMap.Num(); }

	// Behaviour-driven moves --------------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeGlobalTransform(const FTransform& ToTransform, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeLocalTransform(const FTransform& ToTransform, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeGlobalLocation(const FVector& InLocation, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeLocalLocation(const FVector& InLocation, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeVisualLocation(const FVector& InLocation, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeGlobalRotation(const FRotator& InRotation, float InPlayDurationSeconds, bool bInShortestPath);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeLocalRotation(const FRotator& InRotation, float InPlayDurationSeconds, bool bInShortestPath);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeGlobalScale(const FVector& InScale, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedSetNodeLocalScale(const FVector& InScale, float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void AnimatedFallToSurface(float InPlayDurationSeconds);
	UFUNCTION(BlueprintCallable)
	void FallToSurface();
	UFUNCTION(BlueprintCallable)
	void ResetRotation(const FString& InType);
	void ResetRotation_Implementation(EOrientationType Type);
	UFUNCTION(BlueprintCallable)
	void AlignNodeTo(AVornicTransformNode* OtherNode);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetNodeGlobalLocation(FVector InLocation);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ResetRotation(EOrientationType Type);
	// The component of the node bearing that name, null when none does.
	UActorComponent* FindNodeComponentByName(FName Name) const;

	// Grabbing, hand attachment and physics -------------------------------------------------------------
	void SetNodeGrabbing(bool bGrabbing);
	bool IsNodeGrabbable() const { return bGrabbable; }
	UFUNCTION(BlueprintCallable)
	void IgnoreGrabbing(bool bIgnore);
	UFUNCTION(BlueprintCallable)
	bool IsIgnoringGrab() const;
	UFUNCTION(BlueprintCallable)
	void MakeNodeGrabbable(bool bGrabbable);
	void SetNodeIsGrabbed(bool b) { bIsGrabbed = b; }
	bool IsNodeGrabbed() const { return bIsGrabbed; }
	bool DoesNodeHaveGrabComponent() const;
	UFUNCTION(BlueprintCallable)
	void CancelNodeGrab();
	void CancelNodeGrabForPlacement();
	void AttachNodeTo(AActor* Actor, const FAttachmentTransformRules& Rules);
	void AttachNodeTo(USceneComponent* Component, const FAttachmentTransformRules& Rules);
	UFUNCTION(BlueprintCallable)
	void AttachNodeToHand(AVornicVRActor* Hand, FName Socket);
	void AttachNodeToHand(AVornicController* Controller, FName Socket);
	UFUNCTION(BlueprintCallable)
	void DetachNodeFromHand();
	UFUNCTION(Server, Reliable)
	void Server_AttachNodeToHand(AVornicVRActor* Hand, FName Socket);
	UFUNCTION(NetMulticast, Reliable)
	void MultiCast_AttachNodeToHand(AVornicVRActor* Hand, FName Socket);
	UFUNCTION(BlueprintCallable)
	virtual void SetNodeSimulatePhysics(bool bSimulate);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetNodeSimulatePhysics(bool bSimulate);
	UFUNCTION(BlueprintCallable)
	bool IsNodeSimulatingPhysics() const { return bSimulatingPhysics; }
	bool WasSimulatingPhysics() const { return bWasSimulatingPhysics; }
	void SetWasSimulatingPhysics(bool b) { bWasSimulatingPhysics = b; }
	AVornicTransformNode* GetFirstPhysicsChild() const;
	UFUNCTION(BlueprintCallable)
	void AnchorNode();
	UFUNCTION(BlueprintCallable)
	void UnanchorNode();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_AnchorNode();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_UnanchorNode();
	virtual UPrimitiveComponent* GetValidBoundComponent() { return nullptr; }

	// Grab and attach sequences ------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	void SetGrabbableSequence(AVornicAnimationSequence* Sequence);
	void RebindGrabSequenceToAttributes();
	UFUNCTION(BlueprintCallable)
	void SetAttachSequenceToHand(int32 BoneIndex, AVornicVRActor* Hand, AVornicAnimationSequence* Sequence, AVornicVRCharacter* Character);
	UFUNCTION(BlueprintCallable)
	void SetAttachSequence(AVornicTransformNode* Target, AVornicAnimationSequence* Sequence);
	virtual void DetachNodeSequence();
	UVornicActionGrabSequenceComponent* GetGrabSequenceComponent() const { return GrabSequenceComponent; }
	UVornicActionAttachSequenceComponent* GetAttachSequenceComponent() const { return AttachSequenceComponent; }
	AVornicAnimationSequence* GetHandAttachSequence() const;

	// Copies, instances, run-time nodes and deletion -------------------------------------------------------
	virtual AVornicTransformNode* CopyNode(bool bCopyActions);
	virtual AVornicTransformNode* InstanceNode(bool bCopyActions) { return CopyNode(bCopyActions); }
	// Spawns a new, empty node of this node's own class.
	virtual AVornicTransformNode* CreateNodeType();
	UFUNCTION(BlueprintCallable)
	AVornicTransformNode* MakeNodeCopy() { return MakeChainCopy(false); }
	UFUNCTION(BlueprintCallable)
	AVornicTransformNode* MakeNodeInstance() { return MakeChainCopy(true); }
	AVornicTransformNode* MakeChainCopy(bool bInstance);
	void LoadCopyFromSource();
	virtual void LoadNodeCopyFrom(AVornicTransformNode* Source);
	void LoadRuntimeNode();
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetNodeIsClone(bool bClone);
	UFUNCTION(BlueprintCallable)
	bool IsNodeCloned() const { return bIsCloned; }
	void SetNodeIsCloned(bool b) { bIsCloned = b; }
	const TSet<TWeakObjectPtr<AVornicTransformNode>>& GetCopiesOfThisNode() const { return CopiesOfThisNode; }
	const FVornicGUID& GetCopySourceGUID() const { return CopySourceGUID; }
	void SetCopySourceGUID(const FVornicGUID& Key) { CopySourceGUID = Key; }
	UFUNCTION(BlueprintCallable)
	void DeleteNode();
	void DestoryOnBeginPlay();
	void DestroyNow();
	bool IsDestroyOnBeginPlay() const { return bDestroyOnBeginPlay; }

	// Replicated and reflected state ------------------------------------------------------------------------
	UPROPERTY(ReplicatedUsing = OnRep_NodeProperties)
	FRepNodeProperties RepProperties;
	// The mixed-reality anchor component, made by FinalizeLoad for nodes with an "Anchor" attribute.
	UPROPERTY()
	UVornicNodeAnchorComponent* NodeAnchorComponent = nullptr;
	// The move gizmo's scene-building mode hides its menu button while this node is its target.
	bool bShowMoveMenuButton = true;

protected:
	// Handler of the root component's transform-updated event: keeps the shared record in step.
	void OnTransformUpdated(USceneComponent* Component, EUpdateTransformFlags Flags, ETeleportType Teleport);
	// The viewer game state's scene data, null outside a viewer world.
	class UVornicData* GetSceneData() const;
	// The scene root (the root document node), null without one.
	AVornicTransformNode* GetSceneRoot() const;
	void MakeGrabbable_Internal();
	// The attach-sequence responder on Channel0, made under "AttachComponent" when there is none.
	UVornicActionAttachSequenceComponent* GetOrCreateAttachSequenceComponent();
	// Registers with the sequence, leaving a different one the node was registered with.
	void RegisterWithAttachSequence(AVornicAnimationSequence* Sequence);
	// Asks the snapping library for the best socket pair; false without a snap manager or a pair.
	bool FindSnap(FTransform& OutJoined, struct FSnapResult& OutResult, AVornicSocketNode*& OutSource, AVornicSocketNode*& OutTarget);
	void RemoveGrabbable_Internal();
	// A behaviour made under Name, not yet registered; a component of the node bearing that name is
	// destroyed first (a node bears one component of a name).
	template <typename T>
	T* CreateNodeBehaviour(const TCHAR* Name)
	{
		ReleaseComponentName(FName(Name));
		T* Behaviour = NewObject<T>(this, FName(Name));
		AddInstanceComponent(Behaviour);
		return Behaviour;
	}
	void ReleaseComponentName(FName Name);
	// Runs the physics redirection: the node that actually moves when this one simulates through
	// a physics child.
	AVornicTransformNode* PhysicsRedirectionTarget();

	FTimerHandle GlowTimerHandle;
	bool bIsViewerStartNode = false;

	TMap<FName, TWeakObjectPtr<AVornicSocketNode>> NameToSocketsMap;
	TMap<TriggerChannel, TWeakObjectPtr<UVornicActionComponent>> InteractionComponents;
	UPROPERTY()
	TArray<UVornicActionComponent*> ActionComponents;
	ENodeHighlight NodeHighlight = 0;
	ENodeHighlight BaseNodeHighlight = 0;
	bool bAnswerSelected = false;
	EAnswerGlowState AnswerGlowState = EAnswerGlowState::State0;
	bool bGlowPrepared = false;

	UPROPERTY(Replicated)
	FVornicGUID NodeGUID;
	UPROPERTY(Replicated)
	FVornicGUID CopySourceGUID;
	UPROPERTY(Replicated)
	UVornicActionGrabSequenceComponent* GrabSequenceComponent = nullptr;
	UPROPERTY(Replicated)
	UVornicActionAttachSequenceComponent* AttachSequenceComponent = nullptr;
	TWeakObjectPtr<AVornicAnimationSequence> HandAttachSequence;
	bool bLoadFinalized = false;
	bool bNodeVisible = true;
	bool bViewerVisible = true;

	UPROPERTY()
	USceneComponent* BaseComponent = nullptr;
	bool bSimulatingPhysics = false;
	bool bWasSimulatingPhysics = false;
	bool bIsCloned = false;
	bool bIgnoreGrab = false;
	bool bWalkThrough = false;
	// Set only through LinkParentNode, which keeps NamedAsParentCount.
	TWeakObjectPtr<AVornicTransformNode> ParentNode;
	// How many nodes name this one as their parent. A node that none names has no descendants, which
	// spares the cycle guard its walk; its Children set alone cannot tell, as a replicated parent is
	// named without joining the parent's Children.
	int32 NamedAsParentCount = 0;
	void LinkParentNode(AVornicTransformNode* NewParent);
	TWeakObjectPtr<AVornicTransformNode> InitialParentNode;
	TWeakObjectPtr<AVornicTransformNode> ReplacementNode;
	UPROPERTY(Replicated)
	AVornicTransformNode* MyPseudoParent = nullptr;
	TSet<TWeakObjectPtr<AVornicTransformNode>> Children;
	TSharedPtr<FVornicTransform> SharedTransform;
	bool bHoldsSceneLocalPose = false;
	FTransform HeldSceneLocalPose = FTransform::Identity;
	UPROPERTY(Replicated)
	FString NodeName;
	bool bDestroyOnBeginPlay = false;
	bool bGlowing = false;
	bool bCollisionEnabled = true;
	bool bCollisionSetup = false;
	bool bGrabbable = false;
	bool bIsGrabbed = false;
	bool bIsSearchableChild = false;
	TSet<TWeakObjectPtr<AVornicTransformNode>> CopiesOfThisNode;
	FVornicAttributes Attributes;
	FTransform InitialGlobalTransformInternal = FTransform::Identity;
	FTransform InitialLocalTransformInternal = FTransform::Identity;
	FTransform InitialGlobalTransform = FTransform::Identity;
	FTransform InitialLocalTransform = FTransform::Identity;
	UPROPERTY()
	UVornicSceneNodeAnswer* NodeAnswerData = nullptr;
	UPROPERTY(Replicated)
	AVornicMessageBoxGUIActor* MessageBoxGUIActor = nullptr;
	UPROPERTY()
	AVornicDynamicMenuGUIActor* DynamicMenuGUIActor = nullptr;
	FTransform PivotTransform = FTransform::Identity;
	bool bIsDefaultPivot = false;
	bool bIsFixedPivot = false;
	UPROPERTY()
	UVornicActionSceneStateComponent* FakeActionComponent = nullptr;
	TSet<uint32> FakeActionComponentRefs;
	UPROPERTY(Replicated)
	bool bIsPseudoParent = false;
	TArray<int32> ClippablePlanes;

	friend class FVornicTransformNodeAccess;
};

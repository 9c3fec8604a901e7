// Visibility for everyone and for the local viewer, walk-through, mobility and collision of a node's
// subtree; glow, highlight, quiz answers, clipping planes and bounds.
#include "SceneNodes/VornicTransformNode.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "TimerManager.h"

namespace
{
	// The valid children of a node in set order; with bAttachedOnly only those attached to it.
	TArray<AVornicTransformNode*> ChildrenOf(const AVornicTransformNode* Node, bool bAttachedOnly)
	{
		// Collected into a separate array, so code called from a loop over the result can change
		// the node's child list without upsetting that loop. Weak entries whose actor is gone or
		// being destroyed are left out.
		TArray<AVornicTransformNode*> Out;
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Node->GetChildren())
		{
			AVornicTransformNode* Child = Weak.Get();
			if (IsValid(Child) && (!bAttachedOnly || Child->IsAttachedTo(Node)))
			{
				Out.Add(Child);
			}
		}
		return Out;
	}

	// The node that owns the physics of a node: itself or its parent, when that carries "SimulatePhysics".
	AVornicTransformNode* PhysicsOwnerOf(AVornicTransformNode* Node)
	{
		// The search goes one level up and no further: a node whose grandparent carries the
		// attribute gets nullptr and its change runs without stopping any physics.
		if (Node->NodeHasAttribute(TEXT("SimulatePhysics")))
		{
			return Node;
		}
		AVornicTransformNode* Parent = Node->GetParentNode();
		return Parent && Parent->NodeHasAttribute(TEXT("SimulatePhysics")) ? Parent : nullptr;
	}

	// The nodes of a breadth-first walk from a node (itself first).
	TArray<AVornicTransformNode*> BreadthFirst(const AVornicTransformNode* Start)
	{
		TArray<AVornicTransformNode*> Order;
		Order.Add(const_cast<AVornicTransformNode*>(Start));
		TSet<const AVornicTransformNode*> Seen{Start};
		// Order is queue and result in one. Num() is read again on each pass, so children appended
		// below are visited later, and Seen ends the walk even if a node is listed twice or the
		// links form a loop.
		for (int32 Index = 0; Index < Order.Num(); ++Index)
		{
			for (AVornicTransformNode* Child : ChildrenOf(Order[Index], false))
			{
				if (!Seen.Contains(Child))
				{
					Seen.Add(Child);
					Order.Add(Child);
				}
			}
		}
		return Order;
	}
}

// Visibility -------------------------------------------------------------------------------------------

void AVornicTransformNode::SetVisibility(bool bVisible, bool bPropagate)
{
	// A simulating body stops for the change and goes on afterwards.
	bool bResume = false;
	if (HasAuthority())
	{
		if (AVornicTransformNode* Owner = PhysicsOwnerOf(this))
		{
			// Remembers whether the body was simulating, so that one at rest is not started by a
			// mere visibility change.
			bResume = Owner->bSimulatingPhysics;
			Owner->SetNodeSimulatePhysics(false);
		}
	}
	bNodeVisible = bVisible;
	// A node is drawn only if both flags allow it. With bViewerVisible false, SetVisibility(true)
	// stores true and broadcasts true, yet the components stay hidden until the viewer flag is set
	// as well.
	ApplyVisibility(GetRootComponent(), bVisible && bViewerVisible);
	if (bPropagate)
	{
		for (AVornicTransformNode* Child : ChildrenOf(this, true))
		{
			// Propagation overwrites the child's own flag: a child hidden on its own account
			// becomes visible again when its parent is shown this way.
			Child->SetVisibility(bVisible, true);
		}
	}
	if (HasAuthority())
	{
		RepProperties.bRepVisiblity = bNodeVisible;
	}
	OnNodeVisibilityChanged.Broadcast(bVisible);
	if (bResume)
	{
		// Looked up again instead of reusing the first pointer, because handlers of the broadcast
		// above run in between and may have changed the tree.
		if (AVornicTransformNode* Owner = PhysicsOwnerOf(this))
		{
			Owner->SetNodeSimulatePhysics(true);
		}
	}
}

void AVornicTransformNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	// A viewer start node can't become visible to the viewer. For it, a call with bVisible true
	// and bPropagate false still stores false and passes false to its attached children, because
	// the condition below lets a start node propagate regardless.
	bViewerVisible = bVisible && !bIsViewerStartNode;
	ApplyVisibility(GetRootComponent(), bViewerVisible && bNodeVisible);
	if (bPropagate || bIsViewerStartNode)
	{
		for (AVornicTransformNode* Child : ChildrenOf(this, true))
		{
			Child->SetViewerVisibility(bViewerVisible, true, bPropagateFlag && !bIsViewerStartNode);
		}
	}
	if (HasAuthority())
	{
		RepProperties.bRepViewerVisiblity = bViewerVisible;
	}
}

void AVornicTransformNode::SetNodeVisibility(bool bVisible)
{
	SetVisibility(bVisible, true);
	// Sent once, for the node the call was made on. SetVisibility does the recursion without
	// forwarding anything, so code that calls it directly bypasses this step.
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("vis"), UVornicRoomClock::Key(GetEntityGuid()));
}

void AVornicTransformNode::ApplyVisibility(USceneComponent* Component, bool bVisible)
{
	if (!Component)
	{
		return;
	}
	bool bApplied = bVisible;
	// Local hiding can only turn a visible result into a hidden one. It leaves bNodeVisible and
	// bViewerVisible alone, so RefreshSubtreeVisibility can bring the node back from them. One
	// hidden ancestor is enough, hence the walk up the parents.
	if (bApplied && AVornicEquippableNode::AnyHidesFromOtherPlayers())
	{
		for (const AVornicTransformNode* Node = this; Node; Node = Node->GetParentNode())
		{
			if (Node->IsSubtreeHiddenForLocalPlayer())
			{
				bApplied = false;
				break;
			}
		}
	}
	// Only this node's own components: other actors attached below keep theirs.
	TArray<USceneComponent*> Pending{Component};
	while (Pending.Num() > 0)
	{
		USceneComponent* Current = Pending.Pop(false);
		// No engine propagation here, since that would also reach the components of attached
		// actors. The loop does the descent itself and stops at the first component with another
		// owner, including anything attached below it.
		Current->SetVisibility(bApplied, false);
		for (USceneComponent* Child : Current->GetAttachChildren())
		{
			if (Child && Child->GetOwner() == this)
			{
				Pending.Add(Child);
			}
		}
	}
}

void AVornicTransformNode::RefreshSubtreeVisibility()
{
	// Applies the stored flags again without changing, replicating or broadcasting them, which
	// suits a change in local hiding. Child nodes attached elsewhere are not reached.
	ApplyVisibility(GetRootComponent(), bNodeVisible && bViewerVisible);
	for (AVornicTransformNode* Child : ChildrenOf(this, true))
	{
		Child->RefreshSubtreeVisibility();
	}
}

// Walk-through ----------------------------------------------------------------------------------------

void AVornicTransformNode::EnableWalkThrough(bool bEnable)
{
	if (HasAuthority())
	{
		Multicast_EnableWalkThrough(bEnable);
	}
}

void AVornicTransformNode::Multicast_EnableWalkThrough_Implementation(bool bEnable)
{
	// The value goes through RepProperties because ApplyWalkThrough reads it from there and
	// overwrites bWalkThrough with it. Setting bWalkThrough alone would be lost at the next apply.
	RepProperties.bWalkThrough = bEnable;
	ApplyWalkThrough();
}

void AVornicTransformNode::ApplyWalkThrough()
{
	bWalkThrough = RepProperties.bWalkThrough;
	SetCollisionResponse(ECC_Pawn, bWalkThrough ? ECR_Overlap : ECR_Block);
}

bool AVornicTransformNode::IsWalkThrough() const
{
	// The flag is inherited by looking upwards, not by copying it down. A node with its own flag
	// off still counts as walk-through while any ancestor has it on.
	for (const AVornicTransformNode* Node = this; Node; Node = Node->GetParentNode())
	{
		if (Node->bWalkThrough)
		{
			return true;
		}
	}
	return false;
}

// Mobility -----------------------------------------------------------------------------------------------

void AVornicTransformNode::SetNodeMobility(EComponentMobility::Type Mobility)
{
	ApplyNodeMobility(Mobility);
	for (AVornicTransformNode* Child : ChildrenOf(this, true))
	{
		Child->SetNodeMobility(Mobility);
	}
	if (HasAuthority() && BaseComponent)
	{
		// Records the mobility the component really has after the call, not the one asked for.
		RepProperties.RepMobility = BaseComponent->Mobility;
	}
}

EComponentMobility::Type AVornicTransformNode::GetNodeMobility() const
{
	return BaseComponent ? EComponentMobility::Type(BaseComponent->Mobility.GetValue()) : EComponentMobility::Movable;
}

void AVornicTransformNode::ApplyNodeMobility(EComponentMobility::Type Mobility)
{
	if (BaseComponent)
	{
		BaseComponent->SetMobility(Mobility);
	}
}

bool AVornicTransformNode::MakeMoveableIfNeeded()
{
	// False means nothing was changed, either because there is no base component or because it
	// could move already. True tells the caller that this call made the switch.
	if (!BaseComponent || BaseComponent->IsMovable())
	{
		return false;
	}
	BaseComponent->SetMobility(EComponentMobility::Movable);
	return true;
}

void AVornicTransformNode::ResetMobility()
{
	for (const UVornicActionComponent* Action : ActionComponents)
	{
		// One action that needs movement keeps this node as it is, and the early return leaves the
		// whole subtree below it untouched too.
		if (IsValid(Action) && Action->KeepsNodeMovable())
		{
			return;
		}
	}
	// A static component must not hang below one that can move, so any parent mobility other than
	// Static, Stationary included, ends the reset here.
	if (const AVornicTransformNode* Parent = GetParentNode(); Parent && Parent->BaseComponent && Parent->BaseComponent->Mobility != EComponentMobility::Static)
	{
		return;
	}
	if (BaseComponent)
	{
		BaseComponent->SetMobility(EComponentMobility::Static);
	}
	// Runs after this node has become static, because each child tests its parent's mobility first
	// and would otherwise refuse.
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->ResetMobility();
	}
}

// Collision ----------------------------------------------------------------------------------------------

bool AVornicTransformNode::CanSetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response) const
{
	// Only a change to Block can be refused; Overlap and Ignore pass for every channel. Blocking
	// pawns is refused even if the walk-through flag sits on an ancestor.
	if (Response == ECR_Block && Channel == VornicNodeChannels::Grab && IsIgnoringGrab())
	{
		return false;
	}
	return !(Response == ECR_Block && Channel == ECC_Pawn && IsWalkThrough());
}

void AVornicTransformNode::SetNodeCollisionEnabled(bool bEnable)
{
	if (!HasAuthority())
	{
		return;
	}
	Clients_SetNodeCollisionEnabled(bEnable);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicFlag(TEXT("col"), this);
	}
	// Every child goes through the full call, with its own client call and its own session note.
	// Children count here whether or not they are attached.
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->SetNodeCollisionEnabled(bEnable);
	}
}

void AVornicTransformNode::Clients_SetNodeCollisionEnabled_Implementation(bool bEnable)
{
	RepProperties.bCollisionEnabled = bEnable;
	ApplyNodeCollisionEnabled(bEnable);
}

void AVornicTransformNode::ApplyNodeCollisionEnabled(bool bEnable)
{
	bCollisionEnabled = bEnable;
}

void AVornicTransformNode::SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	for (AVornicTransformNode* Child : ChildrenOf(this, true))
	{
		Child->SetCollisionResponse(Channel, Response);
	}
}

void AVornicTransformNode::SetupNodeCollision(bool bIgnorePawn)
{
	const UWorld* World = GetWorld();
	// A client skips this block and only sets up its own copy below. A missing world is treated
	// like a server.
	if (!World || World->GetNetMode() != NM_Client)
	{
		Clients_SetupNodeCollision(bIgnorePawn);
		RepProperties.bSimpleCollisionSetup = true;
		RepProperties.bSimpleCollisionIgnorePawn = bIgnorePawn;
	}
	SetupNodeCollision_Internal(bIgnorePawn);
}

void AVornicTransformNode::Clients_SetupNodeCollision_Implementation(bool bIgnorePawn)
{
	SetupNodeCollision_Internal(bIgnorePawn);
}

void AVornicTransformNode::SetupNodeCollision_Internal(bool bIgnorePawn)
{
	bCollisionSetup = true;
	for (AVornicTransformNode* Node : BreadthFirst(this))
	{
		AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node);
		if (!Object)
		{
			continue;
		}
		// Must come before the components are read below, as the responses are set on whatever
		// those getters return. The test also lets the setup run repeatedly over one subtree
		// without building the collision again.
		if (!Object->Is3DNodeCollisionSetup())
		{
			Object->Setup3DNodeCollision();
		}
		UPrimitiveComponent* Mesh = Object->GetMeshComponent();
		// Physics nodes keep their mesh response to physics bodies, while the meshes of other
		// objects let such bodies through and merely report an overlap.
		if (Mesh && !Object->IsA<AVornic3DPhysicsNode>())
		{
			Mesh->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Overlap);
		}
		if (bIgnorePawn)
		{
			if (UPrimitiveComponent* Collision = Object->GetCollisionComponent())
			{
				// Pawns overlap the collision component and the mesh ignores them. An object
				// without a collision component keeps its mesh response. Calling again with
				// bIgnorePawn false does not undo this.
				Collision->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
				if (Mesh)
				{
					Mesh->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
				}
			}
		}
	}
}

TArray<UPrimitiveComponent*> AVornicTransformNode::GetCollisionComponents() const
{
	TArray<UPrimitiveComponent*> Out;
	// Takes what exists now and does not start the collision setup, so objects without a collision
	// component are missing from the result.
	for (AVornicTransformNode* Node : BreadthFirst(this))
	{
		if (const AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node))
		{
			if (UPrimitiveComponent* Collision = Object->GetCollisionComponent())
			{
				Out.Add(Collision);
			}
		}
	}
	return Out;
}

// Glow and highlight -----------------------------------------------------------------------------------

void AVornicTransformNode::SetNodeGlowState(bool bGlow)
{
	SetGlowing_Internal(bGlow);
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("cglow"), UVornicRoomClock::Key(GetEntityGuid()));
}

void AVornicTransformNode::SetGlowing_Internal(bool bGlow)
{
	if (HasAuthority())
	{
		RepProperties.bIsGlowing = bGlow;
		for (AVornicTransformNode* Child : ChildrenOf(this, false))
		{
			Child->SetGlowing_Internal(bGlow);
		}
	}
	bGlowing = bGlow;
	if (bGlow)
	{
		// Propagates the look to all children. Without authority the recursion above is skipped,
		// so there the descendants show the glow while their own bGlowing stays unchanged.
		SetNodeHighlight(VornicNodeHighlight::Glow, true, false);
		return;
	}
	if (UWorld* World = GetWorld(); World && GlowTimerHandle.IsValid())
	{
		FTimerManager& Timers = World->GetTimerManager();
		// A pending timer is dropped so that it can't fire into a later glow. The handle is
		// invalidated below even if there is no world to clear it in.
		if (Timers.TimerExists(GlowTimerHandle))
		{
			Timers.ClearTimer(GlowTimerHandle);
		}
	}
	GlowTimerHandle.Invalidate();
	EndGlowHighlight();
}

void AVornicTransformNode::EndGlowHighlight()
{
	// Cleared before the highlight is set, because SetNodeHighlight puts the glow back while
	// bGlowing is true. Each node then returns to its own base code, which is why that call
	// doesn't propagate and the children are visited separately.
	bGlowing = false;
	if (VornicNodeHighlight::IsGlow(NodeHighlight))
	{
		SetNodeHighlight(BaseNodeHighlight, false, false);
	}
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->EndGlowHighlight();
	}
}

void AVornicTransformNode::PrepareNodeGlowing()
{
	// The flag also cuts off the descent, so a child added under an already prepared node is not
	// prepared through it.
	if (bGlowPrepared)
	{
		return;
	}
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->PrepareNodeGlowing();
	}
	bGlowPrepared = true;
}

void AVornicTransformNode::Server_PrepareNodeGlowing_Implementation()
{
	Clients_PrepareNodeGlowing();
}

void AVornicTransformNode::Clients_PrepareNodeGlowing_Implementation()
{
	PrepareNodeGlowing();
}

void AVornicTransformNode::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	// Precedence is selected answer, then glow, then base code. The answer look is an offset: a
	// state with value 2 shows AnswerBase + 2.
	const ENodeHighlight AnswerLook = VornicNodeHighlight::AnswerBase + int32(AnswerGlowState);
	if (VornicNodeHighlight::IsGlow(Code))
	{
		NodeHighlight = bAnswerSelected ? AnswerLook : Code;
	}
	else
	{
		if (!VornicNodeHighlight::IsAnswer(Code))
		{
			// The base code is remembered even while something stronger is shown. If an ordinary
			// code arrives during a glow, the glow stays on screen and EndGlowHighlight later
			// brings up that new code. Answer codes are kept out, so they can't become the look a
			// node falls back to.
			BaseNodeHighlight = Code;
		}
		if (bAnswerSelected)
		{
			NodeHighlight = AnswerLook;
		}
		else if (bGlowing)
		{
			NodeHighlight = VornicNodeHighlight::IsGlow(NodeHighlight) ? NodeHighlight : VornicNodeHighlight::Glow;
		}
		else
		{
			NodeHighlight = VornicNodeHighlight::IsAnswer(Code) ? BaseNodeHighlight : Code;
		}
	}
	if (bPropagate)
	{
		for (AVornicTransformNode* Child : ChildrenOf(this, bOnlyAttachedChildren))
		{
			// bOnlyAttachedChildren limits the first level only; from there on all children are
			// included.
			Child->SetNodeHighlight(Code, true, false);
		}
	}
}

// Quiz answers and clipping --------------------------------------------------------------------------

void AVornicTransformNode::SetNodeAnswerData(UVornicSceneNodeAnswer* Answer)
{
	// Null is ignored, so this call can't remove an answer set earlier.
	if (Answer)
	{
		NodeAnswerData = Answer;
	}
}

void AVornicTransformNode::SetSelectedNodeAnswer(bool bSelected)
{
	bAnswerSelected = bSelected;
	// Called to work the look out again after the flag has changed: a selected node gets its
	// answer look whichever code is passed, a deselected one returns to the glow or its base. Each
	// child does this itself, as its base code may differ.
	SetNodeHighlight(bGlowing ? VornicNodeHighlight::Glow : BaseNodeHighlight, false, false);
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->SetSelectedNodeAnswer(bSelected);
	}
}

void AVornicTransformNode::SetAnswerGlowState(EAnswerGlowState State)
{
	AnswerGlowState = State;
	// The state is stored even for an unselected node and takes effect when that node is selected
	// later.
	if (bAnswerSelected)
	{
		SetNodeHighlight(bGlowing ? VornicNodeHighlight::Glow : BaseNodeHighlight, false, false);
	}
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->SetAnswerGlowState(State);
	}
}

void AVornicTransformNode::MakeClippableForPlane(int32 PlaneIndex)
{
	// A plane already known here ends the descent, so children added after the first call are not
	// reached by repeating it on this node.
	if (ClippablePlanes.Contains(PlaneIndex))
	{
		return;
	}
	ClippablePlanes.Add(PlaneIndex);
	for (AVornicTransformNode* Child : ChildrenOf(this, false))
	{
		Child->MakeClippableForPlane(PlaneIndex);
	}
}

void AVornicTransformNode::Multicast_MakeClippableForPlane_Implementation(int32 PlaneIndex)
{
	MakeClippableForPlane(PlaneIndex);
}

// Bounds --------------------------------------------------------------------------------------------------

FBox AVornicTransformNode::GetOverallBoundingBox()
{
	// Starts out invalid and this version adds no extent for the node itself. With no valid child
	// box it stays invalid, so callers have to test IsValid before using it, as GetVisualCentre
	// does.
	FBox Box(ForceInit);
	for (AVornicTransformNode* Child : ChildrenOf(this, true))
	{
		const FBox ChildBox = Child->GetOverallBoundingBox();
		if (ChildBox.IsValid)
		{
			Box += ChildBox;
		}
	}
	return Box;
}

FVector AVornicTransformNode::GetVisualCentre()
{
	const FBox Box = GetOverallBoundingBox();
	if (Box.IsValid)
	{
		// The middle of the joint box, not the mean of the parts: children spanning 0 to 10 and 10
		// to 40 on X give 20, not 15.
		return Box.GetCenter();
	}
	const USceneComponent* Root = GetRootComponent();
	return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

namespace
{
	bool BoxOfCollision(const AVornic3DObjectNode* Object, FBox& Out)
	{
		const UPrimitiveComponent* Collision = Object->GetCollisionComponent();
		if (!Collision)
		{
			return false;
		}
		// Computed from the current transform, so it doesn't depend on cached bounds. The box is
		// world-aligned: origin 10 with extent 3 on an axis gives 7 to 13.
		const FBoxSphereBounds Bounds = Collision->CalcBounds(Collision->GetComponentTransform());
		Out = FBox(Bounds.Origin - Bounds.BoxExtent, Bounds.Origin + Bounds.BoxExtent);
		return true;
	}
}

TArray<FBox> AVornicTransformNode::GetSubTreeBoundingBoxes()
{
	TArray<FBox> Out;
	FBox Box;
	if (const AVornic3DObjectNode* Self = Cast<AVornic3DObjectNode>(this))
	{
		if (BoxOfCollision(Self, Box))
		{
			Out.Add(Box);
		}
		// A 3D object answers with its own box alone, or with an empty list if it has no collision
		// component; its children are not searched.
		return Out;
	}
	for (AVornicTransformNode* Child : ChildrenOf(this, true))
	{
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Child))
		{
			if (!Object->Is3DNodeCollisionSetup())
			{
				Object->Setup3DNodeCollision();
			}
			if (BoxOfCollision(Object, Box))
			{
				Out.Add(Box);
			}
		}
		else
		{
			// Only nodes that are not 3D objects are descended into, so grouping nodes contribute
			// the boxes of the first objects found on each branch.
			Out.Append(Child->GetSubTreeBoundingBoxes());
		}
	}
	return Out;
}

bool AVornicTransformNode::CheckBBoxGroupOverlap(const TArray<FBox>& BoxesA, const TArray<FBox>& BoxesB)
{
	// One separated axis is enough to part two boxes. With A.Max.X and B.Min.X both 5 the strict
	// test 5 < 5 fails, so they overlap. An empty list on either side gives false.
	for (const FBox& A : BoxesA)
	{
		for (const FBox& B : BoxesB)
		{
			// Boxes that only touch count as overlapping.
			const bool bApart = A.Max.X < B.Min.X || B.Max.X < A.Min.X || A.Max.Y < B.Min.Y || B.Max.Y < A.Min.Y || A.Max.Z < B.Min.Z || B.Max.Z < A.Min.Z;
			if (!bApart)
			{
				return true;
			}
		}
	}
	return false;
}

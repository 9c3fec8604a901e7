/*
 * Lets a user take an assembly apart and put it back in a set order, one step per part. Steps
 * enter through AddStep and must be there before BeginPlay, which links them into a tree and arms
 * those without a parent step. Arming puts a grab component on the part's node; when a grab ends,
 * a bounding box test decides between detaching, attaching and snapping back. Detaching a step
 * opens its children and locks its parent, while attaching locks the children again and may reopen
 * the parent.
 */
#include "Actions/VornicActionDisassemblyComponent.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "Managers/VornicFeatureManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

AVornicActionDisassemblyComponent::AVornicActionDisassemblyComponent()
{
	PrimaryActorTick.bCanEverTick = false;
}

AVornicActionDisassemblyComponent::~AVornicActionDisassemblyComponent()
{
	for (FDisassemblyStep* Step : Steps)
	{
		// Steps owns the step objects; the maps and the parent and child links are plain aliases,
		// so nothing else may delete a step.
		delete Step;
	}
}

void AVornicActionDisassemblyComponent::AddStep(FStepRepresentation Rep)
{
	FDisassemblyStep* Step = new FDisassemblyStep();
	Steps.Add(Step);
	// The key is read before the next line moves Rep away. If two steps share a StepGuid, the map
	// keeps the later one and FindStep returns that.
	StepsByGuid.Add(Rep.StepGuid, Step);
	StepRepresentations.Add(Step, MoveTemp(Rep));
}

AVornicActionDisassemblyComponent::FDisassemblyStep* AVornicActionDisassemblyComponent::FindStep(const FVornicGUID& Key) const
{
	FDisassemblyStep* const* Found = StepsByGuid.Find(Key);
	return Found ? *Found : nullptr;
}

AVornicActionDisassemblyComponent::FDisassemblyStep* AVornicActionDisassemblyComponent::StepOfGrab(const UVornicActionComponent* Grab) const
{
	const UVornicActionGrabComponent* Typed = Cast<const UVornicActionGrabComponent>(Grab);
	FDisassemblyStep* const* Found = Typed ? StepsByGrab.Find(const_cast<UVornicActionGrabComponent*>(Typed)) : nullptr;
	return Found ? *Found : nullptr;
}

AVornicTransformNode* AVornicActionDisassemblyComponent::GetAttachParent(const AVornicTransformNode* Node) const
{
	// The parent is held weakly: a node that is unknown, was recorded without a parent or has
	// since lost it gives null, which makes EndHold give up.
	const TWeakObjectPtr<AVornicTransformNode>* Found = AttachParents.Find(Node);
	AVornicTransformNode* Parent = Found ? Found->Get() : nullptr;
	return IsValid(Parent) ? Parent : nullptr;
}

void AVornicActionDisassemblyComponent::BeginPlay()
{
	Super::BeginPlay();
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	if (Features && Features->IsDisassemblyEnabled())
	{
		SetupDisassembly();
	}
}

void AVornicActionDisassemblyComponent::SetupDisassembly()
{
	if (Steps.IsEmpty())
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	for (FDisassemblyStep* Step : Steps)
	{
		const FStepRepresentation& Rep = StepRepresentations.FindChecked(Step);
		// A previous key naming no step, or the step itself, makes a first step.
		FDisassemblyStep* Parent = Rep.PreviousStepGuid.IsValid() ? FindStep(Rep.PreviousStepGuid) : nullptr;
		if (Parent && Parent != Step)
		{
			Step->ParentStep = Parent;
			Parent->ChildSteps.Add(Step);
		}
		const UVornicPackage* Package = Data ? Data->GetPackage(Rep.SceneNodeGuid.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Rep.SceneNodeGuid) : nullptr;
		AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
		Step->StepNode = Node;
		if (!IsValid(Node))
		{
			continue;
		}
		// Grouping nodes that wrap a single part are passed over.
		AVornicTransformNode* AttachParent = Node->GetParentNode();
		// Example: a part in group A, which holds nothing else, inside group B with three children
		// gets B, since A's count of 1 is passed and B's 3 stops the walk. The 4096 bound ends the
		// walk in a parent chain that loops.
		for (int32 Depth = 0; AttachParent && AttachParent->GetNumOfChildren() == 1 && Depth < 4096; ++Depth)
		{
			AttachParent = AttachParent->GetParentNode();
		}
		AttachParents.Add(Node, AttachParent);
	}
	// A step whose parent chain loops back has no first step; it stays locked.
	for (FDisassemblyStep* Step : Steps)
	{
		if (!Step->ParentStep)
		{
			Arm(Step, EArm::Detachable, true);
		}
	}
}

void AVornicActionDisassemblyComponent::Subscribe(UVornicActionGrabComponent* Grab, EArm Mode)
{
	if (SubscribedGrabs.Contains(Grab))
	{
		// A grab already subscribed may carry either pair, so all four bindings are dropped first.
		// Otherwise a part turned from detachable to attachable would run both end handlers on one
		// release.
		Grab->OnStartAction.RemoveDynamic(this, &AVornicActionDisassemblyComponent::OnDetachableStartGrab);
		Grab->OnStartAction.RemoveDynamic(this, &AVornicActionDisassemblyComponent::OnAttachableStartGrab);
		Grab->OnEndAction.RemoveDynamic(this, &AVornicActionDisassemblyComponent::OnDetachableEndGrab);
		Grab->OnEndAction.RemoveDynamic(this, &AVornicActionDisassemblyComponent::OnAttachableEndGrab);
	}
	const bool bDetachable = Mode == EArm::Detachable;
	if (bDetachable)
	{
		Grab->OnStartAction.AddDynamic(this, &AVornicActionDisassemblyComponent::OnDetachableStartGrab);
		Grab->OnEndAction.AddDynamic(this, &AVornicActionDisassemblyComponent::OnDetachableEndGrab);
	}
	else
	{
		Grab->OnStartAction.AddDynamic(this, &AVornicActionDisassemblyComponent::OnAttachableStartGrab);
		Grab->OnEndAction.AddDynamic(this, &AVornicActionDisassemblyComponent::OnAttachableEndGrab);
	}
	SubscribedGrabs.Add(Grab);
	Grab->SetHighlightModes(bDetachable ? DetachableHighlight : AttachableHighlight, HeldHighlight);
}

void AVornicActionDisassemblyComponent::Arm(FDisassemblyStep* Step, EArm Mode, bool bHighlight)
{
	AVornicTransformNode* Node = Step ? Step->StepNode.Get() : nullptr;
	if (!IsValid(Node))
	{
		return;
	}
	UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Node);
	Grab->DisassemblyActor = this;
	Grab->SetChannel(TriggerChannel::Channel0);
	StepsByGrab.Add(Grab, Step);
	Node->SetInteractionComponent(Grab, TriggerChannel::Channel0);
	if (USceneComponent* Root = Node->GetRootComponent())
	{
		// A component that is not Movable cannot be moved at runtime, so the part could not follow
		// the hand.
		Root->SetMobility(EComponentMobility::Movable);
	}
	Subscribe(Grab, Mode);
	if (bHighlight)
	{
		Grab->HighlightNode();
	}
}

void AVornicActionDisassemblyComponent::Lock(FDisassemblyStep* Step)
{
	AVornicTransformNode* Node = Step ? Step->StepNode.Get() : nullptr;
	UVornicActionComponent* Action = IsValid(Node) ? Node->GetInteractionComponent(TriggerChannel::Channel0) : nullptr;
	// A parent locked by an earlier child has no action left, so detaching a second child ends
	// here without effect.
	if (!Action)
	{
		return;
	}
	if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Action))
	{
		StepsByGrab.Remove(Grab);
		SubscribedGrabs.Remove(Grab);
	}
	// The modes go to 0 and are applied while the action is still on the node; the last line takes
	// it off the channel.
	Action->SetHighlightModes(0, 0);
	Action->HighlightNode();
	Node->SetInteractionComponent(nullptr, TriggerChannel::Channel0);
}

void AVornicActionDisassemblyComponent::StartHold(UVornicActionComponent* Sender)
{
	const AVornicTransformNode* Node = Sender ? Cast<AVornicTransformNode>(Sender->GetOwner()) : nullptr;
	if (AVornicTransformNode* Parent = GetAttachParent(Node))
	{
		SavedHighlight = Parent->GetNodeHighlight();
		Parent->SetNodeHighlight(AssemblyHeldHighlight, true, true);
	}
}

void AVornicActionDisassemblyComponent::OnDetachableStartGrab(UVornicActionComponent* Sender)
{
	StartHold(Sender);
}

void AVornicActionDisassemblyComponent::OnAttachableStartGrab(UVornicActionComponent* Sender)
{
	StartHold(Sender);
}

bool AVornicActionDisassemblyComponent::EndHold(UVornicActionComponent* Sender, AVornicTransformNode*& OutNode, AVornicTransformNode*& OutParent)
{
	OutNode = Sender ? Cast<AVornicTransformNode>(Sender->GetOwner()) : nullptr;
	OutParent = GetAttachParent(OutNode);
	if (!OutNode || !OutParent)
	{
		// Without a part or a recorded parent there is nothing to compare against; the callers
		// then leave both the pose and the step state as they are.
		return false;
	}
	OutParent->SetNodeHighlight(SavedHighlight, true, false);
	return true;
}

void AVornicActionDisassemblyComponent::SnapBack(AVornicTransformNode* Node, AVornicTransformNode* Parent)
{
	// Row-vector order: the initial local pose first, then the direct parent's world matrix. With
	// an unrotated, unscaled parent at (100, 0, 0), a local offset of (10, 0, 0) lands at (110, 0,
	// 0). Parent is not used for this, as it may lie several groups higher.
	const FMatrix Place = Node->GetInitialLocalTransform_Internal().ToMatrixWithScale() * FVornicTransform::ComputeLocalToWorld(Node->GetParentNode());
	Node->SetActorTransform(FTransform(Place));
	Node->SetParent_Internal(Parent, FAttachmentTransformRules::KeepWorldTransform);
}

void AVornicActionDisassemblyComponent::OnDetachableEndGrab(UVornicActionComponent* Sender)
{
	AVornicTransformNode* Node = nullptr;
	AVornicTransformNode* Parent = nullptr;
	if (!EndHold(Sender, Node, Parent))
	{
		return;
	}
	// A part that still touches the assembly counts as not removed: it goes back and the step
	// keeps its state.
	if (AVornicTransformNode::CheckBBoxGroupOverlap(Parent->GetSubTreeBoundingBoxes(), Node->GetSubTreeBoundingBoxes()))
	{
		SnapBack(Node, Parent);
		return;
	}
	DettachStep(StepOfGrab(Sender));
}

void AVornicActionDisassemblyComponent::OnAttachableEndGrab(UVornicActionComponent* Sender)
{
	AVornicTransformNode* Node = nullptr;
	AVornicTransformNode* Parent = nullptr;
	if (!EndHold(Sender, Node, Parent))
	{
		return;
	}
	if (AVornicTransformNode::CheckBBoxGroupOverlap(Parent->GetSubTreeBoundingBoxes(), Node->GetSubTreeBoundingBoxes()))
	{
		AttachStep(StepOfGrab(Sender));
		SnapBack(Node, Parent);
	}
}

void AVornicActionDisassemblyComponent::DettachStep(FDisassemblyStep* Step)
{
	if (!Step)
	{
		return;
	}
	if (Step->ParentStep)
	{
		// The parent may go back only after this step has, so it cannot be grabbed in the
		// meantime.
		Lock(Step->ParentStep);
	}
	Step->bDetached = true;
	AVornicTransformNode* Node = Step->StepNode.Get();
	if (UVornicActionGrabComponent* Grab = IsValid(Node) ? Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0)) : nullptr)
	{
		Subscribe(Grab, EArm::Attachable);
	}
	for (FDisassemblyStep* Child : Step->ChildSteps)
	{
		Arm(Child, EArm::Detachable, true);
	}
}

void AVornicActionDisassemblyComponent::AttachStep(FDisassemblyStep* Step)
{
	if (!Step)
	{
		return;
	}
	Step->bDetached = false;
	if (FDisassemblyStep* Parent = Step->ParentStep)
	{
		// The step's own flag is already cleared, so it does not block itself. With children B and
		// C of A both off, attaching B finds C and leaves A locked; attaching C then finds none
		// and arms A as attachable, since A itself is still detached.
		const bool bSiblingOff = Parent->ChildSteps.ContainsByPredicate([](const FDisassemblyStep* Sibling) { return Sibling->bDetached; });
		if (!bSiblingOff)
		{
			Arm(Parent, EArm::Attachable, true);
		}
	}
	Arm(Step, EArm::Detachable, false);
	for (FDisassemblyStep* Child : Step->ChildSteps)
	{
		// None of the children is off at this point, because removing one would have locked this
		// step. They stay closed until it is detached again.
		Lock(Child);
	}
}

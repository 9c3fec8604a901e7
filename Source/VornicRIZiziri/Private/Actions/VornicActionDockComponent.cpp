/*
 * Docks a held node onto the component's owner when the user lets go of it there. BeginPlay turns
 * the target ids into live nodes and binds the overlap events of the owner's whole subtree. A
 * begin overlap highlights the dock and hooks the release of a target the local user holds; an end
 * overlap unhooks it. On release, the holder's machine works out the docked pose and asks the
 * server to apply it. ReleaseBound mirrors which actions carry the hook, while bReleaseBound and
 * bDocking keep overlaps from hooking twice.
 */
#include "Actions/VornicActionDockComponent.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Managers/VornicDockingManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// The node's subtree, breadth first.
	TArray<AVornicTransformNode*> SubtreeOf(AVornicTransformNode* Node)
	{
		TArray<AVornicTransformNode*> Queue;
		if (Node)
		{
			Queue.Add(Node);
		}
		// Num is read again on each pass because the array grows while it is walked, and the
		// Contains test keeps a loop in the tree from running forever.
		for (int32 Index = 0; Index < Queue.Num(); ++Index)
		{
			for (int32 Child = 0; Child < Queue[Index]->GetNumOfChildren(); ++Child)
			{
				if (AVornicTransformNode* Next = Queue[Index]->GetChildAt(Child); IsValid(Next) && !Queue.Contains(Next))
				{
					Queue.Add(Next);
				}
			}
		}
		return Queue;
	}

	AVornicController* LocalController(const UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
}

UVornicActionDockComponent::UVornicActionDockComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
	bReplicates = true;
}

void UVornicActionDockComponent::BeginPlay()
{
	Super::BeginPlay();
	AVornicTransformNode* Node = Cast<AVornicTransformNode>(GetOwner());
	if (!Node)
	{
		return;
	}
	Node->SetNodeGrabbing(true);
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	for (const TPair<FVornicGUID, FMatrix>& Entry : DockTargetsByGuid)
	{
		const UVornicPackage* Package = Data ? Data->GetPackage(Entry.Key.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Entry.Key) : nullptr;
		AVornicTransformNode* Target = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
		if (!IsValid(Target))
		{
			continue;
		}
		DockTargets.Add(Target, Entry.Value);
		// A valid Target implies a valid GameState, since Data was reached through it.
		if (GameState->DockingManagerInstance)
		{
			GameState->DockingManagerInstance->RegisterNodeWithDock(this, Target);
		}
	}
	const TArray<AVornicTransformNode*> Subtree = SubtreeOf(Node);
	for (AVornicTransformNode* Part : Subtree)
	{
		// Done for all parts before the binding loop below, which skips a part that has no
		// collision component.
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Part); Object && !Object->Is3DNodeCollisionSetup())
		{
			Object->Setup3DNodeCollision();
		}
	}
	for (AVornicTransformNode* Part : Subtree)
	{
		const AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Part);
		if (UPrimitiveComponent* Collision = Object ? Object->GetCollisionComponent() : nullptr)
		{
			Collision->OnComponentBeginOverlap.AddDynamic(this, &UVornicActionDockComponent::OnSubmeshStartOverlap);
			Collision->OnComponentEndOverlap.AddDynamic(this, &UVornicActionDockComponent::OnSubmeshEndOverlap);
		}
	}
}

void UVornicActionDockComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	for (const TWeakObjectPtr<UVornicActionComponent>& Bound : ReleaseBound)
	{
		if (UVornicActionComponent* Action = Bound.Get())
		{
			Action->OnEndAction.RemoveDynamic(this, &UVornicActionDockComponent::OnEndGrabWithAttachment);
		}
	}
	ReleaseBound.Reset();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	// A node that outlives this component gets its grabbing mark set back to false; one being
	// destroyed is left alone.
	if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(GetOwner()); IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		Node->SetNodeGrabbing(false);
	}
}

void UVornicActionDockComponent::StopListening(UVornicActionComponent* Action)
{
	// ReleaseBound is kept in step with the delegate, so an action that was not hooked is left
	// untouched.
	if (Action && ReleaseBound.Contains(Action))
	{
		Action->OnEndAction.RemoveDynamic(this, &UVornicActionDockComponent::OnEndGrabWithAttachment);
		ReleaseBound.Remove(Action);
	}
}

void UVornicActionDockComponent::OnEndGrabWithoutAttachment(UVornicActionComponent* Sender)
{
	if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(GetOwner()))
	{
		Node->SetNodeHighlight(0, true, false);
	}
	// The handler lets go of the grab-type action of the sender's node.
	AVornicTransformNode* SenderNode = Sender ? Cast<AVornicTransformNode>(Sender->GetOwner()) : nullptr;
	if (UVornicActionComponent* Grab = IsValid(SenderNode) ? SenderNode->GetInteractionComponent(TriggerChannel::Channel0) : nullptr)
	{
		// The binding goes after one run, so a later release of the same node does not reset the
		// highlight unless it is bound anew.
		Grab->OnEndAction.RemoveDynamic(this, &UVornicActionDockComponent::OnEndGrabWithoutAttachment);
	}
}

TArray<UVornicActionComponent*> UVornicActionDockComponent::LocallyHeldTargets() const
{
	// Only what the local user holds arms the dock here: the targets among the character's grabbed
	// nodes, through the action on the channel that holds each.
	TArray<UVornicActionComponent*> Held;
	const AVornicController* Controller = LocalController(GetWorld());
	const IVornicCharacterInterface* Character = Controller ? dynamic_cast<const IVornicCharacterInterface*>(Controller->GetPawn()) : nullptr;
	// No local pawn with this interface, as on a dedicated server, means an empty list, and the
	// overlap handlers then arm nothing.
	if (!Character)
	{
		return Held;
	}
	for (const FGrabbedInfo& Info : Character->GetGrabbed())
	{
		AVornicTransformNode* Target = Cast<AVornicTransformNode>(Info.Node.Get());
		if (!IsValid(Target) || !DockTargets.Contains(Target))
		{
			continue;
		}
		if (UVornicActionComponent* Action = Target->GetInteractionComponent(Info.Channel))
		{
			Held.Add(Action);
		}
	}
	return Held;
}

void UVornicActionDockComponent::OnSubmeshStartOverlap(UPrimitiveComponent* /*OverlappedComp*/, AActor* /*OtherActor*/, UPrimitiveComponent* /*OtherComp*/,
	int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
	AVornicTransformNode* Node = Cast<AVornicTransformNode>(GetOwner());
	for (UVornicActionComponent* Action : LocallyHeldTargets())
	{
		// The owner may have many colliding parts, so one approach can raise many overlaps: the
		// first binds, the rest just renew the highlight. During docking the latch is set without
		// binding, and OnEndGrabWithAttachment resets it.
		if (!bReleaseBound)
		{
			bReleaseBound = true;
			if (!bDocking && !ReleaseBound.Contains(Action))
			{
				Action->OnEndAction.AddDynamic(this, &UVornicActionDockComponent::OnEndGrabWithAttachment);
				ReleaseBound.Add(Action);
			}
		}
		if (Node)
		{
			Node->SetNodeHighlight(ArmedHighlight, true, false);
		}
	}
}

void UVornicActionDockComponent::OnSubmeshEndOverlap(UPrimitiveComponent* /*OverlappedComp*/, AActor* /*OtherActor*/, UPrimitiveComponent* /*OtherComp*/,
	int32 /*OtherBodyIndex*/)
{
	// Cleared even if nothing is held, so the next begin overlap can arm the dock again.
	bReleaseBound = false;
	AVornicTransformNode* Node = Cast<AVornicTransformNode>(GetOwner());
	for (UVornicActionComponent* Action : LocallyHeldTargets())
	{
		StopListening(Action);
		if (Node)
		{
			Node->SetNodeHighlight(LeftHighlight, true, false);
		}
	}
}

bool UVornicActionDockComponent::DockedPose(const AVornicTransformNode* Target, FTransform& OutPose) const
{
	const FMatrix* Relative = Target ? DockTargets.Find(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Target))) : nullptr;
	const AVornicTransformNode* Node = Cast<AVornicTransformNode>(GetOwner());
	if (!Relative || !Node)
	{
		return false;
	}
	// The stored matrix is the target's pose in the dock's space, applied before the dock's own
	// world matrix: an offset of (0, 0, 20) on an unrotated, unscaled dock at (100, 50, 0) gives
	// (100, 50, 20). OutPose stays untouched when false is returned.
	OutPose.SetFromMatrix(*Relative * FVornicTransform::ComputeLocalToWorld(Node));
	return true;
}

void UVornicActionDockComponent::OnEndGrabWithAttachment(UVornicActionComponent* Sender)
{
	AVornicController* Controller = LocalController(GetWorld());
	AVornicTransformNode* DockNode = Cast<AVornicTransformNode>(GetOwner());
	AVornicTransformNode* Target = Sender ? Cast<AVornicTransformNode>(Sender->GetOwner()) : nullptr;
	if (!Controller || !DockNode || !Target)
	{
		return;
	}
	// On a listen host the server call below runs at once and can move the target into new
	// overlaps; the flag keeps those from hooking the release again.
	bDocking = true;
	// Unhooked before the pose is sent, so each hook serves a single release.
	StopListening(Sender);
	FTransform Pose;
	if (DockedPose(Target, Pose) && Controller->GetGlobalRpcCaller())
	{
		Controller->GetGlobalRpcCaller()->Server_DockEndGrabNoAttachement(DockNode, Sender, Target, Pose);
	}
	bReleaseBound = false;
	bDocking = false;
}

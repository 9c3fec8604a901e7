// The socket owner's side of socket nodes, and snapping a node to matching sockets around it.
#include "SceneNodes/VornicTransformNode.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/StaticMeshSocket.h"
#include "Engine/World.h"
#include "Managers/VornicSnapManager.h"
#include "MSSRBPLibrary.h"
#include "SceneNodes/VornicSocketNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	// Each link from actor to world to game state may be absent, for instance when the game state
	// is of another class; the answer is then null and callers carry on without a manager.
	UVornicSnapManager* SnapManagerOf(const AActor* Actor)
	{
		const UWorld* World = IsValid(Actor) ? Actor->GetWorld() : nullptr;
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState->VornicSnapManagerInstance : nullptr;
	}
}

// The map holds weak references and does not keep a socket node alive. Adding under a name that is
// already present replaces that entry.
void AVornicTransformNode::AddSocket(AVornicSocketNode* SocketNode)
{
	if (!SocketNode)
	{
		return;
	}
	NameToSocketsMap.Add(SocketNode->GetSocketName(), SocketNode);
	if (UVornicSnapManager* Manager = SnapManagerOf(this))
	{
		Manager->RegisterSocket(SocketNode);
	}
}

// The map entry goes by name, then the node itself is unregistered as well. The second step covers
// a node that the map no longer lists; for a listed one UnregisterSocket is called twice.
void AVornicTransformNode::RemoveSocket(AVornicSocketNode* SocketNode)
{
	if (!SocketNode)
	{
		return;
	}
	RemoveSocketByName(SocketNode->GetSocketName());
	if (UVornicSnapManager* Manager = SnapManagerOf(this))
	{
		Manager->UnregisterSocket(SocketNode);
	}
}

void AVornicTransformNode::RemoveSocketByName(FName Name)
{
	AVornicSocketNode* Removed = nullptr;
	if (const TWeakObjectPtr<AVornicSocketNode>* Found = NameToSocketsMap.Find(Name))
	{
		// The pointer is taken out before Remove, because Found points into the map and is not
		// valid after the entry is gone.
		Removed = Found->Get();
		NameToSocketsMap.Remove(Name);
	}
	// An entry whose node has already died is still erased above; there is just nobody left to
	// unregister.
	if (IsValid(Removed))
	{
		if (UVornicSnapManager* Manager = SnapManagerOf(this))
		{
			Manager->UnregisterSocket(Removed);
		}
	}
}

// Searches this node's own map and no ancestor's. An unset name, an unknown name and a dead entry
// all give null.
AVornicSocketNode* AVornicTransformNode::GetSocketNodeByName(FName Name) const
{
	if (Name.IsNone())
	{
		return nullptr;
	}
	const TWeakObjectPtr<AVornicSocketNode>* Found = NameToSocketsMap.Find(Name);
	AVornicSocketNode* Node = Found ? Found->Get() : nullptr;
	return IsValid(Node) ? Node : nullptr;
}

UStaticMeshSocket* AVornicTransformNode::GetSocketByName(FName Name) const
{
	const AVornicSocketNode* Node = GetSocketNodeByName(Name);
	UStaticMeshSocket* Socket = IsValid(Node) ? Node->GetInternalSocket() : nullptr;
	return IsValid(Socket) ? Socket : nullptr;
}

// Returns the first node in GetAncestorNodes order with a non-empty map, and gives up with null at
// the first invalid one. Entries are counted, not tested, so a map of dead references still
// qualifies.
AVornicTransformNode* AVornicTransformNode::GetSocketsParent() const
{
	for (AVornicTransformNode* Node : GetAncestorNodes(true))
	{
		if (!IsValid(Node))
		{
			return nullptr;
		}
		if (Node->NameToSocketsMap.Num() > 0)
		{
			return Node;
		}
	}
	return nullptr;
}

// Covers this node and its direct parent; sockets held further up do not count here, whereas
// GetSocketsParent walks the whole ancestor list.
bool AVornicTransformNode::HasAnySocketsRecursive() const
{
	if (NameToSocketsMap.Num() > 0)
	{
		return true;
	}
	const AVornicTransformNode* Parent = GetParentNode();
	return Parent && Parent->NameToSocketsMap.Num() > 0;
}

// Lists the sockets of the owning node, which need not be this one. Results are appended, so
// whatever the caller already has in the array stays.
void AVornicTransformNode::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	const AVornicTransformNode* Owner = GetSocketsParent();
	if (!Owner)
	{
		return;
	}
	for (const TPair<FName, TWeakObjectPtr<AVornicSocketNode>>& Entry : Owner->NameToSocketsMap)
	{
		if (const AVornicSocketNode* Socket = Entry.Value.Get(); IsValid(Socket))
		{
			OutSockets.Add(FComponentSocketDescription(Socket->GetSocketName(), EComponentSocketType::Socket));
		}
	}
}

// Asks for more than a map entry: the socket node must be live and its internal mesh socket valid.
bool AVornicTransformNode::DoesSocketExist(FName Name) const
{
	const AVornicTransformNode* Owner = GetSocketsParent();
	return Owner && Owner->GetSocketByName(Name) != nullptr;
}

FTransform AVornicTransformNode::GetSocketTransform(FName Name, ERelativeTransformSpace Space) const
{
	const AVornicTransformNode* Owner = GetSocketsParent();
	const UStaticMeshSocket* Socket = Owner ? Owner->GetSocketByName(Name) : nullptr;
	if (!Socket)
	{
		return FTransform::Identity;
	}
	const USceneComponent* OwnerRoot = Owner->GetRootComponent();
	// The left factor applies first: socket to owner, then owner to world, all in engine units. A
	// socket at (10, 0, 0) on an unrotated, unscaled owner at (100, 0, 0) lands at (110, 0, 0).
	const FTransform World = FTransform(Socket->RelativeRotation, Socket->RelativeLocation, Socket->RelativeScale) *
		(OwnerRoot ? OwnerRoot->GetComponentTransform() : FTransform::Identity);
	switch (Space)
	{
	case RTS_World:
		return World;
	case RTS_Actor:
	case RTS_Component:
	{
		const USceneComponent* Root = GetRootComponent();
		// Measured from this node's root, not the owner's. With this root at (50, 0, 0), unrotated
		// and unscaled, the world point (110, 0, 0) becomes (60, 0, 0). Actor and component space
		// share this case because both refer to the root.
		return World.GetRelativeTransform(Root ? Root->GetComponentTransform() : FTransform::Identity);
	}
	// Other spaces, such as parent bone space, get the same identity as an unknown socket.
	default:
		return FTransform::Identity;
	}
}

// Answers whether a snap is possible without moving the node.
void AVornicTransformNode::CanSnap(bool& bOutCan, FString& OutOtherNode, FTransform& OutTransform)
{
	// The outputs start as a complete "no": this node's own identity and present pose. Each early
	// return below therefore leaves the caller with defined values.
	bOutCan = false;
	OutOtherNode = Save();
	OutTransform = GetNodeGlobalTransform();
	UVornicSnapManager* Manager = SnapManagerOf(this);
	if (!Manager)
	{
		return;
	}
	FTransform Joined = FTransform::Identity;
	FSnapResult Result;
	if (!UMSSRBPLibrary::SnapActor(this, Manager->GetSnapSettings(), true, Joined, Result))
	{
		return;
	}
	const UPrimitiveComponent* Component = Result.TargetSocket.Comp.Get();
	const AVornicTransformNode* Other = Component ? Cast<AVornicTransformNode>(Component->GetOwner()) : nullptr;
	// The node reported is the one that owns the sockets, which may be an ancestor of the node
	// whose component was hit.
	if (const AVornicTransformNode* Owner = IsValid(Other) ? Other->GetSocketsParent() : nullptr)
	{
		OutOtherNode = Owner->Save();
		bOutCan = true;
		// The joined pose comes in engine world space; converted, it can be passed to
		// SetNodeGlobalTransform.
		OutTransform = UEtoVornic(Joined, false);
	}
}

// True means that a joined pose was found. Either socket node may still be unresolved, so callers
// test OutSource and OutTarget themselves.
bool AVornicTransformNode::FindSnap(FTransform& OutJoined, FSnapResult& OutResult, AVornicSocketNode*& OutSource, AVornicSocketNode*& OutTarget)
{
	UVornicSnapManager* Manager = SnapManagerOf(this);
	if (!Manager || !UMSSRBPLibrary::SnapActor(this, Manager->GetSnapSettings(), true, OutJoined, OutResult))
	{
		return false;
	}
	OutTarget = UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(OutResult.TargetSocket);
	OutSource = UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(OutResult.SourceSocket);
	return true;
}

// The node moves as soon as a pose is found, even if a socket node stays unresolved; the event
// needs both. It is sent after the move, so listeners see the snapped pose.
void AVornicTransformNode::Snap()
{
	FTransform Joined = FTransform::Identity;
	FSnapResult Result;
	AVornicSocketNode* Source = nullptr;
	AVornicSocketNode* Target = nullptr;
	if (!FindSnap(Joined, Result, Source, Target))
	{
		return;
	}
	SetNodeGlobalTransform(UEtoVornic(Joined, false));
	if (IsValid(Target) && IsValid(Source))
	{
		OnNodeSnapped.Broadcast(this, Source, Target);
	}
}

void AVornicTransformNode::AnimatedSnap(float InPlayDurationSeconds)
{
	UVornicSnapManager* Manager = SnapManagerOf(this);
	UWorld* World = GetWorld();
	FTransform Joined = FTransform::Identity;
	FSnapResult Result;
	AVornicSocketNode* Source = nullptr;
	AVornicSocketNode* Target = nullptr;
	// Stricter than Snap: both socket nodes must be resolved before anything starts. FindSnap also
	// fails without a manager, which is why Manager is used below without a test of its own.
	if (!World || !FindSnap(Joined, Result, Source, Target) || !IsValid(Target) || !IsValid(Source))
	{
		return;
	}
	UVornicBehaviourAnimateSnappingTransform* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateSnappingTransform>(TEXT("AnimateSnapGlobalTransform"));
	Animation->bIsRelativeAnimated = false;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->SourceSocketNode = Source;
	Animation->TargetSocketNode = Target;
	Animation->EndTransform = UEtoVornic(Joined, false);
	Animation->StartTransform = GetNodeGlobalTransform();
	Animation->RegisterComponent();
	// The target is reserved for this node during the glide, before the node has arrived.
	Manager->ReserveSocket(Target, this, InPlayDurationSeconds);
	// When the glide ends: the reservation is shortened and the snap announced, for live nodes only.
	TWeakObjectPtr<AVornicTransformNode> WeakThis(this);
	// The callback outlives this call, and nodes or the manager may be destroyed meanwhile; weak
	// references let it notice that.
	TWeakObjectPtr<AVornicSocketNode> WeakSource(Source);
	TWeakObjectPtr<AVornicSocketNode> WeakTarget(Target);
	TWeakObjectPtr<UVornicSnapManager> WeakManager(Manager);
	FTimerHandle Handle;
	// The small addition keeps the delay above zero, since SetTimer does not start a timer at a
	// rate of zero or less. A duration of -1 or 0 gives 0.0001, and 0.5 gives 0.5001.
	const float Delay = FMath::Max(InPlayDurationSeconds, 0.f) + 0.0001f;
	World->GetTimerManager().SetTimer(Handle, FTimerDelegate::CreateLambda([WeakThis, WeakSource, WeakTarget, WeakManager] {
		AVornicTransformNode* Node = WeakThis.Get();
		if (UVornicSnapManager* Snap = WeakManager.Get(); Snap && Node)
		{
			// Needs just the manager and the node: the glide is released even when the target has
			// gone, and null is passed then.
			Snap->ReleaseGlide(WeakTarget.Get(), Node);
		}
		if (IsValid(Node) && WeakSource.IsValid() && WeakTarget.IsValid())
		{
			Node->OnNodeSnapped.Broadcast(Node, WeakSource.Get(), WeakTarget.Get());
		}
	}), Delay, false);
}

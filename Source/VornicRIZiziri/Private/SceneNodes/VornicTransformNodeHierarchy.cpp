// The tree of nodes: re-parenting with a named rule and its cycle guard, the notifications on both
// sides of a change, the initial parent, pseudo-parents and the queries over the tree.
#include "SceneNodes/VornicTransformNode.h"

#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/GameThread.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"
#include "SceneNodes/VornicNodeEventBatch.h"
#include "SceneNodes/VornicNodeTreeDepth.h"
#include "System/VornicViewerGameState.h"

namespace
{
	bool IsLiveNode(const AVornicTransformNode* Node)
	{
		return IsValid(Node) && !Node->IsActorBeingDestroyed();
	}

	// Detachment rules that mirror an attachment: a part kept relative stays relative, the others
	// keep their world value.
	FDetachmentTransformRules DetachRulesFor(const FAttachmentTransformRules& Rules)
	{
		auto Part = [](EAttachmentRule Rule) { return Rule == EAttachmentRule::KeepRelative ? EDetachmentRule::KeepRelative : EDetachmentRule::KeepWorld; };
		return FDetachmentTransformRules(Part(Rules.LocationRule), Part(Rules.RotationRule), Part(Rules.ScaleRule), true);
	}

	// The open batches of the game thread and the nodes they are to tell, in the order they were
	// first reached (nearest the change first). Every ancestor of a node to be told is to be told too.
	struct FDescendantEvents
	{
		int32 OpenBatches = 0;
		TArray<TWeakObjectPtr<AVornicTransformNode>> Pending;
		TSet<TWeakObjectPtr<AVornicTransformNode>> Marked;
	};

	FDescendantEvents& DescendantEvents()
	{
		static FDescendantEvents Events;
		return Events;
	}

	bool IsBatchOpen()
	{
		return DescendantEvents().OpenBatches > 0 && IsInGameThread();
	}

	// Adds the node to those to be told; false when it already was.
	bool MarkDescendantsChanged(AVornicTransformNode* Node)
	{
		FDescendantEvents& Events = DescendantEvents();
		bool bAlready = false;
		Events.Marked.Add(Node, &bAlready);
		if (!bAlready)
		{
			Events.Pending.Add(Node);
		}
		return !bAlready;
	}
}

FVornicNodeEventBatch::FVornicNodeEventBatch()
{
	if (IsInGameThread())
	{
		++DescendantEvents().OpenBatches;
	}
}

FVornicNodeEventBatch::~FVornicNodeEventBatch()
{
	if (!IsInGameThread())
	{
		return;
	}
	FDescendantEvents& Events = DescendantEvents();
	if (--Events.OpenBatches > 0)
	{
		return;
	}
	// Taken first: a listener may change the tree again (it is then told at once).
	const TArray<TWeakObjectPtr<AVornicTransformNode>> Pending = MoveTemp(Events.Pending);
	Events.Pending.Reset();
	Events.Marked.Reset();
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Pending)
	{
		if (AVornicTransformNode* Node = Weak.Get(); IsLiveNode(Node))
		{
			Node->OnNodeDescendantsChanged.Broadcast(Node);
		}
	}
}

FAttachmentTransformRules AVornicTransformNode::AttachRulesFromText(const FString& Text, bool* bOutNamed)
{
	// "SnapToTargetWithScale" contains "SnapToTarget", so it is tested first.
	static const TPair<const TCHAR*, const FAttachmentTransformRules*> Rules[] = {
		{TEXT("KeepWorld"), &FAttachmentTransformRules::KeepWorldTransform},
		{TEXT("KeepRelative"), &FAttachmentTransformRules::KeepRelativeTransform},
		{TEXT("SnapToTargetWithScale"), &FAttachmentTransformRules::SnapToTargetIncludingScale},
		{TEXT("SnapToTarget"), &FAttachmentTransformRules::SnapToTargetNotIncludingScale},
	};
	for (const TPair<const TCHAR*, const FAttachmentTransformRules*>& Rule : Rules)
	{
		if (Text.Contains(Rule.Key, ESearchCase::IgnoreCase))
		{
			if (bOutNamed)
			{
				*bOutNamed = true;
			}
			return *Rule.Value;
		}
	}
	if (bOutNamed)
	{
		*bOutNamed = false;
	}
	return FAttachmentTransformRules::KeepWorldTransform;
}

AVornicTransformNode* AVornicTransformNode::GetParentNode() const
{
	AVornicTransformNode* Parent = ParentNode.Get();
	return IsValid(Parent) ? Parent : nullptr;
}

void AVornicTransformNode::SetParentNode(AVornicTransformNode* InParent, const FString& InAttachRules)
{
	const FAttachmentTransformRules Rules = AttachRulesFromText(InAttachRules);
	if (!IsValid(InParent))
	{
		const UWorld* World = GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		if (!IsValid(GameState))
		{
			return;
		}
		InParent = GetSceneRoot();
	}
	SetNodeMobility(EComponentMobility::Movable);
	SetParent_Internal(InParent, Rules);
}

bool AVornicTransformNode::SetParent_Internal(AVornicTransformNode* NewParent, const FAttachmentTransformRules& Rules)
{
	UVornicCollabSceneSession::ForwardNodeMove(this, GetEntityGuid());
	if (!ChangeParentNode(NewParent, Rules))
	{
		return false;
	}
	if (NewParent)
	{
		NewParent->Children.Add(this);
	}
	if (HasAuthority())
	{
		AVornicTransformNode* Parent = GetParentNode();
		RepProperties.RepParentGUID = Parent ? Parent->GetEntityGuid() : FVornicGUID();
		RepProperties.RepAttachmentComp = BaseComponent ? BaseComponent->GetAttachParent() : nullptr;
		RepProperties.RepTransform = BaseComponent ? BaseComponent->GetRelativeTransform() : FTransform::Identity;
	}
	OnNodeAncestryChanged.Broadcast(this);
	for (AVornicTransformNode* Descendant : GetDescendantNodes())
	{
		Descendant->OnNodeAncestryChanged.Broadcast(Descendant);
	}
	if (AVornicTransformNode* Parent = GetParentNode())
	{
		if (IsBatchOpen())
		{
			// Up to the first node already to be told (the same nodes as below: the parent, then its
			// ancestors below the scene root).
			const AVornicTransformNode* Root = GetSceneRoot();
			for (AVornicTransformNode* Node = Parent; Node && (Node == Parent || (IsLiveNode(Node) && Node != Root)) && MarkDescendantsChanged(Node);
				 Node = Node->ParentNode.Get())
			{
			}
		}
		else
		{
			Parent->OnNodeDescendantsChanged.Broadcast(Parent);
			for (AVornicTransformNode* Ancestor : Parent->GetAncestorNodes(false))
			{
				Ancestor->OnNodeDescendantsChanged.Broadcast(Ancestor);
			}
		}
	}
	return true;
}

bool AVornicTransformNode::ChangeParentNode(AVornicTransformNode* NewParent, const FAttachmentTransformRules& Rules)
{
	if (NewParent == this)
	{
		return false;
	}
	// A node is never put under one of its descendants. A node that no node names as its parent has
	// none, which spares the walk up a deep parent; Children alone cannot tell, since a descendant
	// may be known only by its own parent (as replicated parents are on a client). Identities are
	// compared: nodes without a document key all share the invalid key.
	if (NewParent && (NamedAsParentCount > 0 || Children.Num() > 0))
	{
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : NewParent->GetAncestors(false))
		{
			if (Weak.Get() == this)
			{
				return false;
			}
		}
	}
	if (!BaseComponent)
	{
		return false;
	}
	// What a refused attachment must give back.
	USceneComponent* const OldAttachParent = BaseComponent->GetAttachParent();
	const FName OldSocket = BaseComponent->GetAttachSocketName();
	const FTransform OldRelative = BaseComponent->GetRelativeTransform();
	AVornicTransformNode* const OldParent = GetParentNode();

	if (OldAttachParent)
	{
		BaseComponent->DetachFromComponent(DetachRulesFor(Rules));
	}
	if (OldParent)
	{
		OldParent->Children.Remove(this);
	}
	LinkParentNode(NewParent);
	if (!NewParent)
	{
		return true;
	}
	if (NewParent->BaseComponent && BaseComponent->AttachToComponent(NewParent->BaseComponent, Rules, NAME_None))
	{
		return true;
	}
	// The engine refused: the previous hierarchy comes back as it was.
	LinkParentNode(OldParent);
	if (OldParent)
	{
		OldParent->Children.Add(this);
	}
	if (OldAttachParent)
	{
		BaseComponent->AttachToComponent(OldAttachParent, FAttachmentTransformRules::KeepRelativeTransform, OldSocket);
	}
	BaseComponent->SetRelativeTransform(OldRelative);
	return false;
}

void AVornicTransformNode::LinkParentNode(AVornicTransformNode* NewParent)
{
	if (AVornicTransformNode* Old = ParentNode.Get())
	{
		--Old->NamedAsParentCount;
	}
	ParentNode = NewParent;
	if (NewParent)
	{
		++NewParent->NamedAsParentCount;
	}
}

void AVornicTransformNode::ResetToInitialParentNode(const FString& InAttachRules)
{
	AVornicTransformNode* Initial = InitialParentNode.Get();
	if (!IsLiveNode(Initial))
	{
		Initial = nullptr;
	}
	bool bNamed = false;
	const FAttachmentTransformRules Rules = AttachRulesFromText(InAttachRules, &bNamed);
	if (bNamed)
	{
		SetParent_Internal(Initial, Rules);
		return;
	}
	// The initial pose relative to the initial parent, placed where that parent is now.
	FTransform Target = InitialGlobalTransformInternal;
	if (Initial)
	{
		const FTransform Relative = InitialGlobalTransformInternal.GetRelativeTransform(Initial->InitialGlobalTransformInternal);
		const FTransform ParentNow = Initial->BaseComponent ? Initial->BaseComponent->GetComponentTransform() : FTransform::Identity;
		Target = Relative * ParentNow;
	}
	SetNodeMobility(EComponentMobility::Movable);
	SetNodeTransform_Internal(Target, false, true);
	SetParent_Internal(Initial, FAttachmentTransformRules::KeepWorldTransform);
}

TArray<AVornicTransformNode*> AVornicTransformNode::GetChildrenNodes() const
{
	TArray<AVornicTransformNode*> Out;
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Children)
	{
		AVornicTransformNode* Child = Weak.Get();
		if (IsLiveNode(Child))
		{
			Out.AddUnique(Child);
		}
	}
	return Out;
}

TArray<AVornicTransformNode*> AVornicTransformNode::GetDescendantNodes() const
{
	TArray<AVornicTransformNode*> Out;
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : GetRecursiveChildren())
	{
		if (AVornicTransformNode* Node = Weak.Get(); IsLiveNode(Node))
		{
			Out.Add(Node);
		}
	}
	return Out;
}

TArray<TWeakObjectPtr<AVornicTransformNode>> AVornicTransformNode::GetAncestors(bool bIncludeSelf) const
{
	TArray<TWeakObjectPtr<AVornicTransformNode>> Out;
	if (bIncludeSelf)
	{
		Out.Add(const_cast<AVornicTransformNode*>(this));
	}
	const AVornicTransformNode* Current = this;
	// A parent chain that loops (never made by this class) ends the walk.
	TSet<const AVornicTransformNode*> Seen;
	while (IsLiveNode(Current) && !Seen.Contains(Current))
	{
		Seen.Add(Current);
		AVornicTransformNode* Parent = Current->ParentNode.Get();
		if (!IsLiveNode(Parent))
		{
			break;
		}
		Out.Add(Parent);
		Current = Parent;
	}
	return Out;
}

TArray<AVornicTransformNode*> AVornicTransformNode::GetAncestorNodes(bool bIncludingMe) const
{
	const AVornicTransformNode* Root = GetSceneRoot();
	TArray<AVornicTransformNode*> Out;
	if (bIncludingMe)
	{
		Out.Add(const_cast<AVornicTransformNode*>(this));
	}
	TSet<const AVornicTransformNode*> Seen;
	for (AVornicTransformNode* Parent = ParentNode.Get(); IsLiveNode(Parent) && Parent != Root && !Seen.Contains(Parent); Parent = Parent->ParentNode.Get())
	{
		Seen.Add(Parent);
		Out.Add(Parent);
	}
	return Out;
}

AVornicTransformNode* AVornicTransformNode::GetChildAt(int32 Index) const
{
	int32 Position = 0;
	const int32 Wanted = FMath::Max(0, Index);
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Children)
	{
		if (Position++ == Wanted)
		{
			AVornicTransformNode* Child = Weak.Get();
			return IsLiveNode(Child) ? Child : nullptr;
		}
	}
	return nullptr;
}

int32 VornicNodeTree::MaxDepth()
{
	// Recursion over the tree has a depth limit: trees deeper than this are cut there.
	static const TLimitSetting<int32> MaxTreeDepth(TEXT("VornicDocuments"), TEXT("MaxNodeTreeDepth"), 1024, 1, 4096);
	return MaxTreeDepth.Get();
}

namespace
{
	void CollectDepthFirst(const AVornicTransformNode* Node, TSet<TWeakObjectPtr<AVornicTransformNode>>& Out, int32 Depth, int32 MaxTreeDepth)
	{
		if (Depth > MaxTreeDepth)
		{
			return;
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Node->GetChildren())
		{
			AVornicTransformNode* Child = Weak.Get();
			if (!IsLiveNode(Child) || Out.Contains(Weak))
			{
				continue;
			}
			Out.Add(Weak);
			if (Child->GetNumOfChildren() > 0)
			{
				CollectDepthFirst(Child, Out, Depth + 1, MaxTreeDepth);
			}
		}
	}

	void CollectPostOrder(AVornicTransformNode* Node, TArray<AVornicTransformNode*>& Out, bool bIncludeActionNodes, int32 Depth, int32 MaxTreeDepth)
	{
		if (!IsLiveNode(Node) || Depth > MaxTreeDepth || Out.Contains(Node))
		{
			return;
		}
		if (!bIncludeActionNodes)
		{
			for (int32 Channel = 0; Channel < int32(TriggerChannel::NUM_OF_CHANNELS); ++Channel)
			{
				if (Node->GetInteractionComponent(TriggerChannel(Channel)))
				{
					return;
				}
			}
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Node->GetChildren())
		{
			CollectPostOrder(Weak.Get(), Out, bIncludeActionNodes, Depth + 1, MaxTreeDepth);
		}
		Out.Add(Node);
	}
}

TSet<TWeakObjectPtr<AVornicTransformNode>> AVornicTransformNode::GetRecursiveChildren() const
{
	TSet<TWeakObjectPtr<AVornicTransformNode>> Out;
	CollectDepthFirst(this, Out, 0, VornicNodeTree::MaxDepth());
	return Out;
}

void AVornicTransformNode::GetRecursiveChildren(AVornicTransformNode* Node, TArray<AVornicTransformNode*>& OutNodes, bool bIncludeActionNodes)
{
	CollectPostOrder(Node, OutNodes, bIncludeActionNodes, 0, VornicNodeTree::MaxDepth());
}

void AVornicTransformNode::PreparePseudoParent()
{
	AVornicTransformNode* Parent = GetParentNode();
	if (IsLiveNode(MyPseudoParent) || !Parent)
	{
		return;
	}
	UVornicData* Data = GetSceneData();
	UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(GetEntityGuid().PackageID) : nullptr;
	UWorld* World = GetWorld();
	if (!Package || !World)
	{
		return;
	}
	AVornicTransformNode* Pseudo = World->SpawnActor<AVornicTransformNode>();
	if (!Pseudo)
	{
		return;
	}
	if (Parent->SharedTransform)
	{
		TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
		Record->SetEntityGuid(FVornicGUID::Generate(Package->GetPackageID()));
		Record->SetTransformWithoutUpdate(FTransform::Identity);
		Package->AddBasicEntity(Record);
		Pseudo->SetVornicTransform(Record);
	}
	Pseudo->SetEntityGuid(FVornicGUID::Generate(Parent->GetEntityGuid().PackageID));
	Pseudo->SetNodeName(NodeName + TEXT("_GrabPseudoParent"));
	Pseudo->bIsPseudoParent = true;
	Pseudo->SetNodeMobility(EComponentMobility::Movable);
	const FTransform ParentWorld = Parent->BaseComponent ? Parent->BaseComponent->GetComponentTransform() : FTransform::Identity;
	Pseudo->SetNodeTransform_Internal(ParentWorld, false, true);
	Pseudo->SetReplicates(true);
	Pseudo->SetReplicateMovement(true);
	Pseudo->ReplacementNode = Parent;
	MyPseudoParent = Pseudo;
	if (AVornicTransformNode* Root = GetSceneRoot())
	{
		Pseudo->SetParentNode(Root, FString());
	}
	else
	{
		Pseudo->RepProperties.bDisableAttachmentRep = false;
		if (Pseudo->BaseComponent)
		{
			Pseudo->BaseComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		}
		if (Pseudo->HasAuthority())
		{
			Pseudo->RepProperties.RepAttachmentComp = nullptr;
			Pseudo->RepProperties.RepTransform = Pseudo->BaseComponent ? Pseudo->BaseComponent->GetRelativeTransform() : FTransform::Identity;
		}
	}
	Pseudo->bLoadFinalized = true;
	Package->AddEntity(FVornicEntityRef(Pseudo));
}

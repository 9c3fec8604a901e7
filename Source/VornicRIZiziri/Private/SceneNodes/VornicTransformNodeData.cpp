// The node's shared transform, its direct and animated transform setters, deletion and chain copy.
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
UVornicData* SceneDataOf(const AActor* Actor)
{
	UWorld* World = Actor ? Actor->GetWorld() : nullptr;
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return State ? State->GetVornicData() : nullptr;
}

// The node's subtree in depth-first order, children before their parent.
void CollectSubtree(AVornicTransformNode* Node, TArray<AVornicTransformNode*>& Out, int32 Depth)
{
	if (Depth > 256)
	{
		return;
	}
	TArray<AActor*> Attached;
	Node->GetAttachedActors(Attached, true, false);
	for (AActor* Actor : Attached)
	{
		if (AVornicTransformNode* Child = Cast<AVornicTransformNode>(Actor); Child && Child != Node && !Out.Contains(Child))
		{
			CollectSubtree(Child, Out, Depth + 1);
			Out.Add(Child);
		}
	}
}
} // namespace

void AVornicTransformNode::SetVornicTransform(const TSharedPtr<FVornicTransform>& InTransform)
{
	if (VornicTransform == InTransform)
	{
		return;
	}
	if (VornicTransform)
	{
		VornicTransform->RemoveTransformNode(this);
	}
	VornicTransform = InTransform;
	if (VornicTransform)
	{
		VornicTransform->AddTransformNode(this);
	}
}

void AVornicTransformNode::SetNodeTransform_Internal(const FTransform& InTransform, bool bUpdateRecord, bool bUpdateReplicated)
{
	AnimationDuration = 0.f;
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetRelativeTransform(InTransform);
	}
	if (bUpdateRecord && VornicTransform)
	{
		VornicTransform->SetTransformWithoutUpdate(InTransform);
	}
	if (bUpdateReplicated && HasAuthority())
	{
		RepProperties.RelativeTransform = InTransform;
		RepProperties.bHasTransform = true;
	}
}

void AVornicTransformNode::AnimatedSetNodeLocalTransform(const FTransform& Target, float Duration)
{
	USceneComponent* Root = GetRootComponent();
	if (!Root)
	{
		return;
	}
	if (!(Duration > 0.f))
	{
		SetNodeTransform_Internal(Target, false, false);
		return;
	}
	AnimationStart = Root->GetRelativeTransform();
	AnimationTarget = Target;
	AnimationDuration = Duration;
	AnimationElapsed = 0.f;
	// Nodes tick only while they animate.
	PrimaryActorTick.bCanEverTick = true;
	SetActorTickEnabled(true);
	if (HasActorBegunPlay() && !PrimaryActorTick.IsTickFunctionRegistered())
	{
		RegisterActorTickFunctions(true);
	}
}

void AVornicTransformNode::Tick(float DeltaSeconds)
{
	AActor::Tick(DeltaSeconds);
	if (AnimationDuration <= 0.f)
	{
		return;
	}
	AnimationElapsed += FMath::Max(0.f, DeltaSeconds);
	const float Alpha = FMath::Clamp(AnimationElapsed / AnimationDuration, 0.f, 1.f);
	FTransform Current;
	Current.Blend(AnimationStart, AnimationTarget, double(Alpha));
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetRelativeTransform(Alpha >= 1.f ? AnimationTarget : Current);
	}
	if (Alpha >= 1.f)
	{
		AnimationDuration = 0.f;
		SetActorTickEnabled(false);
	}
}

void AVornicTransformNode::SetNodeMobility(EComponentMobility::Type Mobility)
{
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetMobility(Mobility);
	}
}

EComponentMobility::Type AVornicTransformNode::GetNodeMobility() const
{
	const USceneComponent* Root = GetRootComponent();
	return Root ? EComponentMobility::Type(Root->Mobility.GetValue()) : EComponentMobility::Movable;
}

void AVornicTransformNode::DeleteNode()
{
	UVornicData* Data = SceneDataOf(this);
	if (!Data)
	{
		return;
	}
	TArray<AVornicTransformNode*> Subtree;
	CollectSubtree(this, Subtree, 0);
	Subtree.Add(this);
	for (AVornicTransformNode* Node : Subtree)
	{
		Data->DeletedNodeGuids.Add(Node->GetEntityGuid());
		Node->OnNodeDeleted.Broadcast(Node);
	}
	for (AVornicTransformNode* Node : Subtree)
	{
		if (IsValid(Node))
		{
			if (UVornicPackage* Package = Data->GetPackage(Node->GetEntityGuid().PackageID))
			{
				Package->RemoveVornicEntity(Node->GetEntityGuid());
			}
			Node->Destroy();
		}
	}
}

AVornicTransformNode* AVornicTransformNode::MakeChainCopy(bool bInstance)
{
	UVornicData* Data = SceneDataOf(this);
	UWorld* World = GetWorld();
	if (!Data || !World)
	{
		return nullptr;
	}
	TArray<TPair<FGuid, FGuid>> Pairs;
	TArray<TPair<FGuid, FGuid>>* Previous = Data->DerivationCollector;
	Data->DerivationCollector = &Pairs;

	// Copies the node and, below it, every child node, keeping the tree and the relative transforms.
	// An instance shares the source's transform record; a copy gets a record of its own.
	TFunction<AVornicTransformNode*(AVornicTransformNode*, AVornicTransformNode*, int32)> CopyOne;
	CopyOne = [&](AVornicTransformNode* Source, AVornicTransformNode* Parent, int32 Depth) -> AVornicTransformNode* {
		FActorSpawnParameters Params;
		Params.NameMode = ESpawnActorNameMode::Requested;
		const FTransform Relative = Source->GetRootComponent() ? Source->GetRootComponent()->GetRelativeTransform() : FTransform::Identity;
		AVornicTransformNode* Copy = World->SpawnActor<AVornicTransformNode>(Source->GetClass(), Relative, Params);
		if (!Copy)
		{
			return nullptr;
		}
		Copy->NodeName = Source->NodeName;
		const FVornicGUID& SourceKey = Source->GetEntityGuid();
		if (SourceKey.IsValid())
		{
			Copy->SetEntityGuid(FVornicGUID(SourceKey.PackageID, Data->DeriveGuid(SourceKey.Guid)));
			if (UVornicPackage* Package = Data->GetPackage(SourceKey.PackageID))
			{
				Package->AddEntity(FVornicEntityRef(Copy));
			}
		}
		if (Parent)
		{
			Copy->AttachToActor(Parent, FAttachmentTransformRules::KeepRelativeTransform);
			Copy->SetNodeTransform_Internal(Relative, false, false);
		}
		if (const TSharedPtr<FVornicTransform>& Record = Source->GetVornicTransform())
		{
			if (bInstance)
			{
				Copy->SetVornicTransform(Record);
			}
			else
			{
				TSharedPtr<FVornicTransform> Own = MakeShared<FVornicTransform>();
				Own->SetEntityGuid(FVornicGUID(Record->GetEntityGuid().PackageID, Data->DeriveGuid(Record->GetEntityGuid().Guid)));
				Own->SetTransformWithoutUpdate(Record->GetTransform());
				Copy->SetVornicTransform(Own);
			}
		}
		if (Depth < 256)
		{
			TArray<AActor*> Attached;
			Source->GetAttachedActors(Attached, true, false);
			for (AActor* Actor : Attached)
			{
				if (AVornicTransformNode* Child = Cast<AVornicTransformNode>(Actor); Child && Child != Source)
				{
					CopyOne(Child, Copy, Depth + 1);
				}
			}
		}
		return Copy;
	};
	AVornicTransformNode* Top = CopyOne(this, nullptr, 0);
	if (Top)
	{
		if (AActor* Parent = GetAttachParentActor())
		{
			Top->AttachToActor(Parent, FAttachmentTransformRules::KeepRelativeTransform);
			if (GetRootComponent())
			{
				Top->SetNodeTransform_Internal(GetRootComponent()->GetRelativeTransform(), false, false);
			}
		}
	}
	Data->DerivationCollector = Previous;
	return Top;
}

#include "SceneNodes/VornicTransformNode.h"

#include "Components/SceneComponent.h"
#include "Engine/EngineTypes.h"
#include "Engine/World.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "System/VornicViewerGameState.h"

AVornicTransformNode::AVornicTransformNode()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	bReplicates = true;
}

void AVornicTransformNode::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->PreSceneStartDelegate.AddUObject(this, &AVornicTransformNode::OnPreSceneStarted);
		GameState->SceneStartDelegate.AddUObject(this, &AVornicTransformNode::OnSceneStarted);
	}
}

void AVornicTransformNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->PreSceneStartDelegate.RemoveAll(this);
		GameState->SceneStartDelegate.RemoveAll(this);
	}
	Super::EndPlay(EndPlayReason);
}

void AVornicTransformNode::OnPreSceneStarted()
{
	if (IsValid(NodeAnchorComponent))
	{
		NodeAnchorComponent->OnPreSceneStarted();
	}
}

void AVornicTransformNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bForce)
{
	if (bViewerVisible == bVisible && !bForce)
	{
		return;
	}
	bViewerVisible = bVisible;
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetVisibility(bVisible, bPropagate);
	}
}

TSet<TWeakObjectPtr<AVornicTransformNode>> AVornicTransformNode::GetRecursiveChildren() const
{
	TArray<AActor*> Attached;
	GetAttachedActors(Attached, true, true);
	TSet<TWeakObjectPtr<AVornicTransformNode>> Children;
	for (AActor* Actor : Attached)
	{
		if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Actor); Node && Node != this)
		{
			Children.Add(Node);
		}
	}
	return Children;
}

UVornicActionComponent* AVornicTransformNode::GetInteractionComponent(TriggerChannel Channel) const
{
	const TWeakObjectPtr<UVornicActionComponent>* Found = InteractionComponents.Find(Channel);
	return Found ? Found->Get() : nullptr;
}

void AVornicTransformNode::SetInteractionComponent(UVornicActionComponent* Component, TriggerChannel Channel)
{
	if (Component)
	{
		InteractionComponents.Add(Channel, Component);
	}
	else
	{
		InteractionComponents.Remove(Channel);
	}
}

void AVornicTransformNode::SetNodeHighlight(int32 Kind, bool /*bOnPrimitives*/, bool bSubtree)
{
	NodeHighlight = Kind;
	if (!bSubtree)
	{
		return;
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : GetRecursiveChildren())
	{
		if (AVornicTransformNode* Node = Child.Get())
		{
			Node->SetNodeHighlight(Kind, true, false);
		}
	}
}

FString AVornicTransformNode::GetNodeAttribute(const FString& Name) const
{
	return Attributes.GetValue(Name).Get(FString());
}

void AVornicTransformNode::AttachNodeTo(USceneComponent* Parent, const FAttachmentTransformRules& Rules)
{
	if (Parent)
	{
		AttachToComponent(Parent, Rules);
	}
}

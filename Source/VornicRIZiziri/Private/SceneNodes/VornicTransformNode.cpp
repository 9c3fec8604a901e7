#include "SceneNodes/VornicTransformNode.h"

#include "Components/SceneComponent.h"

AVornicTransformNode::AVornicTransformNode()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	bReplicates = true;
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

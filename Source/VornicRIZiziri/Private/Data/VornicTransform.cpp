#include "Data/VornicTransform.h"

#include "Components/SceneComponent.h"
#include "SceneNodes/VornicTransformNode.h"

void FVornicTransform::SetTransformWithoutUpdate(const FTransform& InTransform)
{
	Transform = InTransform;
	Matrix = InTransform.ToMatrixWithScale();
}

void FVornicTransform::SetMatrixWithoutUpdate(const FMatrix& InMatrix)
{
	Matrix = InMatrix;
	Transform.SetFromMatrix(InMatrix);
}

void FVornicTransform::SetTransform(const FTransform& InTransform, bool bMakeMovable, bool bAnimate, bool bReplicate)
{
	SetTransformWithoutUpdate(InTransform);
	for (AVornicTransformNode* Node : GetTransformNodes())
	{
		ApplyToNode(Node, bMakeMovable, bAnimate, bReplicate);
		Node->OnNodeTransformChanged();
	}
}

void FVornicTransform::SetTransform(const FMatrix& InMatrix, bool bMakeMovable, bool bAnimate, bool bReplicate)
{
	SetMatrixWithoutUpdate(InMatrix);
	for (AVornicTransformNode* Node : GetTransformNodes())
	{
		ApplyToNode(Node, bMakeMovable, bAnimate, bReplicate);
		Node->OnNodeTransformChanged();
	}
}

void FVornicTransform::UpdateTransform(bool bNotifyFirst, bool bMakeMovable, bool bReplicate)
{
	for (AVornicTransformNode* Node : GetTransformNodes())
	{
		if (bNotifyFirst)
		{
			Node->OnNodeTransformChanged();
		}
		ApplyToNode(Node, bMakeMovable, false, bReplicate);
	}
}

void FVornicTransform::ApplyToNode(AVornicTransformNode* Node, bool bMakeMovable, bool bAnimate, bool bReplicate) const
{
	if (bMakeMovable && Node->GetNodeMobility() != EComponentMobility::Movable)
	{
		Node->SetNodeMobility(EComponentMobility::Movable);
	}
	if (bAnimate)
	{
		// The record holds the engine's local pose; the animated move takes the document's.
		Node->AnimatedSetNodeLocalTransform(AVornicTransformNode::UEtoVornic(Transform, true), 1.0f);
	}
	else
	{
		Node->SetNodeTransform_Internal(Transform, true, bReplicate);
	}
}

void FVornicTransform::ResetMobility()
{
	for (const FBoundNode& Bound : Nodes)
	{
		if (AVornicTransformNode* Node = Bound.Node.Get())
		{
			Node->SetNodeMobility(EComponentMobility::Type(Bound.OriginalMobility));
		}
	}
}

void FVornicTransform::AddTransformNode(AVornicTransformNode* Node)
{
	if (!Node)
	{
		return;
	}
	for (const FBoundNode& Bound : Nodes)
	{
		if (Bound.Node.Get() == Node)
		{
			return;
		}
	}
	Nodes.Add(FBoundNode{Node, uint8(Node->GetNodeMobility())});
}

void FVornicTransform::RemoveTransformNode(AVornicTransformNode* Node)
{
	for (int32 Index = 0; Index < Nodes.Num(); ++Index)
	{
		if (Nodes[Index].Node.Get() == Node)
		{
			Nodes.RemoveAt(Index);
			return;
		}
	}
}

TArray<AVornicTransformNode*> FVornicTransform::GetTransformNodes() const
{
	TArray<AVornicTransformNode*> Live;
	for (const FBoundNode& Bound : Nodes)
	{
		if (AVornicTransformNode* Node = Bound.Node.Get(); Node && !Node->IsActorBeingDestroyed())
		{
			Live.Add(Node);
		}
	}
	return Live;
}

FMatrix FVornicTransform::ComputeLocalToWorld(const AVornicTransformNode* Node)
{
	const USceneComponent* Root = Node ? Node->GetRootComponent() : nullptr;
	return Root ? Root->GetComponentTransform().ToMatrixWithScale() : FMatrix::Identity;
}

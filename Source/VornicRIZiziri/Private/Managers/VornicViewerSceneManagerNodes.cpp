// The scene manager's part of the scene graph: the scene root, copies and deletion of subtrees, and
// the set of cameras.
#include "Managers/VornicViewerSceneManager.h"

#include "Components/SceneComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRCamera.h"

namespace
{
	// Subtrees are copied to this depth at most.
	constexpr int32 MaxCopyDepth = 1024;

	void CopyChildren(AVornicTransformNode* Source, AVornicTransformNode* Copy, bool bInstance, bool bCopyActions, int32 Depth)
	{
		if (Depth > MaxCopyDepth)
		{
			return;
		}
		for (AVornicTransformNode* Child : Source->GetChildrenNodes())
		{
			AVornicTransformNode* ChildCopy = bInstance ? Child->InstanceNode(bCopyActions) : Child->CopyNode(bCopyActions);
			if (!ChildCopy)
			{
				continue;
			}
			ChildCopy->SetInitialParent(Copy);
			ChildCopy->SetParent_Internal(Copy, FAttachmentTransformRules::KeepWorldTransform);
			CopyChildren(Child, ChildCopy, bInstance, bCopyActions, Depth + 1);
		}
	}
}

AActor* UVornicViewerSceneManager::GetTheScene() const
{
	return IsValid(TheScene) && !TheScene->IsActorBeingDestroyed() ? TheScene : nullptr;
}

AVornicTransformNode* UVornicViewerSceneManager::CopySubTree(AVornicTransformNode* Node, bool bInstance, bool bCopyActions, bool bAnnounce)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	AVornicTransformNode* Top = bInstance ? Node->InstanceNode(bCopyActions) : Node->CopyNode(bCopyActions);
	if (!Top)
	{
		return nullptr;
	}
	Top->SetNodeName(Node->GetNodeName() + (bInstance ? TEXT("_Instance") : TEXT("_Copy")));
	AVornicTransformNode* Parent = Node->GetParentNode();
	Top->SetInitialParent(Parent);
	Top->SetParent_Internal(Parent, FAttachmentTransformRules::KeepWorldTransform);
	if (const USceneComponent* SourceBase = Node->GetBaseComponent())
	{
		Top->SetNodeTransform_Internal(SourceBase->GetComponentTransform(), false, true);
	}
	CopyChildren(Node, Top, bInstance, bCopyActions, 0);
	if (bAnnounce)
	{
		OnSubTreeCopied.Broadcast(Top);
	}
	return Top;
}

AVornicTransformNode* UVornicViewerSceneManager::CopyNodeSubTree(AVornicTransformNode* Node, bool bCopyActions, bool bAnnounce)
{
	return CopySubTree(Node, false, bCopyActions, bAnnounce);
}

AVornicTransformNode* UVornicViewerSceneManager::InstanceNodeSubTree(AVornicTransformNode* Node, bool bCopyActions, bool bAnnounce)
{
	return CopySubTree(Node, true, bCopyActions, bAnnounce);
}

void UVornicViewerSceneManager::DeleteNodeSubTree(AVornicTransformNode* Node)
{
	if (!IsValid(Node))
	{
		return;
	}
	TArray<AVornicTransformNode*> Subtree;
	AVornicTransformNode::GetRecursiveChildren(Node, Subtree, true);
	for (AVornicTransformNode* Member : Subtree)
	{
		if (IsValid(Member) && !Member->IsActorBeingDestroyed())
		{
			Member->Destroy();
		}
	}
}

void UVornicViewerSceneManager::RegisterVRCamera(AVornicVRCamera* Camera)
{
	if (IsValid(Camera) && !VRCameras.Contains(Camera))
	{
		VRCameras.Add(Camera);
	}
}

void UVornicViewerSceneManager::UnregisterVRCamera(AVornicVRCamera* Camera)
{
	VRCameras.Remove(Camera);
}

TArray<AVornicVRCamera*> UVornicViewerSceneManager::GetVRCameras() const
{
	TArray<AVornicVRCamera*> Live;
	for (const TWeakObjectPtr<AVornicVRCamera>& Camera : VRCameras)
	{
		if (AVornicVRCamera* Found = Camera.Get(); IsValid(Found))
		{
			Live.Add(Found);
		}
	}
	return Live;
}

bool UVornicViewerSceneManager::HasTeleportVRCameras() const
{
	for (const AVornicVRCamera* Camera : GetVRCameras())
	{
		if (Camera->bIsTeleportCamera)
		{
			return true;
		}
	}
	return false;
}

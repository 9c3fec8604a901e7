// The scene manager's part of the scene graph: the scene root, copies and deletion of subtrees, and
// the set of cameras and still pictures of captures.
#include "Managers/VornicViewerSceneManager.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Components/SceneComponent.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Tools/VornicSceneCapture2D.h"

#include <cstring>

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

void UVornicViewerSceneManager::ListSceneChildren(TArray<TWeakObjectPtr<AVornicTransformNode>>& Out) const
{
	if (const AVornicTransformNode* Root = Cast<AVornicTransformNode>(GetTheScene()))
	{
		Out.Append(Root->GetChildren().Array());
	}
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

UTexture2D* UVornicViewerSceneManager::GetTextureFromCapture(USceneCaptureComponent2D* Component) const
{
	if (!IsValid(Component) || Component->IsBeingDestroyed())
	{
		return nullptr;
	}
	UTextureRenderTarget2D* Target = Component->TextureTarget;
	if (!Target || Target->SizeX <= 0 || Target->SizeY <= 0)
	{
		return nullptr;
	}
	UTexture2D* Texture = UTexture2D::CreateTransient(Target->SizeX, Target->SizeY, PF_B8G8R8A8);
	if (!Texture)
	{
		return nullptr;
	}
	Component->CaptureScene();
	TArray<FColor> Pixels;
	const FTextureRenderTargetResource* Resource = Target->GameThread_GetRenderTargetResource();
	if (!Resource || !Resource->ReadPixels(Pixels) || Pixels.Num() != Target->SizeX * Target->SizeY)
	{
		return nullptr;
	}
	AVornicSceneCapture2D::SetPixelsToTexture(Texture, Pixels, FIntRect(FIntPoint(0, 0), FIntPoint(Target->SizeX, Target->SizeY)));
	return Texture;
}

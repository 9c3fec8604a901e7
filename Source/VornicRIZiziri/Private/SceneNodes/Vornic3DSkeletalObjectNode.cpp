#include "SceneNodes/Vornic3DSkeletalObjectNode.h"

#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"

namespace
{
	// A slot whose material is neither opaque nor masked; slots without material do not count.
	bool HasTranslucentSlot(const USkeletalMeshComponent* Mesh)
	{
		for (int32 i = 0; i < Mesh->GetNumMaterials(); ++i)
		{
			const UMaterialInterface* Material = Mesh->GetMaterial(i);
			if (Material && Material->IsTranslucent())
			{
				return true;
			}
		}
		return false;
	}
}

void AVornic3DSkeletalObjectNode::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	Super::SetNodeHighlight(Code, bPropagate, bOnlyAttachedChildren);
	UpdateHighlightState();
}

void AVornic3DSkeletalObjectNode::ApplyNodeCollisionEnabled(bool bEnable)
{
	Super::ApplyNodeCollisionEnabled(bEnable);
	SetCollisionEnabled(bEnable ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
}

void AVornic3DSkeletalObjectNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool /*bPropagateFlag*/)
{
	Super::SetViewerVisibility(bVisible, bPropagate, true);
}

void AVornic3DSkeletalObjectNode::DestroySeeThroughStencilCopy()
{
	if (IsValid(SeeThroughStencilCopy))
	{
		SeeThroughStencilCopy->DestroyComponent(false);
	}
	SeeThroughStencilCopy = nullptr;
}

void AVornic3DSkeletalObjectNode::UpdateSeeThroughStencil(USkeletalMeshComponent* Mesh, bool bEnable, int32 Stencil)
{
	const bool bWanted = IsValid(Mesh) && bEnable && Mesh->GetSkeletalMeshAsset() && Mesh->GetNumMaterials() > 0 && HasTranslucentSlot(Mesh);
	if (!bWanted)
	{
		DestroySeeThroughStencilCopy();
		return;
	}
	if (!IsValid(SeeThroughStencilCopy))
	{
		USkeletalMeshComponent* Copy = NewObject<USkeletalMeshComponent>(this, NAME_None, RF_Transient);
		Copy->SetMobility(EComponentMobility::Movable);
		Copy->SetupAttachment(Mesh);
		Copy->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Copy->SetGenerateOverlapEvents(false);
		Copy->SetCastShadow(false);
		Copy->SetReceivesDecals(false);
		Copy->SetRenderInMainPass(false);
		Copy->bRenderInDepthPass = false;
		Copy->RegisterComponent();
		SeeThroughStencilCopy = Copy;
	}
	USkeletalMeshComponent* Copy = SeeThroughStencilCopy;
	if (Copy->GetSkeletalMeshAsset() != Mesh->GetSkeletalMeshAsset())
	{
		Copy->SetSkeletalMesh(Mesh->GetSkeletalMeshAsset(), true);
	}
	Copy->SetLeaderPoseComponent(Mesh, false, false);
	for (int32 i = 0; i < Copy->GetNumMaterials(); ++i)
	{
		Copy->SetMaterial(i, UMaterial::GetDefaultMaterial(MD_Surface));
	}
	Copy->SetVisibility(Mesh->IsVisible(), false);
	Copy->SetRenderCustomDepth(true);
	Copy->SetCustomDepthStencilValue(Stencil);
}

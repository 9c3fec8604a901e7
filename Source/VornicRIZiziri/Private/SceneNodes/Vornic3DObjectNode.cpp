#include "SceneNodes/Vornic3DObjectNode.h"

#include "Data/VornicGeometry.h"

#include "Components/BoxComponent.h"
#include "UObject/UObjectGlobals.h"
#include "Components/StaticMeshComponent.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "Engine/World.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicBasicMaterial.h"

AVornic3DObjectNode::AVornic3DObjectNode()
{
	MeshComponent = CreateDefaultSubobject<UVornicStaticMeshComponent>(TEXT("MeshComponent"));
	MeshComponent->SetMobility(EComponentMobility::Static);
	MeshComponent->SetupAttachment(GetBaseComponent());
}

AVornicTransformNode* AVornic3DObjectNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DObjectNode>() : nullptr;
}

AVornicMaterial* AVornic3DObjectNode::GetMaterial_Internal(int32 Section, bool /*bFlag*/)
{
	return SectionMaterials.IsValidIndex(Section) ? SectionMaterials[Section] : nullptr;
}

TSharedPtr<FVornicGeometry> AVornic3DObjectNode::GetGeometry(int32 Section) const
{
	return SectionGeometries.IsValidIndex(Section) ? SectionGeometries[Section] : nullptr;
}

void AVornic3DObjectNode::SetSectionGeometry(int32 Section, const TSharedPtr<FVornicGeometry>& Geometry)
{
	if (Section < 0)
	{
		return;
	}
	if (SectionGeometries.Num() <= Section)
	{
		SectionGeometries.SetNum(Section + 1);
	}
	SectionGeometries[Section] = Geometry;
}

void AVornic3DObjectNode::SetSectionMaterial(int32 Section, AVornicMaterial* Material)
{
	if (Section < 0)
	{
		return;
	}
	if (SectionMaterials.Num() <= Section)
	{
		SectionMaterials.SetNum(Section + 1);
	}
	AVornicMaterial* Previous = SectionMaterials[Section];
	SectionMaterials[Section] = Material;
	if (IsValid(Previous) && !SectionMaterials.Contains(Previous))
	{
		Previous->Remove3DObjectUsingThisMaterial(this);
	}
	if (IsValid(Material))
	{
		Material->Add3DObjectUsingThisMaterial(this);
	}
}

UPrimitiveComponent* AVornic3DObjectNode::GetMeshComponent() const
{
	return MeshComponent;
}

UPrimitiveComponent* AVornic3DObjectNode::GetCollisionComponent() const
{
	return CollisionComponent;
}

void AVornic3DObjectNode::Setup3DNodeCollision()
{
	if (CollisionComponent || !MeshComponent)
	{
		return;
	}
	CollisionComponent = NewObject<UBoxComponent>(this, TEXT("CollisionComponent"));
	CollisionComponent->SetMobility(MeshComponent->Mobility);
	CollisionComponent->SetupAttachment(MeshComponent);
	AddInstanceComponent(CollisionComponent);
	CollisionComponent->RegisterComponent();
	// The box spans the mesh where the node stands, in the mesh's own frame.
	const FBoxSphereBounds Local = MeshComponent->CalcBounds(FTransform::Identity);
	CollisionComponent->SetRelativeLocation(Local.Origin);
	CollisionComponent->SetBoxExtent(Local.BoxExtent);
	CollisionComponent->SetCollisionResponseToChannels(MeshComponent->GetCollisionResponseToChannels());
}

FBox AVornic3DObjectNode::GetOverallBoundingBox()
{
	FBox Box = Super::GetOverallBoundingBox();
	if (MeshComponent && MeshComponent->GetStaticMesh())
	{
		Box += MeshComponent->Bounds.GetBox();
	}
	return Box;
}

UPrimitiveComponent* AVornic3DObjectNode::GetValidBoundComponent()
{
	return MeshComponent && MeshComponent->GetStaticMesh() ? MeshComponent : nullptr;
}

void AVornic3DObjectNode::SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	if (CanSetNodeCollisionResponse(Channel, Response))
	{
		for (UPrimitiveComponent* Component : {static_cast<UPrimitiveComponent*>(MeshComponent), static_cast<UPrimitiveComponent*>(CollisionComponent)})
		{
			if (Component)
			{
				Component->SetCollisionResponseToChannel(Channel, Response);
			}
		}
	}
	Super::SetCollisionResponse(Channel, Response);
}

void AVornic3DObjectNode::ApplyNodeCollisionEnabled(bool bEnable)
{
	Super::ApplyNodeCollisionEnabled(bEnable);
	for (UPrimitiveComponent* Component : {static_cast<UPrimitiveComponent*>(MeshComponent), static_cast<UPrimitiveComponent*>(CollisionComponent)})
	{
		if (Component)
		{
			Component->SetCollisionEnabled(bEnable ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
		}
	}
}

void AVornic3DObjectNode::SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic)
{
	if (MeshComponent)
	{
		MeshComponent->SetMaterial(Slot, NewBasic);
	}
}

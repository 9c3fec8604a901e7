#include "SceneNodes/Vornic3DObjectNode.h"

#include "Components/BoxComponent.h"
#include "Data/VornicGeometry.h"
#include "Materials/VornicBasicMaterial.h"
#include "Net/UnrealNetwork.h"
#include "UObject/UObjectGlobals.h"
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
	return MeshComponent ? MeshComponent->GetSectionGeometry(Section) : nullptr;
}

void AVornic3DObjectNode::SetSectionGeometry(int32 Section, const TSharedPtr<FVornicGeometry>& Geometry)
{
	if (MeshComponent && Section >= 0)
	{
		MeshComponent->CreateMeshSectionWithoutUpate(Section, Geometry);
	}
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
	if (MeshComponent && IsValid(Material) && Material->BasicMaterial)
	{
		MeshComponent->SetMaterial(Section, Material->BasicMaterial);
	}
	if (Section == 0 && HasAuthority())
	{
		Rep3DObjectProperties.MaterialGUID = IsValid(Material) ? Material->GetEntityGuid() : FVornicGUID::InvalidGUID;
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
	if (GetValidBoundComponent())
	{
		Box += MeshComponent->Bounds.GetBox();
	}
	return Box;
}

UPrimitiveComponent* AVornic3DObjectNode::GetValidBoundComponent()
{
	return MeshComponent && MeshComponent->GetNumMeshSections() > 0 ? MeshComponent : nullptr;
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

// Geometry and the mesh build ----------------------------------------------------------------------

int32 AVornic3DObjectNode::GetNumGeometries() const
{
	return MeshComponent ? MeshComponent->GetNumMeshSections() : 0;
}

void AVornic3DObjectNode::UpdateVornicMeshAsync(FSimpleDelegate OnDone)
{
	if (!MeshComponent || MeshComponent->GetNumMeshSections() == 0)
	{
		OnDone.ExecuteIfBound();
		return;
	}
	TWeakObjectPtr<AVornic3DObjectNode> WeakThis(this);
	MeshComponent->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([WeakThis, OnDone = MoveTemp(OnDone)]() {
		if (AVornic3DObjectNode* Node = WeakThis.Get())
		{
			Node->bMeshBuilt = Node->MeshComponent && Node->MeshComponent->GetSectionGeometry(0).IsValid();
		}
		OnDone.ExecuteIfBound();
	}));
}

void AVornic3DObjectNode::SetBasicMaterial(int32 Index, UVornicBasicMaterial* InMaterial)
{
	if (Index < 0)
	{
		return;
	}
	if (SectionBasicMaterials.Num() <= Index)
	{
		SectionBasicMaterials.SetNum(Index + 1);
	}
	SectionBasicMaterials[Index] = InMaterial;
	if (MeshComponent)
	{
		MeshComponent->SetMaterial(Index, InMaterial);
	}
}

UVornicBasicMaterial* AVornic3DObjectNode::GetBasicMaterial(int32 Index) const
{
	return SectionBasicMaterials.IsValidIndex(Index) ? SectionBasicMaterials[Index] : nullptr;
}

void AVornic3DObjectNode::SetLODSettings(float Distance1, float Distance2, float Distance3, float ScreenSize1, float ScreenSize2,
	float ScreenSize3, bool bLOD3Disabled)
{
	LODSettings.Distance[0] = Distance1;
	LODSettings.Distance[1] = Distance2;
	LODSettings.Distance[2] = Distance3;
	LODSettings.ScreenSize[0] = ScreenSize1;
	LODSettings.ScreenSize[1] = ScreenSize2;
	LODSettings.ScreenSize[2] = ScreenSize3;
	LODSettings.bLOD3Disabled = bLOD3Disabled;
	LODSettings.bSet = true;
}

void AVornic3DObjectNode::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void AVornic3DObjectNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornic3DObjectNode, Rep3DObjectProperties);
}

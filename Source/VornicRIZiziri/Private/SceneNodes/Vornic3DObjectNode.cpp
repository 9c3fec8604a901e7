#include "SceneNodes/Vornic3DObjectNode.h"

#include "Async/Async.h"
#include "Components/BoxComponent.h"
#include "Data/VornicGeometry.h"
#include "Engine/StaticMesh.h"
#include "Materials/VornicBasicMaterial.h"
#include "Net/UnrealNetwork.h"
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

// Geometry, materials and the render-mesh build ---------------------------------------------------

namespace
{
	// The arrays a static mesh is built from, made off the game thread from the shared tables.
	struct FVornicMeshArrays
	{
		TArray<FVector3f> Positions;
		TArray<FVector3f> Normals;
		TArray<FVector2f> UVs;
		TArray<uint32> Indices;
		TArray<FStaticMeshSection> Sections;
	};

	void AppendGeometry(const FVornicGeometry& Geometry, int32 Section, FVornicMeshArrays& Out)
	{
		const FVornicPositionTable* Positions = Geometry.PositionTable.Get();
		const FVornicIndexTable* Indices = Geometry.IndexTable.Get();
		if (!Positions || !Indices || Positions->GetNumVertices() == 0)
		{
			return;
		}
		const uint32 Base = uint32(Out.Positions.Num());
		const uint32 NumVertices = Positions->GetNumVertices();
		const FVornicTangentsTable* Tangents = Geometry.TangentsTable.Get();
		const FVornicUVsTable* UVs = Geometry.UVsTable.Get();
		for (uint32 Vertex = 0; Vertex < NumVertices; ++Vertex)
		{
			Out.Positions.Add((*Positions)[Vertex]);
			if (Tangents && Vertex < Tangents->GetNumVertices())
			{
				const FVornicPackedNormal& N = (*Tangents)[Vertex];
				Out.Normals.Add(FVector3f(N.X / 127.0f, N.Y / 127.0f, N.Z / 127.0f));
			}
			else
			{
				Out.Normals.Add(FVector3f(0.0f, 0.0f, 1.0f));
			}
			Out.UVs.Add(UVs && UVs->GetNumChannels() > 0 ? UVs->GetUV(0, Vertex) : FVector2f(0.0f, 0.0f));
		}
		FStaticMeshSection MeshSection;
		MeshSection.MaterialIndex = Section;
		MeshSection.FirstIndex = uint32(Out.Indices.Num());
		const uint32 NumIndices = Indices->GetNumIndices() - Indices->GetNumIndices() % 3;
		for (uint32 Index = 0; Index < NumIndices; Index += 3)
		{
			const uint32 A = (*Indices)[Index];
			const uint32 B = (*Indices)[Index + 1];
			const uint32 C = (*Indices)[Index + 2];
			if (A < NumVertices && B < NumVertices && C < NumVertices)
			{
				Out.Indices.Append({Base + A, Base + B, Base + C});
			}
		}
		MeshSection.NumTriangles = (uint32(Out.Indices.Num()) - MeshSection.FirstIndex) / 3;
		if (MeshSection.NumTriangles > 0)
		{
			Out.Sections.Add(MeshSection);
		}
	}
}

void AVornic3DObjectNode::UpdateVornicMeshAsync(FSimpleDelegate OnDone)
{
	TArray<TSharedPtr<FVornicGeometry>> Kept = SectionGeometries;
	TWeakObjectPtr<AVornic3DObjectNode> WeakThis(this);
	Async(EAsyncExecution::ThreadPool, [Kept = MoveTemp(Kept), WeakThis, OnDone = MoveTemp(OnDone)]() mutable {
		TSharedPtr<FVornicMeshArrays> Arrays = MakeShared<FVornicMeshArrays>();
		for (int32 Section = 0; Section < Kept.Num(); ++Section)
		{
			if (Kept[Section])
			{
				AppendGeometry(*Kept[Section], Section, *Arrays);
			}
		}
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Arrays, OnDone = MoveTemp(OnDone)]() {
			AVornic3DObjectNode* Node = WeakThis.Get();
			if (IsValid(Node) && !Node->IsActorBeingDestroyed() && Node->MeshComponent && !Arrays->Indices.IsEmpty())
			{
				UStaticMesh* Mesh = NewObject<UStaticMesh>(Node);
				if (Mesh->BuildFromArrays(Arrays->Positions, Arrays->Indices, Arrays->Sections, Arrays->Normals, Arrays->UVs))
				{
					// The document's mesh is set once while loading, also on a static node (which
					// otherwise keeps its mesh at run time).
					UStaticMeshComponent* Component = Node->MeshComponent;
					const EComponentMobility::Type Mobility = Component->Mobility;
					Component->SetMobility(EComponentMobility::Movable);
					Node->bMeshBuilt = Component->SetStaticMesh(Mesh) || Component->GetStaticMesh() == Mesh;
					Component->SetMobility(Mobility);
				}
			}
			OnDone.ExecuteIfBound();
		});
	});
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

#include "SceneNodes/Vornic3DObjectNode.h"

#include "Components/BoxComponent.h"
#include "Data/VornicGeometry.h"
#include "System/VornicViewerGameState.h"
#include "Data/VornicPackage.h"
#include "Data/VornicData.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonReader.h"
#include "Dom/JsonObject.h"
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
	if (IsValid(Material) && Material->BasicMaterial)
	{
		ShowSectionMaterial(Section, Material->BasicMaterial);
	}
	if (Section == 0 && HasAuthority())
	{
		Rep3DObjectProperties.MaterialGUID = IsValid(Material) ? Material->GetEntityGuid() : FVornicGUID::InvalidGUID;
	}
}

void AVornic3DObjectNode::ShowSectionMaterial(int32 Section, UMaterialInterface* Material)
{
	if (MeshComponent)
	{
		MeshComponent->SetMaterial(Section, Material);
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

namespace
{
	// The geometry a level-of-detail attribute names: {"type": "SceneNode/...", "package_id": n,
	// "guid": "..."} of a loaded 3D object node; null when it does not resolve.
	TSharedPtr<FVornicGeometry> ResolveLODReference(const AVornic3DObjectNode* Node, const FString& Value)
	{
		TSharedPtr<FJsonObject> Json;
		const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Value);
		FString Type;
		if (Value.IsEmpty() || !FJsonSerializer::Deserialize(Reader, Json) || !Json.IsValid() || !Json->TryGetStringField(TEXT("type"), Type) ||
			!Type.Contains(TEXT("SceneNode"), ESearchCase::IgnoreCase))
		{
			return nullptr;
		}
		double PackageID = -1.0;
		FString GuidText;
		Json->TryGetNumberField(TEXT("package_id"), PackageID);
		Json->TryGetStringField(TEXT("guid"), GuidText);
		if (!FMath::IsFinite(PackageID) || PackageID < 0.0 || PackageID > double(MAX_int32))
		{
			return nullptr;
		}
		const FVornicGUID Guid(int32(PackageID), GuidText);
		const AVornicViewerGameState* GameState = Node->GetWorld() ? Node->GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
		UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		UVornicPackage* Package = Data && Guid.IsValid() ? Data->GetPackage(Guid.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Guid) : nullptr;
		const AVornic3DObjectNode* Copy = Ref ? Cast<AVornic3DObjectNode>(Ref->GetUObject()) : nullptr;
		if (!IsValid(Copy))
		{
			return nullptr;
		}
		return Copy->LODCopyGeometry ? Copy->LODCopyGeometry : Copy->GetGeometry(0);
	}
}

void AVornic3DObjectNode::ApplyLevelsOfDetail()
{
	FVornicMeshSection* First = MeshComponent ? MeshComponent->GetMeshSection(0) : nullptr;
	if (!First)
	{
		return;
	}
	First->bHasLOD = true;
	// A scene whose last level is switched off lets each node's "lodhide" decide hiding.
	First->bLODHide = LODSettings.bLOD3Disabled ? NodeHasAttribute(TEXT("lodhide")) : true;
	First->LOD1Distance = LODSettings.Distance[0];
	First->LOD2Distance = LODSettings.Distance[1];
	First->HideLODDistance = LODSettings.Distance[2];
	First->LOD1ScreenSize = LODSettings.ScreenSize[0];
	First->LOD2ScreenSize = LODSettings.ScreenSize[1];
	First->HideLODScreenSize = LODSettings.ScreenSize[2];
	struct FOverride
	{
		const TCHAR* Key;
		float FVornicMeshSection::*Field;
		float Scale;
	};
	// Distances come in metres.
	static const FOverride Overrides[] = {
		{TEXT("lod1distance"), &FVornicMeshSection::LOD1Distance, 100.f},
		{TEXT("lod2distance"), &FVornicMeshSection::LOD2Distance, 100.f},
		{TEXT("hideloddistance"), &FVornicMeshSection::HideLODDistance, 100.f},
		{TEXT("lod1screensize"), &FVornicMeshSection::LOD1ScreenSize, 1.f},
		{TEXT("lod2screensize"), &FVornicMeshSection::LOD2ScreenSize, 1.f},
		{TEXT("hidelodscreensize"), &FVornicMeshSection::HideLODScreenSize, 1.f},
	};
	for (const FOverride& Override : Overrides)
	{
		if (NodeHasAttribute(Override.Key))
		{
			const float Value = FCString::Atof(*GetNodeAttribute(Override.Key)) * Override.Scale;
			First->*Override.Field = FMath::IsFinite(Value) ? Value : 0.f;
		}
	}
	// Levels 1 and 2 come from the copy nodes the attributes name.
	bool bLevel1 = false;
	int32 Next = 1;
	const TCHAR* const Keys[] = {TEXT("lod1"), TEXT("lod2")};
	for (int32 Level = 0; Level < 2; ++Level)
	{
		const TSharedPtr<FVornicGeometry> Geometry = ResolveLODReference(this, GetNodeAttribute(Keys[Level]));
		if (Geometry && MeshComponent->CreateMeshSection(Next, Geometry, false))
		{
			bLevel1 = bLevel1 || Level == 0;
			++Next;
		}
	}
	// The list may have grown: section 0 is looked up again.
	MeshComponent->GetMeshSection(0)->LOD1SectionIndex = bLevel1 ? 1 : 0;
	MeshComponent->MarkRenderStateDirty();
}

void AVornic3DObjectNode::FinalizeLoad()
{
	if (NodeHasAttribute(TEXT("haslod")))
	{
		// Without section 0 the loaded flag is still set and the base finishes.
		ApplyLevelsOfDetail();
	}
	else if (NodeHasAttribute(TEXT("lodcopy")))
	{
		DestoryOnBeginPlay();
	}
	Super::FinalizeLoad();
}

void AVornic3DObjectNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornic3DObjectNode, Rep3DObjectProperties);
}

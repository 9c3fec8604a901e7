/*
 * Shows one end of a measure as a sphere, green normally and red and rescaled while highlighted.
 * Calls to the Server_ methods are passed on to their Clients_ counterparts, which store Location
 * and build or move the sphere. Replication offers a second path: OnRep_Location builds the sphere
 * if it is absent, then has the connectors in MyConnectors redraw. bHasLocation separates a real
 * position from the default one, and connectors wait for it at both ends.
 */
#include "Tools/VornicVRAnnotationIndicator.h"

#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Net/UnrealNetwork.h"
#include "UObject/UObjectGlobals.h"
#include "Tools/VornicVRAnnotationConnector.h"

namespace
{
	const TCHAR* const MeasureMaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_ConnectorMaterial.M_ConnectorMaterial");
	const TCHAR* const SphereMeshPath = TEXT("/Game/Props/Sphere.Sphere");
}

AVornicVRAnnotationIndicator::AVornicVRAnnotationIndicator()
{
	PrimaryActorTick.bCanEverTick = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	SetActorHiddenInGame(true);
	SetActorEnableCollision(false);
	bReplicates = true;
	SetReplicateMovement(true);
	bAlwaysRelevant = true;
	IndicatorMaterial = LoadObject<UMaterial>(nullptr, MeasureMaterialPath, nullptr, LOAD_NoWarn);
	SphereMesh = LoadObject<UStaticMesh>(nullptr, SphereMeshPath, nullptr, LOAD_NoWarn);
}

void AVornicVRAnnotationIndicator::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicVRAnnotationIndicator, MyConnectors);
	DOREPLIFETIME(AVornicVRAnnotationIndicator, Location);
	DOREPLIFETIME(AVornicVRAnnotationIndicator, bHasLocation);
}

void AVornicVRAnnotationIndicator::BeginPlay()
{
	Super::BeginPlay();
	SetActorHiddenInGame(false);
	SetActorEnableCollision(true);
}

void AVornicVRAnnotationIndicator::Server_Initilize_Implementation(FVector InLocation)
{
	Clients_Initilize(InLocation);
}

void AVornicVRAnnotationIndicator::Clients_Initilize_Implementation(FVector InLocation)
{
	Initilize_Internal(InLocation);
}

// Safe to repeat: the mesh and materials are made once, while position, scale and normal material
// are set each time, which also ends a highlight.
void AVornicVRAnnotationIndicator::Initilize_Internal(const FVector& InLocation)
{
	Location = InLocation;
	bHasLocation = true;
	if (!Mesh)
	{
		Mesh = NewObject<UStaticMeshComponent>(this, TEXT("Indicator"));
		Mesh->SetStaticMesh(SphereMesh);
		Mesh->SetCollisionProfileName(TEXT("MeasurementIndicator"));
		Mesh->SetupAttachment(GetRootComponent());
		Mesh->SetAbsolute(true, true, true);
	}
	// The reset has to come first, as it would wipe the scale and location set in the next two
	// lines.
	Mesh->SetRelativeTransform(FTransform::Identity);
	Mesh->SetWorldScale3D(FVector(NormalScale));
	Mesh->SetWorldLocation(Location);
	// Both materials are made under one test, so SetHighlighted finds either both or neither.
	if (IndicatorMaterial && !IndicatorMaterialNormal)
	{
		IndicatorMaterialNormal = UMaterialInstanceDynamic::Create(IndicatorMaterial, this);
		IndicatorMaterialNormal->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.f, 1.f, 0.f, 1.f));
		IndicatorMaterialHighlight = UMaterialInstanceDynamic::Create(IndicatorMaterial, this);
		IndicatorMaterialHighlight->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.f, 0.f, 1.f));
	}
	if (IndicatorMaterialNormal)
	{
		Mesh->SetMaterial(0, IndicatorMaterialNormal);
	}
	Mesh->SetVisibility(true);
	// Registration waits until mesh, material and transform are set, and is skipped on later runs.
	if (!Mesh->IsRegistered())
	{
		Mesh->RegisterComponent();
	}
}

void AVornicVRAnnotationIndicator::Server_UpdateIndicator_Implementation(FVector InLocation)
{
	Clients_UpdateIndicator(InLocation);
}

// Before the sphere exists this only records the position; Initilize_Internal later places the new
// mesh there. Connectors are not redrawn from here.
void AVornicVRAnnotationIndicator::Clients_UpdateIndicator_Implementation(FVector InLocation)
{
	Location = InLocation;
	bHasLocation = true;
	if (Mesh && !IsActorBeingDestroyed())
	{
		Mesh->SetWorldLocation(Location);
	}
}

void AVornicVRAnnotationIndicator::Server_EnableCollision_Implementation(bool bEnable)
{
	Clients_EnableCollision(bEnable);
}

void AVornicVRAnnotationIndicator::Clients_EnableCollision_Implementation(bool bEnable)
{
	if (!IsActorBeingDestroyed())
	{
		AVornicVRAnnotationIndicator::SetMeasureCollision(Mesh, bEnable);
	}
}

// Switching off changes only whether collision is enabled; switching on applies the whole profile
// again, which brings back both the enabled state and the responses. Connectors use this for their
// line too.
void AVornicVRAnnotationIndicator::SetMeasureCollision(UStaticMeshComponent* Part, bool bEnable)
{
	if (!Part)
	{
		return;
	}
	if (bEnable)
	{
		Part->SetCollisionProfileName(TEXT("MeasurementIndicator"));
	}
	else
	{
		Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	}
}

void AVornicVRAnnotationIndicator::SetHighlighted(bool bHighlighted)
{
	if (!Mesh || IsActorBeingDestroyed())
	{
		return;
	}
	if (UMaterialInstanceDynamic* Material = bHighlighted ? IndicatorMaterialHighlight : IndicatorMaterialNormal)
	{
		Mesh->SetMaterial(0, Material);
	}
	// The size changes even when no material could be made, so a highlight still shows.
	Mesh->SetWorldScale3D(FVector(bHighlighted ? HighlightScale : NormalScale));
}

void AVornicVRAnnotationIndicator::OnRep_Location()
{
	// A machine that joined after the measure was made never heard its initialisation.
	if (!bHasLocation)
	{
		return;
	}
	if (!Mesh)
	{
		// Building from the replicated Location gives the same sphere as the initialisation call
		// would have.
		Initilize_Internal(Location);
	}
	else
	{
		Mesh->SetWorldLocation(Location);
	}
	// A connector that arrived earlier may have given up for want of this location, so it gets
	// another chance now.
	RefreshConnectors();
}

void AVornicVRAnnotationIndicator::OnRep_MyConnectors()
{
	RefreshConnectors();
}

void AVornicVRAnnotationIndicator::RefreshConnectors()
{
	for (AVornicVRAnnotationConnector* Connector : MyConnectors)
	{
		// An entry can be null while its connector has not yet reached this machine, or after it
		// was destroyed.
		if (IsValid(Connector))
		{
			Connector->RefreshFromReplication();
		}
	}
}

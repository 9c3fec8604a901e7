/*
 * Shows a small sphere without collision or shadow that one call moves and tints, with four preset
 * tones picked by index.
 */
#include "Tools/VornicNotePin.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const FLinearColor kNotePinTones[4] = {{0.45f, 0.78f, 1.0f, 1.0f}, {0.62f, 0.86f, 0.45f, 1.0f}, {0.94f, 0.62f, 0.78f, 1.0f}, {0.78f, 0.68f, 1.0f, 1.0f}};
}

AVornicNotePin::AVornicNotePin()
{
	PrimaryActorTick.bCanEverTick = false;
	SetActorEnableCollision(false);
	PinMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Sphere.Sphere"), nullptr, LOAD_NoWarn);
	PinMaterial = LoadObject<UMaterial>(nullptr, TEXT("/Game/VRContent/VirtualReality/Materials/M_ConnectorMaterial.M_ConnectorMaterial"), nullptr, LOAD_NoWarn);
	Mesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Pin"));
	Mesh->SetStaticMesh(PinMesh);
	Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Mesh->SetCastShadow(false);
	Mesh->SetRelativeScale3D(FVector(0.35));
	SetRootComponent(Mesh);
}

FLinearColor AVornicNotePin::ToneAt(int32 Index)
{
	// The mask wraps the index onto the table, negative values included: 5 gives 1 and -1 gives 3.
	// This holds only while the table length is a power of two.
	return kNotePinTones[Index & 3];
}

void AVornicNotePin::Place(const FVector& Location, const FLinearColor& Colour)
{
	SetActorLocation(Location);
	// The tinted material is made on the first placement and reused later; without its base
	// material the pin still moves but takes no colour.
	if (!Tint && PinMaterial && Mesh)
	{
		Tint = UMaterialInstanceDynamic::Create(PinMaterial, this);
		Mesh->SetMaterial(0, Tint);
	}
	if (Tint)
	{
		Tint->SetVectorParameterValue(TEXT("Color"), Colour);
	}
}

/*
 * Builds a flat square that stands for a detected surface in AR and offers a way to hide it. The
 * constructor also loads the materials it may wear, starting with ScanMaterial01.
 */
#include "AR/VornicARPlaneActor.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Returns null without a log warning when the asset is absent, so callers check the result
	// before use.
	UMaterial* LoadPlaneMaterial(const TCHAR* Path)
	{
		return LoadObject<UMaterial>(nullptr, Path, nullptr, LOAD_NoWarn);
	}
}

AVornicARPlaneActor::AVornicARPlaneActor()
{
	PrimaryActorTick.bCanEverTick = true;
	PlaneOriginComp = CreateDefaultSubobject<USceneComponent>(TEXT("ARModelOrigin"));
	PlaneOriginComp->SetMobility(EComponentMobility::Movable);
	SetRootComponent(PlaneOriginComp);

	Plane = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Plane"));
	Plane->SetupAttachment(PlaneOriginComp);
	Plane->SetMobility(EComponentMobility::Movable);
	Plane->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"), nullptr, LOAD_NoWarn));
	// Taps and drags trace the square as a static object.
	Plane->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);

	M_PlaneMat = LoadPlaneMaterial(TEXT("/Game/ARElement/ARPlane/Materials/M_Plane_Plain.M_Plane_Plain"));
	ScanMaterial01 = LoadPlaneMaterial(TEXT("/Game/ARElement/ARPlane/Materials/M_Plane_01.M_Plane_01"));
	ScanMaterial02 = LoadPlaneMaterial(TEXT("/Game/ARElement/ARPlane/Materials/M_Plane_02.M_Plane_02"));
	FallbackMaterial = LoadPlaneMaterial(TEXT("/Game/ARElement/ARPlane/Materials/M_Plane_Fallback.M_Plane_Fallback"));
	// Without this asset the engine mesh keeps its own default material.
	if (ScanMaterial01)
	{
		Plane->SetMaterial(0, ScanMaterial01);
	}
}

// Sets both visibility flags, children included. Collision stays on, so the hidden square still
// answers traces.
void AVornicARPlaneActor::Hide()
{
	if (Plane)
	{
		Plane->SetVisibility(false, true);
		Plane->SetHiddenInGame(true, true);
	}
}

#include "Materials/VornicMaterial.h"

#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "UObject/UObjectGlobals.h"

TArray<UMaterialInterface*> AVornicMaterial::RenderStateMaterials;

AVornicMaterial::AVornicMaterial()
{
	bReplicates = true;
}

void AVornicMaterial::InitializeRenderStateMaterials(AVornicViewerGameState* /*GameState*/)
{
	if (!RenderStateMaterials.IsEmpty())
	{
		return;
	}
	for (const TCHAR* Path : {TEXT("/Game/Material/XRayMaterial.XRayMaterial"), TEXT("/Game/Material/GhostMaterial.GhostMaterial")})
	{
		UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, Path, nullptr, LOAD_NoWarn);
		if (Material)
		{
			Material->AddToRoot();
		}
		RenderStateMaterials.Add(Material);
	}
}

UMaterialInterface* AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState State)
{
	const int32 Index = static_cast<int32>(State);
	return RenderStateMaterials.IsValidIndex(Index) ? RenderStateMaterials[Index] : nullptr;
}

void AVornicMaterial::Multicast_ChangeAlpha_Implementation(float InAlpha)
{
	Alpha = InAlpha;
	if (DynamicMaterial)
	{
		DynamicMaterial->SetScalarParameterValue(TEXT("Alpha"), InAlpha);
	}
}

#include "Materials/VornicMaterial.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "SceneNodes/Vornic3DObjectNode.h"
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

void AVornicMaterial::PostNetInit()
{
	Super::PostNetInit();
	// A late joiner asks the server for the current state through its own relay.
	if (UVornicGlobalRpcCaller* Relay = UVornicGlobalRpcCaller::GetLocalClientRelay(GetWorld()))
	{
		Relay->Server_UpdateMaterialForLateUser(this, Relay->GetOwningController());
	}
}

void AVornicMaterial::FinalizeLoad()
{
	if (PendingJson.IsValid())
	{
		FVornicMaterialUtils::ApplyJsonObject(BasicMaterial, *PendingJson);
		double PendingAlpha = 1.0;
		if (PendingJson->TryGetNumberField(TEXT("Alpha"), PendingAlpha))
		{
			Alpha = static_cast<float>(PendingAlpha);
		}
	}
}

void AVornicMaterial::SetScalar(const TCHAR* Name, float Value)
{
	if (IsValid(BasicMaterial))
	{
		BasicMaterial->SetScalarParameterValue(Name, Value);
	}
}

void AVornicMaterial::Multicast_ChangeFlakesCoverage_Implementation(float Value)
{
	SetScalar(TEXT("FlakeColorPower"), Value);
}

void AVornicMaterial::Multicast_ChangeFlakesScale_Implementation(float Value)
{
	SetScalar(TEXT("FlakesScale"), Value);
}

void AVornicMaterial::Multicast_ChangeWaterTurbidity_Implementation(float Value)
{
	SetScalar(TEXT("Turbidity"), Value * 10.f);
}

void AVornicMaterial::Multicast_ChangeWaterWaveSize_Implementation(float Value)
{
	SetScalar(TEXT("WaveSize"), Value * 100.f);
}

void AVornicMaterial::Multicast_ChangeWaterDepth_Implementation(float Value)
{
	SetScalar(TEXT("WaterDepth"), Value * 1000.f);
}

void AVornicMaterial::Multicast_ChangeWaveSpeed_Implementation(float Value)
{
	SetScalar(TEXT("WaveSpeed"), Value);
}

void AVornicMaterial::Multicast_ChangeVisibleStrength_Implementation(float Value)
{
	// The master's parameter carries this spelling.
	SetScalar(TEXT("VisibleStrenth"), Value * 100.f);
}

void AVornicMaterial::Multicast_ChangeIOR_Implementation(float Value)
{
	SetScalar(TEXT("IOR"), Value);
}

void AVornicMaterial::Multicast_ChangeAlpha_Implementation(float InAlpha)
{
	Alpha = InAlpha;
	SetScalar(TEXT("Alpha"), InAlpha);
}

void AVornicMaterial::Multicast_ChangeEmission_Implementation(float Value)
{
	SetScalar(TEXT("EmissionStrength"), Value);
}

void AVornicMaterial::Multicast_ChangeRoughness_Implementation(float Value)
{
	SetScalar(TEXT("Roughness"), Value);
}

void AVornicMaterial::Multicast_ChangeSpecular_Implementation(float Value)
{
	SetScalar(TEXT("Specular"), Value);
}

void AVornicMaterial::Multicast_ChangeMaterialColor_Implementation(FLinearColor NewColor, int32 ColorIndex)
{
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	const bool bFlakes = ColorIndex == 1 && BasicMaterial->MaterialType == EVornicMaterialType::eVornicMetallicPaint;
	BasicMaterial->SetVectorParameterValue(bFlakes ? TEXT("FlakesColor") : TEXT("Color"), NewColor);
}

void AVornicMaterial::Multicast_ChangeMaterialType_Implementation(EVornicMaterialType MaterialType)
{
	if (IsValid(BasicMaterial))
	{
		BasicMaterial->MaterialType = MaterialType;
	}
}

TSet<TWeakObjectPtr<AVornic3DObjectNode>> AVornicMaterial::Get3DObjedctsUsingThisMaterial() const
{
	TSet<TWeakObjectPtr<AVornic3DObjectNode>> Nodes;
	for (const TWeakObjectPtr<AActor>& User : Users)
	{
		Nodes.Add(Cast<AVornic3DObjectNode>(User.Get()));
	}
	return Nodes;
}

void AVornicMaterial::AddUser(AVornic3DObjectNode* Node)
{
	if (Node)
	{
		Users.Add(Node);
	}
}

void AVornicMaterial::RemoveUser(AVornic3DObjectNode* Node)
{
	Users.Remove(Node);
}

// The material's parameter events: each runs on every machine, changes the basic material through the
// typed model, brings the attached basic materials along and, on the server, marks the material
// edited so that a later joiner fetches its state.
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Engine/World.h"
#include "System/VornicViewerGameState.h"

namespace
{
	using EType = EVornicMaterialType;
}

void AVornicMaterial::FinishParameterEvent(bool bCopyAttached)
{
	if (HasAuthority())
	{
		bChanged = true;
	}
	if (bCopyAttached)
	{
		UpdateAttachedMaterials(true);
	}
	OnServerMaterialEdited.Broadcast();
}

void AVornicMaterial::SetScalar(const TCHAR* Name, float Value)
{
	BasicMaterial->SetScalarParameterValue(Name, Value);
}

#define VORNIC_SCALAR_EVENT(EventName, ParamName, Scale) \
	void AVornicMaterial::EventName##_Implementation(float Value) \
	{ \
		if (!IsValid(BasicMaterial)) \
		{ \
			return; \
		} \
		SetScalar(TEXT(ParamName), Value * (Scale)); \
		FinishParameterEvent(); \
	}

// The master's parameter is spelled "VisibleStrenth".
VORNIC_SCALAR_EVENT(Multicast_ChangeVisibleStrength, "VisibleStrenth", 100.0f)
VORNIC_SCALAR_EVENT(Multicast_ChangeWaveSpeed, "WaveSpeed", 1.0f)
VORNIC_SCALAR_EVENT(Multicast_ChangeWaterDepth, "WaterDepth", 1000.0f)
VORNIC_SCALAR_EVENT(Multicast_ChangeWaterWaveSize, "WaveSize", 100.0f)
VORNIC_SCALAR_EVENT(Multicast_ChangeWaterTurbidity, "Turbidity", 10.0f)
VORNIC_SCALAR_EVENT(Multicast_ChangeFlakesScale, "FlakesScale", 1.0f)
VORNIC_SCALAR_EVENT(Multicast_ChangeFlakesCoverage, "FlakeColorPower", 1.0f)

#undef VORNIC_SCALAR_EVENT

void AVornicMaterial::Multicast_ChangeMaterialType_Implementation(EVornicMaterialType MaterialType)
{
	if (!IsValid(BasicMaterial) || BasicMaterial->MaterialType == MaterialType)
	{
		return;
	}
	FVornicMaterialUtils::ConvertTo(BasicMaterial, GetSceneData(), MaterialType);
	SetBasicMaterial(BasicMaterial, true);
	for (const TWeakObjectPtr<UVornicBasicMaterial>& Weak : TArray<TWeakObjectPtr<UVornicBasicMaterial>>(AttachedBasicMaterials))
	{
		if (UVornicBasicMaterial* Attached = Weak.Get(); IsValid(Attached))
		{
			Attached->SetMaterialParent(BasicMaterial->Parent.Get());
		}
	}
	OnServerMaterialEdited.Broadcast();
}

void AVornicMaterial::Multicast_ChangeMaterialColor_Implementation(FLinearColor NewColor, int32 ColorIndex)
{
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	switch (BasicMaterial->MaterialType)
	{
	case EType::eVornicMetallicPaint:
		if (ColorIndex == 1)
		{
			BasicMaterial->SetVectorParameterValue(TEXT("FlakesColor"), NewColor);
		}
		else
		{
			FVornicMaterialUtils::SetBaseColor(BasicMaterial, NewColor);
		}
		SetScalar(TEXT("CoatThickness"), 0.0f);
		SetScalar(TEXT("FlakesDepthVariation"), 0.0f);
		break;
	case EType::eVornicDefault:
	{
		FVornicMaterialUtils::SetBaseColor(BasicMaterial, NewColor);
		FLinearColor Emission(0, 0, 0, 0);
		FVornicMaterialUtils::GetEmission(BasicMaterial, Emission);
		const float Strength = FMath::Max(FMath::Max(Emission.R, Emission.G), FMath::Max(Emission.B, Emission.A));
		if (FMath::Abs(Strength) > 0.01f)
		{
			BasicMaterial->SetVectorParameterValue(TEXT("Emission"), NewColor * Strength);
		}
		break;
	}
	default:
		FVornicMaterialUtils::SetBaseColor(BasicMaterial, NewColor);
		break;
	}
	FinishParameterEvent();
}

void AVornicMaterial::Multicast_ChangeSpecular_Implementation(float Value)
{
	FVornicMaterialUtils::SetSpecular(BasicMaterial, Value);
	FinishParameterEvent(IsValid(BasicMaterial));
}

void AVornicMaterial::Multicast_ChangeIOR_Implementation(float Value)
{
	FVornicMaterialUtils::SetIOR(BasicMaterial, Value);
	FinishParameterEvent(IsValid(BasicMaterial));
}

void AVornicMaterial::Multicast_ChangeRoughness_Implementation(float Value)
{
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	if (BasicMaterial->MaterialType == EType::eVornicShinyMetal || BasicMaterial->MaterialType == EType::eVornicMetallicPaint)
	{
		FVornicMaterialUtils::ConvertTo(BasicMaterial, GetSceneData(), EType::eVornicMetal);
		SetBasicMaterial(BasicMaterial, true);
	}
	switch (BasicMaterial->MaterialType)
	{
	case EType::eVornicGlass:
	case EType::eVornicThinGlass:
	case EType::eVornicMetal:
	case EType::eVornicPlastic:
	case EType::eVornicWater:
	case EType::eVornicOpenWater:
		SetScalar(TEXT("Roughness"), Value);
		break;
	case EType::eVornicDefault:
		SetScalar(TEXT("Reflectivity"), 1.0f - Value);
		break;
	default:
		break;
	}
	FinishParameterEvent();
}

void AVornicMaterial::Multicast_ChangeEmission_Implementation(float Value)
{
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	const FLinearColor BaseColor = FVornicMaterialUtils::GetBaseColor(BasicMaterial);
	const bool bOff = FMath::Abs(Value) <= 0.01f;
	const EType Target = bOff ? EType::eVornicPlastic : EType::eVornicDefault;
	const FLinearColor Emission = bOff ? FLinearColor(0, 0, 0, 1) : BaseColor * Value;
	UVornicData* Data = GetSceneData();
	FVornicMaterialUtils::ConvertTo(BasicMaterial, Data, Target);
	SetBasicMaterial(BasicMaterial, true);
	BasicMaterial->SetVectorParameterValue(TEXT("Emission"), Emission);
	for (const TWeakObjectPtr<UVornicBasicMaterial>& Weak : TArray<TWeakObjectPtr<UVornicBasicMaterial>>(AttachedBasicMaterials))
	{
		if (UVornicBasicMaterial* Attached = Weak.Get(); IsValid(Attached))
		{
			FVornicMaterialUtils::ConvertTo(Attached, Data, Target);
			Attached->SetVectorParameterValue(TEXT("Emission"), Emission);
		}
	}
	FinishParameterEvent();
}

void AVornicMaterial::Multicast_ChangeAlpha_Implementation(float Value)
{
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	SetScalar(TEXT("Alpha"), Value);
	if (!Cast<AVornicViewerGameState>(GetWorld() ? GetWorld()->GetGameState() : nullptr))
	{
		return;
	}
	if (FVornicMaterialUtils::ReloadMaterialParent(BasicMaterial, GetSceneData()))
	{
		SetBasicMaterial(BasicMaterial, true);
	}
	FinishParameterEvent();
}

// Changing a basic material's type at run time: what the two types share carries over, the new
// type's own parameters start at fixed values and its extra values at their defaults.
#include "Data/VornicData.h"
#include "Engine/Texture.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialParams.h"
#include "Materials/VornicMaterialUtils.h"

using namespace VornicMaterialParams;

namespace
{
	using EType = EVornicMaterialType;

	const FLinearColor Black(0, 0, 0, 1);
	const FLinearColor White(1, 1, 1, 1);
}

void FVornicMaterialUtils::ResetExraParams(UVornicBasicMaterial* Material)
{
	if (!IsValid(Material))
	{
		return;
	}
	Material->ResetExtraParams();
	auto Float = [Material](const TCHAR* Name, float Value) { Material->SetExtraParam(Name, FVariant(Value)); };
	auto Bool = [Material](const TCHAR* Name, bool Value) { Material->SetExtraParam(Name, FVariant(Value)); };
	auto Color = [Material](const TCHAR* Name, const FLinearColor& Value) { Material->SetExtraParam(Name, FVariant(Value)); };
	const EType Type = Material->MaterialType;
	switch (Type)
	{
	case EType::eVornicDefault:
		Color(TEXT("Ambient"), ReadVector(Material, TEXT("Color"), Black) * 0.3f);
		break;
	case EType::eVornicGlass:
		Float(TEXT("EtaOutside"), 1.0f);
		Float(TEXT("EtaInside"), 1.4f);
		Float(TEXT("StrengthDispersion"), 0.0f);
		Bool(TEXT("EnableDispersion"), false);
		break;
	case EType::eVornicMatte:
	case EType::eVornicThinSSS:
		Float(TEXT("Sigma"), 0.0f);
		break;
	case EType::eVornicMetal:
		Color(TEXT("Eta"), FLinearColor(1.77f, 1.02f, 0.72f, 1.0f));
		Color(TEXT("K"), FLinearColor(7.98f, 6.63f, 5.76f, 1.0f));
		break;
	case EType::eVornicShinyMetal:
		Color(TEXT("GlitterColor"), FLinearColor(0.35f, 0.35f, 0.35f, 1.0f));
		Float(TEXT("GlitterSpread"), 0.1f);
		Float(TEXT("Eta"), 1.45f);
		break;
	case EType::eVornicMetallicPaint:
		Float(TEXT("CoatEta"), 1.45f);
		Float(TEXT("FlakesAngleVariation"), 1.0f);
		break;
	case EType::eVornicPlastic:
		Color(TEXT("ReflectionColor"), FLinearColor(0.84f, 0.84f, 0.84f, 1.0f));
		Bool(TEXT("EnableFresnel"), true);
		Float(TEXT("Eta"), 1.45f);
		break;
	case EType::eVornicVelvet:
	{
		const FLinearColor Base = ReadVector(Material, TEXT("Color"), Black);
		Color(TEXT("Reflectance"), Base);
		Color(TEXT("HorizonScatteringColor"), Base);
		Float(TEXT("BackScattering"), 0.6f);
		Float(TEXT("HorizonScatteringFallOff"), 0.0f);
		break;
	}
	default:
		break;
	}
	// Every type from Default to Velvet but Mirror also has the light depth cap.
	const int32 Value = static_cast<int32>(Type);
	if (Value >= static_cast<int32>(EType::eVornicDefault) && Value <= static_cast<int32>(EType::eVornicVelvet) && Type != EType::eVornicMirror)
	{
		Bool(TEXT("EnableLightDepthCap"), false);
	}
}

void FVornicMaterialUtils::ConvertTo(UVornicBasicMaterial* Material, UVornicData* Data, EVornicMaterialType Target)
{
	if (!IsValid(Material))
	{
		return;
	}
	const float Alpha = GetAlpha(Material);
	const bool bMask = Material->GetTextureOverride(TEXT("OpacityTexture")) != nullptr;
	bool bTranslucent = false;
	const FString Name = GetMaterialParent(Target, Alpha, bMask, bTranslucent, IsLegacyMirror(Material));
	UMaterialInterface* Master = IsValid(Data) ? Data->GetUnrealMaterial(Name) : nullptr;
	if (!Master)
	{
		return;
	}
	Material->ParentMaterialName = Name;
	UTexture* LightMap = IsValid(Material->LightMapTexture) ? Material->LightMapTexture : Material->GetTextureOverride(TEXT("LightMap"));

	// What carries over, read from the material as it still is.
	const FLinearColor BaseColor = GetBaseColor(Material);
	float Roughness = 1.0f;
	const bool bHasRoughness = GetRoughness(Material, Roughness);
	FLinearColor Emission = Black;
	const bool bHasEmission = GetEmission(Material, Emission);
	float Specular = 1.0f;
	const bool bHasSpecular = GetSpecular(Material, Specular);
	const bool bWasGlass = Material->MaterialType == EType::eVornicGlass || Material->MaterialType == EType::eVornicThinGlass;
	const float IOR = bWasGlass ? ReadScalar(Material, TEXT("IOR"), 1.0f) : 1.33f;
	TArray<FVornicMaterialTextureInfo> Textures;
	ListMaterialTextures(Material, Textures);

	Material->ClearParameterValues();
	Material->SetMaterialParent(Master);
	Material->MaterialType = Target;
	ResetExraParams(Material);
	for (const FVornicMaterialTextureInfo& Info : Textures)
	{
		Material->SetTextureParameterValue(Info.TextureParameter, Info.Texture);
		for (const TPair<FName, float>& Scalar : Info.ScalarParameters)
		{
			Material->SetScalarParameterValue(Scalar.Key, Scalar.Value);
		}
	}
	Material->SetTextureParameterValue(TEXT("LightMap"), LightMap);
	Material->SetScalarParameterValue(TEXT("Alpha"), bTranslucent ? Alpha : 1.0f);

	switch (Target)
	{
	case EType::eVornicDefault:
		Material->SetVectorParameterValue(TEXT("Color"), BaseColor);
		Material->SetExtraParam(TEXT("Ambient"), FVariant(BaseColor * 0.3f));
		Material->SetVectorParameterValue(TEXT("Specular"), FLinearColor(Specular, Specular, Specular, 1.0f));
		Material->SetScalarParameterValue(TEXT("Reflectivity"), bHasRoughness ? 1.0f - Roughness : 0.2f);
		Material->SetVectorParameterValue(TEXT("Emission"), bHasEmission ? Emission : Black);
		break;
	case EType::eVornicGlass:
		Material->SetVectorParameterValue(TEXT("Color"), BaseColor);
		Material->SetScalarParameterValue(TEXT("Alpha"), 0.65f);
		Material->SetScalarParameterValue(TEXT("Roughness"), bHasRoughness ? Roughness : 1.0f);
		SetIOR(Material, IOR);
		break;
	case EType::eVornicMetal:
		Material->SetVectorParameterValue(TEXT("Color"), BaseColor);
		Material->SetScalarParameterValue(TEXT("Metalic"), 1.0f);
		Material->SetScalarParameterValue(TEXT("Specular"), bHasSpecular ? Specular : 1.0f);
		Material->SetScalarParameterValue(TEXT("Roughness"), bHasRoughness && !HasRoughnessTexture(Material) ? Roughness : 0.2f);
		break;
	case EType::eVornicMetallicPaint:
		Material->SetVectorParameterValue(TEXT("Color"), BaseColor);
		Material->SetVectorParameterValue(TEXT("CoatColor"), White);
		Material->SetVectorParameterValue(TEXT("FlakesColor"), White);
		Material->SetScalarParameterValue(TEXT("CoatThickness"), 0.0f);
		Material->SetScalarParameterValue(TEXT("FlakesScale"), 0.2f);
		Material->SetScalarParameterValue(TEXT("FlakeColorPower"), 0.15f);
		Material->SetScalarParameterValue(TEXT("FlakesDepthVariation"), 1.0f);
		break;
	case EType::eVornicPlastic:
		Material->SetVectorParameterValue(TEXT("Color"), BaseColor);
		Material->SetScalarParameterValue(TEXT("Metalic"), 0.0f);
		Material->SetScalarParameterValue(TEXT("Specular"), 1.0f);
		Material->SetExtraParam(TEXT("Eta"), FVariant(2.0f));
		Material->SetScalarParameterValue(TEXT("Roughness"), bHasRoughness && !HasRoughnessTexture(Material) ? Roughness : 1.0f);
		break;
	case EType::eVornicEmitter:
		Material->SetVectorParameterValue(TEXT("Color"), bHasEmission ? Emission : BaseColor);
		Material->SetScalarParameterValue(TEXT("VisibleStrenth"), 1.0f);
		Material->SetScalarParameterValue(TEXT("Strength"), 2.0f);
		break;
	case EType::eVornicWater:
	case EType::eVornicOpenWater:
		Material->SetVectorParameterValue(TEXT("ColorA"), Target == EType::eVornicWater ? FLinearColor(0.0f, 0.64f, 0.91f, 1.0f)
																						: FLinearColor(0.02358f, 0.124905f, 0.177083f, 1.0f));
		Material->SetScalarParameterValue(TEXT("WaterDepth"), 50.0f);
		Material->SetScalarParameterValue(TEXT("WaveSpeed"), 0.1f);
		Material->SetScalarParameterValue(TEXT("Roughness"), 0.1f);
		Material->SetScalarParameterValue(TEXT("WaveSize"), 10.0f);
		break;
	default:
		break;
	}
}

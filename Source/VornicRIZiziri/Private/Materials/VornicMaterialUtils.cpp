#include "Materials/VornicMaterialUtils.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/Texture.h"
#include "Materials/VornicBasicMaterial.h"

namespace
{
	const TCHAR* const TypeNames[] = {TEXT("Default"), TEXT("Glass"), TEXT("ThinGlass"), TEXT("Matte"), TEXT("Metal"), TEXT("ShinyMetal"),
		TEXT("MetallicPaint"), TEXT("Mirror"), TEXT("Plastic"), TEXT("ThinSSS"), TEXT("Velvet"), TEXT("Emitter"), TEXT("Water"),
		TEXT("OpenWater"), TEXT("LightBake"), TEXT("Video")};

	TSharedPtr<FJsonObject> ColorToJson(const FLinearColor& Color)
	{
		TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("R"), Color.R);
		Object->SetNumberField(TEXT("G"), Color.G);
		Object->SetNumberField(TEXT("B"), Color.B);
		Object->SetNumberField(TEXT("A"), Color.A);
		return Object;
	}

	// Missing channels read as 0, a missing alpha as 1.
	FLinearColor ColorFromJson(const FJsonObject& Object)
	{
		FLinearColor Color(0.f, 0.f, 0.f, 1.f);
		Object.TryGetNumberField(TEXT("R"), Color.R);
		Object.TryGetNumberField(TEXT("G"), Color.G);
		Object.TryGetNumberField(TEXT("B"), Color.B);
		Object.TryGetNumberField(TEXT("A"), Color.A);
		return Color;
	}
}

FString FVornicMaterialUtils::GetMaterialTypeName(EVornicMaterialType Type)
{
	const int32 Index = static_cast<int32>(Type);
	return Index >= 0 && Index < static_cast<int32>(UE_ARRAY_COUNT(TypeNames)) ? FString(TypeNames[Index]) : FString();
}

EVornicMaterialType FVornicMaterialUtils::GetMaterialTypeFromName(const FString& Name)
{
	for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(TypeNames)); ++Index)
	{
		if (!Name.IsEmpty() && Name.Equals(TypeNames[Index], ESearchCase::IgnoreCase))
		{
			return static_cast<EVornicMaterialType>(Index);
		}
	}
	return EVornicMaterialType::eVornicDefault;
}

TSharedPtr<FJsonObject> FVornicMaterialUtils::ToJsonObject(const UVornicBasicMaterial* Material)
{
	if (!IsValid(Material))
	{
		return nullptr;
	}
	float Alpha = 1.f;
	if (!Material->GetScalarOverride(TEXT("Alpha"), Alpha) && !Material->GetScalarParameterValue(FMaterialParameterInfo(TEXT("Alpha")), Alpha))
	{
		Alpha = 1.f;
	}
	UTexture* Opacity = nullptr;
	const bool bHasOpacityTexture = Material->GetTextureParameterValue(FMaterialParameterInfo(TEXT("OpacityTexture")), Opacity, true) && Opacity;

	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("MaterialType"), GetMaterialTypeName(Material->MaterialType));
	Json->SetStringField(TEXT("ParentMaterialName"), Material->ParentMaterialName);
	Json->SetNumberField(TEXT("Alpha"), Alpha);
	Json->SetBoolField(TEXT("HasOpacityTexture"), bHasOpacityTexture);
	Json->SetBoolField(TEXT("IsTranslucent"), Alpha < 1.f);
	Json->SetStringField(TEXT("OpacityTexture"), bHasOpacityTexture ? Opacity->GetPathName() : FString());

	TSharedPtr<FJsonObject> Scalars = MakeShared<FJsonObject>();
	for (const FScalarParameterValue& Value : Material->ScalarParameterValues)
	{
		Scalars->SetNumberField(Value.ParameterInfo.Name.ToString(), Value.ParameterValue);
	}
	TSharedPtr<FJsonObject> Vectors = MakeShared<FJsonObject>();
	for (const FVectorParameterValue& Value : Material->VectorParameterValues)
	{
		Vectors->SetObjectField(Value.ParameterInfo.Name.ToString(), ColorToJson(Value.ParameterValue));
	}
	TSharedPtr<FJsonObject> Parameters = MakeShared<FJsonObject>();
	Parameters->SetObjectField(TEXT("Scalars"), Scalars);
	Parameters->SetObjectField(TEXT("Vectors"), Vectors);
	Json->SetObjectField(TEXT("Parameters"), Parameters);
	return Json;
}

bool FVornicMaterialUtils::ApplyJsonObject(UVornicBasicMaterial* Material, const FJsonObject& Json)
{
	if (!IsValid(Material))
	{
		return false;
	}
	FString TypeName;
	Json.TryGetStringField(TEXT("MaterialType"), TypeName);
	Material->MaterialType = GetMaterialTypeFromName(TypeName);

	const TSharedPtr<FJsonObject>* Parameters = nullptr;
	if (Json.TryGetObjectField(TEXT("Parameters"), Parameters) && Parameters && Parameters->IsValid())
	{
		const TSharedPtr<FJsonObject>* Scalars = nullptr;
		if ((*Parameters)->TryGetObjectField(TEXT("Scalars"), Scalars) && Scalars && Scalars->IsValid())
		{
			for (const auto& Pair : (*Scalars)->Values)
			{
				if (Pair.Value.IsValid() && Pair.Value->Type == EJson::Number)
				{
					Material->SetScalarParameterValue(FName(*Pair.Key), static_cast<float>(Pair.Value->AsNumber()));
				}
			}
		}
		const TSharedPtr<FJsonObject>* Vectors = nullptr;
		if ((*Parameters)->TryGetObjectField(TEXT("Vectors"), Vectors) && Vectors && Vectors->IsValid())
		{
			for (const auto& Pair : (*Vectors)->Values)
			{
				if (Pair.Value.IsValid() && Pair.Value->Type == EJson::Object && Pair.Value->AsObject().IsValid())
				{
					Material->SetVectorParameterValue(FName(*Pair.Key), ColorFromJson(*Pair.Value->AsObject()));
				}
			}
		}
	}
	// "Alpha" is the opacity the material ends with, whatever the parameters held.
	float Alpha = 1.f;
	if (Json.TryGetNumberField(TEXT("Alpha"), Alpha))
	{
		Material->SetScalarParameterValue(TEXT("Alpha"), Alpha);
	}
	return true;
}

FString FVornicMaterialUtils::GetMaterialParent(EVornicMaterialType Type, float Alpha, bool bHasOpacityTexture, bool& bTranslucent, bool bLegacyMirror)
{
	bTranslucent = Alpha < 1.0f;
	auto ByOpacity = [&](const TCHAR* Masked, const TCHAR* Translucent, const TCHAR* Opaque) {
		return FString(bHasOpacityTexture ? Masked : (bTranslucent ? Translucent : Opaque));
	};
	switch (Type)
	{
	case EVornicMaterialType::eVornicDefault:
		return ByOpacity(TEXT("MaskMaterial"), TEXT("DefaultTranslucent"), TEXT("Default"));
	case EVornicMaterialType::eVornicGlass:
	case EVornicMaterialType::eVornicThinGlass:
		return TEXT("Glass");
	case EVornicMaterialType::eVornicMatte:
	case EVornicMaterialType::eVornicMetal:
	case EVornicMaterialType::eVornicShinyMetal:
	case EVornicMaterialType::eVornicPlastic:
		return ByOpacity(TEXT("MaskMaterial"), TEXT("GeneralMaterialTranslucent"), TEXT("GeneralMaterial"));
	case EVornicMaterialType::eVornicMetallicPaint:
		return ByOpacity(TEXT("M_NewMetallicPaintMasked"), TEXT("M_NewMetallicTranslucent"), TEXT("M_NewMetallicPaint"));
	case EVornicMaterialType::eVornicMirror:
		bTranslucent = bHasOpacityTexture || Alpha < 1.0f;
		if (!bTranslucent)
		{
			return bLegacyMirror ? TEXT("MirrorLegacy") : TEXT("Mirror");
		}
		return bLegacyMirror ? TEXT("MirrorLegacyTranslucent") : TEXT("MirrorTranslucent");
	case EVornicMaterialType::eVornicThinSSS:
		return TEXT("Subsurface");
	case EVornicMaterialType::eVornicEmitter:
		return bHasOpacityTexture ? TEXT("EmitterMask") : TEXT("Emitter");
	case EVornicMaterialType::eVornicWater:
		return TEXT("M_Water_Master");
	case EVornicMaterialType::eVornicOpenWater:
		return TEXT("M_OpenWater_Master_Inst");
	case EVornicMaterialType::eVornicVideo:
		return TEXT("VideoMaterial");
	default:
		return TEXT("Default");
	}
}

// The typed material model: names, masters and the shared parameters of each type.
#include "Materials/VornicMaterialUtils.h"

#include "Data/VornicData.h"
#include "Engine/Texture.h"
#include "Materials/Material.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialParams.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

using namespace VornicMaterialParams;

const TCHAR* const FVornicMaterialUtils::LEGACY_MIRROR_MASTER = TEXT("MirrorLegacy");

namespace
{
	using EType = EVornicMaterialType;

	// One row per type: its name, the masters when opaque, translucent and masked, and whether the
	// scene UI may edit its alpha.
	struct FTypeRow
	{
		const TCHAR* Name;
		const TCHAR* Opaque;
		const TCHAR* Translucent;
		const TCHAR* Masked;
		bool bAlphaEditable;
	};
	const FTypeRow TypeRows[] = {
		{TEXT("Default"), TEXT("Default"), TEXT("DefaultTranslucent"), TEXT("MaskMaterial"), true},
		{TEXT("Glass"), TEXT("Glass"), TEXT("Glass"), TEXT("Glass"), false},
		{TEXT("ThinGlass"), TEXT("Glass"), TEXT("Glass"), TEXT("Glass"), false},
		{TEXT("Matte"), TEXT("GeneralMaterial"), TEXT("GeneralMaterialTranslucent"), TEXT("MaskMaterial"), true},
		{TEXT("Metal"), TEXT("GeneralMaterial"), TEXT("GeneralMaterialTranslucent"), TEXT("MaskMaterial"), true},
		{TEXT("ShinyMetal"), TEXT("GeneralMaterial"), TEXT("GeneralMaterialTranslucent"), TEXT("MaskMaterial"), true},
		{TEXT("MetallicPaint"), TEXT("M_NewMetallicPaint"), TEXT("M_NewMetallicTranslucent"), TEXT("M_NewMetallicPaintMasked"), true},
		{TEXT("Mirror"), TEXT("Mirror"), TEXT("MirrorTranslucent"), TEXT("MirrorTranslucent"), true},
		{TEXT("Plastic"), TEXT("GeneralMaterial"), TEXT("GeneralMaterialTranslucent"), TEXT("MaskMaterial"), true},
		{TEXT("ThinSSS"), TEXT("Subsurface"), TEXT("Subsurface"), TEXT("Subsurface"), true},
		{TEXT("Velvet"), TEXT("Default"), TEXT("Default"), TEXT("Default"), false},
		{TEXT("Emitter"), TEXT("Emitter"), TEXT("Emitter"), TEXT("EmitterMask"), false},
		{TEXT("Water"), TEXT("M_Water_Master"), TEXT("M_Water_Master"), TEXT("M_Water_Master"), false},
		{TEXT("OpenWater"), TEXT("M_OpenWater_Master_Inst"), TEXT("M_OpenWater_Master_Inst"), TEXT("M_OpenWater_Master_Inst"), false},
		{TEXT("LightBake"), TEXT("Default"), TEXT("Default"), TEXT("Default"), true},
		{TEXT("Video"), TEXT("VideoMaterial"), TEXT("VideoMaterial"), TEXT("VideoMaterial"), false},
	};
	constexpr int32 NumTypes = UE_ARRAY_COUNT(TypeRows);

	const FTypeRow* RowOf(EType Type)
	{
		const int32 Index = static_cast<int32>(Type);
		return Index >= 0 && Index < NumTypes ? &TypeRows[Index] : nullptr;
	}

	// The plain masters and which of them have a clipping variant ("Water_Clipping" stands for the
	// two water masters).
	struct FMasterRow
	{
		const TCHAR* Name;
		bool bClipping;
	};
	const FMasterRow MasterRows[] = {
		{TEXT("Default"), true}, {TEXT("DefaultTranslucent"), true}, {TEXT("MaskMaterial"), true}, {TEXT("GeneralMaterial"), true},
		{TEXT("GeneralMaterialTranslucent"), true}, {TEXT("Glass"), true}, {TEXT("Mirror"), true}, {TEXT("MirrorTranslucent"), true},
		{TEXT("MirrorLegacy"), true}, {TEXT("MirrorLegacyTranslucent"), true}, {TEXT("Subsurface"), true}, {TEXT("Emitter"), true},
		{TEXT("EmitterMask"), true}, {TEXT("LightMapMaterial"), true}, {TEXT("LightMapMaterialTranslucent"), true},
		{TEXT("M_NewMetallicPaint"), false}, {TEXT("M_NewMetallicPaintMasked"), false}, {TEXT("M_NewMetallicTranslucent"), false},
		{TEXT("M_Water_Master"), false}, {TEXT("M_OpenWater_Master_Inst"), false}, {TEXT("VideoMaterial"), false},
	};

	bool IsLive(const UVornicBasicMaterial* Material) { return IsValid(Material); }
}

FString FVornicMaterialUtils::GetMaterialTypeName(EVornicMaterialType Type)
{
	const FTypeRow* Row = RowOf(Type);
	return Row ? FString(Row->Name) : FString();
}

EVornicMaterialType FVornicMaterialUtils::GetMaterialTypeFromName(const FString& Name)
{
	for (int32 Index = 0; Index < NumTypes && !Name.IsEmpty(); ++Index)
	{
		if (Name.Equals(TypeRows[Index].Name, ESearchCase::IgnoreCase))
		{
			return static_cast<EVornicMaterialType>(Index);
		}
	}
	return EVornicMaterialType::eVornicDefault;
}

FString FVornicMaterialUtils::GetMaterialParent(EVornicMaterialType Type, float Alpha, bool bMask, bool& bOutTranslucent, bool bLegacyMirror)
{
	// A not-a-number alpha compares false: opaque.
	bOutTranslucent = Alpha < 1.0f;
	const FTypeRow* Row = RowOf(Type);
	if (!Row)
	{
		return TEXT("Default");
	}
	if (Type == EType::eVornicMirror)
	{
		bOutTranslucent = bOutTranslucent || bMask;
		if (bLegacyMirror)
		{
			return bOutTranslucent ? TEXT("MirrorLegacyTranslucent") : TEXT("MirrorLegacy");
		}
		return bOutTranslucent ? Row->Translucent : Row->Opaque;
	}
	return bMask ? Row->Masked : (bOutTranslucent ? Row->Translucent : Row->Opaque);
}

const TArray<FString>& FVornicMaterialUtils::GetMasterMaterialNames()
{
	static const TArray<FString> Names = [] {
		TArray<FString> Out;
		for (const FMasterRow& Row : MasterRows)
		{
			Out.Add(Row.Name);
		}
		for (const FMasterRow& Row : MasterRows)
		{
			if (Row.bClipping)
			{
				Out.Add(FString(Row.Name) + TEXT("_Clipping"));
			}
		}
		Out.Add(TEXT("Water_Clipping"));
		return Out;
	}();
	return Names;
}

FString FVornicMaterialUtils::GetMasterMaterialPath(const FString& Name)
{
	const FString Folder = Name.EndsWith(TEXT("_Clipping")) ? TEXT("/Game/Material/ClippingMaterials/") : TEXT("/Game/Material/");
	return Folder + Name + TEXT(".") + Name;
}

bool FVornicMaterialUtils::IsLegacyMirror(const UMaterialInterface* Material)
{
	const UMaterialInterface* Current = Material;
	for (int32 Depth = 0; Current && Depth < 64; ++Depth)
	{
		const UMaterialInstance* Instance = Cast<const UMaterialInstance>(Current);
		if (!Instance)
		{
			return IsValid(Current) && Current->GetFName() == FName(LEGACY_MIRROR_MASTER);
		}
		Current = Instance->Parent.Get();
	}
	return false;
}

bool FVornicMaterialUtils::ReloadMaterialParent(UVornicBasicMaterial* Material, UVornicData* Data)
{
	if (!IsLive(Material) || !IsValid(Data))
	{
		return false;
	}
	const float Alpha = GetAlpha(Material);
	const bool bMask = Material->GetTextureOverride(TEXT("OpacityTexture")) != nullptr;
	bool bTranslucent = false;
	const FString Name = GetMaterialParent(Material->MaterialType, Alpha, bMask, bTranslucent, IsLegacyMirror(Material));
	UMaterialInterface* Master = Data->GetUnrealMaterial(Name);
	if (!Master || Master == Material->Parent.Get())
	{
		return false;
	}
	Material->ParentMaterialName = Name;
	Material->SetMaterialParent(Master);
	return true;
}

bool FVornicMaterialUtils::CanEditAlpha(const UVornicBasicMaterial* Material)
{
	if (!IsLive(Material))
	{
		return false;
	}
	const FTypeRow* Row = RowOf(Material->MaterialType);
	return Row ? Row->bAlphaEditable : true;
}

FLinearColor FVornicMaterialUtils::GetBaseColor(const UVornicBasicMaterial* Material)
{
	if (!IsLive(Material))
	{
		return FLinearColor(0, 0, 0, 1);
	}
	const EType Type = Material->MaterialType;
	const TCHAR* Name = (Type == EType::eVornicWater || Type == EType::eVornicOpenWater) ? TEXT("ColorA")
		: Type == EType::eVornicThinSSS ? TEXT("BaseColor") : TEXT("Color");
	FLinearColor Color = ReadVector(Material, Name, FLinearColor(0, 0, 0, 1));
	Color.A = 1.0f;
	return Color;
}

void FVornicMaterialUtils::SetBaseColor(UVornicBasicMaterial* Material, const FLinearColor& Color)
{
	if (!IsLive(Material))
	{
		return;
	}
	switch (Material->MaterialType)
	{
	case EType::eVornicDefault:
		Material->SetVectorParameterValue(TEXT("Color"), Color);
		Material->SetExtraParam(TEXT("Ambient"), FVariant(Color * 0.3f));
		break;
	case EType::eVornicThinSSS:
		Material->SetVectorParameterValue(TEXT("BaseColor"), Color);
		break;
	case EType::eVornicWater:
	case EType::eVornicOpenWater:
		Material->SetVectorParameterValue(TEXT("ColorA"), Color);
		break;
	case EType::eVornicVelvet:
		break;
	default:
		Material->SetVectorParameterValue(TEXT("Color"), Color);
		break;
	}
}

bool FVornicMaterialUtils::GetEmission(const UVornicBasicMaterial* Material, FLinearColor& Out)
{
	if (!IsLive(Material))
	{
		return false;
	}
	if (Material->MaterialType == EType::eVornicEmitter)
	{
		Out = ReadVector(Material, TEXT("Color"), Out);
		return true;
	}
	if (Material->MaterialType == EType::eVornicDefault)
	{
		Out = ReadVector(Material, TEXT("Emission"), Out);
		return true;
	}
	return false;
}

float FVornicMaterialUtils::GetAlpha(const UVornicBasicMaterial* Material)
{
	return IsLive(Material) ? ReadScalar(Material, TEXT("Alpha"), 1.0f) : 1.0f;
}

bool FVornicMaterialUtils::GetSpecular(const UVornicBasicMaterial* Material, float& Out)
{
	if (!IsLive(Material))
	{
		return false;
	}
	if (Material->MaterialType == EType::eVornicPlastic)
	{
		Out = ReadScalar(Material, TEXT("Specular"), Out);
		return true;
	}
	if (Material->MaterialType == EType::eVornicDefault)
	{
		Out = ReadVector(Material, TEXT("Specular"), FLinearColor::White).R;
		return true;
	}
	return false;
}

void FVornicMaterialUtils::SetSpecular(UVornicBasicMaterial* Material, float Value)
{
	if (!IsLive(Material))
	{
		return;
	}
	if (Material->MaterialType == EType::eVornicDefault)
	{
		Material->SetVectorParameterValue(TEXT("Specular"), FLinearColor(Value, Value, Value, 1.0f));
	}
	else if (Material->MaterialType == EType::eVornicPlastic)
	{
		Material->SetScalarParameterValue(TEXT("Specular"), Value);
		Material->SetExtraParam(TEXT("Eta"), FVariant(Value + 1.0f));
	}
}

bool FVornicMaterialUtils::GetRoughness(const UVornicBasicMaterial* Material, float& Out)
{
	if (!IsLive(Material))
	{
		return false;
	}
	switch (Material->MaterialType)
	{
	case EType::eVornicGlass:
	case EType::eVornicThinGlass:
	case EType::eVornicMetal:
	case EType::eVornicShinyMetal:
	case EType::eVornicPlastic:
	case EType::eVornicWater:
	case EType::eVornicOpenWater:
		Out = ReadScalar(Material, TEXT("Roughness"), Out);
		return true;
	case EType::eVornicDefault:
		Out = 1.0f - ReadScalar(Material, TEXT("Reflectivity"), 1.0f - Out);
		return true;
	default:
		return false;
	}
}

bool FVornicMaterialUtils::GetIOR(const UVornicBasicMaterial* Material, float& Out)
{
	if (!IsLive(Material) || (Material->MaterialType != EType::eVornicGlass && Material->MaterialType != EType::eVornicThinGlass))
	{
		return false;
	}
	Out = ReadScalar(Material, TEXT("IOR"), Out);
	return true;
}

void FVornicMaterialUtils::SetIOR(UVornicBasicMaterial* Material, float Value)
{
	if (!IsLive(Material))
	{
		return;
	}
	Material->SetScalarParameterValue(TEXT("IOR"), Value);
	if (Material->MaterialType == EType::eVornicGlass)
	{
		Material->SetExtraParam(TEXT("EtaOutside"), FVariant(Value));
		Material->SetExtraParam(TEXT("EtaInside"), FVariant(1.0f));
	}
}

bool FVornicMaterialUtils::HasRoughnessTexture(const UVornicBasicMaterial* Material)
{
	return IsLive(Material) && Material->GetTextureOverride(TEXT("RoughnessTexture")) != nullptr;
}

void FVornicMaterialUtils::CopyMaterialParams(UVornicBasicMaterial* Source, UVornicBasicMaterial* Target)
{
	if (!IsLive(Source) || !IsLive(Target))
	{
		return;
	}
	Target->SetMaterialParent(Source->Parent.Get());
	Target->MaterialType = Source->MaterialType;
	Target->CopyBasicMaterial(Source);
}

UVornicBasicMaterial* FVornicMaterialUtils::DuplicateMaterial(UVornicBasicMaterial* Source, UObject* Outer)
{
	if (!IsLive(Source) || !IsValid(Outer))
	{
		return nullptr;
	}
	// The copy has the source's class, parent and every parameter override; it starts unattached.
	UVornicBasicMaterial* Copy = NewObject<UVornicBasicMaterial>(Outer, Source->GetClass());
	if (!Copy)
	{
		return nullptr;
	}
	Copy->SetParentDirect(Source->Parent.Get());
	Copy->ScalarParameterValues = Source->ScalarParameterValues;
	Copy->VectorParameterValues = Source->VectorParameterValues;
	Copy->TextureParameterValues = Source->TextureParameterValues;
	Copy->LightMapTexture = Source->LightMapTexture;
	Copy->PreviewTexture = Source->PreviewTexture;
	Copy->ParentMaterialName = Source->ParentMaterialName;
	Copy->MaterialType = Source->MaterialType;
	Copy->ExtraParams = Source->ExtraParams;
	if (UVornicBakeBasicMaterial* Bake = Cast<UVornicBakeBasicMaterial>(Copy))
	{
		const UVornicBakeBasicMaterial* SourceBake = CastChecked<UVornicBakeBasicMaterial>(Source);
		Bake->RefBasicMaterial = SourceBake->RefBasicMaterial;
		Bake->WorldContextActor = SourceBake->WorldContextActor;
	}
	return Copy;
}

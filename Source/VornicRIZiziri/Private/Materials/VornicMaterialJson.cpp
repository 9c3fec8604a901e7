// The JSON form of a basic material: type, alpha and mask, one section of the type's own parameters
// and extra values, and the texture slots. Both ends of a late-join update run this code, so the
// form only has to agree with itself. The sections are one table: a row per key, read and written
// by its kind, plus a few per-type steps the reader adds.
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialParams.h"
#include "Materials/VornicMaterialUtils.h"

using namespace VornicMaterialParams;

namespace
{
	using EType = EVornicMaterialType;
	const FLinearColor Black(0, 0, 0, 1);

	enum class EKind : uint8
	{
		Scalar,		   // a number from/to the scalar Param
		Vector,		   // a colour from/to the vector Param
		ExtraFloat,	   // a number from/to the extra value of the key's name
		ExtraColor,	   // a colour from/to the extra value
		ExtraBool,	   // a boolean from/to the extra value
		RoughnessPair, // "RoughnessMap" (when the slot has a reference) and "Roughness"
		GlassAlpha,	   // written as 0.65, read into "Alpha"
		EmitterAlpha,  // written from "Alpha", the reader sets "Alpha" = 1
		Absorption,	   // written (SSSAmount - 0.5) * 2, read back * 0.5 + 0.5
		WaterPreset,   // "OpenWater" or "Pool"; decides the type on reading
	};

	struct FField
	{
		const TCHAR* Key;
		EKind Kind;
		const TCHAR* Param = nullptr;
	};

	// The reader's own steps of a section, after its keys were read.
	enum class EReadStep : uint8
	{
		None,
		Glass,		   // "IOR" = EtaOutside / max(EtaInside, 0.01)
		Matte,		   // "Metalic" 0, "Roughness" 1
		Metal,		   // "Metalic" 1
		ShinyMetal,	   // "Metalic" 1, "Roughness" 0.2
		MetallicPaint, // "Specular" = min(CoatEta - 1, 1)
		Plastic,	   // "Metalic" 0, "Specular" = min(Eta - 1, 1)
	};

	struct FSection
	{
		const TCHAR* Name;
		TArray<FField> Fields;
		EReadStep Step = EReadStep::None;
	};

	const FField LightDepthCap{TEXT("EnableLightDepthCap"), EKind::ExtraBool};

	const FSection DefaultSection{TEXT("DefaultMaterial"),
		{{TEXT("Diffuse"), EKind::Vector, TEXT("Color")}, {TEXT("Emission"), EKind::Vector, TEXT("Emission")},
			{TEXT("Specular"), EKind::Vector, TEXT("Specular")}, {TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")},
			{TEXT("Reflectivity"), EKind::Scalar, TEXT("Reflectivity")}, {TEXT("Ambient"), EKind::ExtraColor}, LightDepthCap}};
	const FSection GlassSection{TEXT("Glass"),
		{{TEXT("Alpha"), EKind::GlassAlpha}, {TEXT("Transmission"), EKind::Vector, TEXT("Color")}, {TEXT("Roughness"), EKind::Scalar, TEXT("Roughness")},
			{TEXT("EtaOutside"), EKind::ExtraFloat}, {TEXT("EtaInside"), EKind::ExtraFloat}, {TEXT("StrengthDispersion"), EKind::ExtraFloat},
			{TEXT("EnableDispersion"), EKind::ExtraBool}, LightDepthCap},
		EReadStep::Glass};
	const FSection ThinGlassSection{TEXT("ThinGlass"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("Transmission"), EKind::Vector, TEXT("Color")},
			{TEXT("Roughness"), EKind::Scalar, TEXT("Roughness")}, {TEXT("Eta"), EKind::Scalar, TEXT("IOR")}, LightDepthCap}};
	const FSection MatteSection{TEXT("Matte"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("Reflectance"), EKind::Vector, TEXT("Color")}, {TEXT("Sigma"), EKind::ExtraFloat},
			LightDepthCap},
		EReadStep::Matte};
	const FSection MetalSection{TEXT("Metal"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("Reflectance"), EKind::Vector, TEXT("Color")}, {TEXT("Roughness"), EKind::RoughnessPair},
			{TEXT("Eta"), EKind::ExtraColor}, {TEXT("K"), EKind::ExtraColor}, LightDepthCap},
		EReadStep::Metal};
	const FSection ShinyMetalSection{TEXT("ShinyMetal"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("ShadeColor"), EKind::Vector, TEXT("Color")}, {TEXT("GlitterColor"), EKind::ExtraColor},
			{TEXT("GlitterSpread"), EKind::ExtraFloat}, {TEXT("Eta"), EKind::ExtraFloat}, LightDepthCap},
		EReadStep::ShinyMetal};
	const FSection MetallicPaintSection{TEXT("MetallicPaint"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("BaseColor"), EKind::Vector, TEXT("Color")},
			{TEXT("CoatColor"), EKind::Vector, TEXT("CoatColor")}, {TEXT("FlakesColor"), EKind::Vector, TEXT("FlakesColor")},
			{TEXT("CoatThickness"), EKind::Scalar, TEXT("CoatThickness")}, {TEXT("FlakesScale"), EKind::Scalar, TEXT("FlakesScale")},
			{TEXT("FlakeColorPower"), EKind::Scalar, TEXT("FlakeColorPower")},
			{TEXT("FlakesDepthVariation"), EKind::Scalar, TEXT("FlakesDepthVariation")}, {TEXT("CoatEta"), EKind::ExtraFloat},
			{TEXT("FlakesAngleVariation"), EKind::ExtraFloat}, LightDepthCap},
		EReadStep::MetallicPaint};
	const FSection MirrorSection{TEXT("Mirror"), {{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("Reflectance"), EKind::Vector, TEXT("Color")}, LightDepthCap}};
	const FSection PlasticSection{TEXT("Plastic"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("PigmentColor"), EKind::Vector, TEXT("Color")}, {TEXT("Roughness"), EKind::RoughnessPair},
			{TEXT("ReflectionColor"), EKind::ExtraColor}, {TEXT("EnableFresnel"), EKind::ExtraBool}, {TEXT("Eta"), EKind::ExtraFloat}, LightDepthCap},
		EReadStep::Plastic};
	const FSection ThinSSSSection{TEXT("ThinSSS"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("Reflectance"), EKind::Vector, TEXT("BaseColor")},
			{TEXT("Translucence"), EKind::Vector, TEXT("SubsurfaceColor")}, {TEXT("ReflectionCoeffecient"), EKind::Scalar, TEXT("SSSReflection")},
			{TEXT("TransmissionCoeffecient"), EKind::Scalar, TEXT("SSSTransmition")}, {TEXT("AbsorptionCoeffecien"), EKind::Absorption},
			{TEXT("Sigma"), EKind::ExtraFloat}, LightDepthCap}};
	const FSection VelvetSection{TEXT("Velvet"),
		{{TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")}, {TEXT("Reflectance"), EKind::ExtraColor}, {TEXT("HorizonScatteringColor"), EKind::ExtraColor},
			{TEXT("BackScattering"), EKind::ExtraFloat}, {TEXT("HorizonScatteringFallOff"), EKind::ExtraFloat}, LightDepthCap}};
	const FSection EmitterSection{TEXT("Emitter"),
		{{TEXT("Alpha"), EKind::EmitterAlpha}, {TEXT("EmissionColor"), EKind::Vector, TEXT("Color")}, {TEXT("Strength"), EKind::Scalar, TEXT("Strength")},
			{TEXT("VisibleStrenth"), EKind::Scalar, TEXT("VisibleStrenth")}, LightDepthCap}};
	const FSection WaterSection{TEXT("Water"),
		{{TEXT("WaterPreset"), EKind::WaterPreset}, {TEXT("Color"), EKind::Vector, TEXT("ColorA")}, {TEXT("WaterDepth"), EKind::Scalar, TEXT("WaterDepth")},
			{TEXT("WaveSpeed"), EKind::Scalar, TEXT("WaveSpeed")}, {TEXT("WaveSize"), EKind::Scalar, TEXT("WaveSize")},
			{TEXT("Roughness"), EKind::Scalar, TEXT("Roughness")}, {TEXT("Alpha"), EKind::Scalar, TEXT("Alpha")},
			{TEXT("Turbidity"), EKind::Scalar, TEXT("Turbidity")}}};

	// The sections a type is written with, in order; none for LightBake, Video and unknown values.
	TArray<const FSection*> SectionsToWrite(EType Type)
	{
		switch (Type)
		{
		case EType::eVornicDefault: return {&DefaultSection};
		case EType::eVornicGlass: return {&GlassSection};
		case EType::eVornicThinGlass: return {&ThinGlassSection};
		case EType::eVornicMatte: return {&MatteSection};
		case EType::eVornicMetal: return {&MetalSection};
		case EType::eVornicShinyMetal: return {&ShinyMetalSection};
		case EType::eVornicMetallicPaint: return {&MetallicPaintSection};
		case EType::eVornicMirror: return {&MirrorSection};
		case EType::eVornicPlastic: return {&PlasticSection};
		case EType::eVornicThinSSS: return {&ThinSSSSection};
		case EType::eVornicVelvet: return {&DefaultSection, &VelvetSection};
		case EType::eVornicEmitter: return {&EmitterSection};
		case EType::eVornicWater:
		case EType::eVornicOpenWater: return {&WaterSection};
		default: return {};
		}
	}

	// The sections the reader needs: every other type is read as Default (and fails without its section).
	TArray<const FSection*> SectionsToRead(EType Type)
	{
		TArray<const FSection*> Sections = SectionsToWrite(Type);
		return Sections.IsEmpty() ? TArray<const FSection*>{&DefaultSection} : Sections;
	}

	FLinearColor ColorFromJson(const FJsonObject& Section, const TCHAR* Key)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (!Section.TryGetObjectField(Key, Object) || !Object || !Object->IsValid())
		{
			return Black;
		}
		double R = 0, G = 0, B = 0, A = 0;
		(*Object)->TryGetNumberField(TEXT("R"), R);
		(*Object)->TryGetNumberField(TEXT("G"), G);
		(*Object)->TryGetNumberField(TEXT("B"), B);
		(*Object)->TryGetNumberField(TEXT("A"), A);
		return FLinearColor(float(R), float(G), float(B), float(A));
	}

	float NumberFromJson(const FJsonObject& Section, const TCHAR* Key)
	{
		double Value = 0.0;
		Section.TryGetNumberField(Key, Value);
		return float(Value);
	}

	bool BoolFromJson(const FJsonObject& Section, const TCHAR* Key)
	{
		bool Value = false;
		Section.TryGetBoolField(Key, Value);
		return Value;
	}

	void WriteSection(FJsonObject& Json, const FSection& Section, const UVornicBasicMaterial* Material)
	{
		TSharedPtr<FJsonObject> Out = MakeShared<FJsonObject>();
		for (const FField& Field : Section.Fields)
		{
			switch (Field.Kind)
			{
			case EKind::Scalar:
				Out->SetNumberField(Field.Key, ReadScalar(Material, Field.Param, 0.0f));
				break;
			case EKind::Vector:
				Out->SetObjectField(Field.Key, FVornicMaterialUtils::ColorToJson(ReadVector(Material, Field.Param, Black)));
				break;
			case EKind::ExtraFloat:
				Out->SetNumberField(Field.Key, ExtraFloat(Material, Field.Key));
				break;
			case EKind::ExtraColor:
				Out->SetObjectField(Field.Key, FVornicMaterialUtils::GetColorParamEx(Field.Key, Material));
				break;
			case EKind::ExtraBool:
				Out->SetBoolField(Field.Key, ExtraBool(Material, Field.Key));
				break;
			case EKind::RoughnessPair:
				if (TSharedPtr<FJsonObject> Reference = FVornicMaterialUtils::GetTextureParam(TEXT("Roughness"), Material))
				{
					Out->SetObjectField(TEXT("RoughnessMap"), Reference);
				}
				Out->SetNumberField(TEXT("Roughness"), ReadScalar(Material, TEXT("Roughness"), 0.0f));
				break;
			case EKind::GlassAlpha:
				Out->SetNumberField(Field.Key, 0.65f);
				break;
			case EKind::EmitterAlpha:
				Out->SetNumberField(Field.Key, ReadScalar(Material, TEXT("Alpha"), 0.0f));
				break;
			case EKind::Absorption:
				Out->SetNumberField(Field.Key, (ReadScalar(Material, TEXT("SSSAmount"), 0.0f) - 0.5f) * 2.0f);
				break;
			case EKind::WaterPreset:
				Out->SetStringField(Field.Key, Material->MaterialType == EType::eVornicOpenWater ? TEXT("OpenWater") : TEXT("Pool"));
				break;
			}
		}
		Json.SetObjectField(Section.Name, Out);
	}

	// False when the section is missing.
	bool ReadSection(const FJsonObject& Json, const FSection& Section, UVornicBasicMaterial* Material, UVornicData* Data)
	{
		const TSharedPtr<FJsonObject>* Found = nullptr;
		if (!Json.TryGetObjectField(Section.Name, Found) || !Found || !Found->IsValid())
		{
			return false;
		}
		const FJsonObject& In = **Found;
		for (const FField& Field : Section.Fields)
		{
			switch (Field.Kind)
			{
			case EKind::Scalar:
			case EKind::GlassAlpha:
				Material->SetScalarParameterValue(Field.Param ? Field.Param : TEXT("Alpha"), NumberFromJson(In, Field.Key));
				break;
			case EKind::Vector:
				Material->SetVectorParameterValue(Field.Param, ColorFromJson(In, Field.Key));
				break;
			case EKind::ExtraFloat:
				Material->SetExtraParam(Field.Key, FVariant(NumberFromJson(In, Field.Key)));
				break;
			case EKind::ExtraColor:
				Material->SetExtraParam(Field.Key, FVariant(ColorFromJson(In, Field.Key)));
				break;
			case EKind::ExtraBool:
				Material->SetExtraParam(Field.Key, FVariant(BoolFromJson(In, Field.Key)));
				break;
			case EKind::RoughnessPair:
			{
				const TSharedPtr<FJsonObject>* Map = nullptr;
				if (In.TryGetObjectField(TEXT("RoughnessMap"), Map) && Map && Map->IsValid())
				{
					FVornicMaterialUtils::LoadTextureIntoMaterial(Material, *Map, TEXT("Roughness"), Data);
					Material->SetScalarParameterValue(TEXT("Roughness"), 1.0f);
				}
				else
				{
					Material->SetScalarParameterValue(TEXT("Roughness"), NumberFromJson(In, TEXT("Roughness")));
				}
				break;
			}
			case EKind::EmitterAlpha:
				Material->SetScalarParameterValue(TEXT("Alpha"), 1.0f);
				break;
			case EKind::Absorption:
				Material->SetScalarParameterValue(TEXT("SSSAmount"), NumberFromJson(In, Field.Key) * 0.5f + 0.5f);
				break;
			case EKind::WaterPreset:
			{
				FString Preset;
				In.TryGetStringField(Field.Key, Preset);
				Material->MaterialType = Preset.Equals(TEXT("OpenWater"), ESearchCase::IgnoreCase) ? EType::eVornicOpenWater : EType::eVornicWater;
				break;
			}
			}
		}
		switch (Section.Step)
		{
		case EReadStep::Glass:
			Material->SetScalarParameterValue(TEXT("IOR"), NumberFromJson(In, TEXT("EtaOutside")) / FMath::Max(NumberFromJson(In, TEXT("EtaInside")), 0.01f));
			break;
		case EReadStep::Matte:
			Material->SetScalarParameterValue(TEXT("Metalic"), 0.0f);
			Material->SetScalarParameterValue(TEXT("Roughness"), 1.0f);
			break;
		case EReadStep::Metal:
			Material->SetScalarParameterValue(TEXT("Metalic"), 1.0f);
			break;
		case EReadStep::ShinyMetal:
			Material->SetScalarParameterValue(TEXT("Metalic"), 1.0f);
			Material->SetScalarParameterValue(TEXT("Roughness"), 0.2f);
			break;
		case EReadStep::MetallicPaint:
			Material->SetScalarParameterValue(TEXT("Specular"), FMath::Min(NumberFromJson(In, TEXT("CoatEta")) - 1.0f, 1.0f));
			break;
		case EReadStep::Plastic:
			Material->SetScalarParameterValue(TEXT("Metalic"), 0.0f);
			Material->SetScalarParameterValue(TEXT("Specular"), FMath::Min(NumberFromJson(In, TEXT("Eta")) - 1.0f, 1.0f));
			break;
		case EReadStep::None:
			break;
		}
		return true;
	}
}

TSharedPtr<FJsonObject> FVornicMaterialUtils::ColorToJson(const FLinearColor& Color)
{
	TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetNumberField(TEXT("R"), Color.R);
	Object->SetNumberField(TEXT("G"), Color.G);
	Object->SetNumberField(TEXT("B"), Color.B);
	Object->SetNumberField(TEXT("A"), Color.A);
	return Object;
}

TSharedPtr<FJsonObject> FVornicMaterialUtils::GetColorParamEx(const FString& Name, const UVornicBasicMaterial* Material)
{
	return ColorToJson(ExtraColor(Material, *Name));
}

TSharedPtr<FJsonObject> FVornicMaterialUtils::ToJsonObject(const UVornicBasicMaterial* Material)
{
	if (!IsValid(Material))
	{
		return nullptr;
	}
	const float Alpha = ReadScalar(Material, TEXT("Alpha"), 1.0f);
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("MaterialType"), GetMaterialTypeName(Material->MaterialType));
	Json->SetStringField(TEXT("ParentMaterialName"), Material->ParentMaterialName);
	Json->SetNumberField(TEXT("Alpha"), Alpha);
	Json->SetBoolField(TEXT("HasOpacityTexture"), Material->GetTextureOverride(TEXT("OpacityTexture")) != nullptr);
	Json->SetBoolField(TEXT("IsTranslucent"), Alpha < 1.0f);
	for (const FSection* Section : SectionsToWrite(Material->MaterialType))
	{
		WriteSection(*Json, *Section, Material);
	}
	WriteTextures(Json, Material);
	return Json;
}

UVornicBasicMaterial* FVornicMaterialUtils::FromJsonObject(const TSharedPtr<FJsonObject>& Json, UVornicData* Data, UObject* Outer)
{
	if (!Json.IsValid() || !IsValid(Data) || !IsValid(Outer))
	{
		return nullptr;
	}
	FString TypeName;
	FString ParentName;
	Json->TryGetStringField(TEXT("MaterialType"), TypeName);
	Json->TryGetStringField(TEXT("ParentMaterialName"), ParentName);
	const EType Type = GetMaterialTypeFromName(TypeName);
	const bool bLegacy = ParentName.StartsWith(TEXT("MirrorLegacy"), ESearchCase::IgnoreCase);
	bool bMask = false;
	Json->TryGetBoolField(TEXT("HasOpacityTexture"), bMask);
	double Alpha = 0.0;
	Json->TryGetNumberField(TEXT("Alpha"), Alpha);
	bool bTranslucent = false;
	const FString Name = GetMaterialParent(Type, float(Alpha), bMask, bTranslucent, bLegacy);
	UMaterialInterface* Master = Data->GetUnrealMaterial(Name);
	if (!Master)
	{
		return nullptr;
	}
	UVornicBasicMaterial* Material = UVornicBasicMaterial::Create(Type, Master, Outer);
	Material->ParentMaterialName = Name;
	for (const FSection* Section : SectionsToRead(Type))
	{
		if (!ReadSection(*Json, *Section, Material, Data))
		{
			return nullptr;
		}
	}
	ReadTextures(Json, Material, Data);
	return Material;
}

// Materials: the material pass, general materials and their texture set, the specialised kinds mapped
// onto master materials and parameters, video materials; and render information.
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMemory.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "Section.pb.h"

using namespace VornicReaderConvert;

namespace
{
// Turns the material and render messages of a protobuf scene document into records created through
// the package manager. ProcessSceneGraphMaterials walks the materials: a video gets its own kind
// of record, the rest go through ProcessMaterial, which tries the reader for the held kind and
// falls back on the general data. A kind reader picks a master material through SetKind and fills
// scalar, vector and extra parameters. bTranslucent and Alpha travel back by reference, so
// ProcessMaterial writes the final Alpha and loads the textures afterwards. ProcessRenderInfo
// stands apart and fills one render record. Both paths use Version to choose between document
// fields and fixed values.
TAutoConsoleVariable<int32> CVarEmitterMipsMinFreeMB(TEXT("vornic.EmitterMips.MinFreeMB"), 1536,
	TEXT("Emitter (screen/instruction image) textures get mips only while at least this many MB of physical memory are free.\n"
		 "0: always; -1: never (the pre-2026 behaviour)."));

void AddVector(FVornicLoadedBasicMaterial* Material, const TCHAR* Name, const VornicProtoBuf::Color& Value)
{
	Material->VectorParams.Emplace(FName(Name), Color(Value));
}

void AddScalar(FVornicLoadedBasicMaterial* Material, const TCHAR* Name, double Value)
{
	Material->ScalarParams.Emplace(FName(Name), float(Value));
}

// Extra values go through SetExtraParam as variants and stay out of VectorParams and ScalarParams.
// A value that belongs in one of those two maps has to use AddVector or AddScalar instead.
void AddExtraColor(FVornicLoadedBasicMaterial* Material, const TCHAR* Name, const VornicProtoBuf::Color& Value)
{
	Material->SetExtraParam(Name, FVariant(Color(Value)));
}

// The variant holds a float, not the document's double. FVariant remembers its type, so code that
// takes the value out again must ask for a float.
void AddExtraFloat(FVornicLoadedBasicMaterial* Material, const TCHAR* Name, double Value)
{
	Material->SetExtraParam(Name, FVariant(float(Value)));
}

void AddExtraBool(FVornicLoadedBasicMaterial* Material, const TCHAR* Name, bool bValue)
{
	Material->SetExtraParam(Name, FVariant(bValue));
}

// True as soon as the document names an opacity texture, whether or not the file can be loaded.
// The master material is chosen from this answer before any texture is read.
bool HasOpacityTexture(const VornicProtoBuf::MaterialData& Data)
{
	return Data.has_textures() && Data.textures().has_opacitytexture();
}

// A kind reader reads only a record that holds its kind.
bool HoldsKind(const VornicProtoBuf::MaterialData& Data, VornicProtoBuf::MaterialData::SpecializedMaterialCase Kind)
{
	// Protobuf getters return a default instance for a kind that is not held, so reading the wrong
	// kind would not fail but quietly give zeros and empty colours. This test is what tells the
	// two apart.
	return Data.SpecializedMaterial_case() == Kind;
}

// The common head of a kind reader: alpha, type and master material.
void SetKind(FVornicLoadedBasicMaterial* Material, EVornicMaterialType Type, float InAlpha, bool bOpacity, bool& bTranslucent, float& Alpha,
	bool bLegacyMirror = false)
{
	// Handed back to ProcessMaterial, which uses it only when bTranslucent is true at the end.
	Alpha = InAlpha;
	Material->MaterialType = int32(Type);
	// bTranslucent is not assigned here: apart from water, which sets it itself, the kind readers
	// leave it to this call. bLegacyMirror is passed on only by the mirror reader and is false for
	// the other kinds.
	Material->ParentMaterialName = FVornicMaterialUtils::GetMaterialParent(Type, Alpha, bOpacity, bTranslucent, bLegacyMirror);
}
} // namespace

// Creates one record per material under the document's guid, so that nodes read later can find it
// by that guid. Each record is filled completely before FinishLoad is called on it.
void FVornicProtoSimReader::ProcessSceneGraphMaterials(const VornicProtoBuf::SceneGraph& Graph)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const int32 Count = Graph.materials_size();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Spreads the loop evenly over the span between the two progress stages. Count is at least
		// 1 whenever this line runs.
		SendProgressWithin(FProtoSimReaderProgress::LoadingMaterialsAndTextures, FProtoSimReaderProgress::LoadingTransforms, Index, Count);
		const VornicProtoBuf::Material& Source = Graph.materials(Index);
		const FVornicGUID Key = Manager.CreateGuid(Text(Source.guid()));
		const VornicProtoBuf::MaterialData& Data = Source.data();
		TSharedPtr<FVornicLoadedMaterial> Record;
		// Videos must be split off here, because ProcessSpecializedMaterial has no case for them
		// and would send them to the general data. A video record gets no BasicMaterial from this
		// pass.
		if (Data.SpecializedMaterial_case() == VornicProtoBuf::MaterialData::kVideo)
		{
			TSharedPtr<FVornicLoadedVideoMaterial> Video = Manager.CreateActorData<FVornicLoadedVideoMaterial>(Key);
			ProcessVideoMaterial(Video.Get(), Source);
			Record = Video;
		}
		else
		{
			Record = Manager.CreateActorData<FVornicLoadedMaterial>(Key);
			TSharedPtr<FVornicLoadedBasicMaterial> Basic = ProcessMaterial(Data);
			// ProcessMaterial returns its record unfinished, so it is finished here, before the
			// outer record that refers to it.
			Manager.FinishLoad(Basic);
			Record->BasicMaterial = Basic;
		}
		// Without physics data the three values keep the defaults of the record instead of being
		// overwritten with protobuf zeros.
		if (Source.has_data() && Data.has_physicsdata())
		{
			Record->Density = float(Data.physicsdata().density());
			Record->Restitution = float(Data.physicsdata().restitution());
			Record->Friction = float(Data.physicsdata().friction());
		}
		// Name and FinishLoad are shared by both branches, which is why ProcessVideoMaterial does
		// not finish its own record.
		Record->Name = Text(Data.name());
		Manager.FinishLoad(Record);
	}
}

// Builds the basic material in three steps: kind or general parameters, then the final Alpha, then
// the textures. The result is not null even when the document holds neither a known kind nor
// general data.
TSharedPtr<FVornicLoadedBasicMaterial> FVornicProtoSimReader::ProcessMaterial(const VornicProtoBuf::MaterialData& Data)
{
	bool bTranslucent = false;
	float Alpha = 0.0f;
	// Null means that no kind reader accepted the data. The kind readers that refuse do so before
	// SetKind, so bTranslucent and Alpha still have their starting values for the fallback.
	TSharedPtr<FVornicLoadedBasicMaterial> Result = ProcessSpecializedMaterial(Data, bTranslucent, Alpha);
	if (!Result)
	{
		// A fresh record is needed, since ProcessSpecializedMaterial has already removed the one
		// it tried. The return value of the next call is not used: without general data the record
		// simply keeps its defaults.
		Result = PackageManager->CreateObjectData<FVornicLoadedBasicMaterial>(FVornicGUID::InvalidGUID);
		ProcessDefaultMaterial(Result.Get(), Data, bTranslucent, Alpha);
	}
	// An opaque material gets 1 whatever alpha the document states: alpha 0.4 is written as 0.4
	// when bTranslucent is true and as 1.0 when it is false.
	Result->ScalarParams.Emplace(FName(TEXT("Alpha")), bTranslucent ? Alpha : 1.0f);
	// Has to follow the kind readers, because ProcessTextureData looks at MaterialType to decide
	// on mips. Without textures in the document this passes a default instance and loads nothing.
	ProcessTextureData(Result.Get(), Data.textures());
	return Result;
}

// Creates the record first and lets one kind reader fill it. A reader answers false when it cannot
// use the data, and the caller then gets null rather than a half-filled record.
TSharedPtr<FVornicLoadedBasicMaterial> FVornicProtoSimReader::ProcessSpecializedMaterial(const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	using VornicProtoBuf::MaterialData;
	TSharedPtr<FVornicLoadedBasicMaterial> Record = PackageManager->CreateObjectData<FVornicLoadedBasicMaterial>(FVornicGUID::InvalidGUID);
	bool bHandled = false;
	switch (Data.SpecializedMaterial_case())
	{
	case MaterialData::kMetal:
		bHandled = ProcessMetalMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kPlastic:
		bHandled = ProcessPlasticMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kMatte:
		bHandled = ProcessMatteMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kMetallicPaint:
		bHandled = ProcessMetallicPaintMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kShinyMetal:
		bHandled = ProcessShinyMetalMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kMirror:
		bHandled = ProcessMirrorMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kRoughDielectric:
	// Both dielectric kinds share one reader, which looks at the held kind again to tell them
	// apart.
	case MaterialData::kThinDielectric:
		bHandled = ProcessGlassMaterials(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kThinSSS:
		bHandled = ProcessThinSSSMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kEmitter:
		bHandled = ProcessEmitterMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kVelvet:
		bHandled = ProcessVelvetMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	case MaterialData::kWater:
		bHandled = ProcessWaterMaterial(Record.Get(), Data, bTranslucent, Alpha);
		break;
	// No kind set, or a kind without a case above, leaves bHandled false and so leads to the
	// general material.
	default:
		break;
	}
	if (!bHandled)
	{
		// The package manager made this record and has to be told to drop it. Otherwise an
		// unfinished record would stay behind next to the one ProcessMaterial creates for the same
		// material.
		PackageManager->RemoveUnfinished(Record);
		return nullptr;
	}
	return Record;
}

// Serves two callers: ProcessMaterial as the fallback and ProcessVelvetMaterial as its base. Only
// the velvet reader acts on a false result, which means there is no general data and nothing was
// written.
bool FVornicProtoSimReader::ProcessDefaultMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!Data.has_generaldata())
	{
		return false;
	}
	const VornicProtoBuf::GeneralMaterial& General = Data.generaldata();
	SetKind(Material, EVornicMaterialType::eVornicDefault, float(General.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), General.diffuse());
	AddVector(Material, TEXT("Emission"), General.emission());
	AddVector(Material, TEXT("Specular"), General.specular());
	AddScalar(Material, TEXT("Reflectivity"), General.reflectivity());
	AddExtraColor(Material, TEXT("Ambient"), General.ambient());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), General.enablelightdepthcap());
	return true;
}

// Loads up to four maps, each under its own slot name. The colour map is loaded as not linear,
// while bump, normal and opacity hold data rather than colours and are loaded as linear.
void FVornicProtoSimReader::ProcessTextureData(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::TextureData& Textures)
{
	if (Textures.has_diffusetexture())
	{
		// Mips are on for the colour map of each material type except emitters, where the console
		// variable and the free memory decide.
		bool bMips = true;
		if (Material->MaterialType == int32(EVornicMaterialType::eVornicEmitter))
		{
			const int32 MinFreeMB = CVarEmitterMipsMinFreeMB.GetValueOnAnyThread();
			// The shift by 20 turns bytes into whole megabytes, so 1610612736 bytes give 1536 and
			// just pass a limit of 1536. With 0 the comparison holds for any amount of memory. A
			// negative setting ends the test before the memory statistics are asked for.
			bMips = MinFreeMB >= 0 && int64(FPlatformMemory::GetStats().AvailablePhysical >> 20) >= MinFreeMB;
		}
		LoadTextureIntoMaterial(Material, Textures.diffusetexture(), TEXT("Diffuse"), false, false, bMips);
	}
	if (Textures.has_bumptexture())
	{
		LoadTextureIntoMaterial(Material, Textures.bumptexture(), TEXT("Bump"), true, false, true);
		// The strength belongs to the texture and is written only when the document names one.
		// NormalStrength below follows the same rule.
		AddScalar(Material, TEXT("BumpStrength"), Textures.bumpstrength());
	}
	if (Textures.has_normaltexture())
	{
		LoadTextureIntoMaterial(Material, Textures.normaltexture(), TEXT("Normal"), true, false, true);
		AddScalar(Material, TEXT("NormalStrength"), Textures.normalstrength());
	}
	if (Textures.has_opacitytexture())
	{
		LoadTextureIntoMaterial(Material, Textures.opacitytexture(), TEXT("Opacity"), true, true, true);
	}
}

// Writes a texture and its placement under names built from Slot: "Diffuse" gives DiffuseTexture,
// DiffuseOffsetU, DiffuseOffsetV, DiffuseScaleU and DiffuseScaleV. A new slot therefore needs a
// master material with parameters named in this pattern.
void FVornicProtoSimReader::LoadTextureIntoMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::Texture& Texture, const FString& Slot,
	bool bLinear, bool bOpacity, bool bMips)
{
	// The last two flags change places here: this method takes bOpacity before bMips, while
	// LoadOrGetTexture is given bMips first. Both are bools, so the compiler would not notice a
	// mix-up.
	const FVornicLoadedTexturePtr Record = PackageManager->LoadOrGetTexture(FileDirectory, Text(Texture.file()), bLinear, bMips, bOpacity);
	if (!Record)
	{
		// A texture that gives no record adds none of its parameters, so the material does not
		// refer to a missing map.
		return;
	}
	Material->TextureParams.Emplace(FName(*(Slot + TEXT("Texture"))), Record);
	Material->ScalarParams.Emplace(FName(*(Slot + TEXT("OffsetU"))), float(Texture.offset().u()));
	Material->ScalarParams.Emplace(FName(*(Slot + TEXT("OffsetV"))), float(Texture.offset().v()));
	Material->ScalarParams.Emplace(FName(*(Slot + TEXT("ScaleU"))), float(Texture.scale().u()));
	Material->ScalarParams.Emplace(FName(*(Slot + TEXT("ScaleV"))), float(Texture.scale().v()));
	if (bOpacity)
	{
		// Tells the material whether the alpha of the opacity map varies at all. Only the opacity
		// slot reaches this, so the scalar is absent for materials without such a map.
		AddScalar(Material, TEXT("HasAlphaChannel"), Record->bHasAlphaVariation ? 1.0 : 0.0);
	}
}

namespace
{
// Roughness from a map when the kind has one (then the scalar is 1), else from the value.
template <typename KindType>
void AddRoughness(FVornicProtoSimReader& Reader, FVornicLoadedBasicMaterial* Material, const KindType& Kind)
{
	// KindType can be any message with roughnessmap and roughness fields; metal and plastic use
	// it. The map is loaded as linear with mips under the slot name "Roughness", and the
	// document's plain roughness value is then not read.
	if (Kind.has_roughnessmap())
	{
		Reader.LoadTextureIntoMaterial(Material, Kind.roughnessmap(), TEXT("Roughness"), true, false, true);
		AddScalar(Material, TEXT("Roughness"), 1.0);
	}
	else
	{
		AddScalar(Material, TEXT("Roughness"), Kind.roughness());
	}
}

// Maps a refraction index to the Specular parameter by its distance from 1, capped at 1: an eta of
// 1.5 gives 0.5, and 2.4 gives 1.0 instead of 1.4. Plastic and metallic paint use it.
float SpecularOfEta(double Eta)
{
	return FMath::Min(1.0f, float(Eta - 1.0));
}
} // namespace

bool FVornicProtoSimReader::ProcessMetalMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kMetal))
	{
		return false;
	}
	const VornicProtoBuf::MetalMaterial& M = Data.metal();
	SetKind(Material, EVornicMaterialType::eVornicMetal, float(M.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), M.reflectance());
	// The spelling of this name is a lookup key shared by the kind readers that set it. Changing
	// it in one place would separate that kind from the others and from the parameter it is meant
	// for.
	AddScalar(Material, TEXT("Metalic"), 1.0);
	AddRoughness(*this, Material, M);
	// Eta and K are colours for a metal, one value per channel, and are kept only as extras; no
	// scalar is derived from them here.
	AddExtraColor(Material, TEXT("Eta"), M.eta());
	AddExtraColor(Material, TEXT("K"), M.k());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), M.enablelightdepthcap());
	return true;
}

bool FVornicProtoSimReader::ProcessPlasticMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kPlastic))
	{
		return false;
	}
	const VornicProtoBuf::PlasticMaterial& P = Data.plastic();
	SetKind(Material, EVornicMaterialType::eVornicPlastic, float(P.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), P.pigmentcolor());
	AddScalar(Material, TEXT("Metalic"), 0.0);
	AddRoughness(*this, Material, P);
	Material->ScalarParams.Emplace(FName(TEXT("Specular")), SpecularOfEta(P.eta()));
	AddExtraColor(Material, TEXT("ReflectionColor"), P.reflectioncolor());
	AddExtraBool(Material, TEXT("EnableFresnel"), P.enablefresnel());
	// Under the same extra name, plastic and shiny metal store a float where metal stores a
	// colour. Code that reads "Eta" back has to check the material type first.
	AddExtraFloat(Material, TEXT("Eta"), P.eta());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), P.enablelightdepthcap());
	return true;
}

bool FVornicProtoSimReader::ProcessMatteMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kMatte))
	{
		return false;
	}
	const VornicProtoBuf::MatteMaterial& M = Data.matte();
	SetKind(Material, EVornicMaterialType::eVornicMatte, float(M.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), M.reflectance());
	AddScalar(Material, TEXT("Metalic"), 0.0);
	// Matte has a fixed roughness, so its reader does not go through AddRoughness. Sigma is kept
	// only as an extra.
	AddScalar(Material, TEXT("Roughness"), 1.0);
	AddExtraFloat(Material, TEXT("Sigma"), M.sigma());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), M.enablelightdepthcap());
	return true;
}

bool FVornicProtoSimReader::ProcessMetallicPaintMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kMetallicPaint))
	{
		return false;
	}
	const VornicProtoBuf::MetallicPaintMaterial& M = Data.metallicpaint();
	SetKind(Material, EVornicMaterialType::eVornicMetallicPaint, float(M.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), M.basecolor());
	AddVector(Material, TEXT("CoatColor"), M.coatcolor());
	AddVector(Material, TEXT("FlakesColor"), M.flakescolor());
	AddScalar(Material, TEXT("CoatThickness"), M.coatthickness());
	// The coat's refraction index is written twice: here as the derived specular value and below,
	// unchanged, as the extra CoatEta. The extra is needed because the cap at 1 makes the derived
	// value impossible to turn back for an eta above 2.
	Material->ScalarParams.Emplace(FName(TEXT("Specular")), SpecularOfEta(M.coateta()));
	// The flake values are passed on without scaling, but under other names than in the document:
	// the size becomes FlakesScale and the coverage becomes FlakeColorPower.
	AddScalar(Material, TEXT("FlakesScale"), M.flakessize());
	AddScalar(Material, TEXT("FlakeColorPower"), M.flakescoverage());
	AddScalar(Material, TEXT("FlakesDepthVariation"), M.flakesdepthvariation());
	AddExtraFloat(Material, TEXT("CoatEta"), M.coateta());
	AddExtraFloat(Material, TEXT("FlakesAngleVariation"), M.flakesanglevariation());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), M.enablelightdepthcap());
	return true;
}

bool FVornicProtoSimReader::ProcessShinyMetalMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kShinyMetal))
	{
		return false;
	}
	const VornicProtoBuf::ShinyMetalMaterial& M = Data.shinymetal();
	SetKind(Material, EVornicMaterialType::eVornicShinyMetal, float(M.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), M.shadecolor());
	AddExtraColor(Material, TEXT("GlitterColor"), M.glittercolor());
	AddExtraFloat(Material, TEXT("GlitterSpread"), M.glitterspread());
	AddExtraFloat(Material, TEXT("Eta"), M.eta());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), M.enablelightdepthcap());
	AddScalar(Material, TEXT("Metalic"), 1.0);
	// A fixed value for each shiny metal. The document's glitter settings do not change it; they
	// are kept as extras.
	AddScalar(Material, TEXT("Roughness"), 0.2);
	return true;
}

bool FVornicProtoSimReader::ProcessMirrorMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kMirror))
	{
		return false;
	}
	const VornicProtoBuf::MirrorMaterial& M = Data.mirror();
	// The only kind whose master material depends on the document's version: below 160005 the
	// legacy mirror is asked for.
	SetKind(Material, EVornicMaterialType::eVornicMirror, float(M.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha, Version < 160005);
	AddVector(Material, TEXT("Color"), M.reflectance());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), M.enablelightdepthcap());
	return true;
}

// Handles two kinds and so tests the held kind itself instead of using HoldsKind once. Both end in
// Color, Roughness and IOR, but take them from different fields.
bool FVornicProtoSimReader::ProcessGlassMaterials(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (Data.SpecializedMaterial_case() == VornicProtoBuf::MaterialData::kRoughDielectric)
	{
		const VornicProtoBuf::RoughDielectricMaterial& G = Data.roughdielectric();
		// Rough glass uses a fixed alpha of 0.65 and does not take one from the document, unlike
		// thin glass below.
		SetKind(Material, EVornicMaterialType::eVornicGlass, 0.65f, HasOpacityTexture(Data), bTranslucent, Alpha);
		AddVector(Material, TEXT("Color"), G.transmission());
		AddScalar(Material, TEXT("Roughness"), G.roughness());
		// The ratio of the outside to the inside index: 1.5 over 1.0 gives 1.5. The floor of 0.01
		// prevents a division by zero when the inside index is unset, so 1.5 over 0 gives 150. The
		// two indices are kept as extras, since the ratio alone does not give them back.
		AddScalar(Material, TEXT("IOR"), G.etaoutside() / FMath::Max(G.etainside(), 0.01));
		AddExtraFloat(Material, TEXT("EtaOutside"), G.etaoutside());
		AddExtraFloat(Material, TEXT("EtaInside"), G.etainside());
		AddExtraFloat(Material, TEXT("StrengthDispersion"), G.strengthdispersion());
		AddExtraBool(Material, TEXT("EnableDispersion"), G.enabledispersion());
		AddExtraBool(Material, TEXT("EnableLightDepthCap"), G.enablelightdepthcap());
		return true;
	}
	if (Data.SpecializedMaterial_case() == VornicProtoBuf::MaterialData::kThinDielectric)
	{
		const VornicProtoBuf::ThinDielectricMaterial& G = Data.thindielectric();
		SetKind(Material, EVornicMaterialType::eVornicThinGlass, float(G.alpha()), HasOpacityTexture(Data), bTranslucent, Alpha);
		AddVector(Material, TEXT("Color"), G.transmission());
		// Thin glass feeds its thickness into the Roughness parameter, and its single eta is used
		// directly as IOR.
		AddScalar(Material, TEXT("Roughness"), G.thickness());
		AddScalar(Material, TEXT("IOR"), G.eta());
		AddExtraBool(Material, TEXT("EnableLightDepthCap"), G.enablelightdepthcap());
		return true;
	}
	return false;
}

bool FVornicProtoSimReader::ProcessThinSSSMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kThinSSS))
	{
		return false;
	}
	const VornicProtoBuf::ThinSSSMaterial& S = Data.thinsss();
	// Passes false for the opacity texture, so a document that names one does not affect the
	// choice of the master material. ProcessTextureData still loads the map later.
	SetKind(Material, EVornicMaterialType::eVornicThinSSS, float(S.alpha()), false, bTranslucent, Alpha);
	AddVector(Material, TEXT("BaseColor"), S.reflectance());
	AddVector(Material, TEXT("SubsurfaceColor"), S.translucence());
	AddScalar(Material, TEXT("SSSReflection"), S.reflectioncoeffecient());
	AddScalar(Material, TEXT("SSSTransmition"), S.transmissioncoeffecient());
	// Moves a coefficient from the range -1 to 1 into the range 0 to 1: -1 gives 0, 0 gives 0.5
	// and 1 gives 1. Values outside that range are not clamped.
	AddScalar(Material, TEXT("SSSAmount"), S.absorptioncoeffecient() * 0.5 + 0.5);
	AddExtraFloat(Material, TEXT("Sigma"), S.sigma());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), S.enablelightdepthcap());
	return true;
}

bool FVornicProtoSimReader::ProcessEmitterMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kEmitter))
	{
		return false;
	}
	const VornicProtoBuf::EmitterMaterial& E = Data.emitter();
	// The type set here is also what makes ProcessTextureData apply the memory test to the diffuse
	// map. Alpha is fixed at 1, as an emitter states none that is read here.
	SetKind(Material, EVornicMaterialType::eVornicEmitter, 1.0f, HasOpacityTexture(Data), bTranslucent, Alpha);
	AddVector(Material, TEXT("Color"), E.emissioncolor());
	AddScalar(Material, TEXT("VisibleStrenth"), E.visiblestrength());
	AddScalar(Material, TEXT("Strength"), E.strength());
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), E.enablelightdepthcap());
	return true;
}

// Velvet is a general material with extras on top, so it needs general data as well as its own.
// Without general data it returns false, and the record is dropped before anything was written to
// it.
bool FVornicProtoSimReader::ProcessVelvetMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kVelvet))
	{
		return false;
	}
	if (!ProcessDefaultMaterial(Material, Data, bTranslucent, Alpha))
	{
		return false;
	}
	const VornicProtoBuf::VelvetMaterial& V = Data.velvet();
	// Must come after ProcessDefaultMaterial, which sets the type to eVornicDefault. Only the type
	// changes: ParentMaterialName stays the one chosen for the default type.
	Material->MaterialType = int32(EVornicMaterialType::eVornicVelvet);
	AddExtraColor(Material, TEXT("Reflectance"), V.reflectance());
	AddExtraColor(Material, TEXT("HorizonScatteringColor"), V.horizonscatteringcolor());
	AddExtraFloat(Material, TEXT("BackScattering"), V.backscattering());
	AddExtraFloat(Material, TEXT("HorizonScatteringFallOff"), V.horizonscatteringfalloff());
	// ProcessDefaultMaterial has already set this extra from the general data; the velvet's own
	// flag is set after it.
	AddExtraBool(Material, TEXT("EnableLightDepthCap"), V.enablelightdepthcap());
	return true;
}

bool FVornicProtoSimReader::ProcessWaterMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha)
{
	if (!HoldsKind(Data, VornicProtoBuf::MaterialData::kWater))
	{
		return false;
	}
	const VornicProtoBuf::WaterMaterial& W = Data.water();
	// The preset is compared exactly, including case. An empty or unknown preset gives ordinary
	// water.
	const EVornicMaterialType Type = W.waterpreset() == "OpenWater" ? EVornicMaterialType::eVornicOpenWater : EVornicMaterialType::eVornicWater;
	SetKind(Material, Type, 1.0f, false, bTranslucent, Alpha);
	AddVector(Material, TEXT("ColorA"), W.color());
	AddScalar(Material, TEXT("WaterDepth"), W.waterdepth());
	AddScalar(Material, TEXT("WaveSpeed"), W.wavespeed());
	// Documents below 10322 get a fixed turbidity and no Roughness or WaveSize, so those two are
	// left at whatever the master material defines.
	if (Version >= 10322)
	{
		AddScalar(Material, TEXT("Roughness"), W.waveroughness());
		AddScalar(Material, TEXT("WaveSize"), W.wavesize());
		AddScalar(Material, TEXT("Turbidity"), W.waterturbidity());
	}
	else
	{
		AddScalar(Material, TEXT("Turbidity"), 2.5);
	}
	// Set after SetKind, which passes bTranslucent on and could otherwise leave another value in
	// it. With both lines ProcessMaterial writes an Alpha of 1.
	bTranslucent = true;
	Alpha = 1.0f;
	return true;
}

// Fills a record that the caller created and will finish. When the video is to play at scene
// start, it also creates an event system with one event and one response, as if the document had
// contained them.
void FVornicProtoSimReader::ProcessVideoMaterial(FVornicLoadedVideoMaterial* Record, const VornicProtoBuf::Material& Material)
{
	const VornicProtoBuf::MaterialData& Data = Material.data();
	if (Data.SpecializedMaterial_case() != VornicProtoBuf::MaterialData::kVideo)
	{
		return;
	}
	FVornicReaderPackageManager& Manager = *PackageManager;
	const VornicProtoBuf::VideoMaterial& V = Data.video();
	bool bUnused = false;
	// The signature needs a variable for translucency, but nothing reads the result for a video.
	Record->ParentMaterialName = FVornicMaterialUtils::GetMaterialParent(EVornicMaterialType::eVornicVideo, 1.0f, false, bUnused, false);
	const FString Name = Text(V.filename());
	// A stream only when the text is an http or https address; any other name is a file in the
	// document's folder.
	if (Name.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Name.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
	{
		Record->VideoPath = Name;
	}
	else
	{
		FVornicReaderPackageManager::ResolveInside(FileDirectory, Name, Record->VideoPath);
	}
	Record->bLoop = V.loop();
	Record->OriginalMaterialGUID = Manager.CreateGuid(Text(V.originalmaterialguid()));
	Record->bMute = V.mute();
	Record->bNotInteractive = V.notinteractive();
	Record->bPlayOnStart = V.playonstart();
	// Documents below 10208 are given fixed sound settings: type 0, a range of 20 and no
	// occlusion. From 10208 on, type 1 stands for 2D sound and 0 for each other kind.
	if (Version >= 10208)
	{
		Record->SoundType = V.type() == VornicProtoBuf::VideoMaterial::eSoundType_2D ? 1 : 0;
		Record->Range = float(V.range());
		Record->bEnableOcclusion = V.enableocclusion();
	}
	else
	{
		Record->SoundType = 0;
		Record->Range = 20.0f;
		Record->bEnableOcclusion = false;
	}
	// Everything the video itself needs has been written by now; what follows concerns only
	// playing at the start.
	if (!Record->bPlayOnStart)
	{
		return;
	}
	// Scene start plays this video, through the same machinery as a scene-logic response.
	TSharedPtr<FVornicEventResponseSystem> System = Manager.CreateObjectData<FVornicEventResponseSystem>(FVornicGUID::InvalidGUID);
	TSharedPtr<FVornicLoadedEvent> Event = Manager.CreateObjectData<FVornicLoadedEvent>(FVornicGUID::InvalidGUID);
	TSharedPtr<FVornicLoadedResponse> Response = Manager.CreateObjectData<FVornicLoadedResponse>(FVornicGUID::InvalidGUID);
	// The document has no guids for this system, so new ones are generated. They differ on each
	// load and cannot be used to find the system again.
	System->GroupGUID = Manager.GenGuid();
	System->SystemGUID = Manager.GenGuid();
	System->Name = TEXT("FakeSystem:VideoPlayOnStart");
	System->bEnabled = true;
	Event->EventType = 2;
	Response->ResponseType = 13;
	// The response refers to the video by the guid text of the material message, the same text the
	// caller turned into the record's key.
	Response->Params.Add(TEXT("VideoMaterialGUID"), FVariant(Text(Material.guid())));
	Response->Params.Add(TEXT("Time"), FVariant(0.0));
	Response->Params.Add(TEXT("ActionType"), FVariant(FString(TEXT("Play"))));
	// Event and response are each finished before they are attached, and the system comes last,
	// once it holds both.
	Manager.FinishLoad(Event);
	System->Event = Event;
	Manager.FinishLoad(Response);
	System->Responses.Add(Response);
	Manager.FinishLoad(System);
}

// Fills the record from two independent parts: the VR settings, if present, and then the
// specialised settings. Fields a document's version does not know get fixed values, so that
// protobuf zeros are not taken for real settings.
TSharedPtr<FVornicLoadedRenderInfo> FVornicProtoSimReader::ProcessRenderInfo(const VornicProtoBuf::RenderInfo& Info)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	TSharedPtr<FVornicLoadedRenderInfo> Record = Manager.CreateObjectData<FVornicLoadedRenderInfo>(FVornicGUID::InvalidGUID);
	FVornicRenderInfo& R = Record->RenderInfo;
	R.ReadTextures = MakeShared<FRenderInfoReadTextures>();
	const int32 V = Version;
	if (Info.has_vrinfo())
	{
		const VornicProtoBuf::VRRenderInfo& VR = Info.vrinfo();
		R.LOD1ScreenSize = float(VR.lod1screensize());
		R.LOD2ScreenSize = float(VR.lod2screensize());
		R.LOD3ScreenSize = float(VR.lod3screensize());
		// Distances are scaled by 100, so a stated 5 becomes 500. The screen sizes above are
		// ratios of another sort and are not scaled.
		R.LOD1Distance = float(VR.lod1distance() * 100.0);
		R.LOD2Distance = float(VR.lod2distance() * 100.0);
		R.LOD3Distance = float(VR.lod3distance() * 100.0);
		R.bLOD3Disabled = VR.islod3disabled();
		R.bFogEnabled = VR.enablefog();
		R.FogDensity = VR.fogdensity();
		R.FogStartDistance = VR.fogstartdistance() * 100.0;
		R.FogColor = Color(VR.fogcolor());
		// When lightmaps are not in use the strength is held at 1, whatever the document says.
		R.LightMapStrength = bUseLightMapForOptimization ? float(VR.lightmapstrength()) : 1.0f;
		R.bNightMode = VR.nightmode();
		R.ShadowQualityLevel = VR.shadowqualitylevel();
		R.CornerShadingLevel = VR.cornershadinglevel();
		R.bHighlightBehindObjects = VR.highlightbehindobjects();
		// Centres a setting of 0 to 1 around zero and widens it: 0 gives -2, 0.5 gives 0 and 1
		// gives 2. Documents below 10327 get no offset.
		R.ExposureOffset = V >= 10327 ? (VR.exposureoffset() - 0.5f) * 4.0f : 0.0f;
		R.MessageBoxesScale = V >= 10207 ? float(VR.messageboxesscale()) : 1.0f;
		R.bEnableHighlight = V >= 10307 ? VR.highlightenabled() : true;
		R.StandaloneBrightnessFactor = V >= 10324 ? float(VR.brightnessfactoronstandalonedevices()) : 1.0f;
		R.VoiceCommunication = V >= 10325 ? VR.voicecommunication() : 0;
		R.bEnableInteractionInitially = V >= 10326 && VR.collaborationinteractionenabled();
		// Three ranges of versions: from 10327 the document's value, below 10321 a fixed 1.4, and
		// from 10321 to 10326 a neutral 1.0. Saturation follows the same steps.
		R.Contrast = V >= 10327 ? VR.contrast() : (V < 10321 ? 1.4f : 1.0f);
		R.Saturation = V >= 10327 ? VR.saturation() : (V < 10321 ? 1.4f : 1.0f);
		R.Temperature = V >= 10327 ? VR.temperature() : 0.3704f;
		R.Tint = V >= 10327 ? VR.tint() : 0.0f;
		R.GrabbableSequenceHelperThickness = V >= 160001 ? float(VR.grabbablesequencetrackemphasis()) : 0.75f;
		// On only below 10321, the same versions that get the fixed 1.4 for contrast and
		// saturation. The two limits have to move together.
		R.bEnableColorGrading = V < 10321;
		// Changes the member itself and not a copy, so later uses of FileDirectory see the
		// normalised form too. It happens only when the document has VR settings.
		FPaths::NormalizeFilename(FileDirectory);
		if (VR.has_environmentcubemap())
		{
			const VornicProtoBuf::TextureCube& Cube = VR.environmentcubemap();
			// The order matters, because the paths are passed on by position. The negative Y face
			// comes before the positive one, unlike the X and Z pairs.
			const std::string* Faces[6] = {&Cube.posx(), &Cube.negx(), &Cube.negy(), &Cube.posy(), &Cube.posz(), &Cube.negz()};
			bool bAllInside = true;
			for (const std::string* Face : Faces)
			{
				FString Path;
				// The compound assignment still resolves the remaining faces after one has failed,
				// so HDRTextureFiles receives six entries in face order either way.
				bAllInside &= FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(*Face), Path);
				R.HDRTextureFiles.Add(Path);
			}
			// The cube is loaded only if all six faces lie inside the document's folder; one face
			// outside is enough to leave HDRTextureCubePath unset.
			if (const FVornicLoadedTexturePtr CubeRecord = bAllInside ? Manager.LoadOrGetTextureCube(R.HDRTextureFiles, false) : nullptr)
			{
				R.ReadTextures->HDRTextureCubePath = CubeRecord->FilePath;
			}
		}
	}
	// Without this kind of settings the record is returned with only the VR part filled in.
	if (Info.SpecializedRenderInfo_case() != VornicProtoBuf::RenderInfo::kDravikInfo)
	{
		return Record;
	}
	const VornicProtoBuf::DravikRenderInfo& D = Info.dravikinfo();
	R.SolarHorizontalAngle = float(D.solarhorizontalangle());
	R.SolarElevation = float(D.solarelevation());
	// The stated strength is squared: 0.5 gives 0.25 and 2 gives 4. The sun strength below is used
	// as it stands.
	R.SkyStrength = float(D.skystrength() * D.skystrength());
	R.SunStrength = float(D.sunstrength());
	// Optional colours are copied only when present. Otherwise the default of the render info
	// would be replaced by an empty colour.
	if (D.has_sunalbedo())
	{
		R.SunAlbedo = Color(D.sunalbedo());
	}
	R.BackgroundType = int32(D.backgroundtype());
	R.BackplateType = int32(D.backplatetype());
	R.EnvironmentBrightness = float(D.brightness());
	// Converts degrees to radians: 90 becomes about 1.5708.
	R.EnvironmentAngle = float(D.environmentangle()) * 3.1415927f / 180.0f;
	if (D.has_environmentcolor())
	{
		R.EnvironmentColor = Color(D.environmentcolor());
	}
	if (D.has_backgroundtexture())
	{
		if (const FVornicLoadedTexturePtr Background = Manager.LoadOrGetTexture(FileDirectory, Text(D.backgroundtexture().file()), false, true, false))
		{
			R.ReadTextures->BackgroundTexturePath = Background->FilePath;
		}
	}
	if (D.has_backgroundcolor())
	{
		R.BackgroundColor = Color(D.backgroundcolor());
	}
	// Colour and brightness of the sphere are read only together with its texture; without one,
	// both keep their defaults.
	if (D.has_sphericaltexture())
	{
		if (const FVornicLoadedTexturePtr Spherical = Manager.LoadOrGetTexture(FileDirectory, Text(D.sphericaltexture().file()), false, true, false))
		{
			R.ReadTextures->SphericalTexturePath = Spherical->FilePath;
		}
		if (D.has_sphericalcolor())
		{
			R.SphericalColor = Color(D.sphericalcolor());
		}
		R.SphericalBrightness = float(D.sphericalbrightness());
	}
	if (!D.hdrtexture().empty())
	{
		// Only the path is resolved here. This image is not loaded through the package manager,
		// unlike the background and spherical textures above.
		FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(D.hdrtexture()), R.SphericalTextureFile);
	}
	return Record;
}

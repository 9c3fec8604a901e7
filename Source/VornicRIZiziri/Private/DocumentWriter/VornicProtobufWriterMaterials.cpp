// The material writer: each material actor once, its basic material's type as the matching
// specialised record with its parameters, the texture slots (textures made at run time saved as PNG
// files into the resource folder) and the physical values; a video material as its video record,
// after the material it replaced.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Data/VornicData.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Engine/Texture2D.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialParams.h"
#include "Materials/VornicVideoMaterial.h"
#include "Misc/Guid.h"
#include "Section.pb.h"

using VornicWriterConvert::ToUtf8;
using VornicWriterConvert::WriteColor;

namespace
{
	// The four sources of a material field.
	struct FParams
	{
		// Borrowed for the length of one call and not checked here, so it must point to a material
		// before any reader below is used.
		const UVornicBasicMaterial* M;
		// The lookup is by name, and a parameter that is not found reads as 0, so a misspelt name
		// shows up as a zero in the document and not as an error.
		double Scalar(const TCHAR* Name) const { return double(VornicMaterialParams::ReadScalar(M, Name, 0.0f)); }
		// A missing vector reads as opaque black. Callers pass a mutable_ pointer, so the colour
		// field is present in the record even then.
		void Vector(const TCHAR* Name, VornicProtoBuf::Color* Out) const { WriteColor(VornicMaterialParams::ReadVector(M, Name, FLinearColor(0, 0, 0, 1)), *Out); }
		// The Extra readers use a separate set of values from the scalar and vector parameters
		// above. The same name may exist in both, so swapping one reader for the other can
		// silently change what is saved.
		void ExtraColor(const TCHAR* Name, VornicProtoBuf::Color* Out) const { WriteColor(VornicMaterialParams::ExtraColor(M, Name), *Out); }
		double ExtraFloat(const TCHAR* Name) const { return double(VornicMaterialParams::ExtraFloat(M, Name)); }
		// The default name serves the flag that nearly all material records share, which is why
		// most writers end with a bare P.ExtraBool().
		bool ExtraBool(const TCHAR* Name = TEXT("EnableLightDepthCap")) const { return VornicMaterialParams::ExtraBool(M, Name); }
	};

	// Shared by the default material and by velvet, which reaches it through
	// ProcessDefaultMaterial. A change here affects both.
	void FillGeneral(const FParams& P, VornicProtoBuf::GeneralMaterial& Out)
	{
		P.Vector(TEXT("Color"), Out.mutable_diffuse());
		P.Vector(TEXT("Emission"), Out.mutable_emission());
		P.Vector(TEXT("Specular"), Out.mutable_specular());
		Out.set_alpha(P.Scalar(TEXT("Alpha")));
		Out.set_reflectivity(P.Scalar(TEXT("Reflectivity")));
		P.ExtraColor(TEXT("Ambient"), Out.mutable_ambient());
		Out.set_enablelightdepthcap(P.ExtraBool());
	}

	// One texture slot: the texture set on the instance itself (not the master material's default)
	// and its placement, which may be inherited (0 when missing).
	void GetMaterialTexture(UVornicBasicMaterial* Basic, const FString& Slot, UTexture*& OutTexture, FVector2D& OutOffset, FVector2D& OutScale)
	{
		// Parameter names are built from the slot: "Bump" asks for "BumpTexture" here, and for
		// "BumpOffsetU", "BumpOffsetV", "BumpScaleU" and "BumpScaleV" below. OutTexture may be
		// null, which GetTextureParam checks.
		OutTexture = Basic->GetTextureOverride(FName(*(Slot + TEXT("Texture"))));
		const auto Read = [Basic, &Slot](const TCHAR* Suffix) { return double(VornicMaterialParams::ReadScalar(Basic, *(Slot + Suffix), 0.0f)); };
		OutOffset = FVector2D(Read(TEXT("OffsetU")), Read(TEXT("OffsetV")));
		OutScale = FVector2D(Read(TEXT("ScaleU")), Read(TEXT("ScaleV")));
	}
}

// Returns true when there is nothing to do (already written, invalid or being destroyed) and false
// just when an ordinary material has no basic material. That failure leaves the guid unmarked and
// adds nothing to the graph, so a later call may try again.
bool VornicProtobufWriter::ProcessMaterial(AVornicMaterial* Material, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (IsWritten(Guid) || !IsValid(Material) || Material->IsActorBeingDestroyed())
	{
		return true;
	}
	VornicProtoBuf::MaterialData* Data = nullptr;
	if (AVornicVideoMaterial* Video = Cast<AVornicVideoMaterial>(Material))
	{
		// Marked first, so that a chain of videos replacing one another is written once each.
		MarkWritten(Guid);
		// The replaced material comes first: the video shows its look until playback runs.
		const FVornicGUID Original = Video->GetOriginalMaterialGUID();
		// Scene data and a valid guid are both needed to find the replaced material; otherwise the
		// video is written alone. If videos A and B replace each other, A is marked, B is entered
		// and marked, the call back to A returns at once, B is added to the graph and then A.
		if (AVornicMaterial* Replaced = SceneData && Original.IsValid() ? SceneData->GetUObjectEntity<AVornicMaterial>(Original) : nullptr)
		{
			// The result is ignored on purpose of order, not success: the replaced material lands
			// in the graph ahead of the video, and a failure there does not stop the video from
			// being saved.
			ProcessMaterial(Replaced, Original, Graph);
		}
		Data = new VornicProtoBuf::MaterialData();
		ProcessVideoMaterial(Data, Video);
	}
	else
	{
		if (!Material->BasicMaterial)
		{
			return false;
		}
		Data = processMaterialData(Material->BasicMaterial);
		// Physical values are added for ordinary materials alone; the video branch leaves that
		// part of its record unset.
		processPhysicsMaterialData(Material, Data);
	}
	Data->set_name(ToUtf8(Material->GetMaterialName()));
	// The graph entry is added last, once Data is complete, so no early return can leave an empty
	// material in the list.
	VornicProtoBuf::Material& Out = *Graph->add_materials();
	Out.set_guid(ToUtf8(RemapGuid(Guid)));
	// Data passes into the ownership of the graph entry here and must not be deleted or handed out
	// again.
	Out.set_allocated_data(Data);
	// This is where an ordinary material gets its mark; a video already has one from before its
	// recursion.
	MarkWritten(Guid);
	return true;
}

void VornicProtobufWriter::processPhysicsMaterialData(AVornicMaterial* Material, VornicProtoBuf::MaterialData*& Data)
{
	// Data must already exist: the method fills its physics part in place and does not replace the
	// pointer, although it receives it by reference.
	VornicProtoBuf::PhysicsMaterialData& Physics = *Data->mutable_physicsdata();
	Physics.set_density(double(Material->GetDensity()));
	Physics.set_restitution(double(Material->GetRestitution()));
	Physics.set_friction(double(Material->GetFriction()));
}

void VornicProtobufWriter::ProcessVideoMaterial(VornicProtoBuf::MaterialData* Data, AVornicVideoMaterial* Video)
{
	const FVideoMaterialReplicatedProperties& Properties = Video->VideoMaterialReplicatedProperties;
	VornicProtoBuf::VideoMaterial& Out = *Data->mutable_video();
	// A stream address stays as it is (the reader plays http and https addresses as streams); a file
	// travels into the resource folder.
	const FString File = Video->GetFilename();
	const bool bStream = File.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || File.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
	Out.set_filename(ToUtf8(bStream ? File : GetRenamedFile(File)));
	// Starting with the scene is saved as the scene-start system the reader made for it.
	Out.set_playonstart(false);
	Out.set_loop(Video->GetLoop());
	Out.set_mute(Video->IsMute());
	// Remapped in the same way as the guid ProcessMaterial gives the replaced material, so the two
	// match in the document.
	Out.set_originalmaterialguid(ToUtf8(RemapGuid(Video->GetOriginalMaterialGUID())));
	Out.set_notinteractive(Video->IsNotInteractive());
	// A video without attenuation plays its sound unspatialised: saved as such, so that it reads
	// back the same.
	Out.set_type(Video->SoundAttenuation.IsSet() ? VornicProtoBuf::VideoMaterial::eSoundType_3D : VornicProtoBuf::VideoMaterial::eSoundType_2D);
	Out.set_range(double(Properties.Range));
	Out.set_enableocclusion(Properties.bEnableOcclusion);
}

void VornicProtobufWriter::ProcessDefaultMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	FillGeneral(FParams{Basic}, *Data->mutable_generaldata());
}

void VornicProtobufWriter::ProcessGlassMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::RoughDielectricMaterial& Out = *Data->mutable_roughdielectric();
	// Glass is always written with the same opacity.
	Out.set_alpha(0.65);
	// The material's "Color" is stored as transmission for both kinds of glass; other records keep
	// the same parameter as reflectance, base colour and so on.
	P.Vector(TEXT("Color"), Out.mutable_transmission());
	Out.set_roughness(P.Scalar(TEXT("Roughness")));
	Out.set_etaoutside(P.ExtraFloat(TEXT("EtaOutside")));
	Out.set_etainside(P.ExtraFloat(TEXT("EtaInside")));
	Out.set_strengthdispersion(P.ExtraFloat(TEXT("StrengthDispersion")));
	Out.set_enabledispersion(P.ExtraBool(TEXT("EnableDispersion")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessThinGlassMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::ThinDielectricMaterial& Out = *Data->mutable_thindielectric();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_transmission());
	// Thin glass reuses parameters under other names: "Roughness" carries the thickness and "IOR"
	// the eta. Reading the document has to apply the same pairs in reverse.
	Out.set_thickness(P.Scalar(TEXT("Roughness")));
	Out.set_eta(P.Scalar(TEXT("IOR")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessMatteMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::MatteMaterial& Out = *Data->mutable_matte();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_reflectance());
	Out.set_sigma(P.ExtraFloat(TEXT("Sigma")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessMetalMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::MetalMaterial& Out = *Data->mutable_metal();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_reflectance());
	// A null result means no usable map, and the field then stays unset. Otherwise the record
	// takes ownership of the message. The plain roughness value is written in both cases.
	if (VornicProtoBuf::Texture* Map = GetTextureParam(TEXT("Roughness"), Basic))
	{
		Out.set_allocated_roughnessmap(Map);
	}
	Out.set_roughness(P.Scalar(TEXT("Roughness")));
	// For metal, eta is a colour with a value per channel; shiny metal and plastic read the same
	// name as a single float.
	P.ExtraColor(TEXT("Eta"), Out.mutable_eta());
	P.ExtraColor(TEXT("K"), Out.mutable_k());
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessShinyMetalMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::ShinyMetalMaterial& Out = *Data->mutable_shinymetal();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_shadecolor());
	P.ExtraColor(TEXT("GlitterColor"), Out.mutable_glittercolor());
	Out.set_glitterspread(P.ExtraFloat(TEXT("GlitterSpread")));
	Out.set_eta(P.ExtraFloat(TEXT("Eta")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessMetallicPaintMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::MetallicPaintMaterial& Out = *Data->mutable_metallicpaint();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_basecolor());
	P.Vector(TEXT("CoatColor"), Out.mutable_coatcolor());
	P.Vector(TEXT("FlakesColor"), Out.mutable_flakescolor());
	Out.set_coatthickness(P.Scalar(TEXT("CoatThickness")));
	// Parameter and field names differ here: "FlakesScale" becomes the size and "FlakeColorPower"
	// the coverage. The strings must match the material's parameters, not the record's fields.
	Out.set_flakessize(P.Scalar(TEXT("FlakesScale")));
	Out.set_flakescoverage(P.Scalar(TEXT("FlakeColorPower")));
	Out.set_flakesdepthvariation(P.Scalar(TEXT("FlakesDepthVariation")));
	Out.set_coateta(P.ExtraFloat(TEXT("CoatEta")));
	Out.set_flakesanglevariation(P.ExtraFloat(TEXT("FlakesAngleVariation")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessMirrorMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::MirrorMaterial& Out = *Data->mutable_mirror();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_reflectance());
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessPlasticMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::PlasticMaterial& Out = *Data->mutable_plastic();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_pigmentcolor());
	// Handled as in the metal writer: the map belongs to this record and not to the common texture
	// slots that processMaterialData fills.
	if (VornicProtoBuf::Texture* Map = GetTextureParam(TEXT("Roughness"), Basic))
	{
		Out.set_allocated_roughnessmap(Map);
	}
	Out.set_roughness(P.Scalar(TEXT("Roughness")));
	P.ExtraColor(TEXT("ReflectionColor"), Out.mutable_reflectioncolor());
	Out.set_enablefresnel(P.ExtraBool(TEXT("EnableFresnel")));
	Out.set_eta(P.ExtraFloat(TEXT("Eta")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessThinSSSMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::ThinSSSMaterial& Out = *Data->mutable_thinsss();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	// This type takes its main colour from "BaseColor", not from "Color" as most others do.
	P.Vector(TEXT("BaseColor"), Out.mutable_reflectance());
	P.Vector(TEXT("SubsurfaceColor"), Out.mutable_translucence());
	Out.set_reflectioncoeffecient(P.Scalar(TEXT("SSSReflection")));
	Out.set_transmissioncoeffecient(P.Scalar(TEXT("SSSTransmition")));
	// Maps an amount centred on 0.5 to a coefficient centred on 0: 0 gives -1, 0.5 gives 0 and
	// 0.75 gives 0.5. A missing parameter reads as 0 and so is saved as -1. The detour through
	// float rounds the result to float precision.
	Out.set_absorptioncoeffecient(double(float(2.0 * (P.Scalar(TEXT("SSSAmount")) - 0.5))));
	Out.set_sigma(P.ExtraFloat(TEXT("Sigma")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessVelvetMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::VelvetMaterial& Out = *Data->mutable_velvet();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	// Velvet's reflectance comes from the extra values; the "Color" parameter is saved in the
	// general record that is written beside this one.
	P.ExtraColor(TEXT("Reflectance"), Out.mutable_reflectance());
	P.ExtraColor(TEXT("HorizonScatteringColor"), Out.mutable_horizonscatteringcolor());
	Out.set_backscattering(P.ExtraFloat(TEXT("BackScattering")));
	Out.set_horizonscatteringfalloff(P.ExtraFloat(TEXT("HorizonScatteringFallOff")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessEmitterMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::EmitterMaterial& Out = *Data->mutable_emitter();
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	P.Vector(TEXT("Color"), Out.mutable_emissioncolor());
	Out.set_strength(P.Scalar(TEXT("Strength")));
	// The string is the lookup key exactly as spelled here; changing it without the material's
	// parameter would make the value read as 0.
	Out.set_visiblestrength(P.Scalar(TEXT("VisibleStrenth")));
	Out.set_enablelightdepthcap(P.ExtraBool());
}

void VornicProtobufWriter::ProcessWaterMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic)
{
	const FParams P{Basic};
	VornicProtoBuf::WaterMaterial& Out = *Data->mutable_water();
	// Two material types share this record and differ in the preset alone, so the preset is what
	// tells them apart on reading. Everything but open water is written as "Pool".
	Out.set_waterpreset(Basic->MaterialType == EVornicMaterialType::eVornicOpenWater ? "OpenWater" : "Pool");
	P.Vector(TEXT("ColorA"), Out.mutable_color());
	Out.set_waterdepth(P.Scalar(TEXT("WaterDepth")));
	Out.set_wavespeed(P.Scalar(TEXT("WaveSpeed")));
	Out.set_wavesize(P.Scalar(TEXT("WaveSize")));
	Out.set_waveroughness(P.Scalar(TEXT("Roughness")));
	Out.set_alpha(P.Scalar(TEXT("Alpha")));
	// Water ends without the light depth cap that the other specialised writers store.
	Out.set_waterturbidity(P.Scalar(TEXT("Turbidity")));
}

// Returns a new message that the caller owns; ProcessMaterial passes it on to the graph. Basic
// must not be null, which ProcessMaterial has checked beforehand. The type decides the specialised
// record, and the texture slots are then added for every type.
VornicProtoBuf::MaterialData* VornicProtobufWriter::processMaterialData(UVornicBasicMaterial* Basic)
{
	auto* Data = new VornicProtoBuf::MaterialData();
	const FParams P{Basic};
	switch (Basic->MaterialType)
	{
	case EVornicMaterialType::eVornicDefault:
		ProcessDefaultMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicGlass:
		ProcessGlassMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicThinGlass:
		ProcessThinGlassMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicMatte:
		ProcessMatteMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicMetal:
		ProcessMetalMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicShinyMetal:
		ProcessShinyMetalMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicMetallicPaint:
		ProcessMetallicPaintMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicMirror:
		ProcessMirrorMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicPlastic:
		ProcessPlasticMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicThinSSS:
		ProcessThinSSSMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicVelvet:
		// Velvet keeps the general record as well.
		ProcessDefaultMaterial(Data, Basic);
		ProcessVelvetMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicEmitter:
		ProcessEmitterMaterial(Data, Basic);
		break;
	case EVornicMaterialType::eVornicWater:
	case EVornicMaterialType::eVornicOpenWater:
		ProcessWaterMaterial(Data, Basic);
		break;
	default:
		// Light-baked and video types: only the texture slots (and the physical values).
		break;
	}

	// This call creates the texture part even if none of the four slots below holds a texture, so
	// it is present but empty for an untextured material.
	VornicProtoBuf::TextureData& Textures = *Data->mutable_textures();
	if (VornicProtoBuf::Texture* Diffuse = GetTextureParam(TEXT("Diffuse"), Basic))
	{
		Textures.set_allocated_diffusetexture(Diffuse);
	}
	if (VornicProtoBuf::Texture* Bump = GetTextureParam(TEXT("Bump"), Basic))
	{
		// The set_allocated calls take over the message from GetTextureParam. Bump and normal
		// strength are written just when their texture is, since they mean nothing without one.
		Textures.set_allocated_bumptexture(Bump);
		Textures.set_bumpstrength(P.Scalar(TEXT("BumpStrength")));
	}
	if (VornicProtoBuf::Texture* Normal = GetTextureParam(TEXT("Normal"), Basic))
	{
		Textures.set_allocated_normaltexture(Normal);
		Textures.set_normalstrength(P.Scalar(TEXT("NormalStrength")));
	}
	if (VornicProtoBuf::Texture* Opacity = GetTextureParam(TEXT("Opacity"), Basic))
	{
		Textures.set_allocated_opacitytexture(Opacity);
	}
	return Data;
}

// Returns a new message that the caller must hand to a record through set_allocated, or null when
// the slot has nothing to save. Every null return comes before the allocation, so none of them
// leaks.
VornicProtoBuf::Texture* VornicProtobufWriter::GetTextureParam(const FString& Slot, UVornicBasicMaterial* Basic)
{
	UTexture* Texture = nullptr;
	FVector2D Offset;
	FVector2D Scale;
	GetMaterialTexture(Basic, Slot, Texture, Offset, Scale);
	// A texture named "DefaultDiffuse" in any case counts as an empty slot, so the placeholder is
	// not saved as if the user had chosen it.
	if (!IsValid(Texture) || Texture->GetName().Equals(TEXT("DefaultDiffuse"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	// A known file name is reused. With no scene data the name stays empty, and the texture is
	// then handled like one made at run time.
	FString File = SceneData ? SceneData->GetTextureFileName(Texture) : FString();
	if (File.IsEmpty())
	{
		UTexture2D* Made = Cast<UTexture2D>(Texture);
		// Just a UTexture2D can be saved as an image here; any other texture kind without a file,
		// such as a render target, leaves the slot out of the document.
		if (!Made)
		{
			return nullptr;
		}
		// A texture made at run time goes into the resource folder under a fresh name; a failed save
		// still names the file (the document stays complete).
		File = DocumentFolder / DocumentBaseName / (FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".png"));
		// The path has the form folder/base name/32 hex digits.png. The fresh guid keeps two
		// run-time textures from overwriting each other, even if they share an object name.
		UVornicData::SaveTextureToFile(Made, File);
	}
	auto* Out = new VornicProtoBuf::Texture();
	// Both known and freshly saved files pass through GetRenamedFile, so the record holds the
	// document's name for the file and not the local path.
	Out->set_file(ToUtf8(GetRenamedFile(File)));
	// X goes to u and Y to v. A placement parameter the material lacks arrives as 0, for the scale
	// as well as for the offset.
	Out->mutable_scale()->set_u(Scale.X);
	Out->mutable_scale()->set_v(Scale.Y);
	Out->mutable_offset()->set_u(Offset.X);
	Out->mutable_offset()->set_v(Offset.Y);
	return Out;
}

// The specialised material kinds: each kind's type, master material and parameters in the order the
// material model expects them, and a kind reader given a record of another kind leaving it alone.
#include "ReaderTestKit.h"

#include "Materials.pb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace ReaderTest;

namespace
{
std::string KindNumber(float Value)
{
	std::ostringstream Out;
	Out << Value;
	return Out.str();
}

// "type parent | V name:red ... | S name=value ... | E name:value ...", red standing for a colour.
std::string DescribeKindMaterial(const FVornicLoadedBasicMaterial& M)
{
	std::string Out = std::to_string(M.MaterialType) + " " + TCHAR_TO_UTF8(*M.ParentMaterialName) + " | V";
	for (const TPair<FName, FLinearColor>& P : M.VectorParams)
	{
		Out += " " + std::string(TCHAR_TO_UTF8(*P.Key.ToString())) + ":" + KindNumber(P.Value.R);
	}
	Out += " | S";
	for (const TPair<FName, float>& P : M.ScalarParams)
	{
		Out += " " + std::string(TCHAR_TO_UTF8(*P.Key.ToString())) + "=" + KindNumber(P.Value);
	}
	Out += " | E";
	for (const TPair<FString, FVariant>& P : M.ExtraParams)
	{
		Out += " " + std::string(TCHAR_TO_UTF8(*P.Key)) + ":";
		switch (P.Value.GetType())
		{
		case EVariantTypes::Bool:
			Out += P.Value.GetValue<bool>() ? "true" : "false";
			break;
		case EVariantTypes::Float:
			Out += KindNumber(P.Value.GetValue<float>());
			break;
		case EVariantTypes::LinearColor:
			Out += KindNumber(P.Value.GetValue<FLinearColor>().R);
			break;
		default:
			Out += "?";
			break;
		}
	}
	return Out;
}
} // namespace

TEST(MaterialKindsRead, EachKindGetsItsTypeMasterAndParametersInOrder)
{
	struct FCase
	{
		const char* Data;
		const char* Expected;
	};
	const char* const Opacity = "Textures { OpacityTexture { File: \"missing.png\" } } ";
	const FCase Cases[] = {
		{"Metal { Reflectance { r: 0.1 } Eta { r: 0.2 } K { r: 0.3 } Roughness: 0.25 Alpha: 1 EnableLightDepthCap: true }",
			"4 GeneralMaterial | V Color:0.1 | S Metalic=1 Roughness=0.25 Alpha=1 | E Eta:0.2 K:0.3 EnableLightDepthCap:true"},
		// Nothing set: type, master and parameters with zero values (an alpha of 0 is translucent).
		{"Metal { }", "4 GeneralMaterialTranslucent | V Color:0 | S Metalic=1 Roughness=0 Alpha=0 | E Eta:0 K:0 EnableLightDepthCap:false"},
		{"Plastic { PigmentColor { r: 0.4 } ReflectionColor { r: 0.5 } Eta: 1.5 EnableFresnel: true Roughness: 0.3 Alpha: 0.5 }",
			"8 GeneralMaterialTranslucent | V Color:0.4 | S Metalic=0 Roughness=0.3 Specular=0.5 Alpha=0.5 | E ReflectionColor:0.5 EnableFresnel:true Eta:1.5 "
			"EnableLightDepthCap:false"},
		{"Plastic { Eta: 3 Alpha: 1 }", "8 GeneralMaterial | V Color:0 | S Metalic=0 Roughness=0 Specular=1 Alpha=1 | E ReflectionColor:0 EnableFresnel:false Eta:3 "
			"EnableLightDepthCap:false"},
		{"Matte { Reflectance { r: 0.6 } Sigma: 2 Alpha: 1 }", "3 GeneralMaterial | V Color:0.6 | S Metalic=0 Roughness=1 Alpha=1 | E Sigma:2 EnableLightDepthCap:false"},
		{"MetallicPaint { BaseColor { r: 0.1 } CoatColor { r: 0.2 } FlakesColor { r: 0.3 } CoatThickness: 4 CoatEta: 3 FlakesSize: 5 FlakesCoverage: 6 "
		 "FlakesDepthVariation: 7 FlakesAngleVariation: 8 Alpha: 1 }",
			"6 M_NewMetallicPaint | V Color:0.1 CoatColor:0.2 FlakesColor:0.3 | S CoatThickness=4 Specular=1 FlakesScale=5 FlakeColorPower=6 FlakesDepthVariation=7 "
			"Alpha=1 | E CoatEta:3 FlakesAngleVariation:8 EnableLightDepthCap:false"},
		{"ShinyMetal { ShadeColor { r: 0.7 } GlitterColor { r: 0.8 } GlitterSpread: 9 Eta: 2 Alpha: 1 }",
			"5 GeneralMaterial | V Color:0.7 | S Metalic=1 Roughness=0.2 Alpha=1 | E GlitterColor:0.8 GlitterSpread:9 Eta:2 EnableLightDepthCap:false"},
		{"Mirror { Reflectance { r: 0.9 } Alpha: 1 }", "7 Mirror | V Color:0.9 | S Alpha=1 | E EnableLightDepthCap:false"},
		// An opacity texture makes a mirror translucent even when its file is missing.
		{"Mirror { Alpha: 1 }", "7 MirrorTranslucent | V Color:0 | S Alpha=1 | E EnableLightDepthCap:false"},
		{"RoughDielectric { Transmission { r: 0.15 } EtaOutside: 1.5 EtaInside: 1 Roughness: 0.35 StrengthDispersion: 0.45 EnableDispersion: true Alpha: 1 }",
			"1 Glass | V Color:0.15 | S Roughness=0.35 IOR=1.5 Alpha=0.65 | E EtaOutside:1.5 EtaInside:1 StrengthDispersion:0.45 EnableDispersion:true "
			"EnableLightDepthCap:false"},
		{"ThinDielectric { Transmission { r: 0.25 } Eta: 1.3 Thickness: 0.05 Alpha: 0.5 }",
			"2 Glass | V Color:0.25 | S Roughness=0.05 IOR=1.3 Alpha=0.5 | E EnableLightDepthCap:false"},
		{"ThinSSS { Reflectance { r: 0.1 } Translucence { r: 0.2 } ReflectionCoeffecient: 0.3 AbsorptionCoeffecient: 0.5 TransmissionCoeffecient: 0.4 "
		 "Sigma: 1.5 Alpha: 1 }",
			"9 Subsurface | V BaseColor:0.1 SubsurfaceColor:0.2 | S SSSReflection=0.3 SSSTransmition=0.4 SSSAmount=0.75 Alpha=1 | E Sigma:1.5 "
			"EnableLightDepthCap:false"},
		{"Emitter { EmissionColor { r: 0.5 } Strength: 3 VisibleStrength: 2 Alpha: 0.2 }",
			"11 Emitter | V Color:0.5 | S VisibleStrenth=2 Strength=3 Alpha=1 | E EnableLightDepthCap:false"},
		{"Emitter { }", "11 EmitterMask | V Color:0 | S VisibleStrenth=0 Strength=0 Alpha=1 | E EnableLightDepthCap:false"},
		// A velvet keeps the general reader's master and parameters and adds its own extra values.
		{"GeneralData { Diffuse { r: 0.3 } Alpha: 0.5 EnableLightDepthCap: true } Velvet { Reflectance { r: 0.6 } HorizonScatteringColor { r: 0.7 } "
		 "BackScattering: 2 HorizonScatteringFallOff: 3 Alpha: 0.1 }",
			"10 DefaultTranslucent | V Color:0.3 Emission:0 Specular:0 | S Reflectivity=0 Alpha=0.5 | E Ambient:0 EnableLightDepthCap:true Reflectance:0.6 "
			"HorizonScatteringColor:0.7 BackScattering:2 HorizonScatteringFallOff:3 EnableLightDepthCap:false"},
		{"Water { color { r: 0.2 } WaterDepth: 4 WaveSpeed: 5 WaveSize: 6 WaveRoughness: 0.7 WaterTurbidity: 8 Alpha: 0.3 WaterPreset: \"Lake\" }",
			"12 M_Water_Master | V ColorA:0.2 | S WaterDepth=4 WaveSpeed=5 Roughness=0.7 WaveSize=6 Turbidity=8 Alpha=1 | E"},
	};
	std::string Materials;
	int32 Number = 0;
	for (const FCase& Case : Cases)
	{
		char Guid[40];
		std::snprintf(Guid, sizeof(Guid), "80000000-0000-0000-0000-%012d", ++Number);
		// The second mirror and the empty emitter carry an opacity texture.
		const bool bOpacity = Number == 9 || Number == 14;
		Materials += std::string("materials { GUID: \"") + Guid + "\" Data { " + (bOpacity ? Opacity : "") + Case.Data + " } } ";
	}
	FTempDir Folder;
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { Scenegraph { " + Materials + "} }");
	ASSERT_TRUE(Read.Success());
	Number = 0;
	for (const FCase& Case : Cases)
	{
		char Guid[40];
		std::snprintf(Guid, sizeof(Guid), "80000000-0000-0000-0000-%012d", ++Number);
		const TSharedPtr<FVornicLoadedMaterial> Material = StaticCastSharedPtr<FVornicLoadedMaterial>(Read.Manager->MapEntity(Key(Guid)));
		ASSERT_TRUE(Material && Material->BasicMaterial) << Case.Data;
		EXPECT_EQ(DescribeKindMaterial(*Material->BasicMaterial), Case.Expected) << Case.Data;
	}
}

TEST(MaterialKindsRead, AKindReaderRefusesARecordOfAnotherKind)
{
	using FKindReader = bool (FVornicProtoSimReader::*)(FVornicLoadedBasicMaterial*, const VornicProtoBuf::MaterialData&, bool&, float&);
	const FKindReader Readers[] = {&FVornicProtoSimReader::ProcessMetalMaterial, &FVornicProtoSimReader::ProcessPlasticMaterial,
		&FVornicProtoSimReader::ProcessMatteMaterial, &FVornicProtoSimReader::ProcessMetallicPaintMaterial, &FVornicProtoSimReader::ProcessShinyMetalMaterial,
		&FVornicProtoSimReader::ProcessMirrorMaterial, &FVornicProtoSimReader::ProcessGlassMaterials, &FVornicProtoSimReader::ProcessThinSSSMaterial,
		&FVornicProtoSimReader::ProcessEmitterMaterial, &FVornicProtoSimReader::ProcessVelvetMaterial, &FVornicProtoSimReader::ProcessWaterMaterial};
	FVornicProtoSimReader Reader;
	FVornicReaderPackageManager Manager;
	Reader.PackageManager = &Manager;
	// A general material is no specialised kind; a video is a kind none of these readers handles.
	VornicProtoBuf::MaterialData General;
	General.mutable_generaldata()->set_alpha(0.5);
	VornicProtoBuf::MaterialData Video;
	Video.mutable_video();
	Video.mutable_generaldata()->set_alpha(0.5);
	for (const VornicProtoBuf::MaterialData* Data : {&General, &Video})
	{
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Readers)); ++Index)
		{
			FVornicLoadedBasicMaterial Material;
			bool bTranslucent = false;
			float Alpha = 7.0f;
			EXPECT_FALSE((Reader.*Readers[Index])(&Material, *Data, bTranslucent, Alpha)) << Index;
			EXPECT_TRUE(Material.ParentMaterialName.IsEmpty() && Material.ScalarParams.IsEmpty() && Material.ExtraParams.IsEmpty()) << Index;
			EXPECT_EQ(Alpha, 7.0f) << Index;
		}
	}
}

TEST(MaterialKindsRead, VideoSoundFieldsAreReadFromTheirVersionOn)
{
	FVornicProtoSimReader Reader;
	FVornicReaderPackageManager Manager;
	Reader.PackageManager = &Manager;
	VornicProtoBuf::Material Source;
	VornicProtoBuf::VideoMaterial& Video = *Source.mutable_data()->mutable_video();
	Video.set_type(VornicProtoBuf::VideoMaterial::eSoundType_2D);
	Video.set_range(5.0);
	Video.set_enableocclusion(true);
	struct FCase
	{
		int32 Version;
		int32 SoundType;
		float Range;
		bool bOcclusion;
	};
	// Older documents play a 3D sound of range 20 without occlusion, whatever they say.
	for (const FCase& Case : {FCase{10207, 0, 20.0f, false}, FCase{10208, 1, 5.0f, true}})
	{
		Reader.Version = Case.Version;
		FVornicLoadedVideoMaterial Record;
		Reader.ProcessVideoMaterial(&Record, Source);
		EXPECT_EQ(Record.SoundType, Case.SoundType) << Case.Version;
		EXPECT_EQ(Record.Range, Case.Range) << Case.Version;
		EXPECT_EQ(Record.bEnableOcclusion, Case.bOcclusion) << Case.Version;
	}
}

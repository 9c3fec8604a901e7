// The visual settings file: the scene's environment with its conversions and every material's main
// values, written into the resources folder of the opened scene under a plain .json name only.
#include "../Play/PlayTestWorld.h"

#include "Dom/JsonObject.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDeviceMemory.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace VornicPlayTests;

namespace
{
	namespace fs = std::filesystem;

	TSharedPtr<FJsonObject> Parse(const FString& Text)
	{
		TSharedPtr<FJsonObject> Out;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Out);
		return Out;
	}
}

TEST(VisualSettings, EnvironmentAndMaterialsAreWrittenWithTheirConversions)
{
	FPlayWorld World;
	UVornicData* Data = World.GameState->GetVornicData();
	FVornicRenderInfo& RI = World.GameState->SceneRenderInfo;
	RI.SkyStrength = 4.0f;
	RI.FogStartDistance = 250.0;
	RI.BackplateType = 3;
	RI.ExposureOffset = 2.0f;
	const auto Material = [&](EVornicMaterialType Type, const FLinearColor& Color) {
		AVornicMaterial* Made = World.GetWorld()->SpawnActor<AVornicMaterial>();
		Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		const TCHAR* Master = Type == EVornicMaterialType::eVornicThinSSS ? TEXT("Subsurface") : TEXT("Default");
		Made->SetBasicMaterial(UVornicBasicMaterial::Create(Type, Data->GetUnrealMaterial(Master), World.GameState), false);
		Made->BasicMaterial->SetVectorParameterValue(Type == EVornicMaterialType::eVornicThinSSS ? TEXT("BaseColor") : TEXT("Color"), Color);
		return Made;
	};
	AVornicMaterial* Paint = Material(EVornicMaterialType::eVornicDefault, FLinearColor(1.5f, -0.2f, 0.5f));
	Material(EVornicMaterialType::eVornicVelvet, FLinearColor::White);
	AVornicMaterial* Skin = Material(EVornicMaterialType::eVornicThinSSS, FLinearColor(0.0f, 1.0f, 0.0f));

	const TSharedPtr<FJsonObject> Root = Parse(UVornicEnviromentManager::VisualSettingsJson(*World.GameState));
	ASSERT_TRUE(Root.IsValid());
	const TSharedPtr<FJsonObject> Environment = Root->GetObjectField(TEXT("VornicRenderInfo"));
	ASSERT_TRUE(Environment.IsValid());
	EXPECT_EQ(Environment->GetObjectField(TEXT("SunAndSky"))->GetNumberField(TEXT("SkyStrength")), 2.0);
	EXPECT_EQ(Environment->GetObjectField(TEXT("Fog"))->GetNumberField(TEXT("StartDistance")), 2.5);
	const TSharedPtr<FJsonObject> Advanced = Environment->GetObjectField(TEXT("Advanced"));
	EXPECT_EQ(Advanced->GetStringField(TEXT("BackGroundType")), TEXT("Color"));
	EXPECT_EQ(Advanced->GetNumberField(TEXT("Exposure")), 1.0);

	// The velvet material is left out; colours are whole numbers clamped to 0..255.
	const TArray<TSharedPtr<FJsonValue>>& Materials = Root->GetArrayField(TEXT("Materials"));
	ASSERT_EQ(Materials.Num(), 2);
	const TSharedPtr<FJsonObject> First = Materials[0]->AsObject();
	EXPECT_EQ(First->GetStringField(TEXT("GUID")), Paint->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower());
	EXPECT_EQ(First->GetStringField(TEXT("Type")), TEXT("eVornicDefault"));
	const TSharedPtr<FJsonObject> Colour = First->GetObjectField(TEXT("Color"));
	EXPECT_EQ(Colour->GetNumberField(TEXT("R")), 255.0);
	EXPECT_EQ(Colour->GetNumberField(TEXT("G")), 0.0);
	EXPECT_EQ(Colour->GetNumberField(TEXT("B")), 128.0);
	EXPECT_TRUE(First->HasField(TEXT("Roughness")));
	const TSharedPtr<FJsonObject> Second = Materials[1]->AsObject();
	EXPECT_EQ(Second->GetStringField(TEXT("GUID")), Skin->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower());
	EXPECT_EQ(Second->Values.Num(), 3) << "a subsurface material has only its key, type and colour";
	EXPECT_EQ(Second->GetObjectField(TEXT("Color"))->GetNumberField(TEXT("G")), 255.0);
}

TEST(VisualSettings, SunAndNightFlagsFollowTheBackgroundAndTheIgnoredNightModeAndLightPowerIsHalved)
{
	FPlayWorld World;
	FVornicRenderInfo& RI = World.GameState->SceneRenderInfo;
	// Per background, night mode and ignored night mode: the written sun and night flags.
	struct FCase
	{
		int32 Background;
		bool bNight;
		bool bIgnoreNight;
		bool bSun;
		bool bNightWritten;
	};
	for (const FCase Case : {FCase{1, false, false, true, false}, FCase{3, false, false, true, false}, FCase{2, false, false, false, false},
			 FCase{1, true, false, false, true}, FCase{1, true, true, false, false}})
	{
		RI.BackgroundType = Case.Background;
		RI.bNightMode = Case.bNight;
		RI.bIgnoreNighteMode = Case.bIgnoreNight;
		const TSharedPtr<FJsonObject> Root = Parse(UVornicEnviromentManager::VisualSettingsJson(*World.GameState));
		ASSERT_TRUE(Root.IsValid());
		const TSharedPtr<FJsonObject> Sun = Root->GetObjectField(TEXT("VornicRenderInfo"))->GetObjectField(TEXT("SunAndSky"));
		EXPECT_EQ(Sun->GetBoolField(TEXT("bSunAndSky")), Case.bSun) << Case.Background << Case.bNight << Case.bIgnoreNight;
		EXPECT_EQ(Sun->GetBoolField(TEXT("bNightMode")), Case.bNightWritten) << Case.Background << Case.bNight << Case.bIgnoreNight;
	}
	World.GameState->GetSceneManager()->SceneLightsPowerFactor = 1.5f;
	const TSharedPtr<FJsonObject> Root = Parse(UVornicEnviromentManager::VisualSettingsJson(*World.GameState));
	ASSERT_TRUE(Root.IsValid());
	EXPECT_EQ(Root->GetObjectField(TEXT("VornicRenderInfo"))->GetObjectField(TEXT("Advanced"))->GetNumberField(TEXT("LightPower")), 0.75);
}

TEST(VisualSettings, TheFileGoesIntoTheResourcesFolderUnderAPlainJsonName)
{
	FPlayWorld World;
	const VornicTests::FScratchFolder Folder("visual-settings");
	ASSERT_TRUE(Folder.IsValid());
	fs::create_directories(Folder.Path("scene"));
	FVornicVRPackageManager::Get().MainDocumentPath = FString(UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str()));
	UVornicEnviromentManager* Manager = World.GameState->EnviromentManagerInstance;
	ASSERT_NE(Manager, nullptr);

	EXPECT_TRUE(Manager->SaveVisualSettings(FString()));
	const fs::path Resources = Folder.Path("scene");
	const fs::path File = Resources / "VisualSettings.json";
	ASSERT_TRUE(fs::exists(File));
	EXPECT_TRUE(Parse([&] { FString Text; FFileHelper::LoadFileToString(Text, UTF8_TO_TCHAR(File.c_str())); return Text; }()).IsValid());
	// A second save replaces it; other names are refused.
	World.GameState->SceneRenderInfo.Contrast = 1.75f;
	EXPECT_TRUE(Manager->SaveVisualSettings(TEXT("VisualSettings.json")));
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, UTF8_TO_TCHAR(File.c_str())));
	EXPECT_EQ(Parse(Text)->GetObjectField(TEXT("VornicRenderInfo"))->GetObjectField(TEXT("Advanced"))->GetNumberField(TEXT("Contrast")), 1.75);
	for (const TCHAR* Name : {TEXT("../escape.json"), TEXT("sub/inner.json"), TEXT("notes.txt")})
	{
		EXPECT_FALSE(Manager->SaveVisualSettings(Name)) << TCHAR_TO_UTF8(Name);
	}
	EXPECT_FALSE(fs::exists(Folder.Path("escape.json")));
	EXPECT_FALSE(fs::exists(Resources / "sub"));
	EXPECT_FALSE(fs::exists(Resources / "notes.txt"));
	FVornicVRPackageManager::Get().MainDocumentPath.Reset();
}

TEST(VisualSettings, AFileThatCannotBeWrittenIsReportedAndANonAsciiNameIsWrittenAsUtf8)
{
	FPlayWorld World;
	const VornicTests::FScratchFolder Folder("visual-settings-fail");
	ASSERT_TRUE(Folder.IsValid());
	const fs::path Resources = Folder.Path("scene");
	// A folder holds the name, so no file of that name can be written.
	fs::create_directories(Resources / "Blocked.json");
	FVornicVRPackageManager::Get().MainDocumentPath = FString(UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str()));
	UVornicEnviromentManager* Manager = World.GameState->EnviromentManagerInstance;
	ASSERT_NE(Manager, nullptr);

	{
		FScopedLogCapture Log;
		EXPECT_FALSE(Manager->SaveVisualSettings(TEXT("Blocked.json")));
		EXPECT_EQ(Log.CountMatching(TEXT("Blocked.json"), NAME_None, ELogVerbosity::Warning), 1) << TCHAR_TO_UTF8(*Log.GetText());
	}
	EXPECT_TRUE(fs::is_directory(Resources / "Blocked.json"));

	// The file is UTF-8 without a byte order mark whatever its name.
	const FString Name = TEXT("R\u00e4ume-\u65e5\u672c.json");
	EXPECT_TRUE(Manager->SaveVisualSettings(Name));
	std::ifstream In(Resources / std::string(TCHAR_TO_UTF8(*Name)), std::ios::binary);
	const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	ASSERT_FALSE(Bytes.empty());
	EXPECT_EQ(Bytes.front(), '{');
	EXPECT_TRUE(Parse(UTF8_TO_TCHAR(Bytes.c_str())).IsValid());
	FVornicVRPackageManager::Get().MainDocumentPath.Reset();
}

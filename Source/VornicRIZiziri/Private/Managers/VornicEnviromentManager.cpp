/*
 * Writes the look of a scene to a JSON file and passes changes of night mode to the server.
 * SaveVisualSettings checks the file name, then stores the text from VisualSettingsJson, which
 * joins the render settings with one entry for each material actor that MaterialObject accepts.
 * SetNightModeState works on a copy of the render settings and sends it through the local
 * controller's RPC caller. Both methods fetch CachedGameState anew before they use it.
 */
#include "Managers/VornicEnviromentManager.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialParams.h"
#include "Misc/ConfinedPath.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"
#include "UObject/Class.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicEnvironment, Log, All);

namespace
{
	using FObject = TSharedPtr<FJsonObject>;

	// Channels are written as they are, without clamping, so values above 1 survive. Alpha is left
	// out.
	FObject Colour(const FLinearColor& C)
	{
		FObject Out = MakeShared<FJsonObject>();
		Out->SetNumberField(TEXT("R"), double(C.R));
		Out->SetNumberField(TEXT("G"), double(C.G));
		Out->SetNumberField(TEXT("B"), double(C.B));
		return Out;
	}

	// Material colours are written as whole numbers 0..255.
	FObject ByteColour(const FLinearColor& C)
	{
		// Clamps, scales and rounds to the nearest number: 0.5 gives 127.5, plus 0.5 is 128; 1.7
		// is clamped and gives 255.
		const auto Byte = [](float V) { return double(int32(FMath::Clamp(V, 0.0f, 1.0f) * 255.0f + 0.5f)); };
		FObject Out = MakeShared<FJsonObject>();
		Out->SetNumberField(TEXT("R"), Byte(C.R));
		Out->SetNumberField(TEXT("G"), Byte(C.G));
		Out->SetNumberField(TEXT("B"), Byte(C.B));
		return Out;
	}

	const TCHAR* BackgroundName(int32 Type)
	{
		switch (Type)
		{
		case 1:
			return TEXT("Image");
		case 2:
			return TEXT("Environment");
		case 3:
			return TEXT("Color");
		// Types outside 1 to 3, 0 included, are written as "Unknown".
		default:
			return TEXT("Unknown");
		}
	}

	// Several values are converted on the way out, so the numbers in the file are not those held
	// in the render settings. Code that reads the file back has to apply the inverse.
	FObject RenderInfoObject(const FVornicRenderInfo& RI, float LightsPowerFactor)
	{
		FObject Sun = MakeShared<FJsonObject>();
		Sun->SetBoolField(TEXT("bSunAndSky"), RI.IsSunEnabled());
		Sun->SetBoolField(TEXT("bNightMode"), RI.IsNightModeEnabled());
		Sun->SetNumberField(TEXT("SolarElevation"), double(RI.SolarElevation));
		Sun->SetNumberField(TEXT("SolarHorizontalAngle"), double(RI.SolarHorizontalAngle));
		// The file holds the square root: a stored strength of 0.25 is written as 0.5.
		Sun->SetNumberField(TEXT("SkyStrength"), FMath::Sqrt(double(RI.SkyStrength)));
		Sun->SetNumberField(TEXT("SunStrength"), double(RI.SunStrength));
		Sun->SetObjectField(TEXT("Color"), Colour(RI.SunAlbedo));
		FObject Hdr = MakeShared<FJsonObject>();
		Hdr->SetBoolField(TEXT("bEnabled"), RI.IsHDREnabled());
		Hdr->SetNumberField(TEXT("Brightness"), double(RI.EnvironmentBrightness));
		Hdr->SetObjectField(TEXT("Color"), Colour(RI.EnvironmentColor));
		FObject Fog = MakeShared<FJsonObject>();
		Fog->SetBoolField(TEXT("bEnabled"), RI.bFogEnabled);
		Fog->SetNumberField(TEXT("Density"), RI.FogDensity);
		// A stored distance of 2500 is written as 25.
		Fog->SetNumberField(TEXT("StartDistance"), RI.FogStartDistance / 100.0);
		Fog->SetObjectField(TEXT("Color"), Colour(RI.FogColor));
		FObject Advanced = MakeShared<FJsonObject>();
		// A factor of 1, which VisualSettingsJson also passes when there is no scene manager, is
		// written as 0.5.
		Advanced->SetNumberField(TEXT("LightPower"), double(LightsPowerFactor) * 0.5);
		// Maps offsets from -2 to 2 onto 0 to 1, with no offset at 0.5. Offsets beyond that are
		// not clamped.
		Advanced->SetNumberField(TEXT("Exposure"), double(RI.ExposureOffset) * 0.25 + 0.5);
		Advanced->SetNumberField(TEXT("Contrast"), double(RI.Contrast));
		Advanced->SetNumberField(TEXT("Saturation"), double(RI.Saturation));
		Advanced->SetNumberField(TEXT("Temperature"), double(RI.Temperature));
		Advanced->SetNumberField(TEXT("Tint"), double(RI.Tint));
		Advanced->SetStringField(TEXT("BackGroundType"), BackgroundName(RI.BackplateType));
		Advanced->SetObjectField(TEXT("BackGroundColor"), Colour(RI.BackgroundColor));
		FObject Out = MakeShared<FJsonObject>();
		Out->SetObjectField(TEXT("SunAndSky"), Sun);
		Out->SetObjectField(TEXT("HDR"), Hdr);
		Out->SetObjectField(TEXT("Fog"), Fog);
		Out->SetObjectField(TEXT("Advanced"), Advanced);
		return Out;
	}

	// The material's entry; null for a kind that is left out (velvet) or without a basic material.
	FObject MaterialObject(const AVornicMaterial& Material)
	{
		const UVornicBasicMaterial* Basic = Material.BasicMaterial;
		if (!Basic || Basic->MaterialType == EVornicMaterialType::eVornicVelvet)
		{
			return nullptr;
		}
		FObject Out = MakeShared<FJsonObject>();
		Out->SetStringField(TEXT("GUID"), Material.GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower());
		const UEnum* Types = StaticEnum<EVornicMaterialType>();
		// The text is the name of the enumerator itself, so renaming one changes what is written
		// to the file.
		const FString TypeName = Types ? Types->GetNameStringByValue(int64(Basic->MaterialType)) : FString();
		Out->SetStringField(TEXT("Type"), TypeName.IsEmpty() ? FString(TEXT("Unknown")) : TypeName);
		// The key in the file and the material parameter are given separately because they can
		// differ, as with "Coverage", which is read from "FlakeColorPower".
		const auto Scalar = [&](const TCHAR* Key, const TCHAR* Parameter) {
			Out->SetNumberField(Key, double(VornicMaterialParams::ReadScalar(Basic, Parameter, 0.0f)));
		};
		const auto Alpha = [&] { Out->SetNumberField(TEXT("Alpha"), double(Material.GetMaterialAlpha())); };
		switch (Basic->MaterialType)
		{
		case EVornicMaterialType::eVornicDefault:
		{
			const FLinearColor Specular = VornicMaterialParams::ReadVector(Basic, TEXT("Specular"), FLinearColor::Black);
			const FLinearColor Emission = VornicMaterialParams::ReadVector(Basic, TEXT("Emission"), FLinearColor::Black);
			Out->SetNumberField(TEXT("Reflection"), double(Specular.R));
			// The parameter runs the other way round from the written value: a Reflectivity of 0.3
			// is written as a Roughness of 0.7.
			Out->SetNumberField(TEXT("Roughness"), 1.0 - double(VornicMaterialParams::ReadScalar(Basic, TEXT("Reflectivity"), 0.0f)));
			Alpha();
			// Takes the larger of the blue and alpha channels, so 0.2 and 0.8 give 0.8; red and
			// green have no influence.
			Out->SetNumberField(TEXT("Emission"), double(FMath::Max(Emission.B, Emission.A)));
			break;
		}
		case EVornicMaterialType::eVornicGlass:
			Scalar(TEXT("Roughness"), TEXT("Roughness"));
			Out->SetNumberField(TEXT("EtaOutside"), double(VornicMaterialParams::ExtraFloat(Basic, TEXT("EtaOutside"))));
			Out->SetNumberField(TEXT("EtaInside"), double(VornicMaterialParams::ExtraFloat(Basic, TEXT("EtaInside"))));
			break;
		case EVornicMaterialType::eVornicThinGlass:
			Scalar(TEXT("Roughness"), TEXT("Roughness"));
			Scalar(TEXT("IOR"), TEXT("IOR"));
			break;
		case EVornicMaterialType::eVornicMetal:
		case EVornicMaterialType::eVornicShinyMetal:
			Scalar(TEXT("Roughness"), TEXT("Roughness"));
			Alpha();
			break;
		case EVornicMaterialType::eVornicMetallicPaint:
			Scalar(TEXT("FlakesScale"), TEXT("FlakesScale"));
			Scalar(TEXT("Coverage"), TEXT("FlakeColorPower"));
			Alpha();
			break;
		case EVornicMaterialType::eVornicPlastic:
			Scalar(TEXT("Reflection"), TEXT("Specular"));
			Scalar(TEXT("Roughness"), TEXT("Roughness"));
			Alpha();
			break;
		case EVornicMaterialType::eVornicThinSSS:
			// No parameters of its own: the entry holds the identifier, the type and the colour.
			break;
		case EVornicMaterialType::eVornicEmitter:
			Scalar(TEXT("VisibleStrenth"), TEXT("VisibleStrenth"));
			break;
		case EVornicMaterialType::eVornicWater:
		case EVornicMaterialType::eVornicOpenWater:
			Scalar(TEXT("Roughness"), TEXT("Roughness"));
			Scalar(TEXT("Depth"), TEXT("WaterDepth"));
			Scalar(TEXT("Speed"), TEXT("WaveSpeed"));
			Scalar(TEXT("WaveSize"), TEXT("WaveSize"));
			Scalar(TEXT("Turbidity"), TEXT("Turbidity"));
			break;
		default:
			// Matte, mirror, light-baked and video materials.
			Alpha();
			break;
		}
		// Stands after the switch, so each kind that gets an entry has a colour, whatever its case
		// wrote.
		Out->SetObjectField(TEXT("Color"), ByteColour(Material.GetMaterialColor()));
		return Out;
	}
}

void UVornicEnviromentManager::SetNightModeState(bool State)
{
	UWorld* World = GetWorld();
	CachedGameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(CachedGameState))
	{
		return;
	}
	// A copy is changed, and the scene's own settings are left alone here. The whole structure
	// goes to the server, so the other settings travel along with the values they had at this
	// moment. Without a local controller or its RPC caller nothing is sent.
	FVornicRenderInfo Changed = CachedGameState->SceneRenderInfo;
	Changed.bNightMode = State;
	AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(World);
	UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	if (Relay)
	{
		Relay->Server_SetRenderInfo(Changed);
	}
}

void UVornicEnviromentManager::SetSunAndSky(bool /*bChecked*/)
{
}

FString UVornicEnviromentManager::VisualSettingsJson(const AVornicViewerGameState& GameState)
{
	const UVornicViewerSceneManager* Scene = GameState.GetSceneManager();
	FObject Root = MakeShared<FJsonObject>();
	Root->SetObjectField(TEXT("VornicRenderInfo"), RenderInfoObject(GameState.SceneRenderInfo, Scene ? Scene->SceneLightsPowerFactor : 1.0f));
	TArray<TSharedPtr<FJsonValue>> Materials;
	if (UWorld* World = GameState.GetWorld())
	{
		for (TActorIterator<AVornicMaterial> It(World); It; ++It)
		{
			if (IsValid(*It) && !It->IsActorBeingDestroyed())
			{
				// Null stands for a material that is left out; skipping it keeps empty entries out
				// of the array.
				if (FObject Entry = MaterialObject(**It))
				{
					Materials.Add(MakeShared<FJsonValueObject>(Entry));
				}
			}
		}
	}
	// Written even when no material was found, so the field is there as an empty array.
	Root->SetArrayField(TEXT("Materials"), Materials);
	FString Text;
	FJsonSerializer::Serialize(Root.ToSharedRef(), TJsonWriterFactory<>::Create(&Text));
	return Text;
}

bool UVornicEnviromentManager::SaveVisualSettings(FString Name)
{
	UWorld* World = GetWorld();
	CachedGameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(CachedGameState) || CachedGameState->IsActorBeingDestroyed())
	{
		return false;
	}
	// An empty name selects the default file. The extension test below ignores case, so
	// "Look.JSON" is accepted and "Look.txt" is not.
	const FString File = Name.IsEmpty() ? FString(TEXT("VisualSettings.json")) : Name;
	// A bare file name with the JSON extension: nothing that could leave the resources folder or
	// replace another kind of file.
	if (!FConfinedPath::IsPlainName(File) || !File.EndsWith(TEXT(".json"), ESearchCase::IgnoreCase))
	{
		UE_LOG(LogVornicEnvironment, Warning, TEXT("Visual settings are written to a plain .json file name only, not %s"), *File);
		return false;
	}
	// A file that already has this name is replaced. The scene is read after the name and the path
	// have been accepted, so a refused name costs no walk through the materials.
	const FString Path = AVornicResourcesUtils::GetResourcePath(File);
	if (Path.IsEmpty())
	{
		return false;
	}
	// Text files are written as UTF-8 (names and material texts need not be ASCII).
	if (!FFileHelper::SaveStringToFile(VisualSettingsJson(*CachedGameState), *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
	{
		UE_LOG(LogVornicEnvironment, Warning, TEXT("The visual settings could not be written to %s"), *Path);
		return false;
	}
	return true;
}

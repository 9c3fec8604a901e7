// The AR module: the scripted AR runtime as the engine's AR system, and the loader of session
// configuration assets. A script named by the launch option -ARScript=<file> (or the engine setting
// [/Script/AR.ScriptedARSystem] ScriptFile) is installed when the module starts.
#include "ARLog.h"
#include "ARSessionConfig.h"
#include "Engine/ContentRegistry.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "ScriptedARSystem.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GAROptions(TEXT("Devices"), 120,
	{
		{TEXT("ARScript"), TEXT("<file>"), TEXT("a timeline that stands in for an AR device")},
	});

DEFINE_LOG_CATEGORY(LogAR);

namespace
{
	FString ConfiguredScriptFile()
	{
		FString Path;
		if (FParse::Value(FCommandLine::Get(), TEXT("-ARScript="), Path) && !Path.IsEmpty())
		{
			return Path;
		}
		if (GConfig != nullptr)
		{
			GConfig->GetString(TEXT("/Script/AR.ScriptedARSystem"), TEXT("ScriptFile"), Path, GEngineIni);
		}
		return Path;
	}

	bool ParseBoolText(const FString& Text, bool& Out)
	{
		if (Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text == TEXT("1"))
		{
			Out = true;
			return true;
		}
		if (Text.Equals(TEXT("false"), ESearchCase::IgnoreCase) || Text == TEXT("0"))
		{
			Out = false;
			return true;
		}
		return false;
	}

	// "Type = ARSessionConfig": SessionType (World, Orientation, ...), PlaneDetection (Horizontal,
	// Vertical, Both or None), LightEstimationMode (None, AmbientLightEstimate,
	// DirectionalLightEstimate), FeaturePoints (true or false). Unknown values keep the default.
	UObject* MakeSessionConfig(const FContentAssetDescription& Desc)
	{
		UPackage* Package = CreatePackage(*Desc.Path);
		FString Name = FPaths::GetBaseFilename(Desc.Path);
		UARSessionConfig* Config = NewObject<UARSessionConfig>(Package, FName(*Name));
		Config->AddToRoot();
		if (const FString* Type = Desc.Root.Find(TEXT("SessionType")))
		{
			const int64 Value = StaticEnum<EARSessionType>()->GetValueByNameString(*Type);
			if (Value == INDEX_NONE)
			{
				UE_LOG(LogAR, Warning, TEXT("%s: unknown SessionType \"%s\""), *Desc.SourceFile, **Type);
			}
			else
			{
				Config->SessionType = EARSessionType(Value);
			}
		}
		if (const FString* Planes = Desc.Root.Find(TEXT("PlaneDetection")))
		{
			const bool bBoth = Planes->Equals(TEXT("Both"), ESearchCase::IgnoreCase);
			const bool bHorizontal = bBoth || Planes->Equals(TEXT("Horizontal"), ESearchCase::IgnoreCase);
			const bool bVertical = bBoth || Planes->Equals(TEXT("Vertical"), ESearchCase::IgnoreCase);
			if (bHorizontal || bVertical || Planes->Equals(TEXT("None"), ESearchCase::IgnoreCase))
			{
				Config->bHorizontalPlaneDetection = bHorizontal;
				Config->bVerticalPlaneDetection = bVertical;
			}
			else
			{
				UE_LOG(LogAR, Warning, TEXT("%s: unknown PlaneDetection \"%s\""), *Desc.SourceFile, **Planes);
			}
		}
		if (const FString* Mode = Desc.Root.Find(TEXT("LightEstimationMode")))
		{
			const int64 Value = StaticEnum<EARLightEstimationMode>()->GetValueByNameString(*Mode);
			if (Value == INDEX_NONE)
			{
				UE_LOG(LogAR, Warning, TEXT("%s: unknown LightEstimationMode \"%s\""), *Desc.SourceFile, **Mode);
			}
			else
			{
				Config->LightEstimationMode = EARLightEstimationMode(Value);
			}
		}
		if (const FString* Points = Desc.Root.Find(TEXT("FeaturePoints")))
		{
			if (!ParseBoolText(*Points, Config->bGenerateFeaturePoints))
			{
				UE_LOG(LogAR, Warning, TEXT("%s: FeaturePoints is true or false, not \"%s\""), *Desc.SourceFile, **Points);
			}
		}
		return Config;
	}

	struct FRegisterARAssetFactories
	{
		FRegisterARAssetFactories() { FContentRegistry::Get().RegisterAssetFactory(TEXT("ARSessionConfig"), &MakeSessionConfig); }
	};
	FRegisterARAssetFactories GRegisterARAssetFactories;
}

class FARModule final : public IModuleInterface
{
public:
	void StartupModule() override
	{
		const FString Path = ConfiguredScriptFile();
		if (Path.IsEmpty())
		{
			return;
		}
		FARScript Script;
		FString Error;
		if (!FARScript::LoadFile(Path, Script, Error))
		{
			UE_LOG(LogAR, Error, TEXT("AR script not loaded: %s"), *Error);
			return;
		}
		Installed = FScriptedARSystem::Install(Script);
	}

	void ShutdownModule() override
	{
		if (Installed.IsValid())
		{
			Installed->Uninstall();
			Installed.Reset();
		}
	}

private:
	TSharedPtr<FScriptedARSystem, ESPMode::ThreadSafe> Installed;
};

IMPLEMENT_MODULE(FARModule, AR)

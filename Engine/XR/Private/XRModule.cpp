// The XR module: the scripted headset runtime as the engine's "HMD" module. A script named by the
// launch option -XRScript=<file> (or the engine setting [/Script/XR.ScriptedXRSystem] ScriptFile)
// is installed as the engine's XR system when the module starts.
#include "IHeadMountedDisplayModule.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "Modules/ModuleManager.h"
#include "ScriptedXRSystem.h"
#include "XRLog.h"
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GXROptions(TEXT("Devices"), 120,
	{
		{TEXT("XRScript"), TEXT("<file>"), TEXT("a timeline of headset and controller poses that stands in for a headset")},
	});

DEFINE_LOG_CATEGORY(LogXR);

namespace
{
	// The script file the process was asked to run, empty when none.
	FString ConfiguredScriptFile()
	{
		FString Path;
		if (FParse::Value(FCommandLine::Get(), TEXT("-XRScript="), Path) && !Path.IsEmpty())
		{
			return Path;
		}
		if (GConfig != nullptr)
		{
			GConfig->GetString(TEXT("/Script/XR.ScriptedXRSystem"), TEXT("ScriptFile"), Path, GEngineIni);
		}
		return Path;
	}
}

class FXRModule final : public IHeadMountedDisplayModule
{
public:
	void StartupModule() override
	{
		IModularFeatures::Get().RegisterModularFeature(GetModularFeatureName(), static_cast<IHeadMountedDisplayModule*>(this));
		const FString Path = ConfiguredScriptFile();
		if (Path.IsEmpty())
		{
			return;
		}
		FXRScript Script;
		FString Error;
		if (!FXRScript::LoadFile(Path, Script, Error))
		{
			UE_LOG(LogXR, Error, TEXT("XR script not loaded: %s"), *Error);
			return;
		}
		Installed = FScriptedXRSystem::Install(Script);
	}

	void ShutdownModule() override
	{
		if (Installed.IsValid())
		{
			Installed->Uninstall();
			Installed.Reset();
		}
		IModularFeatures::Get().UnregisterModularFeature(GetModularFeatureName(), static_cast<IHeadMountedDisplayModule*>(this));
	}

	FString GetModuleKeyName() const override { return TEXT("ScriptedXR"); }

	FString GetDeviceSystemName() override
	{
		const FScriptedXRSystem* System = FScriptedXRSystem::GetInstalled();
		return System ? System->GetScript().DeviceSystemName : FString();
	}

	bool IsHMDConnected() override
	{
		FScriptedXRSystem* System = FScriptedXRSystem::GetInstalled();
		return System != nullptr && System->IsHMDConnected();
	}

	TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe> CreateTrackingSystem() override
	{
		const FString Path = ConfiguredScriptFile();
		FXRScript Script;
		FString Error;
		if (Path.IsEmpty() || !FXRScript::LoadFile(Path, Script, Error))
		{
			return nullptr;
		}
		return MakeShared<FScriptedXRSystem, ESPMode::ThreadSafe>(Script);
	}

private:
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> Installed;
};

IMPLEMENT_MODULE(FXRModule, XR)

// The splat plug-in's module: at start-up it maps the plug-in's shader folder and, once the engine
// is initialised, makes the splat renderer's view extension and runs the optional command-line dump
// of a ".splat" file ("VornicSplatDump=").
// Also the test spawn of a cloud into the running world.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Modules/ModuleInterface.h"

class FVornicSplatViewExtension;
class UVornicGaussianSplatComponent;

// The splat renderer, made once the engine is initialised, dropped when the module shuts down.
extern VORNICGAUSSIANSPLAT_API TSharedPtr<FVornicSplatViewExtension, ESPMode::ThreadSafe> GVornicSplatViewExtension;

class FVornicGaussianSplatModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;

	// What runs after engine initialisation: the view extension once, the dump named on the command
	// line every time.
	static void OnPostEngineInit();
	// The post-initialisation handler was added (the plug-in was found at start-up).
	bool IsWaitingForEngineInit() const { return PostEngineInitHandle.IsValid(); }

private:
	FDelegateHandle PostEngineInitHandle;
};

// Spawns an actor at the origin with a splat component loading the file, at the uniform scale;
// null (no actor left behind) without a game or editor world or when the file does not load.
VORNICGAUSSIANSPLAT_API UVornicGaussianSplatComponent* VornicSplatSpawnTestCloud(const FString& Path, float UniformScale);

namespace VornicSplatModuleLocal
{
	// The path and scale the spawn command reads from its arguments (scale 100 unless the last of
	// two or more arguments is a number); false without arguments.
	VORNICGAUSSIANSPLAT_API bool ParseSpawnArguments(const TArray<FString>& Args, FString& OutPath, float& OutScale);
}

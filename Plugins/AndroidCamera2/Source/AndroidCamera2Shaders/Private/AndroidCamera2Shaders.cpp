#include "AndroidCamera2Shaders.h"

#include "HAL/FileManager.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"

IMPLEMENT_MODULE(FAndroidCamera2ShadersModule, AndroidCamera2Shaders)

void FAndroidCamera2ShadersModule::StartupModule()
{
	if (const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("AndroidCamera2")))
	{
		MapShaderDirectory(Plugin->GetBaseDir());
	}
}

bool FAndroidCamera2ShadersModule::MapShaderDirectory(const FString& PluginBaseDir)
{
	const FString ShaderDirectory = FPaths::Combine(PluginBaseDir, TEXT("Shaders"));
	if (!IFileManager::Get().DirectoryExists(*ShaderDirectory) || AllShaderSourceDirectoryMappings().Contains(VirtualShaderDirectory))
	{
		return false;
	}
	return AddShaderSourceDirectoryMapping(VirtualShaderDirectory, ShaderDirectory);
}

// The device-camera plug-in's shader module: when it starts, the plug-in's "Shaders" folder, when
// there is one, becomes the virtual shader folder "/Plugin/AndroidCamera2" (unless that is mapped).
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class FAndroidCamera2ShadersModule : public IModuleInterface
{
public:
	static constexpr const TCHAR* VirtualShaderDirectory = TEXT("/Plugin/AndroidCamera2");

	void StartupModule() override;
	void ShutdownModule() override {}

	// Maps <PluginBaseDir>/Shaders; false when the folder is missing or the virtual folder is mapped already.
	static bool MapShaderDirectory(const FString& PluginBaseDir);
};

// The device-camera interface's module: it holds the camera subsystem, its settings and its script
// functions, and does nothing when it starts or shuts down.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class FAndroidCamera2UECoreModule : public IModuleInterface
{
public:
	void StartupModule() override {}
	void ShutdownModule() override {}
};

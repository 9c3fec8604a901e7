// The "VornicCore" plug-in module. Its services are singletons created on first use, so the module
// itself starts nothing.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class VORNICCORE_API FVornicCoreModule : public IModuleInterface
{
public:
	virtual void StartupModule() override {}
	virtual void ShutdownModule() override {}
};

// The interface of a module object: created and started by the module manager, shut down and
// deleted by it.
#pragma once

#include "CoreTypes.h"

class IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;

	virtual void StartupModule() {}
	// Called before any module of the process is shut down.
	virtual void PreUnloadCallback() {}
	// Called after the module was loaded again (dynamic reloading).
	virtual void PostLoadCallback() {}
	virtual void ShutdownModule() {}
	virtual bool SupportsDynamicReloading() { return true; }
	virtual bool SupportsAutomaticShutdown() { return true; }
	virtual bool IsGameModule() const { return false; }
};

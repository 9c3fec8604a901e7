// The Lua binding's module: its start-up makes the process's Lua state, its shut-down closes it.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class UNLUA_API FUnLuaModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;
};

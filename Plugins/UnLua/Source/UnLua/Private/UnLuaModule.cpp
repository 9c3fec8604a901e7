/*
 * Forwards the engine's module start and stop to UnLua::Startup and UnLua::Shutdown.
 */
#include "UnLuaModule.h"

#include "Modules/ModuleManager.h"
#include "UnLua.h"

IMPLEMENT_MODULE(FUnLuaModule, UnLua)

void FUnLuaModule::StartupModule()
{
	UnLua::Startup();
}

void FUnLuaModule::ShutdownModule()
{
	UnLua::Shutdown();
}

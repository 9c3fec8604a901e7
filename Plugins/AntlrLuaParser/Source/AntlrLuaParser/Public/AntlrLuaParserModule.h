// The Lua-expression parser module: reads which names a Lua text uses. Linked into the viewer; it
// has nothing to set up or release.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class ANTLRLUAPARSER_API FAntlrLuaParserModule : public IModuleInterface
{
public:
	void StartupModule() override {}
	void ShutdownModule() override {}
};

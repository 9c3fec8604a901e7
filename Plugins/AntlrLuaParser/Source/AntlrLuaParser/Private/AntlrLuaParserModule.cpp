/*
 * Registers the parser's module class under the name AntlrLuaParser, by which the module manager
 * finds it.
 */
#include "AntlrLuaParserModule.h"

#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FAntlrLuaParserModule, AntlrLuaParser)

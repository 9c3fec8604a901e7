// Registers the module so that it can be loaded by name.
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FDefaultModuleImpl, SQLiteCore)

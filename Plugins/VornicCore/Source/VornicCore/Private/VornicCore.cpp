#include "VornicCore.h"
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FVornicCoreModule, VornicCore)

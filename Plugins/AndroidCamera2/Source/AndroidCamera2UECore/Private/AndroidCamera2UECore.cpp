#include "AndroidCamera2UECore.h"

#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FAndroidCamera2UECoreModule, AndroidCamera2UECore)

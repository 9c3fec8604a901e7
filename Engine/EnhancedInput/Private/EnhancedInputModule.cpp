/*
 * Registers the EnhancedInput module with the default module implementation.
 */
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FDefaultModuleImpl, EnhancedInput)

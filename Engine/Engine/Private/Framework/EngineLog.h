// Log categories of the game framework.
#pragma once

#include "CoreMinimal.h"

// Each declaration uses Log as the default verbosity and All as the compile-time ceiling; each
// category also needs one matching definition in a source file.
DECLARE_LOG_CATEGORY_EXTERN(LogEngine, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogWorld, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogActor, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogSpawn, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogLoad, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogSubsystemCollection, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogContentRegistry, Log, All);


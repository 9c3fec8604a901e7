/*
 * Declares the log category shared by the plug-in's source files.
 */
#pragma once

#include "CoreMinimal.h"

DECLARE_LOG_CATEGORY_EXTERN(LogVornicTrueColorUI, Log, All);

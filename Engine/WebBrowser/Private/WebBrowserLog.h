/*
 * Declares the log category that WebBrowserModule.cpp defines, for sources that log.
 */
#pragma once

#include "CoreMinimal.h"

DECLARE_LOG_CATEGORY_EXTERN(LogWebBrowser, Log, All);

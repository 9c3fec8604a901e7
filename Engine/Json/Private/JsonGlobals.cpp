/*
 * Defines the log category that the JSON objects and values write to.
 */
#include "JsonGlobals.h"

DEFINE_LOG_CATEGORY(LogJson);

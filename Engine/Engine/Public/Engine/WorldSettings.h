// Older include path of the world settings.
#pragma once

#include "GameFramework/WorldSettings.h"

// Scope guards for critical sections (FScopeLock, FScopeUnlock).
#pragma once

#include "HAL/CriticalSection.h"

// Scope guards for reader/writer locks (FReadScopeLock, FWriteScopeLock, FRWScopeLock).
#pragma once

#include "HAL/CriticalSection.h"

// Which thread is the game thread.
#pragma once

#include "CoreTypes.h"

// Id of the game thread: the thread that loaded Core, unless the engine loop or a test names
// another one with SetGameThread().
extern CORE_API uint32 GGameThreadId;
extern CORE_API bool GIsGameThreadIdInitialized;

CORE_API bool IsInGameThread();
// Makes the calling thread the game thread.
CORE_API void SetGameThread();
// There is no separate rendering thread: rendering work runs on the game thread.
CORE_API bool IsInActualRenderingThread();
CORE_API bool IsInRenderingThread();
CORE_API bool IsInParallelRenderingThread();

// Figures of the running engine that any module may read.
#pragma once

#include "CoreMinimal.h"

// The engine's average frame rate over its recent frames (smoothed over about ten frames); 0 until
// the engine has ticked a frame that took time.
extern ENGINE_API float GAverageFPS;

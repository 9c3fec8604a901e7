// Frame times the engine measures, in FPlatformTime::Cycles units, for statistics and performance
// sweeps. Written on the game thread at the end of each frame (here the game thread also draws).
#pragma once

#include "CoreTypes.h"

// The game thread's work of the last frame: the frame without its drawing and without the wait of
// the frame-rate cap.
extern ENGINE_API uint32 GGameThreadTime;
// The drawing of the last frame: scene captures and the viewport (0 when nothing is drawn).
extern ENGINE_API uint32 GRenderThreadTime;

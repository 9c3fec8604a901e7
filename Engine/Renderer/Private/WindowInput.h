// The window's events for the engine: keys and mouse buttons as key presses and releases, mouse
// motion and wheel as axes (through the UI's input pre-processors first), size changes and closing.
#pragma once

#include "CoreMinimal.h"

class FGLDevice;
struct FKey;

void PumpWindowEvents(FGLDevice& Device);
// The engine key of an SDL scan code (the invalid key when there is none); for tests.
FKey KeyFromScancode(int32 Scancode);

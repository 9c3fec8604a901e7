// The window's events for the engine. Keys, typed text, mouse buttons, motion and wheel reach the
// UI first (its input pre-processors, then the widgets); what the UI does not take reaches the
// players as key presses, releases and axes. Files and text dropped from the desktop reach the
// widgets as an external drag dropped at the cursor. Size changes, minimising, maximising and
// restoring follow the viewport's window; minimising takes the application off the screen
// (FApp::SetOffScreen) and restoring or maximising brings it back. Closing asks the game. The
// viewport's window is given the window on the desktop as its platform window (its place, the
// moves asked of it, its border and the cursor on the desktop).
#pragma once

#include "CoreMinimal.h"

class FGLDevice;
struct FKey;

void PumpWindowEvents(FGLDevice& Device);
// The window is gone: no restore can come, so an off-screen state its minimising set ends.
void ForgetWindowState();
// The engine key of an SDL scan code (the invalid key when there is none); for tests.
FKey KeyFromScancode(int32 Scancode);

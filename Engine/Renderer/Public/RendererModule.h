// Starting and stopping the process's renderer. The engine loop picks the mode from the command line
// at start-up: the null renderer for -nullrhi and servers, a window when a display is there, and a
// surfaceless (off-screen) device otherwise. Once started, the renderer fills the engine's renderer
// slot (GetSceneRenderer) until it is stopped.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"

enum class ERendererMode : uint8
{
	// Nothing is drawn.
	Null,
	// Off screen: a surfaceless EGL display (a GPU's driver when one answers, else Mesa's llvmpipe).
	Headless,
	// An SDL2 window with keyboard and mouse input for the engine.
	Window,
};

struct FRendererStartOptions
{
	ERendererMode Mode = ERendererMode::Headless;
	FIntPoint WindowSize = FIntPoint(1280, 720);
	FString WindowTitle = TEXT("VornicRIZiziri");
	// A window that is not shown on screen (tests on a virtual display).
	bool bHiddenWindow = false;
	// A window without the desktop's border and title bar (the game draws its own window controls).
	bool bBorderless = false;
	// A window that cannot be opened falls back to drawing off screen; when false the start fails
	// instead (the display the environment names does not answer, and nobody would see anything).
	bool bFallBackOffScreen = true;
};

class RENDERER_API FRendererModule
{
public:
	// -nullrhi, -server and -nullrenderer: Null; -headless or no display (no DISPLAY or
	// WAYLAND_DISPLAY in the environment): Headless; otherwise Window, without falling back off screen
	// (the display named is the one the user looks at). -ResX= and -ResY= size the window, and
	// -borderless makes it without the desktop's border and title bar.
	static FRendererStartOptions ChooseOptions(const TCHAR* CommandLine);
	// Starts the renderer (stopping a running one first). A window that cannot be made falls back to
	// headless unless the options forbid it; false (one log line, the null renderer stays) when no
	// device is opened.
	static bool Start(const FRendererStartOptions& Options);
	static void Stop();
	static bool IsRunning();
	// The mode of the running renderer (Null when none runs).
	static ERendererMode GetRunningMode();
	// Whether an EGL device can be opened in this process (tests that need pictures ask this first).
	static bool CanOpenHeadlessDevice();
	// Triangles the last drawn family held (instances counted; 0 without a renderer).
	static int64 GetLastTriangleCount();
	// Frames the window presented, and frames it kept its picture for because they would have drawn
	// the same picture (0 without a renderer).
	static int32 GetWindowFramesDrawn();
	static int32 GetWindowFramesKept();
};

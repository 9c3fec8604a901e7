/*
 * Starts and stops the OpenGL renderer and owns its two global objects, the scene renderer and the
 * UI renderer drawing on the same device. ChooseOptions turns the command line into start options;
 * Start opens a window or an off-screen device, builds both renderers on it and registers them by
 * raw pointer with the rest of the engine. Stop withdraws those pointers and destroys the objects
 * in reverse order. The query functions read the same globals and give neutral answers when
 * nothing runs.
 */
#include "RendererModule.h"

#include "GLDevice.h"
#include "GLSceneRenderer.h"
#include "GLSlateRenderer.h"
#include "DynamicRHI.h"
#include "HAL/PlatformMisc.h"
#include "Misc/CommandLineOptions.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "SceneRendering.h"
#include "WindowInput.h"
#include "ShaderCore.h"

#include <cstdlib>

// Start reports its outcome here, including the reason a device or renderer could not be made.
DEFINE_LOG_CATEGORY_STATIC(LogRendererModule, Log, All);

namespace
{
	// Owns the device too, which Start moves into it. GSlateRenderer keeps references to that
	// device and its resources and must therefore be destroyed first.
	TUniquePtr<FGLSceneRenderer> GRenderer;
	// Draws widget element lists on the scene renderer's context (widget components' render targets).
	TUniquePtr<FGLSlateRenderer> GSlateRenderer;
	// The mode really in use, not the one asked for: it is Headless after a window fell back off
	// screen, and Null while no renderer exists.
	ERendererMode GRunningMode = ERendererMode::Null;

	// A process that ends without Stop (exit() from inside a library, as Xlib's when the display has
	// gone away) leaves the renderer to the operating system: closing its window then would wait for
	// the dead display for ever. Defined after the renderers, so it is destroyed before them.
	struct FRendererReleasedAtExit
	{
		~FRendererReleasedAtExit()
		{
			(void)GSlateRenderer.Release();
			(void)GRenderer.Release();
		}
	} GRendererReleasedAtExit;

	const FCommandLineOptions::FRegistration GRendererOptions(TEXT("Pictures"), 110,
		{
			{TEXT("headless"), nullptr, TEXT("draw off screen even when a display is there (no window)")},
			{TEXT("nullrhi"), nullptr, TEXT("draw nothing at all (no window, no pictures)")},
			{TEXT("nullrenderer"), nullptr, TEXT("the same as -nullrhi")},
			{TEXT("ResX"), TEXT("<pixels>"), TEXT("width of the window or off-screen view")},
			{TEXT("ResY"), TEXT("<pixels>"), TEXT("height of the window or off-screen view")},
			{TEXT("borderless"), nullptr, TEXT("a window without the desktop's border and title bar (the viewer shows its own window buttons)")},
		});

	// Looks only at the environment and opens no connection, so true does not promise that a
	// window can be created. A variable that is set but empty counts as no display.
	bool HasDisplay()
	{
		const char* X11 = std::getenv("DISPLAY");
		const char* Wayland = std::getenv("WAYLAND_DISPLAY");
		return (X11 != nullptr && X11[0] != '\0') || (Wayland != nullptr && Wayland[0] != '\0');
	}
}

FRendererStartOptions FRendererModule::ChooseOptions(const TCHAR* CommandLine)
{
	FRendererStartOptions Options;
	const TCHAR* Cmd = CommandLine ? CommandLine : TEXT("");
	// Checked first, so these switches win over -headless and the size options are not read at
	// all.
	if (FParse::Param(Cmd, TEXT("nullrhi")) || FParse::Param(Cmd, TEXT("server")) || FParse::Param(Cmd, TEXT("nullrenderer")))
	{
		Options.Mode = ERendererMode::Null;
		return Options;
	}
	Options.Mode = (FParse::Param(Cmd, TEXT("headless")) || !HasDisplay()) ? ERendererMode::Headless : ERendererMode::Window;
	// A window chosen here may not fall back: if it cannot be opened, Start fails with an error
	// instead of quietly drawing where nobody sees it.
	Options.bFallBackOffScreen = Options.Mode != ERendererMode::Window;
	Options.bBorderless = FParse::Param(Cmd, TEXT("borderless"));
	int32 ResX = 0;
	int32 ResY = 0;
	// A size outside 1 to 16384 is ignored and the default stays, for each axis on its own:
	// -ResX=1920 -ResY=0 changes only the width.
	if (FParse::Value(Cmd, TEXT("-ResX="), ResX) && ResX > 0 && ResX <= 16384)
	{
		Options.WindowSize.X = ResX;
	}
	if (FParse::Value(Cmd, TEXT("-ResY="), ResY) && ResY > 0 && ResY <= 16384)
	{
		Options.WindowSize.Y = ResY;
	}
	return Options;
}

bool FRendererModule::Start(const FRendererStartOptions& Options)
{
	// Makes a second Start a restart, and leaves the mode at Null for the paths below that return
	// early.
	Stop();
	if (Options.Mode == ERendererMode::Null)
	{
		UE_LOG(LogRendererModule, Log, TEXT("Using the null renderer"));
		// Counts as success although nothing was created, so IsRunning is false after it.
		return true;
	}
	FString Error;
	TUniquePtr<FGLDevice> Device;
	ERendererMode Mode = Options.Mode;
	if (Mode == ERendererMode::Window)
	{
		Device = FGLDevice::CreateWindowed(Options, Error);
		if (!Device && !Options.bFallBackOffScreen)
		{
			UE_LOG(LogRendererModule, Error, TEXT("No window could be opened (%s); -headless draws off screen without one"), *Error);
			return false;
		}
		if (!Device)
		{
			UE_LOG(LogRendererModule, Warning, TEXT("No window (%s); drawing off screen instead"), *Error);
			Mode = ERendererMode::Headless;
		}
	}
	// Reached without a device both when headless was asked for and when a window fell back.
	if (!Device)
	{
		Device = FGLDevice::CreateHeadless(Error);
	}
	if (!Device)
	{
		UE_LOG(LogRendererModule, Warning, TEXT("No renderer: %s; using the null renderer"), *Error);
		return false;
	}
	TUniquePtr<FGLSceneRenderer> Renderer = FGLSceneRenderer::Create(MoveTemp(Device), Error);
	if (!Renderer)
	{
		UE_LOG(LogRendererModule, Warning, TEXT("No renderer: %s; using the null renderer"), *Error);
		return false;
	}
	GRenderer = MoveTemp(Renderer);
	GRunningMode = Mode;
	// These registrations hold raw pointers into GRenderer; Stop has to take them back before it
	// destroys the object.
	SetSceneRenderer(GRenderer.Get());
	SetDynamicRHI(&GRenderer->GetRHI());
	// The engine's own shader sources.
	AddShaderSourceDirectoryMapping(TEXT("/Engine"), FPaths::EngineDir() / TEXT("Renderer/Shaders"));
	GSlateRenderer = FGLSlateRenderer::Create(GRenderer->GetDevice(), GRenderer->GetResources(), Error);
	if (GSlateRenderer)
	{
		FSlateRenderer::Set(GSlateRenderer.Get());
		GRenderer->SetUIOverlayPainter(GSlateRenderer.Get());
	}
	else
	{
		// Not fatal: the scene is still drawn and Start still returns true, only without widgets.
		UE_LOG(LogRendererModule, Warning, TEXT("No UI drawing: %s"), *Error);
	}
	UE_LOG(LogRendererModule, Log, TEXT("Renderer: %s"), *GRenderer->GetDescription());
	return true;
}

void FRendererModule::Stop()
{
	if (GRenderer)
	{
		// The scene renderer must let go of the painter before the painter is destroyed below.
		GRenderer->SetUIOverlayPainter(nullptr);
	}
	if (GSlateRenderer)
	{
		// Withdraws the registration only if it is still this one, so a renderer that was set by
		// someone else in the meantime stays. The scene renderer and the RHI are treated the same
		// way.
		if (&FSlateRenderer::Get() == GSlateRenderer.Get())
		{
			FSlateRenderer::Set(nullptr);
		}
		GSlateRenderer.Reset();
	}
	if (GRenderer)
	{
		if (GetSceneRenderer() == GRenderer.Get())
		{
			SetSceneRenderer(nullptr);
		}
		// What was made on the device goes before the device does.
		if (GDynamicRHI == &GRenderer->GetRHI())
		{
			SetDynamicRHI(nullptr);
		}
		// Last, because this takes the device with it. The checks around these steps also make a
		// repeated Stop harmless.
		GRenderer.Reset();
	}
	GRunningMode = ERendererMode::Null;
	ForgetWindowState();
}

bool FRendererModule::IsRunning()
{
	return GRenderer.IsValid();
}

ERendererMode FRendererModule::GetRunningMode()
{
	return GRunningMode;
}

bool FRendererModule::CanOpenHeadlessDevice()
{
	return FGLDevice::ProbeHeadless();
}

int64 FRendererModule::GetLastTriangleCount()
{
	return GRenderer ? GRenderer->GetLastTriangleCount() : 0;
}

int32 FRendererModule::GetWindowFramesDrawn()
{
	return GRenderer ? GRenderer->GetWindowFramesDrawn() : 0;
}

int32 FRendererModule::GetWindowFramesKept()
{
	return GRenderer ? GRenderer->GetWindowFramesKept() : 0;
}

class FRendererModuleImpl : public IModuleInterface
{
public:
	// In an orderly shutdown this empties both globals, so the release at exit finds nothing left
	// to give up.
	void ShutdownModule() override { FRendererModule::Stop(); }
};

IMPLEMENT_MODULE(FRendererModuleImpl, Renderer)

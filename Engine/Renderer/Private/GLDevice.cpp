#include "GLDevice.h"

#include "GLIncludes.h"
#include "Engine/WindowMode.h"
#include "RendererModule.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogGLDevice, Log, All);

namespace
{
	// A software driver bins each frame's triangles into blocks it allocates as it draws and frees
	// once the frame is rasterised. With the C library's default trim threshold that memory goes
	// back to the system at the end of every frame and the next frame faults it in page by page
	// again (a third of a million-triangle frame). The heap keeps up to this much freed memory.
	constexpr int SoftwareDriverHeapKept = 512 << 20;

	void KeepSoftwareDriverFrameMemory(const char* Renderer)
	{
		if (Renderer != nullptr && (std::strstr(Renderer, "llvmpipe") != nullptr || std::strstr(Renderer, "softpipe") != nullptr))
		{
			mallopt(M_TRIM_THRESHOLD, SoftwareDriverHeapKept);
		}
	}

	// The EGL and GLX drivers load their OpenGL driver module when a display is initialised or a
	// window's context made, and unload it when the display goes at exit. Keeping the module mapped to
	// the end keeps its code and data where the leak checker of sanitizer builds can still name them
	// (its frames would otherwise point at whatever is mapped there later), and the thread checker,
	// told to leave the software driver's own calls alone, ends the process when that module goes.
	// Only modules already loaded are touched. The names are gathered while the loader's list is
	// walked and opened once the walk is over: dl_iterate_phdr holds the loader's list lock, and a
	// dlopen inside it takes the loader's own lock after it, the reverse of the order in which
	// another thread's dlopen (an audio or input library's hotplug thread, say) takes them.
	void KeepDriverModulesLoaded()
	{
		std::vector<std::string> Names;
		dl_iterate_phdr(
			[](dl_phdr_info* Info, size_t, void* Out) -> int {
				const char* Name = Info->dlpi_name;
				if (Name != nullptr && std::strstr(Name, "/dri/") != nullptr && std::strstr(Name, "_dri.so") != nullptr)
				{
					static_cast<std::vector<std::string>*>(Out)->emplace_back(Name);
				}
				return 0;
			},
			&Names);
		for (const std::string& Name : Names)
		{
			// RTLD_NOLOAD takes a new reference to the loaded module only; RTLD_NODELETE keeps it.
			dlopen(Name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
		}
	}

	template <typename T>
	T EGLProc(const char* Name)
	{
		return reinterpret_cast<T>(eglGetProcAddress(Name));
	}

	bool HasExtension(const char* List, const char* Name)
	{
		if (List == nullptr)
		{
			return false;
		}
		const size_t Len = strlen(Name);
		for (const char* P = List; (P = strstr(P, Name)) != nullptr; P += Len)
		{
			if ((P == List || P[-1] == ' ') && (P[Len] == ' ' || P[Len] == '\0'))
			{
				return true;
			}
		}
		return false;
	}

	// A 4.5 core context on an initialised display (no config: surfaceless drawing only).
	EGLContext CreateCoreContext(EGLDisplay Display)
	{
		if (!eglBindAPI(EGL_OPENGL_API))
		{
			return EGL_NO_CONTEXT;
		}
		const char* Extensions = eglQueryString(Display, EGL_EXTENSIONS);
		if (!HasExtension(Extensions, "EGL_KHR_surfaceless_context"))
		{
			return EGL_NO_CONTEXT;
		}
		EGLConfig Config = nullptr;
		if (!HasExtension(Extensions, "EGL_KHR_no_config_context") && !HasExtension(Extensions, "EGL_MESA_configless_context"))
		{
			const EGLint ConfigAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
			EGLint Count = 0;
			if (!eglChooseConfig(Display, ConfigAttribs, &Config, 1, &Count) || Count < 1)
			{
				return EGL_NO_CONTEXT;
			}
		}
		const EGLint ContextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
			EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
		return eglCreateContext(Display, Config, EGL_NO_CONTEXT, ContextAttribs);
	}

	// The displays to try, in order: EGL devices (hardware before software), then Mesa's surfaceless platform.
	TArray<EGLDisplay> CandidateDisplays()
	{
		TArray<EGLDisplay> Displays;
		const char* ClientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
		auto GetPlatformDisplay = EGLProc<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
		if (GetPlatformDisplay == nullptr)
		{
			return Displays;
		}
		if (HasExtension(ClientExtensions, "EGL_EXT_device_enumeration") && HasExtension(ClientExtensions, "EGL_EXT_platform_device"))
		{
			auto QueryDevices = EGLProc<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
			auto QueryDeviceString = EGLProc<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
			EGLDeviceEXT Devices[16];
			EGLint NumDevices = 0;
			if (QueryDevices && QueryDevices(16, Devices, &NumDevices))
			{
				TArray<EGLDeviceEXT> Hardware;
				TArray<EGLDeviceEXT> Software;
				for (EGLint i = 0; i < NumDevices; ++i)
				{
					const char* DeviceExtensions = QueryDeviceString ? QueryDeviceString(Devices[i], EGL_EXTENSIONS) : nullptr;
					(HasExtension(DeviceExtensions, "EGL_MESA_device_software") ? Software : Hardware).Add(Devices[i]);
				}
				for (EGLDeviceEXT Device : Hardware)
				{
					Displays.Add(GetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, Device, nullptr));
				}
				for (EGLDeviceEXT Device : Software)
				{
					Displays.Add(GetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, Device, nullptr));
				}
			}
		}
		if (HasExtension(ClientExtensions, "EGL_MESA_platform_surfaceless"))
		{
			Displays.Add(GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
		}
		Displays.Remove(EGL_NO_DISPLAY);
		return Displays;
	}
}

bool FGLDevice::ProbeHeadless()
{
	for (EGLDisplay Display : CandidateDisplays())
	{
		EGLint Major = 0;
		EGLint Minor = 0;
		if (eglInitialize(Display, &Major, &Minor))
		{
			KeepDriverModulesLoaded();
			return true;
		}
	}
	return false;
}

TUniquePtr<FGLDevice> FGLDevice::CreateHeadless(FString& OutError)
{
	const TArray<EGLDisplay> Displays = CandidateDisplays();
	if (Displays.Num() == 0)
	{
		OutError = TEXT("no EGL display can be opened (no device or surfaceless platform)");
		return nullptr;
	}
	for (EGLDisplay Display : Displays)
	{
		EGLint Major = 0;
		EGLint Minor = 0;
		if (!eglInitialize(Display, &Major, &Minor))
		{
			continue;
		}
		KeepDriverModulesLoaded();
		EGLContext Context = CreateCoreContext(Display);
		if (Context == EGL_NO_CONTEXT)
		{
			continue;
		}
		if (!eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context))
		{
			eglDestroyContext(Display, Context);
			continue;
		}
		TUniquePtr<FGLDevice> Device(new FGLDevice());
		Device->Display = Display;
		Device->Context = Context;
		Device->Describe(TEXT("surfaceless EGL"));
		return Device;
	}
	OutError = TEXT("no EGL display gives an OpenGL 4.5 core context");
	return nullptr;
}

namespace
{
	// The display the environment names, as the user wrote it ("DISPLAY=:1").
	FString NamedDisplay()
	{
		const char* X11 = std::getenv("DISPLAY");
		if (X11 != nullptr && X11[0] != '\0')
		{
			return FString(TEXT("DISPLAY=")) + UTF8_TO_TCHAR(X11);
		}
		const char* Wayland = std::getenv("WAYLAND_DISPLAY");
		return FString(TEXT("WAYLAND_DISPLAY=")) + UTF8_TO_TCHAR(Wayland ? Wayland : "");
	}
}

TUniquePtr<FGLDevice> FGLDevice::CreateWindowed(const FRendererStartOptions& Options, FString& OutError)
{
	const bool bVideoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
	if (!bVideoWasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		OutError = FString::Printf(TEXT("the display %s does not answer (SDL video: %s)"), *NamedDisplay(), UTF8_TO_TCHAR(SDL_GetError()));
		return nullptr;
	}
	// When no display answers, SDL settles for a driver that shows nothing: its window would be
	// drawn where nobody sees it.
	const char* Driver = SDL_GetCurrentVideoDriver();
	if (Driver == nullptr || std::strcmp(Driver, "offscreen") == 0 || std::strcmp(Driver, "dummy") == 0)
	{
		OutError = FString::Printf(TEXT("the display %s does not answer"), *NamedDisplay());
		if (!bVideoWasUp)
		{
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		}
		return nullptr;
	}
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
	const int32 W = FMath::Clamp(Options.WindowSize.X, 1, 16384);
	const int32 H = FMath::Clamp(Options.WindowSize.Y, 1, 16384);
	const uint32 Flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (Options.bHiddenWindow ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN)
		| (Options.bBorderless ? SDL_WINDOW_BORDERLESS : 0);
	SDL_Window* Window = SDL_CreateWindow(TCHAR_TO_UTF8(*Options.WindowTitle), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W, H, Flags);
	if (Window == nullptr)
	{
		OutError = FString::Printf(TEXT("SDL window: %s"), UTF8_TO_TCHAR(SDL_GetError()));
		if (!bVideoWasUp)
		{
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		}
		return nullptr;
	}
	SDL_GLContext Context = SDL_GL_CreateContext(Window);
	if (Context == nullptr)
	{
		OutError = FString::Printf(TEXT("OpenGL 4.5 core context in the window: %s"), UTF8_TO_TCHAR(SDL_GetError()));
		SDL_DestroyWindow(Window);
		if (!bVideoWasUp)
		{
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		}
		return nullptr;
	}
	SDL_GL_MakeCurrent(Window, Context);
	KeepDriverModulesLoaded();
	// Frames are paced by the engine loop, not by the display.
	SDL_GL_SetSwapInterval(0);
	TUniquePtr<FGLDevice> Device(new FGLDevice());
	Device->Window = Window;
	Device->WindowContext = Context;
	Device->bOwnsSDLVideo = !bVideoWasUp;
	Device->Describe(TEXT("SDL2 window"));
	return Device;
}

FGLDevice::~FGLDevice()
{
	if (Window != nullptr)
	{
		SDL_GL_MakeCurrent(Window, nullptr);
		SDL_GL_DeleteContext(static_cast<SDL_GLContext>(WindowContext));
		SDL_DestroyWindow(Window);
		if (bOwnsSDLVideo)
		{
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		}
	}
	if (Display != nullptr)
	{
		eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		eglDestroyContext(Display, Context);
		// The display stays initialised: EGL shares it across the process, and a later device reuses it.
	}
}

void FGLDevice::MakeCurrent()
{
	if (Window != nullptr)
	{
		SDL_GL_MakeCurrent(Window, static_cast<SDL_GLContext>(WindowContext));
	}
	else if (Display != nullptr)
	{
		eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context);
	}
}

FIntPoint FGLDevice::GetWindowSize() const
{
	if (Window == nullptr)
	{
		return FIntPoint(0, 0);
	}
	int W = 0;
	int H = 0;
	SDL_GL_GetDrawableSize(Window, &W, &H);
	return FIntPoint(W, H);
}

void FGLDevice::SwapWindow()
{
	if (Window != nullptr)
	{
		SDL_GL_SwapWindow(Window);
	}
}

bool FGLDevice::ApplyWindowMode(int32 Mode)
{
	if (Window == nullptr || Mode == AppliedWindowMode)
	{
		return true;
	}
	Uint32 Flags = 0;
	if (Mode == EWindowMode::Fullscreen)
	{
		Flags = SDL_WINDOW_FULLSCREEN;
	}
	else if (Mode == EWindowMode::WindowedFullscreen)
	{
		Flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
	}
	if (SDL_SetWindowFullscreen(Window, Flags) != 0)
	{
		UE_LOG(LogTemp, Warning, TEXT("The window cannot change its mode: %s"), UTF8_TO_TCHAR(SDL_GetError()));
		return false;
	}
	AppliedWindowMode = Mode;
	bPictureLost = true;
	return true;
}

void FGLDevice::Describe(const TCHAR* Where)
{
	const char* Renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
	const char* Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
	KeepSoftwareDriverFrameMemory(Renderer);
	Description = FString::Printf(TEXT("OpenGL %s on %s, %s"), UTF8_TO_TCHAR(Version ? Version : "?"), UTF8_TO_TCHAR(Renderer ? Renderer : "?"), Where);
}

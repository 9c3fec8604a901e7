// The OpenGL 4.5 core context the renderer draws with: on an EGL display without a surface, or in
// an SDL2 window.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "Templates/UniquePtr.h"

struct FRendererStartOptions;
struct SDL_Window;

class FGLDevice
{
public:
	// Off screen: the first EGL device that gives a 4.5 core context (GPUs first), else Mesa's
	// surfaceless platform. Null with a reason when none does.
	static TUniquePtr<FGLDevice> CreateHeadless(FString& OutError);
	static TUniquePtr<FGLDevice> CreateWindowed(const FRendererStartOptions& Options, FString& OutError);
	// Whether any EGL display initialises (without making a context).
	static bool ProbeHeadless();

	~FGLDevice();
	FGLDevice(const FGLDevice&) = delete;
	FGLDevice& operator=(const FGLDevice&) = delete;

	void MakeCurrent();
	bool HasWindow() const { return Window != nullptr; }
	SDL_Window* GetWindow() const { return Window; }
	// The window's drawable size in pixels.
	FIntPoint GetWindowSize() const;
	void SwapWindow();
	// Puts the window in the mode (an EWindowMode value) when it is not in it yet; false when the
	// window system refused (the mode is asked again at the next call).
	bool ApplyWindowMode(int32 Mode);
	const FString& GetDescription() const { return Description; }
	// The window system lost what the window showed (exposed, resized, shown or restored): the next
	// frame is presented even when it would show the same picture. Starts lost.
	void LosePicture() { bPictureLost = true; }
	bool ConsumePictureLost()
	{
		const bool bWas = bPictureLost;
		bPictureLost = false;
		return bWas;
	}

private:
	FGLDevice() = default;
	void Describe(const TCHAR* Where);

	// EGL handles (void* keeps EGL's headers out of here).
	void* Display = nullptr;
	void* Context = nullptr;
	SDL_Window* Window = nullptr;
	void* WindowContext = nullptr;
	bool bOwnsSDLVideo = false;
	// Windows are made windowed (EWindowMode::Windowed).
	int32 AppliedWindowMode = 2;
	bool bPictureLost = true;
	FString Description;
};

// FViewport: the size of a window's (headless) render surface, as the engine hands it to the
// stereo rendering device when it sizes the view family's render target.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Math/IntPoint.h"
#include "RHIDefinitions.h"
#include "RHIResources.h"

// Something a view family is drawn into and shown from.
class ENGINE_API FRenderTarget
{
public:
	virtual ~FRenderTarget() = default;
	virtual FIntPoint GetSizeXY() const = 0;
	// What the target shows (this engine's targets show sRGB pictures).
	virtual EDisplayOutputFormat GetDisplayOutputFormat() const { return EDisplayOutputFormat::SDR_sRGB; }
	// The texture the family is drawn into, when the target has one of its own (its flags tell,
	// for one, whether it stores sRGB); null for a window's surface.
	virtual FTextureRHIRef GetRenderTargetTexture() const { return FTextureRHIRef(); }
};

class ENGINE_API FViewport : public FRenderTarget
{
public:
	FViewport() = default;
	explicit FViewport(FIntPoint InSize) : Size(InSize) {}
	~FViewport() override = default;

	FIntPoint GetSizeXY() const override { return Size; }
	// A new size broadcasts ViewportResizedEvent.
	void SetSizeXY(FIntPoint InSize);
	// The device's viewport, made when first asked while a render device is installed; null
	// without one (nothing is drawn).
	const FViewportRHIRef& GetViewportRHI() const;

	// Broadcast after any viewport changed its size: the viewport, and 0 (a value kept for its
	// listeners' signature).
	DECLARE_EVENT_TwoParams(FViewport, FOnViewportResized, FViewport*, uint32);
	static FOnViewportResized ViewportResizedEvent;

private:
	FIntPoint Size = FIntPoint(0, 0);
	mutable FViewportRHIRef ViewportRHI;
};

// A request for a screenshot of the next drawn frame of the game viewport, written as a PNG.
class ENGINE_API FScreenshotRequest
{
public:
	DECLARE_MULTICAST_DELEGATE(FOnScreenshotRequestProcessed);

	// Into the screenshot folder under the next free "ScreenShot<nnnnn>.png".
	static void RequestScreenshot(bool bInShowUI);
	// Into InFilename (".png" added when it has no extension; the screenshot folder and
	// "ScreenShot" when empty); bAddFilenameSuffix appends the next free five-digit number.
	// Pictures are written as 8-bit PNG also when bHDRScreenshot asks for high dynamic range.
	static void RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix, bool bHDRScreenshot = false);
	static void Reset();
	static bool IsScreenshotRequested() { return bIsScreenshotRequested; }
	static const FString& GetFilename() { return Filename; }
	static bool ShouldShowUI() { return bShowUI; }
	static bool IsHDRScreenshot() { return bHDR; }
	// Broadcast once a request was handled, whether a file was written or not.
	static FOnScreenshotRequestProcessed& OnScreenshotRequestProcessed();
	// Replaces InOutFilename (a path without number) with the path of the next free numbered file.
	static void CreateViewportScreenShotFilename(FString& InOutFilename);

private:
	static bool bIsScreenshotRequested;
	static bool bShowUI;
	static bool bHDR;
	static FString Filename;
};

// The "HighResShot" request: a picture of the game view at a resolution of its own.
struct ENGINE_API FHighResScreenshotConfig
{
	float ResolutionMultiplier = 1.f;
	// The file to write (".png" added when it has no extension); empty: the next free
	// "HighresScreenshot<nnnnn>.png" in the screenshot folder.
	FString FilenameOverride;
	bool bCaptureHDR = false;

	// "HighResShot 1920x1080 [filename=path]" or "HighResShot 2" (times the viewport's size); sets
	// GScreenshotResolutionX/Y and GIsHighResScreenshot. False (nothing requested) for bad arguments.
	bool ParseConsoleCommand(const FString& InCmd, class FOutputDevice& Ar);
	void SetResolution(uint32 ResolutionX, uint32 ResolutionY, float ResolutionScale = 1.f);
};
ENGINE_API FHighResScreenshotConfig& GetHighResScreenshotConfig();

// The size of the next high-resolution screenshot, and whether one is pending.
extern ENGINE_API uint32 GScreenshotResolutionX;
extern ENGINE_API uint32 GScreenshotResolutionY;
extern ENGINE_API bool GIsHighResScreenshot;

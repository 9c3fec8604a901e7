// The process-wide browser: one headless chromium for the whole process, started when the first
// page is made and ended with the process (its profile folder goes with it).
//
// Settings (Engine.ini, [WebBrowser]):
//   BrowserPath=   the chromium program: a path, or a name looked up in PATH (chromium)
//   StartTimeout=  seconds for chromium to start and accept the connection (20)
//   LoadTimeout=   seconds for a page to finish loading before it counts as failed (30)
//   FrameRate=     pictures a second at most for a changing page (20)
// and the limits on what pages may send and hold (docs/limits.md, "Web pages").
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class IWebBrowserWindow;

struct FCreateBrowserWindowSettings
{
	// Loaded first when no Contents are given (empty: about:blank).
	FString InitialURL;
	// Loaded first as HTML text under InitialURL when set.
	TOptional<FString> Contents;
	// The page's own background is see-through where it draws nothing.
	bool bUseTransparency = false;
	// Requests under the origin of a loaded HTML text are answered by OnResourceRequest.
	bool bInterceptLoadRequests = false;
	// Size of the page's pixels and pixels per layout pixel.
	FIntPoint ViewportSize = FIntPoint(1024, 768);
	float DeviceScale = 1.f;
};

class WEBBROWSER_API IWebBrowserSingleton
{
public:
	virtual ~IWebBrowserSingleton() = default;

	// A new page; null when the browser cannot run here (logged once).
	virtual TSharedPtr<IWebBrowserWindow> CreateBrowserWindow(const FCreateBrowserWindowSettings& Settings) = 0;
	// False when chromium is not installed (or failed to start); pages are then never made.
	virtual bool IsAvailable() const = 0;
	// The profile folder of this run (empty before chromium started).
	virtual FString GetProfileDir() const = 0;
	// Ends chromium and removes its profile folder; pages made before stop working.
	virtual void Shutdown() = 0;
};

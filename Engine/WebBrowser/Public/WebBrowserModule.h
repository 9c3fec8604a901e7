// The "WebBrowser" module: the way to the process-wide browser.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class IWebBrowserSingleton;

class WEBBROWSER_API IWebBrowserModule : public IModuleInterface
{
public:
	static IWebBrowserModule& Get();
	static bool IsAvailable();
	// The chromium program that pages would run in (the BrowserPath setting, else chromium on
	// PATH); empty when there is none.
	static FString FindBrowserProgram();

	virtual IWebBrowserSingleton* GetSingleton() = 0;
};

// Makes every program that includes this header keep a reference to the module's library.
extern "C" void IMPLEMENT_MODULE_WebBrowser();
[[maybe_unused, gnu::used]] static void (*const GWebBrowserModuleLink)() = &IMPLEMENT_MODULE_WebBrowser;

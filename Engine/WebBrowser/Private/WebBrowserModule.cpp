/*
 * Implements the WebBrowser module and its static access functions. The module owns the browser
 * singleton, creates it on the first GetSingleton and destroys it at shutdown.
 */
#include "WebBrowserModule.h"

#include "ChromiumProcess.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "WebBrowserLog.h"
#include "WebBrowserSingleton.h"

DEFINE_LOG_CATEGORY(LogWebBrowser);

namespace
{
	class FWebBrowserModule : public IWebBrowserModule
	{
	public:
		// Pointers handed out by GetSingleton end here.
		void ShutdownModule() override { Singleton.Reset(); }

		IWebBrowserSingleton* GetSingleton() override
		{
			if (!Singleton)
			{
				Singleton = MakeUnique<FWebBrowserSingleton>();
			}
			return Singleton.Get();
		}

	private:
		TUniquePtr<FWebBrowserSingleton> Singleton;
	};
}

// Loads the module if needed, whereas IsAvailable only looks.
IWebBrowserModule& IWebBrowserModule::Get()
{
	return FModuleManager::LoadModuleChecked<IWebBrowserModule>(FName(TEXT("WebBrowser")));
}

bool IWebBrowserModule::IsAvailable()
{
	return FModuleManager::Get().IsModuleLoaded(FName(TEXT("WebBrowser")));
}

FString IWebBrowserModule::FindBrowserProgram()
{
	FString Setting;
	// Without a loaded configuration, the search runs with an empty setting.
	if (GConfig)
	{
		GConfig->GetString(TEXT("WebBrowser"), TEXT("BrowserPath"), Setting, GEngineIni);
	}
	return FChromiumProcess::FindBrowser(Setting);
}

IMPLEMENT_MODULE(FWebBrowserModule, WebBrowser)

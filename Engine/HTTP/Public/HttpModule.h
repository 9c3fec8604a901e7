// Entry point of the HTTP client. Requests run on one worker thread that serves many at once;
// their results come back on the game thread (FGameThreadQueue).
//
// Settings (Engine.ini, section [HTTP]): HttpTimeout= default total time-out in seconds (180),
// HttpConnectionTimeout= seconds to connect (30), MaxRedirects= redirects followed (10, 0 to 50),
// each read as a request starts; CaFile= a PEM file of extra trusted certificates (environment
// VORNIC_HTTP_CA_FILE overrides it).
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HttpFwd.h"
#include "Modules/ModuleInterface.h"

#include <atomic>
#include <mutex>

class FHttpManager;

class HTTP_API FHttpModule : public IModuleInterface
{
public:
	static FHttpModule& Get();

	FHttpRequestRef CreateRequest();
	// The requests under way (HttpManager.h).
	FHttpManager& GetHttpManager();

	// Default total time-out for requests that set none, in seconds: the setting, unless set here
	// (0 goes back to the setting).
	float GetHttpTimeout() const;
	void SetHttpTimeout(float TimeoutInSec);
	// Connection time-out, in seconds: as above.
	float GetHttpConnectionTimeout() const;
	void SetHttpConnectionTimeout(float TimeoutInSec);
	// Most redirects followed per request.
	int32 GetMaxRedirects() const;

	// Extra trusted certificates (PEM file), empty for the system store only.
	FString GetCaFile() const;
	void SetCaFile(const FString& Path);

	void StartupModule() override;
	void ShutdownModule() override;

private:
	FHttpModule();
	void LoadSettings();

	// Set by SetHttpTimeout and SetHttpConnectionTimeout; 0: the settings.
	std::atomic<float> HttpTimeout{0.0f};
	std::atomic<float> HttpConnectionTimeout{0.0f};
	// Request threads read the file while the game thread may set it.
	mutable std::mutex CaFileMutex;
	FString CaFile;
	bool bSettingsLoaded = false;
	friend struct FHttpModuleAccess;
};

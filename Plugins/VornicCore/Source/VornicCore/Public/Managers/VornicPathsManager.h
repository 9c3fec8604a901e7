// The viewer's per-user data directory and the branding names it is formed from.
#pragma once

#include "CoreMinimal.h"

class VORNICCORE_API FVornicPathsManager
{
public:
	static FVornicPathsManager* Get();

	void Init();
	// The data directory (ending with a slash); initialises the manager first when needed.
	FString GetDataDirectory();

	FVornicPathsManager() = default;

private:
	void InitInternal();

	bool bInitialized = false;
	FString DataDirectory;
	FString ApplicationName = TEXT("Vornic VR Viewer");
	FString CompanyName = TEXT("Vornic");
};

// Starting packages as the game sees them: launch arguments from package metadata and links.
#pragma once

#include "CoreMinimal.h"

class VORNICRIZIZIRI_API FVornicVRPackageGameManager
{
public:
	static FVornicVRPackageGameManager& Get();
	// Once: remembers the data directory.
	void Init();
	void Shutdown();
	bool IsInitialized() const { return bInitialized; }
	const FString& GetDataDirectory() const { return DataDirectory; }

private:
	bool bInitialized = false;
	FString DataDirectory;
};

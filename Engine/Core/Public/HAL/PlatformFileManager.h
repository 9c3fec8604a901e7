// Holds the platform file that every file access goes through.
#pragma once

#include "CoreTypes.h"

class IPlatformFile;

class CORE_API FPlatformFileManager
{
public:
	static FPlatformFileManager& Get();
	IPlatformFile& GetPlatformFile();
	// Replaces the platform file (for a wrapper layer); null restores the physical one.
	void SetPlatformFile(IPlatformFile* NewTopmostPlatformFile);

private:
	FPlatformFileManager() = default;
	IPlatformFile* TopmostPlatformFile = nullptr;
};

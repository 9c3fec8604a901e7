// Platform file helpers of the content manager and the resources utilities.
#pragma once

#include "CoreMinimal.h"

class VORNICRIZIZIRI_API VornicFileSystemReader
{
public:
	// The base that platform-specific file paths are built on: empty on this platform.
	static FString GetPlatformPathBase();
	// The bare file names (name and extension) of every file below the folder, subfolders included.
	static TArray<FString> getFilesInFolder(const FString& Folder);
	// Deletes one file, also a read-only one; false when there is none or deleting fails.
	static bool DeleteFile(const FString& Path);
};

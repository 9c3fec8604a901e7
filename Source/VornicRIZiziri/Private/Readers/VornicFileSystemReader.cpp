#include "Readers/VornicFileSystemReader.h"

#include "HAL/FileManager.h"
#include "Misc/Paths.h"

FString VornicFileSystemReader::GetPlatformPathBase()
{
	return FString();
}

TArray<FString> VornicFileSystemReader::getFilesInFolder(const FString& Folder)
{
	TArray<FString> Names;
	IFileManager::Get().IterateDirectoryRecursively(*Folder, [&Names](const TCHAR* Path, bool bIsDirectory) {
		if (!bIsDirectory)
		{
			Names.Add(FPaths::GetCleanFilename(FString(Path)));
		}
		return true;
	});
	return Names;
}

bool VornicFileSystemReader::DeleteFile(const FString& Path)
{
	if (!IFileManager::Get().FileExists(*Path))
	{
		return false;
	}
	return IFileManager::Get().Delete(*Path, true, true, false);
}

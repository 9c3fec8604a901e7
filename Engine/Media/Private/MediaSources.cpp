#include "MediaSource.h"

#include "HAL/FileManager.h"
#include "Misc/Paths.h"

FString UFileMediaSource::GetFullPath() const
{
	if (FilePath.IsEmpty())
	{
		return FString();
	}
	return FPaths::IsRelative(FilePath) ? FPaths::ConvertRelativePathToFull(FPaths::ProjectDir(), FilePath) : FilePath;
}

FString UFileMediaSource::GetUrl() const
{
	return FString(TEXT("file://")) + GetFullPath();
}

bool UFileMediaSource::Validate() const
{
	const FString Full = GetFullPath();
	return !Full.IsEmpty() && IFileManager::Get().FileExists(*Full);
}

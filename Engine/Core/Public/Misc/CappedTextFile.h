// Reading a whole text file that comes from outside (scripts, descriptions) with a size limit that is
// checked before anything is read.
#pragma once

#include "CoreMinimal.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"

// Loads Path into OutText when it exists and holds at most MaxBytes; otherwise OutError says why.
inline bool LoadCappedTextFile(const FString& Path, int64 MaxBytes, FString& OutText, FString& OutError)
{
	const int64 Size = IFileManager::Get().FileSize(*Path);
	if (Size > MaxBytes)
	{
		OutError = FString::Printf(TEXT("%s is larger than %lld bytes"), *Path, (long long)MaxBytes);
		return false;
	}
	if (Size < 0 || !FFileHelper::LoadFileToString(OutText, *Path))
	{
		OutError = FString::Printf(TEXT("cannot read %s"), *Path);
		return false;
	}
	return true;
}

// A package's written and voice-command languages, from its languages.lang: read from an unpacked
// package on the device, or straight out of the package zip on a server with HTTP range requests.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FJsonObject;

struct FVornicCollabLanguage
{
	FString Tag;
	FString Name;
};

struct FVornicPackageLanguages
{
	// "TranslationLanguages".
	TArray<FVornicCollabLanguage> Written;
	// "Languages".
	TArray<FVornicCollabLanguage> Voice;
};

namespace VornicPackageLanguages
{
	// The language objects of an array field: entries without a tag are skipped, a missing name is the
	// tag (an empty one too when bEmptyNameIsTag), at most MaxEntries are kept.
	VORNICRIZIZIRI_API TArray<FVornicCollabLanguage> ReadList(const TSharedPtr<FJsonObject>& Root, const TCHAR* Key, bool bEmptyNameIsTag, int32 MaxEntries);
	// Never fails: bad text gives empty lists.
	VORNICRIZIZIRI_API FVornicPackageLanguages Parse(const FString& Text);
	// False (Out untouched) for an empty id or a missing package folder; else the file's languages,
	// empty when it is missing or unreadable.
	VORNICRIZIZIRI_API bool ReadLocal(const FString& PackageId, FVornicPackageLanguages& Out);
	// The text of the package folder's languages.lang, read up to GetMaxFileBytes (a larger one is
	// said in one line); false and empty when it is missing, unreadable or too large.
	VORNICRIZIZIRI_API bool LoadFileText(const FString& Folder, FString& OutText);
	// Reads languages.lang out of the zip at Url with at most four range requests. OnDone runs once,
	// on the game thread: at once for an empty Url, else later; false when it could not be read.
	VORNICRIZIZIRI_API void ReadRemote(const FString& Url, TFunction<void(bool, const FVornicPackageLanguages&)> OnDone);
	// The largest languages.lang read, from a package folder or out of a zip (Engine.ini
	// [VornicPackages] MaxLanguagesFileBytes, 4 MiB).
	VORNICRIZIZIRI_API int64 GetMaxFileBytes();
	// The largest central directory or entry range read from a server ([VornicPackages]
	// MaxLanguagesRangeBytes, 16 MiB).
	VORNICRIZIZIRI_API int64 GetMaxRangeBytes();
}

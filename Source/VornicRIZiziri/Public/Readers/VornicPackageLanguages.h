// The language lists of a package's languages file (languages.lang beside its scene document).
#pragma once

#include "CoreMinimal.h"

class FJsonObject;

// Fills Languages and TranslationLanguages (tag to name) from Folder/languages.lang; a file that cannot
// be loaded or parsed leaves both untouched and answers false.
VORNICRIZIZIRI_API bool ReadPackageLanguages(const FString& Folder, TMap<FString, FString>& Languages, TMap<FString, FString>& TranslationLanguages);
// One array of the file: every object element's "tag" and "name"; a later tag (ignoring case) replaces.
VORNICRIZIZIRI_API void ReadPackageLanguagesArray(const FJsonObject& Json, const FString& Field, TMap<FString, FString>& Map);

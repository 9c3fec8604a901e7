/*
 * Reads the languages.lang file of a package folder as JSON and fills two maps from tag to name,
 * one for each of its array fields. Neither map is emptied first, so entries the caller already
 * holds stay unless a tag read here replaces them.
 */
#include "Readers/VornicPackageLanguages.h"

#include "Collab/VornicPackageLanguages.h"
#include "Dom/JsonObject.h"
#include "Misc/CappedFile.h"
#include "Misc/Paths.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

void ReadPackageLanguagesArray(const FJsonObject& Json, const FString& Field, TMap<FString, FString>& Map)
{
	const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
	// A field that is absent or no array leaves its map as it was, and the read as a whole still
	// succeeds.
	if (!Json.TryGetArrayField(Field, Elements) || !Elements)
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Element : *Elements)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (!Element || Element->Type != EJson::Object || !Element->TryGetObject(Object) || !Object || !*Object)
		{
			continue;
		}
		FString Tag;
		FString Name;
		(*Object)->TryGetStringField(TEXT("tag"), Tag);
		(*Object)->TryGetStringField(TEXT("name"), Name);
		// When a tag occurs twice, the later entry wins.
		Map.Remove(Tag);
		Map.Add(Tag, Name);
	}
}

bool ReadPackageLanguages(const FString& Folder, TMap<FString, FString>& Languages, TMap<FString, FString>& TranslationLanguages)
{
	const FString Path = FPaths::Combine(Folder, TEXT("languages.lang"));
	FString Text;
	// Failing here or in the parse returns before either map is touched.
	if (FCappedFile::LoadText(Path, VornicPackageLanguages::GetMaxFileBytes(), Text) != ECappedFileRead::Read || Text.IsEmpty())
	{
		return false;
	}
	TSharedPtr<FJsonObject> Json;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Json) || !Json)
	{
		return false;
	}
	ReadPackageLanguagesArray(*Json, TEXT("Languages"), Languages);
	ReadPackageLanguagesArray(*Json, TEXT("TranslationLanguages"), TranslationLanguages);
	return true;
}

// The written language that the scene's translations use.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicLanguageManager.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicWrittenLanguageChanged, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicLanguageManager : public UObject
{
	GENERATED_BODY()

public:
	// Stores the written-language tag used for translations; listeners hear of a change.
	void SetSelectedLanguageTag(const FString& Tag);
	const FString& GetSelectedLanguageTag() const { return SelectedLanguageTag; }
	// Stores a language's map from source text to translated text.
	void SetLanguageTranslationMap(const FString& Code, const TMap<FString, FString>& Map) { Translations.Add(Code, Map); }
	// The text in the selected language (looked up by its trimmed form); the text itself when the
	// language or the text has no translation.
	FString Translate(const FString& Text) const;

	FOnVornicWrittenLanguageChanged OnWrittenLanguageChanged;

private:
	FString SelectedLanguageTag;
	TMap<FString, TMap<FString, FString>> Translations;
};

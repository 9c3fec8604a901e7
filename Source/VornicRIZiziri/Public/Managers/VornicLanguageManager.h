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
	// Adds a language's table from source text to translated text, or replaces the table of that tag.
	void SetLanguageTranslationMap(const FString& Code, TMap<FString, FString> Map);
	// The text in the selected language: its own translation, else the text with its cleaned form
	// (CleanString) replaced by that form's translation; the text itself when neither is known.
	// Look-ups ignore letter case.
	FString Translate(const FString& Text) const;
	// The text with every run of characters other than ASCII letters and digits made one space,
	// trimmed at both ends.
	static FString CleanString(const FString& Text);

	FOnVornicWrittenLanguageChanged OnWrittenLanguageChanged;

private:
	FString SelectedLanguageTag;
	// One table per written language, by language tag.
	TMap<FString, TMap<FString, FString>> LanguageTranslationMaps;
};

#include "Managers/VornicLanguageManager.h"

#include "Internationalization/Regex.h"

void UVornicLanguageManager::SetSelectedLanguageTag(const FString& Tag)
{
	if (SelectedLanguageTag == Tag)
	{
		return;
	}
	SelectedLanguageTag = Tag;
	OnWrittenLanguageChanged.Broadcast(SelectedLanguageTag);
}

void UVornicLanguageManager::SetLanguageTranslationMap(const FString& Code, TMap<FString, FString> Map)
{
	LanguageTranslationMaps.Add(Code, MoveTemp(Map));
}

FString UVornicLanguageManager::CleanString(const FString& Text)
{
	// Each run is replaced where it stands: replacing a run's text everywhere would let an earlier,
	// shorter run split a later one (a "!" followed by spaces) and leave part of it behind.
	static const FRegexPattern Separators(TEXT("[^A-Za-z0-9]+"));
	FString Clean;
	FRegexMatcher Matcher(Separators, Text);
	int32 Copied = 0;
	while (Matcher.FindNext())
	{
		Clean += Text.Mid(Copied, Matcher.GetMatchBeginning() - Copied);
		Clean += TEXT(" ");
		Copied = Matcher.GetMatchEnding();
	}
	Clean += Text.Mid(Copied);
	return Clean.TrimStartAndEnd();
}

FString UVornicLanguageManager::Translate(const FString& Text) const
{
	const TMap<FString, FString>* Map = LanguageTranslationMaps.Find(SelectedLanguageTag);
	if (!Map)
	{
		return Text;
	}
	if (const FString* Found = Map->Find(Text))
	{
		return *Found;
	}
	// The text around a known phrase (spaces, punctuation) is kept.
	const FString Clean = CleanString(Text);
	if (const FString* Found = Clean.IsEmpty() ? nullptr : Map->Find(Clean))
	{
		return Text.Replace(*Clean, **Found, ESearchCase::IgnoreCase);
	}
	return Text;
}

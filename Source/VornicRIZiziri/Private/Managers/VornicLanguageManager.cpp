#include "Managers/VornicLanguageManager.h"

void UVornicLanguageManager::SetSelectedLanguageTag(const FString& Tag)
{
	if (SelectedLanguageTag == Tag)
	{
		return;
	}
	SelectedLanguageTag = Tag;
	OnWrittenLanguageChanged.Broadcast(SelectedLanguageTag);
}

FString UVornicLanguageManager::Translate(const FString& Text) const
{
	const TMap<FString, FString>* Map = Translations.Find(SelectedLanguageTag);
	const FString* Found = Map ? Map->Find(Text.TrimStartAndEnd()) : nullptr;
	return Found ? *Found : Text;
}

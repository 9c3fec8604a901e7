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

#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"

#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeSubsystem.h"

bool UVornicNewPortalLaunchController::IsVoiceModelDownloaded(const FString& Tag)
{
	if (Tag.IsEmpty())
	{
		return false;
	}
	TArray<FString> Folders;
	IFileManager::Get().FindFiles(Folders, *FPaths::Combine(UVavuveRoVedeSubsystem::GetDefaultModelsDirectory(), TEXT("*")), false, true);
	for (const FString& Folder : Folders)
	{
		if (Folder.Equals(Tag, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

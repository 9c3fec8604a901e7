#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeSubsystem.h"
#include "Misc/ConfigCacheIni.h"

namespace
{
	TAutoConsoleVariable<int32> CVarNewPortal(TEXT("Vornic.NewPortal"), 1, TEXT("Desktop portal UI: 1 = new portal, 0 = legacy portal."));
	const TCHAR* const PrefsSection = TEXT("VornicNewPortal");
}

bool UVornicNewPortalController::IsNewPortalEnabled()
{
	return CVarNewPortal.GetValueOnGameThread() != 0;
}

bool UVornicNewPortalController::IsVoiceModelDownloaded(const FString& Tag)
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

void UVornicNewPortalController::EnsureUIPrefsLoaded()
{
	if (bPrefsLoaded)
	{
		return;
	}
	bPrefsLoaded = true;
	if (!GConfig)
	{
		return;
	}
	GConfig->GetBool(PrefsSection, TEXT("LightMode"), bLightMode, GGameUserSettingsIni);
	float Scale = 0.0f;
	if (GConfig->GetFloat(PrefsSection, TEXT("FontScale"), Scale, GGameUserSettingsIni) && Scale > 0.0f && FMath::IsFinite(Scale))
	{
		FontScale = FMath::Clamp(Scale, 0.6f, 1.3f);
	}
	GConfig->GetBool(PrefsSection, TEXT("QuickActions"), bQuickActions, GGameUserSettingsIni);
}

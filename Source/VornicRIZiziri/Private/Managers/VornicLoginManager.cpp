#include "Managers/VornicLoginManager.h"

#include "Managers/VornicUIManager.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLoginManager, Log, All);

void UVornicLoginManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	Collection.InitializeDependency<UVornicUIManager>();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.AddUObject(this, &UVornicLoginManager::OnPostStartGameInstance);
		GameInstance->OnPreAppEnteredForegroundDelegate.AddUObject(this, &UVornicLoginManager::OnPreAppEnteredForeground);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicLoginManager::OnAppEnterBackground);
	}
	UE_LOG(LogVornicLoginManager, Log, TEXT("Login manager initialized"));
}

void UVornicLoginManager::Deinitialize()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.RemoveAll(this);
		GameInstance->OnPreAppEnteredForegroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
	}
	UE_LOG(LogVornicLoginManager, Log, TEXT("Login manager deinitialized"));
	Super::Deinitialize();
}

void UVornicLoginManager::OnPostStartGameInstance()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		if (const TSharedPtr<FLaunchData> Launch = GameInstance->GetLaunchData())
		{
			// The key itself is a secret: only that one was given is logged.
			PendingKeyLogin = Launch->KeyLogin;
			if (!PendingKeyLogin.IsEmpty())
			{
				UE_LOG(LogVornicLoginManager, Log, TEXT("The launch asks for a key login"));
			}
			// A scene launched directly signs in with its key; the portal signs in on its own.
			if (!PendingKeyLogin.IsEmpty() && !Launch->bPortalMode && !IsLoggedIn())
			{
				HandleKeyLogin();
			}
		}
	}
}

void UVornicLoginManager::OnPreAppEnteredForeground()
{
}

void UVornicLoginManager::OnAppEnterBackground()
{
}

bool UVornicLoginManager::IsLoggedInLowLevel() const
{
	return bLoggedIn && FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn");
}

#include "Managers/VornicNotificationManager.h"

#include "Managers/VornicLoginManager.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicNotificationManager, Log, All);

void UVornicNotificationManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	Collection.InitializeDependency<UVornicLoginManager>();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicNotificationManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicNotificationManager::OnAppEnteredForeground);
	}
	UE_LOG(LogVornicNotificationManager, Log, TEXT("Notification manager initialized"));
}

void UVornicNotificationManager::Deinitialize()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
	}
	UE_LOG(LogVornicNotificationManager, Log, TEXT("Notification manager deinitialized"));
	Super::Deinitialize();
}

void UVornicNotificationManager::OnAppEnterBackground()
{
	bInBackground = true;
}

void UVornicNotificationManager::OnAppEnteredForeground()
{
	bInBackground = false;
}

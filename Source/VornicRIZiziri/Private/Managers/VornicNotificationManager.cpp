#include "Managers/VornicNotificationManager.h"

#include "Managers/VornicLoginManager.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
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
	if (RetryTicker.IsValid())
	{
		FTSTicker::RemoveTicker(RetryTicker);
		RetryTicker.Reset();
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

void UVornicNotificationManager::UpdateNotifications()
{
	if (!bRequestNotifications)
	{
		if (!RetryTicker.IsValid())
		{
			TWeakObjectPtr<UVornicNotificationManager> Weak(this);
			RetryTicker = FTSTicker::GetCoreTicker().AddTicker(
				[Weak](float) {
					if (UVornicNotificationManager* Manager = Weak.Get())
					{
						Manager->RetryTicker.Reset();
						Manager->UpdateNotifications();
					}
					return false;
				},
				0.0f);
		}
		return;
	}
	bRequestNotifications = false;
	const TSharedPtr<FGetNotificationsCommand> Command = MakeShared<FGetNotificationsCommand>();
	Command->OnSuccess.BindWeakLambda(this, [this](const TArray<TSharedPtr<FNotificationItem>>& List) {
		Notifications = List;
		OnNotificationsChanged.Broadcast();
	});
	Command->OnFailure.BindWeakLambda(this, [](const FString& Error) {
		UE_LOG(LogVornicNotificationManager, Warning, TEXT("The notifications could not be read: %s"), *Error);
	});
	FVornicRestManager::Get().GetNotifications(Command);
}

void UVornicNotificationManager::UpdateNotificationRead(const TSharedPtr<FNotificationItem>& Item)
{
	if (!Item.IsValid() || Item->notification_guid.IsEmpty())
	{
		return;
	}
	const TSharedPtr<FUpdateNotificationReadStatusCommand> Command = MakeShared<FUpdateNotificationReadStatusCommand>();
	Command->notification_guid = Item->notification_guid;
	FVornicRestManager::Get().UpdateNotificationReadStatus(Command);
}

void UVornicNotificationManager::AddNotification(const TSharedPtr<FNotificationItem>& Item)
{
	if (!Item.IsValid())
	{
		return;
	}
	Notifications.Insert(Item, 0);
	OnNotificationsChanged.Broadcast();
}

// The user's notifications (newest first, as the web service lists them); pauses while the
// application is in the background.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Containers/Ticker.h"
#include "VornicNotificationManager.generated.h"

struct FNotificationItem;

DECLARE_MULTICAST_DELEGATE(FVornicNotificationsChanged);

UCLASS()
class VORNICRIZIZIRI_API UVornicNotificationManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	bool IsInBackground() const { return bInBackground; }

	// With the request flag set, asks the web service for the user's notifications now (the flag is
	// then cleared); otherwise tries again on the next tick.
	void UpdateNotifications();
	// Marks the notification read on the web service.
	void UpdateNotificationRead(const TSharedPtr<FNotificationItem>& Item);
	// Puts a notification made here at the front of the list and announces the change.
	void AddNotification(const TSharedPtr<FNotificationItem>& Item);

	TArray<TSharedPtr<FNotificationItem>> Notifications;
	FVornicNotificationsChanged OnNotificationsChanged;
	bool bRequestNotifications = false;

private:
	void OnAppEnterBackground();
	void OnAppEnteredForeground();

	bool bInBackground = false;
	FTSTicker::FDelegateHandle RetryTicker;
};

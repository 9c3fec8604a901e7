// The application's pop-up notifications: a process-wide switch that decides whether they are shown.
// Off-screen renders switch them off so that no pop-up lands in a picture.
#pragma once

#include "CoreMinimal.h"

class SLATE_API FSlateNotificationManager
{
public:
	static FSlateNotificationManager& Get();

	void SetAllowNotifications(bool bInAllowNotifications) { bAllowNotifications = bInAllowNotifications; }
	bool AreNotificationsAllowed() const { return bAllowNotifications; }

private:
	bool bAllowNotifications = true;
};

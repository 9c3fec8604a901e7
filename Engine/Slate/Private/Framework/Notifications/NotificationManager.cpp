/*
 * Hands out one shared notification manager, built on the first call.
 */
#include "Framework/Notifications/NotificationManager.h"

FSlateNotificationManager& FSlateNotificationManager::Get()
{
	static FSlateNotificationManager Instance;
	return Instance;
}

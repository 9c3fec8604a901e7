// The signed-in user's portal notifications: read from the web service after every sign-in and on
// the return to the foreground, kept current from the chat server's live events (new notifications,
// ended invitations, unshared content), marked read one by one. Every change and every refresh
// attempt is told through OnNotificationsUpdated, on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Engine/TimerHandle.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicNotificationManager.generated.h"

struct FNotificationItem;
enum class ENotificationKind : int32;

DECLARE_MULTICAST_DELEGATE(FVornicNotificationsChanged);

UCLASS()
class VORNICRIZIZIRI_API UVornicNotificationManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// With bNeedsUpdate set and a web session, asks the web service for the list (each answer
	// replaces it and is told); otherwise tells OnNotificationsUpdated on the next tick.
	void UpdateNotifications();
	// Tells the web service the item was read; the outcome is not used and the item is unchanged.
	void UpdateNotificationRead(const TSharedPtr<FNotificationItem>& Item);
	void OnUpdateNotificationReadSuccess() {}
	void OnUpdateNotificationReadFailed(const FString& /*Error*/) {}
	// Puts the item first and tells the change.
	void AddNotification(const TSharedPtr<FNotificationItem>& Item);
	// Marks the notifications with that GUID (any case) as expired now; they stay in the list.
	void EndNotification(FString NotificationGuid);

	// The type number of a live notification's "queue_type" (compared exactly).
	static ENotificationKind KindOfQueueType(const FString& QueueType);
	// A live notification as the chat event carries it; a missing or unreadable creation date is
	// the current UTC time.
	static TSharedPtr<FNotificationItem> MakeLiveNotification(const TSharedPtr<FJsonObject>& Json);

	FVornicNotificationsChanged OnNotificationsUpdated;
	// The list must be fetched again before it can be trusted.
	bool bNeedsUpdate = true;
	// Newest first.
	TArray<TSharedPtr<FNotificationItem>> Notifications;

	// Chat events; they may arrive on the chat client's thread and change the list only on the
	// game thread.
	void OnNewNotificationReceived(TSharedPtr<FJsonObject> Json);
	void OnPartyInviteEnded(TSharedPtr<FJsonObject> Json);
	void OnContentUnshared(TSharedPtr<FJsonObject> Json);

private:
	void OnVornicLogin(bool bSuccess);
	void OnVornicLogout();
	void OnAppEnterBackground();
	void OnAppEnteredForeground();
	// Empties the list and asks again.
	void Refetch();
	// Runs on the game thread, unless this manager is gone by then.
	void PostToGameThread(TFunction<void(UVornicNotificationManager&)> Work);

	// Answers of a fetch sent before the last sign-out (or sign-in) are dropped.
	uint32 SessionGeneration = 0;
	FDelegateHandle NewNotificationHandle;
	FDelegateHandle InviteEndedHandle;
	FDelegateHandle UnsharedHandle;
	FTimerHandle NextTickTimer;
};

/*
 * Keeps the user's notifications as one list, filled by a full read over REST and changed in
 * between by live events from the chat client. Login and a return to the foreground while signed
 * in throw the list away and read it anew; logout only empties it. Live events are first reduced
 * to plain values and then applied on the game thread, where they add, expire or remove entries.
 * Listeners learn of changes through OnNotificationsUpdated. SessionGeneration ties a list request
 * to the session that sent it, so an answer that arrives after a login, logout or refetch is
 * dropped.
 */
#include "Managers/VornicNotificationManager.h"

#include "Async/Async.h"
#include "Managers/VornicLoginManager.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicNotificationManager, Log, All);

namespace VornicNotificationManagerRules
{
	FString StringField(const TSharedPtr<FJsonObject>& Json, const TCHAR* Key)
	{
		// A null object, a missing key and an empty text all come back as an empty string, so
		// callers need just one IsEmpty test.
		FString Value;
		if (Json.IsValid())
		{
			Json->TryGetStringField(Key, Value);
		}
		return Value;
	}
}

void UVornicNotificationManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Brings the login manager up first; the lookup through the game instance below can then find
	// it and bind to its events.
	Collection.InitializeDependency<UVornicLoginManager>();
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr)
	{
		Login->OnVornicLogout.AddUObject(this, &UVornicNotificationManager::OnVornicLogout);
		Login->OnVornicLogin.AddUObject(this, &UVornicNotificationManager::OnVornicLogin);
	}
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	// The three handles are kept because Deinitialize removes these bindings one by one from the
	// chat client, which is shared by the whole process.
	NewNotificationHandle = Xmpp->NotificationEvent.AddUObject(this, &UVornicNotificationManager::OnNewNotificationReceived);
	InviteEndedHandle = Xmpp->InviteEndedEvent.AddUObject(this, &UVornicNotificationManager::OnPartyInviteEnded);
	UnsharedHandle = Xmpp->ContentUnsharedEvent.AddUObject(this, &UVornicNotificationManager::OnContentUnshared);
	if (GameInstance)
	{
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicNotificationManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicNotificationManager::OnAppEnteredForeground);
	}
	UE_LOG(LogVornicNotificationManager, Log, TEXT("Notification manager initialized"));
}

void UVornicNotificationManager::Deinitialize()
{
	// The chat manager outlives the game instance: its events must not reach this manager.
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	Xmpp->NotificationEvent.Remove(NewNotificationHandle);
	Xmpp->InviteEndedEvent.Remove(InviteEndedHandle);
	Xmpp->ContentUnsharedEvent.Remove(UnsharedHandle);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
		GameInstance->GetTimerManager().ClearAllTimersForObject(this);
		if (UVornicLoginManager* Login = GameInstance->GetLoginManager())
		{
			Login->OnVornicLogout.RemoveAll(this);
			Login->OnVornicLogin.RemoveAll(this);
		}
	}
	// The object can still be reachable through a weak pointer after this call, until it is
	// collected. Raising the generation makes a list answer that is still under way fail its
	// comparison and leave the list alone.
	++SessionGeneration;
	UE_LOG(LogVornicNotificationManager, Log, TEXT("Notification manager deinitialized"));
	Super::Deinitialize();
}

void UVornicNotificationManager::UpdateNotifications()
{
	// Without the web session's token the list cannot be read: it stays due.
	if (!bNeedsUpdate || FVornicRestAPI::Get().GetAccessToken().IsEmpty())
	{
		// The caller always hears back, one tick later at the earliest.
		if (UGameInstance* GameInstance = GetGameInstance())
		{
			// The callback holds a weak pointer because the manager may be gone by the next tick.
			const TWeakObjectPtr<UVornicNotificationManager> Weak(this);
			GameInstance->GetTimerManager().SetTimerForNextTick([Weak]() {
				if (UVornicNotificationManager* Self = Weak.Get())
				{
					Self->OnNotificationsUpdated.Broadcast();
				}
			});
		}
		return;
	}
	// The number is copied at the time of the request. If it is 4 now and a logout raises the
	// member to 5, the late answer compares 5 with 4 and returns without touching the list or
	// calling the listeners.
	const uint32 Generation = SessionGeneration;
	const TWeakObjectPtr<UVornicNotificationManager> Weak(this);
	const TSharedPtr<FGetNotificationsCommand> Command = MakeShared<FGetNotificationsCommand>();
	Command->OnSuccess.BindLambda([Weak, Generation](const TArray<TSharedPtr<FNotificationItem>>& List) {
		UVornicNotificationManager* Self = Weak.Get();
		if (!Self || Self->SessionGeneration != Generation)
		{
			return;
		}
		// The answer replaces the list as a whole. The due flag falls only here, on success, and
		// before the broadcast, so a listener that calls UpdateNotifications again gets the
		// next-tick answer and not another request.
		Self->Notifications = List;
		Self->bNeedsUpdate = false;
		Self->OnNotificationsUpdated.Broadcast();
	});
	Command->OnFailure.BindLambda([Weak, Generation](const FString& Error) {
		UVornicNotificationManager* Self = Weak.Get();
		if (!Self || Self->SessionGeneration != Generation)
		{
			return;
		}
		UE_LOG(LogVornicNotificationManager, Warning, TEXT("The notifications could not be read: %s"), *FVornicRestManager::DescribeFailure(Error));
		// The old list stays in place and the read stays due, so the next call tries again.
		// Listeners are still told, which lets a waiting view stop waiting.
		Self->bNeedsUpdate = true;
		Self->OnNotificationsUpdated.Broadcast();
	});
	FVornicRestManager::Get().GetNotifications(Command);
}

// Sends the read mark to the server only; the local is_read is not changed, so a caller that
// relies on it sets it itself, as the party manager does for scheduled sessions.
void UVornicNotificationManager::UpdateNotificationRead(const TSharedPtr<FNotificationItem>& Item)
{
	if (!Item.IsValid())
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
	// Live entries go to the front, so code that walks the list from index 0 meets the latest
	// arrival first.
	Notifications.Insert(Item, 0);
	OnNotificationsUpdated.Broadcast();
}

// An ended entry stays in the list and gets an expiration date. Readers treat a non-empty
// expiration_date as the sign that it is over, as the party manager does when it looks for
// scheduled sessions.
void UVornicNotificationManager::EndNotification(FString NotificationGuid)
{
	for (const TSharedPtr<FNotificationItem>& Item : Notifications)
	{
		if (Item.IsValid() && Item->notification_guid.Equals(NotificationGuid, ESearchCase::IgnoreCase))
		{
			Item->expiration_date = FDateTime::UtcNow().ToIso8601();
			OnNotificationsUpdated.Broadcast();
		}
	}
}

void UVornicNotificationManager::Refetch()
{
	// A new session: answers of the last one are no longer wanted.
	++SessionGeneration;
	Notifications.Empty();
	bNeedsUpdate = true;
}

void UVornicNotificationManager::OnVornicLogin(bool bSuccess)
{
	if (!bSuccess)
	{
		return;
	}
	// Refetch must come first: it raises the generation that the request copies and sets
	// bNeedsUpdate, without which UpdateNotifications would send no request.
	Refetch();
	UpdateNotifications();
}

void UVornicNotificationManager::OnVornicLogout()
{
	// The list is emptied and listeners hear of it at once, with no request sent. The due flag
	// stays set for the next login.
	Refetch();
	OnNotificationsUpdated.Broadcast();
}

void UVornicNotificationManager::OnAppEnterBackground()
{
}

void UVornicNotificationManager::OnAppEnteredForeground()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	// Signed-out users keep what they have and no event is sent. For the others the list is empty
	// from here until the answer arrives.
	if (Login && Login->IsLoggedIn())
	{
		Refetch();
		UpdateNotifications();
	}
}

// The comparison is exact, including case: "share" gives Share, while "Share" falls through to
// Other, as does an empty or unknown type.
ENotificationKind UVornicNotificationManager::KindOfQueueType(const FString& QueueType)
{
	if (QueueType.Equals(TEXT("message"), ESearchCase::CaseSensitive))
	{
		return ENotificationKind::Message;
	}
	if (QueueType.Equals(TEXT("share"), ESearchCase::CaseSensitive))
	{
		return ENotificationKind::Share;
	}
	if (QueueType.Equals(TEXT("lobby_invite"), ESearchCase::CaseSensitive))
	{
		return ENotificationKind::Invitation;
	}
	if (QueueType.Equals(TEXT("scheduled_session"), ESearchCase::CaseSensitive))
	{
		return ENotificationKind::ScheduledSession;
	}
	return ENotificationKind::Other;
}

// Works from the JSON alone and touches no member of the manager, so it can run on whatever thread
// the chat client calls from. Even a null object gives a usable entry: kind Other, empty texts and
// the present time.
TSharedPtr<FNotificationItem> UVornicNotificationManager::MakeLiveNotification(const TSharedPtr<FJsonObject>& Json)
{
	using VornicNotificationManagerRules::StringField;
	TSharedPtr<FNotificationItem> Item = MakeShared<FNotificationItem>();
	Item->Kind = KindOfQueueType(StringField(Json, TEXT("queue_type")));
	Item->sender_name = StringField(Json, TEXT("sender_name"));
	Item->notification_guid = StringField(Json, TEXT("notification_guid"));
	Item->ref_notification_id = StringField(Json, TEXT("ref_notification_id"));
	Item->is_read = false;
	Item->created_date = StringField(Json, TEXT("created_date"));
	FDateTime Created;
	// Two date formats are tried in turn. If neither fits, the present UTC time is taken and the
	// text is rewritten too, so created_date and CreatedDateTime name the same moment.
	if (!FDateTime::ParseIso8601(*Item->created_date, Created) && !FDateTime::Parse(Item->created_date, Created))
	{
		Created = FDateTime::UtcNow();
		Item->created_date = Created.ToIso8601();
	}
	Item->CreatedDateTime = Created;
	return Item;
}

// Carries a piece of work to the game thread. The weak pointer is resolved only there, so work
// queued for a manager that has since been destroyed is dropped.
void UVornicNotificationManager::PostToGameThread(TFunction<void(UVornicNotificationManager&)> Work)
{
	const TWeakObjectPtr<UVornicNotificationManager> Weak(this);
	AsyncTask(ENamedThreads::GameThread, [Weak, Work = MoveTemp(Work)]() {
		if (UVornicNotificationManager* Self = Weak.Get())
		{
			Work(*Self);
		}
	});
}

void UVornicNotificationManager::OnNewNotificationReceived(TSharedPtr<FJsonObject> Json)
{
	const TSharedPtr<FNotificationItem> Item = MakeLiveNotification(Json);
	PostToGameThread([Item](UVornicNotificationManager& Self) { Self.AddNotification(Item); });
}

void UVornicNotificationManager::OnPartyInviteEnded(TSharedPtr<FJsonObject> Json)
{
	using VornicNotificationManagerRules::StringField;
	// Messages of another queue type are ignored. Case does not matter here, unlike in
	// KindOfQueueType.
	if (!StringField(Json, TEXT("queue_type")).Equals(TEXT("lobby_invite_ended"), ESearchCase::IgnoreCase))
	{
		return;
	}
	const FString Guid = StringField(Json, TEXT("notification_guid"));
	PostToGameThread([Guid](UVornicNotificationManager& Self) { Self.EndNotification(Guid); });
}

void UVornicNotificationManager::OnContentUnshared(TSharedPtr<FJsonObject> Json)
{
	const FString ContentGuid = VornicNotificationManagerRules::StringField(Json, TEXT("content_guid"));
	// An empty GUID would equal the empty reference of a Share entry that has none, and remove it.
	if (ContentGuid.IsEmpty())
	{
		return;
	}
	PostToGameThread([ContentGuid](UVornicNotificationManager& Self) {
		// For a Share entry ref_notification_id holds the shared content's GUID. All entries for
		// that content go at once, and listeners are called only if at least one was removed.
		const int32 Removed = Self.Notifications.RemoveAll([&ContentGuid](const TSharedPtr<FNotificationItem>& Item) {
			return Item.IsValid() && Item->Kind == ENotificationKind::Share && Item->ref_notification_id.Equals(ContentGuid, ESearchCase::IgnoreCase);
		});
		if (Removed > 0)
		{
			Self.OnNotificationsUpdated.Broadcast();
		}
	});
}

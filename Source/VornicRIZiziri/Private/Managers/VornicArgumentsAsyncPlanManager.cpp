/*
 * Turns the launch arguments into work that waits for a sign-in. Once the game instance has parsed
 * its launch data, Plan binds at most one kind of follow-up to the login manager: start the
 * seamless scene when cloud content arrives, or open a scheduled session. The handles of these
 * bindings are kept in LoginBindings, AutoLoginFailedBindings and ContentBindings, so that logout,
 * teardown or a change of plan takes back just what was added here. Callers can also ask directly
 * for a sign-in followed by a scheduled session.
 */
#include "Managers/VornicArgumentsAsyncPlanManager.h"

#include "Managers/VornicContentManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPartyManager.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPlans, Log, All);

void UVornicArgumentsAsyncPlanManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Asking for the login manager as a dependency has the collection initialize it first, so its
	// logout event can be bound below.
	UVornicLoginManager* Login = Collection.InitializeDependency<UVornicLoginManager>();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnPostParsingLaunchData);
	}
	if (Login != nullptr)
	{
		Login->OnVornicLogout.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnLogout);
	}
}

// The helpers that take the bindings back reach the other managers through the game instance, so
// they run before Super::Deinitialize.
void UVornicArgumentsAsyncPlanManager::Deinitialize()
{
	// The login and content managers may outlive this one within the game instance's teardown: the
	// plan's bindings are taken back so that no later event reaches it.
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.RemoveAll(this);
	}
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		Login->OnVornicLogout.RemoveAll(this);
	}
	RemoveLoginBindings();
	RemoveContentBindings();
	Super::Deinitialize();
}

UVornicLoginManager* UVornicArgumentsAsyncPlanManager::GetLoginManager() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	return GameInstance ? GameInstance->GetLoginManager() : nullptr;
}

void UVornicArgumentsAsyncPlanManager::OnPostParsingLaunchData()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	// Launch data without a protocol plans nothing.
	if (Launch.IsValid() && !Launch->Protocol.IsEmpty())
	{
		Plan();
	}
}

// Chooses one follow-up from the launch data, and the first match wins. With a login key, a
// seamless scene and a schedule all present, only the scene is bound and the schedule is ignored.
// A scene without a login key binds nothing by itself.
void UVornicArgumentsAsyncPlanManager::Plan()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	UVornicLoginManager* Login = GetLoginManager();
	if (!Launch.IsValid() || Login == nullptr)
	{
		return;
	}
	const bool bKeyLogin = !Launch->KeyLogin.IsEmpty();
	const FString Schedule = Launch->Schedule;
	if (bKeyLogin && !Launch->SeamlessScene.IsEmpty())
	{
		LoginBindings.Add(Login->OnVornicLogin.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnLogin_OnContentRetrieved_SeamlessScene));
	}
	else if (bKeyLogin && !Schedule.IsEmpty())
	{
		LoginBindings.Add(Login->OnVornicLogin.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnLogin_Schedule, Schedule));
	}
	else if (!bKeyLogin && !Schedule.IsEmpty())
	{
		// Without a login key an automatic sign-in may succeed or fail, so both outcomes lead to
		// the same check, which looks at the actual login state.
		LoginBindings.Add(Login->OnVornicLogin.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnLogin_CheckLogin_Schedule, Schedule));
		// The lambda bridges an event without arguments to a handler that expects a success flag,
		// and being weak it does not run once this object is gone.
		AutoLoginFailedBindings.Add(Login->OnVornicAutoLoginFailed.AddWeakLambda(this, [this, Schedule]() { OnLogin_CheckLogin_Schedule(false, Schedule); }));
	}
}

// Does for a schedule id given by the caller what Plan does for one from the launch data. The
// handle joins LoginBindings, so a logout cancels the wait. An empty id changes nothing.
void UVornicArgumentsAsyncPlanManager::PlanLoginThenScheduledSession(const FString& ScheduleId)
{
	UVornicLoginManager* Login = GetLoginManager();
	if (ScheduleId.IsEmpty() || Login == nullptr)
	{
		return;
	}
	if (!Login->IsLoggedIn())
	{
		UE_LOG(LogVornicPlans, Log, TEXT("The scheduled session opens after the next sign-in"));
		Login->ShowLoginPanel();
	}
	LoginBindings.Add(Login->OnVornicLogin.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnLogin_Schedule, ScheduleId));
}

UVornicContentManager* UVornicArgumentsAsyncPlanManager::GetContentManager() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	return GameInstance ? GameInstance->GetContentManager() : nullptr;
}

void UVornicArgumentsAsyncPlanManager::OnLogin_OnContentRetrieved_SeamlessScene(bool /*bSuccess*/)
{
	// Every later filling of the library starts the scene again, until logout.
	if (UVornicContentManager* Content = GetContentManager())
	{
		ContentBindings.Add(Content->OnCloudContentChanged.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnContentRetrieved_SeamlessScene));
	}
}

void UVornicArgumentsAsyncPlanManager::OnContentRetrieved_SeamlessScene()
{
	if (UVornicContentManager* Content = GetContentManager())
	{
		Content->HandleSeamlessScene();
	}
}

// Hands the session to the party manager, then drops the content bindings so that a later library
// change cannot start the seamless scene on top of the session.
void UVornicArgumentsAsyncPlanManager::OnLogin_Schedule(bool /*bSuccess*/, FString ScheduleId)
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (UVornicPartyManager* Party = GameInstance ? GameInstance->GetPartyManager() : nullptr)
	{
		Party->HandleScheduledSession(ScheduleId, true);
	}
	RemoveContentBindings();
}

void UVornicArgumentsAsyncPlanManager::RemoveContentBindings()
{
	if (UVornicContentManager* Content = GetContentManager())
	{
		for (const FDelegateHandle& Handle : ContentBindings)
		{
			Content->OnCloudContentChanged.Remove(Handle);
		}
	}
	// The handles are forgotten even when there is no content manager left to remove them from.
	ContentBindings.Reset();
}

// Reached after a sign-in or a failed automatic one. For schedule 42 with nobody signed in, the
// old bindings go, the panel is shown, and the next sign-in opens session 42 through
// OnLogin_Schedule. The id is taken by value because removing the bindings also discards the
// copies they hold.
void UVornicArgumentsAsyncPlanManager::OnLogin_CheckLogin_Schedule(bool /*bSuccess*/, FString ScheduleId)
{
	UVornicLoginManager* Login = GetLoginManager();
	if (Login == nullptr)
	{
		return;
	}
	if (Login->IsLoggedIn())
	{
		OnLogin_Schedule(false, ScheduleId);
		return;
	}
	// The check must be unbound before the direct handler is added: left in place, it would run at
	// the same sign-in and open the session a second time.
	RemoveLoginBindings();
	Login->ShowLoginPanel();
	LoginBindings.Add(Login->OnVornicLogin.AddUObject(this, &UVornicArgumentsAsyncPlanManager::OnLogin_Schedule, ScheduleId));
}

// Removes bindings by handle, so other listeners on the login manager's events keep theirs. The
// two lists belong to two different events and have to be removed from the matching one.
void UVornicArgumentsAsyncPlanManager::RemoveLoginBindings()
{
	UVornicLoginManager* Login = GetLoginManager();
	if (Login != nullptr)
	{
		for (const FDelegateHandle& Handle : LoginBindings)
		{
			Login->OnVornicLogin.Remove(Handle);
		}
		for (const FDelegateHandle& Handle : AutoLoginFailedBindings)
		{
			Login->OnVornicAutoLoginFailed.Remove(Handle);
		}
	}
	LoginBindings.Reset();
	AutoLoginFailedBindings.Reset();
}

void UVornicArgumentsAsyncPlanManager::OnLogout()
{
	RemoveLoginBindings();
	RemoveContentBindings();
}

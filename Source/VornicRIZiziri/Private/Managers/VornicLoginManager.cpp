// The login manager's subscriptions and the events that start or end a session: entering the
// portal, a scene launched with a key, the return to the foreground, token expiry, a sign-in of the
// account on another device and an unpaired device.
#include "Managers/VornicLoginManager.h"

#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "OnlineIdentityVornic.h"
#include "OnlineSubsystem.h"
#include "OnlineSubsystemVornic.h"
#include "Rest/VornicRestAPI.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLoginManager, Log, All);

namespace VornicLoginManagerEvents
{
	// The delay before the notice of a forced logout, which lets the return to the menu and the
	// logout run first.
	constexpr float ForcedLogoutNoticeSeconds = 0.2f;
	constexpr int32 NoticeZOrder = 900;
	// The application name a chat sign-in notice carries for this viewer.
	const TCHAR* const ViewerSource = TEXT("RIZiziri");
}

void UVornicLoginManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// The UI manager has to exist before GetUIManager is used below, or the portal would never
	// trigger an automatic sign-in.
	Collection.InitializeDependency<UVornicUIManager>();
	BindIdentity();
	// This delegate holds a single binding, so binding here replaces whatever was bound before.
	// The events below are multicast and are shared with other listeners.
	FVornicRestAPI::Get().SessionExpiredDelegate.BindUObject(this, &UVornicLoginManager::OnServerSessionExpired);
	if (UVornicUIManager* UI = GetUIManager())
	{
		UIModeHandle = UI->OnUIModeChanged.AddUObject(this, &UVornicLoginManager::OnUIModeChanged);
	}
	DeviceLoginHandle = FVornicXMPPManager::Get()->DeviceLoginEvent.AddUObject(this, &UVornicLoginManager::OnXMPPDeviceLogin);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicLoginManager::OnAppEnterBackground);
		GameInstance->OnPreAppEnteredForegroundDelegate.AddUObject(this, &UVornicLoginManager::OnPreAppEnteredForeground);
		GameInstance->OnPostStartGameInstanceDelegate.AddUObject(this, &UVornicLoginManager::OnPostStartGameInstance);
	}
	LoginType.Empty();
	UE_LOG(LogVornicLoginManager, Log, TEXT("Login manager initialized"));
}

// Undoes Initialize while the game instance and the UI manager can still be reached, and calls the
// base class last.
void UVornicLoginManager::Deinitialize()
{
	CleanUpStoredUser();
	UnbindIdentity();
	FVornicRestAPI& Rest = FVornicRestAPI::Get();
	// Another object may have taken over the single binding since, and its binding must be left in
	// place.
	if (Rest.SessionExpiredDelegate.IsBoundToObject(this))
	{
		Rest.SessionExpiredDelegate.Unbind();
	}
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->OnUIModeChanged.Remove(UIModeHandle);
	}
	FVornicXMPPManager::Get()->DeviceLoginEvent.Remove(DeviceLoginHandle);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.RemoveAll(this);
		GameInstance->OnPreAppEnteredForegroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		// The notice timer calls a method of this object, so a pending forced-logout notice is
		// cancelled with it.
		GameInstance->GetTimerManager().ClearTimer(ForcedLogoutNoticeTimer);
	}
	// Requests still under way remember the generation they started with; raising the counters
	// makes their late answers count as stale. The AI key callbacks compare AIKeyGeneration in
	// this way before they act.
	++SessionGeneration;
	++AIKeyGeneration;
	UE_LOG(LogVornicLoginManager, Log, TEXT("Login manager deinitialized"));
	Super::Deinitialize();
}

TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> UVornicLoginManager::GetIdentity() const
{
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	return Online ? Online->GetIdentityInterface() : nullptr;
}

FOnlineIdentityVornic* UVornicLoginManager::GetVornicIdentity() const
{
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	// The static cast below is valid only for the Vornic subsystem, so the name is checked first.
	// With another default subsystem callers get null and go without the Vornic-specific events.
	if (!Online || Online->GetSubsystemName() != FName(TEXT("Vornic")))
	{
		return nullptr;
	}
	return static_cast<FOnlineSubsystemVornic*>(Online)->GetIdentityVornic().Get();
}

void UVornicLoginManager::BindIdentity()
{
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity();
	if (!Identity.IsValid())
	{
		UE_LOG(LogVornicLoginManager, Log, TEXT("No online identity: sign-ins are not available"));
		return;
	}
	// Remembers which identity holds the handles, so that UnbindIdentity removes them from that
	// one and not from a successor.
	BoundIdentity = Identity;
	LogoutCompleteHandle = Identity->AddOnLogoutCompleteDelegate_Handle(0,
		FOnLogoutCompleteDelegate::CreateUObject(this, &UVornicLoginManager::OnLogoutComplete));
	// The weak lambda lets the identity outlive this manager without calling into a destroyed
	// object.
	LoginCompleteHandle = Identity->AddOnLoginCompleteDelegate_Handle(0, FOnLoginCompleteDelegate::CreateWeakLambda(this,
		[this](int32 LocalUserNum, bool bSuccess, const FUniqueNetId& Id, const FString& Error) { OnLoginComplete(LocalUserNum, bSuccess, Id, Error); }));
	// Reconnection and unpairing are events of the Vornic identity alone; with any other identity
	// just login and logout completion are followed.
	if (FOnlineIdentityVornic* Vornic = GetVornicIdentity())
	{
		ReconnectHandle = Vornic->OnXmppReconnectCompleteDelegates.AddUObject(this, &UVornicLoginManager::OnReLogin);
		UnpairedHandle = Vornic->OnDeviceUnpairedDelegates.AddUObject(this, &UVornicLoginManager::OnDeviceUnpaired);
	}
}

void UVornicLoginManager::UnbindIdentity()
{
	// Only the identity subscribed to: a services restart may have replaced it meanwhile.
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = BoundIdentity.Pin();
	// The handles mean something only to the identity that issued them. If it has been destroyed
	// or replaced, there is nothing to remove and only the reference is dropped.
	if (Identity.IsValid() && Identity == GetIdentity())
	{
		Identity->ClearOnLoginCompleteDelegate_Handle(0, LoginCompleteHandle);
		Identity->ClearOnLogoutCompleteDelegate_Handle(0, LogoutCompleteHandle);
		if (FOnlineIdentityVornic* Vornic = GetVornicIdentity())
		{
			Vornic->OnXmppReconnectCompleteDelegates.Remove(ReconnectHandle);
			Vornic->OnDeviceUnpairedDelegates.Remove(UnpairedHandle);
		}
	}
	BoundIdentity.Reset();
}

UVornicUIManager* UVornicLoginManager::GetUIManager() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	return GameInstance ? GameInstance->GetUIManager() : nullptr;
}

UVornicNewPortalController* UVornicLoginManager::GetPortalController() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
}

// Notices share one high z-order and carry empty callbacks, so pressing a button triggers nothing
// in this manager.
void UVornicLoginManager::ShowNotice(const FString& TitleKey, const FString& TextKey, bool bShowCloseButton, const FString& Confirm, const FString& Cancel)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->ShowMessage(TitleKey, TextKey, FMessageCallbacks(), bShowCloseButton, Confirm, Cancel, VornicLoginManagerEvents::NoticeZOrder);
	}
}

void UVornicLoginManager::ShowLoginPanel()
{
	if (UVornicNewPortalController* Portal = GetPortalController())
	{
		Portal->ShowSignIn();
	}
}

// Returns an empty string both when there is no launch data and when the launch carries no key, so
// callers need not tell the two apart.
FString UVornicLoginManager::GetPendingKeyLogin() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	return Launch.IsValid() ? Launch->KeyLogin : FString();
}

void UVornicLoginManager::OnUIModeChanged(EUIMode Mode)
{
	// The tests run from left to right: CheckKeylogging is reached only on entering the portal
	// without a login, and a true result from it leaves the automatic sign-in untried.
	if (Mode != EUIMode::ePORTAL || IsLoggedIn() || CheckKeylogging())
	{
		return;
	}
	// True means that an attempt is under way, so a loading screen is shown and its GUID kept to
	// identify it later. False means that none was started, and listeners are told at once.
	if (AutoLogin())
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			LoadingGuid = UI->ShowLoading(TEXT("LoggingIn"), false);
		}
		return;
	}
	OnVornicAutoLoginFailed.Broadcast();
}

void UVornicLoginManager::OnPostStartGameInstance()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	if (!Launch.IsValid() || Launch->KeyLogin.IsEmpty())
	{
		return;
	}
	// The key itself is a secret: only that one was given is logged.
	UE_LOG(LogVornicLoginManager, Log, TEXT("The launch asks for a key login"));
	// A scene launched directly signs in with its key; the portal signs in when it is entered.
	if (!Launch->bPortalMode && !IsLoggedIn())
	{
		// Skipped for a portal launch, where signing in here as well could start a second attempt
		// beside the one made on entering the portal.
		HandleKeyLogin();
	}
}

void UVornicLoginManager::OnPreAppEnteredForeground()
{
	// Only an existing login is reconnected; without one, returning to the foreground does not
	// start a sign-in.
	if (!IsLoggedIn())
	{
		return;
	}
	if (FOnlineIdentityVornic* Identity = GetVornicIdentity())
	{
		Identity->Reconnect(0);
	}
}

void UVornicLoginManager::OnAppEnterBackground()
{
}

void UVornicLoginManager::OnReLogin(bool bSuccess)
{
	// A successful reconnection withdraws the unavailable state, whereas a failed one leaves it as
	// it was. Listeners hear of both outcomes, after the state has been updated.
	if (bSuccess && bXmppUnavailable)
	{
		SetXmppUnavailable(false);
	}
	OnVornicReLogin.Broadcast(bSuccess);
}

void UVornicLoginManager::OnServerSessionExpired()
{
	OnSessionExpired(true);
}

void UVornicLoginManager::OnSessionExpired(bool bShowMessage)
{
	// An expiry reported while nobody is logged in is ignored, so it neither logs out again nor
	// shows a notice.
	if (!IsLoggedIn())
	{
		return;
	}
	UE_LOG(LogVornicLoginManager, Log, TEXT("The web service ended the session"));
	Logout(false);
	if (bShowMessage)
	{
		ShowNotice(TEXT("Notice"), TEXT("SessionExpired"), true, TEXT("OK"), TEXT("Cancel"));
	}
}

// The words must match the device type carried by the chat notices, since OnXMPPDeviceLogin
// compares the two. Any other category gives "invalid".
FString UVornicLoginManager::DeviceTypeText()
{
	switch (FVornicHardwareManager::Get()->GetDeviceData().DeviceCategory)
	{
	case EDeviceCategory::eDesktopComputer:
		return TEXT("desktop");
	case EDeviceCategory::eTouchScreen:
		return TEXT("mobile");
	case EDeviceCategory::eStandaloneHMD:
		return TEXT("standalone");
	default:
		return TEXT("invalid");
	}
}

// Three filters must be passed before the session ends. On a desktop, a notice of type "mobile" is
// ignored, and so is a "desktop" notice with this device's own id; a "desktop" notice with a
// different id leads to ForceLogout. An empty Source is let through as if it came from this
// application.
void UVornicLoginManager::OnXMPPDeviceLogin(const FString& DeviceId, const FString& DeviceType, const FString& Source)
{
	// Only this application's sign-ins on another device of this kind end the session here.
	if (!Source.IsEmpty() && !Source.Equals(VornicLoginManagerEvents::ViewerSource, ESearchCase::CaseSensitive))
	{
		return;
	}
	if (!DeviceType.Equals(DeviceTypeText(), ESearchCase::IgnoreCase))
	{
		return;
	}
	// The account's own sign-in on this device can come back as a notice too; without this test it
	// would log itself out.
	if (DeviceId.Equals(FVornicHardwareManager::GetDeviceUniqueId(), ESearchCase::IgnoreCase))
	{
		return;
	}
	UE_LOG(LogVornicLoginManager, Log, TEXT("The account signed in on another %s device"), *DeviceType);
	ForceLogout(false);
}

void UVornicLoginManager::OnDeviceUnpaired()
{
	UE_LOG(LogVornicLoginManager, Log, TEXT("This device is no longer paired"));
	ForceLogout(true);
}

// Leaves the scene, logs out and then schedules the notice. The scene is left first, while the UI
// mode still says that one is open; outside a scene that step is skipped.
void UVornicLoginManager::ForceLogout(bool bDeviceUnpaired)
{
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (const UVornicUIManager* UI = GetUIManager(); GameInstance && UI && UI->GetUIMode() == EUIMode::eSCENE)
	{
		GameInstance->ReturnToMainMenu();
	}
	Logout(true);
	if (GameInstance)
	{
		// Both kinds of notice use one timer handle, so a second forced logout within the delay
		// replaces the pending notice and a single message appears.
		GameInstance->GetTimerManager().SetTimer(ForcedLogoutNoticeTimer, this,
			bDeviceUnpaired ? &UVornicLoginManager::ShowDeviceUnpairedMessage : &UVornicLoginManager::ShowDevicesLoginMessage,
			VornicLoginManagerEvents::ForcedLogoutNoticeSeconds, false);
	}
}

void UVornicLoginManager::ShowDevicesLoginMessage()
{
	ShowNotice(TEXT("Notice"), TEXT("ForcedLogOut"), true, TEXT("OK"), TEXT("Cancel"));
}

// An unpaired device is told that its session expired, with the same text key as an expiry
// reported by the web service.
void UVornicLoginManager::ShowDeviceUnpairedMessage()
{
	ShowNotice(TEXT("Notice"), TEXT("SessionExpired"), true, TEXT("OK"), TEXT("Cancel"));
}

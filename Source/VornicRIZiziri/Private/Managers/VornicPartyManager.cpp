/*
 * Keeps this client's place in one online party and moves it between the portal and the shared
 * game session. Events of the current party change that state, queue package work or start the
 * travel to a server, while login, notification and app events lead to joins, rejoins and
 * scheduled sessions. Longer work goes to the async task manager, and the code counts on tasks
 * running in the order they are queued. PartyId, HostId, CurrentVRPackageGUID and ConnectionString
 * are the shared state; a non-empty ConnectionString means travel to a session was started, and
 * Reset clears all four together.
 */
#include "Managers/VornicPartyManager.h"

#include "Async/Async.h"
#include "Collab/VornicCollabManager.h"
#include "Dom/JsonObject.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicArgumentsAsyncPlanManager.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicPartyTasks.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "OnlinePartyVornicTypes.h"
#include "OnlineSubsystem.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicRIZiziriTypes.h"
#include "VavuveRoVedeSubsystem.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicParty, Log, All);

namespace VornicPartyManagerLocal
{
	const TCHAR* const SettingsSection = TEXT("/Script/VornicRIZiziri.VornicPartyManager");

	// The interface is looked up at each use and not stored, so callers have to handle null
	// whenever the online subsystem is absent.
	IOnlinePartyPtr PartyInterface()
	{
		IOnlineSubsystem* Online = IOnlineSubsystem::Get();
		return Online ? Online->GetPartyInterface() : nullptr;
	}

	IOnlineIdentityPtr IdentityInterface()
	{
		IOnlineSubsystem* Online = IOnlineSubsystem::Get();
		return Online ? Online->GetIdentityInterface() : nullptr;
	}

	// A missing attribute reads as an empty string, the same as one that is set but empty. The
	// IsEmpty tests in OnPartyDataRecived rely on this to cover both cases.
	FString Attribute(const FOnlinePartyData& Data, const TCHAR* Name)
	{
		FVariantData Value;
		return Data.GetAttribute(Name, Value) ? Value.ToString() : FString();
	}

	// The current game session's id text of a party; empty without one.
	FString CurrentSessionId(const FOnlinePartyVornic& Party)
	{
		return Party.CurrentGameSessionId.IsValid() ? Party.CurrentGameSessionId->ToString() : FString();
	}
}


UVornicPartyManager::UVornicPartyManager()
{
	// The delegate objects are built once here, and RegisterPartyDelegates later hands them to the
	// party interface. Binding to a UObject is weak, so they do not keep this manager alive.
	InviteReceivedDelegate = FOnPartyInviteReceivedExDelegate::CreateUObject(this, &UVornicPartyManager::OnPartyInviteReceived);
	InvitesChangedDelegate = FOnPartyInvitesChangedDelegate::CreateUObject(this, &UVornicPartyManager::OnPartyInvitesChanged);
	PartyDataDelegate = FOnPartyDataReceivedDelegate::CreateUObject(this, &UVornicPartyManager::OnPartyDataRecived);
	MemberJoinedDelegate = FOnPartyMemberJoinedDelegate::CreateUObject(this, &UVornicPartyManager::OnPartyMemberJoined);
	MemberExitedDelegate = FOnPartyMemberExitedDelegate::CreateUObject(this, &UVornicPartyManager::OnPartyMemberExited);
	PartyExitedDelegate = FOnPartyExitedDelegate::CreateUObject(this, &UVornicPartyManager::OnPartyExited);
	Reset();
}

void UVornicPartyManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// InitializeDependency brings these managers up before this one continues, so their events can
	// be bound in the lines below.
	UVornicUIManager* UI = Collection.InitializeDependency<UVornicUIManager>();
	UVornicNotificationManager* Notifications = Collection.InitializeDependency<UVornicNotificationManager>();
	UVornicLoginManager* Login = Collection.InitializeDependency<UVornicLoginManager>();

	if (GEngine != nullptr)
	{
		NetworkFailureHandle = GEngine->OnNetworkFailure().AddUObject(this, &UVornicPartyManager::HandleNetworkFailure);
	}
	RegisterPartyDelegates();
	if (Notifications != nullptr)
	{
		Notifications->OnNotificationsUpdated.AddUObject(this, &UVornicPartyManager::OnNotificationsUpdated);
	}
	if (Login != nullptr)
	{
		Login->OnVornicLogin.AddUObject(this, &UVornicPartyManager::OnVornicLogin);
		Login->OnVornicReLogin.AddUObject(this, &UVornicPartyManager::OnVornicReLogin);
		Login->OnVornicLogout.AddUObject(this, &UVornicPartyManager::OnVornicLogout);
		Login->OnVornicAutoLoginFailed.AddUObject(this, &UVornicPartyManager::OnVornicAutoLoginFailed);
	}
	if (UI != nullptr)
	{
		UI->OnUIModeApplied.AddUObject(this, &UVornicPartyManager::OnUIModeApplied);
		UI->OnMessageBoxRemoved.AddUObject(this, &UVornicPartyManager::OnMessageBoxRemoved);
	}
	// Both events belong to this manager, which listens to itself: a task or method that
	// broadcasts a result also triggers the message handling in OnCreatePartyComplete or
	// OnJoinPartyComplete.
	CreatePartyEvent.AddDynamic(this, &UVornicPartyManager::OnCreatePartyComplete);
	JoinPartyEvent.AddDynamic(this, &UVornicPartyManager::OnJoinPartyComplete);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.AddUObject(this, &UVornicPartyManager::OnPostParsingLaunchData);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicPartyManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicPartyManager::OnAppEnteredForeground);
	}
	// Lobby-language messages come from the chat client, possibly off the game thread.
	FVornicXMPPManager::Get()->LobbyGameLanguageHandler.BindWeakLambda(this, [WeakThis = TWeakObjectPtr<UVornicPartyManager>(this)](
		TSharedPtr<FJsonObject> Message, const FVornicXMPPSender& Sender)
	{
		// Message and Sender are copied into the task because the chat client's call has returned
		// by the time it runs. The manager is looked up again on the game thread and may be gone
		// by then.
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Message, Sender]()
		{
			if (UVornicPartyManager* Self = WeakThis.Get())
			{
				Self->OnPartyGameVoiceLanguage(Message, Sender);
			}
		});
	});
}

void UVornicPartyManager::Deinitialize()
{
	// The engine, the party interface and the chat client outlive the game instance: each binding
	// made at start-up is taken back here, so no event reaches a manager that is gone and none piles
	// up in those process-wide objects across game instances.
	if (GEngine != nullptr)
	{
		GEngine->OnNetworkFailure().Remove(NetworkFailureHandle);
	}
	UnregisterPartyDelegates();
	// A retry of HandleClientVRPackageChange may still be waiting for a world, so it is cancelled
	// here.
	FTSTicker::RemoveTicker(WorldWaitTicker);
	WorldWaitTicker.Reset();
	// This handler holds a single binding, and the last one to bind wins. The test keeps this
	// manager from unbinding the handler after another game instance's manager has taken it over.
	if (FVornicXMPPManager::Get()->LobbyGameLanguageHandler.IsBoundToObject(this))
	{
		FVornicXMPPManager::Get()->LobbyGameLanguageHandler.Unbind();
	}
	// The other managers are reached through the game instance here, so each is tested for null
	// before its bindings are removed.
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
		if (UVornicLoginManager* Login = GameInstance->GetLoginManager())
		{
			Login->OnVornicLogin.RemoveAll(this);
			Login->OnVornicReLogin.RemoveAll(this);
			Login->OnVornicLogout.RemoveAll(this);
			Login->OnVornicAutoLoginFailed.RemoveAll(this);
		}
		if (UVornicUIManager* UI = GameInstance->GetUIManager())
		{
			UI->OnUIModeApplied.RemoveAll(this);
			UI->OnMessageBoxRemoved.RemoveAll(this);
		}
		if (UVornicNotificationManager* Notifications = GameInstance->GetNotificationManager())
		{
			Notifications->OnNotificationsUpdated.RemoveAll(this);
		}
	}
	Super::Deinitialize();
}

void UVornicPartyManager::RegisterPartyDelegates()
{
	// Each registration fetches the online subsystem anew; without it the registration is skipped.
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		InviteReceivedHandle = Parties->AddOnPartyInviteReceivedExDelegate_Handle(InviteReceivedDelegate);
	}
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		InvitesChangedHandle = Parties->AddOnPartyInvitesChangedDelegate_Handle(InvitesChangedDelegate);
	}
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		PartyDataHandle = Parties->AddOnPartyDataReceivedDelegate_Handle(PartyDataDelegate);
	}
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		MemberJoinedHandle = Parties->AddOnPartyMemberJoinedDelegate_Handle(MemberJoinedDelegate);
	}
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		MemberExitedHandle = Parties->AddOnPartyMemberExitedDelegate_Handle(MemberExitedDelegate);
	}
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		PartyExitedHandle = Parties->AddOnPartyExitedDelegate_Handle(PartyExitedDelegate);
	}
}

void UVornicPartyManager::UnregisterPartyDelegates()
{
	// A handle that was never set, because its registration was skipped, is invalid and removes
	// nothing. The call can therefore follow a partial registration.
	if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
	{
		Parties->ClearOnPartyInviteReceivedExDelegate_Handle(InviteReceivedHandle);
		Parties->ClearOnPartyInvitesChangedDelegate_Handle(InvitesChangedHandle);
		Parties->ClearOnPartyDataReceivedDelegate_Handle(PartyDataHandle);
		Parties->ClearOnPartyMemberJoinedDelegate_Handle(MemberJoinedHandle);
		Parties->ClearOnPartyMemberExitedDelegate_Handle(MemberExitedHandle);
		Parties->ClearOnPartyExitedDelegate_Handle(PartyExitedHandle);
	}
}

// ---- Lookups ----

TSharedPtr<const FUniqueNetId> UVornicPartyManager::GetLocalUserId() const
{
	IOnlineIdentityPtr Identity = VornicPartyManagerLocal::IdentityInterface();
	// Local user 0 is the one player this manager acts for; the other lookups of the user in this
	// class take the same index.
	return Identity ? Identity->GetUniquePlayerId(0) : nullptr;
}

FString UVornicPartyManager::GetLocalUserIdText() const
{
	const TSharedPtr<const FUniqueNetId> User = GetLocalUserId();
	return User.IsValid() ? User->ToString() : FString();
}

// Gives the live party object or null, and null covers every gap: no online interface, no
// signed-in user or no current party. A valid result therefore also proves that PartyId is set,
// which the methods that dereference PartyId later depend on.
TSharedPtr<FOnlinePartyVornic> UVornicPartyManager::GetMyPartyVornic() const
{
	IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface();
	const TSharedPtr<const FUniqueNetId> User = GetLocalUserId();
	if (!Parties || !User.IsValid() || !PartyId.IsValid())
	{
		return nullptr;
	}
	// The interface hands out a const base type. The static cast is not checked at run time and
	// relies on the online subsystem being the Vornic one, and the const cast gives write access
	// to the same object, not to a copy.
	return ConstCastSharedPtr<FOnlinePartyVornic>(StaticCastSharedPtr<const FOnlinePartyVornic>(Parties->GetParty(*User, *PartyId)));
}

TSharedPtr<FOnlinePartyMemberVornic> UVornicPartyManager::GetMyPartyMember() const
{
	const TSharedPtr<FOnlinePartyVornic> Party = GetMyPartyVornic();
	const FString Me = GetLocalUserIdText();
	if (!Party.IsValid())
	{
		return nullptr;
	}
	// Members is keyed by the user's ID text, so the local entry is found by comparing each key
	// with the local ID.
	for (const auto& Pair : Party->Members)
	{
		if (SameText(Pair.Key, Me))
		{
			return Pair.Value;
		}
	}
	return nullptr;
}

// Without a member entry the text "Invalid" comes back, not an empty string, and the other member
// getters below do the same. MakeTravelOptions passes it on as it is, for example as
// ?Color=Invalid.
FString UVornicPartyManager::GetMyColor() const
{
	const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
	return Member.IsValid() ? Member->GetPreferredColor() : FString(TEXT("Invalid"));
}

FString UVornicPartyManager::GetMyAvatarUrl() const
{
	const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
	return Member.IsValid() ? Member->GetAvatarURL() : FString(TEXT("Invalid"));
}

FString UVornicPartyManager::GetMyLeftHandUrl() const
{
	const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
	return Member.IsValid() ? Member->GetLeftHandURL() : FString(TEXT("Invalid"));
}

FString UVornicPartyManager::GetMyRightHandUrl() const
{
	const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
	return Member.IsValid() ? Member->GetRightHandURL() : FString(TEXT("Invalid"));
}

FString UVornicPartyManager::GetMyUserID() const
{
	const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
	return Member.IsValid() ? Member->GetPublicID() : FString(TEXT("Invalid"));
}

// False also means that the host is not known, for instance after Reset has cleared HostId. Code
// that acts on !AmIHost() should therefore check separately that there is a party, as
// OnPartyDataRecived does.
bool UVornicPartyManager::AmIHost() const
{
	const TSharedPtr<const FUniqueNetId> User = GetLocalUserId();
	if (!VornicPartyManagerLocal::PartyInterface() || !User.IsValid() || !HostId.IsValid())
	{
		return false;
	}
	return SameText(User->ToString(), HostId->ToString());
}

UVornicUIManager* UVornicPartyManager::GetUIManager() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	return GameInstance ? GameInstance->GetUIManager() : nullptr;
}

UVornicAsyncTaskManager* UVornicPartyManager::GetAsyncTaskManager() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	return GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
}

// Wraps a small step as a task, so that it takes its turn among the longer ones. Without a task
// manager the step is dropped silently; callers that depend on it check for the queue first.
void UVornicPartyManager::PushGenerecTask(TFunction<void()> Step)
{
	if (UVornicAsyncTaskManager* Queue = GetAsyncTaskManager())
	{
		Queue->QueueAsyncTask(new FVornicTaskCallable(MoveTemp(Step)));
	}
}

// Returns the manager to the state of being in no party. That includes an invitation link still
// waiting for a sign-in, and the IDs of open message boxes, though the boxes themselves are not
// closed. Where a leave event and a reset go together, the event is sent first, so listeners can
// still read the old party's state.
void UVornicPartyManager::Reset()
{
	PartyId.Reset();
	HostId.Reset();
	CurrentVRPackageGUID.Empty();
	CurrentVRPackage.Reset();
	bCanForceStart = false;
	bAllReadyToStart = false;
	ConnectionString.Empty();
	bNetworkFailure = false;
	PendingInviteLinkData.Empty();
	bVersionHelpShown = false;
	PendingScheduledSessionId.Empty();
	ScheduledSession.Reset();
	ScheduledSessionMessageId.Reset();
	InviteMessageId.Reset();
	bJoining = false;
}

// Filter for events that name a party. With no current party it answers false, so late events of a
// party already left are ignored after Reset.
bool UVornicPartyManager::IsMyPartyEvent(const FOnlinePartyId& InPartyId) const
{
	if (IOnlineSubsystem::Get() == nullptr || !VornicPartyManagerLocal::PartyInterface() || !VornicPartyManagerLocal::IdentityInterface() || !PartyId.IsValid())
	{
		return false;
	}
	return SameText(InPartyId.ToString(), PartyId->ToString());
}

// OnFirst runs when the first button confirms and OnSecond when the second cancels; an empty
// function means the button has no further effect. Without a UI the text goes to the log and
// neither function is ever run.
void UVornicPartyManager::ShowPartyMessage(const FString& Title, const FString& Text, const FString& First, const FString& Second,
	TFunction<void()> OnFirst, TFunction<void()> OnSecond)
{
	UVornicUIManager* UI = GetUIManager();
	if (UI == nullptr)
	{
		UE_LOG(LogVornicParty, Warning, TEXT("%s: %s (no UI)"), *Title, *Text);
		return;
	}
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	if (OnFirst)
	{
		// These are plain lambdas with no tie to the manager, and the box may outlive it. What
		// callers pass in should hold a weak pointer, as the callers in this class do.
		Callbacks.OnConfirm.AddLambda(MoveTemp(OnFirst));
	}
	if (OnSecond)
	{
		Callbacks.OnCancel.AddLambda(MoveTemp(OnSecond));
	}
	UI->ShowMessage(Title, Text, Callbacks, false, First, Second);
}

void UVornicPartyManager::ReturnToMainMenu()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->ReturnToMainMenu();
	}
}

void UVornicPartyManager::LogoutGuest()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	// Only a guest account is signed out. The callers use this after a failed join or when a party
	// ends, so a guest's sign-in lasts no longer than the party it was made for.
	if (Login != nullptr && SameText(Login->GetLoginType(), TEXT("Guest")))
	{
		Login->Logout(false);
	}
}

void UVornicPartyManager::OpenSettingURL(const TCHAR* Key)
{
	FString Url;
	// Key names an entry in this class's section of the game ini. A missing or empty entry is
	// normal: it is logged and nothing opens.
	if (GConfig == nullptr || !GConfig->GetString(VornicPartyManagerLocal::SettingsSection, Key, Url, GGameIni) || Url.IsEmpty())
	{
		UE_LOG(LogVornicParty, Log, TEXT("No address is set for %s"), Key);
		return;
	}
	// Only web pages are handed to the system browser.
	if (!Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) && !Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase))
	{
		UE_LOG(LogVornicParty, Warning, TEXT("%s is not a web address"), Key);
		return;
	}
	FString Error;
	FPlatformProcess::LaunchURL(*Url, nullptr, &Error);
}

// ---- Joining, creating, leaving ----

void UVornicPartyManager::JoinParty(const FString& PartyIdText)
{
	// bJoining is held from here until the last queued step, so a second call in between returns
	// without an event. Each early return below has to clear it, or no later join could start.
	if (bJoining)
	{
		return;
	}
	bJoining = true;
	RequestAudioInputPermission();
	IOnlineIdentityPtr Identity = VornicPartyManagerLocal::IdentityInterface();
	IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface();
	if (!Identity || !Parties)
	{
		// The event reaches OnJoinPartyComplete, which shows a message and resets. Neither -94 nor
		// the 0 used further down has a text of its own in JoinFailureMessageKey, so both give
		// "CollabFailedToJoinError".
		JoinPartyEvent.Broadcast(false, -94);
		bJoining = false;
		return;
	}
	const TSharedPtr<const FUniqueNetId> User = Identity->GetUniquePlayerId(0);
	if (!User.IsValid() || !User->IsValid())
	{
		JoinPartyEvent.Broadcast(false, 0);
		bJoining = false;
		return;
	}
	// Only a message here and no JoinPartyEvent: a failure event would end in Reset and wipe the
	// party the user is still in.
	if (PartyId.IsValid())
	{
		ShowPartyMessage(TEXT("Error"), TEXT("AlreadyInLobbyError"), TEXT("Close"), TEXT("Cancel"));
		bJoining = false;
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	// The overlay's ID is kept in a member so that the step queued at the end can close it.
	LoadingId = UI ? UI->ShowLoading(TEXT("JoiningSession"), false) : FGuid();
	UVornicAsyncTaskManager* Queue = GetAsyncTaskManager();
	if (Queue == nullptr)
	{
		if (UI != nullptr)
		{
			UI->HideLoading(LoadingId);
		}
		bJoining = false;
		JoinPartyEvent.Broadcast(false, 0);
		return;
	}
	// The way back to the portal is queued ahead of the join, so a user who is in a scene has left
	// it before the party is entered.
	if (UI == nullptr || UI->GetUIMode() != EUIMode::ePORTAL)
	{
		Queue->QueueAsyncTask(new FVornicBackToPortalTask(GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr, FString()));
	}
	Queue->QueueAsyncTask(new FVornicJoinPartyTask(this, Parties, User, PartyIdText));
	// Queued last, so the overlay closes and joining is allowed again only after the join task has
	// had its turn, whatever its result.
	PushGenerecTask([WeakThis = TWeakObjectPtr<UVornicPartyManager>(this)]()
	{
		if (UVornicPartyManager* Self = WeakThis.Get())
		{
			if (UVornicUIManager* Overlay = Self->GetUIManager())
			{
				Overlay->HideLoading(Self->LoadingId);
			}
			Self->bJoining = false;
		}
	});
}

// Turns the result code of a failed join into a text key: 70 gives the lobby-full text, 50 the
// version text and any other code the general one.
const TCHAR* UVornicPartyManager::JoinFailureMessageKey(int8 Result)
{
	switch (Result)
	{
	case 70:
		return TEXT("CollabLobbyFullError");
	case 50:
		return TEXT("CollabInvalidVersionError");
	default:
		return TEXT("CollabFailedToJoinError");
	}
}

void UVornicPartyManager::OnJoinPartyComplete(bool bWasSuccessful, int8 Result)
{
	if (bWasSuccessful)
	{
		const TSharedPtr<FOnlinePartyVornic> Party = GetMyPartyVornic();
		const TSharedPtr<FOnlineGamesSessionVornic> Session = Party.IsValid() ? Party->GetGameCurrentSession() : nullptr;
		const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
		// Covers a member who joins while a session is already pending or running: the package is
		// fetched at once and not left to a later party event. A member whose network version
		// differs from the party's gets no package, as it could not travel either.
		if (Session.IsValid() && Member.IsValid() && (SameText(Session->Status, TEXT("Pending")) || SameText(Session->Status, TEXT("Started"))) &&
			!Session->VRPackageGUID.IsEmpty() && SameText(Member->GetNetworkVersion(), Party->NetworkVersion))
		{
			if (UVornicAsyncTaskManager* Queue = GetAsyncTaskManager())
			{
				Queue->QueueAsyncTask(new FOnlineAsyncTaskVornicOnNewVRPackage(this));
				Queue->QueueAsyncTask(new FOnlineAsyncTaskVornicDownloadVRPackage(this));
			}
		}
		return;
	}
	LogoutGuest();
	// The message is put up before Reset, which then clears whatever the failed attempt left
	// behind, including a waiting invitation link.
	ShowPartyMessage(TEXT("Failed"), JoinFailureMessageKey(Result), TEXT("OK"), TEXT("Cancel"));
	Reset();
}

// Chooses text and button labels together for each code. The labels have to fit the actions set in
// OnCreatePartyComplete: "ForceLeave" is a first button for -97, while "LearnMore" is a second
// button for -93.
UVornicPartyManager::FCreateFailureMessage UVornicPartyManager::CreateFailureMessage(int8 Result)
{
	switch (Result)
	{
	case 50:
		return {TEXT("CollabInvalidVersionError"), TEXT("OK"), TEXT("Cancel")};
	case 0:
		return {TEXT("CollabOtherError"), TEXT("OK"), TEXT("Cancel")};
	case 60:
		return {TEXT("CollabTimeError"), TEXT("OK"), TEXT("Cancel")};
	case 70:
		return {TEXT("CollabCapabilityError"), TEXT("OK"), TEXT("Cancel")};
	case -97:
		return {TEXT("CollabAlreadyInPartyError"), TEXT("ForceLeave"), TEXT("Cancel")};
	case -94:
		return {TEXT("CollabLoggedOutError"), TEXT("OK"), TEXT("Cancel")};
	case -93:
		return {TEXT("CollabNotPrimaryUserError"), TEXT("OK"), TEXT("LearnMore")};
	default:
		return {TEXT("LobbyCreationFailed"), TEXT("OK"), TEXT("Cancel")};
	}
}

void UVornicPartyManager::OnCreatePartyComplete(bool bWasSuccessful, int8 Result)
{
	if (bWasSuccessful)
	{
		return;
	}
	const FCreateFailureMessage Message = CreateFailureMessage(Result);
	const TWeakObjectPtr<UVornicPartyManager> WeakThis(this);
	TFunction<void()> OnFirst;
	TFunction<void()> OnSecond;
	// Three codes give a button something to do: 50 opens the update widget, -97 leaves old
	// lobbies and -93 opens the product page from the second button. For the rest both functions
	// stay empty and the box simply closes.
	if (Result == 50)
	{
		OnFirst = [WeakThis]()
		{
			UVornicUIManager* UI = WeakThis.IsValid() ? WeakThis->GetUIManager() : nullptr;
			if (UI != nullptr)
			{
				UI->ShowUpdateWidget(false);
			}
		};
	}
	else if (Result == -97)
	{
		OnFirst = [WeakThis]()
		{
			UVornicPartyManager* Self = WeakThis.Get();
			UVornicAsyncTaskManager* Queue = Self ? Self->GetAsyncTaskManager() : nullptr;
			if (Queue == nullptr)
			{
				return;
			}
			UVornicUIManager* UI = Self->GetUIManager();
			Self->LoadingId = UI ? UI->ShowLoading(TEXT("LeavingLobby"), false) : FGuid();
			// The old lobbies are left by a queued task, and the step behind it closes the overlay
			// once that task is through. The party is not created again here; the user has to ask
			// for it.
			Queue->QueueAsyncTask(new FVornicForceLeaveOldLobbiesTask());
			Self->PushGenerecTask([WeakThis]()
			{
				UVornicPartyManager* Manager = WeakThis.Get();
				UVornicUIManager* Overlay = Manager ? Manager->GetUIManager() : nullptr;
				if (Overlay != nullptr)
				{
					Overlay->HideLoading(Manager->LoadingId);
				}
			});
		};
	}
	else if (Result == -93)
	{
		OnSecond = [WeakThis]()
		{
			if (UVornicPartyManager* Self = WeakThis.Get())
			{
				Self->OpenSettingURL(TEXT("CollaborationProductURL"));
			}
		};
	}
	ShowPartyMessage(TEXT("Failed"), Message.TextKey, Message.FirstButton, Message.SecondButton, MoveTemp(OnFirst), MoveTemp(OnSecond));
}

void UVornicPartyManager::LeaveParty()
{
	IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface();
	const TSharedPtr<const FUniqueNetId> User = GetLocalUserId();
	// A set ConnectionString means a session was entered, so the client goes back to the main menu
	// before the party itself is left.
	if (!ConnectionString.IsEmpty())
	{
		ReturnToMainMenu();
	}
	if (Parties && User.IsValid() && PartyId.IsValid())
	{
		UVornicUIManager* UI = GetUIManager();
		LoadingId = UI ? UI->ShowLoading(TEXT("LeavingSession"), false) : FGuid();
		// The overlay's ID is captured by value. If another operation puts its own overlay into
		// LoadingId before the answer arrives, this leave still closes the one it opened.
		const FGuid Overlay = LoadingId;
		Parties->LeaveParty(*User, *PartyId, true, FOnLeavePartyComplete::CreateWeakLambda(this,
			[this, Overlay](const FUniqueNetId&, const FOnlinePartyId& Left, const ELeavePartyCompletionResult Result) { CompleteLeave(Left, Result, Overlay); }));
		return;
	}
	// With no party to leave the event is sent at once, so a caller waiting for it is not left
	// hanging. In the other case it comes from CompleteLeave, and only on success.
	LeavePartyCompleteEvent.Broadcast();
}

// Used for the leave that follows a kick, which opens no overlay of its own; it closes whichever
// one LoadingId names at that time.
void UVornicPartyManager::OnLeavePartyComplete(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& InPartyId, const ELeavePartyCompletionResult Result)
{
	CompleteLeave(InPartyId, Result, LoadingId);
}

void UVornicPartyManager::CompleteLeave(const FOnlinePartyId& InPartyId, ELeavePartyCompletionResult Result, const FGuid& Overlay)
{
	// State is cleared only if the leave succeeded and the party left is still the current one. An
	// answer about an earlier party thus cannot wipe one joined since. The guest sign-out and the
	// closing of the overlay happen in either case, so a failed leave does not block the screen.
	if (Result == ELeavePartyCompletionResult::Succeeded && PartyId.IsValid() && SameText(InPartyId.ToString(), PartyId->ToString()))
	{
		LeavePartyCompleteEvent.Broadcast();
		Reset();
	}
	LogoutGuest();
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
}

void UVornicPartyManager::OnPartyMemberJoined(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& InPartyId, const FUniqueNetId& MemberId)
{
	if (!IsMyPartyEvent(InPartyId))
	{
		return;
	}
	const TSharedPtr<FOnlinePartyVornic> Party = GetMyPartyVornic();
	if (!Party.IsValid())
	{
		return;
	}
	TSharedPtr<FOnlinePartyMemberVornic> Member;
	for (const auto& Pair : Party->Members)
	{
		if (SameText(Pair.Key, MemberId.ToString()))
		{
			Member = Pair.Value;
			break;
		}
	}
	// A member that the party object does not list yet causes no event, because its version cannot
	// be read.
	if (!Member.IsValid())
	{
		return;
	}
	// The help page opens for the host alone and once per party: the flag stays set until Reset,
	// so several outdated members do not open it again and again.
	if (!SameText(Member->GetNetworkVersion(), Party->NetworkVersion) && AmIHost() && !bVersionHelpShown)
	{
		OpenSettingURL(TEXT("IncompatibleVersionHelpURL"));
		bVersionHelpShown = true;
	}
	PartyMemberJoinedEvent.Broadcast();
}

void UVornicPartyManager::OnPartyMemberExited(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& InPartyId, const FUniqueNetId& MemberId,
	const EMemberExitedReason Reason)
{
	if (!IsMyPartyEvent(InPartyId))
	{
		return;
	}
	const TSharedPtr<const FUniqueNetId> User = GetLocalUserId();
	const bool bMe = User.IsValid() && SameText(MemberId.ToString(), User->ToString());
	// Rests on the numeric value 3 of the exit reason. If the order of that enum changes, this
	// test has to change with it.
	const bool bKicked = static_cast<uint8>(Reason) == 3;
	// A kicked user leaves the party locally and, if in a session, returns to the menu. The user's
	// own ordinary exit matches neither branch, as CompleteLeave or OnPartyExited deals with it;
	// any other member's exit is passed on to listeners.
	if (bMe && bKicked)
	{
		if (IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface())
		{
			Parties->LeaveParty(*User, *PartyId, false, FOnLeavePartyComplete::CreateUObject(this, &UVornicPartyManager::OnLeavePartyComplete));
		}
		if (!ConnectionString.IsEmpty())
		{
			ReturnToMainMenu();
		}
	}
	else if (!bMe)
	{
		OnPartyMemberLeft.Broadcast(MemberId.ToString(), bKicked ? FString(TEXT("Kicked")) : FString(TEXT("left")));
	}
}

void UVornicPartyManager::OnPartyExited(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& InPartyId)
{
	// Compares the IDs directly, because clearing local state needs no online interface. After a
	// successful CompleteLeave PartyId is already empty, so an exit event that follows returns
	// here and the leave event is not sent twice.
	if (!PartyId.IsValid() || !SameText(InPartyId.ToString(), PartyId->ToString()))
	{
		return;
	}
	LeavePartyCompleteEvent.Broadcast();
	if (!ConnectionString.IsEmpty())
	{
		ReturnToMainMenu();
	}
	LogoutGuest();
	Reset();
}

// ---- Party data and travel ----

FString UVornicPartyManager::EncodeTravelOptionValue(const FString& Value)
{
	// Percent-encodes the UTF-8 bytes, so a character outside ASCII becomes several groups: "a
	// b?c" gives "a%20b%3Fc" and "é" gives "%C3%A9". A percent sign becomes %25 itself, which
	// keeps decoding unambiguous.
	FString Out;
	const FTCHARToUTF8 Utf8(*Value);
	const uint8* Bytes = reinterpret_cast<const uint8*>(Utf8.Get());
	for (int32 Index = 0; Index < Utf8.Length(); ++Index)
	{
		const uint8 C = Bytes[Index];
		// Only letters, digits and these four signs pass unchanged. The signs that separate
		// options in a travel address, "?" and "=", are therefore always encoded inside a value.
		const bool bPlain = (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '-' || C == '_' || C == '.' || C == '~';
		if (bPlain)
		{
			Out.AppendChar(static_cast<TCHAR>(C));
		}
		else
		{
			Out += FString::Printf(TEXT("%%%02X"), C);
		}
	}
	return Out;
}

FString UVornicPartyManager::MakeTravelOptions() const
{
	// A value that holds a line break is refused (sent empty); every other value is one encoded
	// value, so nothing in it can add an option of its own. The account's AI key stays on this
	// machine: it is never written into a travel address.
	const auto Value = [](const FString& Raw)
	{
		if (Raw.Contains(TEXT("\r")) || Raw.Contains(TEXT("\n")))
		{
			UE_LOG(LogVornicParty, Warning, TEXT("A travel option value holds a line break and is left empty"));
			return FString();
		}
		return EncodeTravelOptionValue(Raw);
	};
	FString Options;
	// The option is present for the host and left out for everyone else; it is never sent as
	// false.
	if (AmIHost())
	{
		Options += TEXT("?bIsHost=true");
	}
	Options += TEXT("?Color=") + Value(GetMyColor());
	Options += TEXT("?AvatarUrl=") + Value(GetMyAvatarUrl());
	Options += TEXT("?LeftHandUrl=") + Value(GetMyLeftHandUrl());
	Options += TEXT("?RightHandUrl=") + Value(GetMyRightHandUrl());
	Options += TEXT("?PublicId=") + Value(GetMyUserID());
	return Options;
}

void UVornicPartyManager::OnPartyDataRecived(const FUniqueNetId& /*LocalUserId*/, const FOnlinePartyId& InPartyId, const FName& Namespace,
	const FOnlinePartyData& PartyData)
{
	// Each branch below serves one namespace, and an unknown namespace does nothing. The party
	// object may still be null after this filter, so the branches test it where they need it.
	if (!IsMyPartyEvent(InPartyId))
	{
		return;
	}
	const TSharedPtr<FOnlinePartyVornic> Party = GetMyPartyVornic();
	if (Namespace == FName(TEXT("vrpackage_guid")))
	{
		// Only members who are not the host follow this event. The GUID is stored before the call
		// because QueuePackageTasks reads it to decide whether a download is needed.
		if (!AmIHost() && Party.IsValid())
		{
			CurrentVRPackageGUID = Party->GetCurrentVRPackageGUID();
			HandleClientVRPackageChange();
		}
	}
	else if (Namespace == FName(TEXT("local_member_ready_for_travel")))
	{
		const FString SessionId = Party.IsValid() ? VornicPartyManagerLocal::CurrentSessionId(*Party) : FString();
		const FString GameSession = VornicPartyManagerLocal::Attribute(PartyData, TEXT("game_session_guid"));
		const FString Package = VornicPartyManagerLocal::Attribute(PartyData, TEXT("vrpackage_guid"));
		const FString Ready = VornicPartyManagerLocal::Attribute(PartyData, TEXT("local_member_ready_for_travel"));
		const FString Connection = VornicPartyManagerLocal::Attribute(PartyData, TEXT("connection_str"));
		const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
		// Travel starts only when the message is about the current session and the package held
		// here, and when the versions match. A ready attribute that is missing passes, as only the
		// text "false" stops it. An address equal to ConnectionString is refused, so a repeated
		// message does not travel twice. The session test stands first: a non-empty SessionId
		// proves that Party is valid before its NetworkVersion is read.
		if (SessionId.IsEmpty() || GameSession.IsEmpty() || !SameText(GameSession, SessionId) || Package.IsEmpty() ||
			!SameText(Package, CurrentVRPackageGUID) || SameText(Ready, TEXT("false")) || Connection.IsEmpty() || !Member.IsValid() ||
			!SameText(Member->GetNetworkVersion(), Party->NetworkVersion) || SameText(Connection, ConnectionString))
		{
			return;
		}
		// Stored before the travel is queued, so a second copy of the message already finds it.
		// The failure flag falls too, since a new connection is about to be made.
		ConnectionString = Connection;
		bNetworkFailure = false;
		if (UVornicAsyncTaskManager* Queue = GetAsyncTaskManager())
		{
			Queue->QueueAsyncTask(new FVornicClientTravelTask(GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr, Connection + MakeTravelOptions()));
		}
	}
	else if (Namespace == FName(TEXT("start_state")))
	{
		const FString SessionId = Party.IsValid() ? VornicPartyManagerLocal::CurrentSessionId(*Party) : FString();
		const FString GameSession = VornicPartyManagerLocal::Attribute(PartyData, TEXT("game_session_guid"));
		// Start states of another session, or those arriving while no session is known, leave the
		// flags as they are.
		if (SessionId.IsEmpty() || GameSession.IsEmpty() || !SameText(GameSession, SessionId))
		{
			return;
		}
		// An attribute that is missing reads as empty and so counts as false.
		bCanForceStart = VornicPartyManagerLocal::Attribute(PartyData, TEXT("can_force_start")).Contains(TEXT("true"), ESearchCase::IgnoreCase);
		bAllReadyToStart = VornicPartyManagerLocal::Attribute(PartyData, TEXT("all_ready_to_start")).Contains(TEXT("true"), ESearchCase::IgnoreCase);
		OnStartStateChanged.Broadcast();
	}
	else if (Namespace == FName(TEXT("lobby_game_session_started")))
	{
		const TSharedPtr<FOnlinePartyMemberVornic> Member = GetMyPartyMember();
		if (!Party.IsValid() || !Member.IsValid())
		{
			return;
		}
		// A new session begins without a package. Until CurrentVRPackageGUID is filled again, the
		// travel branch above refuses, because a non-empty package GUID cannot match an empty one.
		CurrentVRPackageGUID.Empty();
		CurrentVRPackage.Reset();
		bCanForceStart = false;
		bAllReadyToStart = false;
		GameSessionEvent.Broadcast(true);
		// Leaves the overlay in place for the host, for members with another version and after a
		// network failure, so that what it shows is not taken away.
		if (SameText(Member->GetNetworkVersion(), Party->NetworkVersion) && !AmIHost() && !bNetworkFailure)
		{
			if (UVornicUIManager* UI = GetUIManager())
			{
				UI->ClearOverlay();
			}
		}
	}
	else if (Namespace == FName(TEXT("lobby_game_session_server_progress")))
	{
		OnServerProgress.Broadcast();
	}
	else if (Namespace == FName(TEXT("lobby_game_server_memory_state")))
	{
		OnServerMemoryState.Broadcast();
	}
	else if (Namespace == FName(TEXT("lobby_game_session_ended")))
	{
		// By the time this event is handled the session is expected under the party's previous
		// session, which also holds the reason for its end. Without it nothing is changed.
		const TSharedPtr<FOnlineGamesSessionVornic> Previous = Party.IsValid() ? Party->GetPreviousGameSession() : nullptr;
		if (!Previous.IsValid())
		{
			return;
		}
		if (SameText(Previous->EndReason, TEXT("server_disconnected")))
		{
			OnServerDisconnected.Broadcast();
		}
		// Clearing the address lets a later session use the same one, which the travel branch
		// would otherwise take for a repeat. The party goes on: PartyId and HostId are not reset.
		ConnectionString.Empty();
		bNetworkFailure = false;
		ReturnToMainMenu();
	}
}

// ---- Package, language, reading progress ----

void UVornicPartyManager::QueuePackageTasks()
{
	if (UVornicAsyncTaskManager* Queue = GetAsyncTaskManager())
	{
		// The new-package task is queued even when the GUID is empty; the download needs a GUID
		// and comes second.
		Queue->QueueAsyncTask(new FOnlineAsyncTaskVornicOnNewVRPackage(this));
		if (!CurrentVRPackageGUID.IsEmpty())
		{
			Queue->QueueAsyncTask(new FOnlineAsyncTaskVornicDownloadVRPackage(this));
		}
	}
}

// Reacts to the host's choice of package. While the game instance has no world, the method puts
// itself off with a ticker and tries again later.
void UVornicPartyManager::HandleClientVRPackageChange()
{
	const UGameInstance* GameInstance = GetGameInstance();
	if (GameInstance == nullptr || GameInstance->GetWorld() == nullptr)
	{
		// Only one retry waits at a time, and after MaxWorldWaitRetries tries without a world the
		// change is given up. The count starts again from 0 once a world has been found.
		if (WorldWaitRetries >= MaxWorldWaitRetries || WorldWaitTicker.IsValid())
		{
			return;
		}
		++WorldWaitRetries;
		WorldWaitTicker = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateWeakLambda(this, [this](float)
		{
			// The handle has to be cleared before the nested call, whose guard would otherwise see
			// a waiting ticker and return. Returning false makes the ticker run once; a further
			// try adds a new one.
			WorldWaitTicker.Reset();
			HandleClientVRPackageChange();
			return false;
		}), WorldWaitDelaySeconds);
		return;
	}
	WorldWaitRetries = 0;
	// A client already in a session goes back to the menu before the tasks for the other package
	// are queued.
	if (!ConnectionString.IsEmpty())
	{
		ReturnToMainMenu();
	}
	QueuePackageTasks();
}

// The tag becomes a folder name in SetVoiceLanguage, so only letters, digits, "_" and "-" pass,
// with 1 to 35 characters. "en-us" is accepted, while "../x" fails at its first dot, so a tag
// cannot lead out of the models folder.
bool UVornicPartyManager::IsValidLanguageTag(const FString& Tag)
{
	if (Tag.IsEmpty() || Tag.Len() > 35)
	{
		return false;
	}
	for (const TCHAR C : Tag)
	{
		const bool bAllowed = (C >= TEXT('0') && C <= TEXT('9')) || (C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('A') && C <= TEXT('Z')) ||
			C == TEXT('_') || C == TEXT('-');
		if (!bAllowed)
		{
			return false;
		}
	}
	return true;
}

void UVornicPartyManager::OnPartyGameVoiceLanguage(TSharedPtr<FJsonObject> Message, const FVornicXMPPSender& Sender)
{
	// The host ignores these messages, since they carry the host's own choice to the others. The
	// content of the tag is not judged here but in SetVoiceLanguage, which checks it for every
	// caller.
	if (!Message.IsValid() || AmIHost())
	{
		return;
	}
	// Only the party's host chooses the session language.
	if (!HostId.IsValid() || !FVornicXMPPManager::IsAccountOf(Sender, HostId->ToString()))
	{
		UE_LOG(LogVornicParty, Warning, TEXT("A session language from %s does not come from the host and is ignored"), *FVornicXMPPManager::DescribeSender(Sender));
		return;
	}
	FString Tag;
	if (!Message->TryGetStringField(TEXT("language_tag"), Tag))
	{
		return;
	}
	SetVoiceLanguage(Tag);
}

void UVornicPartyManager::SetVoiceLanguage(const FString& Locale)
{
	if (!IsValidLanguageTag(Locale))
	{
		UE_LOG(LogVornicParty, Warning, TEXT("The language tag is not one: no model folder is named by it"));
		return;
	}
	const FString Folder = FPaths::Combine(FVornicPathsManager::Get()->GetDataDirectory(), TEXT("VavuveRoVede"), TEXT("vosk"), TEXT("models"), Locale);
	// An existing folder is taken as an installed model and used at once. Otherwise the model is
	// downloaded, and success ends in the same handler, so the locale changes only once a model is
	// there.
	if (IFileManager::Get().DirectoryExists(*Folder))
	{
		OnVoiceCommandDownloadSuccess(Locale);
		return;
	}
	TSharedPtr<FProcessVoiceModelCommand> Command = MakeShared<FProcessVoiceModelCommand>();
	Command->LanguageCode = Locale;
	// Both callbacks are tied weakly to this manager, so a download that outlives it calls
	// nothing.
	Command->OnError.BindWeakLambda(this, [this](const FString& Error) { OnVoiceCommandDownloadFailed(Error); });
	Command->OnSuccess.BindWeakLambda(this, [this](const FString& Downloaded) { OnVoiceCommandDownloadSuccess(Downloaded); });
	FVornicVRPackageManager::Get().DownloadVoiceCommandModel(Command);
}

void UVornicPartyManager::OnVoiceCommandDownloadSuccess(const FString& Locale)
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (UVavuveRoVedeSubsystem* Speech = GameInstance ? GameInstance->GetSpeechSubsystem() : nullptr)
	{
		Speech->SetLocale(FName(*Locale), false, NAME_None);
	}
}

void UVornicPartyManager::OnVoiceCommandDownloadFailed(const FString& Error)
{
	UE_LOG(LogVornicParty, Log, TEXT("The voice-command model was not downloaded: %s"), *Error);
}

void UVornicPartyManager::WatchDocumentReadingProgress(AVornicDocumentNode* Document)
{
	// Passing null forgets the watched document and binds nothing.
	WatchedDocument = Document;
	if (Document != nullptr)
	{
		Document->OnReadingProgressChanged.AddUObject(this, &UVornicPartyManager::OnReadDocumetUpdate);
	}
}

AVornicDocumentNode* UVornicPartyManager::GetWatchedDocument() const
{
	return WatchedDocument.Get();
}

void UVornicPartyManager::OnReadDocumetUpdate(int32 Percent)
{
	const TSharedPtr<FOnlinePartyVornic> Party = GetMyPartyVornic();
	const FString SessionId = Party.IsValid() ? VornicPartyManagerLocal::CurrentSessionId(*Party) : FString();
	// Progress is reported only during a game session. A session ID also proves that the party was
	// found and PartyId is set, which is why PartyId is dereferenced below without a test of its
	// own.
	if (SessionId.IsEmpty())
	{
		return;
	}
	FVornicXMPPManager::Get()->SendMUCReadProgress(PartyId->ToString(), CurrentVRPackageGUID, SessionId, Percent);
}

// ---- Network failure, rejoin, dedicated server end ----

const TCHAR* UVornicPartyManager::NetworkFailureMessageKey(ENetworkFailure::Type FailureType)
{
	// An outdated client and an outdated server share one text, the same key that a failed join or
	// creation with code 50 uses.
	switch (FailureType)
	{
	case ENetworkFailure::OutdatedClient:
	case ENetworkFailure::OutdatedServer:
		return TEXT("CollabInvalidVersionError");
	case ENetworkFailure::ConnectionLost:
		return TEXT("ConnectionLost");
	case ENetworkFailure::ConnectionTimeout:
		return TEXT("ConnectionTimeout");
	default:
		return TEXT("NetworkError");
	}
}

void UVornicPartyManager::HandleNetworkFailure(UWorld* /*World*/, UNetDriver* /*NetDriver*/, ENetworkFailure::Type FailureType, const FString& ErrorString)
{
	// Set before any of the tests, so a failure outside a session counts too. It keeps the overlay
	// in place when the next session starts, until a new travel, the session's end or Reset clears
	// it.
	bNetworkFailure = true;
	const TCHAR* Key = NetworkFailureMessageKey(FailureType);
	if (!PartyId.IsValid() || CurrentVRPackageGUID.IsEmpty())
	{
		return;
	}
	const TSharedPtr<FOnlinePartyVornic> Party = GetMyPartyVornic();
	const FString SessionId = Party.IsValid() ? VornicPartyManagerLocal::CurrentSessionId(*Party) : FString();
	if (SessionId.IsEmpty())
	{
		return;
	}
	// Sends -1 in the field where OnReadDocumetUpdate sends a percentage, so the lobby hears of
	// the failure along the same path as of reading progress.
	FVornicXMPPManager::Get()->SendMUCReadProgress(PartyId->ToString(), CurrentVRPackageGUID, SessionId, -1);
	ShowPartyMessage(Key, ErrorString, TEXT("Confirm"), TEXT("Cancel"));
}

void UVornicPartyManager::HandleRejoinHost()
{
	IOnlineIdentityPtr Identity = VornicPartyManagerLocal::IdentityInterface();
	IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface();
	UVornicAsyncTaskManager* Queue = GetAsyncTaskManager();
	// All three are needed before the overlay is opened, because the queued steps are what closes
	// it again.
	if (!Identity || !Parties || Queue == nullptr)
	{
		return;
	}
	const TSharedPtr<const FUniqueNetId> User = Identity->GetUniquePlayerId(0);
	UVornicUIManager* UI = GetUIManager();
	LoadingId = UI ? UI->ShowLoading(TEXT("UpdatingVRPackage"), false) : FGuid();
	// The package is first set to empty and then to its present GUID, so the second write is a
	// real change of value and not a repeat of what the party already holds.
	Queue->QueueAsyncTask(new FVornicSetVRPackageGUIDTask(this, Parties, User, FString()));
	Queue->QueueAsyncTask(new FVornicSetVRPackageGUIDTask(this, Parties, User, CurrentVRPackageGUID));
	const TWeakObjectPtr<UVornicPartyManager> WeakThis(this);
	// Queued between the package tasks and the server task, so the overlay's text changes when the
	// work does. If the overlay has been closed meanwhile there is no widget and the step does
	// nothing.
	PushGenerecTask([WeakThis]()
	{
		UVornicPartyManager* Self = WeakThis.Get();
		UVornicUIManager* Overlay = Self ? Self->GetUIManager() : nullptr;
		if (UVornicNewPortalDesktopLoadingOverlay* Widget = Overlay ? Overlay->GetLoadingWidget(Self->LoadingId) : nullptr)
		{
			Widget->SetText(TEXT("AllocatingServer"));
		}
	});
	Queue->QueueAsyncTask(new FVornicAllocateDedicatedServerTask(this));
	PushGenerecTask([WeakThis]()
	{
		UVornicPartyManager* Self = WeakThis.Get();
		if (UVornicUIManager* Overlay = Self ? Self->GetUIManager() : nullptr)
		{
			Overlay->HideLoading(Self->LoadingId);
		}
	});
}

void UVornicPartyManager::HandleRejoinNonHost()
{
	// The ID is copied now because a successful leave ends in Reset, which clears PartyId long
	// before the user presses Rejoin.
	const FString KeptPartyId = PartyId.IsValid() ? PartyId->ToString() : FString();
	const TWeakObjectPtr<UVornicPartyManager> WeakThis(this);
	PushGenerecTask([WeakThis]()
	{
		if (UVornicPartyManager* Self = WeakThis.Get())
		{
			Self->LeaveParty();
		}
	});
	PushGenerecTask([WeakThis, KeptPartyId]()
	{
		if (UVornicPartyManager* Self = WeakThis.Get())
		{
			// Rejoin runs the ordinary JoinParty with the kept ID. Cancel has no action, so the
			// user simply stays out of the party.
			Self->ShowPartyMessage(TEXT("Warning"), TEXT("IdleWarning"), TEXT("Rejoin"), TEXT("Cancel"), [WeakThis, KeptPartyId]()
			{
				if (UVornicPartyManager* Manager = WeakThis.Get())
				{
					Manager->JoinParty(KeptPartyId);
				}
			});
		}
	});
}

void UVornicPartyManager::EndGameSessionFromDedicatedServer()
{
	// The request is recorded before the names are tested, so it is kept even if the lobby or the
	// server name is not known at this time.
	bGameSessionEndRequested = true;
	if (LobbyGuid.IsEmpty() || GameServerName.IsEmpty())
	{
		return;
	}
	UE_LOG(LogVornicParty, Log, TEXT("Ending the game session of lobby %s"), *LobbyGuid);
	if (UVornicAsyncTaskManager* Queue = GetAsyncTaskManager())
	{
		Queue->QueueAsyncTask(new FVornicEndPartyGameSessionTask(LobbyGuid, GameServerName));
	}
}

// ---- Invitations ----

bool UVornicPartyManager::DecodeInviteLink(const FString& Link, FString& OutInviteGuid, FString& OutHostName)
{
	// An invitation is small; anything larger is not one.
	static const TLimitSetting<int32> MaxLinkLength(TEXT("VornicLinks"), TEXT("MaxInviteLinkChars"), 8192, 1);
	FString Json;
	// The length is tested before decoding, so an oversized text costs no decoding work. At a
	// limit of 8192 characters the decoded data is at most 6144 bytes, as four Base64 characters
	// hold three bytes. Blanks around the link are tolerated.
	if (Link.IsEmpty() || Link.Len() > MaxLinkLength.Get() || !FBase64::Decode(Link.TrimStartAndEnd(), Json))
	{
		return false;
	}
	TSharedPtr<FJsonObject> Object;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(Json);
	if (!FJsonSerializer::Deserialize(Reader, Object) || !Object.IsValid())
	{
		return false;
	}
	// The outputs are written only once the text has proved to be a JSON object; on false they
	// keep what the caller put in. Missing fields are not an error here: {"host_name":"Host"}
	// gives true with an empty GUID, and the caller has to test for that.
	OutInviteGuid.Empty();
	OutHostName.Empty();
	Object->TryGetStringField(TEXT("invite_guid"), OutInviteGuid);
	Object->TryGetStringField(TEXT("host_name"), OutHostName);
	return true;
}

bool UVornicPartyManager::OnInviteLinkData(FString Link)
{
	if (Link.IsEmpty())
	{
		return false;
	}
	// Kept before the link is even decoded, so that a later sign-in can play it again. Link is
	// taken by value because OnVornicAutoLoginFailed passes this very member in.
	PendingInviteLinkData = Link;
	FString Guid;
	FString Host;
	if (!DecodeInviteLink(Link, Guid, Host))
	{
		UE_LOG(LogVornicParty, Warning, TEXT("Invitation link data is not readable"));
		return false;
	}
	if (Guid.IsEmpty())
	{
		// A link without its invitation joins nothing.
		UE_LOG(LogVornicParty, Warning, TEXT("Invitation link data names no invitation"));
		return false;
	}
	InviteGuid = Guid;
	InviteHostName = Host;
	UVornicCollabManager* Collab = UVornicCollabManager::Get(this);
	// True means that the link named an invitation, not that a join has begun.
	if (Collab == nullptr)
	{
		return true;
	}
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	// A signed-in user joins straight away. For anyone else the invitation waits in the
	// collaboration manager while the portal asks for a sign-in.
	if (Login != nullptr && Login->IsLoggedIn())
	{
		Collab->JoinFromInvitation(Guid, false);
	}
	else
	{
		// The portal's join modal offers the sign-in or the guest join for it.
		Collab->SetPendingInvitation(Guid, Host);
		UGameInstance* Instance = GetGameInstance();
		if (UVornicNewPortalController* Portal = Instance ? Instance->GetSubsystem<UVornicNewPortalController>() : nullptr)
		{
			Portal->ShowInviteLogin(Host, Guid);
		}
	}
	return true;
}

void UVornicPartyManager::ShowInviteMessage(const FString& Message, const FString& InviteData)
{
	// InviteData is the lobby to join; without it the Join button would have no target, so no box
	// is shown.
	if (InviteData.IsEmpty())
	{
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	// At most one invitation box is open: a newer invitation closes the older one and takes its
	// place. The ID is reset here as well, so the outcome does not depend on whether the UI
	// reports the removal.
	if (InviteMessageId.IsSet())
	{
		if (UI != nullptr)
		{
			UI->DismissMessage(InviteMessageId.GetValue());
		}
		InviteMessageId.Reset();
	}
	if (UI == nullptr)
	{
		return;
	}
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	// Only Join has an action. Reject closes the box and sends nothing from here.
	Callbacks.OnConfirm.AddWeakLambda(this, [this, InviteData]()
	{
		if (UVornicCollabManager* Collab = UVornicCollabManager::Get(this))
		{
			Collab->JoinLobby(InviteData, false);
		}
	});
	InviteMessageId = UI->ShowMessage(TEXT("InviteMessage"), Message, Callbacks, false, TEXT("Join"), TEXT("Reject"));
}

void UVornicPartyManager::OnPartyInviteReceived(const FUniqueNetId& /*LocalUserId*/, const IOnlinePartyJoinInfo& JoinInfo)
{
	IOnlineIdentityPtr Identity = VornicPartyManagerLocal::IdentityInterface();
	IOnlinePartyPtr Parties = VornicPartyManagerLocal::PartyInterface();
	const TSharedPtr<const FUniqueNetId> User = Identity ? Identity->GetUniquePlayerId(0) : nullptr;
	// The party can be looked up only for a signed-in user, so an invitation that comes earlier is
	// dropped here.
	if (!Parties || !User.IsValid())
	{
		return;
	}
	const TSharedRef<const FOnlinePartyId> InvitedParty = JoinInfo.GetPartyId();
	// The cast is unchecked and relies on the join info coming from the Vornic party interface. It
	// is needed to reach InviteGUID, which the base type does not have.
	const FOnlinePartyJoinInfoVornic* Info = static_cast<const FOnlinePartyJoinInfoVornic*>(&JoinInfo);
	const FString NotificationGuid = Info->InviteGUID;
	const TSharedPtr<const FOnlinePartyVornic> Party = StaticCastSharedPtr<const FOnlinePartyVornic>(Parties->GetParty(*User, *InvitedParty));
	if (!Party.IsValid() || !Party->LeaderId.IsValid() || !Party->HostId.IsValid())
	{
		return;
	}
	const auto FindMember = [&Party](const FString& Id) -> TSharedPtr<FOnlinePartyMemberVornic>
	{
		for (const auto& Pair : Party->Members)
		{
			if (SameText(Pair.Key, Id))
			{
				return Pair.Value;
			}
		}
		return nullptr;
	};
	const TSharedPtr<FOnlinePartyMemberVornic> HostMember = FindMember(Party->HostId->ToString());
	// Both the leader and the host must be among the listed members, or the invitation is ignored.
	// The host's entry also supplies the name shown to the user.
	if (!FindMember(Party->LeaderId->ToString()).IsValid() || !HostMember.IsValid())
	{
		return;
	}
	TSharedPtr<FNotificationItem> Item = MakeShared<FNotificationItem>();
	Item->sender_name = HostMember->GetDisplayName();
	Item->notification_guid = NotificationGuid;
	Item->ref_notification_id = InvitedParty->ToString();
	// Marked as read and handled from the start, because the message box below already shows the
	// invitation. The entry in the list is the record of it.
	Item->is_read = true;
	Item->bHandled = true;
	Item->CreatedDateTime = FDateTime::UtcNow();
	Item->created_date = Item->CreatedDateTime.ToIso8601();
	Item->Kind = ENotificationKind::Invitation;
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (UVornicNotificationManager* Notifications = GameInstance ? GameInstance->GetNotificationManager() : nullptr)
	{
		Notifications->AddNotification(Item);
		Notifications->UpdateNotificationRead(Item);
	}
	const FText Phrase = FText::FromStringTable(LOC_VornicStrings, TEXT("InvitationNotificationInfo"));
	// The party ID is the join target here, the same text the notification carries as its
	// reference; confirming hands it to JoinLobby.
	ShowInviteMessage(Item->sender_name + TEXT(" ") + Phrase.ToString(), InvitedParty->ToString());
}

void UVornicPartyManager::OnPartyInvitesChanged(const FUniqueNetId& /*LocalUserId*/)
{
	// Listeners hear of changed invitations only while this client is in a party.
	if (GetMyPartyVornic().IsValid())
	{
		InvitesChangedEvent.Broadcast(true);
	}
}

void UVornicPartyManager::GuestJoinFromInvite(const FString& First, const FString& Second)
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (GameInstance == nullptr || GameInstance->GetLoginManager() == nullptr)
	{
		return;
	}
	FString Guid;
	FString Host;
	if (!DecodeInviteLink(PendingInviteLinkData, Guid, Host))
	{
		Guid.Empty();
	}
	// Emptied before the guest sign-in begins; otherwise OnVornicLogin would find the link when
	// that sign-in succeeds and follow it a second time.
	PendingInviteLinkData.Empty();
	UVornicCollabManager* Collab = UVornicCollabManager::Get(this);
	if (Collab == nullptr)
	{
		return;
	}
	// An invitation that waits already (given with its host's name) is the one joined.
	if (Collab->PendingInviteGuid.IsEmpty())
	{
		Collab->SetPendingInvitation(Guid, FString());
	}
	Collab->GuestJoin(First, Second);
}

// ---- Scheduled sessions ----

UVornicPartyManager::FScheduledSessionDecision UVornicPartyManager::DecideScheduledSession(const TOptional<FScheduledSessionData>& Session,
	const FString& UserId, const FDateTime& Now, bool bUserRequested, bool bFree)
{
	// Decides from its arguments alone and changes nothing, so the same input gives the same
	// decision. bFree says that no scheduled-session box is open; it gates each ordinary message,
	// while bUserRequested additionally gates those that only report that nothing can be done.
	FScheduledSessionDecision Decision;
	const auto Message = [&Decision](const FString& Text, const TCHAR* First, const TCHAR* Second, bool bStart)
	{
		Decision.MessageText = Text;
		Decision.FirstButton = First;
		Decision.SecondButton = Second;
		Decision.bStart = bStart;
	};
	if (!Session.IsSet())
	{
		if (bUserRequested && bFree)
		{
			Message(TEXT("Invalid Session Data"), TEXT("OK"), TEXT("Cancel"), false);
		}
		return Decision;
	}
	const FScheduledSessionData& Data = Session.GetValue();
	const FString& Title = Data.title;
	// The creator is offered the start of the session; the lines after this branch deal with
	// invited and other users.
	if (SameText(Data.ref_creator, UserId))
	{
		const int64 Ahead = (Data.from_time - Now).GetTicks();
		// A tick is 100 nanoseconds, so 600000000 ticks are one minute. A start 90 seconds ahead
		// is 900000000 ticks, or 1.5 minutes, and is shown as "2 minutes". A start exactly one
		// minute ahead is not greater and already counts as ready.
		if (Ahead > 600000000LL)
		{
			if (bFree)
			{
				const double Minutes = static_cast<double>(Ahead) / 600000000.0;
				Message(FString::Printf(TEXT("Your scheduled session %s starts in %.0f minutes."), *Title, Minutes), TEXT("Start"), TEXT("Cancel"), true);
			}
		}
		else if (Now > Data.to_time)
		{
			// Tells the creator that the session is over only if no lobby was made for it.
			if (bUserRequested && bFree && Data.lobby_guid.IsEmpty())
			{
				Message(FString::Printf(TEXT("Your scheduled session %s has ended."), *Title), TEXT("OK"), TEXT("Cancel"), false);
			}
		}
		else if (bFree)
		{
			// Applies from one minute before the start up to and including to_time.
			Message(FString::Printf(TEXT("Your scheduled session %s is ready to start."), *Title), TEXT("Start"), TEXT("Cancel"), true);
		}
		return Decision;
	}
	if (Now > Data.to_time)
	{
		if (bUserRequested && bFree)
		{
			Message(FString::Printf(TEXT("%s has ended."), *Title), TEXT("OK"), TEXT("Cancel"), false);
		}
		return Decision;
	}
	const bool bInvited = Data.invited_users.ContainsByPredicate([&UserId](const FString& Invited) { return SameText(Invited, UserId); });
	// This text is not gated by bFree or bUserRequested, because it goes to the invitation box,
	// which replaces its own predecessor.
	if (bInvited && !Data.lobby_guid.IsEmpty())
	{
		Decision.InviteText = FString::Printf(TEXT("Your scheduled session %s is ready to join."), *Title);
	}
	else if (bInvited)
	{
		if (bUserRequested && bFree)
		{
			Message(FString::Printf(TEXT("%s has not started yet."), *Title), TEXT("OK"), TEXT("Cancel"), false);
		}
	}
	else
	{
		// A user who is not on the list is registered in any case. If there is no lobby yet, the
		// message can come along with the registration, so one decision may hold both.
		if (Data.lobby_guid.IsEmpty() && bUserRequested && bFree)
		{
			Message(FString::Printf(TEXT("%s has not started yet."), *Title), TEXT("OK"), TEXT("Cancel"), false);
		}
		Decision.bRegister = true;
	}
	return Decision;
}

void UVornicPartyManager::HandleScheduledSession(const FString& SessionGuid, bool bUserRequested)
{
	if (SessionGuid.IsEmpty())
	{
		return;
	}
	// Stored before the sign-in test because creating the lobby and registering for the session
	// both read it later.
	PendingScheduledSessionId = SessionGuid;
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	if (Login == nullptr || !Login->IsLoggedIn())
	{
		// The plan opens the session again after the next sign-in.
		if (UVornicArgumentsAsyncPlanManager* Plans = GameInstance ? GameInstance->GetArgumentsAsyncPlanManager() : nullptr)
		{
			Plans->PlanLoginThenScheduledSession(SessionGuid);
		}
		return;
	}
	UVornicAsyncTaskManager* Queue = GetAsyncTaskManager();
	if (!VornicPartyManagerLocal::IdentityInterface() || Queue == nullptr)
	{
		return;
	}
	// The decision is queued behind the task that fetches the session, so it looks at
	// ScheduledSession only after that task has run.
	Queue->QueueAsyncTask(new FVornicGetScheduledSessionTask(this, SessionGuid));
	const TWeakObjectPtr<UVornicPartyManager> WeakThis(this);
	PushGenerecTask([WeakThis, bUserRequested]()
	{
		if (UVornicPartyManager* Self = WeakThis.Get())
		{
			Self->RunScheduledSessionDecision(bUserRequested);
		}
	});
}

void UVornicPartyManager::RunScheduledSessionDecision(bool bUserRequested)
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	const FString UserId = Login ? Login->GetUserGuid() : FString();
	// The time and the state of the box are read at this moment, not when the session was asked
	// for, as the fetch in between may take a while.
	const FScheduledSessionDecision Decision = DecideScheduledSession(ScheduledSession, UserId, FDateTime::UtcNow(), bUserRequested, !ScheduledSessionMessageId.IsSet());
	if (!Decision.MessageText.IsEmpty())
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			FMessageCallbacks Callbacks;
			Callbacks.bShowCancel = true;
			if (Decision.bStart)
			{
				Callbacks.OnConfirm.AddWeakLambda(this, [this]() { CreatePartyForScheduledSession(); });
			}
			// While this ID is set, further decisions see bFree as false and open no second box.
			// OnMessageBoxRemoved clears it when the box goes away.
			ScheduledSessionMessageId = UI->ShowMessage(TEXT("ScheduledSession"), Decision.MessageText, Callbacks, false, Decision.FirstButton, Decision.SecondButton);
		}
	}
	if (!Decision.InviteText.IsEmpty() && ScheduledSession.IsSet())
	{
		ShowInviteMessage(Decision.InviteText, ScheduledSession->lobby_guid);
	}
	// Independent of the two messages above: the decision may show a text and still ask for the
	// registration.
	if (Decision.bRegister)
	{
		AddMeToScheduledSession();
	}
}

// Drops empty entries, the user and repeats, and keeps the order of first appearance. For the list
// "a", "", "b", "a" and the user "b" the result is just "a".
TArray<FString> UVornicPartyManager::ScheduledSessionInvitees(const TArray<FString>& InvitedUsers, const FString& UserId)
{
	TArray<FString> Invitees;
	for (const FString& Invited : InvitedUsers)
	{
		if (!Invited.IsEmpty() && !SameText(Invited, UserId) &&
			!Invitees.ContainsByPredicate([&Invited](const FString& Kept) { return SameText(Kept, Invited); }))
		{
			Invitees.Add(Invited);
		}
	}
	return Invitees;
}

void UVornicPartyManager::CreatePartyForScheduledSession()
{
	if (!ScheduledSession.IsSet())
	{
		return;
	}
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	// The invitees, content and session ID are copied here because the queued step below runs
	// later, when the members may hold another session or have been reset.
	const TArray<FString> Invitees = ScheduledSessionInvitees(ScheduledSession->invited_users, Login ? Login->GetUserGuid() : FString());
	const FString Content = ScheduledSession->ref_content;
	const FString SessionId = PendingScheduledSessionId;
	UVornicUIManager* UI = GetUIManager();
	UVornicAsyncTaskManager* Queue = GetAsyncTaskManager();
	// From a scene the way back to the portal is queued first and the lobby is created behind it.
	// In the portal, or without a UI or a queue, the lobby is created at once.
	if (UI != nullptr && UI->GetUIMode() != EUIMode::ePORTAL && Queue != nullptr)
	{
		Queue->QueueAsyncTask(new FVornicBackToPortalTask(GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr, FString()));
		const TWeakObjectPtr<UVornicPartyManager> WeakThis(this);
		PushGenerecTask([WeakThis, Content, Invitees, SessionId]()
		{
			if (UVornicCollabManager* Collab = WeakThis.IsValid() ? UVornicCollabManager::Get(WeakThis.Get()) : nullptr)
			{
				Collab->CreateLobby(Content, Invitees, SessionId);
			}
		});
		return;
	}
	if (UVornicCollabManager* Collab = UVornicCollabManager::Get(this))
	{
		Collab->CreateLobby(Content, Invitees, SessionId);
	}
}

void UVornicPartyManager::AddMeToScheduledSession()
{
	if (!ScheduledSession.IsSet())
	{
		return;
	}
	UVornicCollabManager* Collab = UVornicCollabManager::Get(this);
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	if (Collab == nullptr || Login == nullptr || !Login->IsLoggedIn())
	{
		// Goes through the ordinary join failure, so OnJoinPartyComplete shows its message and
		// then resets this manager, the scheduled session included.
		JoinPartyEvent.Broadcast(false, -94);
		return;
	}
	const FString Title = ScheduledSession->title;
	const FString Lobby = ScheduledSession->lobby_guid;
	const TWeakObjectPtr<UVornicPartyManager> WeakThis(this);
	// The answer's lobby is preferred, with the one known at the time of the request as a
	// fallback. If both are empty the session has no lobby yet and nothing is shown.
	Collab->RegisterForScheduledSession(PendingScheduledSessionId, [WeakThis, Title, Lobby](bool, const FString& AnswerLobby)
	{
		UVornicPartyManager* Self = WeakThis.Get();
		const FString Target = AnswerLobby.IsEmpty() ? Lobby : AnswerLobby;
		if (Self != nullptr && !Target.IsEmpty())
		{
			Self->ShowInviteMessage(FString::Printf(TEXT("Your scheduled session %s is ready to join."), *Title), Target);
		}
	});
}

// ---- Reactions to other services ----

void UVornicPartyManager::OnVornicLogin(bool bSuccess)
{
	if (bSuccess && !PendingInviteLinkData.IsEmpty())
	{
		// OnInviteLinkData writes the link back into PendingInviteLinkData, so the member has to
		// be emptied after the call, not before. Otherwise each later login would follow the same
		// invitation again.
		const FString Link = PendingInviteLinkData;
		OnInviteLinkData(Link);
		PendingInviteLinkData.Empty();
	}
}

void UVornicPartyManager::OnVornicAutoLoginFailed()
{
	// The user is not signed in here, so the portal's sign-in is offered for the link. The link
	// stays pending on purpose of the flow: the login that follows takes it up in OnVornicLogin.
	if (!PendingInviteLinkData.IsEmpty())
	{
		OnInviteLinkData(PendingInviteLinkData);
	}
}

void UVornicPartyManager::OnVornicReLogin(bool /*bSuccess*/)
{
	if (!PartyId.IsValid())
	{
		return;
	}
	// The host announces the package again and asks for a new server, while the other members
	// leave and are offered the way back in.
	if (AmIHost())
	{
		HandleRejoinHost();
	}
	else
	{
		HandleRejoinNonHost();
	}
}

void UVornicPartyManager::OnVornicLogout()
{
	// Sent before Reset, and also when only a connection is left, so listeners can close what
	// belongs to the party.
	if (PartyId.IsValid() || !ConnectionString.IsEmpty())
	{
		LeavePartyCompleteEvent.Broadcast();
	}
	UVornicUIManager* UI = GetUIManager();
	if (!ConnectionString.IsEmpty() && UI != nullptr && UI->GetUIMode() == EUIMode::eSCENE)
	{
		const UGameInstance* GameInstance = GetGameInstance();
		const FWorldContext* Context = (GEngine != nullptr && GameInstance != nullptr) ? GEngine->GetWorldContextFromWorld(GameInstance->GetWorld()) : nullptr;
		// A TravelURL that is set means the engine already has a journey pending, and a return to
		// the menu would cut across it.
		if (Context == nullptr || Context->TravelURL.IsEmpty())
		{
			ReturnToMainMenu();
		}
	}
	Reset();
}

void UVornicPartyManager::OnPostParsingLaunchData()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	// Overwrites both pending values, even with empty ones. The link is only stored here; it is
	// followed when a login succeeds or the automatic one fails.
	if (Launch)
	{
		PendingInviteLinkData = Launch->Invite;
		PendingScheduledSessionId = Launch->Schedule;
	}
}

void UVornicPartyManager::OnNotificationsUpdated()
{
	const UVornicCollabManager* Collab = UVornicCollabManager::Get(this);
	// No scheduled session is opened over a party or lobby the user is already in.
	if (PartyId.IsValid() || (Collab != nullptr && Collab->IsInLobby()))
	{
		return;
	}
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	UVornicNotificationManager* Notifications = GameInstance ? GameInstance->GetNotificationManager() : nullptr;
	if (Notifications == nullptr)
	{
		return;
	}
	for (const TSharedPtr<FNotificationItem>& Item : Notifications->Notifications)
	{
		if (!Item.IsValid() || Item->Kind != ENotificationKind::ScheduledSession)
		{
			continue;
		}
		// The first scheduled-session entry in the list decides alone. If it has been read or has
		// expired the search ends, so older ones behind it do not open.
		if (Item->is_read || !Item->expiration_date.IsEmpty())
		{
			return;
		}
		// The read mark goes to the server and is set locally before the session is handled. The
		// next update of the same list then stops at this entry and does not open it again.
		Notifications->UpdateNotificationRead(Item);
		Item->is_read = true;
		Item->bHandled = true;
		// Passing false marks this as not asked for by the user, which suppresses messages such as
		// that of a session already over. The loop ends right after it, so changes to the list
		// made meanwhile do no harm to the iteration.
		HandleScheduledSession(Item->ref_notification_id, false);
		return;
	}
}

void UVornicPartyManager::OnMessageBoxRemoved(const FGuid& Id)
{
	// Forgetting the ID is what allows the next box: a scheduled-session decision counts as free
	// only while no ID is set. Boxes of other origin match neither ID and are ignored.
	if (InviteMessageId.IsSet() && InviteMessageId.GetValue() == Id)
	{
		InviteMessageId.Reset();
	}
	else if (ScheduledSessionMessageId.IsSet() && ScheduledSessionMessageId.GetValue() == Id)
	{
		ScheduledSessionMessageId.Reset();
	}
}

void UVornicPartyManager::OnAppEnterBackground()
{
	// What a member does in the background is open; only the host question is asked.
	(void)AmIHost();
}

void UVornicPartyManager::OnAppEnteredForeground()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	// Both login tests must hold, as the rejoin paths talk to the online services at once. From
	// here the steps are those of a renewed login: the host sets the session up again and the
	// others leave and may rejoin.
	if (!PartyId.IsValid() || Login == nullptr || !Login->IsLoggedIn() || !Login->IsLoggedInLowLevel())
	{
		return;
	}
	if (AmIHost())
	{
		HandleRejoinHost();
	}
	else
	{
		HandleRejoinNonHost();
	}
}

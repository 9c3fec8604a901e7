// The party and game-session driver of the game instance: the collaboration party (lobby) the user
// is in, its host and package, travel into the party's game server and back, rejoins after a lost
// connection, and on a dedicated server the lobby, server and package it serves.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Engine/EngineBaseTypes.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "Misc/Guid.h"
#include "Misc/Optional.h"
#include "Rest/VornicRestCommands.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicPartyManager.generated.h"

class AVornicDocumentNode;
class FJsonObject;
class FOnlinePartyVornic;
class FOnlinePartyMemberVornic;
class UNetDriver;
class UVornicAsyncTaskManager;
class UVornicUIManager;
enum class EUIMode : uint8;
struct FVRPackageMetaData;
struct FVornicXMPPSender;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnPartyEvent, bool, Successful);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPartyJoinEvent, bool, Successful, int8, Result);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPartyCreateEvent, bool, Successful, int8, Result);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FCSOnLeavePartyComplete);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FCSOnPartyMemberJoined);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnVornicPartyMemberLeft, const FString& /*MemberId*/, const FString& /*Reason*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicPartyManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UVornicPartyManager();
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Lookups -------------------------------------------------------------------------------------
	// The local user's party under PartyId; null without the services, a user or a party.
	TSharedPtr<FOnlinePartyVornic> GetMyPartyVornic() const;
	// The local user's row in that party's member table; null when not there.
	TSharedPtr<FOnlinePartyMemberVornic> GetMyPartyMember() const;
	// The member's values; "Invalid" without a member.
	FString GetMyColor() const;
	FString GetMyAvatarUrl() const;
	FString GetMyLeftHandUrl() const;
	FString GetMyRightHandUrl() const;
	FString GetMyUserID() const;
	bool AmIHost() const;
	bool AmIInLobby() const { return PartyId.IsValid(); }
	UVornicUIManager* GetUIManager() const;
	UVornicAsyncTaskManager* GetAsyncTaskManager() const;
	// Runs Step on the game thread after every task queued so far on the serial portal queue.
	void PushGenerecTask(TFunction<void()> Step);
	// Back to no party; keeps the dedicated-server values, the events and LoadingId.
	void Reset();

	// Joining, creating, leaving ------------------------------------------------------------------
	void JoinParty(const FString& PartyIdText);
	UFUNCTION()
	void OnJoinPartyComplete(bool bWasSuccessful, int8 Result);
	UFUNCTION()
	void OnCreatePartyComplete(bool bWasSuccessful, int8 Result);
	UFUNCTION()
	void OnAndroidRecordPermissionsGranted(const TArray<FString>& /*Permissions*/, const TArray<bool>& /*GrantResults*/) {}
	void LeaveParty();
	void OnLeavePartyComplete(const FUniqueNetId& LocalUserId, const FOnlinePartyId& InPartyId, const ELeavePartyCompletionResult Result);
	// The end of a leave, hiding the overlay it showed (a join started meanwhile keeps its own).
	void CompleteLeave(const FOnlinePartyId& InPartyId, ELeavePartyCompletionResult Result, const FGuid& Overlay);
	void OnPartyMemberJoined(const FUniqueNetId& LocalUserId, const FOnlinePartyId& InPartyId, const FUniqueNetId& MemberId);
	void OnPartyMemberExited(const FUniqueNetId& LocalUserId, const FOnlinePartyId& InPartyId, const FUniqueNetId& MemberId, const EMemberExitedReason Reason);
	void OnPartyExited(const FUniqueNetId& LocalUserId, const FOnlinePartyId& InPartyId);
	// The message of a failed join, by the services' result code.
	static const TCHAR* JoinFailureMessageKey(int8 Result);
	// The message and buttons of a failed creation, by result code.
	struct FCreateFailureMessage
	{
		const TCHAR* TextKey;
		const TCHAR* FirstButton;
		const TCHAR* SecondButton;
	};
	static FCreateFailureMessage CreateFailureMessage(int8 Result);

	// Party data and travel -----------------------------------------------------------------------
	void OnPartyDataRecived(const FUniqueNetId& LocalUserId, const FOnlinePartyId& InPartyId, const FName& Namespace, const FOnlinePartyData& PartyData);
	// The options of a travel into the game server, each value percent-encoded.
	FString MakeTravelOptions() const;
	// The game server the lobby last sent this member to ("host:port..."); empty before any.
	const FString& GetLobbyServerAddress() const { return ConnectionString; }
	// A travel option's value as one percent-encoded value: nothing but [A-Za-z0-9._~-] stays.
	static FString EncodeTravelOptionValue(const FString& Value);

	// Package, language, reading progress ---------------------------------------------------------
	void HandleClientVRPackageChange();
	// Queues the package's metadata task and, with a package, its download.
	void QueuePackageTasks();
	void OnPartyGameVoiceLanguage(TSharedPtr<FJsonObject> Message, const FVornicXMPPSender& Sender);
	void SetVoiceLanguage(const FString& Locale);
	void OnVoiceCommandDownloadSuccess(const FString& Locale);
	void OnVoiceCommandDownloadFailed(const FString& Error);
	// A language tag that may name a model folder: [A-Za-z0-9_-]{1,35}.
	static bool IsValidLanguageTag(const FString& Tag);
	void WatchDocumentReadingProgress(AVornicDocumentNode* Document);
	void OnReadDocumetUpdate(int32 Percent);
	AVornicDocumentNode* GetWatchedDocument() const;

	// Network failure, rejoin, dedicated server end -------------------------------------------------
	void HandleNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType, const FString& ErrorString);
	static const TCHAR* NetworkFailureMessageKey(ENetworkFailure::Type FailureType);
	void HandleRejoinHost();
	void HandleRejoinNonHost();
	// Ends the lobby's game session from the dedicated server (with its lobby and server names).
	void EndGameSessionFromDedicatedServer();
	bool IsGameSessionEndRequested() const { return bGameSessionEndRequested; }

	// Invitations -----------------------------------------------------------------------------------
	// Keeps invitation-link data (base64 of a JSON object with "invite_guid" and "host_name") and
	// joins its invitation, or offers the sign-in when nobody is signed in; false (no join) when the
	// data does not decode or names no invitation.
	bool OnInviteLinkData(FString Link);
	// Reads invitation-link data; false when it is not base64 of a JSON object with an invitation.
	static bool DecodeInviteLink(const FString& Link, FString& OutInviteGuid, FString& OutHostName);
	// The join-or-reject box of an invitation into the lobby InviteData; replaces an earlier one.
	void ShowInviteMessage(const FString& Message, const FString& InviteData);
	void OnPartyInviteReceived(const FUniqueNetId& LocalUserId, const IOnlinePartyJoinInfo& JoinInfo);
	void OnPartyInvitesChanged(const FUniqueNetId& LocalUserId);
	// A guest's join of the invitation kept from the last link.
	void GuestJoinFromInvite(const FString& First, const FString& Second);

	// Scheduled sessions ----------------------------------------------------------------------------
	// What opening a scheduled session shows or does for a user at a moment.
	struct FScheduledSessionDecision
	{
		// A "ScheduledSession" box: its text and buttons; bStart: its first button starts the session.
		FString MessageText;
		FString FirstButton;
		FString SecondButton;
		bool bStart = false;
		// An invitation box into the session's lobby.
		FString InviteText;
		// The user is registered for the session.
		bool bRegister = false;
	};
	static FScheduledSessionDecision DecideScheduledSession(const TOptional<FScheduledSessionData>& Session, const FString& UserId, const FDateTime& Now,
		bool bUserRequested, bool bFree);
	// Applies the decision for the fetched session (game thread, after the fetch).
	void RunScheduledSessionDecision(bool bUserRequested);
	void CreatePartyForScheduledSession();
	// Whom the creator's lobby invites: the session's invited users but the creator, none empty,
	// each once (letter case ignored), in their order.
	static TArray<FString> ScheduledSessionInvitees(const TArray<FString>& InvitedUsers, const FString& UserId);
	void AddMeToScheduledSession();

	// Reactions to other services ---------------------------------------------------------------------
	void OnVornicLogin(bool bSuccess);
	void OnVornicReLogin(bool bSuccess);
	void OnVornicLogout();
	void OnVornicAutoLoginFailed();
	void OnPostParsingLaunchData();
	void OnNotificationsUpdated();
	void OnMessageBoxRemoved(const FGuid& Id);
	void OnUIModeApplied(EUIMode /*Mode*/) {}
	void OnAppEnterBackground();
	void OnAppEnteredForeground();
	// Opens a scheduled session: fetches it, then offers what the user may do with it.
	void HandleScheduledSession(const FString& SessionGuid, bool bUserRequested);

	// Ids, package GUIDs, versions and addresses compare as texts without regard to case.
	static bool SameText(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }

	// Dedicated server: set by the game mode from its game-server description.
	FString LobbyGuid;
	FString GameServerName;
	FDateTime SessionStartTime;

	TSharedPtr<const FOnlinePartyId> PartyId;
	TSharedPtr<const FUniqueNetId> HostId;
	FString CurrentVRPackageGUID;
	TSharedPtr<FVRPackageMetaData> CurrentVRPackage;
	FString ConnectionString;
	bool bNetworkFailure = false;
	bool bCanForceStart = false;
	bool bAllReadyToStart = false;
	FString PendingScheduledSessionId;
	TOptional<FScheduledSessionData> ScheduledSession;
	FString PendingInviteLinkData;

	FOnPartyCreateEvent CreatePartyEvent;
	FOnPartyEvent VRPackageReadyEvent;
	FOnPartyEvent InvitesChangedEvent;
	FOnPartyJoinEvent JoinPartyEvent;
	FOnPartyEvent GameSessionEvent;
	FSimpleMulticastDelegate OnStartStateChanged;
	FSimpleMulticastDelegate OnServerProgress;
	FSimpleMulticastDelegate OnServerMemoryState;
	FSimpleMulticastDelegate OnServerDisconnected;
	// Dedicated server: bound by the game mode to its scene start; never called here.
	FSimpleDelegate OnServerStartScene;
	FSimpleDelegate DedicatedServerSecondCallback;
	FCSOnLeavePartyComplete LeavePartyCompleteEvent;
	FCSOnPartyMemberJoined PartyMemberJoinedEvent;
	FOnVornicPartyMemberLeft OnPartyMemberLeft;

	FGuid LoadingId;
	TOptional<FGuid> InviteMessageId;
	TOptional<FGuid> ScheduledSessionMessageId;
	bool bJoining = false;
	bool bVersionHelpShown = false;
	int32 WorldWaitRetries = 0;

	// The invitation read last from a link.
	FString InviteGuid;
	FString InviteHostName;

	// Retries of a package change while no world exists, and their spacing.
	static constexpr int32 MaxWorldWaitRetries = 50;
	static constexpr float WorldWaitDelaySeconds = 0.2f;

private:
	// The party-event prologue: services present, a party, and the event's party is it.
	bool IsMyPartyEvent(const FOnlinePartyId& InPartyId) const;
	TSharedPtr<const FUniqueNetId> GetLocalUserId() const;
	FString GetLocalUserIdText() const;
	void ShowPartyMessage(const FString& Title, const FString& Text, const FString& First, const FString& Second,
		TFunction<void()> OnFirst = nullptr, TFunction<void()> OnSecond = nullptr);
	void ReturnToMainMenu();
	void LogoutGuest();
	void OpenSettingURL(const TCHAR* Key);
	void RegisterPartyDelegates();
	void UnregisterPartyDelegates();
	FOnPartyInviteReceivedExDelegate InviteReceivedDelegate;
	FOnPartyInvitesChangedDelegate InvitesChangedDelegate;
	FOnPartyDataReceivedDelegate PartyDataDelegate;
	FOnPartyMemberJoinedDelegate MemberJoinedDelegate;
	FOnPartyMemberExitedDelegate MemberExitedDelegate;
	FOnPartyExitedDelegate PartyExitedDelegate;
	FDelegateHandle InviteReceivedHandle;
	FDelegateHandle InvitesChangedHandle;
	FDelegateHandle PartyDataHandle;
	FDelegateHandle MemberJoinedHandle;
	FDelegateHandle MemberExitedHandle;
	FDelegateHandle PartyExitedHandle;
	FDelegateHandle NetworkFailureHandle;
	FTSTicker::FDelegateHandle WorldWaitTicker;
	TWeakObjectPtr<AVornicDocumentNode> WatchedDocument;
	bool bGameSessionEndRequested = false;
};

// The collaboration manager of the game instance: the one owner of lobby state (the lobby, its
// members and relay peers, model, languages, chat, audio choices), of the launch of a shared scene
// and of the session heartbeat. It talks to the lobby web service, the lobby relay, the chat server,
// the voice manager and the user (message boxes, loading overlays). Game thread only.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicCollabRecords.h"
#include "Collab/VornicRelayAccounts.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicPackageLanguages.h"
#include "Containers/Ticker.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Misc/DateTime.h"
#include "Misc/Optional.h"
#include "Misc/SaidOnce.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/Function.h"
#include "VornicCollabManager.generated.h"

class FVornicRelaySocket;
class UVornicLoginManager;
class UVornicNotificationManager;
class UVornicUIManager;
struct FNotificationItem;
struct FVornicVoiceParticipant;
struct FVornicXMPPSender;
struct FVRPackageMetaData;
enum class EUIMode : uint8;

DECLARE_MULTICAST_DELEGATE(FVornicCollabEvent);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicCollabCompleteEvent, bool, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicCollabInviteEvent, const FVornicCollabInvite&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicCollabEndedEvent, EVornicCollabEndReason);

UCLASS()
class VORNICRIZIZIRI_API UVornicCollabManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// The manager of the context object's game instance, null when any step is missing.
	static UVornicCollabManager* Get(const UObject* WorldContext);

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Events ---------------------------------------------------------------------------------------
	FVornicCollabEvent OnLobbyChanged;
	FVornicCollabCompleteEvent OnCreateLobbyComplete;
	FVornicCollabCompleteEvent OnJoinLobbyComplete;
	FVornicCollabEvent OnLobbyLeft;
	FVornicCollabInviteEvent OnInviteReceived;
	FVornicCollabEvent OnSessionOpening;
	FVornicCollabEndedEvent OnSessionEnded;

	// Neighbours (null when missing; every caller copes).
	UVornicLoginManager* GetLoginManager() const;
	UVornicUIManager* GetUIManager() const;
	UVornicNotificationManager* GetNotificationManager() const;

	// Identity -------------------------------------------------------------------------------------
	FString GetMyUserGuid() const;
	// At most 40 characters; "Guest" without a name.
	FString GetMyName() const;
	// Letters, digits, "_" and "-" of the voice identity (else the user GUID), at most 64.
	FString GetMyClientKey() const;
	// The client key made of Source (an account's GUID, a voice identity): its letters, digits, "_"
	// and "-", at most 64.
	static FString ClientKeyOf(const FString& Source);
	// The fourth ":" part of the chat connection's client resource.
	FString GetMyDeviceId() const;
	bool IsInLobby() const { return !LobbyGuid.IsEmpty(); }

	// Members and participants ---------------------------------------------------------------------
	TArray<FVornicCollabMember> GetParticipants() const;
	void ApplyServerMembers(const TArray<TSharedPtr<FJsonValue>>& Users);
	bool FillMemberNames(const TArray<TSharedPtr<FJsonValue>>& Users);
	// False only when the peer's and the host member's user ids are both known and differ.
	bool CouldBeHostAccount(int32 PeerId) const;
	// True only when the relay answers for the peer holding the lobby host's account (a relay that
	// checks tokens: it checked the peer's; one that does not: it lists the peer under that account):
	// what a host claim by key needs.
	bool IsHostAccount(int32 PeerId) const;
	// The lobby host's account id, -1 when unknown: this user's own on the host; else the host
	// member's, or, when its record has none, the account the relay listed the recognised host under.
	int64 HostAccountId() const;
	// Lists a peer the relay told of, unless already listed. Past MaxPeers only a peer that host
	// recognition needs is listed (see NeededForHost), at most MaxHostPeers more, so a lobby knows
	// its host however many guests came first. False when the peer is not listed.
	bool ListPeer(const FVornicRelayPeer& Peer);
	// A peer object of the relay's welcome or join, its display name cut to its cap.
	FVornicRelayPeer ReadLobbyPeer(const TSharedPtr<FJsonObject>& Object);
	// Whether the peer is the recognised host, or the relay answers for it under the host's account
	// (before that account is known, on a relay that vouches: whether it checked the peer's token).
	bool NeededForHost(const FVornicRelayPeer& Peer) const;
	static bool NeededForHostOf(const FVornicRelayPeer& Peer, int32 InHostPeerId, int64 InHostAccount, bool bRelayVouches);
	bool IsListedPeer(int32 PeerId) const;
	FVornicCollabMember* FindMember(const FString& UserGuid);
	const FVornicCollabMember* FindMember(const FString& UserGuid) const;

	// Shared reactions -------------------------------------------------------------------------------
	void ShowOtherDeviceChoice(TFunction<void()> OnJoinHere);
	bool RefuseWithoutCollabServer();
	bool IsReturningToPortal() const;
	void ResetLobbyState();
	void HandleUIModeApplied(EUIMode Mode);
	void HandleAppForeground();
	void HandleAppLeftScreen();
	void HandleAppReturned();

	// Lobby service calls ----------------------------------------------------------------------------
	void Rest(const FString& Verb, const FString& Path, const TSharedPtr<FJsonObject>& Body, TFunction<void(TSharedPtr<FJsonObject>)> OnDone,
		bool bNetworkVersion = false, bool bNoAuthorization = false);
	static FString RestCode(const TSharedPtr<FJsonObject>& Answer);
	void ShowLobbyError(const FString& Code, bool bCreating, TFunction<void()> OnForceLeft);

	// Creating, joining and leaving ------------------------------------------------------------------
	void CreateLobby(const FString& ModelGuid, const TArray<FString>& Invitees, const FString& InScheduledSessionGuid);
	void RegisterForScheduledSession(const FString& SessionGuid, TFunction<void(bool, const FString&)> OnDone);
	void JoinLobby(const FString& InLobbyGuid, bool bMoveHere);
	void JoinFromInvitation(const FString& InInvitationLink, bool bMoveHere);
	void GuestJoin(const FString& GuestName, const FString& GuestEmail);
	void LeaveLobby();
	void LeaveLobbyForSignOut(TFunction<void()> OnDone);
	void LeaveForRemoval(const FString& Message, bool bTellService);
	void LeaveLobbyImpl(bool bKeepGuestLogin, TFunction<void()> OnDone, bool bTellService);
	void EnterLobby(const FString& InLobbyGuid, bool bAsHost);
	void ApplyLobbyJson(const TSharedPtr<FJsonObject>& Lobby);
	void HandleCreateResponse(const TSharedPtr<FJsonObject>& Answer, const FString& ModelGuid, const TArray<FString>& Invitees,
		const FString& InScheduledSessionGuid);
	void HandleJoinResponse(const TSharedPtr<FJsonObject>& Answer, const FString& InInvitationLink);
	bool HandleLateJoinWaitElapsed(float DeltaSeconds);

	// Lobby relay ------------------------------------------------------------------------------------
	void OpenLobbySocket();
	void HandleLobbyOpened();
	void HandleLobbyMessage(const TSharedRef<FJsonObject>& Message);
	void HandleLobbyClosed(bool bWillRetry, const FString& Reason);
	void HandleLobbyEv(const TSharedRef<FJsonObject>& Message);
	// The lobby relay's message types and event kinds, one row each, with who may send them.
	using FLobbyKind = TVornicRelayKind<UVornicCollabManager>;
	static const FLobbyKind* FindLobbyKind(const FString& Name, bool bMessage);
	// Whether the lobby reads anything of a frame beyond its top level, as HandleLobbyMessage and
	// HandleLobbyEv dispatch it (its intake makes no other frame whole); safe on any thread.
	static bool ReadsLobbyFields(const FJsonObject& Message);
	bool AcceptsLobbySender(const FLobbyKind& Row, const FJsonObject& Message, int32 From) const;
	// Runs the row of the name when the relay's sender may send it; false when there is none or the
	// sender is refused (one log line per kind and sender).
	bool DispatchLobbyKind(const FString& Name, bool bMessage, const TSharedRef<FJsonObject>& Message);
	FVornicRefusedSenders RefusedLobbySenders;
	// Display names and chat lines of peers cut to their caps (one log line per sender).
	FVornicTextCuts LobbyTextCuts;
	void HandleLobbyWelcome(const TSharedRef<FJsonObject>& Message);
	void HandleLobbyDenied(const TSharedRef<FJsonObject>& Message);
	void HandleLobbyJoin(const TSharedRef<FJsonObject>& Message);
	void HandleLobbyLeave(const TSharedRef<FJsonObject>& Message);
	// Answers the relay's request for the lobby state of a newcomer.
	void ProvideLobbyState(int32 ForPeer);
	void HandleLobbySync(const TSharedRef<FJsonObject>& Message, int32 From);
	void HandleLobbyChat(const TSharedRef<FJsonObject>& Message, int32 From);
	void ApplyLobbyWho(const TSharedRef<FJsonObject>& Message, int32 From);
	void ApplyLobbyAudio(const TSharedRef<FJsonObject>& Message, int32 From);
	void ApplyLobbyKick(const TSharedRef<FJsonObject>& Message);
	void SendLobbyEv(const FString& Kind, TSharedRef<FJsonObject> Payload);
	void SendWho(bool bReply);
	// The "collab:who" this client says now, without the "reply" mark.
	TSharedRef<FJsonObject> MakeWho() const;
	void ShareInvited();
	TArray<TSharedPtr<FJsonValue>> InvitedList() const;
	void ApplyInvited(const TArray<TSharedPtr<FJsonValue>>& List);
	bool IsFromHost(const TSharedRef<FJsonObject>& Message) const;
	void SendChat(const FString& Text);
	void AddSystemChat(const FString& Text);
	// The hello this client says on the lobby relay.
	TSharedRef<FJsonObject> MakeLobbyHello() const;
	// Whether the signed-in user's profile (name, numeric id) is known, so that the hello can say it;
	// true without a login manager.
	bool IsProfileKnownForHello() const;
	// The login manager took over the user's record: a hello that waited for it is sent now.
	void HandleProfileArrived();

	// Package languages ------------------------------------------------------------------------------
	void LoadLanguages();
	void FinishLanguages(const FString& ModelGuid, bool bOk, const FVornicPackageLanguages& Languages);
	void SetLanguage(bool bVoice, const FString& Tag);
	void ResetLanguages();
	void ShareLanguages();
	TSharedRef<FJsonObject> LanguageStateJson() const;
	void ApplyLanguageState(const TSharedPtr<FJsonObject>& State);

	// Voice-command model ----------------------------------------------------------------------------
	// True when the voice-command model of the language is on this device.
	static bool IsVoiceModelPresent(const FString& Code);
	void EnsureVoiceModel(const FString& Code, TFunction<void(bool)> Done);

	// Session start and launch -----------------------------------------------------------------------
	struct FPendingStart
	{
		FString Guid;
		FString Version;
		FString Lang;
		FString VoiceLang;
	};
	void StartSession();
	bool AreVersionsOk() const;
	void OpenSession(const FString& Guid, const FString& Version, const FString& Lang, const FString& VoiceLang, bool bForceDownload);
	void OpenPendingLateJoin();
	bool OpenHostScene(const FString& Guid, const FString& Version, const FString& Unused1, const FString& Unused2);
	bool OpenHostFile(const FString& Guid, const FString& Version, const FString& File, const FString& Unused);
	void LaunchPackage(TSharedPtr<FVRPackageMetaData> Meta, const FString& Version, bool bForceDownload);
	FString BuildRunArguments() const;
	bool IsCurrentLaunch(const FVornicCollabSceneTicket& Ticket) const;
	bool IsAbandonedLaunch(const FString& Id) const;
	bool TakeStaleLaunch(const FVornicCollabSceneTicket* Ticket, const FString& SceneGuid);
	// The launch key of a package and version: normalised ids without "-", joined by "|".
	static FString LaunchKey(const FString& Guid, const FString& Version);
	// A GUID normalised with every "-" removed.
	static FString NormId(const FString& Id);

	// Heartbeat, end and away ------------------------------------------------------------------------
	struct FAwayRejoin
	{
		FString LobbyGuid;
		FString InvitationLink;
		bool bGuest = false;
		FString GuestName;
		FString GuestEmail;
	};
	void BeginBilling();
	bool HandleHeartbeat(float DeltaSeconds);
	void StopBilling(bool bTellService);
	void EndSessionForAll(EVornicCollabEndReason Reason);
	bool IsRunningSessionEnd(const FString& SenderId, const FString& InGameSessionGuid) const;
	void HandleSceneEnded(EVornicCollabEndReason Reason);
	void HandleLobbyEndedOnServer();
	void HandleHostEndedLaunch();
	bool LeaveIfAwayTooLong();
	bool ReturnFromAway();
	void ShowAwayRejoin();
	void BeginHostAway(float Seconds);
	bool HandleHostGraceElapsed(float DeltaSeconds);

	// Invitations and chat-server events -------------------------------------------------------------
	void Invite(const TArray<FString>& UserGuids);
	FString GetInviteLink() const;
	void HandleWebCollabXmpp(const FString& QueueType, TSharedPtr<FJsonObject> Body, bool bFromRoom, FDateTime Timestamp, const FVornicXMPPSender& Sender);
	void HandleXmppLogin(bool bSuccess, const FString& Error);
	void ShowInvitePrompt(FVornicCollabInvite InviteData, bool bReportEnded);
	void ShowInvitePromptNow(FVornicCollabInvite InviteData);
	bool ShouldPromptInvite(const FString& InviteLobbyGuid);
	void JoinFromPrompt(FVornicCollabInvite InviteData);
	void SetPendingInvitation(const FString& InvitationGuid, const FString& HostName);
	void HandleNotificationsUpdated();
	bool HandleInviteWatch(float DeltaSeconds);
	void MarkInviteNotificationsRead(const FString& InviteLobbyGuid);
	// Whether a chat-server control message comes from the lobby's host's account in its room or
	// from the lobby service's account, as the chat server vouches for them.
	bool IsTrustedControlSender(const FVornicXMPPSender& Sender) const;
	// Logs a refused control message, once per kind and sender.
	void ReportRefusedControl(const FString& QueueType, const FVornicXMPPSender& Sender);

	// Voice and audio --------------------------------------------------------------------------------
	void SetMic(bool bOn);
	void SetSpeaker(bool bOn);
	void JoinVoice();
	void ConnectVoice();
	void SendAudioState();
	void SendMucMicState();
	void HandleVoiceParticipant(const FVornicVoiceParticipant& Participant);

	// Administration ---------------------------------------------------------------------------------
	void RefreshSeats();
	void GenerateInvitation();
	void Kick(const FString& Key);
	void SetModel(const FString& ModelGuid, const FString& VersionGuid);

	// State --------------------------------------------------------------------------------------------
	FString LobbyGuid;
	FString GameSessionGuid;
	FString InvitationLink;
	FString PendingInviteGuid;
	FString PendingInviteHostName;
	bool bIsHost = false;
	FString HostUserGuid;
	FString ScheduledSessionGuid;
	bool bRequestInFlight = false;

	TMap<FString, FVornicCollabMember> Members;
	TArray<FVornicRelayPeer> Peers;
	// What the lobby's relay proves of its peers' accounts.
	FVornicRelayAccounts RelayAccounts;
	TMap<int32, FString> PeerClientKeys;
	bool bVersionsOk = true;
	TMap<int32, bool> PeerVersionOk;
	// The peers that announced themselves since this client's "collab:who" last changed: each was
	// answered once with it (the answer goes to the whole lobby), and is answered again only once
	// the answer would tell something new. A leaver is forgotten.
	FString WhoAnswer;
	TSet<int32> WhoAnswered;
	TMap<int32, TPair<bool, bool>> PeerAudio;
	TMap<FString, bool> UserMicOn;
	TMap<int32, double> PeerAudioTime;
	TMap<FString, double> UserMicTime;
	int32 MyPeerId = -1;
	int32 HostPeerId = -1;
	// The account the relay listed the recognised host under, -1 while none.
	int64 HostAccount = -1;
	FString HostKey;
	bool bHostAway = false;
	FTSTicker::FDelegateHandle HostGraceTicker;

	FVornicCollabModel Model;
	FVornicPackageLanguages PackageLanguages;
	FString WrittenLanguage;
	FString VoiceLanguage;
	bool bLanguagesLoading = false;
	FString SessionLanguage;
	FString SessionVoiceLanguage;
	FString PendingLateJoin;
	FTSTicker::FDelegateHandle LateJoinTicker;
	TArray<FVornicCollabChatLine> ChatLines;
	bool bMicOn = true;
	bool bSpeakerOn = true;
	// 0 desktop, 1 VR, 2 mixed reality.
	uint8 JoinMode = 0;
	bool bHideAvatarsChoice = false;
	int32 SeatLimit = 0;

	FString CurrentLaunchKey;
	TOptional<FPendingStart> PendingStart;
	TSet<FString> OpenedHostFiles;
	TOptional<FVornicCollabSceneTicket> CurrentLaunch;
	int32 LaunchCounter = 0;
	TSet<FString> AbandonedLaunches;

	FDateTime LobbyEnteredAt = FDateTime(0);
	bool bHeartbeatActive = false;
	FTSTicker::FDelegateHandle HeartbeatTicker;
	TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> LobbySocket;
	// The lobby socket is open and its hello waits for the user's profile (a sign-in still completing).
	bool bHelloWaitsForProfile = false;
	FDelegateHandle XmppMessageHandle;
	FDelegateHandle XmppLoginHandle;
	FDelegateHandle AppForegroundHandle;
	FDelegateHandle AppLeftScreenHandle;
	FDelegateHandle AppReturnedHandle;
	FDelegateHandle VoiceParticipantHandle;
	FDateTime AwaySince = FDateTime(0);
	// FPlatformTime::Seconds when AwaySince was set: the away time is measured on the steady clock.
	double AwaySinceSeconds = 0.0;
	uint64 AwayFrame = 0;
	// Seconds since the application left the screen (0 when it is not away).
	double SecondsAway() const;
	TOptional<FAwayRejoin> AwayRejoin;
	TSet<FString> TalkingVoiceIds;
	TOptional<FGuid> InvitePromptMessageId;
	FString PendingPortalMessage;
	FString DeferredInviteLobbyGuid;
	FString DeferredInviteLink;
	FTSTicker::FDelegateHandle InviteWatchTicker;
	FString PromptedInviteLobbyGuid;
	TMap<FString, double> InvitePromptTimes;
	TMap<FString, FDateTime> EnteredLobbyTimes;
	// Kind and sender of the refused control messages logged so far.
	FSaidOnce ReportedRefusals{MaxReportedRefusals};
	// A "sync" state from a peer not yet recognised as the host, applied once it is (newest only).
	TSharedPtr<FJsonObject> HeldSync;
	int32 HeldSyncFrom = -1;
	// A lobby state that goes (a held one replaced, applied or forgotten) is freed off the game
	// thread: it may hold as much as a frame's model.
	void LetGoLobbyState(TSharedPtr<FJsonObject>&& State);
	// On a relay that lists peers as they say, two live peers under the host's account cannot be
	// told apart: neither is the host (HostPeerId -1) until one of them has left, and the host key
	// each of them claimed meanwhile is kept for then.
	bool bHostInDoubt = false;
	TMap<int32, FString> DoubtedHostKeys;

	// Limits ---------------------------------------------------------------------------------------
	// The chat keeps at most this many lines (setting "MaxChatLines" of the collaboration section);
	// past it, the loudest sender's oldest line goes first.
	static constexpr int32 MaxChatLines = 200;
	// The longest display name and chat line taken from a peer, in UTF-16 units (settings
	// "MaxDisplayNameChars" and "MaxChatLineChars"): a longer one is cut. With them the chat's
	// history holds at most MaxChatLines * (MaxChatLineChars + MaxDisplayNameChars) characters.
	static constexpr int32 MaxDisplayNameChars = 64;
	static constexpr int32 MaxChatLineChars = 4096;
	static constexpr int32 MaxPeers = 256;
	static constexpr int32 MaxHostPeers = 8;
	static constexpr int32 MaxWhoRemembered = 16384;
	static constexpr int32 MaxMembers = 1024;
	static constexpr int32 MaxReportedRefusals = 256;
	// The caps above as the settings of the collaboration section of the same names change them
	// ("MaxPeers", "MaxHostPeers", "MaxDisplayNameChars", "MaxMembers", "MaxWhoRemembered"), read at
	// each call; a room's peer table and its peers' names take the same caps as the lobby's.
	static int32 PeerCap();
	static int32 HostPeerCap();
	static int32 DisplayNameCap();
	static int32 MemberCap();
	static int32 WhoRememberedCap();

private:
	// A message box of the collaboration flows (display options 900 and false, no answer, no icon).
	FGuid ShowCollabMessage(const FString& Title, const FString& Text, const FString& Confirm = TEXT("OK"), const FString& Cancel = TEXT("Cancel"),
		const TFunction<void()>& OnConfirm = nullptr, const FString& Icon = FString(), const TFunction<void()>& OnCancel = nullptr);
	// A message box now in portal mode, else kept until the portal is back.
	void ShowOrKeepMessage(const FString& Key);
	void HandleSignOut();
	void JoinAnswer(const TSharedPtr<FJsonObject>& Answer, const FString& InInvitationLink, const FGuid& Overlay, TFunction<void(bool)> Retry);
	void SendJoinRequest(const FString& Path, TSharedRef<FJsonObject> Body, const FString& InInvitationLink, bool bMoveHere, TFunction<void(bool)> Retry);
	void ApplySyncState(const TSharedPtr<FJsonObject>& State);
	void ApplyHeldSync();
	void RecognisedHost(int32 PeerId);
	// Judges again, after the peer list changed, whether the host can be told apart: a doubt begins
	// (no host, no host-away grace, the member is told) or ends (the one peer left under the host's
	// account is the host once it has announced the host's key).
	void CheckHostDoubt();
	// A welcome lists only so many peers, and places kept for the host may go to peers that only name
	// its account: the host's "collab:who" carries its own record ("peer"), read as the relay would
	// have listed it (FVornicRelayAccounts::ReadOwnRecord), and a sender this member does not list
	// that claims to host under the host's account is listed from it while the list has room. The
	// host announces itself again at a leave while the lobby may be larger than a newcomer's list
	// (the leaver was not listed here, or the list held the lobby's many), when a place may have
	// freed.
	void ListHostFromOwnRecord(const TSharedRef<FJsonObject>& Message, int32 From);
	bool MayHaveBeenLeftOut(bool bLeaverWasListed) const;
	// Forgets what the relay's peer ids named (client keys, versions, audio, a held lobby state, a
	// doubt over the host): a new connection's ids name other machines.
	void ForgetPeerIds();
	void HandleLaunchRecord(TSharedPtr<FVRPackageMetaData> Local, TSharedPtr<FVRPackageMetaData> Service, const FString& Version, const FString& Key,
		bool bForceDownload);
	void HandleInviteAnswer(const TSharedPtr<FJsonObject>& Answer, const FString& UserGuid);
	void HandleInvitationMessage(const TSharedPtr<FJsonObject>& Body, bool bFromRoom, const FString& Sender);
	void HandleMemberLeft(const TSharedPtr<FJsonObject>& Body, bool bStale);
	void RemoveTicker(FTSTicker::FDelegateHandle& Handle);
	// A one-shot core ticker after Delay seconds that runs Work while the manager lives.
	FTSTicker::FDelegateHandle After(float Delay, TFunction<void(UVornicCollabManager&)> Work);
	UWorld* GetGameWorld() const;
};

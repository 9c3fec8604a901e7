// IOnlineSession: game sessions this process hosts or joins, searches, players in them and the
// address a client travels to.
#pragma once

#include "CoreMinimal.h"
#include "OnlineDelegateMacros.h"
#include "OnlineSessionSettings.h"
#include "OnlineSubsystemTypes.h"

// Sets the contract for asynchronous session work: a caller names a session, calls a request
// method and gets a bool at once, and the outcome arrives later through a completion event. The
// FName passed in is the key that ties together creating, joining, querying, updating and
// destroying one session, and most events hand it back. Events are multicast and shared by every
// listener on the interface, while a few calls take a delegate of their own instead. Players are
// given either as a local user number or as a unique id, through paired overloads.
#define NAME_GameSession FName(TEXT("GameSession"))
#define NAME_PartySession FName(TEXT("PartySession"))
// The port names choose which port a resolved connect string is built for. Being macros, they
// construct the FName wherever they are used, including in the default argument of
// GetResolvedConnectString.
#define NAME_GamePort FName(TEXT("GamePort"))
#define NAME_BeaconPort FName(TEXT("BeaconPort"))

// Listeners must compare the FName with their own session. If GameSession and PartySession are
// both being created, a listener bound for one is also called for the other.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnCreateSessionComplete, FName, bool);
using FOnCreateSessionCompleteDelegate = FOnCreateSessionComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnStartSessionComplete, FName, bool);
using FOnStartSessionCompleteDelegate = FOnStartSessionComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnUpdateSessionComplete, FName, bool);
using FOnUpdateSessionCompleteDelegate = FOnUpdateSessionComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnEndSessionComplete, FName, bool);
using FOnEndSessionCompleteDelegate = FOnEndSessionComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnDestroySessionComplete, FName, bool);
using FOnDestroySessionCompleteDelegate = FOnDestroySessionComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnMatchmakingComplete, FName, bool);
using FOnMatchmakingCompleteDelegate = FOnMatchmakingComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnCancelMatchmakingComplete, FName, bool);
using FOnCancelMatchmakingCompleteDelegate = FOnCancelMatchmakingComplete::FDelegate;
// Carries success only, neither a session name nor results. The caller keeps the
// FOnlineSessionSearch it passed to FindSessions and reads the results from that object.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnFindSessionsComplete, bool);
using FOnFindSessionsCompleteDelegate = FOnFindSessionsComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_OneParam(FOnCancelFindSessionsComplete, bool);
using FOnCancelFindSessionsCompleteDelegate = FOnCancelFindSessionsComplete::FDelegate;
// Reports an enum rather than a bool, so a listener has to compare it with the success value
// instead of testing it for truth.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnJoinSessionComplete, FName, EOnJoinSessionCompleteResult::Type);
using FOnJoinSessionCompleteDelegate = FOnJoinSessionComplete::FDelegate;
// (local user, success, results)
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnFindFriendSessionComplete, int32, bool, const TArray<FOnlineSessionSearchResult>&);
using FOnFindFriendSessionCompleteDelegate = FOnFindFriendSessionComplete::FDelegate;
// The list form serves RegisterPlayer too, which has no event of its own here, so handlers should
// loop over the array even when one player was registered.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnRegisterPlayersComplete, FName, const TArray<FUniqueNetIdRef>&, bool);
using FOnRegisterPlayersCompleteDelegate = FOnRegisterPlayersComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnUnregisterPlayersComplete, FName, const TArray<FUniqueNetIdRef>&, bool);
using FOnUnregisterPlayersCompleteDelegate = FOnUnregisterPlayersComplete::FDelegate;

// (local user, success, result)
DECLARE_DELEGATE_ThreeParams(FOnSingleSessionResultCompleteDelegate, int32, bool, const FOnlineSessionSearchResult&);
// Neither local player delegate carries the session name; a caller handling several sessions must
// bind the name along with its handler.
DECLARE_DELEGATE_TwoParams(FOnRegisterLocalPlayerCompleteDelegate, const FUniqueNetId&, EOnJoinSessionCompleteResult::Type);
DECLARE_DELEGATE_TwoParams(FOnUnregisterLocalPlayerCompleteDelegate, const FUniqueNetId&, bool);

class ONLINESUBSYSTEM_API IOnlineSession
{
public:
	// Virtual, so deleting an implementation through this interface runs the derived destructor.
	virtual ~IOnlineSession() = default;

	DEFINE_ONLINE_DELEGATE(OnCreateSessionComplete);
	DEFINE_ONLINE_DELEGATE(OnStartSessionComplete);
	DEFINE_ONLINE_DELEGATE(OnUpdateSessionComplete);
	DEFINE_ONLINE_DELEGATE(OnEndSessionComplete);
	DEFINE_ONLINE_DELEGATE(OnDestroySessionComplete);
	DEFINE_ONLINE_DELEGATE(OnMatchmakingComplete);
	DEFINE_ONLINE_DELEGATE(OnCancelMatchmakingComplete);
	DEFINE_ONLINE_DELEGATE(OnFindSessionsComplete);
	DEFINE_ONLINE_DELEGATE(OnCancelFindSessionsComplete);
	DEFINE_ONLINE_DELEGATE(OnJoinSessionComplete);
	DEFINE_ONLINE_DELEGATE(OnFindFriendSessionComplete);
	DEFINE_ONLINE_DELEGATE(OnRegisterPlayersComplete);
	DEFINE_ONLINE_DELEGATE(OnUnregisterPlayersComplete);

public:
	virtual FNamedOnlineSession* AddNamedSession(FName SessionName, const FOnlineSessionSettings& SessionSettings) = 0;
	virtual FNamedOnlineSession* AddNamedSession(FName SessionName, const FOnlineSession& Session) = 0;
	// Returns the pointer type, not the FUniqueNetIdRef used for player lists, so the result can
	// be null and needs checking before use.
	virtual FUniqueNetIdPtr CreateSessionIdFromString(const FString& SessionIdStr) = 0;
	// The raw pointer may be null and does not keep the session alive. Look it up again by name
	// after RemoveNamedSession or DestroySession rather than holding on to it.
	virtual FNamedOnlineSession* GetNamedSession(FName SessionName) = 0;
	virtual void RemoveNamedSession(FName SessionName) = 0;
	virtual bool HasPresenceSession() = 0;
	virtual EOnlineSessionState::Type GetSessionState(FName SessionName) const = 0;
	virtual bool CreateSession(int32 HostingPlayerNum, FName SessionName, const FOnlineSessionSettings& NewSessionSettings) = 0;
	virtual bool CreateSession(const FUniqueNetId& HostingPlayerId, FName SessionName, const FOnlineSessionSettings& NewSessionSettings) = 0;
	virtual bool StartSession(FName SessionName) = 0;
	// The settings are taken by non-const reference, so a temporary cannot be passed and the
	// callee may write to the caller's object.
	virtual bool UpdateSession(FName SessionName, FOnlineSessionSettings& UpdatedSessionSettings, bool bShouldRefreshOnlineData = true) = 0;
	virtual bool EndSession(FName SessionName) = 0;
	// The delegate reports to this one caller, beside the shared OnDestroySessionComplete event;
	// the default is an unbound delegate.
	virtual bool DestroySession(FName SessionName, const FOnDestroySessionCompleteDelegate& CompletionDelegate = FOnDestroySessionCompleteDelegate()) = 0;
	virtual bool IsPlayerInSession(FName SessionName, const FUniqueNetId& UniqueId) = 0;
	// SearchSettings is a non-const reference to the shared reference, so an implementation can
	// point the caller's variable at another search object. FindSessions takes it const and can
	// only change the object it refers to.
	virtual bool StartMatchmaking(const TArray<FUniqueNetIdRef>& LocalPlayers, FName SessionName, const FOnlineSessionSettings& NewSessionSettings,
		TSharedRef<FOnlineSessionSearch>& SearchSettings) = 0;
	virtual bool CancelMatchmaking(int32 SearchingPlayerNum, FName SessionName) = 0;
	virtual bool CancelMatchmaking(const FUniqueNetId& SearchingPlayerId, FName SessionName) = 0;
	virtual bool FindSessions(int32 SearchingPlayerNum, const TSharedRef<FOnlineSessionSearch>& SearchSettings) = 0;
	virtual bool FindSessions(const FUniqueNetId& SearchingPlayerId, const TSharedRef<FOnlineSessionSearch>& SearchSettings) = 0;
	// Reports through its own delegate rather than OnFindSessionsComplete. That delegate receives
	// a result reference on failure as well, so test the bool before reading it.
	virtual bool FindSessionById(const FUniqueNetId& SearchingUserId, const FUniqueNetId& SessionId, const FUniqueNetId& FriendId,
		const FOnSingleSessionResultCompleteDelegate& CompletionDelegate) = 0;
	virtual bool CancelFindSessions() = 0;
	virtual bool PingSearchResults(const FOnlineSessionSearchResult& SearchResult) = 0;
	virtual bool JoinSession(int32 PlayerNum, FName SessionName, const FOnlineSessionSearchResult& DesiredSession) = 0;
	virtual bool JoinSession(const FUniqueNetId& PlayerId, FName SessionName, const FOnlineSessionSearchResult& DesiredSession) = 0;
	virtual bool FindFriendSession(int32 LocalUserNum, const FUniqueNetId& Friend) = 0;
	virtual bool FindFriendSession(const FUniqueNetId& LocalUserId, const FUniqueNetId& Friend) = 0;
	virtual bool FindFriendSession(const FUniqueNetId& LocalUserId, const TArray<FUniqueNetIdRef>& FriendList) = 0;
	virtual bool SendSessionInviteToFriend(int32 LocalUserNum, FName SessionName, const FUniqueNetId& Friend) = 0;
	virtual bool SendSessionInviteToFriend(const FUniqueNetId& LocalUserId, FName SessionName, const FUniqueNetId& Friend) = 0;
	virtual bool SendSessionInviteToFriends(int32 LocalUserNum, FName SessionName, const TArray<FUniqueNetIdRef>& Friends) = 0;
	virtual bool SendSessionInviteToFriends(const FUniqueNetId& LocalUserId, FName SessionName, const TArray<FUniqueNetIdRef>& Friends) = 0;
	virtual bool GetResolvedConnectString(FName SessionName, FString& ConnectInfo, FName PortType = NAME_GamePort) = 0;
	// The port type comes before the output string here and has no default, unlike the overload
	// taking a session name. This form works from a search result, so it needs no named session.
	virtual bool GetResolvedConnectString(const FOnlineSessionSearchResult& SearchResult, FName PortType, FString& ConnectInfo) = 0;
	virtual FOnlineSessionSettings* GetSessionSettings(FName SessionName) = 0;
	virtual bool RegisterPlayer(FName SessionName, const FUniqueNetId& PlayerId, bool bWasInvited) = 0;
	// One bWasInvited value covers the whole list; a mix of invited and uninvited players takes
	// two calls.
	virtual bool RegisterPlayers(FName SessionName, const TArray<FUniqueNetIdRef>& Players, bool bWasInvited = false) = 0;
	virtual bool UnregisterPlayer(FName SessionName, const FUniqueNetId& PlayerId) = 0;
	virtual bool UnregisterPlayers(FName SessionName, const TArray<FUniqueNetIdRef>& Players) = 0;
	// Returns nothing, so the delegate is the only way to learn the outcome. The player comes
	// before the session name, the reverse of RegisterPlayer.
	virtual void RegisterLocalPlayer(const FUniqueNetId& PlayerId, FName SessionName, const FOnRegisterLocalPlayerCompleteDelegate& Delegate) = 0;
	virtual void UnregisterLocalPlayer(const FUniqueNetId& PlayerId, FName SessionName, const FOnUnregisterLocalPlayerCompleteDelegate& Delegate) = 0;
	virtual int32 GetNumSessions() = 0;
	virtual void DumpSessionState() = 0;
};

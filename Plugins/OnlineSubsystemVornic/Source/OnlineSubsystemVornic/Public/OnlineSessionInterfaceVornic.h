// The session interface of the "Vornic" subsystem: the named game sessions this process hosts or
// joined, their connect strings, the players registered in them, and the report of a hosted listen
// server to the game-session registry ("update_server" at UOnlineSubsystemVornicConfig's
// ServerAddress). Creating, joining and destroying complete on the next tick; searches,
// matchmaking and invitations answer at once.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "HttpFwd.h"
#include "Interfaces/OnlineSessionInterface.h"
#include "LANBeacon.h"
#include "OnlineIdentityVornic.h"

// Keeps named sessions in one in-memory list, which the rest of the interface looks up, changes
// and removes from by session name. Each session's address and id travel in a
// FOnlineSessionInfoVornic. Work handed to NextTick finishes after the call that queued it has
// returned, so callers have to wait for the completion delegate instead of reading the result
// straight away. A registry report goes to the URL from MakeUpdateUrl, and its answer reaches
// UpdateSession_ResponseReceived with the session's name. The list has its own lock, and the
// owning subsystem is reached through a raw pointer.
class FInternetAddr;
class FOnlineSubsystemVornic;

class ONLINESUBSYSTEMVORNIC_API FOnlineSessionInfoVornic : public FOnlineSessionInfo
{
public:
	// Has to give SessionId a value, because a TSharedRef has no null state; ToString and
	// GetSessionId rely on this and dereference it without a check.
	FOnlineSessionInfoVornic();

	// The local host address (127.0.0.1 for any loopback address), the game port and a new id.
	void Init(const FOnlineSubsystemVornic& Subsystem);

	// There is no raw byte form. The 24 from GetSize does not describe a readable buffer, so
	// compare or store sessions through SessionId instead of copying bytes.
	const uint8* GetBytes() const override { return nullptr; }
	int32 GetSize() const override { return 24; }
	bool IsValid() const override;
	FString ToString() const override { return SessionId->ToString(); }
	FString ToDebugString() const override;
	const FUniqueNetId& GetSessionId() const override { return *SessionId; }

	// Unlike SessionId this can be null, so check it before reading the address.
	TSharedPtr<FInternetAddr> HostAddress;
	TSharedRef<const FUniqueNetIdVornic> SessionId;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineSessionVornic : public IOnlineSession, public TSharedFromThis<FOnlineSessionVornic, ESPMode::ThreadSafe>
{
public:
	explicit FOnlineSessionVornic(FOnlineSubsystemVornic* InSubsystem) : Subsystem(InSubsystem) {}

	// Not an override: IOnlineSession has no Tick, so the owner has to call this one itself.
	void Tick(float DeltaTime);

	// Starts from settings alone, which suits hosting. The overload below takes a complete
	// FOnlineSession, such as the one inside a search result, which can already carry its session
	// info.
	FNamedOnlineSession* AddNamedSession(FName SessionName, const FOnlineSessionSettings& SessionSettings) override;
	FNamedOnlineSession* AddNamedSession(FName SessionName, const FOnlineSession& Session) override;
	FUniqueNetIdPtr CreateSessionIdFromString(const FString& SessionIdStr) override;
	FNamedOnlineSession* GetNamedSession(FName SessionName) override;
	void RemoveNamedSession(FName SessionName) override;
	bool HasPresenceSession() override;
	EOnlineSessionState::Type GetSessionState(FName SessionName) const override;
	bool CreateSession(int32 HostingPlayerNum, FName SessionName, const FOnlineSessionSettings& NewSessionSettings) override;
	bool CreateSession(const FUniqueNetId& HostingPlayerId, FName SessionName, const FOnlineSessionSettings& NewSessionSettings) override;
	bool StartSession(FName SessionName) override;
	bool UpdateSession(FName SessionName, FOnlineSessionSettings& UpdatedSessionSettings, bool bShouldRefreshOnlineData = true) override;
	bool EndSession(FName SessionName) override;
	// The default delegate is unbound, so it may only be executed after a bound check. Wait for
	// completion before reusing the session name.
	bool DestroySession(FName SessionName, const FOnDestroySessionCompleteDelegate& CompletionDelegate = FOnDestroySessionCompleteDelegate()) override;
	bool IsPlayerInSession(FName SessionName, const FUniqueNetId& UniqueId) override;
	bool StartMatchmaking(const TArray<FUniqueNetIdRef>& LocalPlayers, FName SessionName, const FOnlineSessionSettings& NewSessionSettings,
		TSharedRef<FOnlineSessionSearch>& SearchSettings) override;
	bool CancelMatchmaking(int32 SearchingPlayerNum, FName SessionName) override;
	bool CancelMatchmaking(const FUniqueNetId& SearchingPlayerId, FName SessionName) override;
	bool FindSessions(int32 SearchingPlayerNum, const TSharedRef<FOnlineSessionSearch>& SearchSettings) override;
	bool FindSessions(const FUniqueNetId& SearchingPlayerId, const TSharedRef<FOnlineSessionSearch>& SearchSettings) override;
	bool FindSessionById(const FUniqueNetId& SearchingUserId, const FUniqueNetId& SessionId, const FUniqueNetId& FriendId,
		const FOnSingleSessionResultCompleteDelegate& CompletionDelegate) override;
	bool CancelFindSessions() override;
	// Pinging is not offered: no ping delegate fires from here, so a caller must not wait for one.
	bool PingSearchResults(const FOnlineSessionSearchResult&) override { return false; }
	bool JoinSession(int32 PlayerNum, FName SessionName, const FOnlineSessionSearchResult& DesiredSession) override;
	bool JoinSession(const FUniqueNetId& PlayerId, FName SessionName, const FOnlineSessionSearchResult& DesiredSession) override;
	bool FindFriendSession(int32 LocalUserNum, const FUniqueNetId& Friend) override;
	bool FindFriendSession(const FUniqueNetId& LocalUserId, const FUniqueNetId& Friend) override;
	bool FindFriendSession(const FUniqueNetId& LocalUserId, const TArray<FUniqueNetIdRef>& FriendList) override;
	bool SendSessionInviteToFriend(int32 LocalUserNum, FName SessionName, const FUniqueNetId& Friend) override;
	bool SendSessionInviteToFriend(const FUniqueNetId& LocalUserId, FName SessionName, const FUniqueNetId& Friend) override;
	bool SendSessionInviteToFriends(int32 LocalUserNum, FName SessionName, const TArray<FUniqueNetIdRef>& Friends) override;
	bool SendSessionInviteToFriends(const FUniqueNetId& LocalUserId, FName SessionName, const TArray<FUniqueNetIdRef>& Friends) override;
	bool GetResolvedConnectString(FName SessionName, FString& ConnectInfo, FName PortType = NAME_GamePort) override;
	// Needs no named session, so an address can be had from a search result before joining.
	bool GetResolvedConnectString(const FOnlineSessionSearchResult& SearchResult, FName PortType, FString& ConnectInfo) override;
	FOnlineSessionSettings* GetSessionSettings(FName SessionName) override;
	bool RegisterPlayer(FName SessionName, const FUniqueNetId& PlayerId, bool bWasInvited) override;
	bool RegisterPlayers(FName SessionName, const TArray<FUniqueNetIdRef>& Players, bool bWasInvited = false) override;
	bool UnregisterPlayer(FName SessionName, const FUniqueNetId& PlayerId) override;
	bool UnregisterPlayers(FName SessionName, const TArray<FUniqueNetIdRef>& Players) override;
	void RegisterLocalPlayer(const FUniqueNetId& PlayerId, FName SessionName, const FOnRegisterLocalPlayerCompleteDelegate& Delegate) override;
	void UnregisterLocalPlayer(const FUniqueNetId& PlayerId, FName SessionName, const FOnUnregisterLocalPlayerCompleteDelegate& Delegate) override;
	int32 GetNumSessions() override;
	void DumpSessionState() override;

	// Voice registration is not part of IOnlineSession, so callers need this concrete class, which
	// the subsystem's GetSessionVornic returns.
	void RegisterVoice(const FUniqueNetId& Player);
	void UnregisterVoice(const FUniqueNetId& Player);
	// AnswerText: the registry's answer, kept up to a record's cap as it arrived.
	void UpdateSession_ResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bWasSuccessful, FName SessionName, const FString& AnswerText);

	// The registry's URL for a session (tests compare it byte for byte).
	static FString MakeUpdateUrl(const FString& ServerAddress, const FNamedOnlineSession& Session);

private:
	// Takes the base type FOnlineSession, so it fits both a named session and the session inside a
	// search result, the inputs of the two GetResolvedConnectString overloads.
	bool GetConnectString(const FOnlineSession& Session, FName PortType, FString& ConnectInfo) const;
	// Completes later on the game thread, by the subsystem's next tick.
	void NextTick(TUniqueFunction<void()> Work);

	// Not owned; valid only while the subsystem lives.
	FOnlineSubsystemVornic* Subsystem;
	FLANSession LanSession;
	// Mutable so that const methods such as GetSessionState can lock it too.
	mutable FCriticalSection SessionsLock;
	// Elements are stored by value: an add may reallocate the array and a removal may shift later
	// elements. With sessions A, B and C, removing A can leave a pointer to B's old slot looking
	// at C. Keep the session name across such changes and look it up again, as the registry answer
	// does by carrying a name.
	TArray<FNamedOnlineSession> NamedSessions;
	TSharedPtr<FOnlineSessionSearch> PendingSearch;
	// Belongs to PendingSearch. A double keeps fine steps at large values, where a float near
	// 1,000,000 seconds moves in steps of 0.0625.
	double PendingSearchStartSeconds = 0.0;
	// NAME_None until it is first set.
	FName LastCreatedSessionName;
};

/*
 * Keeps the list of named sessions and answers the engine's session calls, for the most part from
 * local state. Creating, joining, finding and destroying a non-LAN session finish on the next tick
 * through NextTick, while UpdateSession sends an HTTP request and reports when the answer arrives.
 * Lookups hold SessionsLock just for the search and hand out pointers into NamedSessions, so
 * deferred work carries the session name and looks it up again. SessionState tells how far a
 * session has come and keeps late completions from overwriting newer states. Registering players
 * moves the open-slot counters and passes the players on to voice.
 */
#include "OnlineSessionInterfaceVornic.h"

#include "CappedResponseBody.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Interfaces/VoiceInterface.h"
#include "IPAddress.h"
#include "Misc/Guid.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/ScopeLock.h"
#include "OnlineSubsystemUtils.h"
#include "OnlineSubsystemVornic.h"
#include "OnlineSubsystemVornicConfig.h"
#include "Rest/VornicRestAPI.h"
#include "SocketSubsystem.h"
#include "UObject/Class.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlineSessionVornic, Log, All);

// ---- session info ----

FOnlineSessionInfoVornic::FOnlineSessionInfoVornic() : SessionId(FUniqueNetIdVornic::Create(TEXT("INVALID")))
{
}

// Sets the host address and a new session id, so a second call changes the id. Without a socket
// subsystem HostAddress stays unset, but the id is still replaced.
void FOnlineSessionInfoVornic::Init(const FOnlineSubsystemVornic& Subsystem)
{
	if (ISocketSubsystem* Sockets = ISocketSubsystem::Get())
	{
		bool bCanBindAll = false;
		HostAddress = Sockets->GetLocalHostAddr(*GLog, bCanBindAll);
		uint32 Ip = 0;
		HostAddress->GetIp(Ip);
		// The top byte of the IPv4 value is its first octet, so 127 matches the whole loopback
		// range. For example 0x7f000101 shifted by 24 gives 127, and the address becomes
		// 0x7f000001.
		if ((Ip >> 24) == 127)
		{
			HostAddress->SetIp(0x7f000001u);
		}
		HostAddress->SetPort(GetPortFromNetDriver(Subsystem.GetInstanceName()));
	}
	// The Digits format gives 32 hex digits without dashes.
	SessionId = FUniqueNetIdVornic::Create(FGuid::NewGuid().ToString(EGuidFormats::Digits).ToUpper());
}

// Judges the address alone; SessionId plays no part. GetConnectString depends on this before it
// reads HostAddress.
bool FOnlineSessionInfoVornic::IsValid() const
{
	return HostAddress.IsValid() && HostAddress->IsValid();
}

FString FOnlineSessionInfoVornic::ToDebugString() const
{
	return FString::Printf(TEXT("HostIP: %s SessionId: %s"), HostAddress.IsValid() ? *HostAddress->ToString(true) : TEXT("INVALID"), *SessionId->ToDebugString());
}

// ---- the session list ----

void FOnlineSessionVornic::Tick(float DeltaTime)
{
	LanSession.Tick(DeltaTime);
}

// Runs Work on the next tick, or drops it if the interface has been destroyed by then. That check
// is what lets callers capture this in their lambdas. Work has to look its session up again, as
// the list may have changed in between.
void FOnlineSessionVornic::NextTick(TUniqueFunction<void()> Work)
{
	// AsShared needs an interface that a shared pointer already owns, so this cannot be called
	// from the constructor.
	TWeakPtr<FOnlineSessionVornic, ESPMode::ThreadSafe> Weak = AsShared();
	Subsystem->ExecuteNextTick([Weak, Work = MoveTemp(Work)]() mutable
	{
		if (Weak.Pin().IsValid())
		{
			Work();
		}
	});
}

// Does not look for duplicates. Callers check the name first, as CreateSession and JoinSession do;
// of two entries with one name, GetNamedSession would reach just the first.
FNamedOnlineSession* FOnlineSessionVornic::AddNamedSession(FName SessionName, const FOnlineSessionSettings& SessionSettings)
{
	FScopeLock Guard(&SessionsLock);
	return &NamedSessions.Add_GetRef(FNamedOnlineSession(SessionName, SessionSettings));
}

FNamedOnlineSession* FOnlineSessionVornic::AddNamedSession(FName SessionName, const FOnlineSession& Session)
{
	FScopeLock Guard(&SessionsLock);
	return &NamedSessions.Add_GetRef(FNamedOnlineSession(SessionName, Session));
}

FUniqueNetIdPtr FOnlineSessionVornic::CreateSessionIdFromString(const FString& SessionIdStr)
{
	return SessionIdStr.IsEmpty() ? nullptr : FUniqueNetIdPtr(FUniqueNetIdVornic::Create(SessionIdStr));
}

// The lock ends with the call, but the pointer leads into the array. Adding a session can move the
// elements and removing one swaps them, so use the pointer before either happens and do not store
// it.
FNamedOnlineSession* FOnlineSessionVornic::GetNamedSession(FName SessionName)
{
	FScopeLock Guard(&SessionsLock);
	for (FNamedOnlineSession& Session : NamedSessions)
	{
		if (Session.SessionName == SessionName)
		{
			return &Session;
		}
	}
	return nullptr;
}

void FOnlineSessionVornic::RemoveNamedSession(FName SessionName)
{
	FScopeLock Guard(&SessionsLock);
	for (int32 Index = 0; Index < NamedSessions.Num(); ++Index)
	{
		if (NamedSessions[Index].SessionName == SessionName)
		{
			// The last element fills the gap: removing A from A, B, C leaves C, B. Pointers to the
			// moved element no longer fit, and the loop ends here because its index would skip
			// that element.
			NamedSessions.RemoveAtSwap(Index);
			return;
		}
	}
}

bool FOnlineSessionVornic::HasPresenceSession()
{
	FScopeLock Guard(&SessionsLock);
	for (const FNamedOnlineSession& Session : NamedSessions)
	{
		if (Session.SessionSettings.bUsesPresence)
		{
			return true;
		}
	}
	return false;
}

// Searches the list itself because GetNamedSession is not const. The state is copied under the
// lock, so the caller holds no pointer into the list.
EOnlineSessionState::Type FOnlineSessionVornic::GetSessionState(FName SessionName) const
{
	FScopeLock Guard(&SessionsLock);
	for (const FNamedOnlineSession& Session : NamedSessions)
	{
		if (Session.SessionName == SessionName)
		{
			return Session.SessionState;
		}
	}
	return EOnlineSessionState::NoSession;
}

// Adds the session at once and, outside LAN, reports success on the next tick. If the name is
// taken, failure is reported before the call returns and the existing session stays as it was.
bool FOnlineSessionVornic::CreateSession(int32 HostingPlayerNum, FName SessionName, const FOnlineSessionSettings& NewSessionSettings)
{
	if (GetNamedSession(SessionName) != nullptr)
	{
		TriggerOnCreateSessionCompleteDelegates(SessionName, false);
		return false;
	}
	FNamedOnlineSession* Session = AddNamedSession(SessionName, NewSessionSettings);
	LastCreatedSessionName = SessionName;
	Session->SessionState = EOnlineSessionState::Creating;
	// The counters start at full capacity. RegisterPlayers counts them down, and UnregisterPlayers
	// counts them up again as far as the limits in the settings.
	Session->NumOpenPrivateConnections = NewSessionSettings.NumPrivateConnections;
	Session->NumOpenPublicConnections = NewSessionSettings.NumPublicConnections;
	Session->HostingPlayerNum = HostingPlayerNum;
	Session->bHosting = true;
	if (FOnlineIdentityVornicPtr Identity = Subsystem->GetIdentityVornic())
	{
		Session->OwningUserId = Identity->GetUniquePlayerId(HostingPlayerNum);
		Session->OwningUserName = Identity->GetPlayerNickname(HostingPlayerNum);
	}
	// Without an identity interface or a player id, the owner id is made from the player number,
	// so player 0 becomes the id 0. IsPlayerInSession then still has an owner to compare with.
	if (!Session->OwningUserId.IsValid())
	{
		Session->OwningUserId = FUniqueNetIdVornic::Create(FString::Printf(TEXT("%d"), HostingPlayerNum));
		Session->OwningUserName = TEXT("VornicUser");
	}
	// Written to the session's own copy of the settings, replacing any build id the caller passed
	// in.
	Session->SessionSettings.BuildUniqueId = GetBuildUniqueId();
	TSharedRef<FOnlineSessionInfoVornic> Info = MakeShared<FOnlineSessionInfoVornic>();
	Info->Init(*Subsystem);
	Session->SessionInfo = Info;
	if (Session->SessionSettings.bIsLANMatch)
	{
		TriggerOnCreateSessionCompleteDelegates(SessionName, false);
		return false;
	}
	// Nothing to wait for: the creation completes on the next tick.
	NextTick([this, SessionName]()
	{
		// The session may have been removed, moved or changed since the call. Only one that is
		// still Creating goes on to Pending, so a session already marked Destroying keeps that
		// state.
		if (FNamedOnlineSession* Created = GetNamedSession(SessionName); Created && Created->SessionState == EOnlineSessionState::Creating)
		{
			Created->SessionState = EOnlineSessionState::Pending;
		}
		TriggerOnCreateSessionCompleteDelegates(SessionName, true);
	});
	return true;
}

// The player id is not used; the session is hosted by local player 0.
bool FOnlineSessionVornic::CreateSession(const FUniqueNetId& /*HostingPlayerId*/, FName SessionName, const FOnlineSessionSettings& NewSessionSettings)
{
	return CreateSession(0, SessionName, NewSessionSettings);
}

bool FOnlineSessionVornic::StartSession(FName SessionName)
{
	if (FNamedOnlineSession* Session = GetNamedSession(SessionName))
	{
		// An ended session can be started again. One that is still Creating, or already
		// Destroying, keeps its state.
		if (Session->SessionState == EOnlineSessionState::Pending || Session->SessionState == EOnlineSessionState::Ended)
		{
			Session->SessionState = EOnlineSessionState::InProgress;
		}
	}
	TriggerOnStartSessionCompleteDelegates(SessionName, false);
	return false;
}

// Turns the session into the registry's query string. Settings that are absent leave the defaults
// above in place, such as an empty map name or a player count of 0. The text values are encoded
// because a space or an ampersand would break the query: My Game goes out as My%20Game.
FString FOnlineSessionVornic::MakeUpdateUrl(const FString& ServerAddress, const FNamedOnlineSession& Session)
{
	const FOnlineSessionSettings& Settings = Session.SessionSettings;
	FString Name;
	FString Map;
	FString GameMode;
	bool bPasswordProtected = false;
	int32 PlayerCount = 0;
	Settings.Get(SETTING_SERVERNAME, Name);
	Settings.Get(SETTING_MAPNAME, Map);
	Settings.Get(SETTING_GAMEMODE, GameMode);
	Settings.Get(SETTING_PASSWORDPROTECTED, bPasswordProtected);
	Settings.Get(SETTING_PLAYERCOUNT, PlayerCount);
	int32 Port = 0;
	// The cast relies on SessionInfo being the type CreateSession and JoinSession store. A null
	// pointer stays null through it, and without an address the port is sent as 0.
	if (const FOnlineSessionInfoVornic* Info = static_cast<const FOnlineSessionInfoVornic*>(Session.SessionInfo.Get()); Info && Info->HostAddress.IsValid())
	{
		Port = Info->HostAddress->GetPort();
	}
	return FString::Printf(TEXT("http://%s/update_server?name=%s&port=%d&maxplayers=%d&pwprotected=%s&gamemode=%s&map=%s&playercount=%d"), *ServerAddress,
		*FGenericPlatformHttp::UrlEncode(Name), Port, Session.NumOpenPublicConnections, bPasswordProtected ? TEXT("true") : TEXT("false"),
		*FGenericPlatformHttp::UrlEncode(GameMode), *FGenericPlatformHttp::UrlEncode(Map), PlayerCount);
}

// For a known session the returned true says nothing about the outcome, which arrives through the
// update delegate.
bool FOnlineSessionVornic::UpdateSession(FName SessionName, FOnlineSessionSettings& UpdatedSessionSettings, bool /*bShouldRefreshOnlineData*/)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	if (Session == nullptr)
	{
		return true;
	}
	// Stored before the URL is built, because MakeUpdateUrl reads the settings from the session.
	// They stay in place even if the registry later refuses them.
	Session->SessionSettings = UpdatedSessionSettings;
	const FString ServerAddress = GetDefault<UOnlineSubsystemVornicConfig>()->ServerAddress;
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("GET"));
	Request->SetHeader(TEXT("User-Agent"), TEXT("X-UnrealEngine-Agent"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetURL(MakeUpdateUrl(ServerAddress, *Session));
	TWeakPtr<FOnlineSessionVornic, ESPMode::ThreadSafe> Weak = AsShared();
	// The lambda shares ownership of Received, which keeps it alive until the answer's text is
	// read from it.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::RecordBytes);
	Request->OnProcessRequestComplete().BindLambda([Weak, SessionName, Received](FHttpRequestPtr InRequest, FHttpResponsePtr Response, bool bSucceeded)
	{
		// An answer after the interface is gone reaches nobody.
		if (TSharedPtr<FOnlineSessionVornic, ESPMode::ThreadSafe> Self = Weak.Pin())
		{
			Self->UpdateSession_ResponseReceived(InRequest, Response, bSucceeded, SessionName, Received->GetText());
		}
	});
	if (!Request->ProcessRequest())
	{
		TriggerOnUpdateSessionCompleteDelegates(SessionName, false);
	}
	return true;
}

// Decides the outcome from the body: it has to parse as JSON and must not carry a true error
// field. Each path triggers the update delegate once.
void FOnlineSessionVornic::UpdateSession_ResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr Response, bool /*bWasSuccessful*/, FName SessionName,
	const FString& AnswerText)
{
	TSharedPtr<FJsonObject> Json;
	if (!Response.IsValid() || !FVornicRestAPI::StringToJSON(AnswerText, Json) || !Json.IsValid())
	{
		TriggerOnUpdateSessionCompleteDelegates(SessionName, false);
		return;
	}
	bool bError = false;
	// Both the field and its value are tested, since an answer with error set to false, or with no
	// error field, is a success.
	if (Json->TryGetBoolField(TEXT("error"), bError) && bError)
	{
		FString Message;
		Json->TryGetStringField(TEXT("message"), Message);
		// The message is text from the server, so it goes through FRedaction before it reaches the
		// log.
		UE_LOG(LogOnlineSessionVornic, Warning, TEXT("The game-session registry refused session %s: %s"), *SessionName.ToString(), *FRedaction::Text(Message));
		TriggerOnUpdateSessionCompleteDelegates(SessionName, false);
		return;
	}
	TriggerOnUpdateSessionCompleteDelegates(SessionName, true);
}

bool FOnlineSessionVornic::EndSession(FName SessionName)
{
	if (FNamedOnlineSession* Session = GetNamedSession(SessionName))
	{
		Session->SessionState = EOnlineSessionState::Ended;
	}
	TriggerOnEndSessionCompleteDelegates(SessionName, false);
	return false;
}

// Tells both the delegate passed in and those bound to the interface. A LAN session is gone before
// the call returns; another one stays in the list as Destroying until the next tick, and until
// then its name cannot be used for a new session.
bool FOnlineSessionVornic::DestroySession(FName SessionName, const FOnDestroySessionCompleteDelegate& CompletionDelegate)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	if (Session == nullptr)
	{
		CompletionDelegate.ExecuteIfBound(SessionName, false);
		TriggerOnDestroySessionCompleteDelegates(SessionName, false);
		return false;
	}
	// The first call is still waiting for its tick and will report the result, so a second one
	// triggers nothing and its delegate is not kept.
	if (Session->SessionState == EOnlineSessionState::Destroying)
	{
		return false;
	}
	if (!Session->SessionSettings.bIsLANMatch)
	{
		Session->SessionState = EOnlineSessionState::Destroying;
		// Name and delegate are captured by value, because the caller's delegate may no longer
		// exist on the next tick.
		NextTick([this, SessionName, CompletionDelegate]()
		{
			// Removal comes before the delegates, so a handler can create a session under the same
			// name right away.
			RemoveNamedSession(SessionName);
			CompletionDelegate.ExecuteIfBound(SessionName, true);
			TriggerOnDestroySessionCompleteDelegates(SessionName, true);
		});
		return true;
	}
	RemoveNamedSession(SessionName);
	CompletionDelegate.ExecuteIfBound(SessionName, true);
	TriggerOnDestroySessionCompleteDelegates(SessionName, true);
	return true;
}

bool FOnlineSessionVornic::IsPlayerInSession(FName SessionName, const FUniqueNetId& UniqueId)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	if (Session == nullptr)
	{
		return false;
	}
	// The owner counts as being in the session even without an entry in RegisteredPlayers.
	if (Session->OwningUserId.IsValid() && *Session->OwningUserId == UniqueId)
	{
		return true;
	}
	for (const FUniqueNetIdRef& Player : Session->RegisteredPlayers)
	{
		if (*Player == UniqueId)
		{
			return true;
		}
	}
	return false;
}

// The outcome is always failure, and the delegate hears of it before the call returns. Both
// CancelMatchmaking overloads answer in the same way.
bool FOnlineSessionVornic::StartMatchmaking(const TArray<FUniqueNetIdRef>&, FName SessionName, const FOnlineSessionSettings&, TSharedRef<FOnlineSessionSearch>&)
{
	TriggerOnMatchmakingCompleteDelegates(SessionName, false);
	return false;
}

bool FOnlineSessionVornic::CancelMatchmaking(int32, FName SessionName)
{
	TriggerOnCancelMatchmakingCompleteDelegates(SessionName, false);
	return false;
}

bool FOnlineSessionVornic::CancelMatchmaking(const FUniqueNetId&, FName SessionName)
{
	TriggerOnCancelMatchmakingCompleteDelegates(SessionName, false);
	return false;
}

// One search runs at a time, held in PendingSearch. A call made while it is pending returns true
// but starts nothing and leaves its own SearchSettings untouched.
bool FOnlineSessionVornic::FindSessions(int32 /*SearchingPlayerNum*/, const TSharedRef<FOnlineSessionSearch>& SearchSettings)
{
	if (PendingSearch.IsValid() || SearchSettings->SearchState == EOnlineAsyncTaskState::InProgress)
	{
		return true;
	}
	SearchSettings->SearchResults.Reset();
	if (SearchSettings->bIsLanQuery)
	{
		SearchSettings->SearchState = EOnlineAsyncTaskState::Failed;
		return false;
	}
	SearchSettings->SearchState = EOnlineAsyncTaskState::InProgress;
	// The shared reference keeps the search object alive until the deferred completion, even if
	// the caller lets go of it.
	PendingSearch = SearchSettings;
	PendingSearchStartSeconds = FPlatformTime::Seconds();
	// There is no session list to search: the search ends, empty, on the next tick and is released.
	NextTick([this]()
	{
		if (PendingSearch.IsValid())
		{
			PendingSearch->SearchState = EOnlineAsyncTaskState::Done;
			// Released before the delegate fires, so a handler can start the next search at once.
			// With PendingSearch still set, that call would return early.
			PendingSearch.Reset();
			TriggerOnFindSessionsCompleteDelegates(true);
		}
	});
	return true;
}

bool FOnlineSessionVornic::FindSessions(const FUniqueNetId& /*SearchingPlayerId*/, const TSharedRef<FOnlineSessionSearch>& SearchSettings)
{
	return FindSessions(0, SearchSettings);
}

// Answers within the call: the delegate receives player 0, failure and an empty result.
bool FOnlineSessionVornic::FindSessionById(const FUniqueNetId&, const FUniqueNetId&, const FUniqueNetId&, const FOnSingleSessionResultCompleteDelegate& CompletionDelegate)
{
	CompletionDelegate.ExecuteIfBound(0, false, FOnlineSessionSearchResult());
	return true;
}

bool FOnlineSessionVornic::CancelFindSessions()
{
	TriggerOnCancelFindSessionsCompleteDelegates(false);
	return false;
}

// Copies the found session into the list under SessionName and reports success on the next tick.
// The entry is added first and taken out again if it is a LAN session or has no session info. A
// name already in use fails at once and leaves the existing session alone.
bool FOnlineSessionVornic::JoinSession(int32 PlayerNum, FName SessionName, const FOnlineSessionSearchResult& DesiredSession)
{
	if (GetNamedSession(SessionName) != nullptr)
	{
		TriggerOnJoinSessionCompleteDelegates(SessionName, EOnJoinSessionCompleteResult::UnknownError);
		return false;
	}
	FNamedOnlineSession* Session = AddNamedSession(SessionName, DesiredSession.Session);
	Session->HostingPlayerNum = PlayerNum;
	const FOnlineSessionInfoVornic* SearchInfo = static_cast<const FOnlineSessionInfoVornic*>(DesiredSession.Session.SessionInfo.Get());
	if (!Session->SessionSettings.bIsLANMatch && SearchInfo != nullptr)
	{
		// The joined session gets an info object of its own, replacing the one copied with the
		// search result. HostAddress is a pointer, though, so both still refer to the same address
		// object.
		TSharedRef<FOnlineSessionInfoVornic> Info = MakeShared<FOnlineSessionInfoVornic>();
		Info->HostAddress = SearchInfo->HostAddress;
		Info->SessionId = SearchInfo->SessionId;
		Session->SessionInfo = Info;
		NextTick([this, SessionName]()
		{
			// A newly added session stands at NoSession. Any other state was set after the call
			// and is kept.
			if (FNamedOnlineSession* Joined = GetNamedSession(SessionName); Joined && Joined->SessionState == EOnlineSessionState::NoSession)
			{
				Joined->SessionState = EOnlineSessionState::Pending;
			}
			TriggerOnJoinSessionCompleteDelegates(SessionName, EOnJoinSessionCompleteResult::Success);
		});
		return true;
	}
	// Frees the name before the delegate fires, so a handler can try again with it.
	RemoveNamedSession(SessionName);
	TriggerOnJoinSessionCompleteDelegates(SessionName, EOnJoinSessionCompleteResult::UnknownError);
	return false;
}

bool FOnlineSessionVornic::JoinSession(const FUniqueNetId& /*PlayerId*/, FName SessionName, const FOnlineSessionSearchResult& DesiredSession)
{
	return JoinSession(0, SessionName, DesiredSession);
}

// Reports failure with an empty list before returning. The two overloads that take ids instead of
// a player number report it for player 0.
bool FOnlineSessionVornic::FindFriendSession(int32 LocalUserNum, const FUniqueNetId&)
{
	TriggerOnFindFriendSessionCompleteDelegates(LocalUserNum, false, TArray<FOnlineSessionSearchResult>());
	return false;
}

bool FOnlineSessionVornic::FindFriendSession(const FUniqueNetId&, const FUniqueNetId&)
{
	TriggerOnFindFriendSessionCompleteDelegates(0, false, TArray<FOnlineSessionSearchResult>());
	return false;
}

bool FOnlineSessionVornic::FindFriendSession(const FUniqueNetId&, const TArray<FUniqueNetIdRef>&)
{
	TriggerOnFindFriendSessionCompleteDelegates(0, false, TArray<FOnlineSessionSearchResult>());
	return false;
}

bool FOnlineSessionVornic::SendSessionInviteToFriend(int32 LocalUserNum, FName SessionName, const FUniqueNetId& Friend)
{
	TArray<FUniqueNetIdRef> Friends;
	// The list holds shared references while Friend is a plain one, so a shared id is made from
	// it. RegisterPlayer and UnregisterPlayer do the same.
	Friends.Add(FUniqueNetIdVornic::Create(Friend));
	return SendSessionInviteToFriends(LocalUserNum, SessionName, Friends);
}

bool FOnlineSessionVornic::SendSessionInviteToFriend(const FUniqueNetId& LocalUserId, FName SessionName, const FUniqueNetId& Friend)
{
	TArray<FUniqueNetIdRef> Friends;
	Friends.Add(FUniqueNetIdVornic::Create(Friend));
	return SendSessionInviteToFriends(LocalUserId, SessionName, Friends);
}

// Turns the player number into an id for the overload below. Without an identity interface or an
// id for that player the result is false.
bool FOnlineSessionVornic::SendSessionInviteToFriends(int32 LocalUserNum, FName SessionName, const TArray<FUniqueNetIdRef>& Friends)
{
	FOnlineIdentityVornicPtr Identity = Subsystem->GetIdentityVornic();
	FUniqueNetIdPtr LocalUser = Identity ? Identity->GetUniquePlayerId(LocalUserNum) : nullptr;
	return LocalUser.IsValid() && SendSessionInviteToFriends(*LocalUser, SessionName, Friends);
}

bool FOnlineSessionVornic::SendSessionInviteToFriends(const FUniqueNetId& /*LocalUserId*/, FName SessionName, const TArray<FUniqueNetIdRef>& Friends)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	return Session != nullptr && Session->SessionInfo.IsValid() && Session->SessionInfo->GetSessionId().IsValid() && Friends.Num() > 0;
}

// The game port uses the port in the address, and the beacon port joins the bare host with its own
// number. For a host H on port 7777 that gives H:7777 and, with no beacon setting, H:15000. Any
// other port type returns false and leaves ConnectInfo as it was.
bool FOnlineSessionVornic::GetConnectString(const FOnlineSession& Session, FName PortType, FString& ConnectInfo) const
{
	const FOnlineSessionInfoVornic* Info = static_cast<const FOnlineSessionInfoVornic*>(Session.SessionInfo.Get());
	// Covers both a session without info and one whose address was not set, so HostAddress can be
	// used below without further tests.
	if (Info == nullptr || !Info->IsValid())
	{
		return false;
	}
	if (PortType == NAME_GamePort)
	{
		ConnectInfo = Info->HostAddress->ToString(true);
		return true;
	}
	if (PortType == NAME_BeaconPort)
	{
		int32 BeaconPort = 15000;
		// Get leaves BeaconPort at 15000 when the setting is absent.
		Session.SessionSettings.Get(SETTING_BEACONPORT, BeaconPort);
		ConnectInfo = FString::Printf(TEXT("%s:%d"), *Info->HostAddress->ToString(false), BeaconPort);
		return true;
	}
	return false;
}

bool FOnlineSessionVornic::GetResolvedConnectString(FName SessionName, FString& ConnectInfo, FName PortType)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	return Session != nullptr && GetConnectString(*Session, PortType, ConnectInfo);
}

bool FOnlineSessionVornic::GetResolvedConnectString(const FOnlineSessionSearchResult& SearchResult, FName PortType, FString& ConnectInfo)
{
	return GetConnectString(SearchResult.Session, PortType, ConnectInfo);
}

// The pointer leads into the list element, so the limits of GetNamedSession apply to it. Edits
// made through it change the session but are not sent to the registry; UpdateSession does that.
FOnlineSessionSettings* FOnlineSessionVornic::GetSessionSettings(FName SessionName)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	return Session ? &Session->SessionSettings : nullptr;
}

bool FOnlineSessionVornic::RegisterPlayer(FName SessionName, const FUniqueNetId& PlayerId, bool bWasInvited)
{
	TArray<FUniqueNetIdRef> Players;
	Players.Add(FUniqueNetIdVornic::Create(PlayerId));
	return RegisterPlayers(SessionName, Players, bWasInvited);
}

// Adds players who are not yet registered and takes one open slot for each, public ones first.
// With 1 public and 2 private slots open, three new players bring both counters to 0; a fourth is
// still added and the counters stay at 0.
bool FOnlineSessionVornic::RegisterPlayers(FName SessionName, const TArray<FUniqueNetIdRef>& Players, bool /*bWasInvited*/)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	if (Session != nullptr)
	{
		for (const FUniqueNetIdRef& Player : Players)
		{
			// Compares ids by value, so a player registered twice takes a single slot. Voice
			// registration below is repeated for a known player.
			const bool bKnown = Session->RegisteredPlayers.ContainsByPredicate([&](const FUniqueNetIdRef& Each) { return *Each == *Player; });
			if (!bKnown)
			{
				Session->RegisteredPlayers.Add(Player);
				if (Session->NumOpenPublicConnections > 0)
				{
					--Session->NumOpenPublicConnections;
				}
				else if (Session->NumOpenPrivateConnections > 0)
				{
					--Session->NumOpenPrivateConnections;
				}
			}
			RegisterVoice(*Player);
		}
	}
	// Fires once for the whole list, and also with failure when the session does not exist.
	TriggerOnRegisterPlayersCompleteDelegates(SessionName, Players, Session != nullptr);
	return Session != nullptr;
}

bool FOnlineSessionVornic::UnregisterPlayer(FName SessionName, const FUniqueNetId& PlayerId)
{
	TArray<FUniqueNetIdRef> Players;
	Players.Add(FUniqueNetIdVornic::Create(PlayerId));
	return UnregisterPlayers(SessionName, Players);
}

// Removes players and gives their slots back. Which kind of slot a player had taken is not
// recorded, so public slots are refilled first, then private ones.
bool FOnlineSessionVornic::UnregisterPlayers(FName SessionName, const TArray<FUniqueNetIdRef>& Players)
{
	FNamedOnlineSession* Session = GetNamedSession(SessionName);
	if (Session != nullptr)
	{
		for (const FUniqueNetIdRef& Player : Players)
		{
			if (Session->RegisteredPlayers.Num() == 0)
			{
				break;
			}
			const int32 Index = Session->RegisteredPlayers.IndexOfByPredicate([&](const FUniqueNetIdRef& Each) { return *Each == *Player; });
			if (Index == INDEX_NONE)
			{
				// An unknown player frees no slot, so unregistering someone twice does not raise
				// the counters a second time.
				continue;
			}
			Session->RegisteredPlayers.RemoveAtSwap(Index);
			UnregisterVoice(*Player);
			// The limits in the settings cap the counters. With limits of 1 public and 2 private
			// and both counters at 0, the first player to leave brings them to 1 and 0, the second
			// to 1 and 1.
			if (Session->NumOpenPublicConnections < Session->SessionSettings.NumPublicConnections)
			{
				++Session->NumOpenPublicConnections;
			}
			else if (Session->NumOpenPrivateConnections < Session->SessionSettings.NumPrivateConnections)
			{
				++Session->NumOpenPrivateConnections;
			}
		}
	}
	TriggerOnUnregisterPlayersCompleteDelegates(SessionName, Players, Session != nullptr);
	return Session != nullptr;
}

// Reports success within the call and leaves RegisteredPlayers and the slot counters alone, as
// does UnregisterLocalPlayer.
void FOnlineSessionVornic::RegisterLocalPlayer(const FUniqueNetId& PlayerId, FName /*SessionName*/, const FOnRegisterLocalPlayerCompleteDelegate& Delegate)
{
	Delegate.ExecuteIfBound(PlayerId, EOnJoinSessionCompleteResult::Success);
}

void FOnlineSessionVornic::UnregisterLocalPlayer(const FUniqueNetId& PlayerId, FName /*SessionName*/, const FOnUnregisterLocalPlayerCompleteDelegate& Delegate)
{
	Delegate.ExecuteIfBound(PlayerId, true);
}

int32 FOnlineSessionVornic::GetNumSessions()
{
	FScopeLock Guard(&SessionsLock);
	return NamedSessions.Num();
}

void FOnlineSessionVornic::DumpSessionState()
{
	// Held for the whole dump, so that no session is added or removed while the loop runs.
	FScopeLock Guard(&SessionsLock);
	for (const FNamedOnlineSession& Session : NamedSessions)
	{
		DumpNamedSession(&Session);
	}
}

// Remote players are registered as talkers. The local one, taken to be player 0, is not a remote
// talker and just has the mute state processed. Without a local id every player is treated as
// remote, and without a voice interface nothing happens.
void FOnlineSessionVornic::RegisterVoice(const FUniqueNetId& Player)
{
	IOnlineVoicePtr Voice = Subsystem->GetVoiceInterface();
	if (!Voice.IsValid())
	{
		return;
	}
	FOnlineIdentityVornicPtr Identity = Subsystem->GetIdentityVornic();
	FUniqueNetIdPtr Local = Identity ? Identity->GetUniquePlayerId(0) : nullptr;
	if (Local.IsValid() && *Local == Player)
	{
		Voice->ProcessMuteChangeNotification();
	}
	else
	{
		Voice->RegisterRemoteTalker(Player);
	}
}

void FOnlineSessionVornic::UnregisterVoice(const FUniqueNetId& Player)
{
	IOnlineVoicePtr Voice = Subsystem->GetVoiceInterface();
	if (!Voice.IsValid())
	{
		return;
	}
	FOnlineIdentityVornicPtr Identity = Subsystem->GetIdentityVornic();
	FUniqueNetIdPtr Local = Identity ? Identity->GetUniquePlayerId(0) : nullptr;
	// The local player was not registered as a remote talker, so there is nothing to undo for that
	// id. If no local id is known, the player is taken as remote, matching RegisterVoice.
	if (!Local.IsValid() || !(*Local == Player))
	{
		Voice->UnregisterRemoteTalker(Player);
	}
}

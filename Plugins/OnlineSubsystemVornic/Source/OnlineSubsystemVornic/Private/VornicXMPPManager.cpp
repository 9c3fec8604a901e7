/*
 * Keeps one XMPP chat connection for the process and turns its traffic into events and handler
 * calls. A login creates the connection and binds the login listeners; chat and message listeners
 * follow once it succeeds, room listeners once a room is joined. Incoming JSON is parsed, paired
 * with a description of who sent it, then matched by kind against route tables. Outgoing JSON goes
 * to a user at the login's chat domain or to the current room. Connection, room id and bindings
 * share one recursive mutex, and dropping the connection resets them all so that the next login
 * starts afresh.
 */
#include "VornicXMPPManager.h"

#include "HAL/PlatformTime.h"
#include "Internationalization/Text.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/Timespan.h"
#include "OnlineSubsystem.h"
#include "OnlineSubsystemModule.h"
#include "Rest/VornicRestAPI.h"
#include "XmppModule.h"

#include <atomic>

DEFINE_LOG_CATEGORY_STATIC(LogVornicXMPP, Log, All);

namespace VornicXMPPManagerLimits
{
	// How long the chat connection waits for its login and for the answer to a ping.
	const TLimitSetting<float> PingTimeoutSeconds(TEXT("OnlineSubsystemVornic"), TEXT("ChatPingTimeoutSeconds"), 30.0f, 0.1f, 3600.0f);
}

namespace
{
	const TCHAR* const ConfigSection = TEXT("OnlineSubsystemVornic");
	const TCHAR* const WebCollabPrefix = TEXT("web_collab_");

	// Gives an empty string when the config is not loaded or the key is missing. Callers read
	// empty as "not set", and through the trim a value of blanks counts as not set too.
	FString ReadSetting(const TCHAR* Key)
	{
		FString Value;
		if (GConfig != nullptr)
		{
			GConfig->GetString(ConfigSection, Key, Value, GEngineIni);
		}
		return Value.TrimStartAndEnd();
	}

	// A prefix test that ignores case, unlike the exact matching of the route tables:
	// "Web_Collab_x" passes here, while "Share" matches no route.
	bool IsWebCollab(const FString& Kind)
	{
		return Kind.StartsWith(WebCollabPrefix, ESearchCase::IgnoreCase);
	}

	// Callers use Out without a further check, so a parse that succeeds but leaves a null object
	// has to count as a failure.
	bool ParseObject(const FString& Text, TSharedPtr<FJsonObject>& Out)
	{
		return FVornicRestAPI::StringToJSON(Text, Out) && Out.IsValid();
	}

	FString ResourceOf(const FString& Jid)
	{
		FString Bare;
		FString Resource;
		return Jid.Split(TEXT("/"), &Bare, &Resource) ? Resource : FString();
	}

	FString BareOf(const FString& Jid)
	{
		FString Bare;
		FString Resource;
		return Jid.Split(TEXT("/"), &Bare, &Resource) ? Bare : Jid;
	}

	// One routed notice kind: the event it raises, or the handler slot it calls; kinds that change
	// the user's library are taken from the web service's account only, and one a user may send of
	// what that user shared (an owner's "unshare", which the viewer sends itself) from that user too.
	struct FNoticeRoute
	{
		const TCHAR* Kind;
		// A row fills either Event or Handler. RouteNotice tests Event first and otherwise calls
		// through Handler unchecked, so a row with both null would crash.
		FVornicXMPPJsonEvent FVornicXMPPManager::*Event;
		FVornicXMPPLobbyHandler FVornicXMPPManager::*Handler;
		// When set, RouteNotice drops the notice unless IsFromServiceAccount accepts its sender or
		// the exception below applies.
		bool bServiceOnly = false;
		// Matters only together with bServiceOnly, whose check it relaxes.
		bool bAlsoFromItsSender = false;
	};

	// Whether the missing service account was said for library notices (once per process).
	std::atomic<bool> bSaidNoServiceAccount{false};

	// Kinds that private chat and the messages channel deliver alike (matched exactly).
	const FNoticeRoute NoticeRoutes[] = {
		{TEXT("share"), &FVornicXMPPManager::NotificationEvent, nullptr, true},
		{TEXT("recieve"), &FVornicXMPPManager::NotificationEvent, nullptr},
		{TEXT("scheduled_session"), &FVornicXMPPManager::NotificationEvent, nullptr},
		{TEXT("lobby_invite"), nullptr, &FVornicXMPPManager::LobbyInviteHandler},
		{TEXT("lobby_invite_ended"), &FVornicXMPPManager::InviteEndedEvent, nullptr},
		{TEXT("create_content"), &FVornicXMPPManager::ContentCreatedEvent, nullptr, true},
		{TEXT("delete_content"), &FVornicXMPPManager::ContentDeletedEvent, nullptr, true},
		{TEXT("unshare"), &FVornicXMPPManager::ContentUnsharedEvent, nullptr, true, true},
		{TEXT("version_create"), &FVornicXMPPManager::VersionCreatedEvent, nullptr, true},
		{TEXT("version_delete"), &FVornicXMPPManager::VersionDeletedEvent, nullptr, true},
		{TEXT("create_lesson"), &FVornicXMPPManager::LessonChangedEvent, nullptr, true},
		{TEXT("modify_lesson"), &FVornicXMPPManager::LessonChangedEvent, nullptr, true},
		{TEXT("delete_lesson"), &FVornicXMPPManager::LessonChangedEvent, nullptr, true},
	};

	// Lobby kinds of the room, each to its handler slot (matched exactly).
	struct FRoomRoute
	{
		const TCHAR* Kind;
		// Called without a null check, so a row needs a slot here. The slot itself may be unbound,
		// in which case the message is dropped.
		FVornicXMPPLobbyHandler FVornicXMPPManager::*Handler;
	};
	// "message" and "lobby_mic_state" are missing here because HandleMUCMessage deals with them
	// before it searches this table.
	const FRoomRoute RoomRoutes[] = {
		{TEXT("lobby_member_joined"), &FVornicXMPPManager::LobbyMemberJoinedHandler},
		{TEXT("lobby_member_left"), &FVornicXMPPManager::LobbyMemberLeftHandler},
		{TEXT("lobby_vrpackage_download_progress"), &FVornicXMPPManager::LobbyDownloadProgressHandler},
		{TEXT("lobby_vrpackage_read_progress"), &FVornicXMPPManager::LobbyReadProgressHandler},
		{TEXT("lobby_game_session_started"), &FVornicXMPPManager::LobbyGameSessionStartedHandler},
		{TEXT("lobby_game_session_ended"), &FVornicXMPPManager::LobbyGameSessionEndedHandler},
		{TEXT("lobby_ended"), &FVornicXMPPManager::LobbyEndedHandler},
		{TEXT("lobby_invite_update"), &FVornicXMPPManager::LobbyInviteUpdateHandler},
		{TEXT("lobby_vrpackage_guid_updated"), &FVornicXMPPManager::LobbyPackageUpdatedHandler},
		{TEXT("lobby_server_allocated"), &FVornicXMPPManager::LobbyServerAllocatedHandler},
		{TEXT("lobby_history"), &FVornicXMPPManager::LobbyHistoryHandler},
		{TEXT("lobby_game_server_memory_state"), &FVornicXMPPManager::LobbyServerMemoryStateHandler},
		{TEXT("lobby_game_language"), &FVornicXMPPManager::LobbyGameLanguageHandler},
	};

	// The user id of a vouched bare account: its user part when the account is at the chat domain
	// of this login (domains compared as the server does, letter case aside).
	FString UserIdOfAccount(const FString& Account, const FString& ChatDomain)
	{
		FString Node;
		FString Domain;
		// An empty chat domain is refused first; otherwise an address with nothing after the "@"
		// would compare equal to it.
		if (ChatDomain.IsEmpty() || !Account.Split(TEXT("@"), &Node, &Domain) || Node.IsEmpty() || !Domain.Equals(ChatDomain, ESearchCase::IgnoreCase))
		{
			return FString();
		}
		return Node;
	}

	// A private message: the server stamped the sender's full address.
	FVornicXMPPSender SenderOfChat(const FString& FromJid, const FString& ChatDomain)
	{
		// UserId stays empty for a sender of another domain, while Account still holds the bare
		// address, so OnChatRecieved can show who wrote.
		FVornicXMPPSender Sender;
		Sender.Address = FromJid;
		Sender.Account = BareOf(FromJid);
		Sender.UserId = UserIdOfAccount(Sender.Account, ChatDomain);
		Sender.Resource = ResourceOf(FromJid);
		return Sender;
	}

	// A room message: the account only where the room told the occupant's real address.
	FVornicXMPPSender SenderOfRoom(const FXmppChatMessage& Message, const FString& Nickname, const FString& ChatDomain)
	{
		// Without a real address, Account, UserId and Resource are left unfilled, so
		// IsServiceAccount and IsAccountOf both answer false for this sender. The nickname is kept
		// for display and is not used as proof of identity.
		FVornicXMPPSender Sender;
		Sender.Address = Message.FromJid;
		Sender.Nickname = Nickname;
		Sender.bFromRoom = true;
		if (Message.bRealJid)
		{
			Sender.Account = BareOf(Message.FromJid);
			Sender.UserId = UserIdOfAccount(Sender.Account, ChatDomain);
			Sender.Resource = ResourceOf(Message.FromJid);
		}
		return Sender;
	}
}

// The connection's delegates hold plain pointers to this object (AddRaw), which relies on it never
// being deleted.
FVornicXMPPManager* FVornicXMPPManager::Get()
{
	// Created once, thread-safely; lives until the program exits.
	static FVornicXMPPManager* Manager = new FVornicXMPPManager();
	return Manager;
}

// The "?" separates the options of this string. Base64 text has no "?", so a host URL that
// contains one cannot start another option.
FString FVornicXMPPManager::MakeAppId()
{
	return TEXT("AppName=VornicRIZiziri?RESTAPIHost=") + FBase64::Encode(FVornicRestAPI::Get().GetHostURL());
}

// Read from the config at each call, not cached. The value may be a full address or just a user
// id; IsServiceAccount handles both forms.
FString FVornicXMPPManager::GetLobbyServiceAccount()
{
	return ReadSetting(TEXT("LobbyServiceAccount"));
}

bool FVornicXMPPManager::HasServiceAccount()
{
	return !GetLobbyServiceAccount().IsEmpty();
}

bool FVornicXMPPManager::IsServiceAccount(const FVornicXMPPSender& Sender)
{
	const FString Service = GetLobbyServiceAccount();
	if (Service.IsEmpty() || Sender.Account.IsEmpty())
	{
		return false;
	}
	if (Service.Contains(TEXT("@")))
	{
		return Sender.Account.Equals(Service, ESearchCase::IgnoreCase);
	}
	return !Sender.UserId.IsEmpty() && Sender.UserId.Equals(Service, ESearchCase::IgnoreCase);
}

// Room messages are refused even where the room shows the real address: library notices and
// purchases count only when they come privately.
bool FVornicXMPPManager::IsFromServiceAccount(const FVornicXMPPSender& Sender)
{
	return !Sender.bFromRoom && IsServiceAccount(Sender);
}

// Both ids must be non-empty before they are compared. Otherwise a notice without an id would
// match a sender whose account is unknown.
bool FVornicXMPPManager::IsAccountOf(const FVornicXMPPSender& Sender, const FString& UserId)
{
	const FString Wanted = UserId.TrimStartAndEnd();
	return !Wanted.IsEmpty() && !Sender.UserId.IsEmpty() && Sender.UserId.Equals(Wanted, ESearchCase::IgnoreCase);
}

// Text for people. A room sender without a known account is named by its nickname and marked as
// such, so that a chosen nickname does not read like an account.
FString FVornicXMPPManager::DescribeSender(const FVornicXMPPSender& Sender)
{
	if (!Sender.bFromRoom)
	{
		return Sender.Account.IsEmpty() ? Sender.Address : Sender.Account;
	}
	if (Sender.Account.IsEmpty())
	{
		return FString::Printf(TEXT("the nickname \"%s\" in the room"), *Sender.Nickname);
	}
	return FString::Printf(TEXT("%s as the nickname \"%s\""), *Sender.Account, *Sender.Nickname);
}

// AsTime without a time zone argument takes its input as UTC and converts it to the local zone, so
// the caller must pass UTC: 14:05 UTC shows as 15:05 for a user one hour ahead, in the format of
// the current culture.
FString FVornicXMPPManager::ShortTimeText(const FDateTime& Utc)
{
	return FText::AsTime(Utc, EDateTimeStyle::Short).ToString();
}

// Empty when there is no subsystem instance, no identity interface or no id for local user 0. The
// progress messages then carry an empty "user_guid".
FString FVornicXMPPManager::LocalUserId()
{
	// Only a service that exists already: this may be called from worker threads, which must not
	// start one.
	const FName Default = FOnlineSubsystemModule::Get().GetDefaultPlatformServiceName();
	if (Default.IsNone() || !IOnlineSubsystem::DoesInstanceExist(Default))
	{
		return FString();
	}
	IOnlineSubsystem* Subsystem = IOnlineSubsystem::Get(Default);
	IOnlineIdentityPtr Identity = Subsystem ? Subsystem->GetIdentityInterface() : nullptr;
	FUniqueNetIdPtr Id = Identity ? Identity->GetUniquePlayerId(0) : nullptr;
	return Id.IsValid() ? Id->ToString() : FString();
}

// Returns a shared pointer taken under the lock. The caller's copy keeps the connection alive
// while it is used unlocked, even if DropConnection runs meanwhile on another thread.
TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> FVornicXMPPManager::GetConnection() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return Connection;
}

FXmppServerSettings FVornicXMPPManager::MakeServerSettings(const FString& ServerAddress, const FString& Platform) const
{
	FXmppServerSettings Server;
	// The chat domain is the service's; a configured host reaches it where the domain does not
	// resolve to the server (local servers, tests).
	Server.ServerAddr = ReadSetting(TEXT("XmppServerHost"));
	if (Server.ServerAddr.IsEmpty())
	{
		Server.ServerAddr = ServerAddress.TrimStartAndEnd();
	}
	// GetInt leaves Port untouched when the key is missing, so this default stands.
	int32 Port = 5222;
	if (GConfig != nullptr)
	{
		GConfig->GetInt(ConfigSection, TEXT("XmppServerPort"), Port, GEngineIni);
	}
	// Values outside 1 to 65535 fall back to the default: 0, -1 and 70000 all give 5222.
	Server.ServerPort = Port > 0 && Port < 65536 ? Port : 5222;
	// Stays the service's domain even when a configured host replaced the address above.
	// SendChatJson builds recipients from it and UserIdOfAccount checks senders against it.
	Server.Domain = ServerAddress.TrimStartAndEnd();
	Server.PlatformUserId = FVornicHardwareManager::GetDeviceUniqueId();
	Server.AppId = MakeAppId();
	Server.Platform = Platform;
	Server.bUseSSL = true;
	Server.bUsePlainTextAuth = false;
	Server.PingInterval = 60.0f;
	Server.PingTimeout = VornicXMPPManagerLimits::PingTimeoutSeconds.Get();
	Server.MaxPingRetries = 1;
	Server.bPrivateChatFriendsOnly = false;
	Server.bResetPingTimeoutOnReceiveStanza = true;
	return Server;
}

// The caller holds the mutex and has checked that there is no connection. Settings and login
// listeners are in place when this returns, so the login that follows cannot report before anyone
// listens.
void FVornicXMPPManager::CreateConnection(const FString& UserId, const FXmppServerSettings& Server)
{
	Connection = FVornicXmppModule::Get().CreateConnection(UserId);
	Connection->SetServer(Server);
	// A valid handle means "already bound". DropConnection resets the handles, which lets the next
	// connection be bound here again.
	if (!LoginCompleteBinding.IsValid())
	{
		LoginCompleteBinding = Connection->OnLoginComplete().AddRaw(this, &FVornicXMPPManager::OnLoginComplete);
	}
	if (!LoginChangedBinding.IsValid())
	{
		LoginChangedBinding = Connection->OnLoginChanged().AddRaw(this, &FVornicXMPPManager::OnLoginChanged);
	}
}

// With a connection present this only logs in again on it: ServerAddress is ignored, and the
// server settings and the dedicated server mode stay as they were. Moving to another server needs
// Shutdown to finish first.
void FVornicXMPPManager::Login(const FString& UserId, const FString& Password, const FString& ServerAddress)
{
	// Held across the connection's Login. The mutex is recursive, so a callback raised on this
	// same thread can lock it again without blocking itself.
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Connection)
	{
		Connection->Login(UserId, Password);
		return;
	}
	bIsDedicatedServer = false;
	CreateConnection(UserId, MakeServerSettings(ServerAddress, TEXT("Client=true")));
	UE_LOG(LogVornicXMPP, Log, TEXT("Chat login as %s@%s"), *UserId, *ServerAddress);
	Connection->Login(UserId, Password);
}

// Unlike Login, a second call does nothing at all while a connection exists, not even a new login
// attempt.
void FVornicXMPPManager::DedicatedServerLogin(const FString& UserId, const FString& Password, const FString& ServerAddress, const FString& GameSessionGuid)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Connection)
	{
		return;
	}
	// From here on HandleMUCMessage lets only game session starts and ends through, and outgoing
	// progress is marked as the server's.
	bIsDedicatedServer = true;
	CreateConnection(UserId, MakeServerSettings(ServerAddress, TEXT("DedicatedServer=true?GameSessionGUID=") + GameSessionGuid));
	UE_LOG(LogVornicXMPP, Log, TEXT("Chat login of the dedicated server as %s@%s"), *UserId, *ServerAddress);
	Connection->Login(UserId, Password);
}

// May run several times on one connection, because Login reuses it. The handle checks keep a
// second success from subscribing twice, which would deliver every message twice.
void FVornicXMPPManager::OnLoginComplete(const FString& /*Jid*/, bool bWasSuccessful, const FString& Error)
{
	if (bWasSuccessful)
	{
		bLoginNotAuthorized = false;
		std::lock_guard<std::recursive_mutex> Guard(Mutex);
		if (Connection)
		{
			if (!ChatBinding.IsValid())
			{
				ChatBinding = Connection->PrivateChat()->OnChatReceived().AddRaw(this, &FVornicXMPPManager::OnChatRecieved);
			}
			if (!MessageBinding.IsValid())
			{
				MessageBinding = Connection->Messages()->OnMessageReceived().AddRaw(this, &FVornicXMPPManager::OnMessageRecieved);
			}
		}
	}
	else
	{
		// Only this error text sets the flag; any other failure, such as a timeout, clears it, so
		// the flag describes the latest attempt.
		bLoginNotAuthorized = Error.Equals(TEXT("not-authorized"), ESearchCase::IgnoreCase);
	}
	// The lock above has ended with its block, so listeners run without this function holding the
	// mutex.
	LoginCompleteEvent.Broadcast(bWasSuccessful, Error);
}

void FVornicXMPPManager::OnLoginChanged(const FString& /*Jid*/, EXmppLoginStatus /*Status*/)
{
}

// Takes one of two ways. A logged-in connection is asked to log out and stays in place until
// OnLogoutComplete drops it; in any other state it is dropped right here, and LogoutCompleteEvent
// is not raised.
void FVornicXMPPManager::Shutdown()
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current = GetConnection();
	if (!Current)
	{
		return;
	}
	if (Current->GetLoginStatus() == EXmppLoginStatus::LoggedIn)
	{
		const FString Room = GetCurrentRoomId();
		if (!Room.IsEmpty())
		{
			// The room is left before the logout, while the connection can still send.
			Current->MultiUserChat()->ExitRoom(Room);
		}
		{
			// The lock covers just the binding and is released before Logout, so an answer on
			// another thread does not have to wait for this one.
			std::lock_guard<std::recursive_mutex> Guard(Mutex);
			if (!LogoutCompleteBinding.IsValid())
			{
				LogoutCompleteBinding = Current->OnLogoutComplete().AddRaw(this, &FVornicXMPPManager::OnLogoutComplete);
			}
		}
		Current->Logout();
		return;
	}
	DropConnection();
}

// Safe to repeat: without a connection it returns at once. The listeners must go while their
// handles are still set, since Remove finds them by handle, and the module gets the connection
// before the pointer is reset, since ToSharedRef needs a non-null one.
void FVornicXMPPManager::DropConnection()
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (!Connection)
	{
		return;
	}
	// Only this manager's own listeners leave the connection.
	Connection->OnLoginComplete().Remove(LoginCompleteBinding);
	Connection->OnLoginChanged().Remove(LoginChangedBinding);
	Connection->OnLogoutComplete().Remove(LogoutCompleteBinding);
	Connection->PrivateChat()->OnChatReceived().Remove(ChatBinding);
	Connection->Messages()->OnMessageReceived().Remove(MessageBinding);
	Connection->MultiUserChat()->OnJoinPublicRoom().Remove(RoomJoinedBinding);
	Connection->MultiUserChat()->OnExitRoom().Remove(RoomLeftBinding);
	Connection->MultiUserChat()->OnRoomChatReceived().Remove(RoomChatBinding);
	// Cleared handles are what CreateConnection, OnLoginComplete and the room functions test
	// before binding. A stale one would leave the next connection without that listener.
	for (FDelegateHandle* Handle : {&LoginCompleteBinding, &LoginChangedBinding, &LogoutCompleteBinding, &ChatBinding, &MessageBinding, &RoomJoinedBinding,
			 &RoomLeftBinding, &RoomChatBinding})
	{
		Handle->Reset();
	}
	FVornicXmppModule::Get().RemoveConnection(Connection.ToSharedRef());
	Connection.Reset();
	// Without a room id SendRoomBody and LeaveMUCRoom refuse, so a later login cannot send to the
	// room of this one.
	CurrentRoomId.Empty();
}

// Runs the same way whether or not the logout succeeded. Listeners of ChatMessageEvent are removed
// and have to subscribe again after the next login; this function clears no other event.
void FVornicXMPPManager::OnLogoutComplete(const FString& /*Jid*/, bool bWasSuccessful, const FString& Error)
{
	ChatMessageEvent.Clear();
	// Dropped before the broadcast, so a listener that calls Login at once gets a new connection
	// instead of reusing the old one.
	DropConnection();
	LogoutCompleteEvent.Broadcast(bWasSuccessful, Error);
}

// Starts the join; the room becomes the current one only when OnMUCRoomJoined reports success, so
// room messages sent before that are refused unless an earlier room is still current.
bool FVornicXMPPManager::JoinMUCRoom(const FString& RoomId, const FString& Nickname)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (!Connection)
	{
		return false;
	}
	// Bound before the request, so that a quick answer is not missed. A second call while a join
	// is pending keeps the existing binding.
	if (!RoomJoinedBinding.IsValid())
	{
		RoomJoinedBinding = Connection->MultiUserChat()->OnJoinPublicRoom().AddRaw(this, &FVornicXMPPManager::OnMUCRoomJoined);
	}
	return Connection->MultiUserChat()->JoinPublicRoom(RoomId, Nickname);
}

// Updates bindings and room id under the lock, then reports outside it. On success CurrentRoomId
// is set before the broadcast, so a listener of RoomJoinedEvent can already send to the room.
void FVornicXMPPManager::OnMUCRoomJoined(const TSharedRef<IXmppConnection>& InConnection, bool bWasSuccessful, const FString& RoomId, const FString& Error)
{
	{
		std::lock_guard<std::recursive_mutex> Guard(Mutex);
		// One subscription per join.
		InConnection->MultiUserChat()->OnJoinPublicRoom().Remove(RoomJoinedBinding);
		RoomJoinedBinding.Reset();
		if (bWasSuccessful)
		{
			if (!RoomChatBinding.IsValid())
			{
				RoomChatBinding = InConnection->MultiUserChat()->OnRoomChatReceived().AddRaw(this, &FVornicXMPPManager::OnMUCRecieved);
			}
			if (!RoomLeftBinding.IsValid())
			{
				RoomLeftBinding = InConnection->MultiUserChat()->OnExitRoom().AddRaw(this, &FVornicXMPPManager::OnMUCRoomLeft);
			}
			CurrentRoomId = RoomId;
		}
		else
		{
			// A failed join leaves no current room, also when another room was current before: its
			// chat listener and id are both cleared.
			InConnection->MultiUserChat()->OnRoomChatReceived().Remove(RoomChatBinding);
			RoomChatBinding.Reset();
			CurrentRoomId.Empty();
		}
	}
	if (!bWasSuccessful)
	{
		UE_LOG(LogVornicXMPP, Warning, TEXT("Joining the chat room %s failed: %s"), *RoomId, *Error);
	}
	RoomJoinedEvent.Broadcast(bWasSuccessful, RoomId, bWasSuccessful ? FString() : Error);
}

// Room chat stops and the room id is cleared. RoomLeftBinding itself stays bound, which is why
// OnMUCRoomJoined tests it before it binds.
void FVornicXMPPManager::OnMUCRoomLeft(const TSharedRef<IXmppConnection>& InConnection, bool /*bWasSuccessful*/, const FString& /*RoomId*/, const FString& /*Error*/)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	InConnection->MultiUserChat()->OnRoomChatReceived().Remove(RoomChatBinding);
	RoomChatBinding.Reset();
	CurrentRoomId.Empty();
}

// Only asks to leave. CurrentRoomId is kept until OnMUCRoomLeft is called, so the room still
// counts as current in between.
bool FVornicXMPPManager::LeaveMUCRoom()
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (!Connection || CurrentRoomId.IsEmpty())
	{
		return false;
	}
	return Connection->MultiUserChat()->ExitRoom(CurrentRoomId);
}

// "message" is the kind that OnChatRecieved raises as ChatMessageEvent. That side shows the time
// of the XMPP message, not the "timestamp" field written here.
bool FVornicXMPPManager::SendChat(const FString& UserId, const FString& Message)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("message"));
	Json->SetStringField(TEXT("body"), Message);
	Json->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
	return SendChatJson(UserId, Json);
}

bool FVornicXMPPManager::SendChatJson(const FString& UserId, const TSharedPtr<FJsonObject>& Json)
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current = GetConnection();
	FString Body;
	// A user id is the user part of an address at this login's chat domain: one that names another
	// domain or a resource would send the user's message elsewhere.
	if (!Current || UserId.IsEmpty() || UserId.Contains(TEXT("@")) || UserId.Contains(TEXT("/")) || !Json.IsValid()
		|| !FVornicRestAPI::JSONToString(Json, Body, true))
	{
		return false;
	}
	// The user at the chat domain of this login, without a resource.
	return Current->PrivateChat()->SendChat(UserId + TEXT("@") + Current->GetServer().Domain, Body);
}

// Connection and room id are copied under one lock, so they belong to the same moment, and the
// send runs after the lock is released. Every room message of this class goes through here and
// fails when no room is current.
bool FVornicXMPPManager::SendRoomBody(const TSharedPtr<FJsonObject>& Json)
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current;
	FString Room;
	{
		std::lock_guard<std::recursive_mutex> Guard(Mutex);
		Current = Connection;
		Room = CurrentRoomId;
	}
	FString Body;
	if (!Current || Room.IsEmpty() || !Json.IsValid() || !FVornicRestAPI::JSONToString(Json, Body, true))
	{
		return false;
	}
	return Current->MultiUserChat()->SendChat(Room, Body, FString());
}

// The body goes out as given. It needs a "queue_type" text field, since OnMUCRecieved drops
// messages without one.
bool FVornicXMPPManager::SendMUCJson(const TSharedPtr<FJsonObject>& Json)
{
	return SendRoomBody(Json);
}

bool FVornicXMPPManager::SendMUCHistory(const FString& LobbyGuid, const FString& UserGuid, const TSharedPtr<FJsonObject>& Lobby)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("lobby_history"));
	Json->SetStringField(TEXT("user_guid"), UserGuid);
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	Json->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
	// A null lobby is sent as an empty object, so the "lobby" field is present in every history
	// message.
	Json->SetObjectField(TEXT("lobby"), Lobby.IsValid() ? Lobby : MakeShared<FJsonObject>());
	return SendRoomBody(Json);
}

// Progress is sent as given, without a range check. "dedicated_server" lets receivers tell a
// server's progress from a user's.
bool FVornicXMPPManager::SendMUCDownlaodProgress(const FString& LobbyGuid, const FString& VRPackageGuid, const FString& GameSessionGuid, int32 Progress)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("lobby_vrpackage_download_progress"));
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	Json->SetStringField(TEXT("user_guid"), LocalUserId());
	Json->SetStringField(TEXT("vrpackage_guid"), VRPackageGuid);
	Json->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
	Json->SetNumberField(TEXT("progress"), Progress);
	Json->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
	Json->SetBoolField(TEXT("dedicated_server"), bIsDedicatedServer);
	return SendRoomBody(Json);
}

// Has the fields of the download message except "timestamp", which is not sent here.
bool FVornicXMPPManager::SendMUCReadProgress(const FString& LobbyGuid, const FString& VRPackageGuid, const FString& GameSessionGuid, int32 Progress)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("lobby_vrpackage_read_progress"));
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	Json->SetStringField(TEXT("user_guid"), LocalUserId());
	Json->SetStringField(TEXT("vrpackage_guid"), VRPackageGuid);
	Json->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
	Json->SetNumberField(TEXT("progress"), Progress);
	Json->SetBoolField(TEXT("dedicated_server"), bIsDedicatedServer);
	return SendRoomBody(Json);
}

// Names the game session but no user, as the state belongs to the server. Percentage is not
// clamped.
bool FVornicXMPPManager::SendMUCMemoryState(const FString& LobbyGuid, const FString& GameSessionGuid, int32 Percentage)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("lobby_game_server_memory_state"));
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	Json->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
	Json->SetNumberField(TEXT("percentage"), Percentage);
	return SendRoomBody(Json);
}

bool FVornicXMPPManager::UpdateStatus(EXmppPresenceStatus Status, const FString& StatusText, bool bIsAvailable)
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current = GetConnection();
	if (!Current)
	{
		return false;
	}
	FXmppUserPresence Presence;
	Presence.Status = Status;
	Presence.StatusStr = StatusText;
	Presence.bIsAvailable = bIsAvailable;
	return Current->Presence()->UpdatePresence(Presence);
}

// An empty string means that there is no connection, which differs from a connection that is
// logged out.
FString FVornicXMPPManager::GetLoginStatus() const
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current = GetConnection();
	return Current ? FString(LexToString(Current->GetLoginStatus())) : FString();
}

// Gives default-constructed settings when there is no connection, so callers should not take the
// result as proof of one.
FXmppServerSettings FVornicXMPPManager::GetServer() const
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current = GetConnection();
	return Current ? Current->GetServer() : FXmppServerSettings();
}

FString FVornicXMPPManager::GetCurrentRoomId() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return CurrentRoomId;
}

// True means that the kind is in the table, even when the notice was ignored or its handler is
// unbound, so the caller stops looking. False leaves the kind to the caller. Body must be valid,
// as it is read without a check.
bool FVornicXMPPManager::RouteNotice(const FString& Kind, const TSharedPtr<FJsonObject>& Body, const FVornicXMPPSender& Sender)
{
	for (const FNoticeRoute& Route : NoticeRoutes)
	{
		if (!Kind.Equals(Route.Kind, ESearchCase::CaseSensitive))
		{
			continue;
		}
		// The chat server vouches for the account of a private message: a user's own notice names
		// that account as its "sender_id".
		const bool bItsSender = Route.bAlsoFromItsSender && !Sender.bFromRoom && IsAccountOf(Sender, Body->GetStringField(TEXT("sender_id")));
		// An "unshare" from the account "ann" with "sender_id" set to "Ann" passes, since ids
		// compare without case. A "delete_content" from the same account is ignored, because its
		// row does not accept the sender's own notices.
		if (Route.bServiceOnly && !bItsSender && !IsFromServiceAccount(Sender))
		{
			if (HasServiceAccount())
			{
				UE_LOG(LogVornicXMPP, Warning, TEXT("A \"%s\" notice from another account than the web service's was ignored"), Route.Kind);
			}
			else if (!bSaidNoServiceAccount.exchange(true))
			{
				UE_LOG(LogVornicXMPP, Warning, TEXT("Library notices are ignored: [OnlineSubsystemVornic] LobbyServiceAccount, the web service's chat account, is not set"));
			}
			return true;
		}
		// Events pass on the body alone, so the account check above is the last place where the
		// sender is known. Handlers receive the sender and can judge it themselves.
		if (Route.Event)
		{
			(this->*Route.Event).Broadcast(Body);
		}
		else
		{
			(this->*Route.Handler).ExecuteIfBound(Body, Sender);
		}
		return true;
	}
	return false;
}

// Tries the web collaboration prefix first, then the shared table, then the kinds that exist only
// in private chat. Text that is not a JSON object, or has no "queue_type", is dropped silently.
void FVornicXMPPManager::OnChatRecieved(const TSharedRef<IXmppConnection>& InConnection, const FString& FromJid, const TSharedRef<FXmppChatMessage>& Message)
{
	TSharedPtr<FJsonObject> Body;
	FString Kind;
	if (!ParseObject(Message->Body, Body) || !Body->TryGetStringField(TEXT("queue_type"), Kind))
	{
		return;
	}
	const FVornicXMPPSender Sender = SenderOfChat(FromJid, InConnection->GetServer().Domain);
	if (IsWebCollab(Kind))
	{
		// The false says that this came by private chat; OnMUCRecieved passes true for the room.
		WebCollabEvent.Broadcast(Kind, Body, false, Message->Timestamp, Sender);
		return;
	}
	if (RouteNotice(Kind, Body, Sender))
	{
		return;
	}
	if (Kind.Equals(TEXT("message"), ESearchCase::CaseSensitive))
	{
		// A user of another chat domain is told by its whole address, so it never passes for a user here.
		ChatMessageEvent.Broadcast(Sender.UserId.IsEmpty() ? Sender.Account : Sender.UserId, Body->GetStringField(TEXT("body")), Message->Timestamp.ToHttpDate());
	}
	else if (Kind.Equals(TEXT("buy_model"), ESearchCase::CaseSensitive))
	{
		// A purchase notice from any other account is dropped without a log line.
		if (IsFromServiceAccount(Sender))
		{
			ModelBoughtEvent.Broadcast(Body);
		}
	}
	else if (Kind.Equals(TEXT("model_published"), ESearchCase::CaseSensitive))
	{
		ModelPublishedEvent.Broadcast(Body);
	}
	else if (Kind.Equals(TEXT("user_logged_in"), ESearchCase::CaseSensitive) && IsFromServiceAccount(Sender))
	{
		DeviceLoginEvent.Broadcast(Body->GetStringField(TEXT("device_id")), Body->GetStringField(TEXT("device_type")), Body->GetStringField(TEXT("source")));
	}
}

// Here the kind is the message's own Type and not a "queue_type" field in the payload. Kinds
// outside the shared table are dropped, as the result of RouteNotice is not used.
void FVornicXMPPManager::OnMessageRecieved(const TSharedRef<IXmppConnection>& InConnection, const FString& FromJid, const TSharedRef<FXmppMessage>& Message)
{
	TSharedPtr<FJsonObject> Payload;
	if (!ParseObject(Message->Payload, Payload))
	{
		return;
	}
	RouteNotice(Message->Type, Payload, SenderOfChat(FromJid, InConnection->GetServer().Domain));
}

void FVornicXMPPManager::OnMUCRecieved(const TSharedRef<IXmppConnection>& InConnection, const FString& /*RoomId*/, const FString& Nickname,
	const TSharedRef<FXmppChatMessage>& Message)
{
	TSharedPtr<FJsonObject> Body;
	FString Kind;
	if (!ParseObject(Message->Body, Body) || !Body->TryGetStringField(TEXT("queue_type"), Kind))
	{
		return;
	}
	// Members take their user id as nickname, but anyone may take any free nickname: only the real
	// address, where the room shows it, tells the account.
	const FVornicXMPPSender Sender = SenderOfRoom(*Message, Nickname, InConnection->GetServer().Domain);
	// On a dedicated server these kinds fall through to HandleMUCMessage, which ignores them.
	if (!bIsDedicatedServer && IsWebCollab(Kind))
	{
		WebCollabEvent.Broadcast(Kind, Body, true, Message->Timestamp, Sender);
		return;
	}
	HandleMUCMessage(Kind, Body, Sender);
}

// Serves live room messages and replayed history alike. Body must be valid; an unknown kind is
// ignored.
void FVornicXMPPManager::HandleMUCMessage(const FString& Kind, const TSharedPtr<FJsonObject>& Body, const FVornicXMPPSender& Sender)
{
	if (bIsDedicatedServer)
	{
		// A dedicated server follows only the start and end of its game sessions.
		if (Kind.Equals(TEXT("lobby_game_session_started"), ESearchCase::CaseSensitive))
		{
			LobbyGameSessionStartedHandler.ExecuteIfBound(Body, Sender);
		}
		else if (Kind.Equals(TEXT("lobby_game_session_ended"), ESearchCase::CaseSensitive))
		{
			LobbyGameSessionEndedHandler.ExecuteIfBound(Body, Sender);
		}
		return;
	}
	if (Kind.Equals(TEXT("message"), ESearchCase::CaseSensitive))
	{
		const FString Stamp = Body->GetStringField(TEXT("timestamp"));
		FDateTime Parsed;
		// A timestamp that does not parse as ISO 8601 is shown exactly as received, so the chat
		// line still appears.
		const FString TimeText = FDateTime::ParseIso8601(*Stamp, Parsed) ? ShortTimeText(Parsed) : Stamp;
		RoomChatMessageEvent.Broadcast(Body->GetStringField(TEXT("body")), Body->GetStringField(TEXT("sender")), TimeText, Body->GetBoolField(TEXT("is_host")));
		return;
	}
	if (Kind.Equals(TEXT("lobby_mic_state"), ESearchCase::CaseSensitive))
	{
		MicStateEvent.Broadcast(Body->GetStringField(TEXT("sender_id")), Body->GetBoolField(TEXT("is_mic_on")));
		return;
	}
	for (const FRoomRoute& Route : RoomRoutes)
	{
		if (Kind.Equals(Route.Kind, ESearchCase::CaseSensitive))
		{
			(this->*Route.Handler).ExecuteIfBound(Body, Sender);
			return;
		}
	}
}

// Replays held messages in array order with the sender stored beside each, so handlers can judge
// it as they would a live one. Entries without a body or a "queue_type" are skipped. Web
// collaboration kinds raise nothing here, because their event comes from OnMUCRecieved.
void FVornicXMPPManager::HandleHistory(const TArray<FVornicXMPPHeldEvent>& Messages)
{
	for (const FVornicXMPPHeldEvent& Held : Messages)
	{
		FString Kind;
		if (Held.Body.IsValid() && Held.Body->TryGetStringField(TEXT("queue_type"), Kind))
		{
			HandleMUCMessage(Kind, Held.Body, Held.Sender);
		}
	}
}

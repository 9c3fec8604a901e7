// The viewer's one XMPP client and message router: logs in to the chat server as a user or as a
// dedicated game server, joins and leaves the lobby's chat room, sends private chats and room
// messages (lobby progress, memory state, history, JSON events), and routes every received body by
// its kind to the events and handler slots below, all on the game thread.
//
// Settings, [OnlineSubsystemVornic] in the engine ini:
//   XmppServerHost        host to connect to in place of the chat domain (empty: the domain itself)
//   XmppServerPort        its port (5222)
//   LobbyServiceAccount   the chat account of the web service (its user part at the chat domain,
//                         or a whole bare address), the only sender whose lobby events, library
//                         changes, shares and sign-in notices are taken (an owner's "unshare" is
//                         also taken from the owner's own account); empty: all of these are
//                         ignored, which a lobby says as it starts. No built-in value names that
//                         account: a deployment sets it.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Dom/JsonObject.h"
#include "Misc/DateTime.h"
#include "XmppConnection.h"

#include <mutex>

// Who sent a message, as far as the chat server vouches for it. The server stamps the account of a
// private message; in the lobby's room only the occupant's real address, where the room shows it,
// tells the account: a nickname is whatever its holder chose and proves nothing.
struct ONLINESUBSYSTEMVORNIC_API FVornicXMPPSender
{
	// The address as received: a user's full address, or the room address with the nickname.
	FString Address;
	// The sender's bare account address ("user@domain"); empty when the room hides it.
	FString Account;
	// The account's user part when the account belongs to this login's chat domain (users of the
	// service are named by their user id there); empty otherwise.
	FString UserId;
	// The nickname in the room (room messages only).
	FString Nickname;
	// The resource of the account's address, empty when unknown (a dedicated server's names its session).
	FString Resource;
	bool bFromRoom = false;
};

// (success, error text)
DECLARE_TS_MULTICAST_DELEGATE_TwoParams(FVornicXMPPLoginCompleteEvent, bool, const FString&);
DECLARE_TS_MULTICAST_DELEGATE_TwoParams(FVornicXMPPLogoutCompleteEvent, bool, const FString&);
// (sender user id, body, time as an HTTP date)
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicXMPPChatMessageEvent, const FString&, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicXMPPJsonEvent, TSharedPtr<FJsonObject>);
// (body, sender, time text, is host)
DECLARE_MULTICAST_DELEGATE_FourParams(FVornicXMPPRoomChatMessageEvent, const FString&, const FString&, const FString&, bool);
// (sender id, microphone on)
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicXMPPMicStateEvent, const FString&, bool);
// (success, room id, error text)
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FVornicXMPPRoomJoinedEvent, bool, const FString&, const FString&);
// (device id, device type, source)
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicXMPPDeviceLoginEvent, const FString&, const FString&, const FString&);
// (kind, body, from the lobby's room, the message's time, sender)
DECLARE_MULTICAST_DELEGATE_FiveParams(FVornicXMPPWebCollabEvent, const FString&, TSharedPtr<FJsonObject>, bool, FDateTime, const FVornicXMPPSender&);
// A lobby event for its one handler: (body, sender).
DECLARE_DELEGATE_TwoParams(FVornicXMPPLobbyHandler, TSharedPtr<FJsonObject>, const FVornicXMPPSender&);

// A lobby event held for replay, with who sent it.
struct ONLINESUBSYSTEMVORNIC_API FVornicXMPPHeldEvent
{
	TSharedPtr<FJsonObject> Body;
	FVornicXMPPSender Sender;
};

class ONLINESUBSYSTEMVORNIC_API FVornicXMPPManager
{
public:
	// The process-wide manager, created on first use; safe from any thread.
	static FVornicXMPPManager* Get();

	FVornicXMPPLoginCompleteEvent LoginCompleteEvent;
	FVornicXMPPLogoutCompleteEvent LogoutCompleteEvent;
	FVornicXMPPChatMessageEvent ChatMessageEvent;
	FVornicXMPPJsonEvent NotificationEvent;
	FVornicXMPPJsonEvent ContentCreatedEvent;
	FVornicXMPPJsonEvent ContentDeletedEvent;
	FVornicXMPPJsonEvent ContentUnsharedEvent;
	FVornicXMPPJsonEvent VersionCreatedEvent;
	FVornicXMPPJsonEvent VersionDeletedEvent;
	FVornicXMPPJsonEvent LessonChangedEvent;
	FVornicXMPPJsonEvent ModelBoughtEvent;
	FVornicXMPPRoomChatMessageEvent RoomChatMessageEvent;
	FVornicXMPPMicStateEvent MicStateEvent;
	FVornicXMPPRoomJoinedEvent RoomJoinedEvent;
	FVornicXMPPJsonEvent ModelPublishedEvent;

	FVornicXMPPLobbyHandler LobbyGameLanguageHandler;
	FVornicXMPPLobbyHandler LobbyMemberJoinedHandler;
	FVornicXMPPLobbyHandler LobbyMemberLeftHandler;
	FVornicXMPPLobbyHandler LobbyDownloadProgressHandler;
	FVornicXMPPLobbyHandler LobbyReadProgressHandler;
	FVornicXMPPLobbyHandler LobbyEndedHandler;
	FVornicXMPPLobbyHandler LobbyInviteHandler;
	FVornicXMPPJsonEvent InviteEndedEvent;
	FVornicXMPPLobbyHandler LobbyInviteUpdateHandler;
	FVornicXMPPLobbyHandler LobbyPackageUpdatedHandler;
	FVornicXMPPLobbyHandler LobbyServerAllocatedHandler;
	FVornicXMPPLobbyHandler LobbyGameSessionStartedHandler;
	FVornicXMPPLobbyHandler LobbyGameSessionEndedHandler;
	FVornicXMPPLobbyHandler LobbyServerMemoryStateHandler;
	FVornicXMPPLobbyHandler LobbyHistoryHandler;

	FVornicXMPPDeviceLoginEvent DeviceLoginEvent;
	FVornicXMPPWebCollabEvent WebCollabEvent;

	// Client login as UserId of the chat domain ServerAddress. With a connection already there it
	// logs in again on it, settings unchanged. The end comes by LoginCompleteEvent.
	void Login(const FString& UserId, const FString& Password, const FString& ServerAddress);
	// Without a connection: connects as UserId of the chat domain ServerAddress with the server's
	// resource for the game session; with one: does nothing. The end comes by LoginCompleteEvent.
	void DedicatedServerLogin(const FString& UserId, const FString& Password, const FString& ServerAddress, const FString& GameSessionGuid);
	// Logs out when logged in (leaving the room first); otherwise drops the connection at once.
	void Shutdown();
	// Starts joining the room; false without a connection. The end comes by RoomJoinedEvent.
	bool JoinMUCRoom(const FString& RoomId, const FString& Nickname);
	bool LeaveMUCRoom();

	// Messages; false (nothing sent) without a connection (or a room, for room messages). Safe from
	// any thread.
	bool SendChat(const FString& UserId, const FString& Message);
	bool SendChatJson(const FString& UserId, const TSharedPtr<FJsonObject>& Json);
	bool SendMUCJson(const TSharedPtr<FJsonObject>& Json);
	bool SendMUCHistory(const FString& LobbyGuid, const FString& UserGuid, const TSharedPtr<FJsonObject>& Lobby);
	bool SendMUCDownlaodProgress(const FString& LobbyGuid, const FString& VRPackageGuid, const FString& GameSessionGuid, int32 Progress);
	bool SendMUCReadProgress(const FString& LobbyGuid, const FString& VRPackageGuid, const FString& GameSessionGuid, int32 Progress);
	bool SendMUCMemoryState(const FString& LobbyGuid, const FString& GameSessionGuid, int32 Percentage);
	// Presence through the connection; false without one.
	bool UpdateStatus(EXmppPresenceStatus Status, const FString& StatusText, bool bIsAvailable);

	// Empty without a connection, else "NotStarted", "ProcessingLogin", "ProcessingLogout",
	// "LoggedIn" or "LoggedOut".
	FString GetLoginStatus() const;
	// The connection's server settings, or the defaults without one.
	FXmppServerSettings GetServer() const;
	FString GetCurrentRoomId() const;
	bool IsDedicatedServer() const { return bIsDedicatedServer; }
	bool IsLoginNotAuthorized() const { return bLoginNotAuthorized; }

	// Routes the stored messages of a lobby history again, in order; entries without "queue_type"
	// are skipped.
	void HandleHistory(const TArray<FVornicXMPPHeldEvent>& Messages);

	// "AppName=VornicRIZiziri?RESTAPIHost=" and the Base64 of the web service's host URL.
	static FString MakeAppId();
	// The configured chat account of the web service (user part, or a whole bare address), empty
	// when not set.
	static FString GetLobbyServiceAccount();
	// Whether that account is set.
	static bool HasServiceAccount();
	// The sender's vouched account is the web service's: the whole address is compared (a user part
	// alone means the account at this login's chat domain), as the server compares accounts
	// (letter case aside).
	static bool IsServiceAccount(const FVornicXMPPSender& Sender);
	// A private message from the web service's account.
	static bool IsFromServiceAccount(const FVornicXMPPSender& Sender);
	// The sender's vouched account is the account of the user id at this login's chat domain.
	static bool IsAccountOf(const FVornicXMPPSender& Sender, const FString& UserId);
	// Who the sender is, for log lines: its account, or the nickname it took in the room.
	static FString DescribeSender(const FVornicXMPPSender& Sender);
	// The moment as a short time in the current culture and the system's zone, as room messages show it.
	static FString ShortTimeText(const FDateTime& Utc);

private:
	FVornicXMPPManager() = default;

	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> GetConnection() const;
	FXmppServerSettings MakeServerSettings(const FString& ServerAddress, const FString& Platform) const;
	void CreateConnection(const FString& UserId, const FXmppServerSettings& Server);
	void OnLoginComplete(const FString& Jid, bool bWasSuccessful, const FString& Error);
	void OnLoginChanged(const FString& Jid, EXmppLoginStatus Status);
	void OnLogoutComplete(const FString& Jid, bool bWasSuccessful, const FString& Error);
	void OnChatRecieved(const TSharedRef<IXmppConnection>& InConnection, const FString& FromJid, const TSharedRef<FXmppChatMessage>& Message);
	void OnMessageRecieved(const TSharedRef<IXmppConnection>& InConnection, const FString& FromJid, const TSharedRef<FXmppMessage>& Message);
	void OnMUCRoomJoined(const TSharedRef<IXmppConnection>& InConnection, bool bWasSuccessful, const FString& RoomId, const FString& Error);
	void OnMUCRoomLeft(const TSharedRef<IXmppConnection>& InConnection, bool bWasSuccessful, const FString& RoomId, const FString& Error);
	void OnMUCRecieved(const TSharedRef<IXmppConnection>& InConnection, const FString& RoomId, const FString& Nickname, const TSharedRef<FXmppChatMessage>& Message);
	void HandleMUCMessage(const FString& Kind, const TSharedPtr<FJsonObject>& Body, const FVornicXMPPSender& Sender);
	// The notices that private chat and the messages channel share; false when the kind is not one.
	bool RouteNotice(const FString& Kind, const TSharedPtr<FJsonObject>& Body, const FVornicXMPPSender& Sender);
	void DropConnection();
	bool SendRoomBody(const TSharedPtr<FJsonObject>& Json);
	// The signed-in user's id from the default online subsystem, empty without one.
	static FString LocalUserId();

	// Guards the connection, the room and the bindings, which other threads reach (the online
	// task thread logs in and joins rooms; the portal queue's worker sends progress).
	mutable std::recursive_mutex Mutex;
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Connection;
	FString CurrentRoomId;
	FDelegateHandle LoginCompleteBinding;
	FDelegateHandle LoginChangedBinding;
	FDelegateHandle LogoutCompleteBinding;
	FDelegateHandle ChatBinding;
	FDelegateHandle MessageBinding;
	FDelegateHandle RoomJoinedBinding;
	FDelegateHandle RoomLeftBinding;
	FDelegateHandle RoomChatBinding;
	bool bIsDedicatedServer = false;
	bool bLoginNotAuthorized = false;
};

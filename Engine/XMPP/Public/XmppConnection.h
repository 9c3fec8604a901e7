// One client connection to an XMPP server: login with a JID and password, private chat, messages
// whose body is a JSON envelope, presence out and in, and multi-user chat (joining rooms under a
// nickname, group messages, leaving), logout. Every event is delivered on the game thread, from the
// plug-in's ticker; the operations, and binding to the events, may be done from any thread.
//
// Each received message carries its sender's address and its time: the XEP-0203 delay stamp when
// the server or sender gave one, else the moment it arrived. Stanzas larger than the plug-in's
// limit ([XMPP] MaxStanzaBytes) are refused both ways, each with one log line.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Misc/DateTime.h"
#include "Templates/SharedPointer.h"

class IXmppConnection;

enum class EXmppLoginStatus : uint8
{
	NotStarted,
	ProcessingLogin,
	ProcessingLogout,
	LoggedIn,
	LoggedOut,
};
XMPP_API const TCHAR* LexToString(EXmppLoginStatus Status);

// Where and how a connection logs in.
struct XMPP_API FXmppServerSettings
{
	// Host name or address to connect to; empty means "not configured".
	FString ServerAddr;
	int32 ServerPort = 5222;
	// Domain of the user's address (user@Domain).
	FString Domain;
	// Built by the plug-in at login from the fields below unless set by the caller.
	FString ClientResource;
	FString AppId;
	FString Platform;
	FString PlatformUserId;
	bool bUseSSL = true;
	bool bUsePlainTextAuth = false;
	float PingInterval = 60.0f;
	float PingTimeout = 30.0f;
	int32 MaxPingRetries = 1;
	bool bPrivateChatFriendsOnly = false;
	bool bResetPingTimeoutOnReceiveStanza = true;
};

// A private or room chat message.
struct XMPP_API FXmppChatMessage
{
	// The sender's full address; for a room message the occupant's real address when the room
	// shows it, else the room address with the sender's nickname as resource.
	FString FromJid;
	FString ToJid;
	FString Body;
	// The delay stamp when there is one, else when the message arrived (UTC).
	FDateTime Timestamp;
	// True when the time came from a delay stamp.
	bool bDelayed = false;
	// A room message whose FromJid is the occupant's real address as the room told it. Never set for
	// a delayed message: room history may come from an earlier holder of the nickname.
	bool bRealJid = false;
};

// A message of the messages channel: its body is {"type", "payload", "timestamp"}.
struct XMPP_API FXmppMessage
{
	FString FromJid;
	FString ToJid;
	FString Type;
	// The payload as JSON text when it is an object, else the payload text itself.
	FString Payload;
	FDateTime Timestamp;
};

enum class EXmppPresenceStatus : uint8
{
	Online,
	Offline,
	Away,
	ExtendedAway,
	DoNotDisturb,
	Chat
};

struct XMPP_API FXmppUserPresence
{
	bool bIsAvailable = true;
	EXmppPresenceStatus Status = EXmppPresenceStatus::Online;
	FString StatusStr;
	FDateTime ReceivedTime;
};

// (user JID, success, error text)
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppLoginComplete, const FString&, bool, const FString&);
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppLogoutComplete, const FString&, bool, const FString&);
// (user JID, new state): every change of the login state, in order.
DECLARE_TS_MULTICAST_DELEGATE_TwoParams(FOnXmppLoginChanged, const FString&, EXmppLoginStatus);
// (connection, success, room id, error text)
DECLARE_TS_MULTICAST_DELEGATE_FourParams(FOnXmppRoomJoinComplete, const TSharedRef<IXmppConnection>&, bool, const FString&, const FString&);
DECLARE_TS_MULTICAST_DELEGATE_FourParams(FOnXmppRoomExitComplete, const TSharedRef<IXmppConnection>&, bool, const FString&, const FString&);
// (connection, room id, sender nickname, message)
DECLARE_TS_MULTICAST_DELEGATE_FourParams(FOnXmppRoomChatReceived, const TSharedRef<IXmppConnection>&, const FString&, const FString&, const TSharedRef<FXmppChatMessage>&);
// (connection, sender JID, message)
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppChatReceived, const TSharedRef<IXmppConnection>&, const FString&, const TSharedRef<FXmppChatMessage>&);
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppMessageReceived, const TSharedRef<IXmppConnection>&, const FString&, const TSharedRef<FXmppMessage>&);
// (connection, sender's full JID, presence)
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppPresenceReceived, const TSharedRef<IXmppConnection>&, const FString&, const TSharedRef<FXmppUserPresence>&);

class XMPP_API IXmppMultiUserChat
{
public:
	virtual ~IXmppMultiUserChat() = default;
	// Starts joining the room under the nickname; the end is reported by OnJoinPublicRoom.
	virtual bool JoinPublicRoom(const FString& RoomId, const FString& Nickname) = 0;
	// Leaves a joined room; reported by OnExitRoom.
	virtual bool ExitRoom(const FString& RoomId) = 0;
	// Sends a group message to a joined room.
	virtual bool SendChat(const FString& RoomId, const FString& Body, const FString& ExtraInfo) = 0;
	virtual FOnXmppRoomJoinComplete& OnJoinPublicRoom() = 0;
	virtual FOnXmppRoomExitComplete& OnExitRoom() = 0;
	virtual FOnXmppRoomChatReceived& OnRoomChatReceived() = 0;
};

class XMPP_API IXmppChat
{
public:
	virtual ~IXmppChat() = default;
	// Sends a private chat to a user ("user" of this domain or "user@domain", no resource).
	virtual bool SendChat(const FString& RecipientId, const FString& Body) = 0;
	virtual FOnXmppChatReceived& OnChatReceived() = 0;
};

class XMPP_API IXmppMessages
{
public:
	virtual ~IXmppMessages() = default;
	// Sends {"type": Type, "payload": the JSON object in PayloadJson (or the text), "timestamp": now}.
	virtual bool SendMessage(const FString& RecipientId, const FString& Type, const FString& PayloadJson) = 0;
	virtual FOnXmppMessageReceived& OnMessageReceived() = 0;
};

class XMPP_API IXmppPresence
{
public:
	virtual ~IXmppPresence() = default;
	// Tells the server (and so the user's contacts) this user's presence.
	virtual bool UpdatePresence(const FXmppUserPresence& Presence) = 0;
	virtual FXmppUserPresence GetPresence() const = 0;
	// The last presence received from a contact (bare JID, letter case ignored); false when none.
	virtual bool GetRosterPresence(const FString& BareJid, FXmppUserPresence& OutPresence) const = 0;
	virtual FOnXmppPresenceReceived& OnReceivePresence() = 0;
};

class XMPP_API IXmppConnection : public TSharedFromThis<IXmppConnection, ESPMode::ThreadSafe>
{
public:
	virtual ~IXmppConnection() = default;
	virtual void SetServer(const FXmppServerSettings& Server) = 0;
	virtual FXmppServerSettings GetServer() const = 0;
	// Starts logging in; the end is reported by OnLoginComplete. A connection that is logged out
	// (or whose login failed) may log in again. The password is never logged.
	virtual bool Login(const FString& UserId, const FString& Password) = 0;
	virtual bool Logout() = 0;
	virtual EXmppLoginStatus GetLoginStatus() const = 0;
	// The full address of the logged-in user (user@domain/resource), empty before a login.
	virtual FString GetUserJid() const = 0;
	virtual FOnXmppLoginComplete& OnLoginComplete() = 0;
	virtual FOnXmppLogoutComplete& OnLogoutComplete() = 0;
	virtual FOnXmppLoginChanged& OnLoginChanged() = 0;
	virtual IXmppMultiUserChat* MultiUserChat() = 0;
	virtual IXmppChat* PrivateChat() = 0;
	virtual IXmppMessages* Messages() = 0;
	virtual IXmppPresence* Presence() = 0;
};

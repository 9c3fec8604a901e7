// One client connection to an XMPP server and its multi-user chat: login with a JID and password,
// joining rooms under a nickname, group messages, leaving, logout. Every event is delivered on the
// game thread, from the plug-in's ticker; the operations, and binding to the events, may be done
// from any thread.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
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

// (user JID, success, error text)
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppLoginComplete, const FString&, bool, const FString&);
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FOnXmppLogoutComplete, const FString&, bool, const FString&);
// (connection, success, room id, error text)
DECLARE_TS_MULTICAST_DELEGATE_FourParams(FOnXmppRoomJoinComplete, const TSharedRef<IXmppConnection>&, bool, const FString&, const FString&);
DECLARE_TS_MULTICAST_DELEGATE_FourParams(FOnXmppRoomExitComplete, const TSharedRef<IXmppConnection>&, bool, const FString&, const FString&);
// (connection, room id, sender nickname, body)
DECLARE_TS_MULTICAST_DELEGATE_FourParams(FOnXmppRoomChatReceived, const TSharedRef<IXmppConnection>&, const FString&, const FString&, const FString&);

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

class XMPP_API IXmppConnection : public TSharedFromThis<IXmppConnection, ESPMode::ThreadSafe>
{
public:
	virtual ~IXmppConnection() = default;
	virtual void SetServer(const FXmppServerSettings& Server) = 0;
	virtual FXmppServerSettings GetServer() const = 0;
	// Starts logging in; the end is reported by OnLoginComplete. The password is never logged.
	virtual bool Login(const FString& UserId, const FString& Password) = 0;
	virtual bool Logout() = 0;
	virtual EXmppLoginStatus GetLoginStatus() const = 0;
	// The full address of the logged-in user (user@domain/resource), empty before a login.
	virtual FString GetUserJid() const = 0;
	virtual FOnXmppLoginComplete& OnLoginComplete() = 0;
	virtual FOnXmppLogoutComplete& OnLogoutComplete() = 0;
	virtual IXmppMultiUserChat* MultiUserChat() = 0;
};

// The libstrophe client behind IXmppConnection. libstrophe is not thread-safe, so every call into it
// runs under the connection's lock; the core ticker pumps it on the game thread and delivers the
// events it produced after the lock is released.
#pragma once

#include "Containers/Map.h"
#include "Containers/Ticker.h"
#include "XmppConnection.h"

#include <strophe.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class FXmppStropheConnection final : public IXmppConnection, public IXmppMultiUserChat, public IXmppChat, public IXmppMessages, public IXmppPresence
{
public:
	explicit FXmppStropheConnection(const FString& InUserId);
	~FXmppStropheConnection() override;

	// Starts pumping from the core ticker (once the connection is owned by a shared reference).
	void StartTicking();

	// IXmppConnection
	void SetServer(const FXmppServerSettings& InServer) override;
	FXmppServerSettings GetServer() const override;
	bool Login(const FString& UserId, const FString& Password) override;
	bool Logout() override;
	EXmppLoginStatus GetLoginStatus() const override;
	FString GetUserJid() const override;
	FOnXmppLoginComplete& OnLoginComplete() override { return LoginCompleteEvent; }
	FOnXmppLogoutComplete& OnLogoutComplete() override { return LogoutCompleteEvent; }
	FOnXmppLoginChanged& OnLoginChanged() override { return LoginChangedEvent; }
	IXmppMultiUserChat* MultiUserChat() override { return this; }
	IXmppChat* PrivateChat() override { return this; }
	IXmppMessages* Messages() override { return this; }
	IXmppPresence* Presence() override { return this; }

	// IXmppMultiUserChat
	bool JoinPublicRoom(const FString& RoomId, const FString& Nickname) override;
	bool ExitRoom(const FString& RoomId) override;
	bool SendChat(const FString& RoomId, const FString& Body, const FString& ExtraInfo) override;
	FOnXmppRoomJoinComplete& OnJoinPublicRoom() override { return RoomJoinEvent; }
	FOnXmppRoomExitComplete& OnExitRoom() override { return RoomExitEvent; }
	FOnXmppRoomChatReceived& OnRoomChatReceived() override { return RoomChatEvent; }

	// IXmppChat
	bool SendChat(const FString& RecipientId, const FString& Body) override;
	FOnXmppChatReceived& OnChatReceived() override { return ChatEvent; }

	// IXmppMessages
	bool SendMessage(const FString& RecipientId, const FString& Type, const FString& PayloadJson) override;
	FOnXmppMessageReceived& OnMessageReceived() override { return MessageEvent; }

	// IXmppPresence
	bool UpdatePresence(const FXmppUserPresence& InPresence) override;
	FXmppUserPresence GetPresence() const override;
	bool GetRosterPresence(const FString& BareJid, FXmppUserPresence& OutPresence) const override;
	FOnXmppPresenceReceived& OnReceivePresence() override { return PresenceEvent; }

	// Game thread: runs the client for a moment and delivers what happened.
	void Pump();

private:
	struct FRoom
	{
		FString RoomId;
		FString Nickname;
		bool bJoined = false;
		// Nickname (its exact text: the server tells nicknames apart by letter case) -> the
		// occupant's real address, where the room shows it.
		std::map<std::string, FString> Occupants;
	};

	static void HandleConnection(xmpp_conn_t* Conn, xmpp_conn_event_t Event, int Error, xmpp_stream_error_t* StreamError, void* UserData);
	static int HandlePresence(xmpp_conn_t* Conn, xmpp_stanza_t* Stanza, void* UserData);
	static int HandleMessage(xmpp_conn_t* Conn, xmpp_stanza_t* Stanza, void* UserData);
	void OnConnectionEvent(xmpp_conn_event_t Event, int Error, xmpp_stream_error_t* StreamError);
	void OnPresence(xmpp_stanza_t* Stanza);
	void OnRoomPresence(FRoom& Room, xmpp_stanza_t* Stanza, const FString& Resource);
	void OnMessage(xmpp_stanza_t* Stanza);

	// Queues an event for the game thread.
	void Post(std::function<void()> Event);
	void SetStatus(EXmppLoginStatus NewStatus);
	void FailLoginSoon(const FString& Error);
	FString RoomJid(const FString& RoomId) const;
	// The domain of this user's address: the server that keeps messages while the user is away.
	FString ServerDomain() const;
	FRoom* FindRoomByJid(const FString& BareJid);
	// "user" of the login domain or "user@domain"; empty when it is not a safe bare address.
	FString RecipientJid(const FString& RecipientId) const;
	// False, with one log line, when a stanza to send or received is over the limit.
	bool IsWithinSizeLimit(xmpp_stanza_t* Stanza, const TCHAR* Direction);
	bool SendStanza(xmpp_stanza_t* Stanza);
	void ReleaseClient();

	mutable std::recursive_mutex Mutex;
	FString UserId;
	FXmppServerSettings Server;
	EXmppLoginStatus Status = EXmppLoginStatus::NotStarted;
	FString UserJid;
	xmpp_ctx_t* Ctx = nullptr;
	xmpp_conn_t* Conn = nullptr;
	bool bReleasePending = false;
	bool bReleasing = false;
	// When the login began, on the engine clock (FPlatformTime), which the login limit is counted on.
	double LoginStarted = 0.0;
	TArray<FRoom> Rooms;
	FXmppUserPresence OwnPresence;
	// Lower-case bare JID -> last presence.
	TMap<FString, FXmppUserPresence> RosterPresence;

	std::mutex EventMutex;
	std::vector<std::function<void()>> Events;

	FTSTicker::FDelegateHandle TickerHandle;
	FOnXmppLoginComplete LoginCompleteEvent;
	FOnXmppLogoutComplete LogoutCompleteEvent;
	FOnXmppLoginChanged LoginChangedEvent;
	FOnXmppRoomJoinComplete RoomJoinEvent;
	FOnXmppRoomExitComplete RoomExitEvent;
	FOnXmppRoomChatReceived RoomChatEvent;
	FOnXmppChatReceived ChatEvent;
	FOnXmppMessageReceived MessageEvent;
	FOnXmppPresenceReceived PresenceEvent;

	// The fuzz target of received stanzas hands them to the handlers of a connection it set up.
	friend struct FXmppStanzaFuzzAccess;
};

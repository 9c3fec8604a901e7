// The viewer's one chat client: logs in as a dedicated game server, joins and leaves the lobby's
// chat room and sends the server's lobby messages (download progress, memory state) to it.
// Chat server settings, [OnlineSubsystemVornic] in the engine ini:
//   XmppServerHost  host of the chat server (empty: not configured, logins fail)
//   XmppServerPort  its port (5222)
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Dom/JsonObject.h"
#include "XmppConnection.h"

#include <mutex>

// (success, error text)
DECLARE_TS_MULTICAST_DELEGATE_TwoParams(FVornicXMPPLoginCompleteEvent, bool, const FString&);
DECLARE_TS_MULTICAST_DELEGATE_TwoParams(FVornicXMPPLogoutCompleteEvent, bool, const FString&);
// (success, room id, error text)
DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(FVornicXMPPRoomJoinedEvent, bool, const FString&, const FString&);

class ONLINESUBSYSTEMVORNIC_API FVornicXMPPManager
{
public:
	// The process-wide manager, created on first use; safe from any thread.
	static FVornicXMPPManager* Get();

	// Raised on the game thread when a login, a logout or a room join ends.
	FVornicXMPPLoginCompleteEvent LoginCompleteEvent;
	FVornicXMPPLogoutCompleteEvent LogoutCompleteEvent;
	FVornicXMPPRoomJoinedEvent RoomJoinedEvent;

	// Without a connection: connects as UserId of the chat domain ServerAddress with the server's
	// resource for the game session; with one: does nothing. The end comes by LoginCompleteEvent.
	void DedicatedServerLogin(const FString& UserId, const FString& Password, const FString& ServerAddress, const FString& GameSessionGuid);
	// Logs out when logged in (leaving the room first); otherwise drops the connection at once.
	void Shutdown();
	// Starts joining the room; false without a connection. The end comes by RoomJoinedEvent.
	bool JoinMUCRoom(const FString& RoomId, const FString& Nickname);
	bool LeaveMUCRoom();

	// Room messages; false (nothing sent) without a connection or a room. Safe from any thread.
	bool SendMUCDownlaodProgress(const FString& LobbyGuid, const FString& VRPackageGuid, const FString& GameSessionGuid, int32 Progress);
	bool SendMUCMemoryState(const FString& LobbyGuid, const FString& GameSessionGuid, int32 Percentage);
	bool SendMUCJson(const TSharedPtr<FJsonObject>& Json);

	// Empty without a connection, else "NotStarted", "ProcessingLogin", "ProcessingLogout",
	// "LoggedIn" or "LoggedOut".
	FString GetLoginStatus() const;
	// The connection's server settings, or the defaults without one.
	FXmppServerSettings GetServer() const;
	FString GetCurrentRoomId() const;
	bool IsDedicatedServer() const { return bIsDedicatedServer; }
	bool IsLoginNotAuthorized() const { return bLoginNotAuthorized; }

	// "AppName=VornicRIZiziri?RESTAPIHost=" and the Base64 of the web service's host URL.
	static FString MakeAppId();

private:
	FVornicXMPPManager() = default;

	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> GetConnection() const;
	void OnLoginComplete(const FString& Jid, bool bWasSuccessful, const FString& Error);
	void OnLogoutComplete(const FString& Jid, bool bWasSuccessful, const FString& Error);
	void OnMUCRoomJoined(const TSharedRef<IXmppConnection>& InConnection, bool bWasSuccessful, const FString& RoomId, const FString& Error);
	void OnMUCRoomLeft(const TSharedRef<IXmppConnection>& InConnection, bool bWasSuccessful, const FString& RoomId, const FString& Error);
	void DropConnection();

	// Guards Connection and CurrentRoomId, which the task queue's worker reads.
	mutable std::recursive_mutex Mutex;
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Connection;
	FString CurrentRoomId;
	FDelegateHandle LoginCompleteBinding;
	FDelegateHandle LogoutCompleteBinding;
	FDelegateHandle RoomJoinedBinding;
	FDelegateHandle RoomLeftBinding;
	bool bIsDedicatedServer = false;
	bool bLoginNotAuthorized = false;
};

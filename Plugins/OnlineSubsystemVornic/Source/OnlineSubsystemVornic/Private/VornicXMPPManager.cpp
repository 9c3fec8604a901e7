#include "VornicXMPPManager.h"

#include "Managers/VornicHardwareManager.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Rest/VornicRestAPI.h"
#include "XmppModule.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicXMPP, Log, All);

namespace
{
	const TCHAR* const ConfigSection = TEXT("OnlineSubsystemVornic");

	const TCHAR* LoginStatusText(EXmppLoginStatus Status)
	{
		switch (Status)
		{
		case EXmppLoginStatus::NotStarted:
			return TEXT("NotStarted");
		case EXmppLoginStatus::ProcessingLogin:
			return TEXT("ProcessingLogin");
		case EXmppLoginStatus::ProcessingLogout:
			return TEXT("ProcessingLogout");
		case EXmppLoginStatus::LoggedIn:
			return TEXT("LoggedIn");
		case EXmppLoginStatus::LoggedOut:
			return TEXT("LoggedOut");
		}
		return TEXT("Unknown");
	}
}

FVornicXMPPManager* FVornicXMPPManager::Get()
{
	// Created once, thread-safely; lives until the program exits.
	static FVornicXMPPManager* Manager = new FVornicXMPPManager();
	return Manager;
}

FString FVornicXMPPManager::MakeAppId()
{
	return TEXT("AppName=VornicRIZiziri?RESTAPIHost=") + FBase64::Encode(FVornicRestAPI::Get().GetHostURL());
}

TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> FVornicXMPPManager::GetConnection() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return Connection;
}

void FVornicXMPPManager::DedicatedServerLogin(const FString& UserId, const FString& Password, const FString& ServerAddress, const FString& GameSessionGuid)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Connection)
	{
		return;
	}
	bIsDedicatedServer = true;

	FXmppServerSettings Server;
	int32 Port = 5222;
	if (GConfig != nullptr)
	{
		GConfig->GetString(ConfigSection, TEXT("XmppServerHost"), Server.ServerAddr, GEngineIni);
		GConfig->GetInt(ConfigSection, TEXT("XmppServerPort"), Port, GEngineIni);
	}
	Server.ServerAddr.TrimStartAndEndInline();
	Server.ServerPort = Port > 0 && Port < 65536 ? Port : 5222;
	Server.Domain = ServerAddress;
	Server.PlatformUserId = FVornicHardwareManager::GetDeviceUniqueId();
	Server.AppId = MakeAppId();
	Server.Platform = TEXT("DedicatedServer=true?GameSessionGUID=") + GameSessionGuid;
	Server.bUseSSL = true;
	Server.bUsePlainTextAuth = false;

	Connection = FVornicXmppModule::Get().CreateConnection(UserId);
	Connection->SetServer(Server);
	if (!LoginCompleteBinding.IsValid())
	{
		LoginCompleteBinding = Connection->OnLoginComplete().AddRaw(this, &FVornicXMPPManager::OnLoginComplete);
	}
	UE_LOG(LogVornicXMPP, Log, TEXT("Chat login of the dedicated server as %s@%s"), *UserId, *ServerAddress);
	Connection->Login(UserId, Password);
}

void FVornicXMPPManager::OnLoginComplete(const FString& /*Jid*/, bool bWasSuccessful, const FString& Error)
{
	bLoginNotAuthorized = !bWasSuccessful && Error.Equals(TEXT("not-authorized"), ESearchCase::IgnoreCase);
	LoginCompleteEvent.Broadcast(bWasSuccessful, Error);
}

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
			Current->MultiUserChat()->ExitRoom(Room);
		}
		if (!LogoutCompleteBinding.IsValid())
		{
			LogoutCompleteBinding = Current->OnLogoutComplete().AddRaw(this, &FVornicXMPPManager::OnLogoutComplete);
		}
		Current->Logout();
		return;
	}
	DropConnection();
}

void FVornicXMPPManager::DropConnection()
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (!Connection)
	{
		return;
	}
	Connection->OnLoginComplete().Remove(LoginCompleteBinding);
	Connection->OnLogoutComplete().Remove(LogoutCompleteBinding);
	Connection->MultiUserChat()->OnJoinPublicRoom().Remove(RoomJoinedBinding);
	Connection->MultiUserChat()->OnExitRoom().Remove(RoomLeftBinding);
	LoginCompleteBinding.Reset();
	LogoutCompleteBinding.Reset();
	RoomJoinedBinding.Reset();
	RoomLeftBinding.Reset();
	FVornicXmppModule::Get().RemoveConnection(Connection.ToSharedRef());
	Connection.Reset();
	CurrentRoomId.Empty();
}

void FVornicXMPPManager::OnLogoutComplete(const FString& /*Jid*/, bool bWasSuccessful, const FString& Error)
{
	DropConnection();
	LogoutCompleteEvent.Broadcast(bWasSuccessful, Error);
}

bool FVornicXMPPManager::JoinMUCRoom(const FString& RoomId, const FString& Nickname)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (!Connection)
	{
		return false;
	}
	if (!RoomJoinedBinding.IsValid())
	{
		RoomJoinedBinding = Connection->MultiUserChat()->OnJoinPublicRoom().AddRaw(this, &FVornicXMPPManager::OnMUCRoomJoined);
	}
	return Connection->MultiUserChat()->JoinPublicRoom(RoomId, Nickname);
}

void FVornicXMPPManager::OnMUCRoomJoined(const TSharedRef<IXmppConnection>& InConnection, bool bWasSuccessful, const FString& RoomId, const FString& Error)
{
	{
		std::lock_guard<std::recursive_mutex> Guard(Mutex);
		// One subscription per join.
		InConnection->MultiUserChat()->OnJoinPublicRoom().Remove(RoomJoinedBinding);
		RoomJoinedBinding.Reset();
		if (bWasSuccessful)
		{
			if (!RoomLeftBinding.IsValid())
			{
				RoomLeftBinding = InConnection->MultiUserChat()->OnExitRoom().AddRaw(this, &FVornicXMPPManager::OnMUCRoomLeft);
			}
			CurrentRoomId = RoomId;
		}
		else
		{
			CurrentRoomId.Empty();
		}
	}
	if (!bWasSuccessful)
	{
		UE_LOG(LogVornicXMPP, Warning, TEXT("Joining the chat room %s failed: %s"), *RoomId, *Error);
	}
	RoomJoinedEvent.Broadcast(bWasSuccessful, RoomId, bWasSuccessful ? FString() : Error);
}

void FVornicXMPPManager::OnMUCRoomLeft(const TSharedRef<IXmppConnection>& /*InConnection*/, bool /*bWasSuccessful*/, const FString& /*RoomId*/, const FString& /*Error*/)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	CurrentRoomId.Empty();
}

bool FVornicXMPPManager::LeaveMUCRoom()
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (!Connection || CurrentRoomId.IsEmpty())
	{
		return false;
	}
	return Connection->MultiUserChat()->ExitRoom(CurrentRoomId);
}

bool FVornicXMPPManager::SendMUCJson(const TSharedPtr<FJsonObject>& Json)
{
	FString Body;
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current;
	FString Room;
	{
		std::lock_guard<std::recursive_mutex> Guard(Mutex);
		Current = Connection;
		Room = CurrentRoomId;
	}
	if (!Current || Room.IsEmpty() || !Json.IsValid() || !FVornicRestAPI::JSONToString(Json, Body, true))
	{
		return false;
	}
	return Current->MultiUserChat()->SendChat(Room, Body, FString());
}

bool FVornicXMPPManager::SendMUCDownlaodProgress(const FString& LobbyGuid, const FString& VRPackageGuid, const FString& GameSessionGuid, int32 Progress)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("lobby_vrpackage_download_progress"));
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	// The signed-in user's id; a dedicated server has no signed-in user.
	Json->SetStringField(TEXT("user_guid"), FString());
	Json->SetStringField(TEXT("vrpackage_guid"), VRPackageGuid);
	Json->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
	Json->SetNumberField(TEXT("progress"), Progress);
	Json->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
	Json->SetBoolField(TEXT("dedicated_server"), bIsDedicatedServer);
	return SendMUCJson(Json);
}

bool FVornicXMPPManager::SendMUCMemoryState(const FString& LobbyGuid, const FString& GameSessionGuid, int32 Percentage)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetStringField(TEXT("queue_type"), TEXT("lobby_game_server_memory_state"));
	Json->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	Json->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
	Json->SetNumberField(TEXT("percentage"), Percentage);
	return SendMUCJson(Json);
}

FString FVornicXMPPManager::GetLoginStatus() const
{
	TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Current = GetConnection();
	return Current ? FString(LoginStatusText(Current->GetLoginStatus())) : FString();
}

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

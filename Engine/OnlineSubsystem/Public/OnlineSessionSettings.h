// Game sessions as the session interface keeps them: their settings (with named typed values),
// the session record, the named record of a session this process hosts or joined, and searches.
#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "OnlineKeyValuePair.h"
#include "OnlineSubsystemTypes.h"

// Setting keys the sessions read by name.
#define SETTING_MAPNAME FName(TEXT("MAPNAME"))
#define SETTING_GAMEMODE FName(TEXT("GAMEMODE"))
#define SETTING_SERVERNAME FName(TEXT("SERVERNAME"))
#define SETTING_PASSWORDPROTECTED FName(TEXT("PASSWORDPROTECTED"))
#define SETTING_PLAYERCOUNT FName(TEXT("PLAYERCOUNT"))
#define SETTING_BEACONPORT FName(TEXT("BEACONPORT"))

namespace EOnlineDataAdvertisementType
{
	enum Type : uint8
	{
		DontAdvertise,
		ViaPingOnly,
		ViaOnlineService,
		ViaOnlineServiceAndPing
	};
}

namespace EOnlineSessionState
{
	enum Type : uint8
	{
		NoSession,
		Creating,
		Pending,
		Starting,
		InProgress,
		Ending,
		Ended,
		Destroying
	};
	ONLINESUBSYSTEM_API const TCHAR* ToString(Type State);
}

namespace EOnJoinSessionCompleteResult
{
	enum Type : uint8
	{
		Success,
		SessionIsFull,
		SessionDoesNotExist,
		CouldNotRetrieveAddress,
		AlreadyInSession,
		UnknownError
	};
}

struct FOnlineSessionSetting
{
	FVariantData Data;
	EOnlineDataAdvertisementType::Type AdvertisementType = EOnlineDataAdvertisementType::DontAdvertise;
};

class ONLINESUBSYSTEM_API FOnlineSessionSettings
{
public:
	virtual ~FOnlineSessionSettings() = default;

	int32 NumPublicConnections = 0;
	int32 NumPrivateConnections = 0;
	bool bShouldAdvertise = false;
	bool bAllowJoinInProgress = false;
	bool bIsLANMatch = false;
	bool bIsDedicated = false;
	bool bUsesStats = false;
	bool bAllowInvites = false;
	bool bUsesPresence = false;
	bool bAllowJoinViaPresence = false;
	bool bAllowJoinViaPresenceFriendsOnly = false;
	bool bAntiCheatProtected = false;
	bool bUseLobbiesIfAvailable = false;
	int32 BuildUniqueId = 0;
	TMap<FName, FOnlineSessionSetting> Settings;

	template <typename ValueType>
	void Set(FName Key, const ValueType& Value, EOnlineDataAdvertisementType::Type InType = EOnlineDataAdvertisementType::ViaOnlineService)
	{
		FOnlineSessionSetting& Setting = Settings.FindOrAdd(Key);
		Setting.Data.SetValue(Value);
		Setting.AdvertisementType = InType;
	}
	// False (and Value untouched) when the key is absent or holds another type.
	template <typename ValueType>
	bool Get(FName Key, ValueType& Value) const
	{
		const FOnlineSessionSetting* Setting = Settings.Find(Key);
		return Setting != nullptr && Setting->Data.GetValue(Value);
	}
	bool Remove(FName Key) { return Settings.Remove(Key) > 0; }
};

// Where and what a session is on its service (address, id).
class ONLINESUBSYSTEM_API FOnlineSessionInfo
{
public:
	virtual ~FOnlineSessionInfo() = default;
	virtual const uint8* GetBytes() const = 0;
	virtual int32 GetSize() const = 0;
	virtual bool IsValid() const = 0;
	virtual FString ToString() const = 0;
	virtual FString ToDebugString() const = 0;
	virtual const FUniqueNetId& GetSessionId() const = 0;
};

class ONLINESUBSYSTEM_API FOnlineSession
{
public:
	FOnlineSession() = default;
	explicit FOnlineSession(const FOnlineSessionSettings& InSessionSettings) : SessionSettings(InSessionSettings) {}
	virtual ~FOnlineSession() = default;

	FUniqueNetIdPtr OwningUserId;
	FString OwningUserName;
	FOnlineSessionSettings SessionSettings;
	TSharedPtr<FOnlineSessionInfo> SessionInfo;
	int32 NumOpenPrivateConnections = 0;
	int32 NumOpenPublicConnections = 0;
};

// A session this process hosts or has joined, under its name ("GameSession").
class ONLINESUBSYSTEM_API FNamedOnlineSession : public FOnlineSession
{
public:
	FNamedOnlineSession(FName InSessionName, const FOnlineSessionSettings& InSessionSettings)
		: FOnlineSession(InSessionSettings), SessionName(InSessionName)
	{
	}
	FNamedOnlineSession(FName InSessionName, const FOnlineSession& Session)
		: FOnlineSession(Session), SessionName(InSessionName), HostingPlayerNum(-1), bHosting(false), SessionState(EOnlineSessionState::NoSession)
	{
	}

	FName SessionName;
	int32 HostingPlayerNum = -1;
	bool bHosting = false;
	FUniqueNetIdPtr LocalOwnerId;
	TArray<FUniqueNetIdRef> RegisteredPlayers;
	EOnlineSessionState::Type SessionState = EOnlineSessionState::NoSession;
};

class ONLINESUBSYSTEM_API FOnlineSessionSearchResult
{
public:
	FOnlineSession Session;
	int32 PingInMs = 0;
	bool IsValid() const { return Session.SessionInfo.IsValid() && Session.SessionInfo->IsValid(); }
};

class ONLINESUBSYSTEM_API FOnlineSessionSearch
{
public:
	virtual ~FOnlineSessionSearch() = default;
	TArray<FOnlineSessionSearchResult> SearchResults;
	EOnlineAsyncTaskState::Type SearchState = EOnlineAsyncTaskState::NotStarted;
	int32 MaxSearchResults = 1;
	bool bIsLanQuery = false;
	int32 PingBucketSize = 0;
	int32 PlatformHash = 0;
	float TimeoutInSeconds = 15.0f;
};

// Logs one named session's state, settings and players.
ONLINESUBSYSTEM_API void DumpNamedSession(const FNamedOnlineSession* NamedSession);

// IOnlineSubsystem: one online service (identity, friends, parties, sessions, voice) as the rest of
// the program sees it, and how the program finds it: by name, or the default service that the
// engine ini names ([OnlineSubsystem] DefaultPlatformService).
#pragma once

#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class IOnlineIdentity;
class IOnlineFriends;
class IOnlinePartySystem;
class IOnlineSession;
class IOnlineVoice;
class FOutputDevice;
class UWorld;

using IOnlineIdentityPtr = TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe>;
using IOnlineFriendsPtr = TSharedPtr<IOnlineFriends, ESPMode::ThreadSafe>;
using IOnlinePartyPtr = TSharedPtr<IOnlinePartySystem, ESPMode::ThreadSafe>;
using IOnlineSessionPtr = TSharedPtr<IOnlineSession, ESPMode::ThreadSafe>;
using IOnlineVoicePtr = TSharedPtr<IOnlineVoice, ESPMode::ThreadSafe>;
// Interfaces this program never offers; their getters return null.
class IOnlineInterfaceNotOffered;
using IOnlineNotOfferedPtr = TSharedPtr<IOnlineInterfaceNotOffered, ESPMode::ThreadSafe>;

using IOnlineSubsystemPtr = TSharedPtr<class IOnlineSubsystem, ESPMode::ThreadSafe>;

class ONLINESUBSYSTEM_API IOnlineSubsystem
{
public:
	virtual ~IOnlineSubsystem() = default;

	// The named service (empty name: the default one), created and initialised on first use; null
	// when it is not registered, not enabled or fails to start. "Name:Instance" names an instance.
	static IOnlineSubsystem* Get(const FName& SubsystemName = NAME_None);
	static bool DoesInstanceExist(const FName& SubsystemName);
	// The enable switch of a service: [OnlineSubsystem<Name>] bEnabled in the engine ini; false
	// when the key is missing.
	static bool IsEnabled(const FName& SubsystemName, const FString& InstanceName = FString());

	virtual IOnlineSessionPtr GetSessionInterface() const = 0;
	virtual IOnlineFriendsPtr GetFriendsInterface() const = 0;
	virtual IOnlineNotOfferedPtr GetGroupsInterface() const { return nullptr; }
	virtual IOnlinePartyPtr GetPartyInterface() const = 0;
	virtual IOnlineNotOfferedPtr GetSharedCloudInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetUserCloudInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetEntitlementsInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetLeaderboardsInterface() const { return nullptr; }
	virtual IOnlineVoicePtr GetVoiceInterface() const = 0;
	virtual IOnlineNotOfferedPtr GetExternalUIInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetTimeInterface() const { return nullptr; }
	virtual IOnlineIdentityPtr GetIdentityInterface() const = 0;
	virtual IOnlineNotOfferedPtr GetTitleFileInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetStoreV2Interface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetPurchaseInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetEventsInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetAchievementsInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetSharingInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetUserInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetMessageInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetPresenceInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetChatInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetStatsInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetTurnBasedInterface() const { return nullptr; }
	virtual IOnlineNotOfferedPtr GetTournamentInterface() const { return nullptr; }

	// Starts the service; false when it cannot run.
	virtual bool Init() = 0;
	// Stops the service and releases its interfaces; called once before it is destroyed.
	virtual bool Shutdown() = 0;
	virtual FString GetAppId() const = 0;
	// Console commands of the service; false when the command is not its.
	virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) = 0;
	virtual FText GetOnlineServiceName() const = 0;
	virtual FName GetSubsystemName() const = 0;
	virtual FName GetInstanceName() const = 0;
	virtual bool IsEnabled() const = 0;
};

// Makes the services of one name; registered with the framework's module.
class ONLINESUBSYSTEM_API IOnlineFactory
{
public:
	virtual ~IOnlineFactory() = default;
	// A started service for the instance name, or null.
	virtual IOnlineSubsystemPtr CreateSubsystem(FName InstanceName) = 0;
};

// IOnlineIdentity: signing local users in and out, their ids, accounts and login states.
#pragma once

#include "CoreMinimal.h"
#include "OnlineDelegateMacros.h"
#include "OnlineSubsystemTypes.h"

// (local user, success, user id, error text)
DECLARE_MULTICAST_DELEGATE_FourParams(FOnLoginComplete, int32, bool, const FUniqueNetId&, const FString&);
using FOnLoginCompleteDelegate = FOnLoginComplete::FDelegate;
// (local user, success)
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnLogoutComplete, int32, bool);
using FOnLogoutCompleteDelegate = FOnLogoutComplete::FDelegate;
// (local user, old status, new status, user id)
DECLARE_MULTICAST_DELEGATE_FourParams(FOnLoginStatusChanged, int32, ELoginStatus::Type, ELoginStatus::Type, const FUniqueNetId&);
using FOnLoginStatusChangedDelegate = FOnLoginStatusChanged::FDelegate;
// (local user)
DECLARE_MULTICAST_DELEGATE_OneParam(FOnLoginChanged, int32);
using FOnLoginChangedDelegate = FOnLoginChanged::FDelegate;

// (user id, error)
DECLARE_DELEGATE_TwoParams(FOnRevokeAuthTokenCompleteDelegate, const FUniqueNetId&, const FOnlineError&);
// (user id, privilege, failure bits: 0 when granted)
DECLARE_DELEGATE_ThreeParams(FOnGetUserPrivilegeCompleteDelegate, const FUniqueNetId&, EUserPrivileges::Type, uint32);

class ONLINESUBSYSTEM_API IOnlineIdentity
{
public:
	virtual ~IOnlineIdentity() = default;

	DEFINE_ONLINE_PLAYER_DELEGATE(MAX_LOCAL_PLAYERS, OnLoginComplete);
	DEFINE_ONLINE_PLAYER_DELEGATE(MAX_LOCAL_PLAYERS, OnLogoutComplete);
	DEFINE_ONLINE_PLAYER_DELEGATE(MAX_LOCAL_PLAYERS, OnLoginStatusChanged);
	DEFINE_ONLINE_DELEGATE(OnLoginChanged);

public:
	virtual bool Login(int32 LocalUserNum, const FOnlineAccountCredentials& AccountCredentials) = 0;
	virtual bool Logout(int32 LocalUserNum) = 0;
	virtual bool AutoLogin(int32 LocalUserNum) = 0;
	virtual TSharedPtr<FUserOnlineAccount> GetUserAccount(const FUniqueNetId& UserId) const = 0;
	virtual TArray<TSharedPtr<FUserOnlineAccount>> GetAllUserAccounts() const = 0;
	virtual FUniqueNetIdPtr GetUniquePlayerId(int32 LocalUserNum) const = 0;
	virtual FUniqueNetIdPtr CreateUniquePlayerId(uint8* Bytes, int32 Size) = 0;
	virtual FUniqueNetIdPtr CreateUniquePlayerId(const FString& Str) = 0;
	virtual ELoginStatus::Type GetLoginStatus(int32 LocalUserNum) const = 0;
	virtual ELoginStatus::Type GetLoginStatus(const FUniqueNetId& UserId) const = 0;
	virtual FString GetPlayerNickname(int32 LocalUserNum) const = 0;
	virtual FString GetPlayerNickname(const FUniqueNetId& UserId) const = 0;
	virtual FString GetAuthToken(int32 LocalUserNum) const = 0;
	virtual void RevokeAuthToken(const FUniqueNetId& LocalUserId, const FOnRevokeAuthTokenCompleteDelegate& Delegate) = 0;
	virtual void GetUserPrivilege(const FUniqueNetId& LocalUserId, EUserPrivileges::Type Privilege, const FOnGetUserPrivilegeCompleteDelegate& Delegate) = 0;
	virtual FPlatformUserId GetPlatformUserIdFromUniqueNetId(const FUniqueNetId& UniqueNetId) const = 0;
	virtual FString GetAuthType() const = 0;
};

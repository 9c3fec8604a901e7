// IOnlineFriends: a local user's friends lists, read from the service, and the operations that
// would change them.
#pragma once

#include "CoreMinimal.h"
#include "OnlineDelegateMacros.h"
#include "OnlineSubsystemTypes.h"

// (local user, success, list name, error text)
DECLARE_DELEGATE_FourParams(FOnReadFriendsListComplete, int32, bool, const FString&, const FString&);
DECLARE_DELEGATE_FourParams(FOnDeleteFriendsListComplete, int32, bool, const FString&, const FString&);
// (local user, success, friend id, list name, error text)
DECLARE_DELEGATE_FiveParams(FOnSendInviteComplete, int32, bool, const FUniqueNetId&, const FString&, const FString&);
DECLARE_DELEGATE_FiveParams(FOnAcceptInviteComplete, int32, bool, const FUniqueNetId&, const FString&, const FString&);
// (local user, friend id, list name, error)
DECLARE_DELEGATE_FourParams(FOnSetFriendAliasComplete, int32, const FUniqueNetId&, const FString&, const FOnlineError&);
DECLARE_DELEGATE_FourParams(FOnDeleteFriendAliasComplete, int32, const FUniqueNetId&, const FString&, const FOnlineError&);

DECLARE_MULTICAST_DELEGATE_FiveParams(FOnRejectInviteComplete, int32, bool, const FUniqueNetId&, const FString&, const FString&);
using FOnRejectInviteCompleteDelegate = FOnRejectInviteComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE_FiveParams(FOnDeleteFriendComplete, int32, bool, const FUniqueNetId&, const FString&, const FString&);
using FOnDeleteFriendCompleteDelegate = FOnDeleteFriendComplete::FDelegate;
// (user id, namespace, success, error text)
DECLARE_MULTICAST_DELEGATE_FourParams(FOnQueryRecentPlayersComplete, const FUniqueNetId&, const FString&, bool, const FString&);
using FOnQueryRecentPlayersCompleteDelegate = FOnQueryRecentPlayersComplete::FDelegate;
DECLARE_MULTICAST_DELEGATE(FOnFriendsChange);
using FOnFriendsChangeDelegate = FOnFriendsChange::FDelegate;

class ONLINESUBSYSTEM_API IOnlineFriends
{
public:
	virtual ~IOnlineFriends() = default;

	DEFINE_ONLINE_DELEGATE(OnRejectInviteComplete);
	DEFINE_ONLINE_DELEGATE(OnDeleteFriendComplete);
	DEFINE_ONLINE_DELEGATE(OnQueryRecentPlayersComplete);
	DEFINE_ONLINE_DELEGATE(OnFriendsChange);

public:
	virtual bool ReadFriendsList(int32 LocalUserNum, const FString& ListName, const FOnReadFriendsListComplete& Delegate = FOnReadFriendsListComplete()) = 0;
	virtual bool DeleteFriendsList(int32 LocalUserNum, const FString& ListName, const FOnDeleteFriendsListComplete& Delegate = FOnDeleteFriendsListComplete()) = 0;
	virtual bool SendInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnSendInviteComplete& Delegate = FOnSendInviteComplete()) = 0;
	virtual bool AcceptInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnAcceptInviteComplete& Delegate = FOnAcceptInviteComplete()) = 0;
	virtual bool RejectInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) = 0;
	virtual void SetFriendAlias(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FString& Alias,
		const FOnSetFriendAliasComplete& Delegate = FOnSetFriendAliasComplete()) = 0;
	virtual void DeleteFriendAlias(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName,
		const FOnDeleteFriendAliasComplete& Delegate = FOnDeleteFriendAliasComplete()) = 0;
	virtual bool DeleteFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) = 0;
	virtual bool GetFriendsList(int32 LocalUserNum, const FString& ListName, TArray<TSharedRef<FOnlineFriend>>& OutFriends) = 0;
	virtual TSharedPtr<FOnlineFriend> GetFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) = 0;
	virtual bool IsFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) = 0;
	virtual bool QueryRecentPlayers(const FUniqueNetId& UserId, const FString& Namespace) = 0;
	virtual bool BlockPlayer(int32 LocalUserNum, const FUniqueNetId& PlayerId) = 0;
	virtual bool UnblockPlayer(int32 LocalUserNum, const FUniqueNetId& PlayerId) = 0;
	virtual bool QueryBlockedPlayers(const FUniqueNetId& UserId) = 0;
	virtual void DumpRecentPlayers() const = 0;
	virtual void DumpBlockedPlayers() const = 0;
};

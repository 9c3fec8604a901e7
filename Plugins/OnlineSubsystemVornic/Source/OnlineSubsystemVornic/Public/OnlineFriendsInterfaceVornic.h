// The friends interface of the "Vornic" subsystem: the signed-in user's contacts, contact groups and
// blocked users as the friends list of local user 0. Reading is the only real operation; the ones
// that would change the address book answer at once that they are not supported.
#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Interfaces/OnlineFriendsInterface.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineIdentityVornic.h"

class FOnlineSubsystemVornic;
struct FContactParent;
struct FContactItem;

// One contact as the engine's friend type. Names, email, group and blocked state are not separate
// fields but text looked up by key, so a misspelt key shows up at run time, not when compiling.
class ONLINESUBSYSTEMVORNIC_API FOnlineFriendVornic : public FOnlineFriend
{
public:
	// Starts with an id made from an empty string rather than a null pointer, because GetUserId
	// turns UserId into a shared reference, which must not be null. Code that replaces UserId has
	// to keep it set.
	FOnlineFriendVornic() : UserId(FUniqueNetIdVornic::Create(FString())) {}

	FUniqueNetIdRef GetUserId() const override { return UserId.ToSharedRef(); }
	FString GetRealName() const override { return GetValue(TEXT("name")); }
	// The platform argument is ignored, and the result is the same text as the real name.
	FString GetDisplayName(const FString& = FString()) const override { return GetValue(TEXT("name")); }
	bool GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const override;
	// Every entry reports an accepted invitation, since the list has no pending state; blocked
	// users are told apart by IsBlocked.
	EInviteStatus::Type GetInviteStatus() const override { return EInviteStatus::Accepted; }
	const FOnlineUserPresence& GetPresence() const override { return Presence; }

	FString GetGUID() const { return UserId->ToString(); }
	FString GetEmail() const { return GetValue(TEXT("email")); }
	FString GetGroupGUID() const { return GetValue(TEXT("group_guid")); }
	FString GetContactGUID() const { return GetValue(TEXT("contact_guid")); }
	FString GetGroupName() const { return GetValue(TEXT("group_name")); }
	// Looks for "true" anywhere in the text, in any letter case: "True" counts as blocked, while
	// "1" and "yes" do not.
	bool IsBlocked() const { return GetValue(TEXT("blocked")).Contains(TEXT("true"), ESearchCase::IgnoreCase); }

	TSharedPtr<const FUniqueNetIdVornic> UserId;
	TMap<FString, FString> AccountData;
	FOnlineUserPresence Presence;

private:
	FString GetValue(const TCHAR* Key) const;
};

// The entries are shared references and so never null. A caller that keeps one holds the friend
// alive after the list is changed.
struct ONLINESUBSYSTEMVORNIC_API FVornicFriendsList
{
	TArray<TSharedRef<FOnlineFriendVornic>> Friends;
};

// Holds the lists in memory by local user number. The read tasks hand their results to
// ApplyContacts and AppendBlocked; the operations answered inline below do no work and raise no
// delegate.
class ONLINESUBSYSTEMVORNIC_API FOnlineFriendsVornic : public IOnlineFriends
{
public:
	explicit FOnlineFriendsVornic(FOnlineSubsystemVornic* InSubsystem);
	~FOnlineFriendsVornic() override;

	bool ReadFriendsList(int32 LocalUserNum, const FString& ListName, const FOnReadFriendsListComplete& Delegate = FOnReadFriendsListComplete()) override;
	bool DeleteFriendsList(int32 LocalUserNum, const FString& ListName, const FOnDeleteFriendsListComplete& Delegate = FOnDeleteFriendsListComplete()) override;
	bool SendInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnSendInviteComplete& Delegate = FOnSendInviteComplete()) override;
	bool AcceptInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnAcceptInviteComplete& Delegate = FOnAcceptInviteComplete()) override;
	bool RejectInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) override;
	void SetFriendAlias(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FString& Alias,
		const FOnSetFriendAliasComplete& Delegate = FOnSetFriendAliasComplete()) override;
	void DeleteFriendAlias(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName,
		const FOnDeleteFriendAliasComplete& Delegate = FOnDeleteFriendAliasComplete()) override;
	bool DeleteFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) override;
	bool GetFriendsList(int32 LocalUserNum, const FString& ListName, TArray<TSharedRef<FOnlineFriend>>& OutFriends) override;
	TSharedPtr<FOnlineFriend> GetFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName) override;
	// False for any id, even one that is in FriendsLists, so it cannot be used to test whether
	// someone is a contact.
	bool IsFriend(int32, const FUniqueNetId&, const FString&) override { return false; }
	bool QueryRecentPlayers(const FUniqueNetId& UserId, const FString& Namespace) override;
	// False tells the caller that nothing was started, so no completion should be awaited. The
	// same holds for the two functions below.
	bool BlockPlayer(int32, const FUniqueNetId&) override { return false; }
	bool UnblockPlayer(int32, const FUniqueNetId&) override { return false; }
	bool QueryBlockedPlayers(const FUniqueNetId&) override { return false; }
	void DumpRecentPlayers() const override {}
	void DumpBlockedPlayers() const override {}

	// The read's results, applied on the game thread by its tasks.
	void ApplyContacts(const TArray<TSharedPtr<FContactParent>>& Contacts);
	void AppendBlocked(const TArray<TSharedPtr<FContactItem>>& Blocked);

	// Public and without a lock of its own, so it should be touched on the game thread, where the
	// read's results are applied.
	TMap<int32, FVornicFriendsList> FriendsLists;

private:
	void OnLogoutComplete(int32 LocalUserNum, bool bWasSuccessful);

	FOnlineSubsystemVornic* Subsystem;
	// Weak, so this class does not keep the identity interface alive. It has to be pinned before
	// LogoutHandle is used on it, and may have expired by then.
	TWeakPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> BoundIdentity;
	FDelegateHandle LogoutHandle;
};

// The three tasks of a read: contacts, blocked users, then the report. The first two send one
// request each and apply its answer to the list on the game thread.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicContactsPart : public FOnlineAsyncTaskVornic
{
public:
	void Tick() override;
	void Finalize() override;

	// Shared by the read's tasks: the first failure's text.
	TSharedPtr<FString> ReadFailure;

protected:
	explicit FOnlineAsyncTaskVornicContactsPart(FOnlineSubsystemVornic* InSubsystem) : FOnlineAsyncTaskVornic(InSubsystem) {}
	// The part that differs between the tasks. The implementation should bind its command through
	// BindCallbacks, because those callbacks are what complete the task.
	virtual void SendRequest() = 0;
	// Moves the stored answer into the friends list. It changes shared data, so it belongs on the
	// game thread.
	virtual void Apply(FOnlineFriendsVornic& Friends) = 0;
	// Binds a command's callbacks: the answer is kept in Result.
	template <typename CommandType, typename ResultType>
	void BindCallbacks(CommandType& Command, ResultType& Result)
	{
		// Result is captured by reference and must therefore be a member of this task. Guard
		// checks that the task still exists before the body runs, so a late answer does not write
		// to freed memory.
		Command.OnSuccess.BindLambda(Life.Guard(this, [&Result](FOnlineAsyncTaskVornicContactsPart* Task, const ResultType& Answer)
		{
			// Stored before Complete, because a completed task may be finalized on the game thread
			// at once, and Apply reads Result. After completion Guard also drops any second
			// answer.
			Result = Answer;
			Task->Complete(true);
		}));
		Command.OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicContactsPart* Task, const FString& Error)
		{
			// Set before Complete for the same reason: the text must be there when the finished
			// task is looked at.
			Task->ErrorMessage = Error;
			Task->Complete(false);
		}));
	}
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicRetrieveUsers : public FOnlineAsyncTaskVornicContactsPart
{
public:
	explicit FOnlineAsyncTaskVornicRetrieveUsers(FOnlineSubsystemVornic* InSubsystem) : FOnlineAsyncTaskVornicContactsPart(InSubsystem) {}
	FString ToString() const override { return TEXT("FOnlineAsyncTaskVornicRetrieveUsers async task ?? "); }

	// Filled by the success callback; stays empty when the request failed.
	TArray<TSharedPtr<FContactParent>> Contacts;

protected:
	void SendRequest() override;
	void Apply(FOnlineFriendsVornic& Friends) override { Friends.ApplyContacts(Contacts); }
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicGetBlocked : public FOnlineAsyncTaskVornicContactsPart
{
public:
	explicit FOnlineAsyncTaskVornicGetBlocked(FOnlineSubsystemVornic* InSubsystem) : FOnlineAsyncTaskVornicContactsPart(InSubsystem) {}
	FString ToString() const override { return TEXT("FOnlineAsyncTaskVornicGetBlocked async task ?? "); }

	TArray<TSharedPtr<FContactItem>> Blocked;

protected:
	void SendRequest() override;
	// Appends rather than replaces, so it has to run after the contacts were applied.
	void Apply(FOnlineFriendsVornic& Friends) override { Friends.AppendBlocked(Blocked); }
};

// The last task of a read. It sends nothing itself and relies on the serial queue: when its turn
// comes, both parts have finished and Failure has its final value.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicGetAllContactsDone : public FOnlineAsyncTaskVornic
{
public:
	// The read reports failure when either part of it failed.
	FOnlineAsyncTaskVornicGetAllContactsDone(FOnlineSubsystemVornic* InSubsystem, const FOnReadFriendsListComplete& InDelegate, TSharedRef<FString> InFailure)
		: FOnlineAsyncTaskVornic(InSubsystem), Delegate(InDelegate), Failure(InFailure)
	{
	}
	FString ToString() const override { return TEXT("FOnlineAsyncTaskVornicGetAllContactsDone async task ?? "); }
	// Succeeds at the first tick whatever happened to the parts. The outcome of the read is in
	// Failure, not in this task's own success flag.
	void Tick() override { Complete(true); }
	void TriggerDelegates() override;

	// Kept as a copy, since the caller's delegate may be gone when the queue reaches this task.
	FOnReadFriendsListComplete Delegate;
	// Shared with the two parts through their ReadFailure pointer, so what they write is seen
	// here. As a shared reference it keeps the text alive after those tasks are deleted.
	TSharedRef<FString> Failure;
};

#include "OnlineFriendsInterfaceVornic.h"

#include "OnlineSubsystemVornic.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlineFriendsVornic, Log, All);

namespace
{
	constexpr int32 MaxLocalUserNum = 3;

	TSharedRef<FOnlineFriendVornic> MakeFriend(const FString& UserGuid, const FString& Name, const FString& Email, const FString& ContactGuid,
		const FString& GroupName, const FString& GroupGuid, const TCHAR* Blocked)
	{
		TSharedRef<FOnlineFriendVornic> Friend = MakeShared<FOnlineFriendVornic>();
		Friend->UserId = FUniqueNetIdVornic::Create(UserGuid);
		Friend->AccountData.Add(TEXT("name"), Name);
		Friend->AccountData.Add(TEXT("email"), Email);
		Friend->AccountData.Add(TEXT("contact_guid"), ContactGuid);
		Friend->AccountData.Add(TEXT("group_name"), GroupName);
		Friend->AccountData.Add(TEXT("group_guid"), GroupGuid);
		if (Blocked != nullptr)
		{
			Friend->AccountData.Add(TEXT("blocked"), Blocked);
		}
		return Friend;
	}

	void NoteFailure(const TSharedPtr<FString>& ReadFailure, const FString& Text)
	{
		if (ReadFailure.IsValid() && ReadFailure->IsEmpty())
		{
			*ReadFailure = Text;
		}
	}
}

FString FOnlineFriendVornic::GetValue(const TCHAR* Key) const
{
	const FString* Found = AccountData.Find(Key);
	return Found ? *Found : FString();
}

bool FOnlineFriendVornic::GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const
{
	if (const FString* Found = AccountData.Find(AttrName))
	{
		OutAttrValue = *Found;
		return true;
	}
	return false;
}

FOnlineFriendsVornic::FOnlineFriendsVornic(FOnlineSubsystemVornic* InSubsystem) : Subsystem(InSubsystem)
{
	if (FOnlineIdentityVornicPtr Identity = Subsystem ? Subsystem->GetIdentityVornic() : nullptr)
	{
		BoundIdentity = Identity;
		LogoutHandle = Identity->AddOnLogoutCompleteDelegate_Handle(0, FOnLogoutCompleteDelegate::CreateRaw(this, &FOnlineFriendsVornic::OnLogoutComplete));
	}
}

FOnlineFriendsVornic::~FOnlineFriendsVornic()
{
	if (FOnlineIdentityVornicPtr Identity = BoundIdentity.Pin())
	{
		Identity->ClearOnLogoutCompleteDelegate_Handle(0, LogoutHandle);
	}
}

void FOnlineFriendsVornic::OnLogoutComplete(int32 /*LocalUserNum*/, bool /*bWasSuccessful*/)
{
	FriendsLists.Reset();
}

bool FOnlineFriendsVornic::ReadFriendsList(int32 LocalUserNum, const FString& ListName, const FOnReadFriendsListComplete& Delegate)
{
	if (LocalUserNum > MaxLocalUserNum)
	{
		Delegate.ExecuteIfBound(LocalUserNum, false, ListName, FString::Printf(TEXT("No valid LocalUserNum=%d"), LocalUserNum));
		return false;
	}
	TSharedRef<FString> Failure = MakeShared<FString>();
	FOnlineAsyncTaskVornicRetrieveUsers* Contacts = new FOnlineAsyncTaskVornicRetrieveUsers(Subsystem);
	Contacts->ReadFailure = Failure;
	FOnlineAsyncTaskVornicGetBlocked* Blocked = new FOnlineAsyncTaskVornicGetBlocked(Subsystem);
	Blocked->ReadFailure = Failure;
	Subsystem->QueueAsyncTask(Contacts);
	Subsystem->QueueAsyncTask(Blocked);
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicGetAllContactsDone(Subsystem, Delegate, Failure));
	return true;
}

bool FOnlineFriendsVornic::DeleteFriendsList(int32 LocalUserNum, const FString& ListName, const FOnDeleteFriendsListComplete& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserNum, false, ListName, TEXT("DeleteFriendsList() is not supported"));
	return false;
}

bool FOnlineFriendsVornic::SendInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnSendInviteComplete& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserNum, false, FriendId, ListName, TEXT("SendInvite() is not supported"));
	return false;
}

bool FOnlineFriendsVornic::AcceptInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnAcceptInviteComplete& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserNum, false, FriendId, ListName, TEXT("AcceptInvite() is not supported"));
	return false;
}

bool FOnlineFriendsVornic::RejectInvite(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName)
{
	TriggerOnRejectInviteCompleteDelegates(LocalUserNum, false, FriendId, ListName, FString(TEXT("RejectInvite() is not supported")));
	return false;
}

void FOnlineFriendsVornic::SetFriendAlias(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FString& /*Alias*/,
	const FOnSetFriendAliasComplete& Delegate)
{
	TSharedRef<const FUniqueNetIdVornic> Id = FUniqueNetIdVornic::Create(FriendId);
	Subsystem->ExecuteNextTick([LocalUserNum, Id, ListName, Delegate]()
	{
		Delegate.ExecuteIfBound(LocalUserNum, *Id, ListName, FOnlineError(EOnlineErrorResult::NotImplemented));
	});
}

void FOnlineFriendsVornic::DeleteFriendAlias(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName, const FOnDeleteFriendAliasComplete& Delegate)
{
	TSharedRef<const FUniqueNetIdVornic> Id = FUniqueNetIdVornic::Create(FriendId);
	Subsystem->ExecuteNextTick([LocalUserNum, Id, ListName, Delegate]()
	{
		Delegate.ExecuteIfBound(LocalUserNum, *Id, ListName, FOnlineError(EOnlineErrorResult::NotImplemented));
	});
}

bool FOnlineFriendsVornic::DeleteFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& ListName)
{
	TriggerOnDeleteFriendCompleteDelegates(LocalUserNum, false, FriendId, ListName, FString(TEXT("DeleteFriend() is not supported")));
	return false;
}

bool FOnlineFriendsVornic::GetFriendsList(int32 LocalUserNum, const FString& /*ListName*/, TArray<TSharedRef<FOnlineFriend>>& OutFriends)
{
	const FVornicFriendsList* List = LocalUserNum <= MaxLocalUserNum ? FriendsLists.Find(LocalUserNum) : nullptr;
	if (List == nullptr)
	{
		return false;
	}
	for (const TSharedRef<FOnlineFriendVornic>& Friend : List->Friends)
	{
		OutFriends.Add(Friend);
	}
	return true;
}

TSharedPtr<FOnlineFriend> FOnlineFriendsVornic::GetFriend(int32 LocalUserNum, const FUniqueNetId& FriendId, const FString& /*ListName*/)
{
	const FVornicFriendsList* List = LocalUserNum <= MaxLocalUserNum ? FriendsLists.Find(LocalUserNum) : nullptr;
	if (List == nullptr)
	{
		return nullptr;
	}
	for (const TSharedRef<FOnlineFriendVornic>& Friend : List->Friends)
	{
		if (*Friend->UserId == FriendId)
		{
			return Friend;
		}
	}
	return nullptr;
}

bool FOnlineFriendsVornic::QueryRecentPlayers(const FUniqueNetId& UserId, const FString& Namespace)
{
	TriggerOnQueryRecentPlayersCompleteDelegates(UserId, Namespace, false, FString(TEXT("not implemented")));
	return false;
}

void FOnlineFriendsVornic::ApplyContacts(const TArray<TSharedPtr<FContactParent>>& Contacts)
{
	FVornicFriendsList& List = FriendsLists.FindOrAdd(0);
	List.Friends.Reset();
	for (const TSharedPtr<FContactParent>& Parent : Contacts)
	{
		if (!Parent.IsValid())
		{
			continue;
		}
		if (TSharedPtr<FGroupItem> Group = AsGroupItem(Parent))
		{
			for (const TSharedPtr<FContactItem>& Member : Group->contacts)
			{
				if (Member.IsValid())
				{
					List.Friends.Add(MakeFriend(Member->user_guid, Member->name, Member->email, Member->guid, Group->name, Group->guid, nullptr));
				}
			}
		}
		else if (TSharedPtr<FContactItem> Contact = AsContactItem(Parent))
		{
			List.Friends.Add(MakeFriend(Contact->user_guid, Contact->name, Contact->email, Contact->guid, FString(), FString(), TEXT("false")));
		}
	}
}

void FOnlineFriendsVornic::AppendBlocked(const TArray<TSharedPtr<FContactItem>>& Blocked)
{
	FVornicFriendsList& List = FriendsLists.FindOrAdd(0);
	// The blocked users are rebuilt by every read, never listed twice.
	List.Friends.RemoveAll([](const TSharedRef<FOnlineFriendVornic>& Friend) { return Friend->IsBlocked(); });
	for (const TSharedPtr<FContactItem>& Item : Blocked)
	{
		if (Item.IsValid())
		{
			List.Friends.Add(MakeFriend(Item->user_guid, Item->name, Item->email, Item->guid, FString(), FString(), TEXT("true")));
		}
	}
}

void FOnlineAsyncTaskVornicContactsPart::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	SendRequest();
}

void FOnlineAsyncTaskVornicContactsPart::Finalize()
{
	FOnlineFriendsVornicPtr Friends = Subsystem->GetFriendsVornic();
	if (!bWasSuccessful || !Friends)
	{
		ErrorMessage = bWasSuccessful ? TEXT("Unknown Error") : TEXT("Failed to read friends list");
		bWasSuccessful = false;
		NoteFailure(ReadFailure, ErrorMessage);
		return;
	}
	Apply(*Friends);
}

void FOnlineAsyncTaskVornicRetrieveUsers::SendRequest()
{
	TSharedPtr<FRetrieveContactsCommand> Command = MakeShared<FRetrieveContactsCommand>();
	BindCallbacks(*Command, Contacts);
	FVornicRestManager::Get().RetrieveUsers(Command);
}

void FOnlineAsyncTaskVornicGetBlocked::SendRequest()
{
	TSharedPtr<FDisplayBlockedUsersCommand> Command = MakeShared<FDisplayBlockedUsersCommand>();
	BindCallbacks(*Command, Blocked);
	FVornicRestManager::Get().DisplayBlockedUsers(Command);
}

void FOnlineAsyncTaskVornicGetAllContactsDone::TriggerDelegates()
{
	if (!Failure->IsEmpty())
	{
		UE_LOG(LogOnlineFriendsVornic, Warning, TEXT("Reading the contacts failed: %s"), **Failure);
	}
	Delegate.ExecuteIfBound(0, Failure->IsEmpty(), FString(), *Failure);
}

/*
 * Keeps the account's contacts sorted into groups, blocked contacts and ungrouped contacts, and
 * sends edits of them to the web service. UpdateFriendsLists reads through the online subsystem
 * when bNeedsRefresh is set; the completion handler rebuilds the maps, clears the flag and
 * broadcasts OnFriendsUpdated. Edits do not touch the maps directly: a successful one sets the
 * flag and triggers a new read, so the lists follow what the service reports. A logout empties
 * everything and tells the listeners.
 */
#include "Managers/VornicFriendsManager.h"

#include "Engine/World.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "OnlineSubsystem.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicFriends, Log, All);

void UVornicFriendsManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// The login manager is initialized first so that its logout event exists to subscribe to;
	// without the subscription one account's contacts could remain after the next sign-in.
	UVornicLoginManager* Login = Collection.InitializeDependency<UVornicLoginManager>();
	Collection.InitializeDependency<UVornicUIManager>();
	if (Login != nullptr)
	{
		Login->OnVornicLogout.AddUObject(this, &UVornicFriendsManager::OnVornicLogout);
	}
}

// Returns true when an update is on its way, not when the lists are ready; listeners wait for
// OnFriendsUpdated. False means that no read could be started.
bool UVornicFriendsManager::UpdateFriendsLists()
{
	if (!bNeedsRefresh)
	{
		UWorld* World = GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr;
		if (World != nullptr)
		{
			// With current lists the broadcast still waits for the next tick, so a caller can
			// finish its own work before its handler runs, much as with a real read. The weak
			// lambda drops the call if this manager is gone by then.
			World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateWeakLambda(this, [this]() { OnFriendsUpdated.Broadcast(); }));
		}
		else
		{
			// Without a world there is no timer to defer with, so listeners are called before this
			// method returns.
			OnFriendsUpdated.Broadcast();
		}
		return true;
	}
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	IOnlineFriendsPtr Friends = Online ? Online->GetFriendsInterface() : nullptr;
	if (!Friends)
	{
		return false;
	}
	if (!OnReadFriendsListCompleteDelegate.IsBoundToObject(this))
	{
		OnReadFriendsListCompleteDelegate.BindUObject(this, &UVornicFriendsManager::OnReadFriendsListComplete);
	}
	return Friends->ReadFriendsList(0, FString(), OnReadFriendsListCompleteDelegate);
}

void UVornicFriendsManager::OnReadFriendsListComplete(int32 /*LocalUserNum*/, bool bWasSuccessful, const FString& /*ListName*/, const FString& ErrorStr)
{
	// bNeedsRefresh is left set on this path, which is what makes the next update read again.
	if (!bWasSuccessful)
	{
		// The lists stay as they were; the next update reads again.
		UE_LOG(LogVornicFriends, Warning, TEXT("The contacts were not read: %s"), *ErrorStr);
		return;
	}
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	IOnlineFriendsPtr Friends = Online ? Online->GetFriendsInterface() : nullptr;
	if (!Friends)
	{
		return;
	}
	TArray<TSharedRef<FOnlineFriend>> Entries;
	Friends->GetFriendsList(0, FString(), Entries);
	SortEntries(Entries);
	// Cleared before the broadcast, so a listener that calls UpdateFriendsLists in response gets
	// the cached lists and does not start another read.
	bNeedsRefresh = false;
	OnFriendsUpdated.Broadcast();
}

// Rebuilds the maps from nothing, so contacts that have gone from the service disappear here too.
// The group test comes first: a blocked contact that has a group GUID is filed in the group and
// not in BlockedContacts. An entry whose key is already present replaces the earlier one.
void UVornicFriendsManager::SortEntries(const TArray<TSharedRef<FOnlineFriend>>& Entries)
{
	Groups.Reset();
	ContactsByContactGuid.Reset();
	ContactsByGuid.Reset();
	BlockedContacts.Reset();
	for (const TSharedRef<FOnlineFriend>& Entry : Entries)
	{
		// The cast is unchecked, so the entries must come from a friends interface that creates
		// FOnlineFriendVornic objects.
		const TSharedRef<FOnlineFriendVornic> Friend = StaticCastSharedRef<FOnlineFriendVornic>(Entry);
		const FString GroupGuid = Friend->GetGroupGUID();
		if (!GroupGuid.IsEmpty())
		{
			TSharedPtr<FFrindGroup, ESPMode::ThreadSafe>& Group = Groups.FindOrAdd(GroupGuid);
			// FindOrAdd creates a null pointer for a new GUID, so the first member met creates the
			// group and supplies its name. With three members of one group, the second and third
			// just join it.
			if (!Group.IsValid())
			{
				Group = MakeShared<FFrindGroup, ESPMode::ThreadSafe>();
				Group->GroupName = Friend->GetGroupName();
				Group->GroupGUID = GroupGuid;
			}
			Group->Members.Add(Friend->GetContactGUID(), Friend);
		}
		else if (Friend->IsBlocked())
		{
			BlockedContacts.Add(Friend->GetEmail(), Friend);
		}
		else
		{
			// The same contact is stored under two keys, so both maps must be filled and emptied
			// together.
			ContactsByContactGuid.Add(Friend->GetContactGUID(), Friend);
			ContactsByGuid.Add(Friend->GetGUID(), Friend);
		}
	}
}

void UVornicFriendsManager::AddContacts(TArray<FString> Emails, FString GroupGuid)
{
	TSharedPtr<FAddContactCommand> Command = MakeShared<FAddContactCommand>();
	Command->emails = MoveTemp(Emails);
	// The field is left unset without a group, so the request differs from one that names an empty
	// group.
	if (!GroupGuid.IsEmpty())
	{
		Command->group_guid = GroupGuid;
	}
	Command->OnSuccess.BindUObject(this, &UVornicFriendsManager::OnEditSucceeded);
	Command->OnFailure.BindUObject(this, &UVornicFriendsManager::OnEditFailed);
	FVornicRestManager::Get().AddContact(Command);
}

void UVornicFriendsManager::AddGroup(FString Name, TArray<FString> Contacts)
{
	TSharedPtr<FAddGroupCommand> Command = MakeShared<FAddGroupCommand>();
	Command->name = MoveTemp(Name);
	Command->contacts = MoveTemp(Contacts);
	Command->OnSuccess.BindUObject(this, &UVornicFriendsManager::OnEditSucceeded);
	Command->OnFailure.BindUObject(this, &UVornicFriendsManager::OnEditFailed);
	FVornicRestManager::Get().AddGroup(Command);
}

// Name and Contacts are sent along with the GUID in one command, and the local group stays as it
// was until the edit succeeds and the lists are read again.
void UVornicFriendsManager::UpdateGroup(FString GroupGuid, FString Name, TArray<FString> Contacts)
{
	TSharedPtr<FUpdateGroupCommand> Command = MakeShared<FUpdateGroupCommand>();
	Command->guid = MoveTemp(GroupGuid);
	Command->name = MoveTemp(Name);
	Command->contacts = MoveTemp(Contacts);
	Command->OnSuccess.BindUObject(this, &UVornicFriendsManager::OnEditSucceeded);
	Command->OnFailure.BindUObject(this, &UVornicFriendsManager::OnEditFailed);
	FVornicRestManager::Get().UpdateGroup(Command);
}

void UVornicFriendsManager::OnEditSucceeded(const FString& MessageKey)
{
	// Must come before the update: with the flag down, UpdateFriendsLists would just announce the
	// old lists again.
	bNeedsRefresh = true;
	UpdateFriendsLists();
	ShowResult(TEXT("Success"), MessageKey);
}

void UVornicFriendsManager::OnEditFailed(const FString& ErrorKey)
{
	ShowResult(TEXT("Error"), ErrorKey);
}

void UVornicFriendsManager::ShowResult(const TCHAR* Title, const FString& Key)
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->ShowMessage(Title, Key, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"));
	}
}

TSharedPtr<FFrindGroup, ESPMode::ThreadSafe> UVornicFriendsManager::GetGroup(FString GroupGuid) const
{
	const TSharedPtr<FFrindGroup, ESPMode::ThreadSafe>* Found = Groups.Find(GroupGuid);
	return Found ? *Found : nullptr;
}

// The key is the contact's email, unlike the other maps, which use GUIDs. Blocked contacts filed
// in a group are not found here, and an unknown email gives null.
TSharedPtr<FOnlineFriendVornic> UVornicFriendsManager::GetBlockedContact(FString Email) const
{
	const TSharedRef<FOnlineFriendVornic>* Found = BlockedContacts.Find(Email);
	return Found ? TSharedPtr<FOnlineFriendVornic>(*Found) : nullptr;
}

void UVornicFriendsManager::Reset()
{
	Groups.Reset();
	ContactsByContactGuid.Reset();
	ContactsByGuid.Reset();
	BlockedContacts.Reset();
	// Empty maps with the flag down would pass for an up-to-date, empty contact list, so the flag
	// is raised along with the clearing.
	bNeedsRefresh = true;
}

void UVornicFriendsManager::OnVornicLogout()
{
	Reset();
	// Listeners are told after the maps are empty, so that they redraw without the former
	// account's contacts.
	OnFriendsUpdated.Broadcast();
}

// The signed-in user's address book as the portal shows it: contacts, contact groups with their
// members, and blocked contacts, read through the online friends interface and edited through the
// web service.
#pragma once

#include "CoreMinimal.h"
#include "Interfaces/OnlineFriendsInterface.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicFriendsManager.generated.h"

class FOnlineFriendVornic;

// One contact group: its name (from its first row), GUID and members by contact GUID.
struct VORNICRIZIZIRI_API FFrindGroup
{
	FString GroupName;
	FString GroupGUID;
	TMap<FString, TSharedRef<FOnlineFriendVornic>> Members;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicFriendsManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;

	// Reads the lists from the online service when they need it, else announces the cached lists on
	// the next tick; false without the online services.
	bool UpdateFriendsLists();
	void AddContacts(TArray<FString> Emails, FString GroupGuid);
	void AddGroup(FString Name, TArray<FString> Contacts);
	void UpdateGroup(FString GroupGuid, FString Name, TArray<FString> Contacts);
	TSharedPtr<FFrindGroup, ESPMode::ThreadSafe> GetGroup(FString GroupGuid) const;
	TSharedPtr<FOnlineFriendVornic> GetBlockedContact(FString Email) const;
	// Empties the lists and asks for a read; announces nothing.
	void Reset();
	void OnVornicLogout();
	void OnReadFriendsListComplete(int32 LocalUserNum, bool bWasSuccessful, const FString& ListName, const FString& ErrorStr);
	// Sorts friend entries into the four lists (they are emptied first).
	void SortEntries(const TArray<TSharedRef<FOnlineFriend>>& Entries);

	FSimpleMulticastDelegate OnFriendsUpdated;
	TMap<FString, TSharedPtr<FFrindGroup, ESPMode::ThreadSafe>> Groups;
	TMap<FString, TSharedRef<FOnlineFriendVornic>> ContactsByContactGuid;
	TMap<FString, TSharedRef<FOnlineFriendVornic>> ContactsByGuid;
	TMap<FString, TSharedRef<FOnlineFriendVornic>> BlockedContacts;
	bool bNeedsRefresh = true;
	FOnReadFriendsListComplete OnReadFriendsListCompleteDelegate;

private:
	void OnEditSucceeded(const FString& MessageKey);
	void OnEditFailed(const FString& ErrorKey);
	void ShowResult(const TCHAR* Title, const FString& Key);
};

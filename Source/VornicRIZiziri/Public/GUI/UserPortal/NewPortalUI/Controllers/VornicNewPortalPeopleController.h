// The portal's people sub-controller: turns the friends manager's contacts, blocked users and
// groups, the web service's conversations and the notification manager's items into portal rows,
// and carries out the people screens' actions (add, delete, block, unblock, groups, chat,
// notifications). Rows carry opaque keys made here; the key tables translate them back into the
// identifiers the services need, so no action ever resolves a person by display name.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicNewPortalPeopleController.generated.h"

class UVornicFriendsManager;
class UVornicNotificationManager;

// (chat key, the screen's number of the message) for a send the web service did not take.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicPeopleSendFailed, const FString&, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalPeopleController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// What one row key stands for.
	struct FEntry
	{
		FString Name;
		FString ContactGuid;
		FString UserGuid;
		FString Email;
		FString GroupGuid;
		bool bBlocked = false;
		bool bGroup = false;
	};

	void Shutdown() override;
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override;
	void OnInit() override;

	// Contacts and groups.
	void HandleFriendsUpdated() { ApplyContactsToRoot(); }
	// Rebuilds the key tables and rows and pushes contacts, groups and conversations to the root.
	void ApplyContactsToRoot();
	// Asks the friends manager to read its lists again; its change leads back to ApplyContactsToRoot.
	void RefreshFriends();
	void HandlePeopleAction(const FVornicNewPortalPeopleAction& Action);
	// The text channel of the people screens: only actions that name no person ("Chat.Copy").
	void HandlePeopleEvent(const FString& Action, const FString& Payload);
	void HandleAddContactsCommitted(const TArray<FVornicNewPortalNewContact>& NewContacts);
	// One remove request per GUID; each success reads the lists again.
	void DeleteContactsOrGroups(const TArray<FString>& Guids, bool bContacts);
	// Blocks each contact row; the contact is removed only after its block succeeded.
	void BlockContacts(const TArray<FString>& Keys);
	void UnblockContact(const FString& Key);
	void HandleGroupSaved(const FString& GroupKey, const FString& Name, const TArray<FString>& MemberKeys);

	// Look-ups for the other sub-controllers.
	const FEntry* FindEntry(const FString& Key) const;
	FString FindContactNameByUserGuid(const FString& UserGuid) const;
	// The chat key of a user GUID (that person's contact row key when a contact).
	static FString UserKey(const FString& UserGuid);

	// Chat.
	void RefreshConversations();
	void FetchChatHistory(const FString& Key);
	// The screen has shown the message already; a failed store is handed back through OnSendFailed.
	void SendChatMessage(const FString& Key, const FString& Text, int32 LocalId = 0);
	void HandleChatReceived(const FString& SenderUserGuid, const FString& Body, const FString& TimeText);
	// A message time parsed (ISO 8601, HTTP date, general form) and moved to local time with the
	// zone rules of that instant; false (Out zero) when nothing parses.
	static bool ParseMessageTime(const FString& Text, FDateTime& OutLocal);
	static FDateTime LocalNow();

	// Notifications.
	void ApplyNotificationsToRoot();
	void HandleNotificationsUpdated() { ApplyNotificationsToRoot(); }
	void HandleNotificationClicked(const FString& NotificationGuid);
	// A share notice's item, when the library holds it (a package by GUID, else a lesson by its
	// lesson GUID): the root opens it as an item shared with the user.
	void OpenSharedPackage(UVornicNewPortalDesktopRoot& Root, const FString& ReferenceId);
	void MarkAllNotificationsRead();

	FVornicPeopleSendFailed OnSendFailed;

	// Row key -> what it stands for; rebuilt on every contacts push.
	TMap<FString, FEntry> Entries;
	// User GUID -> name of people known from conversations and message notifications.
	TMap<FString, FString> KnownSenderNames;
	TArray<FVornicNewPortalConversation> Conversations;

private:
	UVornicFriendsManager* GetFriendsManager() const;
	UVornicNotificationManager* GetNotificationManager() const;
	bool IsSignedIn() const;
	bool IsBlockedUser(const FString& UserGuid) const;
	// The name for a person known only as a sender: distinct from every contact of another GUID.
	FString DistinctSenderName(const FString& UserGuid, const FString& Name) const;
	// The failure of a block, unblock or remove: a danger notice, then the lists read again.
	void ShowFailure(const FString& ErrorCode);
	void SendRemove(const FString& Guid, bool bContact);

	FDelegateHandle FriendsHandle;
	FDelegateHandle ChatHandle;
	FDelegateHandle NotificationsHandle;
	FDelegateHandle RootActionHandle;
	FDelegateHandle RootEventHandle;
	FDelegateHandle RootClickHandle;
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> BoundRoot;
};
